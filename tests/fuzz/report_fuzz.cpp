// libFuzzer target: template files as they come from users. Loading must never
// crash; a template that loads is also prepared and its memo expressions parsed.
#include "ReportEngine.h"
#include "ReportExpression.h"
#include "TemplateXml.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QGuiApplication *app = [] {
        static int argc = 1;
        static char name[] = "report_fuzz";
        static char *argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const report::TemplateLoadResult r = report::readTemplate(bytes);
    if (!r.ok)
        return 0;
    for (const report::ReportPage &p : r.report.pages)
        for (const report::ReportBand &b : p.bands)
            for (const report::ReportObject &o : b.objects)
                report::parseMemoText(o.text);
    // Saving and loading again must keep a loadable template.
    if (!report::readTemplate(report::writeTemplate(r.report)).ok)
        std::abort();
    if (size < 4096) {
        report::ReportEngine engine;
        engine.setTemplate(r.report);
        engine.prepare();
    }
    return 0;
}

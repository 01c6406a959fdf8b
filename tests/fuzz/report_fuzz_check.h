#pragma once
// What the template fuzzer holds true for every input, shared with the ordinary
// test that replays the kept findings (tests/fuzz/regression/report/): loading
// never crashes; a template that loads has its memos parsed, saves into a file
// that loads and saves the same again, and (when small) prepares.
#include "ReportEngine.h"
#include "ReportExpression.h"
#include "TemplateXml.h"

#include <QByteArray>
#include <QString>

// An empty text when the input holds up, otherwise what went wrong.
inline QString checkTemplateInput(const QByteArray &bytes)
{
    const report::TemplateLoadResult r = report::readTemplate(bytes);
    if (!r.ok)
        return {};
    for (const report::ReportPage &p : r.report.pages)
        for (const report::ReportBand &b : p.bands)
            for (const report::ReportObject &o : b.objects)
                report::parseMemoText(o.text);
    const QByteArray saved = report::writeTemplate(r.report);
    const report::TemplateLoadResult back = report::readTemplate(saved);
    if (!back.ok)
        return QStringLiteral("the saved template does not load: ") + back.error;
    if (report::writeTemplate(back.report) != saved)
        return QStringLiteral("the saved template does not save the same again");
    if (bytes.size() < 4096) {
        report::ReportEngine engine;
        engine.setTemplate(r.report);
        engine.prepare();
    }
    return {};
}

// libFuzzer target: template files as they come from users, checked as
// report_fuzz_check.h says. Findings are kept in tests/fuzz/regression/report/,
// which the ordinary test suite replays.
#include "report_fuzz_check.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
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
    const QString failure = checkTemplateInput(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "report_fuzz: %s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}

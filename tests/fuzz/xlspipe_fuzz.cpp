// libFuzzer target: what the .xls reading child answers (XlsPipe.h), as a child that
// FreeXL ran wild in might write it. The first byte chooses how much of a text the
// reader keeps; the rest is the answer. An answer the parser takes must hold together
// as rows from a reader do, and a refused one leaves nothing behind.
#include "XlsPipe.h"
#include "XlsPipeFormat.h"
#include "excel_fuzz_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString checkAnswer(const QByteArray &input)
{
    if (input.isEmpty())
        return QString();
    const int maxText = quint8(input.at(0));
    const QByteArray answer = input.mid(1);
    XlsPipe::Answer a;
    QString error;
    if (!XlsPipe::Parse(answer, maxText, &a, &error)) {
        if (error.isEmpty())
            return QStringLiteral("refused without a reason");
        if (!a.rows.isEmpty() || !a.sheets.isEmpty() || a.failCode != 0)
            return QStringLiteral("refused with something kept");
        return QString();
    }
    if (a.failCode < 0 || a.failCode > XlsPipe::FailEncrypted)
        return QStringLiteral("failure code %1").arg(a.failCode);
    if (a.sheets.size() > 0xffff)
        return QStringLiteral("%1 sheets").arg(a.sheets.size());
    // A text is kept to its first character at least.
    return ExcelFuzzCheck::checkRows(a.rows, qMax(maxText, 1));
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString failure = checkAnswer(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "xlspipe_fuzz: %s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}

// libFuzzer target: spreadsheet files as they come from users. An .xlsx package is
// read through its reader in this process; whatever it accepts must hold together:
// rows in ascending order, cells within the sheet's width, every cell's value of the
// type its kind says, texts no longer than asked. An .xls file goes through the check
// the reading child makes before FreeXL sees it (FreeXL itself runs only in that
// child): a file it lets through claims no more cells than allowed.
#include "ExcelReader.h"
#include "XlsScan.h"
#include "excel_fuzz_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxText = 40;

QString checkXls(const QByteArray &bytes)
{
    const XlsScan::Result r = XlsScan::Check(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (r.verdict != XlsScan::Verdict::Ok)
        return r.detail.empty() ? QStringLiteral("refused without a reason") : QString();
    if (r.largestClaim > XlsScan::MaxCells
        || r.largestClaim > XlsScan::FreeCells + XlsScan::CellsPerByte * r.streamBytes)
        return QStringLiteral("let through a claim of %1 cells").arg(r.largestClaim);
    return QString();
}

QString checkWorkbook(const QByteArray &bytes)
{
    if (bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return checkXls(bytes);
    QString error;
    auto wb = ExcelReader::OpenData(bytes, &error, kMaxText);
    if (!wb)
        return error.isEmpty() ? QStringLiteral("refused without a reason") : QString();
    const QStringList sheets = wb->SheetNames();
    for (int s = 0; s < sheets.size() && s < 16; ++s) {
        QList<TExcelRow> rows;
        if (!wb->ReadSheet(int(s), &rows, &error)) {
            if (error.isEmpty() || !rows.isEmpty())
                return QStringLiteral("sheet refused without a reason or with rows");
            continue;
        }
        const QString bad = ExcelFuzzCheck::checkRows(rows, kMaxText);
        if (!bad.isEmpty())
            return bad;
    }
    return QString();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString failure = checkWorkbook(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "excel_fuzz: %s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}

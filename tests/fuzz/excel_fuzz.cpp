// libFuzzer target: spreadsheet files as they come from users, read through both
// readers (the first bytes choose .xls or .xlsx, as for a file). Whatever a reader
// accepts must hold together: rows in ascending order, cells within the sheet's width,
// every cell's value of the type its kind says.
#include "ExcelReader.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString checkCell(const TExcelCell &c)
{
    switch (c.kind) {
    case TExcelCell::Empty:
        return c.value.isValid() ? QStringLiteral("empty cell with a value") : QString();
    case TExcelCell::Text:
        return c.value.toString().isEmpty() ? QStringLiteral("empty text cell") : QString();
    case TExcelCell::Number:
        return std::isfinite(c.value.toDouble()) ? QString() : QStringLiteral("number not finite");
    case TExcelCell::Date:
        return c.value.toDate().isValid() ? QString() : QStringLiteral("invalid date");
    case TExcelCell::DateTime:
        return c.value.toDateTime().isValid() ? QString() : QStringLiteral("invalid date-time");
    case TExcelCell::Boolean:
        return c.value.typeId() == QMetaType::Bool ? QString() : QStringLiteral("boolean of another type");
    case TExcelCell::Unreadable:
        return QString();
    }
    return QStringLiteral("unknown kind");
}

QString checkWorkbook(const QByteArray &bytes)
{
    QString error;
    auto wb = ExcelReader::OpenData(bytes, &error);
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
        int last = 0;
        qint64 cells = 0;
        for (const TExcelRow &row : rows) {
            if (row.number <= last || row.number > ExcelReader::MaxRows)
                return QStringLiteral("row %1 after %2").arg(row.number).arg(last);
            last = row.number;
            if (row.cells.isEmpty() || row.cells.size() > ExcelReader::MaxColumns
                || row.cells.last().kind == TExcelCell::Empty)
                return QStringLiteral("row %1 holds %2 cells").arg(row.number).arg(row.cells.size());
            cells += row.cells.size();
            for (const TExcelCell &c : row.cells) {
                const QString bad = checkCell(c);
                if (!bad.isEmpty())
                    return QStringLiteral("row %1: ").arg(row.number) + bad;
                (void)c.text();
            }
        }
        if (cells > ExcelReader::MaxCells)
            return QStringLiteral("more cells than the limit");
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

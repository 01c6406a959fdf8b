#pragma once
// What the spreadsheet fuzz targets require of any rows a reader accepts: rows in
// ascending order, cells within the sheet's width with the last one not empty, every
// cell's value of the type its kind says, texts no longer than the reader was asked to
// keep, and no more cells than the limit.
#include "ExcelReader.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace ExcelFuzzCheck {

inline QString checkCell(const TExcelCell &c)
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

// An empty text when the rows hold together, or what is wrong.
inline QString checkRows(const QList<TExcelRow> &rows, int maxText)
{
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
            if ((c.kind == TExcelCell::Text || c.kind == TExcelCell::Unreadable) && c.value.toString().size() > maxText)
                return QStringLiteral("row %1: a text longer than asked").arg(row.number);
            if (c.overLong && c.kind != TExcelCell::Text)
                return QStringLiteral("row %1: over-long mark on a cell without text").arg(row.number);
            const QString bad = checkCell(c);
            if (!bad.isEmpty())
                return QStringLiteral("row %1: ").arg(row.number) + bad;
            (void)c.text();
        }
    }
    if (cells > ExcelReader::MaxCells)
        return QStringLiteral("more cells than the limit");
    return QString();
}

}   // namespace ExcelFuzzCheck

/*
 * Holds the cell and row helpers, the checks that pick a reader from a file's first bytes and the
 * size limit, and the date and format decoding the readers use. Open and OpenData refuse anything
 * that does not start like an .xls or a zip package, or that is larger than MaxFileBytes, before
 * handing the file to Parts::OpenXls, OpenXlsData or OpenXlsx. Errors caused by a limit start with
 * LimitMarker so that IsOverLimit can tell them from damage. KindOfFormat, KindOfBuiltinFormat and
 * SerialToDateTime turn a number with a date format into a Date or DateTime cell.
 */
#include "ExcelReader.h"
#include "ExcelReaderParts.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <cmath>

// ---------------------------------------------------------------------------
// Cells and rows

QString TExcelCell::text() const
{
    switch (kind) {
    case Empty:
        return QString();
    case Number: {
        const double d = value.toDouble();
        // A whole number below 1e15 is printed through qint64, so 13800138000 reads as
        // "13800138000" and not in exponent form; other numbers get 15 significant digits.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Boolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Text:
    case Unreadable:
        return value.toString();
    }
    return QString();
}

const TExcelCell &TExcelRow::cell(int column) const
{
    static const TExcelCell empty;
    // The empty cell is static, so the reference returned for a column beyond the stored ones or a
    // negative one stays valid.
    return column >= 0 && column < cells.size() ? cells.at(column) : empty;
}

bool TExcelRow::isBlank() const
{
    // A row with no stored cells is blank too.
    for (const TExcelCell &c : cells)
        if (c.kind != TExcelCell::Empty)
            return false;
    return true;
}

namespace ExcelReader {

namespace Parts {

TExcelCell textCell(const QString &text, int maxText)
{
    // A text is kept to at least its first character, so that a cut text is never empty.
    maxText = qMax(maxText, 1);
    // size() counts UTF-16 units, so maxText limits units and not characters; a maxText of 0 keeps
    // one unit.
    if (text.size() > maxText)
        return overLongCell(text.left(maxText));
    TExcelCell c;
    // An empty text gives an Empty cell, not a Text cell.
    if (!text.isEmpty()) {
        c.kind = TExcelCell::Text;
        c.value = text;
    }
    return c;
}

TExcelCell overLongCell(const QString &beginning)
{
    TExcelCell c;
    c.kind = TExcelCell::Text;
    c.value = beginning;
    c.overLong = true;
    return c;
}

TExcelCell unreadable(const QString &held)
{
    TExcelCell c;
    c.kind = TExcelCell::Unreadable;
    c.value = held;
    return c;
}

// Drops trailing empty cells so that a row's length says where its data ends.
void trimRow(TExcelRow &row)
{
    // Without this, a row of only empty cells would not look shorter than a filled row.
    while (!row.cells.isEmpty() && row.cells.last().kind == TExcelCell::Empty)
        row.cells.removeLast();
}

}   // namespace Parts

namespace {

bool isXls(const QByteArray &head)
{
    return head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
}

bool isZip(const QByteArray &head)
{
    return head.startsWith("PK\x03\x04");
}

}   // namespace

QString OverLimit(const QString &what)
{
    return QLatin1String(LimitMarker) + what;
}

bool IsOverLimit(const QString &error)
{
    return error.startsWith(QLatin1String(LimitMarker));
}

std::unique_ptr<TExcelWorkbook> Open(const QString &fileName, QString *error, int maxText)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + fileName + QStringLiteral(": ") + file.errorString();
        return nullptr;
    }
    // peek leaves the read position at the start, so readAll below still returns the whole file.
    const QByteArray head = file.peek(8);
    if (!isXls(head) && !isZip(head)) {
        *error = QStringLiteral("not a workbook: ") + fileName;
        return nullptr;
    }
    // A package is read whole, and a workbook that large is no basic data to import.
    if (file.size() > MaxFileBytes) {
        *error = OverLimit(QStringLiteral("file of %1 bytes: ").arg(file.size()) + fileName);
        return nullptr;
    }
    // The .xls reader opens the file by its name, so this handle is closed first.
    if (isXls(head)) {
        file.close();
        return Parts::OpenXls(fileName, error, maxText);
    }
    return Parts::OpenXlsx(file.readAll(), error, maxText);
}

std::unique_ptr<TExcelWorkbook> OpenData(const QByteArray &bytes, QString *error, int maxText)
{
    if (!isXls(bytes) && !isZip(bytes)) {
        *error = QStringLiteral("not a workbook");
        return nullptr;
    }
    // The same order as Open: the signature is checked first, then the size.
    if (bytes.size() > MaxFileBytes) {
        *error = OverLimit(QStringLiteral("file of %1 bytes").arg(bytes.size()));
        return nullptr;
    }
    return isXls(bytes) ? Parts::OpenXlsData(bytes, error, maxText) : Parts::OpenXlsx(bytes, error, maxText);
}

FormatKind KindOfFormat(const QString &code)
{
    // Only the first section counts (positive numbers). Quoted text, escaped and
    // padding characters and bracketed colours, conditions and locales are no tokens;
    // a bracketed [h], [mm] or [ss] is an elapsed time.
    bool date = false;
    bool time = false;
    // For "0.00;[Red]-0.00" the scan stops at the semicolon, and "[Red]" is skipped as a bracket.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (ch == u';')
            break;
        // An unclosed quote ends the scan, so whatever follows it counts as neither date nor time.
        if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Only brackets of a single repeated letter count: "[h]:mm" is a time, "[Red]" and
            // "[$-804]" are not.
            if (!inner.isEmpty()
                && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size()
                    || inner.count(u's') == inner.size()))
                time = true;
            i = end;
        } else {
            const char16_t u = ch.toLower().unicode();
            if (u == u'y' || u == u'd' || u == u'm')
                date = true;
            else if (u == u'h' || u == u's')
                time = true;
        }
    }
    // "h:mm" sets date through its m, but time wins, so it is a DateTime; "yyyy-mm-dd" has no h or
    // s and is a Date.
    if (time)
        return FormatKind::DateTime;
    return date ? FormatKind::Date : FormatKind::Number;
}

FormatKind KindOfBuiltinFormat(int id)
{
    // The built-in formats of the file format: 14-17 dates, 18-21 times, 22 date and
    // time, 45-47 times; 27-36 and 50-58 the East Asian dates and times.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 || id == 58)
        return FormatKind::Date;
    if ((id >= 18 && id <= 22) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return FormatKind::DateTime;
    return FormatKind::Number;
}

bool SerialToDateTime(double serial, bool date1904, bool withTime, TExcelCell *out)
{
    // 2 958 465 is 9999-12-31 in the 1900 system.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return false;
    qint64 days = qint64(std::floor(serial));
    // Rounding can reach a whole day: 10.9999999999 rounds to 86 400 000 ms and becomes day 11 at
    // 0 ms.
    qint64 ms = std::llround((serial - double(days)) * 86400000.0);
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    QDate date;
    // Below serial 60 the 1900 system counts from one day later, so the nonexistent 29 February is
    // absorbed at serial 60 and later serials land on real days.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)   // the 1900 system counts a 29 February 1900 that never was
        date = QDate(1899, 12, 31).addDays(days);
    else
        date = QDate(1899, 12, 30).addDays(days);
    if (!date.isValid() || date.year() > 9999)
        return false;
    if (withTime) {
        out->kind = TExcelCell::DateTime;
        // The time is stored as UTC so that no time zone shifts the wall time written in the
        // sheet.
        out->value = QDateTime(date, QTime(0, 0).addMSecs(int(ms)), Qt::UTC);
    } else {
        out->kind = TExcelCell::Date;
        out->value = date;
    }
    return true;
}

}   // namespace ExcelReader

#pragma once
// Reading spreadsheet files for the basic-data import: the sheet names of a workbook
// and the rows of a sheet, every cell with what it holds. Excel 97-2003 workbooks
// (.xls) are read through FreeXL, Office Open XML workbooks (.xlsx) from their zip
// parts (ZipPackage) with QXmlStreamReader; which reader applies is decided by the file's first
// bytes, not by its name. Any file may be damaged or not a workbook at all: the
// readers answer with an error text and never crash, and a single cell that cannot
// be read is marked Unreadable so that the import refuses its row instead of guessing
// a value. No widgets: the import window, the tests and the fuzzer share this.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

struct TExcelCell {
    enum Kind : quint8 { Empty, Text, Number, Date, DateTime, Boolean, Unreadable };
    Kind kind = Empty;
    // Text: QString; Number: double; Date: QDate; DateTime: QDateTime (UTC, the wall
    // time written in the sheet); Boolean: bool; Unreadable: what the file held there
    // (an error value such as "#DIV/0!"), for the message.
    QVariant value;

    // The cell as a person reads it: numbers in their shortest form ("13800138000",
    // "12.5"), dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss".
    QString text() const;
};

struct TExcelRow {
    int number = 0;            // the row's number in the sheet, 1 for the first row
    QList<TExcelCell> cells;   // column A first; trailing empty cells may be absent
    // The cell of a column (0 = A); an empty cell beyond the stored ones.
    const TExcelCell &cell(int column) const;
    bool isBlank() const;
};

class TExcelWorkbook {
public:
    virtual ~TExcelWorkbook() = default;
    virtual QStringList SheetNames() const = 0;
    // The rows of a sheet that hold anything, in sheet order. False with *error when
    // the sheet's data cannot be read as a whole.
    virtual bool ReadSheet(int sheet, QList<TExcelRow> *rows, QString *error) = 0;
};

namespace ExcelReader {

// Limits that keep a crafted file from exhausting memory: one unpacked part of an
// .xlsx file, and the cells of one sheet (100 000 records of 20 columns).
constexpr qint64 MaxPartBytes = 256LL * 1024 * 1024;
constexpr qint64 MaxCells = 2000000;
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

// Opens a workbook file. Null with *error (what went wrong, for the log) when the
// file is missing, encrypted, damaged or no workbook.
std::unique_ptr<TExcelWorkbook> Open(const QString &fileName, QString *error);
// The same from the bytes of a file.
std::unique_ptr<TExcelWorkbook> OpenData(const QByteArray &bytes, QString *error);

// Whether a number format code (or built-in format number) shows a date, and whether
// it shows a time of day; used by the .xlsx reader, public for its tests.
enum class FormatKind { Number, Date, DateTime };
FormatKind KindOfFormat(const QString &code);
FormatKind KindOfBuiltinFormat(int id);
// The date of a serial day number of a sheet (1900 or 1904 date system), with the
// time of day when withTime. False for numbers outside 0 .. 9999-12-31.
bool SerialToDateTime(double serial, bool date1904, bool withTime, TExcelCell *out);

}   // namespace ExcelReader

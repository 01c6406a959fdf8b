#pragma once
// Reading spreadsheet files for the basic-data import: the sheet names of a workbook
// and the rows of a sheet, every cell with what it holds. Excel 97-2003 workbooks
// (.xls) are read through FreeXL in a confined child process (the helper shdxls beside
// the program, XlsPipe.h), Office Open XML workbooks (.xlsx) from their zip parts
// (ZipPackage) with QXmlStreamReader; which reader applies is decided by the file's
// first bytes, not by its name. Any file may be damaged, crafted or not a workbook at
// all: the readers answer with an error text and never crash, a single cell that
// cannot be read is marked Unreadable so that the import refuses its row instead of
// guessing a value, and what a file may cost in memory is bounded before it is spent.
// No widgets: the import window, the tests and the fuzzer share this.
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
    // A text longer than the reader was asked to keep: value holds its beginning only.
    bool overLong = false;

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

// Limits that keep a crafted file from exhausting memory. Together they are the
// import's memory ceiling: the file itself, one unpacked part of an .xlsx file, the
// rows of one sheet as read (cells and their text) and the statements made of them
// each stay below their share; the .xls reader's child process has an address space
// of its own of ChildMemoryBytes. A sheet of 100 000 records of 20 columns fits.
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
constexpr qint64 MaxPartBytes = 128LL * 1024 * 1024;
constexpr qint64 MaxSheetBytes = 128LL * 1024 * 1024;
constexpr qint64 MaxStatementBytes = 128LL * 1024 * 1024;
constexpr qint64 ChildMemoryBytes = 512LL * 1024 * 1024;
constexpr qint64 MemoryCeilingBytes = MaxFileBytes + MaxPartBytes + MaxSheetBytes + MaxStatementBytes;
constexpr qint64 MaxCells = 2000000;
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;
// The longest text a cell can hold in the spreadsheet programs; the default for how
// much of a text the readers keep.
constexpr int MaxCellText = 32767;
// What one cell costs in memory beside its text (TExcelCell, list slot, row share).
constexpr qint64 CellBytes = 64;

// The error texts of a file beyond these limits start with this; IsOverLimit tells
// them from damage so that the window can say what the user can do about it.
inline constexpr char LimitMarker[] = "over limit: ";
QString OverLimit(const QString &what);
bool IsOverLimit(const QString &error);

// Opens a workbook file. Null with *error (what went wrong, for the log) when the
// file is missing, encrypted, damaged, over the limits or no workbook. Texts longer
// than maxText characters are cut there and marked overLong while the file is read,
// so that a long text costs no more than maxText however often a sheet repeats it.
std::unique_ptr<TExcelWorkbook> Open(const QString &fileName, QString *error, int maxText = MaxCellText);
// The same from the bytes of a file.
std::unique_ptr<TExcelWorkbook> OpenData(const QByteArray &bytes, QString *error, int maxText = MaxCellText);

// The helper program that reads .xls files in a child process: shdxls beside the
// program, or in the staged installation named by SHDGL_STAGE_DIR (tests and benches
// run from the build tree). A test may name another program, and lower the child's
// memory limit.
QString XlsHelperPath();
void SetXlsHelperPath(const QString &path);
void SetChildMemoryLimit(qint64 bytes);

// Whether a number format code (or built-in format number) shows a date, and whether
// it shows a time of day; used by the .xlsx reader, public for its tests.
enum class FormatKind { Number, Date, DateTime };
FormatKind KindOfFormat(const QString &code);
FormatKind KindOfBuiltinFormat(int id);
// The date of a serial day number of a sheet (1900 or 1904 date system), with the
// time of day when withTime. False for numbers outside 0 .. 9999-12-31.
bool SerialToDateTime(double serial, bool date1904, bool withTime, TExcelCell *out);

}   // namespace ExcelReader

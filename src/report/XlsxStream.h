#pragma once
// A one-sheet .xlsx workbook written row by row: each row goes as sheet XML straight
// through deflate into the zip package, so a sheet of a million rows needs no more
// memory than one row and a compression buffer, and the writer can say how far it
// is at every row. The package is written to a temporary file beside the target and
// put in its place by finish(); a writer given up (discard(), an error, destruction
// before finish()) removes it and leaves an existing target as it was. The file is
// readable by its owner only, as all business data.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <memory>

namespace report {

struct XlsxColumn {
    QString title;
    double width = 10;   // in characters
    int decimals = -1;   // numbers shown with this many decimals (0..10); -1: as they are
};

class XlsxStream {
public:
    // The rows of one sheet, the title row included.
    static constexpr qint64 MaxRows = 1048576;
    // Longest text a cell holds; longer texts are cut.
    static constexpr int MaxCellText = 32767;

    XlsxStream();
    ~XlsxStream();
    XlsxStream(const XlsxStream &) = delete;
    XlsxStream &operator=(const XlsxStream &) = delete;

    // Starts the package with the column widths and the title row (bold, centred).
    bool open(const QString &path, const QList<XlsxColumn> &columns, QString *error);

    // One row: the cells in column order, an empty one leaves its place empty.
    void beginRow();
    void addEmpty();
    void addNumber(double value);
    void addText(QStringView text);
    // False once the sheet is full or the file cannot be written (error names why).
    bool endRow(QString *error);
    // Rows written so far, the title row included.
    qint64 rows() const;

    // Ends the sheet and the package and puts the file in the target's place.
    bool finish(QString *error);
    // Gives the file up: the temporary file goes, the target stays as it was.
    void discard();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}   // namespace report

#pragma once
// The import of basic data from a worksheet, without widgets: which fields can be
// imported, how the sheet's columns map to them, and the insert statement of each
// row with the refusals of cells that do not fit their field.
#include "ColInfo.h"
#include "ExcelReader.h"
#include "JiBenZiLiaoPeiZhi.h"

#include <QList>
#include <QString>
#include <QStringList>

// One importable field and the worksheet column mapped to it.
struct YinSe {
    QString TbFd;    // database field
    QString XlsFd;   // worksheet column
    TSuJuLeiXin_kv Sjlx = sjlxWb;
    qint32 XsWs = -1;   // decimals of a decimal field
    QString Caption;    // what the mapping and the refusals call the field
    int MaxLength = 0;   // characters the database column holds; 0: not known
};
using YinSeArr = QList<YinSe>;

// A sheet as the import sees it: the first row holding anything names the columns
// (an empty title becomes "F" + the column's number), the rows below are records.
struct TExcelTable {
    QStringList Names;
    QList<TExcelRow> Rows;
};

namespace ExcelImportSql {

// The columns of the set that can be imported, in set order.
YinSeArr ImportFields(const TCols_kv &lbzd);
// The query of the character lengths of a table's columns (name, length), and the
// fields' MaxLength set from its rows.
QString ColumnLengthsSql(const QString &tbName);
void SetMaxLengths(YinSeArr &fields, const QList<QPair<QString, int>> &lengths);
// How much of a text the reader keeps: one character more than the longest text
// field takes, so that a longer text is known to be too long without being kept whole.
int ReaderTextLimit(const YinSeArr &fields);
TExcelTable SheetTable(const QList<TExcelRow> &rows);
// Maps the sheet's columns to the fields: each field to the column of its caption when
// the sheet has one for every field (as the list's own export writes them, in any
// order); otherwise the i-th column to the i-th field, and fields beyond the sheet's
// columns keep their mapping.
void MapColumns(YinSeArr &fields, const QStringList &names);
// The first field (counting from 1) whose column is not in the sheet; 0 when all are.
int MissingMapping(const YinSeArr &fields, const QStringList &names);
QString MissingMappingText(int n);

// "insert into spzl(id,SPMC,XHGG) values ("
QString InsertPrefix(const QString &tbName, const YinSeArr &fields);
// The SQL literal of a cell for its field, or an empty text and the refusal (naming
// the field) when the cell does not fit: a number field that holds no number, a date
// that is none, a cell the file could not give.
QString CellLiteral(const TExcelCell &cell, const YinSe &field, QString *refusal);
// The statement of one row, or an empty text and "第n行：" + the refusal. required
// names the field that may not be empty (the row's kind), with its refusal text.
QString RowSql(const QString &prefix, const QString &id, const YinSeArr &fields, const QList<int> &columns,
               const TExcelRow &row, const TJiBenZiLiaoPeiZhi *kind, QString *refusal);
// A row the database refused: "第n行：" + what went wrong in the user's words.
QString RowFailure(int rowNumber, const QString &dbError);
QString Summary(int rows, int failed);
// The progress panel's text.
QString ProgressText(int rows);
// A file beyond the import's memory ceiling.
QString OverLimitText();

}   // namespace ExcelImportSql

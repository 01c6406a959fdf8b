#pragma once
// What the two workbook readers of ExcelReader share; not for use elsewhere.
#include "ExcelReader.h"

namespace ExcelReader::Parts {

// A text cell, or an empty one for an empty text; cut to maxText characters and marked
// overLong beyond them.
TExcelCell textCell(const QString &text, int maxText = MaxCellText);
// The same for a text that is already cut and known to be longer.
TExcelCell overLongCell(const QString &beginning);
TExcelCell unreadable(const QString &held);
// Drops trailing empty cells so that a row's length says where its data ends.
void trimRow(TExcelRow &row);

// The .xls reader (the child process) on a file or on bytes, the .xlsx reader on the
// bytes of a package.
std::unique_ptr<TExcelWorkbook> OpenXls(const QString &fileName, QString *error, int maxText);
std::unique_ptr<TExcelWorkbook> OpenXlsData(const QByteArray &bytes, QString *error, int maxText);
std::unique_ptr<TExcelWorkbook> OpenXlsx(const QByteArray &bytes, QString *error, int maxText);

}   // namespace ExcelReader::Parts

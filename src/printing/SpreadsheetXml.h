#pragma once
// The spreadsheet-XML export of prepared pages (XML Spreadsheet 2003, which
// spreadsheet programs open without any converter): every text in the cell of its
// position, rows from the text tops, columns from the text lefts, page after page
// down one worksheet. Plain numbers become numeric cells.
#include "PreparedReport.h"

#include <QString>

bool exportSpreadsheetXml(const report::PreparedReport &report, const QString &path, QString *error = nullptr);

#pragma once
// Exporters of prepared pages. Each returns false and sets *error (naming the
// file) when the output cannot be written; existing files are overwritten.
#include "PreparedReport.h"

#include <QString>
#include <QStringList>

namespace report {

// PDF with the fonts embedded and the text selectable.
bool exportPdf(const PreparedReport &report, const QString &path, QString *error = nullptr,
               const QString &title = {});
// One image per page: <dir>/<baseName>_<n>.<format> (format "png" or "jpg").
// With a single page the file is <dir>/<baseName>.<format>.
bool exportImages(const PreparedReport &report, const QString &dir, const QString &baseName,
                  const QString &format, double dpi, QStringList *files, QString *error = nullptr);
// One HTML file; pages are absolutely positioned blocks one below the other.
bool exportHtml(const PreparedReport &report, const QString &path, QString *error = nullptr,
                const QString &title = {});
// RTF with each text placed in a positioned frame, a page break between pages.
bool exportRtf(const PreparedReport &report, const QString &path, QString *error = nullptr);
// A spreadsheet: every text in the cell of its position (rows from the text tops,
// columns from the text lefts); plain numbers become numeric cells.
bool exportXlsx(const PreparedReport &report, const QString &path, QString *error = nullptr);

}  // namespace report

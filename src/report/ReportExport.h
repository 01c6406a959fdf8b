#pragma once
// Exporters of prepared pages. Each returns false and sets *error (naming the
// file) when the output cannot be written; existing files are overwritten.
#include "PreparedReport.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace report {

// A PDF written page by page as pages come (ReportEngine::prepare with a sink): one
// page in memory at a time. The file appears at finish(); a stream given up (an
// error, destruction before finish()) leaves an existing file as it was.
class PdfStream {
public:
    explicit PdfStream(const QString &path, const QString &title = {});
    ~PdfStream();
    PdfStream(const PdfStream &) = delete;
    PdfStream &operator=(const PdfStream &) = delete;
    bool add(const PreparedPage &page, QString *error = nullptr);
    // False, with nothing written, when no page came or the file cannot be written.
    bool finish(QString *error = nullptr);
    int pages() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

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

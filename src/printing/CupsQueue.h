#pragma once
// The platform's print queues (CUPS) where the program needs more than Qt tells:
// whether a queue is there and takes jobs right now, and handing it a PDF as a job
// whose acceptance is checked (Qt's own CUPS printing does not report a refused job).
#include <QSizeF>
#include <QString>

namespace cups {

struct QueueState {
    bool exists = false;
    bool accepting = false;   // printer-is-accepting-jobs
    bool stopped = false;     // printer-state "stopped" (disabled, paused)
    bool pdfWriter = false;   // a cups-pdf queue: it writes the job into a PDF file
};
QueueState queueState(const QString &queue);

struct JobOptions {
    QString title;
    int copies = 1;
    bool collate = true;
    QSizeF pageMm;   // the paper: a named size when one fits, else a custom one
    enum Sides { OneSided, LongEdge, ShortEdge } sides = OneSided;
    bool grayscale = false;
    // The PostScript made with poppler's cairo renderer instead of the filters'
    // default, for a cups-pdf queue: there the default loses the text of the PDF
    // it writes (report/PdfFontFiles.h). Real printers get the default.
    bool cairoPostScript = false;
};

// The CUPS media keyword for a page of that size, e.g. "iso_a4_210x297mm" or
// "Custom.241x140mm"; the orientation stays the page's own.
QString mediaFor(const QSizeF &pageMm);

// Sends a PDF file to the queue. Returns the job id, or 0 with *error saying why
// the queue did not take it.
int submitPdf(const QString &queue, const QString &pdfPath, const JobOptions &options, QString *error);

}   // namespace cups

/*
 * Connects report printing with the platform print dialog. askPrintSettings fills a QPrinter from
 * PrintSettings, shows the dialog through dialogs() and copies the chosen values back into the
 * same settings. pagesToPrint then cuts a prepared report down to the 1-based page range those
 * settings name.
 */
#include "ReportPrint.h"

#include "DialogSeam.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace report {

bool askPrintSettings(PrintSettings &settings, int pageCount, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // An empty name leaves the printer the dialog picks by itself.
    if (!settings.printerName.isEmpty())
        printer.setPrinterName(settings.printerName);
    // A count below 1 in the settings is preset as 1.
    printer.setCopyCount(std::max(1, settings.copies));
    printer.setCollateCopies(settings.collate);
    QPrintDialog dialog(&printer, parent);
    // The range is 1..pageCount. An empty report still gets 1..1 so the bounds stay ordered.
    dialog.setMinMax(1, std::max(1, pageCount));
    // On cancel, the settings are returned exactly as passed in.
    if (dialogs().execModal(&dialog) != QDialog::Accepted)
        return false;
    settings.printerName = printer.printerName();
    settings.copies = std::max(1, printer.copyCount());
    settings.collate = printer.collateCopies();
    // 0 in both fields means the whole report, which is how pagesToPrint reads it.
    settings.fromPage = printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 0;
    settings.toPage = printer.printRange() == QPrinter::PageRange ? printer.toPage() : 0;
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        settings.sides = PrintSettings::LongEdge;
        break;
    case QPrinter::DuplexShortSide:
        settings.sides = PrintSettings::ShortEdge;
        break;
    default:
        settings.sides = PrintSettings::OneSided;
        break;
    }
    settings.grayscale = printer.colorMode() == QPrinter::GrayScale;
    // Only PDF output gives a file name; an empty name means the printer.
    settings.outputFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    return true;
}

PreparedReport pagesToPrint(const PreparedReport &report, int fromPage, int toPage)
{
    const int last = int(report.pages.size());
    // With 5 pages, 0..0 gives 1..5. 7..3 gives from 5 and to 5, so only the last page. An empty
    // report gives from 1 and no pages at all.
    const int from = std::clamp(fromPage > 0 ? fromPage : 1, 1, std::max(1, last));
    const int to = std::clamp(toPage > 0 ? toPage : last, from, std::max(from, last));
    PreparedReport out;
    out.errors = report.errors;
    // min(to, last) keeps the loop inside the list when the report is empty.
    for (int i = from; i <= std::min(to, last); ++i)
        out.pages << report.pages[i - 1];
    return out;
}

}   // namespace report

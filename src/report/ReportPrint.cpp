#include "ReportPrint.h"
#include "PdfFonts.h"
#include "ReportPainter.h"

#include "DialogSeam.h"

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

QPageLayout layoutOf(const PreparedPage &page)
{
    return QPageLayout(QPageSize(page.sizeMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

bool printToPrinter(const PreparedReport &report, QPrinter &printer, QString *error)
{
    if (report.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表没有页面");
        return false;
    }
    int from = 0, to = int(report.pages.size()) - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage() - 1, 0, to);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : to, from, to);
    }
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(report.pages[from]));
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = QStringLiteral("无法在打印机“%1”上打印").arg(printer.printerName());
        return false;
    }
    // Printing to a PDF file keeps a text layer: its texts copy out as drawn.
    const bool pdfFile = printer.outputFormat() == QPrinter::PdfFormat;
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            printer.setPageLayout(layoutOf(report.pages[i]));
            printer.newPage();
        }
        const double scale = printer.resolution() / 96.0;
        p.save();
        p.scale(scale, scale);
        paintPage(p, pdfFile ? withPdfTextFonts(report.pages[i]) : report.pages[i]);
        p.restore();
    }
    return p.end();
}

bool printReport(const PreparedReport &report, const PrintOptions &options, QWidget *parent, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!options.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.outputFile);
    } else if (!options.printerName.isEmpty()) {
        if (QPrinterInfo::printerInfo(options.printerName).isNull()) {
            if (error)
                *error = QStringLiteral("找不到打印机“%1”").arg(options.printerName);
            return false;
        }
        printer.setPrinterName(options.printerName);
    }
    printer.setCopyCount(std::max(1, options.copies));
    if (!report.pages.isEmpty())
        printer.setPageLayout(layoutOf(report.pages.first()));
    if (options.showDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, std::max(1, int(report.pages.size())));
        if (dialogs().execModal(&dialog) != QDialog::Accepted)
            return false;  // cancelled: nothing printed
    }
    return printToPrinter(report, printer, error);
}

}  // namespace report

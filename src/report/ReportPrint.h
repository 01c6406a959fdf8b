#pragma once
// What a print asks of the printer: the platform's print dialog (through the dialog
// seam) preset with a printer, and read back as plain settings; the pages a print
// covers. Handing the pages to a printer is the program's business (it knows its
// printers); the engine draws them (PDF export) and asks how to print them.
#include "PreparedReport.h"

#include <QString>

class QWidget;

namespace report {

struct PrintSettings {
    QString printerName;
    int copies = 1;
    bool collate = true;
    int fromPage = 0;   // 1-based; 0: from the first page
    int toPage = 0;     // 1-based; 0: to the last page
    enum Sides { OneSided, LongEdge, ShortEdge } sides = OneSided;
    bool grayscale = false;
    QString outputFile;   // the dialog's "print to file": a PDF file instead of the printer
};

// Shows the print dialog for a report of pageCount pages, preset from settings;
// false when the user cancelled it, otherwise settings hold what the user chose.
bool askPrintSettings(PrintSettings &settings, int pageCount, QWidget *parent = nullptr);

// The pages from..to (1-based, 0 = open end) of a report, clamped to what it has.
PreparedReport pagesToPrint(const PreparedReport &report, int fromPage, int toPage);

}  // namespace report

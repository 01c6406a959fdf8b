#pragma once
// Printing prepared pages through QPrinter, on a named printer (the current
// printer when the name is empty), with or without the print dialog. The dialog
// runs through the dialog seam. Returns true when the pages went to the printer.
#include "PreparedReport.h"

#include <QString>

class QPrinter;
class QWidget;

namespace report {

struct PrintOptions {
    QString printerName;   // empty: the printer QPrinter starts with
    bool showDialog = false;
    int copies = 1;
    QString outputFile;    // print into a PDF file instead (print to file)
};

bool printReport(const PreparedReport &report, const PrintOptions &options, QWidget *parent = nullptr,
                 QString *error = nullptr);
// Draws the pages onto an already configured printer (its page range honoured).
bool printToPrinter(const PreparedReport &report, QPrinter &printer, QString *error = nullptr);

}  // namespace report

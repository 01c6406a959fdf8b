#pragma once
// The program's current printer: the one the template chooser selected last, used
// by every print that follows (the platform default until a choice is made). A
// printer may be routed to a PDF file, as a PDF printer does: tests and the
// benchmark print "to a printer" that way on machines without a print system.
#include "ReportPrint.h"

#include <QString>

QString DangQianDaYinJi();
void SheZhiDangQianDaYinJi(const QString &printerName);

// Routes printerName to a PDF file; an empty path removes the route.
void SetPrinterPdfRoute(const QString &printerName, const QString &pdfPath);
// What printing on printerName means: that printer, or its PDF file.
report::PrintOptions PrintOptionsFor(const QString &printerName, bool showDialog);

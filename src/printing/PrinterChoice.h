#pragma once
// The printers the program offers: the platform's print queues (CUPS, as Qt Print
// Support lists them) and, unless switched off, a printer of our own that writes a
// PDF file ("PDF文件"), so that every machine can print. The current printer is
// the one the template chooser selected last, used by every print that follows
// (until a choice is made: the platform's default, else the PDF printer).
#include <QString>
#include <QStringList>

// The name of our own PDF printer.
QString PdfDaYinJiMin();
// Whether our PDF printer is offered: the installation settings file, section
// "frmDanJuMuBanXuanZe", key "PdfDaYinJi" (default yes). An installation that must
// not write print files switches it off there.
bool PdfDaYinJiQiYon();
bool ShiPdfDaYinJi(const QString &printerName);

// Every printer offered, the platform's queues first; empty only when the machine
// has no queue and the PDF printer is off.
QStringList DaYinJiLieBiao();

QString DangQianDaYinJi();
void SheZhiDangQianDaYinJi(const QString &printerName);

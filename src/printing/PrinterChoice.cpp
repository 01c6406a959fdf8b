#include "PrinterChoice.h"

#include "DialogSeam.h"

#include <QHash>

namespace {
QString g_current;
bool g_chosen = false;
QHash<QString, QString> &routes()
{
    static QHash<QString, QString> r;
    return r;
}
}   // namespace

QString DangQianDaYinJi()
{
    return g_chosen ? g_current : dialogs().defaultPrinterName();
}

void SheZhiDangQianDaYinJi(const QString &printerName)
{
    g_current = printerName;
    g_chosen = true;
}

void SetPrinterPdfRoute(const QString &printerName, const QString &pdfPath)
{
    if (pdfPath.isEmpty())
        routes().remove(printerName);
    else
        routes().insert(printerName, pdfPath);
}

report::PrintOptions PrintOptionsFor(const QString &printerName, bool showDialog)
{
    report::PrintOptions o;
    o.showDialog = showDialog;
    o.outputFile = routes().value(printerName);
    if (o.outputFile.isEmpty())
        o.printerName = printerName;
    return o;
}

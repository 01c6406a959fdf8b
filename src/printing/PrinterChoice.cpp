#include "PrinterChoice.h"

#include "AppInfo.h"
#include "IniCaoZuo.h"

#include <QPrinterInfo>

namespace {
QString g_current;
bool g_chosen = false;
}   // namespace

QString PdfDaYinJiMin()
{
    return QStringLiteral("PDF文件");
}

bool PdfDaYinJiQiYon()
{
    return IniReadBool(QStringLiteral("PdfDaYinJi"), QStringLiteral("frmDanJuMuBanXuanZe"), AppInfo.IniFile, true);
}

bool ShiPdfDaYinJi(const QString &printerName)
{
    return printerName == PdfDaYinJiMin() && PdfDaYinJiQiYon();
}

QStringList DaYinJiLieBiao()
{
    QStringList all = QPrinterInfo::availablePrinterNames();
    // a queue of the same name would be ambiguous: ours is the one offered
    all.removeAll(PdfDaYinJiMin());
    if (PdfDaYinJiQiYon())
        all << PdfDaYinJiMin();
    return all;
}

QString DangQianDaYinJi()
{
    // our PDF printer, chosen before it was switched off, is no choice any more
    if (g_chosen && (g_current != PdfDaYinJiMin() || PdfDaYinJiQiYon()))
        return g_current;
    const QString platform = QPrinterInfo::defaultPrinterName();
    if (!platform.isEmpty())
        return platform;
    return PdfDaYinJiQiYon() ? PdfDaYinJiMin() : QString();
}

void SheZhiDangQianDaYinJi(const QString &printerName)
{
    g_current = printerName;
    g_chosen = true;
}

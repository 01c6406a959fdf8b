#include "DaYinShuChu.h"

#include "AppState.h"
#include "CupsQueue.h"
#include "DanJuMuBanXuanZe.h"
#include "DialogSeam.h"
#include "IniCaoZuo.h"
#include "PdfFontFiles.h"
#include "PrinterChoice.h"
#include "ReportExport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString kSection = QString::fromLatin1(TfrmDanJuMuBanXuanZe::FormName);

QString offeredPdfFile(const DaYinRenWu &job)
{
    const QString last = IniReadStr(PdfFileKey(job.muBanLeiXin), kSection, ZtInfo.IniFile, QString());
    if (!last.isEmpty())
        return last;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return QDir(dir).filePath((job.title.isEmpty() ? QStringLiteral("打印") : job.title) + QStringLiteral(".pdf"));
}

DaYinJieGuo written(bool ok, const QString &error)
{
    return ok ? DaYinJieGuo::YiDaYin : error.isEmpty() ? DaYinJieGuo::QuXiao : DaYinJieGuo::ShiBai;
}

DaYinJieGuo toPdfPrinter(const XieDaYinPdf &write, const DaYinRenWu &job, QWidget *parent, QString *error)
{
    QString path = dialogs().saveFileName(parent, QStringLiteral("打印到PDF文件"), offeredPdfFile(job),
                                          QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return DaYinJieGuo::QuXiao;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QSizeF pageMm;
    QString why;
    const DaYinJieGuo end = written(write(path, &pageMm, &why), why);
    if (error)
        *error = why;
    if (end == DaYinJieGuo::YiDaYin)
        IniWriteStr(PdfFileKey(job.muBanLeiXin), kSection, path, ZtInfo.IniFile);
    return end;
}

DaYinJieGuo toQueue(const XieDaYinPdf &write, const DaYinRenWu &job, QString *error)
{
    const QString &queue = job.settings.printerName;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return DaYinJieGuo::ShiBai;
    };
    const cups::QueueState state = cups::queueState(queue);
    if (!state.exists)
        return fail(QStringLiteral("找不到打印机“%1”").arg(queue));
    if (!state.accepting)
        return fail(QStringLiteral("打印机“%1”拒绝接受打印任务").arg(queue));
    if (state.stopped)
        return fail(QStringLiteral("打印机“%1”已停用").arg(queue));
    QTemporaryFile pdf(QDir::temp().filePath(QStringLiteral("shdgl_print_XXXXXX.pdf")));
    if (!pdf.open())
        return fail(QStringLiteral("无法写入临时文件：") + pdf.errorString());
    pdf.close();
    QString why;
    QSizeF pageMm;
    if (!write(pdf.fileName(), &pageMm, &why))
        return why.isEmpty() ? DaYinJieGuo::QuXiao : fail(why);
    // A cups-pdf queue: the text of the PDF it writes survives only through
    // cairo, with fonts cairo can tell apart (report/PdfFontFiles.h).
    if (state.pdfWriter && !report::fontsWithoutPostScriptNames(pdf.fileName(), &why))
        return fail(why);
    cups::JobOptions o;
    o.title = job.title;
    o.copies = job.settings.copies;
    o.collate = job.settings.collate;
    o.pageMm = pageMm;
    o.sides = cups::JobOptions::Sides(job.settings.sides);
    o.grayscale = job.settings.grayscale;
    o.cairoPostScript = state.pdfWriter;
    if (cups::submitPdf(queue, pdf.fileName(), o, &why) == 0)
        return fail(QStringLiteral("打印机“%1”没有接受打印任务：%2").arg(queue, why));
    return DaYinJieGuo::YiDaYin;
}

}   // namespace

QString PdfFileKey(const QString &muBanLeiXin)
{
    return muBanLeiXin + QStringLiteral("PdfFile");
}

DaYinJieGuo DaYinPdf(const XieDaYinPdf &write, const DaYinRenWu &job, QWidget *parent, QString *error)
{
    if (!job.settings.outputFile.isEmpty()) {
        QSizeF pageMm;
        QString why;
        const DaYinJieGuo end = written(write(job.settings.outputFile, &pageMm, &why), why);
        if (error)
            *error = why;
        return end;
    }
    if (ShiPdfDaYinJi(job.settings.printerName))
        return toPdfPrinter(write, job, parent, error);
    return toQueue(write, job, error);
}

DaYinJieGuo DaYinBaoBiao(const report::PreparedReport &report, const DaYinRenWu &job, QWidget *parent, QString *error)
{
    const report::PreparedReport pages = report::pagesToPrint(report, job.settings.fromPage, job.settings.toPage);
    if (pages.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表没有页面");
        return DaYinJieGuo::ShiBai;
    }
    return DaYinPdf(
        [&](const QString &path, QSizeF *pageMm, QString *why) {
            *pageMm = pages.pages.first().sizeMm;
            return report::exportPdf(pages, path, why, job.title);
        },
        job, parent, error);
}

// PDF and image export of prepared pages (ReportExport.h), drawn by the same painter
// as the preview; PDF text goes through the copied fonts of PdfFonts.
#include "ReportExport.h"
#include "PdfFonts.h"
#include "ReportPainter.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace report {

namespace {

QPageLayout layoutOf(const PreparedPage &page)
{
    // The prepared size already holds the orientation.
    return QPageLayout(QPageSize(page.sizeMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

bool exportPdf(const PreparedReport &report, const QString &path, QString *error, const QString &title)
{
    if (report.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表没有页面");
        return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("shdgl"));
    writer.setTitle(title);
    writer.setPageLayout(layoutOf(report.pages.first()));
    QPainter p;
    if (!p.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    const double scale = 600.0 / 96.0;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutOf(report.pages[i]));
            writer.newPage();
        }
        // Texts go through fonts that keep the drawn code points in the PDF
        // text layer (see PdfFonts.h); the glyphs are the same.
        p.save();
        p.scale(scale, scale);
        paintPage(p, withPdfTextFonts(report.pages[i]));
        p.restore();
    }
    if (!p.end()) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    return true;
}

bool exportImages(const PreparedReport &report, const QString &dir, const QString &baseName,
                  const QString &format, double dpi, QStringList *files, QString *error)
{
    const QString fmt = format.toLower() == QLatin1String("jpeg") ? QStringLiteral("jpg") : format.toLower();
    if (fmt != QLatin1String("png") && fmt != QLatin1String("jpg")) {
        if (error)
            *error = QStringLiteral("不支持的图像格式 %1").arg(format);
        return false;
    }
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("无法创建文件夹 %1").arg(dir);
        return false;
    }
    for (int i = 0; i < report.pages.size(); ++i) {
        const QString name = report.pages.size() == 1 ? QStringLiteral("%1.%2").arg(baseName, fmt)
                                                      : QStringLiteral("%1_%2.%3").arg(baseName).arg(i + 1).arg(fmt);
        const QString file = QDir(dir).filePath(name);
        if (!renderPage(report.pages[i], dpi).save(file, fmt == QLatin1String("png") ? "PNG" : "JPG", 92)) {
            if (error)
                *error = QStringLiteral("无法写入 %1").arg(file);
            return false;
        }
        if (files)
            *files << file;
    }
    return true;
}

}  // namespace report

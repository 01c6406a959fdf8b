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
#include <QSaveFile>

namespace report {

namespace {

// Zero margins let the painter draw over the whole sheet at page coordinates.
QPageLayout layoutOf(const PreparedPage &page)
{
    // The prepared size already holds the orientation.
    return QPageLayout(QPageSize(page.sizeMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

// Holds the state that lives across calls to add: the save file, the writer painting into it, and
// the painter begun on the first page. Once failed is set, every later add and finish fails.
struct PdfStream::Impl {
    QString path, title;
    QSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    int pages = 0;
    bool failed = false;

    Impl(const QString &p, const QString &t) : path(p), title(t), file(p) {}

    // Ends the painter and cancels the save file, so nothing partial replaces the target, then
    // reports the path.
    bool fail(QString *error)
    {
        failed = true;
        if (painter.isActive())
            painter.end();
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
};

PdfStream::PdfStream(const QString &path, const QString &title) : d(std::make_unique<Impl>(path, title)) {}

// A stream destroyed without a successful finish cancels its save file, so the target file is left
// as it was.
PdfStream::~PdfStream()
{
    if (d->painter.isActive())
        d->painter.end();
    d->file.cancelWriting();
}

// The first page opens the file and begins the painter with that page's layout. Each later page
// sets its own layout before newPage, so pages may differ in size. finish must follow for the file
// to be kept.
bool PdfStream::add(const PreparedPage &page, QString *error)
{
    if (d->failed)
        return d->fail(error);
    if (d->pages == 0) {
        if (!d->file.open(QIODevice::WriteOnly))
            return d->fail(error);
        d->writer = std::make_unique<QPdfWriter>(&d->file);
        // The writer works at 600 dpi and the painter is scaled by 600/96 below, so items in
        // 96-dpi pixels keep their size; e.g. a 96 px item spans 600 device units, which is one
        // inch.
        d->writer->setResolution(600);
        d->writer->setCreator(QStringLiteral("shdgl"));
        d->writer->setTitle(d->title);
        d->writer->setPageLayout(layoutOf(page));
        if (!d->painter.begin(d->writer.get()))
            return d->fail(error);
    } else {
        d->writer->setPageLayout(layoutOf(page));
        if (!d->writer->newPage())
            return d->fail(error);
    }
    // Texts go through fonts that keep the drawn code points in the PDF text layer
    // (see PdfFonts.h); the glyphs are the same.
    const double scale = 600.0 / 96.0;
    // save and restore keep the scale from building up from page to page.
    d->painter.save();
    d->painter.scale(scale, scale);
    paintPage(d->painter, withPdfTextFonts(page));
    d->painter.restore();
    ++d->pages;
    return true;
}

bool PdfStream::finish(QString *error)
{
    // A stream that received no pages fails without ever having opened the file.
    if (d->pages == 0) {
        if (error)
            *error = QStringLiteral("报表没有页面");
        return false;
    }
    if (d->failed || !d->painter.end() || !d->file.commit())
        return d->fail(error);
    return true;
}

int PdfStream::pages() const
{
    return d->pages;
}

// Adds every page in order; the first failure stops the export, with error as add set it.
bool exportPdf(const PreparedReport &report, const QString &path, QString *error, const QString &title)
{
    if (report.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表没有页面");
        return false;
    }
    PdfStream pdf(path, title);
    for (const PreparedPage &page : report.pages)
        if (!pdf.add(page, error))
            return false;
    return pdf.finish(error);
}

bool exportImages(const PreparedReport &report, const QString &dir, const QString &baseName,
                  const QString &format, double dpi, QStringList *files, QString *error)
{
    // The format is case-insensitive and jpeg is taken as jpg; any other format fails before a
    // file is written.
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
        // A single page is named base.ext, while several pages get base_1.ext, base_2.ext and so
        // on.
        const QString name = report.pages.size() == 1 ? QStringLiteral("%1.%2").arg(baseName, fmt)
                                                      : QStringLiteral("%1_%2.%3").arg(baseName).arg(i + 1).arg(fmt);
        const QString file = QDir(dir).filePath(name);
        // Quality 92 matters for JPG. A failed write stops the loop, and files then holds only the
        // pages saved before it.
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

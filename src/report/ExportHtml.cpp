// HTML export of prepared pages (ReportExport.h): each page a block of absolutely
// placed texts, lines and pictures, so the page looks as printed.
#include "ReportExport.h"
#include "ReportTemplate.h"

#include <QBuffer>
#include <QSaveFile>

namespace report {

namespace {

// Colours become #rrggbb, so alpha is dropped.
QString cssColor(const QColor &c) { return c.name(QColor::HexRgb); }

// Places an item absolutely in page pixels with one decimal; e.g. a rect at (10, 20) sized 100 by
// 15 gives left:10.0px;top:20.0px;width:100.0px;height:15.0px;.
QString box(const QRectF &r)
{
    return QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;")
        .arg(r.left(), 0, 'f', 1).arg(r.top(), 0, 'f', 1).arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
}

// Adds one CSS border for each frame side flag set on the item, all drawn with its frame width and
// colour; with no flags it returns an empty string.
QString borders(const PreparedItem &it)
{
    QString css;
    const QString line = QStringLiteral("%1px solid %2").arg(it.frameWidth, 0, 'f', 1).arg(cssColor(it.frameColor));
    if (it.frameLines & FrameLeft) css += QStringLiteral("border-left:%1;").arg(line);
    if (it.frameLines & FrameRight) css += QStringLiteral("border-right:%1;").arg(line);
    if (it.frameLines & FrameTop) css += QStringLiteral("border-top:%1;").arg(line);
    if (it.frameLines & FrameBottom) css += QStringLiteral("border-bottom:%1;").arg(line);
    return css;
}

}  // namespace

// Builds the whole document in memory and then writes it through QSaveFile, so the target is
// replaced only on a successful commit. The title is HTML-escaped, and error, which may be null,
// is set only on failure.
bool exportHtml(const PreparedReport &report, const QString &path, QString *error, const QString &title)
{
    QString h;
    // The page class clips its children, and border-box keeps each border inside the item's rect,
    // so framed texts keep their printed size.
    h += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                        "<style>.page{position:relative;background:#fff;margin:8px auto;box-shadow:0 0 4px #888;overflow:hidden}"
                        ".page div{position:absolute;box-sizing:border-box;overflow:hidden}</style></head>\n"
                        "<body style=\"background:#ddd\">\n").arg(title.toHtmlEscaped());
    for (const PreparedPage &page : report.pages) {
        // Page sizes are rounded to whole pixels; items are placed relative to this block because
        // it is position:relative.
        h += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
                 .arg(page.size.width(), 0, 'f', 0).arg(page.size.height(), 0, 'f', 0);
        for (const PreparedItem &it : page.items) {
            QString css = box(it.rect);
            // An invalid fill colour means no background.
            if (it.fill.isValid())
                css += QStringLiteral("background:%1;").arg(cssColor(it.fill));
            switch (it.kind) {
            case PreparedItem::Text: {
                css += borders(it);
                // The padding puts gapY above and below and gapX left and right; the fixed
                // line-height keeps the spacing of the prepared lines.
                css += QStringLiteral("font-family:'%1';font-size:%2px;color:%3;padding:%4px %5px;white-space:pre;line-height:%6px;")
                           .arg(it.font.family()).arg(it.font.pixelSize()).arg(cssColor(it.color))
                           .arg(it.gapY).arg(it.gapX).arg(it.lineHeight, 0, 'f', 1);
                if (it.font.bold()) css += QStringLiteral("font-weight:bold;");
                if (it.font.italic()) css += QStringLiteral("font-style:italic;");
                if (it.font.underline()) css += QStringLiteral("text-decoration:underline;");
                // Right wins over centre, and anything else is left.
                css += QStringLiteral("text-align:%1;").arg(it.align & Qt::AlignRight ? QStringLiteral("right")
                                                          : it.align & Qt::AlignHCenter ? QStringLiteral("center")
                                                          : QStringLiteral("left"));
                QString lines;
                // Each prepared line is escaped and joined to the next by a newline, which
                // white-space:pre shows as a line break.
                for (const QString &l : it.lines)
                    lines += (lines.isEmpty() ? QString() : QStringLiteral("\n")) + l.toHtmlEscaped();
                h += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(css, lines);
                break;
            }
            case PreparedItem::Line: {
                const QRectF r = it.rect;
                const QString line = QStringLiteral("%1px solid %2").arg(it.frameWidth, 0, 'f', 1).arg(cssColor(it.frameColor));
                // A line of zero thickness would have an empty box; the 0.1px minimum keeps a box
                // for the border to draw on.
                css = box(QRectF(r.left(), r.top(), std::max(r.width(), 0.1), std::max(r.height(), 0.1)));
                // A line at least as wide as it is tall counts as horizontal and is drawn as a top
                // border, otherwise as a left border; e.g. a 100 by 0 rect gets a top border.
                css += r.width() >= r.height() ? QStringLiteral("border-top:%1;").arg(line) : QStringLiteral("border-left:%1;").arg(line);
                h += QStringLiteral("<div style=\"%1\"></div>\n").arg(css);
                break;
            }
            case PreparedItem::Picture: {
                // The image is encoded as PNG in memory and embedded as a base64 data URL, so the
                // HTML file needs no side files.
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                it.image.save(&buf, "PNG");
                css += borders(it);
                // keepAspect maps to object-fit:contain; otherwise the picture is stretched to
                // fill its box.
                h += QStringLiteral("<div style=\"%1\"><img style=\"width:100%;height:100%;object-fit:%2\" src=\"data:image/png;base64,%3\"></div>\n")
                         .arg(css, it.keepAspect ? QStringLiteral("contain") : QStringLiteral("fill"), QString::fromLatin1(png.toBase64()));
                break;
            }
            default:
                // All remaining kinds are outlined shapes: a full border, rounded into an ellipse
                // by a 50% radius or given rounded corners by 12%.
                css += QStringLiteral("border:%1px solid %2;").arg(it.frameWidth, 0, 'f', 1).arg(cssColor(it.frameColor));
                if (it.kind == PreparedItem::Ellipse)
                    css += QStringLiteral("border-radius:50%;");
                else if (it.kind == PreparedItem::RoundRectangle)
                    css += QStringLiteral("border-radius:12%;");
                h += QStringLiteral("<div style=\"%1\"></div>\n").arg(css);
                break;
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body></html>\n");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(h.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入 %1：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

}  // namespace report

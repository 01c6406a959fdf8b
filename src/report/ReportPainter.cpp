/*
 * Draws prepared report pages with a QPainter. paintPage walks the page's items in order, so later
 * items cover earlier ones, and each kind is drawn from its rect, pens, fill and text lines.
 * renderPage sizes a white image for a given dpi, scales the painter from the page's 96-dpi units
 * and hands it to paintPage.
 */
#include "ReportPainter.h"

#include <QPainter>
#include "ReportTemplate.h"
#include <QPolygonF>
#include <cmath>

namespace report {

namespace {

void paintFrame(QPainter &p, const PreparedItem &it)
{
    if (!it.frameLines)
        return;
    QPen pen(it.frameColor, it.frameWidth);
    // Square caps extend each side by half the pen width, so separately drawn sides close their
    // corners.
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const QRectF r = it.rect;
    if (it.frameLines & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
    if (it.frameLines & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
    if (it.frameLines & FrameTop) p.drawLine(r.topLeft(), r.topRight());
    if (it.frameLines & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter &p, const PreparedItem &it)
{
    if (it.lines.isEmpty())
        return;
    p.setFont(it.font);
    p.setPen(it.color);
    const QFontMetricsF fm(it.font);
    const QRectF inner = it.rect.adjusted(it.gapX, it.gapY, -it.gapX, -it.gapY);
    // Vertical alignment uses the full block height, lines times lineHeight. With an inner height
    // of 40, two lines of 14 and AlignVCenter, drawing starts 6 below the inner top. A block
    // taller than the inner rect starts above it and is cut by the clip.
    const double textHeight = it.lines.size() * it.lineHeight;
    double y = inner.top();
    if (it.align & Qt::AlignBottom)
        y = inner.bottom() - textHeight;
    else if (it.align & Qt::AlignVCenter)
        y = inner.top() + (inner.height() - textHeight) / 2;
    p.save();
    // The clip is the whole item rect grown by one unit, not the gap-reduced inner rect, so text
    // may reach into the gaps and antialiased edges are kept.
    p.setClipRect(it.rect.adjusted(-1, -1, 1, 1));
    for (qsizetype i = 0; i < it.lines.size(); ++i) {
        const QString &line = it.lines[i];
        // Only the lines listed in errorLines are drawn in the error colour; the rest use the
        // item's colour.
        p.setPen(it.errorLines.contains(int(i)) ? ErrorTextColor : it.color);
        const double w = fm.horizontalAdvance(line);
        double x = inner.left();
        if (it.align & Qt::AlignRight)
            x = inner.right() - w;
        else if (it.align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - w) / 2;
        // y is the line's top; adding the ascent gives the baseline drawText expects.
        p.drawText(QPointF(x, y + fm.ascent()), line);
        y += it.lineHeight;
    }
    p.restore();
}

}  // namespace

void paintPage(QPainter &p, const PreparedPage &page)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem &it : page.items) {
        // The brush is reset per item so a shape's fill does not carry over to the text and frames
        // drawn after it.
        p.setBrush(Qt::NoBrush);
        switch (it.kind) {
        // Background first, then text, then the frame, so frame lines stay on top of both.
        case PreparedItem::Text:
            if (it.fill.isValid())
                p.fillRect(it.rect, it.fill);
            paintText(p, it);
            paintFrame(p, it);
            break;
        case PreparedItem::Line:
            p.setPen(QPen(it.frameColor, it.frameWidth));
            p.drawLine(it.line);
            break;
        case PreparedItem::Rectangle:
        case PreparedItem::RoundRectangle:
        case PreparedItem::Ellipse:
        case PreparedItem::Triangle:
        case PreparedItem::Diamond: {
            p.setPen(QPen(it.frameColor, it.frameWidth));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            const QRectF r = it.rect;
            if (it.kind == PreparedItem::Rectangle)
                p.drawRect(r);
            else if (it.kind == PreparedItem::RoundRectangle)
                p.drawRoundedRect(r, std::min(r.width(), r.height()) / 8, std::min(r.width(), r.height()) / 8);
            else if (it.kind == PreparedItem::Ellipse)
                p.drawEllipse(r);
            else if (it.kind == PreparedItem::Triangle)
                p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
            else
                p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                         QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
            break;
        }
        case PreparedItem::Picture: {
            if (it.fill.isValid())
                p.fillRect(it.rect, it.fill);
            if (!it.image.isNull()) {
                QRectF target = it.rect;
                // The scaled image keeps the top-left corner rather than being centred: a 200×100
                // image in a 50×50 rect draws 50×25 at the top.
                if (it.keepAspect) {
                    QSizeF s = QSizeF(it.image.size()).scaled(it.rect.size(), Qt::KeepAspectRatio);
                    target = QRectF(it.rect.topLeft(), s);
                }
                p.drawImage(target, it.image);
            }
            paintFrame(p, it);
            break;
        }
        }
    }
    p.restore();
}

QImage renderPage(const PreparedPage &page, double dpi)
{
    // At 300 dpi the scale is 3.125, so a 794-unit-wide page becomes 2481 px. Each side is at
    // least 1 pixel, so an empty page still yields a valid image.
    const double scale = dpi / 96.0;
    const QSize size(std::max(1, int(std::lround(page.size.width() * scale))),
                     std::max(1, int(std::lround(page.size.height() * scale))));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Stores the resolution as dots per metre: 300 dpi gives 11811.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    QPainter p(&img);
    p.scale(scale, scale);
    paintPage(p, page);
    // Ends painting before the image is returned while the painter is still alive.
    p.end();
    return img;
}

}  // namespace report

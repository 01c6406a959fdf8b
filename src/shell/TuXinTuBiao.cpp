/*
 * Paints the menu's pictures with QPainter: tiles in a per-section gradient with a white line
 * drawing, the program's truck icon, flow-chart arrows and the banner background. tile fills the
 * tile, then scales the painter to a 48-unit grid and switches to the white pen. drawPicture and
 * truck therefore must run after it on the same painter, and all their coordinates are grid units
 * that scale with the requested size.
 */
#include "TuXinTuBiao.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// One colour per section, indexed by page; TuXinSeCai clamps the page to 0..4, so page 7 gets the
// last colour and -1 the first.
constexpr QRgb kSeCai[] = {0x4f6d8f, 0x2e8b57, 0xc27c0e, 0x7b4fa0, 0xb0413e};

// The pictures are drawn on a 48 × 48 grid and scaled to the tile.
void person(QPainter &p, QPointF head, qreal scale)
{
    // scale stretches the figure around its head: at 0.9 the shoulders span 18 units and reach
    // 16.2 below the head's centre.
    p.drawEllipse(head, 5 * scale, 5 * scale);
    QPainterPath body;
    body.moveTo(head.x() - 10 * scale, head.y() + 18 * scale);
    body.cubicTo(head.x() - 10 * scale, head.y() + 7 * scale, head.x() + 10 * scale, head.y() + 7 * scale,
                 head.x() + 10 * scale, head.y() + 18 * scale);
    p.drawPath(body);
}

// Dog-eared sheet used by Note and Statement: a pentagon with the top-right corner cut from (29,
// 9) to (35, 15), plus the two fold lines.
void page(QPainter &p)
{
    QPainterPath doc;
    doc.moveTo(14, 9);
    doc.lineTo(29, 9);
    doc.lineTo(35, 15);
    doc.lineTo(35, 39);
    doc.lineTo(14, 39);
    doc.closeSubpath();
    p.drawPath(doc);
    p.drawLine(QPointF(29, 9), QPointF(29, 15));
    p.drawLine(QPointF(29, 15), QPointF(35, 15));
}

void calendar(QPainter &p, const QString &mark)
{
    p.drawRoundedRect(QRectF(11, 12, 26, 25), 3, 3);
    p.drawLine(QPointF(11, 19), QPointF(37, 19));
    p.drawLine(QPointF(17, 9), QPointF(17, 14));
    p.drawLine(QPointF(31, 9), QPointF(31, 14));
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(11, 19, 26, 18), Qt::AlignCenter, mark);
}

void drawPicture(QPainter &p, TxTuBiao t)
{
    switch (t) {
    case TxTuBiao::Gear: {
        // Eight teeth, one every 45 degrees. The painter is moved to the centre and rotated, a
        // radial stroke is drawn from radius 11 to 15, and the painter is restored so the
        // rotations don't add up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(24, 24);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -11), QPointF(0, -15));
            p.restore();
        }
        p.drawEllipse(QPointF(24, 24), 10, 10);
        p.drawEllipse(QPointF(24, 24), 4, 4);
        break;
    }
    case TxTuBiao::People:
        person(p, QPointF(18, 17), 0.9);
        person(p, QPointF(30, 17), 0.9);
        break;
    case TxTuBiao::Employee:
        person(p, QPointF(24, 16), 1.1);
        break;
    case TxTuBiao::Numbers: {
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.drawRoundedRect(QRectF(9, 14, 30, 20), 4, 4);
        p.drawText(QRectF(9, 14, 30, 20), Qt::AlignCenter, QStringLiteral("001"));
        break;
    }
    case TxTuBiao::Sliders:
        for (int i = 0; i < 3; ++i) {
            const qreal y = 15 + i * 9;
            p.drawLine(QPointF(11, y), QPointF(37, y));
            // Knobs at x 18, 30 and 18 on the rows at y 15, 24 and 33, so the middle slider stands
            // apart.
            p.drawEllipse(QPointF(i == 1 ? 30 : 18, y), 3, 3);
        }
        break;
    case TxTuBiao::Customer:
        p.drawRect(QRectF(13, 14, 22, 24));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRect(QRectF(17 + c * 9, 18 + r * 6, 4, 3));
        p.drawLine(QPointF(10, 38), QPointF(38, 38));
        break;
    case TxTuBiao::Product: {
        const QPolygonF front{{12, 18}, {24, 24}, {24, 38}, {12, 32}};
        const QPolygonF side{{24, 24}, {36, 18}, {36, 32}, {24, 38}};
        const QPolygonF top{{12, 18}, {24, 12}, {36, 18}, {24, 24}};
        p.drawPolygon(front);
        p.drawPolygon(side);
        p.drawPolygon(top);
        break;
    }
    case TxTuBiao::Note:
        page(p);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(18, 21 + i * 5), QPointF(31, 21 + i * 5));
        p.drawLine(QPointF(36, 33), QPointF(42, 33));   // the plus of "new"
        p.drawLine(QPointF(39, 30), QPointF(39, 36));
        break;
    case TxTuBiao::List:
        for (int i = 0; i < 4; ++i) {
            const qreal y = 14 + i * 7;
            p.drawEllipse(QPointF(14, y), 1.5, 1.5);
            p.drawLine(QPointF(19, y), QPointF(36, y));
        }
        break;
    case TxTuBiao::Statement:
        page(p);
        p.drawLine(QPointF(18, 27), QPointF(22, 31));
        p.drawLine(QPointF(22, 31), QPointF(31, 21));
        break;
    case TxTuBiao::Day:
        calendar(p, QStringLiteral("日"));
        break;
    case TxTuBiao::Month:
        calendar(p, QStringLiteral("月"));
        break;
    case TxTuBiao::Year:
        calendar(p, QStringLiteral("年"));
        break;
    }
}

// The tile in the section's colour; the painter is left on the 48 × 48 grid with the
// white pen of the pictures.
void tile(QPainter &p, int page, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = TuXinSeCai(page);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, base.lighter(135));
    g.setColorAt(1, base);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Rounded square inset by 1 px with a corner radius of a fifth of the size, e.g. 22.4 px at
    // size 112.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    // From here on, drawing is in grid units. At size 112 one unit is about 2.33 px, and the
    // 2.2-unit pen widens with it.
    p.scale(size / 48.0, size / 48.0);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// A delivery truck: the cargo box with a note's lines on it, the cab, two wheels.
void truck(QPainter &p)
{
    p.drawRoundedRect(QRectF(7, 14, 23, 19), 2, 2);
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(12, 19 + i * 4.5), QPointF(25, 19 + i * 4.5));
    const QPolygonF cab{{30, 19}, {36, 19}, {41, 26}, {41, 33}, {30, 33}};
    p.drawPolygon(cab);
    p.drawLine(QPointF(33, 22), QPointF(35.5, 22));
    p.drawLine(QPointF(35.5, 22), QPointF(38, 26));
    // The brush stays white from here on, so only the wheels are filled; every outline before them
    // is drawn without a brush.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(15, 35), 3.2, 3.2);
    p.drawEllipse(QPointF(35, 35), 3.2, 3.2);
}

}   // namespace

QColor TuXinSeCai(int page)
{
    return QColor(kSeCai[qBound(0, page, 4)]);
}

QPixmap TuXinTuBiao(TxTuBiao tuBiao, int page, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    tile(p, page, size);
    drawPicture(p, tuBiao);
    return pm;
}

QImage ChengXuTuBiao(int size)
{
    // The program icon always uses section 0's colour.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    tile(p, 0, size);
    truck(p);
    return image;
}

void HuaJianTou(QPainter &p, const QPointF &a, const QPointF &b, const QColor &color)
{
    // save and restore keep the caller's pen, brush and hints, so the chart can draw several
    // arrows in a row.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    // The head's base corners lie 12 px back from the tip at ±π/7 (about 25.7°) from the shaft.
    // For a rightward arrow ending at (100, 0), they fall near (89.2, ±5.2).
    const qreal angle = qAtan2(b.y() - a.y(), b.x() - a.x());
    const qreal len = 12;
    const QPointF left = b - QPointF(len * qCos(angle - M_PI / 7), len * qSin(angle - M_PI / 7));
    const QPointF right = b - QPointF(len * qCos(angle + M_PI / 7), len * qSin(angle + M_PI / 7));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygonF{b, left, right});
    p.restore();
}

void HuaHengFu(QPainter &p, const QRect &rect)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect.topLeft(), rect.topRight());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(0.6, QColor(0x2e, 0x75, 0x8f));
    g.setColorAt(1, QColor(0x3f, 0x9b, 0x8a));
    p.fillRect(rect, g);
    // a few soft circles and a delivery road line for depth
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 255, 255, 18 + i * 4));
        const int r = 30 + i * 14;
        // Five circles step 70 px left, starting 120 px inside the right edge. The radius grows by
        // 14 and the alpha by 4 each step, and the circles alternate between near the bottom (even
        // i) and near the top (odd i).
        p.drawEllipse(QPoint(rect.right() - 120 - i * 70, rect.top() + (i % 2 ? 10 : rect.height() - 10)), r, r);
    }
    p.setPen(QPen(QColor(255, 255, 255, 90), 2, Qt::DashLine));
    p.drawLine(rect.left(), rect.bottom() - 6, rect.right(), rect.bottom() - 6);
    p.restore();
}

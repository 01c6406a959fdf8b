#pragma once
// The graphic menu's artwork, drawn here in one style: rounded tiles in the
// section's colour with white line pictures, the arrows of the flow charts and the
// banner's background.
#include "TuXinCanDanPeiZhi.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

class QPainter;
class QRect;

// The section's colour (tiles, arrows).
QColor TuXinSeCai(int page);
// A tile of size px with the picture.
QPixmap TuXinTuBiao(TxTuBiao tuBiao, int page, int size);
// The program's own icon in the same style, size px: a delivery truck on the first
// section's tile (drawn into an image, so a tool can render it without a screen).
QImage ChengXuTuBiao(int size);
// An arrow from a to b, its head at b.
void HuaJianTou(QPainter &p, const QPointF &a, const QPointF &b, const QColor &color);
// The banner's background across rect.
void HuaHengFu(QPainter &p, const QRect &rect);

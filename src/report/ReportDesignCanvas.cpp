#include "ReportDesignCanvas.h"

#include "PreparedReport.h"
#include "ReportEngine.h"
#include "ReportFonts.h"
#include "ReportPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace report {

namespace {

constexpr double HandleSize = 6;
constexpr double EdgeGrip = 3;

QColor bandColour(BandKind kind)
{
    switch (kind) {
    case BandKind::MasterData:
    case BandKind::DetailData: return QColor(214, 232, 214);
    case BandKind::Header:
    case BandKind::Footer:
    case BandKind::GroupHeader:
    case BandKind::GroupFooter: return QColor(232, 226, 204);
    case BandKind::PageHeader:
    case BandKind::PageFooter: return QColor(214, 222, 240);
    default: return QColor(226, 226, 236);
    }
}

}  // namespace

ReportDesignCanvas::ReportDesignCanvas(ReportDesignDocument *doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("报表页面"));
    connect(m_doc, &ReportDesignDocument::changed, this, &ReportDesignCanvas::documentChanged);
}

void ReportDesignCanvas::setTool(Tool tool)
{
    if (m_tool == tool)
        return;
    m_tool = tool;
    setCursor(tool == Tool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
    emit toolChanged(tool);
}

void ReportDesignCanvas::setSelection(const QList<ObjectRef> &refs)
{
    QList<ObjectRef> valid;
    for (ObjectRef r : refs)
        if (m_doc->isValid(r) && !valid.contains(r))
            valid << r;
    m_selection = valid;
    if (!valid.isEmpty())
        m_band = valid.first().band;
    update();
    emit selectionChanged();
}

int ReportDesignCanvas::currentBand() const
{
    if (!m_selection.isEmpty())
        return m_selection.first().band;
    return m_band >= 0 && m_band < m_doc->page().bands.size() ? m_band : -1;
}

void ReportDesignCanvas::selectBand(int band)
{
    m_selection.clear();
    m_band = band >= 0 && band < m_doc->page().bands.size() ? band : -1;
    update();
    emit selectionChanged();
}

QRectF ReportDesignCanvas::pageBodyRect(const ReportBand &band) const
{
    const ReportPage &p = m_doc->page();
    return QRectF(p.leftMargin * PixelsPerMm, p.topMargin * PixelsPerMm + band.top, p.printableWidth(), band.height);
}

QRectF ReportDesignCanvas::bandBodyRect(int band) const
{
    return pageBodyRect(m_doc->band(band)).translated(Pad, Pad);
}

QRectF ReportDesignCanvas::bandCaptionRect(int band) const
{
    const QRectF body = bandBodyRect(band);
    return QRectF(body.left(), body.top() - CaptionHeight, body.width(), CaptionHeight);
}

QRectF ReportDesignCanvas::objectPageRect(ObjectRef ref) const
{
    const ReportObject &o = m_doc->object(ref);
    const QPointF origin = pageBodyRect(m_doc->band(ref.band)).topLeft();
    return QRectF(origin + QPointF(o.left, o.top), QSizeF(o.width, o.height)).normalized();
}

QRectF ReportDesignCanvas::objectRect(ObjectRef ref) const
{
    return objectPageRect(ref).translated(Pad, Pad);
}

double ReportDesignCanvas::contentHeight() const
{
    const ReportPage &p = m_doc->page();
    double h = p.paperHeight * PixelsPerMm;
    for (const ReportBand &b : p.bands)
        h = std::max(h, pageBodyRect(b).bottom() + p.bottomMargin * PixelsPerMm);
    return h;
}

QSize ReportDesignCanvas::sizeHint() const
{
    return QSize(int(std::ceil(m_doc->page().paperWidth * PixelsPerMm)) + 2 * Pad,
                 int(std::ceil(contentHeight())) + 2 * Pad);
}

double ReportDesignCanvas::snap(double v) const
{
    return m_snap ? std::round(v / m_grid) * m_grid : v;
}

int ReportDesignCanvas::bandAt(QPointF pt, bool withCaption) const
{
    for (int i = 0; i < m_doc->page().bands.size(); ++i) {
        if (bandBodyRect(i).contains(pt) || (withCaption && bandCaptionRect(i).contains(pt)))
            return i;
    }
    return -1;
}

int ReportDesignCanvas::bandEdgeAt(QPointF pt) const
{
    for (int i = 0; i < m_doc->page().bands.size(); ++i) {
        const QRectF r = bandBodyRect(i);
        if (pt.x() >= r.left() && pt.x() <= r.right() && std::abs(pt.y() - r.bottom()) <= EdgeGrip)
            return i;
    }
    return -1;
}

ObjectRef ReportDesignCanvas::objectAt(QPointF pt) const
{
    const QList<int> order = m_doc->bandOrder();
    for (int k = int(order.size()) - 1; k >= 0; --k) {
        const int b = order[k];
        for (int i = int(m_doc->band(b).objects.size()) - 1; i >= 0; --i) {
            const QRectF r = objectRect({b, i}).adjusted(-EdgeGrip, -EdgeGrip, EdgeGrip, EdgeGrip);
            if (r.contains(pt))
                return {b, i};
        }
    }
    return {};
}

// Handles in the order: top-left, top, top-right, right, bottom-right, bottom,
// bottom-left, left.
QList<QRectF> ReportDesignCanvas::handles(const QRectF &r) const
{
    const QList<QPointF> points = {r.topLeft(), QPointF(r.center().x(), r.top()), r.topRight(),
                                   QPointF(r.right(), r.center().y()), r.bottomRight(),
                                   QPointF(r.center().x(), r.bottom()), r.bottomLeft(),
                                   QPointF(r.left(), r.center().y())};
    QList<QRectF> out;
    for (QPointF p : points)
        out << QRectF(p - QPointF(HandleSize / 2, HandleSize / 2), QSizeF(HandleSize, HandleSize));
    return out;
}

int ReportDesignCanvas::handleAt(QPointF pt) const
{
    if (m_selection.size() != 1)
        return -1;
    const QList<QRectF> hs = handles(objectRect(m_selection.first()));
    for (int i = 0; i < hs.size(); ++i)
        if (hs[i].adjusted(-1, -1, 1, 1).contains(pt))
            return i;
    return -1;
}

void ReportDesignCanvas::documentChanged()
{
    QList<ObjectRef> valid;
    for (ObjectRef r : m_selection)
        if (m_doc->isValid(r))
            valid << r;
    const bool lost = valid.size() != m_selection.size();
    m_selection = valid;
    if (m_band >= m_doc->page().bands.size())
        m_band = -1;
    updateGeometry();
    resize(sizeHint());
    update();
    if (lost)
        emit selectionChanged();
}

// ---- painting -------------------------------------------------------------

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(160, 160, 160));
    const ReportPage &page = m_doc->page();
    const QRectF paper(Pad, Pad, page.paperWidth * PixelsPerMm, contentHeight());
    p.fillRect(paper.translated(3, 3), QColor(110, 110, 110));
    p.fillRect(paper, Qt::white);
    const QRectF printable(paper.left() + page.leftMargin * PixelsPerMm, paper.top() + page.topMargin * PixelsPerMm,
                           page.printableWidth(),
                           paper.height() - (page.topMargin + page.bottomMargin) * PixelsPerMm);
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
    p.drawRect(printable);
    if (contentHeight() > page.paperHeight * PixelsPerMm + 0.5) {
        // Where the paper really ends, when the bands reach beyond it.
        const double y = Pad + page.paperHeight * PixelsPerMm;
        p.setPen(QPen(QColor(220, 80, 80), 1, Qt::DashDotLine));
        p.drawLine(QPointF(paper.left(), y), QPointF(paper.right(), y));
    }
    for (int b : m_doc->bandOrder())
        paintBand(p, b);

    p.setBrush(Qt::NoBrush);
    for (ObjectRef r : m_selection) {
        const QRectF rr = objectRect(r);
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DotLine));
        p.drawRect(rr);
        p.setPen(Qt::black);
        for (const QRectF &h : handles(rr))
            p.fillRect(h, m_selection.size() == 1 ? QColor(0, 0, 0) : QColor(120, 120, 120));
    }
    if (m_drag == Drag::Rubber && m_dragStarted) {
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        p.drawRect(m_rubber.normalized());
    }
}

void ReportDesignCanvas::paintBand(QPainter &p, int b)
{
    const ReportBand &band = m_doc->band(b);
    const QRectF body = bandBodyRect(b);
    const QRectF caption = bandCaptionRect(b);
    const bool current = bandSelected() && m_band == b;
    p.fillRect(caption, current ? QColor(60, 110, 190) : bandColour(band.kind));
    QFont f(resolveFontFamily(QString()));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(current ? Qt::white : QColor(40, 40, 40));
    QString title = ReportDesignDocument::bandCaption(band.kind) + QStringLiteral("：") + band.name;
    if (!band.dataSet.isEmpty())
        title += QStringLiteral("（%1）").arg(band.dataSet);
    else if (band.rowCount > 0)
        title += tr("（%1 行）").arg(band.rowCount);
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, title);

    p.fillRect(body, QColor(250, 251, 253));
    // Grid dots every second grid step, enough to see the snap without clutter.
    p.setPen(QColor(205, 210, 220));
    const double step = m_grid * 2;
    for (double y = step; y < body.height(); y += step)
        for (double x = step; x < body.width(); x += step)
            p.drawPoint(QPointF(body.left() + x, body.top() + y));
    p.setPen(QPen(QColor(150, 150, 170), 1, Qt::DashLine));
    p.drawLine(body.bottomLeft(), body.bottomRight());

    p.save();
    p.setClipRect(body.adjusted(-1, -1, 1, 1));
    for (int i = 0; i < band.objects.size(); ++i)
        paintObject(p, band.objects[i], objectRect({b, i}));
    p.restore();
}

void ReportDesignCanvas::paintObject(QPainter &p, const ReportObject &o, const QRectF &r)
{
    // Frames, fills, lines, shapes and pictures are drawn as the printout draws
    // them; memo texts are shown as written, expressions and all.
    PreparedPage one;
    PreparedItem it;
    it.name = o.name;
    it.rect = r;
    it.frameLines = o.frameLines;
    it.frameWidth = o.frameWidth;
    it.frameColor = o.frameColor;
    it.fill = o.fill;
    switch (o.kind) {
    case ObjectKind::Memo: it.kind = PreparedItem::Text; break;
    case ObjectKind::Line: {
        it.kind = PreparedItem::Line;
        // Direction as in the layout: width 0 is vertical, otherwise horizontal
        // unless diagonal. `r` is normalised, so start from the stored corner.
        const QPointF start(o.width < 0 ? r.right() : r.left(), o.height < 0 ? r.bottom() : r.top());
        it.line = o.diagonal ? QLineF(start, start + QPointF(o.width, o.height))
                : (o.width == 0 ? QLineF(start, start + QPointF(0, o.height)) : QLineF(start, start + QPointF(o.width, 0)));
        break;
    }
    case ObjectKind::Shape:
        it.kind = preparedShapeKind(o.shape);
        if (it.kind == PreparedItem::Line)
            it.line = shapeDiagonal(o.shape, r);
        break;
    case ObjectKind::Picture:
        it.kind = PreparedItem::Picture;
        it.image.loadFromData(o.picture);
        it.keepAspect = o.keepAspect;
        break;
    case ObjectKind::Subreport:
        it.kind = PreparedItem::Picture;   // its frame and fill; the page it prints is named below
        break;
    }
    one.items << it;
    paintPage(p, one);

    if (o.kind == ObjectKind::Memo) {
        p.save();
        p.setClipRect(r);
        p.setFont(reportFont(o));
        p.setPen(o.fontColor);
        QTextOption opt(o.hAlign | o.vAlign);
        opt.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        p.drawText(r.adjusted(2, 1, -2, -1), o.text, opt);
        p.restore();
        if (o.frameLines != FrameAll) {
            p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    } else if (o.kind == ObjectKind::Picture && o.picture.isEmpty()) {
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, tr("图片"));
    } else if (o.kind == ObjectKind::Subreport) {
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, tr("子报表：%1").arg(o.subreportPage));
    }
}

// ---- mouse and keys ---------------------------------------------------------

void ReportDesignCanvas::placeObject(QPointF pt)
{
    const int band = bandAt(pt, true);
    if (band < 0)
        return;
    const QRectF body = bandBodyRect(band);
    ReportObject o;
    switch (m_tool) {
    case Tool::Memo: o.kind = ObjectKind::Memo; o.width = 94.48819; o.height = 18.89765; break;
    case Tool::Line: o.kind = ObjectKind::Line; o.width = 94.48819; o.height = 0; break;
    case Tool::Shape: o.kind = ObjectKind::Shape; o.width = 94.48819; o.height = 37.7953; o.frameLines = FrameAll; break;
    case Tool::Picture: o.kind = ObjectKind::Picture; o.width = 75.5906; o.height = 75.5906; break;
    case Tool::Select: return;
    }
    o.left = std::clamp(snap(pt.x() - body.left()), 0.0, std::max(0.0, body.width() - o.width));
    o.top = std::max(0.0, snap(pt.y() - body.top()));
    const QList<ObjectRef> added = m_doc->addObjects(band, {o}, tr("插入对象"));
    setTool(Tool::Select);
    setSelection(added);
    if (!added.isEmpty())
        emit objectPlaced(added.first());
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF pt = event->position();
    m_pressPoint = pt;
    m_dragStarted = false;
    m_drag = Drag::None;
    if (m_tool != Tool::Select) {
        placeObject(pt);
        return;
    }
    if ((m_handle = handleAt(pt)) >= 0) {
        m_drag = Drag::Resize;
    } else if (ObjectRef hit = objectAt(pt); hit.isValid()) {
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
            QList<ObjectRef> sel = m_selection;
            if (sel.contains(hit))
                sel.removeAll(hit);
            else
                sel << hit;
            setSelection(sel);
            return;
        }
        if (!m_selection.contains(hit))
            setSelection({hit});
        m_drag = Drag::Move;
    } else if (int edge = bandEdgeAt(pt); edge >= 0) {
        selectBand(edge);
        m_drag = Drag::BandHeight;
        m_originBandHeight = m_doc->band(edge).height;
    } else {
        const int band = bandAt(pt, true);
        selectBand(band);
        if (band < 0 || !bandCaptionRect(band).contains(pt)) {
            m_drag = Drag::Rubber;
            m_rubber = QRectF(pt, pt);
        }
    }
    m_origin.clear();
    for (ObjectRef r : m_selection) {
        const ReportObject &o = m_doc->object(r);
        m_origin << QRectF(o.left, o.top, o.width, o.height);
    }
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pt = event->position();
    if (m_drag == Drag::None) {
        const int h = handleAt(pt);
        if (m_tool != Tool::Select)
            setCursor(Qt::CrossCursor);
        else if (h >= 0)
            setCursor(h == 1 || h == 5 ? Qt::SizeVerCursor : h == 3 || h == 7 ? Qt::SizeHorCursor
                      : h == 0 || h == 4 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else if (bandEdgeAt(pt) >= 0 && !objectAt(pt).isValid())
            setCursor(Qt::SizeVerCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    if (!m_dragStarted) {
        if ((pt - m_pressPoint).manhattanLength() < 2)
            return;
        m_dragStarted = true;
        if (m_drag != Drag::Rubber)
            m_doc->beginLive();
    }
    dragTo(pt);
}

void ReportDesignCanvas::dragTo(QPointF pt)
{
    const QPointF d = pt - m_pressPoint;
    switch (m_drag) {
    case Drag::Move: {
        ReportPage &page = m_doc->livePage();
        for (int i = 0; i < m_selection.size(); ++i) {
            ReportObject &o = page.bands[m_selection[i].band].objects[m_selection[i].object];
            o.left = std::max(0.0, snap(m_origin[i].left() + d.x()));
            o.top = snap(m_origin[i].top() + d.y());
        }
        m_doc->liveChanged();
        break;
    }
    case Drag::Resize: {
        ReportObject &o = m_doc->livePage().bands[m_selection[0].band].objects[m_selection[0].object];
        QRectF r = m_origin[0];
        const bool line = o.kind == ObjectKind::Line;
        if (m_handle == 0 || m_handle == 6 || m_handle == 7)
            r.setLeft(snap(r.left() + d.x()));
        if (m_handle == 2 || m_handle == 3 || m_handle == 4)
            r.setRight(snap(r.right() + d.x()));
        if (m_handle == 0 || m_handle == 1 || m_handle == 2)
            r.setTop(snap(r.top() + d.y()));
        if (m_handle == 4 || m_handle == 5 || m_handle == 6)
            r.setBottom(snap(r.bottom() + d.y()));
        if (!line)
            r = r.normalized();
        o.left = std::max(0.0, r.left());
        o.top = std::max(0.0, r.top());
        o.width = line ? r.width() : std::max(1.0, r.width());
        o.height = line ? r.height() : std::max(1.0, r.height());
        m_doc->liveChanged();
        break;
    }
    case Drag::BandHeight:
        ReportDesignDocument::setBandHeight(m_doc->livePage(), m_band, std::max(0.0, snap(m_originBandHeight + d.y())));
        m_doc->liveChanged();
        break;
    case Drag::Rubber:
        m_rubber.setBottomRight(pt);
        update();
        break;
    case Drag::None:
        break;
    }
}

// An object dragged into another band goes there, keeping where it was put.
void ReportDesignCanvas::finishMoveAcrossBands(QPointF pt)
{
    int target = bandAt(pt, false);
    if (target < 0 || m_selection.isEmpty())
        return;
    const int source = m_selection.first().band;
    for (ObjectRef r : m_selection)
        if (r.band != source)
            return;
    if (target == source)
        return;
    ReportPage &page = m_doc->livePage();
    const double shift = page.bands[source].top - page.bands[target].top;
    QList<int> indexes;
    for (ObjectRef r : m_selection)
        indexes << r.object;
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    QList<ReportObject> moved;
    for (int i : indexes) {
        ReportObject o = page.bands[source].objects.takeAt(i);
        o.top = std::max(0.0, o.top + shift);
        moved.prepend(o);
    }
    QList<ObjectRef> sel;
    for (const ReportObject &o : moved) {
        sel << ObjectRef{target, int(page.bands[target].objects.size())};
        page.bands[target].objects << o;
    }
    m_selection = sel;
    m_band = target;
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (!m_dragStarted)
        return;
    dragTo(event->position());
    switch (drag) {
    case Drag::Move: {
        finishMoveAcrossBands(event->position());
        // Objects stay inside their band's top edge.
        for (ObjectRef r : m_selection) {
            ReportObject &o = m_doc->livePage().bands[r.band].objects[r.object];
            o.top = std::max(0.0, o.top);
        }
        m_doc->endLive(tr("移动对象"));
        emit selectionChanged();
        break;
    }
    case Drag::Resize:
        m_doc->endLive(tr("改变对象大小"));
        emit selectionChanged();
        break;
    case Drag::BandHeight:
        m_doc->endLive(tr("改变栏高度"));
        emit selectionChanged();
        break;
    case Drag::Rubber: {
        const QRectF area = m_rubber.normalized();
        QList<ObjectRef> sel;
        for (int b = 0; b < m_doc->page().bands.size(); ++b)
            for (int i = 0; i < m_doc->band(b).objects.size(); ++i)
                if (area.intersects(objectRect({b, i}).adjusted(0, 0, 0.5, 0.5)))
                    sel << ObjectRef{b, i};
        if (!sel.isEmpty())
            setSelection(sel);
        update();
        break;
    }
    case Drag::None:
        break;
    }
}

void ReportDesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const ObjectRef hit = objectAt(event->position());
    if (hit.isValid() && m_doc->object(hit).kind == ObjectKind::Memo) {
        setSelection({hit});
        emit editMemoRequested(hit);
    }
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && m_tool != Tool::Select) {
        setTool(Tool::Select);
        return;
    }
    if (key == Qt::Key_Delete) {
        if (!m_selection.isEmpty()) {
            const QList<ObjectRef> sel = m_selection;
            m_selection.clear();
            m_doc->deleteObjects(sel);
            emit selectionChanged();
        } else if (bandSelected()) {
            const int band = m_band;
            m_band = -1;
            m_doc->removeBand(band);
            emit selectionChanged();
        }
        return;
    }
    double dx = 0, dy = 0;
    const double step = event->modifiers() & Qt::ControlModifier ? 1.0 : m_grid;
    switch (key) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (m_selection.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        m_doc->resizeObjects(m_selection, dx, dy);
    else
        m_doc->moveObjects(m_selection, dx, dy);
    emit selectionChanged();
}

}  // namespace report

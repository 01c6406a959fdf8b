#pragma once
// The page as the designer shows it: paper and margins to scale (pixels at 96
// dpi), each band with its caption strip, the objects with their raw texts.
// Objects are selected by click or rubber band, moved and resized with the mouse
// (snapping to the grid) or the arrow keys; a band's lower edge drags its height.
#include "ReportDesignDocument.h"

#include <QWidget>

namespace report {

class ReportDesignCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Tool { Select, Memo, Line, Shape, Picture };
    static constexpr int Pad = 24;      // grey border around the paper
    static constexpr double CaptionHeight = 18;

    explicit ReportDesignCanvas(ReportDesignDocument *doc, QWidget *parent = nullptr);

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);

    double gridSize() const { return m_grid; }
    void setGridSize(double pixels) { m_grid = pixels > 0 ? pixels : m_grid; update(); }
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }

    QList<ObjectRef> selection() const { return m_selection; }
    void setSelection(const QList<ObjectRef> &refs);
    // The band selected by clicking its caption or an empty spot in it; with
    // objects selected, the band of the first one. -1 when none.
    int currentBand() const;
    void selectBand(int band);
    bool bandSelected() const { return m_selection.isEmpty() && m_band >= 0; }

    // Where things are on this widget (tests and the designer use these).
    QRectF bandBodyRect(int band) const;
    QRectF bandCaptionRect(int band) const;
    QRectF objectRect(ObjectRef ref) const;
    QPointF toWidget(QPointF pagePoint) const { return pagePoint + QPointF(Pad, Pad); }

    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void toolChanged(Tool tool);
    void editMemoRequested(report::ObjectRef ref);
    void objectPlaced(report::ObjectRef ref);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };

    QRectF pageBodyRect(const ReportBand &band) const;  // page coordinates
    QRectF objectPageRect(ObjectRef ref) const;
    double contentHeight() const;
    double snap(double v) const;
    int bandAt(QPointF widgetPoint, bool withCaption) const;
    int bandEdgeAt(QPointF widgetPoint) const;
    ObjectRef objectAt(QPointF widgetPoint) const;
    int handleAt(QPointF widgetPoint) const;
    QList<QRectF> handles(const QRectF &r) const;
    void placeObject(QPointF widgetPoint);
    void dragTo(QPointF widgetPoint);
    void finishMoveAcrossBands(QPointF widgetPoint);
    void documentChanged();
    void paintBand(QPainter &p, int band);
    void paintObject(QPainter &p, const ReportObject &o, const QRectF &r);

    ReportDesignDocument *m_doc;
    Tool m_tool = Tool::Select;
    double m_grid = PixelsPerMm;  // 1 mm
    bool m_snap = true;
    QList<ObjectRef> m_selection;
    int m_band = -1;

    Drag m_drag = Drag::None;
    bool m_dragStarted = false;
    QPointF m_pressPoint;
    int m_handle = -1;
    QList<QRectF> m_origin;  // object rectangles (band coordinates) at the press
    double m_originBandHeight = 0;
    QRectF m_rubber;
};

}  // namespace report

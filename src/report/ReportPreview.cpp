/*
 * Shows one prepared page of a report inside a scroll area. ReportPreview owns the report, the
 * current page index and the zoom, and every change to them goes through relayout. relayout sizes
 * the inner PreviewPage canvas to the page size times the zoom and asks it to repaint. The canvas
 * keeps no state of its own: its paintEvent reads the page and the zoom back from its owner each
 * time.
 */
#include "ReportPreview.h"
#include "ReportPainter.h"

#include <QPainter>
#include <cmath>

namespace report {

// The canvas inside the scroll area. Its size comes from ReportPreview::relayout, not from its own
// contents.
class PreviewPage : public QWidget {
public:
    explicit PreviewPage(ReportPreview *owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const int page = m_owner->currentPage();
        // -1 means the report has no pages, so only the white canvas shows.
        if (page < 0)
            return;
        // Screen pixels are taken as 96 dpi, the unit of prepared pages.
        p.scale(m_owner->zoom(), m_owner->zoom());
        paintPage(p, m_owner->report().pages[page]);
    }

private:
    ReportPreview *m_owner;
};

ReportPreview::ReportPreview(QWidget *parent) : QScrollArea(parent), m_canvas(new PreviewPage(this))
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(m_canvas);
    relayout();
}

void ReportPreview::setReport(const PreparedReport &report)
{
    m_report = report;
    // An empty report gives -1, which paintEvent and relayout treat as nothing to show.
    // pageChanged is emitted here even when the index stays the same.
    m_page = m_report.pages.isEmpty() ? -1 : 0;
    relayout();
    emit pageChanged(m_page);
}

void ReportPreview::setZoom(double zoom)
{
    // NaN or infinity is ignored rather than clamped, so the zoom keeps its last value.
    if (!std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // A repeated value emits no zoomChanged, so connected controls do not loop.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
    emit zoomChanged(m_zoom);
}

void ReportPreview::setCurrentPage(int page)
{
    if (m_report.pages.isEmpty())
        return;
    // nextPage on the last page clamps to that same page and returns below without a signal;
    // previousPage on page 0 does the same.
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == m_page)
        return;
    m_page = page;
    relayout();
    emit pageChanged(m_page);
}

void ReportPreview::relayout()
{
    QSize size(1, 1);
    if (m_page >= 0) {
        const QSizeF s = m_report.pages[m_page].size * m_zoom;
        // Rounded up so the scaled page is never clipped. For example, a page 793.7 px wide at
        // zoom 0.5 gives 396.85, so the canvas is 397 px wide. With no page the canvas stays 1×1.
        size = QSize(std::max(1, int(std::ceil(s.width()))), std::max(1, int(std::ceil(s.height()))));
    }
    m_canvas->resize(size);
    m_canvas->update();
}

}  // namespace report
#include "moc_ReportPreview.cpp"

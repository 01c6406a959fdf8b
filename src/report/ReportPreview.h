#pragma once
// The preview the print windows embed: one prepared page at a time in a scroll
// area, zoom from 10 % to 500 %, page navigation.
#include "PreparedReport.h"

#include <QScrollArea>

namespace report {

class PreviewPage;

class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 5.0;

    explicit ReportPreview(QWidget *parent = nullptr);

    void setReport(const PreparedReport &report);
    const PreparedReport &report() const { return m_report; }
    void clear() { setReport({}); }

    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; }  // 0-based, -1 when empty
    double zoom() const { return m_zoom; }

public slots:
    void setZoom(double zoom);  // clamped to 10 %..500 %
    void setCurrentPage(int page);  // clamped to the pages there are
    void firstPage() { setCurrentPage(0); }
    void previousPage() { setCurrentPage(m_page - 1); }
    void nextPage() { setCurrentPage(m_page + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }

signals:
    void pageChanged(int page);
    void zoomChanged(double zoom);

private:
    void relayout();

    PreparedReport m_report;
    int m_page = -1;
    double m_zoom = 1.0;
    PreviewPage *m_canvas;
};

}  // namespace report

#pragma once
// The line chart of a statistics view: one line series per measure over the
// result's rq labels, a strip with a tick box (show/hide) and a colour box per
// series, and the "3D" switch that gives each line a receding ribbon so the lines
// stand one behind the other. Colours are named colours ("clRed"), kept by the
// window in the account set's settings file.
#include "MemTable.h"
#include "TonJiPeiZhi.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QChart;
class QChartView;
class QLineSeries;
class QAreaSeries;

class TFraTonJiTuBiao : public QWidget {
    Q_OBJECT
public:
    TFraTonJiTuBiao(std::span<const TTuBiaoXiLie> series, QWidget *parent = nullptr);

    // The named colours the colour boxes list, as stored ("clRed"), and what the
    // box shows for each: its Chinese name beside a swatch.
    static QStringList YanSeMin();
    static QString YanSeXianShi(const QString &stored);

    // Binds every series afresh to the result: labels from rq, values from the
    // measure's column (an empty value leaves a gap), colour from its box.
    void BangDing(const MemTable &result);

    // Colour names by colour box name, for the settings file; a name the boxes do
    // not list leaves the box without a selection and the series in its default.
    QString YanSe(int series) const;
    void SheZhiYanSe(int series, const QString &name);

    int xiLieCount() const { return int(m_series.size()); }
    QLineSeries *xiLie(int i) const { return m_series.at(size_t(i)).line; }
    QCheckBox *xianShi(int i) const { return m_series.at(size_t(i)).show; }
    QComboBox *yanSeHe(int i) const { return m_series.at(size_t(i)).color; }
    const TTuBiaoXiLie &peiZhi(int i) const { return m_series.at(size_t(i)).def; }
    QCheckBox *Chk3D = nullptr;
    QChartView *view() const { return m_view; }
    QChart *chart() const;
    QStringList labels() const { return m_labels; }

private:
    struct XiLie {
        TTuBiaoXiLie def;
        QLineSeries *line = nullptr;
        QAreaSeries *ribbon = nullptr;   // the 3D depth, shown only in 3D
        QCheckBox *show = nullptr;
        QComboBox *color = nullptr;
    };
    void applyColor(XiLie &s);
    void applyVisibility();
    void rebuildDepth();
    void rebuildAxes();

    std::vector<XiLie> m_series;
    QChartView *m_view = nullptr;
    QStringList m_labels;
};

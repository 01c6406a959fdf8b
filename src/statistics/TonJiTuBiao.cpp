/*
 * Draws a statistics result as a line chart: one QLineSeries per configured measure, each with a
 * show tick box and a colour box in a strip above the chart. BangDing turns a MemTable into
 * points, using the rq column for x labels and the measure's column for y. It then rebuilds the
 * axes first and the 3D ribbons second, because the ribbon height depends on the new vertical
 * range. Colour names map to colours through report::templateColor, and SheZhiYanSe and YanSe let
 * the owning window restore and save them.
 */
#include "TonJiTuBiao.h"

#include "Currency.h"
#include "TemplateColors.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineSeries>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace {

// At most this many labels along the horizontal axis: years of days stay readable
// and quick to draw.
constexpr int kMaxLabels = 24;
// Depth of the 3D ribbons: a fraction of a step back and of the value range up.
constexpr double kDepthX = 0.35;
// With a value range of 0..100 the back edge sits 5 units higher and 0.35 of a step to the right
// of the line.
constexpr double kDepthY = 0.05;

double numberOf(const QVariant &v, bool *ok)
{
    *ok = !v.isNull() && v.isValid();
    if (!*ok)
        return 0;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toDouble();
    return v.toDouble(ok);
}

QString labelOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// A 7×7 filled square with a darker one-pixel border, used as the point marker of a line.
QImage squareMarker(const QColor &c)
{
    QImage img(7, 7, QImage::Format_ARGB32);
    img.fill(c);
    QPainter p(&img);
    p.setPen(c.darker(150));
    p.drawRect(0, 0, 6, 6);
    return img;
}

}   // namespace

namespace {

struct MingSe {
    const char *stored;
    const char *shown;
};
// The sixteen basic colours of the settings files, in the order the boxes list them.
constexpr MingSe kYanSe[] = {
    {"clBlack", "黑色"},   {"clMaroon", "栗色"}, {"clGreen", "绿色"},    {"clOlive", "橄榄色"},
    {"clNavy", "藏青色"},  {"clPurple", "紫色"}, {"clTeal", "蓝绿色"},   {"clGray", "灰色"},
    {"clSilver", "银色"},  {"clRed", "红色"},    {"clLime", "亮绿色"},   {"clYellow", "黄色"},
    {"clBlue", "蓝色"},    {"clFuchsia", "紫红色"}, {"clAqua", "水绿色"}, {"clWhite", "白色"},
};

// 16×12 colour chip with a grey frame, shown beside each colour name in the boxes.
QIcon swatch(const QColor &c)
{
    QPixmap pix(16, 12);
    pix.fill(c);
    QPainter p(&pix);
    p.setPen(Qt::gray);
    p.drawRect(pix.rect().adjusted(0, 0, -1, -1));
    return QIcon(pix);
}

} // namespace

TFraTonJiTuBiao::TFraTonJiTuBiao(std::span<const TTuBiaoXiLie> series, QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QHBoxLayout;
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("折线图"));
    chart->legend()->hide();
    // Each box item's data holds the stored name, which is what findData, YanSe and applyColor
    // read back; a default not in the list leaves the box at index -1.
    for (const TTuBiaoXiLie &def : series) {
        XiLie s;
        s.def = def;
        s.show = new QCheckBox(QString::fromUtf8(def.title), this);
        s.show->setChecked(true);
        s.color = new QComboBox(this);
        s.color->setObjectName(QString::fromLatin1(def.colorBox));
        s.color->setAccessibleName(QString::fromUtf8(def.title) + QStringLiteral("颜色"));
        for (const QString &stored : YanSeMin())
            s.color->addItem(swatch(report::templateColor(stored, Qt::black)), YanSeXianShi(stored), stored);
        s.color->setCurrentIndex(s.color->findData(QString::fromLatin1(def.defaultColor)));
        strip->addWidget(s.show);
        strip->addWidget(s.color);
        s.line = new QLineSeries(chart);
        s.line->setName(QString::fromUtf8(def.title));
        // The ribbon's series are parented to the chart and are added before every line, so all
        // ribbons are drawn behind all lines.
        s.ribbon = new QAreaSeries(new QLineSeries(chart), new QLineSeries(chart));
        chart->addSeries(s.ribbon);   // behind every line
        m_series.push_back(s);
    }
    // Lines are added only after every ribbon; applyColor works on the stored vector elements, not
    // on the copies pushed in the first loop.
    for (XiLie &s : m_series) {
        chart->addSeries(s.line);
        s.line->setMarkerSize(7);
        applyColor(s);
    }
    strip->addStretch(1);
    Chk3D = new QCheckBox(QStringLiteral("3D"), this);
    strip->addWidget(Chk3D);
    lay->addLayout(strip);

    m_view = new QChartView(chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    lay->addWidget(m_view, 1);
    rebuildAxes();

    for (size_t i = 0; i < m_series.size(); ++i) {
        connect(m_series[i].show, &QCheckBox::toggled, this, [this] { applyVisibility(); });
        // The index is captured rather than a reference, and the connections are made only after
        // the vector has stopped growing.
        connect(m_series[i].color, &QComboBox::currentIndexChanged, this, [this, i] { applyColor(m_series[i]); });
    }
    connect(Chk3D, &QCheckBox::toggled, this, [this] {
        rebuildDepth();
        applyVisibility();
    });
    // Hides every ribbon at start, since the 3D box starts unticked.
    applyVisibility();
}

QChart *TFraTonJiTuBiao::chart() const
{
    return m_view->chart();
}


QStringList TFraTonJiTuBiao::YanSeMin()
{
    QStringList out;
    for (const MingSe &m : kYanSe)
        out << QString::fromLatin1(m.stored);
    return out;
}

// Matching is case-insensitive, so "clred" and "clRed" both show as 红色; an unknown name is shown
// as it is.
QString TFraTonJiTuBiao::YanSeXianShi(const QString &stored)
{
    for (const MingSe &m : kYanSe) {
        if (stored.compare(QLatin1String(m.stored), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(m.shown);
    }
    return stored;
}

QString TFraTonJiTuBiao::YanSe(int series) const
{
    return m_series.at(size_t(series)).color->currentData().toString();
}

// MatchFixedString matches the stored name case-insensitively; an unknown name gives index -1, so
// currentData is empty and applyColor falls back to the series default.
void TFraTonJiTuBiao::SheZhiYanSe(int series, const QString &name)
{
    QComboBox *box = m_series.at(size_t(series)).color;
    box->setCurrentIndex(box->findData(name, Qt::UserRole, Qt::MatchFixedString));
    applyColor(m_series.at(size_t(series)));
}

void TFraTonJiTuBiao::applyColor(XiLie &s)
{
    // Default colour of the series, or red if even that name is not known; the box's choice is
    // used only when it names a colour.
    const QColor fallback = report::templateColor(QString::fromLatin1(s.def.defaultColor), Qt::red);
    const QString name = s.color->currentData().toString();
    const QColor c = name.isEmpty() ? fallback : report::templateColor(name, fallback);
    QPen pen(c);
    pen.setWidth(2);
    s.line->setPen(pen);
    s.line->setColor(c);
    s.line->setLightMarker(squareMarker(c));
    // The ribbon uses a darker, semi-transparent fill of the line colour so the line in front
    // stays readable.
    QColor depth = c.darker(130);
    depth.setAlpha(150);
    s.ribbon->setBrush(depth);
    s.ribbon->setPen(QPen(c.darker(160), 1));
}

void TFraTonJiTuBiao::applyVisibility()
{
    for (XiLie &s : m_series) {
        const bool on = s.show->isChecked();
        s.color->setEnabled(on);
        s.line->setVisible(on);
        s.ribbon->setVisible(on && Chk3D->isChecked());
    }
}

// Labels get one entry per row, even when rq is missing (then blank), so label index i always
// matches point x = i. A measure whose column is missing gets no points.
void TFraTonJiTuBiao::BangDing(const MemTable &result)
{
    const int rq = result.indexOf(QStringLiteral("rq"));
    m_labels.clear();
    for (int r = 0; r < result.rowCount(); ++r)
        m_labels << (rq >= 0 ? labelOf(result.value(r, rq)) : QString());
    for (XiLie &s : m_series) {
        const int col = result.indexOf(QString::fromLatin1(s.def.field));
        QList<QPointF> points;
        points.reserve(result.rowCount());
        for (int r = 0; col >= 0 && r < result.rowCount(); ++r) {
            bool ok = false;
            const double y = numberOf(result.value(r, col), &ok);
            if (ok)   // a group without an average price has no point
                points.append(QPointF(r, y));
        }
        s.line->replace(points);
        applyColor(s);
    }
    // Order matters: rebuildDepth reads the vertical range that rebuildAxes has just set.
    rebuildAxes();
    rebuildDepth();
    applyVisibility();
}

void TFraTonJiTuBiao::rebuildDepth()
{
    const bool on = Chk3D->isChecked();
    QChart *c = chart();
    // The view tilts a little in 3D: the plot's backdrop gets a floor shade.
    c->setPlotAreaBackgroundVisible(on);
    if (on) {
        QLinearGradient g(0, 0, 0, 1);
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, QColor(250, 250, 250));
        g.setColorAt(1, QColor(215, 215, 225));
        c->setPlotAreaBackgroundBrush(g);
    }
    double lo = 0, hi = 0;
    if (!c->axes(Qt::Vertical).isEmpty()) {
        auto *y = static_cast<QValueAxis *>(c->axes(Qt::Vertical).first());
        lo = y->min();
        hi = y->max();
    }
    const double dy = (hi - lo) * kDepthY;
    for (XiLie &s : m_series) {
        QList<QPointF> front = on ? s.line->points() : QList<QPointF>();
        QList<QPointF> back;
        back.reserve(front.size());
        for (const QPointF &p : front)
            back.append(QPointF(p.x() + kDepthX, p.y() + dy));
        s.ribbon->upperSeries()->replace(back);
        s.ribbon->lowerSeries()->replace(front);
    }
}

// Replaces both axes on each call. Example for x labels: 100 rows give step ceil(100/24) = 5, so
// labels are placed at rows 0, 5, …, 95, twenty in all. The range extends kDepthX past the last
// row so the ribbons are not clipped.
void TFraTonJiTuBiao::rebuildAxes()
{
    QChart *c = chart();
    for (QAbstractAxis *a : c->axes())
        c->removeAxis(a);
    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int n = int(m_labels.size());
    const int step = std::max(1, int(std::ceil(double(n) / kMaxLabels)));
    for (int i = 0; i < n; i += step)
        x->append(m_labels[i], i);
    x->setRange(-0.5, std::max(n, 1) - 0.5 + kDepthX);
    x->setLabelsAngle(n > 8 ? -45 : 0);
    auto *y = new QValueAxis;
    // Both bounds start at 0, so the axis always includes zero; when all values are equal and not
    // positive, the span is widened to 1.
    double lo = 0, hi = 0;
    for (const XiLie &s : m_series)
        for (const QPointF &p : s.line->points()) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    if (hi <= lo)
        hi = lo + 1;
    // Adds headroom of 10% of the span for the ribbons, for example 0..200 becomes 0..220 before
    // nice rounding.
    y->setRange(lo, hi + (hi - lo) * (kDepthY + 0.05));
    y->applyNiceNumbers();
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    // Every series, ribbons included, is re-attached to the new axes, since removing the old ones
    // detached them.
    for (QAbstractSeries *s : c->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

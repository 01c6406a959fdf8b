/*
 * Edits a copy of a report page's paper size, orientation and margins, all in millimetres. The
 * paper combo, the size boxes and the orientation buttons keep each other in step. Picking a paper
 * fills the sizes for the current orientation, turning the page swaps the sizes when they no
 * longer match it, and editing a size reselects the matching paper or the final custom entry.
 * m_updating suppresses that reselection while the code itself writes the boxes. page() merges the
 * dialog's values back into the stored copy.
 */
#include "ReportPageSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {

// Sizes are stored in portrait; landscape use swaps them.
struct Paper {
    const char *name;
    double width, height;  // portrait, mm
};

const Paper papers[] = {
    {"A4 (210×297)", 210, 297},
    {"A3 (297×420)", 297, 420},
    {"A5 (148×210)", 148, 210},
    {"B5 (182×257)", 182, 257},
    {"Letter (216×279)", 215.9, 279.4},
    {"连续纸 241×280", 241, 280},
    {"连续纸二等分 241×140", 241, 140},
    {"连续纸三等分 241×93", 241, 93},
};

// Tolerance of 0.05 mm, half the one-decimal step of the spin boxes, so 215.9 matches a box
// showing 215.9 while 215.8 does not.
bool same(double a, double b) { return std::abs(a - b) < 0.05; }

QDoubleSpinBox *mmBox(double max)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

}  // namespace

ReportPageSetup::ReportPageSetup(const ReportPage &page, QWidget *parent) : QDialog(parent), m_page(page)
{
    setWindowTitle(tr("页面设置"));
    m_paper = new QComboBox;
    for (const Paper &p : papers)
        m_paper->addItem(QString::fromUtf8(p.name));
    // The custom entry is always last; sizeEdited falls back to count() - 1 when no paper matches.
    m_paper->addItem(tr("自定义"));
    m_width = mmBox(5000);
    m_height = mmBox(5000);
    // Paper sides are held between 10 and 5000 mm, margins between 0 and 500 mm; out-of-range page
    // values are clamped on load.
    m_width->setMinimum(10);
    m_height->setMinimum(10);
    m_portrait = new QRadioButton(tr("纵向"));
    m_landscape = new QRadioButton(tr("横向"));
    m_left = mmBox(500);
    m_right = mmBox(500);
    m_top = mmBox(500);
    m_bottom = mmBox(500);

    auto *paperGroup = new QGroupBox(tr("纸张"));
    auto *paperForm = new QFormLayout(paperGroup);
    paperForm->addRow(tr("纸张大小"), m_paper);
    paperForm->addRow(tr("宽度"), m_width);
    paperForm->addRow(tr("高度"), m_height);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    paperForm->addRow(tr("方向"), orientation);
    auto *marginGroup = new QGroupBox(tr("页边距"));
    auto *marginForm = new QFormLayout(marginGroup);
    marginForm->addRow(tr("左"), m_left);
    marginForm->addRow(tr("右"), m_right);
    marginForm->addRow(tr("上"), m_top);
    marginForm->addRow(tr("下"), m_bottom);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperGroup);
    layout->addWidget(marginGroup);
    layout->addWidget(buttons);

    // The stored values are loaded with m_updating set and before any signal is connected, then
    // sizeEdited runs once so the combo shows the paper that matches the loaded size.
    m_updating = true;
    m_width->setValue(page.paperWidth);
    m_height->setValue(page.paperHeight);
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_left->setValue(page.leftMargin);
    m_right->setValue(page.rightMargin);
    m_top->setValue(page.topMargin);
    m_bottom->setValue(page.bottomMargin);
    m_updating = false;
    sizeEdited();

    // activated fires only for user choices, not for the setCurrentIndex in sizeEdited. Only the
    // portrait button is connected, since either choice toggles it and gives one call per switch.
    connect(m_paper, &QComboBox::activated, this, &ReportPageSetup::paperChosen);
    connect(m_portrait, &QRadioButton::toggled, this, &ReportPageSetup::orientationChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &ReportPageSetup::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &ReportPageSetup::sizeEdited);
}

QDoubleSpinBox *ReportPageSetup::marginBox(Qt::Edge edge) const
{
    switch (edge) {
    case Qt::LeftEdge: return m_left;
    case Qt::RightEdge: return m_right;
    case Qt::TopEdge: return m_top;
    case Qt::BottomEdge: return m_bottom;
    }
    return nullptr;
}

void ReportPageSetup::paperChosen(int index)
{
    // The custom entry and any other index past the table leave the sizes as they are.
    if (index < 0 || index >= int(std::size(papers)))
        return;
    const Paper &p = papers[index];
    const bool landscape = m_landscape->isChecked();
    // The guard keeps sizeEdited from reselecting the combo while both sides change one after
    // another; the combo already shows the chosen paper.
    m_updating = true;
    m_width->setValue(landscape ? p.height : p.width);
    m_height->setValue(landscape ? p.width : p.height);
    m_updating = false;
}

// Turning the page swaps width and height when they do not fit the new way.
void ReportPageSetup::orientationChosen()
{
    if (m_updating)
        return;
    const bool landscape = m_landscape->isChecked();
    const double w = m_width->value(), h = m_height->value();
    // Swaps only on a mismatch, so a page already 297×210 stays put when landscape is chosen, and
    // a square page never swaps.
    if ((landscape && w < h) || (!landscape && w > h)) {
        m_updating = true;
        m_width->setValue(h);
        m_height->setValue(w);
        m_updating = false;
        sizeEdited();
    }
}

void ReportPageSetup::sizeEdited()
{
    if (m_updating)
        return;
    const double w = m_width->value(), h = m_height->value();
    // Matches in either orientation: 297×210 selects A4. Without a match the custom entry stays
    // selected.
    int found = m_paper->count() - 1;
    for (int i = 0; i < int(std::size(papers)); ++i)
        if ((same(w, papers[i].width) && same(h, papers[i].height)) || (same(w, papers[i].height) && same(h, papers[i].width)))
            found = i;
    m_paper->setCurrentIndex(found);
}

ReportPage ReportPageSetup::page() const
{
    ReportPage p = m_page;
    // Values the user did not touch keep their full precision.
    auto value = [](QDoubleSpinBox *box, double old) { return same(box->value(), old) ? old : box->value(); };
    p.paperWidth = value(m_width, m_page.paperWidth);
    p.paperHeight = value(m_height, m_page.paperHeight);
    p.landscape = m_landscape->isChecked();
    p.leftMargin = value(m_left, m_page.leftMargin);
    p.rightMargin = value(m_right, m_page.rightMargin);
    p.topMargin = value(m_top, m_page.topMargin);
    p.bottomMargin = value(m_bottom, m_page.bottomMargin);
    return p;
}

}  // namespace report

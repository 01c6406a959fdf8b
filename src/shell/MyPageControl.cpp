/*
 * A tab strip in which each tab carries a name as its data and its own close button on the right.
 * Only the current tab's button is visible. AddPage appends the button to FCloseBtn as addTab
 * appends the tab, and FreePage takes both out at the same index, so the list stays index for
 * index with the tabs. updateButtons re-applies visibility after every add, removal, current
 * change and relayout. paintEvent draws the tabs itself in the two page colours.
 */
#include "MyPageControl.h"

#include "My_DlgBox.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QToolButton>

namespace {

// Grey "×" that turns red under the mouse.
class CloseButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Hovering swaps the whole style sheet for a red one; leaveEvent puts back the grey sheet that
    // AddPage sets.
    void enterEvent(QEnterEvent *e) override
    {
        setStyleSheet(QStringLiteral("QToolButton { color: red; border: none; font-weight: bold; }"));
        QToolButton::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        setStyleSheet(QStringLiteral("QToolButton { color: gray; border: none; font-weight: bold; }"));
        QToolButton::leaveEvent(e);
    }
};

} // namespace

TMyPageControl::TMyPageControl(QWidget *parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("Pgc1"));
    // lighter(170) raises the highlight colour's value by 70%, giving a pale version of it for the
    // active tab.
    ActivePageColor = palette().color(QPalette::Highlight).lighter(170);
    DeActivePageColor = palette().color(QPalette::Button);
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    // The close button follows the current tab, so a click on another tab moves it there.
    connect(this, &QTabBar::currentChanged, this, [this] { updateButtons(); });
}

bool TMyPageControl::AddPage(const QString &tsName, const QString &capStr)
{
    // The name is refused when empty because it is the tab's key for indexOfName and part of the
    // button's object name.
    if (tsName.isEmpty()) {
        ShowPrompt(QStringLiteral("PageContrl添加标签失败！"));
        return false;
    }
    auto *btn = new CloseButton(this);
    btn->setObjectName(QStringLiteral("btn") + tsName);
    btn->setText(QStringLiteral("×"));
    btn->setToolTip(QStringLiteral("关闭"));
    btn->setAccessibleName(QStringLiteral("关闭"));
    QFont f = font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    btn->setFont(f);
    // The side comes from the normal font plus 6, so the button stays square and matches the text
    // height, although its glyph is drawn 6 points larger.
    const int side = QFontMetrics(font()).height() + 6;
    btn->setFixedSize(side, side);
    btn->setStyleSheet(QStringLiteral("QToolButton { color: gray; border: none; font-weight: bold; }"));
    connect(btn, &QToolButton::clicked, this, [this, btn] { emit OnBtnClick(btn); });

    // The eight spaces widen the tab so the close button does not cover the caption; paintEvent
    // trims them off again.
    const int index = addTab(capStr + QString(8, u' '));
    setTabData(index, tsName);
    setTabToolTip(index, capStr);
    FCloseBtn.append(btn);
    setTabButton(index, QTabBar::RightSide, btn);
    setCurrentIndex(index);
    updateButtons();
    return true;
}

void TMyPageControl::FreePage(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= count())
        return;
    // The button is taken out before removeTab, while the list index still matches the tab. It is
    // detached from the tab before deleteLater frees it.
    QToolButton *btn = FCloseBtn.takeAt(tabIndex);
    setTabButton(tabIndex, QTabBar::RightSide, nullptr);
    btn->deleteLater();
    removeTab(tabIndex);
    updateButtons();
}

int TMyPageControl::indexOfName(const QString &tsName) const
{
    // This is a linear search; with duplicate names the first tab wins.
    for (int i = 0; i < count(); ++i)
        if (tabData(i).toString() == tsName)
            return i;
    return -1;
}

QString TMyPageControl::tabName(int index) const
{
    return tabData(index).toString();
}

QToolButton *TMyPageControl::closeButton(int index) const
{
    return index >= 0 && index < FCloseBtn.size() ? FCloseBtn.at(index) : nullptr;
}

void TMyPageControl::updateButtons()
{
    // With no current tab (index -1), every button is hidden.
    for (int i = 0; i < FCloseBtn.size(); ++i)
        FCloseBtn.at(i)->setVisible(i == currentIndex());
}

void TMyPageControl::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    updateButtons();
}

// The base painter is not called, so the style's tab drawing is replaced: a fill inset by one
// pixel, with a border in the Mid colour.
void TMyPageControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        // The style may make tabs taller than the strip: draw each within it, so its
        // lower edge shows.
        const QRect r = tabRect(i).intersected(rect());
        const bool active = i == currentIndex();
        p.fillRect(r.adjusted(1, 1, -1, -1), active ? ActivePageColor : DeActivePageColor);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::WindowText));
        // The caption 5 pixels right of and 2 below the tab's top-left corner.
        p.drawText(r.adjusted(5, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, tabText(i).trimmed());
    }
}

#pragma once
// The tab strip of the main window: one tab per open child window, a close button
// on the active tab only, the active tab in its own colour.
#include <QColor>
#include <QList>
#include <QTabBar>

class QToolButton;

class TMyPageControl : public QTabBar {
    Q_OBJECT
public:
    explicit TMyPageControl(QWidget *parent = nullptr);

    QColor ActivePageColor;
    QColor DeActivePageColor;

    // Adds a tab named tsName (stored as the tab's data) and makes it active.
    // An empty name is refused with "PageContrl名称不能为空!" shown as
    // "PageContrl添加标签失败！"; returns false then.
    bool AddPage(const QString &tsName, const QString &capStr);
    void FreePage(int tabIndex);
    int indexOfName(const QString &tsName) const;
    QString tabName(int index) const;
    QToolButton *closeButton(int index) const;

signals:
    // A tab's close button was clicked; the button's object name is "btn" + tab name.
    void OnBtnClick(QToolButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void tabLayoutChange() override;

private:
    void updateButtons();
    QList<QToolButton *> FCloseBtn;
};

/*
 * Builds the home screen from the menu tables: a painted banner, a column of five section buttons
 * and a tab widget with one page per section. Each page is a flow chart of big buttons centred on
 * computed cells, plus a side panel where the table has one. Section clicks and tab changes both
 * go to ActivePage, which keeps the tab and the highlight in step. Each button is kept with a
 * pointer to its table row. FormShow enables it from the frame's menu entries or window factories,
 * and a click goes through run to the frame, or to a permission check followed by a new form.
 */
#include "TuXinCuangKou.h"

#include "AppInfo.h"
#include "AppState.h"
#include "My_DlgBox.h"
#include "TuXinTuBiao.h"
#include "ZuCuangKou.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Cell (x, y) is centred at (50 + 170x + 85, 50 + 150y + 75), so cell (1, 1) centres at (305,
// 275).
constexpr int kCellW = 170;
constexpr int kCellH = 150;
constexpr int kMargin = 50;
// Icon edge inside a big button; the pixmap is rendered at twice this, 112 px, and shown at 56.
constexpr int kTile = 56;
const QString kActive = QStringLiteral("rgb(255, 255, 128)");
const QString kIdle = QStringLiteral("rgb(228, 228, 228)");

// The banner: our gradient with the texts on it.
class HengFu : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        HuaHengFu(p, rect());
    }
};

// A section's flow chart: the buttons sit in cells, the arrows are painted between.
class LiuChengTu : public QWidget {
public:
    explicit LiuChengTu(int page) : m_page(page) {}
    static QPoint cellCentre(QPoint cell)
    {
        return QPoint(kMargin + cell.x() * kCellW + kCellW / 2, kMargin + cell.y() * kCellH + kCellH / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xf7, 0xf9, 0xfb));
        const QColor c = TuXinSeCai(m_page).lighter(115);
        for (const TTuXinJianTou &a : TuXinJianTou()) {
            if (a.page != m_page)
                continue;
            const QPointF from = cellCentre(a.from);
            const QPointF to = cellCentre(a.to);
            // leave the buttons' own area free: start and end at their edges
            const QPointF d = to - from;
            const qreal len = std::hypot(d.x(), d.y());
            // Trims 54 px off each end, roughly half a 110 × 96 button. A shaft between horizontal
            // neighbours, 170 apart, is then 62 px long; one between vertical neighbours, 150
            // apart, is 42 px.
            const qreal gapFrom = 54;
            const QPointF unit = d / len;
            HuaJianTou(p, from + unit * gapFrom, to - unit * gapFrom, c);
        }
    }

private:
    int m_page;
};

QToolButton *bigButton(const TTuXinAnNiu &row)
{
    auto *b = new QToolButton;
    b->setText(QString::fromUtf8(row.caption));
    b->setAccessibleName(b->text());
    b->setIcon(QIcon(TuXinTuBiao(row.tuBiao, row.page, kTile * 2)));
    b->setIconSize(QSize(kTile, kTile));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(110, 96);
    b->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; font-size: 14px; border-radius: 8px; }"
                                    "QToolButton:hover { background: rgba(0, 0, 0, 18); }"));
    return b;
}

}   // namespace

TFrmTuXinCanDan::TFrmTuXinCanDan(TFrmZuCuangKou *frame, QWidget *parent) : TFrmBase(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("图形菜单"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBanner());

    auto *body = new QHBoxLayout;
    auto *pnl2 = new QWidget;
    pnl2->setFixedWidth(169);
    auto *column = new QVBoxLayout(pnl2);
    column->setContentsMargins(9, 12, 9, 12);
    QFont sectionFont(QStringLiteral("SimSun"));
    sectionFont.setPixelSize(19);
    sectionFont.setBold(true);
    pgc1 = new QTabWidget;
    pgc1->setAccessibleName(QStringLiteral("图形菜单页"));
    for (int i = 0; i < 5; ++i) {
        const QString caption = QString::fromUtf8(TuXinFenQu()[i]);
        pnlM[i] = new QPushButton(QStringLiteral("◆ ") + caption);
        pnlM[i]->setObjectName(QStringLiteral("pnlM%1").arg(i));
        pnlM[i]->setAccessibleName(caption);
        pnlM[i]->setFixedSize(150, 36);
        pnlM[i]->setFont(sectionFont);
        column->addWidget(pnlM[i]);
        connect(pnlM[i], &QPushButton::clicked, this, [this, i] { ActivePage(i); });
        pgc1->addTab(buildPage(i), caption);
    }
    column->addStretch();
    body->addWidget(pnl2);
    body->addWidget(pgc1, 1);
    layout->addLayout(body, 1);
    // Connected only after all five tabs exist: adding the first tab changes the current index,
    // and ActivePage would then restyle pnlM entries not yet created.
    connect(pgc1, &QTabWidget::currentChanged, this, &TFrmTuXinCanDan::ActivePage);
}

QWidget *TFrmTuXinCanDan::buildBanner()
{
    pnl1 = new HengFu;
    pnl1->setFixedHeight(91);
    auto *row = new QHBoxLayout(pnl1);
    row->setContentsMargins(24, 8, 24, 8);
    auto *titleBox = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("栖桐送货单管理助手"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 26px;"));
    Label1 = new QLabel;
    Label1->setStyleSheet(QStringLiteral("color: rgb(220, 236, 245); font-size: 13px;"));
    titleBox->addWidget(title);
    titleBox->addWidget(Label1);
    row->addLayout(titleBox);
    row->addStretch();
    // The contact lines take the values DefaultXtszInfo returns at construction; nothing here
    // updates them later.
    const TXtszInfo maker = DefaultXtszInfo();
    auto *contact = new QVBoxLayout;
    for (const QString &text : {maker.GonSiMin, QStringLiteral("电话：") + maker.DianHua,
                                QStringLiteral("网站：") + maker.WangZan}) {
        auto *l = new QLabel(text);
        l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        contact->addWidget(l);
    }
    row->addLayout(contact);
    return pnl1;
}

QWidget *TFrmTuXinCanDan::buildPage(int page)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *chart = new LiuChengTu(page);
    // Keyed by caption, so each group box is created at its first row and later rows of the same
    // group join it.
    QMap<QString, QGroupBox *> groups;
    // Created only when a row of the page uses the side-panel cell, which in the table is page 1
    // alone; the other pages show the chart by itself.
    QWidget *side = nullptr;
    for (const TTuXinAnNiu &r : TuXinAnNiu()) {
        if (r.page != page)
            continue;
        QAbstractButton *b = nullptr;
        if (r.cell.x() >= 0) {
            auto *big = bigButton(r);
            big->setParent(chart);
            const QPoint c = LiuChengTu::cellCentre(r.cell);
            // Centres the button on its cell: cell (0, 0) is centred at (135, 125), so a 110 × 96
            // button goes to (80, 77).
            big->move(c.x() - big->width() / 2, c.y() - big->height() / 2);
            b = big;
        } else {
            if (!side) {
                side = new QWidget;
                side->setFixedWidth(200);
                new QVBoxLayout(side);
            }
            const QString group = QString::fromUtf8(r.group);
            if (!groups.contains(group)) {
                groups[group] = new QGroupBox(group);
                new QVBoxLayout(groups[group]);
                side->layout()->addWidget(groups[group]);
            }
            auto *plain = new QPushButton(QString::fromUtf8(r.caption));
            plain->setAccessibleName(plain->text());
            groups[group]->layout()->addWidget(plain);
            b = plain;
        }
        // Captures a reference into the static table, which outlives the button. m_buttons keeps
        // the same address for FormShow and button().
        connect(b, &QAbstractButton::clicked, this, [this, &r] { run(r); });
        m_buttons.append({&r, b});
    }
    row->addWidget(chart, 1);
    if (side) {
        static_cast<QVBoxLayout *>(side->layout())->addStretch();
        row->addWidget(side);
    }
    return holder;
}

void TFrmTuXinCanDan::FormShow()
{
    TFrmBase::FormShow();
    // Each show returns to the default page, not the one last picked.
    ActivePage(kTuXinMoRenYe);
    Label1->setText(QStringLiteral("V") + AppInfo.Version);
    // a button whose window is not part of this build stays visible but disabled
    for (const auto &[row, b] : m_buttons) {
        if (row->kind == TTuXinAnNiu::MenuItem) {
            const TFrmZuCuangKou::MenuEntry *e = m_frame ? m_frame->menuEntry(row->window) : nullptr;
            // A menu-item button is enabled when the frame has the entry and that entry has a
            // create or a run action; with no frame, every menu-item button is disabled.
            b->setEnabled(e && (e->create || e->run));
        } else {
            // New-record and new-note buttons depend only on a registered factory. Permission is
            // checked at click time, so an enabled button can still refuse with a prompt.
            b->setEnabled(bool(TFrmZuCuangKou::windowFactory(row->window)));
        }
    }
}

void TFrmTuXinCanDan::closeEvent(QCloseEvent *event)
{
    event->ignore();   // the home screen stays for the whole run
}

void TFrmTuXinCanDan::ActivePage(int page)
{
    // Ignores indexes outside the five sections, including the -1 that currentChanged reports when
    // a tab widget has no current tab.
    if (page < 0 || page > 4)
        return;
    if (pgc1->currentIndex() != page)
        pgc1->setCurrentIndex(page);   // comes back here through currentChanged
    for (int i = 0; i < 5; ++i)
        pnlM[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid rgb(190, 190, 190); }")
                                   .arg(i == page ? kActive : kIdle));
}

int TFrmTuXinCanDan::currentPage() const
{
    return pgc1->currentIndex();
}

QAbstractButton *TFrmTuXinCanDan::button(int page, const QString &caption) const
{
    // Linear search on page and caption; the page is needed because pages 3 and 4 repeat 按日统计 and
    // the other captions.
    for (const auto &[row, b] : m_buttons)
        if (row->page == page && QString::fromUtf8(row->caption) == caption)
            return b;
    return nullptr;
}

void TFrmTuXinCanDan::run(const TTuXinAnNiu &row)
{
    switch (row.kind) {
    case TTuXinAnNiu::MenuItem:
        if (const auto *e = m_frame->menuEntry(row.window))
            m_frame->openMenuEntry(*e);
        break;
    case TTuXinAnNiu::NewNote:
        CreateDanJuXinXi(row);
        break;
    case TTuXinAnNiu::NewRecord:
        CreateZiLiaoXinXi(row);
        break;
    }
}

bool TFrmTuXinCanDan::allowed(Qx permission) const
{
    // On refusal, the prompt names the permission through QuanXianMinCen, and both callers stop
    // before looking up the window.
    if (CurrentUser.GetQuanXian(permission))
        return true;
    ShowPrompt(QStringLiteral("当前用户没有“") + QuanXianMinCen(permission) + QStringLiteral("”权限！"));
    return false;
}

void TFrmTuXinCanDan::CreateDanJuXinXi(const TTuXinAnNiu &row)
{
    if (!allowed(row.permission))
        return;
    const auto create = TFrmZuCuangKou::windowFactory(row.window);
    if (!create)
        return;
    // Opens the note as a dialog or a tab in the section registered for the window; a missing
    // factory above means a click does nothing.
    TFrmZuCuangKou::OpenDialogOrTab(create, TFrmZuCuangKou::windowSection(row.window), this);
}

void TFrmTuXinCanDan::CreateZiLiaoXinXi(const TTuXinAnNiu &row)
{
    if (!allowed(row.permission))
        return;
    const auto create = TFrmZuCuangKou::windowFactory(row.window);
    if (create)
        TFrmZuCuangKou::ExecModalForm(create, this);
}

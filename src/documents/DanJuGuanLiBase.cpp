#include "DanJuGuanLiBase.h"

#include "AppInfo.h"
#include "AppState.h"
#include "CaKanXuanZeBase.h"
#include "ColInfoSet.h"
#include "DanJuDaYin.h"
#include "DialogSeam.h"
#include "IniCaoZuo.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "PiLiangJieZang.h"
#include "SuJuMuKuai.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr qint64 kErrMerge = 201103041323;
// Closing could not write a setting or a column file: logged under this number, and
// the box names the close site.
constexpr qint64 kErrCloseWrite = 33333;
constexpr int kMinLeft = 186;

// Node kinds of the date tree, kept on each node.
enum { NodeRoot = 0, NodeYear = 1, NodeMonth = 2, NodeSearch = 3 };
constexpr int KindRole = Qt::UserRole;
constexpr int YearRole = Qt::UserRole + 1;
constexpr int MonthRole = Qt::UserRole + 2;
const QString kRootText = QStringLiteral("(所有日期)");
const QString kSearchText = QStringLiteral("(查找结果)");

int kindOf(const QTreeWidgetItem *n)
{
    return n ? n->data(0, KindRole).toInt() : NodeRoot;
}

Currency currencyOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    // the amount columns load as Currency: what else comes is an empty value, 0
    return Currency::fromDouble(v.toDouble()).value_or(Currency());
}

TCommandInfo command(Cmd id, const QString &par1, const QString &par2, quintptr handle)
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = par1;
    c.Par2 = par2;
    c.CtrlFormHandle = handle;
    return c;
}

// A notice of the data service (the write is stored, its synchronisation failed)
// follows the success message.
void showDone(const QString &success, const QString &notice)
{
    ShowPrompt(success);
    if (!notice.isEmpty())
        ShowPrompt(notice);
}

}   // namespace

TFrmDanJuGuanLiBase::TFrmDanJuGuanLiBase(const TDanJuGuanLiPeiZhi &row, QWidget *parent)
    : TFrmLieBiaoBase(parent), Pz(row)
{
    setWindowTitle(QString::fromUtf8(row.Caption));
    buildUi();
    AddListGrid(DbGrd1, row.ZbzdSetPro, QStringLiteral("_db1.db"));
    AddListGrid(DbGrd2, row.CbzdSetPro, QStringLiteral("_db2.db"));
}

// --- building the window

void TFrmDanJuGuanLiBase::buildUi()
{
    auto *main = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    main->addLayout(bar);
    connect(ListButton(bar, this, QStringLiteral("查看")), &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::ChaKan);
    connect(ListButton(bar, this, QStringLiteral("添加")), &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::TianJia);
    connect(ListButton(bar, this, QStringLiteral("修改")), &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::XiuGai);
    connect(ListButton(bar, this, QStringLiteral("刷新")), &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::ShuaXin);
    connect(ListButton(bar, this, QStringLiteral("删除")), &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::ShanChu);
    connect(ListButton(bar, this, QStringLiteral("审核")), &QPushButton::clicked, this, [this] { ShenHe(true); });
    connect(ListButton(bar, this, QStringLiteral("反审")), &QPushButton::clicked, this, [this] { ShenHe(false); });
    connect(ListButton(bar, this, QStringLiteral("批量结账")), &QPushButton::clicked, this,
            &TFrmDanJuGuanLiBase::PiLiangJieZang);
    connect(ListButton(bar, this, QStringLiteral("收款")), &QPushButton::clicked, this,
            [this] { XiuGaiJinE(DjglSql::JinEXiang::ShouKuan); });
    connect(ListButton(bar, this, QStringLiteral("打印")), &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::DaYin);
    QPushButton *set = ListButton(bar, this, QStringLiteral("设置"));
    SetMenu = new QMenu(this);
    connect(SetMenu->addAction(QStringLiteral("主表列显示设置")), &QAction::triggered, this,
            [this] { ColumnSettings(0); });
    connect(SetMenu->addAction(QStringLiteral("明细列显示设置")), &QAction::triggered, this,
            [this] { ColumnSettings(1); });
    connect(set, &QPushButton::clicked, this,
            [this, set] { SetMenu->popup(set->mapToGlobal(QPoint(0, set->height()))); });
    bar->addStretch();
    AddSearchBar(bar);

    m_mainSplit = new QSplitter(this);
    main->addWidget(m_mainSplit, 1);
    PnlLeft = buildLeft();
    m_mainSplit->addWidget(PnlLeft);

    auto *right = new QWidget(m_mainSplit);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *pages = new QHBoxLayout;
    rightLayout->addLayout(pages);
    auto *toggle = new QToolButton(right);
    toggle->setText(QStringLiteral("<"));
    toggle->setAccessibleName(QStringLiteral("收起左侧"));
    pages->addWidget(toggle);
    connect(toggle, &QToolButton::clicked, this, [this, toggle] {
        PnlLeft->setVisible(!PnlLeft->isVisible());
        toggle->setText(PnlLeft->isVisible() ? QStringLiteral("<") : QStringLiteral(">"));
    });
    AddPageButtons(pages, right);
    REdt1 = new QLabel(right);
    REdt1->setAccessibleName(QStringLiteral("分页信息"));
    pages->addWidget(REdt1, 1);
    AddSortButton(pages, right);

    m_rightSplit = new QSplitter(Qt::Vertical, right);
    rightLayout->addWidget(m_rightSplit, 1);
    DbGrd1 = new TKvDbGrid(m_rightSplit);
    DbGrd1->setAccessibleName(QStringLiteral("单据列表"));
    auto *lower = new QWidget(m_rightSplit);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    BtnCb = new QPushButton(QStringLiteral("∨"), lower);
    BtnCb->setAutoDefault(false);
    BtnCb->setAccessibleName(QStringLiteral("明细显示"));
    BtnCb->setFixedHeight(14);
    lowerLayout->addWidget(BtnCb, 0, Qt::AlignHCenter);
    DbGrd2 = new TKvDbGrid(lower);
    DbGrd2->setAccessibleName(QStringLiteral("单据明细"));
    DbGrd2->setMinimumHeight(49);
    DbGrd2->setFooterVisible(true);
    DbGrd2->setTitleButtons(false);
    lowerLayout->addWidget(DbGrd2, 1);
    connect(BtnCb, &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::ToggleLines);
    m_rightSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 1);

    connect(DbGrd1, &TKvDbGrid::titleClicked, this, &TFrmLieBiaoBase::TitleClicked);
    connect(DbGrd1, &TKvDbGrid::currentRowChanged, this, &TFrmDanJuGuanLiBase::onCurrentRowChanged);
    connect(DbGrd1, &TKvDbGrid::rowDoubleClicked, this, &TFrmDanJuGuanLiBase::ChaKan);
    ListMenu = new QMenu(this);
    const QList<std::pair<const char *, std::function<void()>>> items = {
        {"查看单据", [this] { ChaKan(); }},      {"打印单据", [this] { DaYin(); }},
        {"添加单据", [this] { TianJia(); }},     {"修改单据", [this] { XiuGai(); }},
        {"删除单据", [this] { ShanChu(); }},     {"审核单据", [this] { ShenHe(true); }},
        {"反审单据", [this] { ShenHe(false); }}, {"修改已收金额", [this] { XiuGaiJinE(DjglSql::JinEXiang::ShouKuan); }},
        {"修改优惠金额", [this] { XiuGaiJinE(DjglSql::JinEXiang::YouHui); }},  {"批量结账", [this] { PiLiangJieZang(); }},
    };
    for (const auto &[text, run] : items)
        connect(ListMenu->addAction(QString::fromUtf8(text)), &QAction::triggered, this, run);
    connect(DbGrd1, &TKvDbGrid::contextMenuRequested, this, [this](const QPoint &p) { ListMenu->popup(p); });
    resize(1024, 600);
}

QWidget *TFrmDanJuGuanLiBase::buildGroup(bool keHu)
{
    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    auto *chk = new QCheckBox(keHu ? QStringLiteral("按客户查看") : QStringLiteral("按经手人查看"), box);
    auto *change = new QPushButton(QStringLiteral("更改"), box);
    change->setAutoDefault(false);
    change->setAccessibleName(keHu ? QStringLiteral("更改客户") : QStringLiteral("更改经手人"));
    auto *byName = new QRadioButton(keHu ? QStringLiteral("名称") : QStringLiteral("姓名"), box);
    auto *byCat = new QRadioButton(QStringLiteral("分类"), box);
    auto *group = new QButtonGroup(box);
    group->addButton(byName);
    group->addButton(byCat);
    byName->setChecked(true);
    auto *edit = new QLineEdit(box);
    edit->setReadOnly(true);
    edit->setAccessibleName(keHu ? QStringLiteral("客户") : QStringLiteral("经手人"));
    auto *sub = new QCheckBox(QStringLiteral("含子分类"), box);
    grid->addWidget(chk, 0, 0);
    grid->addWidget(change, 0, 1);
    grid->addWidget(byName, 1, 0);
    grid->addWidget(byCat, 1, 1);
    grid->addWidget(edit, 2, 0, 1, 2);
    grid->addWidget(sub, 3, 0, 1, 2);
    (keHu ? ChkKeHu : ChkJsr) = chk;
    (keHu ? RbKeHuMc : RbJsrMc) = byName;
    (keHu ? RbKeHuFl : RbJsrFl) = byCat;
    (keHu ? EdtKeHu : EdtJsr) = edit;
    (keHu ? ChkKeHuZfl : ChkJsrZfl) = sub;
    (keHu ? BtnKeHu : BtnJsr) = change;
    // The name, category and sub-category controls show the chooser's choice; only
    // the chooser changes them.
    byName->setEnabled(false);
    byCat->setEnabled(false);
    sub->setEnabled(false);
    // The box's state, whatever changed it (a click, the space bar, an accessibility
    // action), opens the chooser; a tick left over an unfiltered list would lie.
    connect(chk, &QCheckBox::toggled, this, [this, keHu](bool on) { groupTicked(keHu, on); });
    connect(change, &QPushButton::clicked, this, [this, keHu] {
        if (chooseView(keHu))
            panelChanged();
    });
    return box;
}

QWidget *TFrmDanJuGuanLiBase::buildLeft()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("PnlLeft"));
    left->setMinimumWidth(kMinLeft);
    auto *layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildGroup(true));

    auto *status = new QGroupBox(left);
    auto *sg = new QGridLayout(status);
    ChkShenHe = new QCheckBox(QStringLiteral("审核状态"), status);
    RbYiShenHe = new QRadioButton(QStringLiteral("已审核"), status);
    RbWeiShenHe = new QRadioButton(QStringLiteral("未审核"), status);
    ChkZhangKuan = new QCheckBox(QStringLiteral("账款状态"), status);
    RbYiJieQing = new QRadioButton(QStringLiteral("已结清"), status);
    RbWeiJieQing = new QRadioButton(QStringLiteral("未结清"), status);
    auto *g1 = new QButtonGroup(status);
    g1->addButton(RbYiShenHe);
    g1->addButton(RbWeiShenHe);
    auto *g2 = new QButtonGroup(status);
    g2->addButton(RbYiJieQing);
    g2->addButton(RbWeiJieQing);
    RbYiShenHe->setChecked(true);
    RbYiJieQing->setChecked(true);
    sg->addWidget(ChkShenHe, 0, 0, 1, 2);
    sg->addWidget(RbYiShenHe, 1, 0);
    sg->addWidget(RbWeiShenHe, 1, 1);
    sg->addWidget(ChkZhangKuan, 2, 0, 1, 2);
    sg->addWidget(RbYiJieQing, 3, 0);
    sg->addWidget(RbWeiJieQing, 3, 1);
    layout->addWidget(status);
    for (QCheckBox *c : {ChkShenHe, ChkZhangKuan})
        connect(c, &QCheckBox::toggled, this, [this] {
            enableGroups();
            panelChanged();
        });
    for (QRadioButton *r : {RbYiShenHe, RbWeiShenHe, RbYiJieQing, RbWeiJieQing})
        connect(r, &QRadioButton::clicked, this, &TFrmDanJuGuanLiBase::panelChanged);

    layout->addWidget(buildGroup(false));
    auto *caption = new QLabel(QStringLiteral("按业务日期查看"), left);
    layout->addWidget(caption);
    Tv1 = new QTreeWidget(left);
    Tv1->setHeaderHidden(true);
    Tv1->setAccessibleName(QStringLiteral("按业务日期查看"));
    caption->setBuddy(Tv1);
    layout->addWidget(Tv1, 1);
    connect(Tv1, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_selecting || !m_treeReady || kindOf(Tv1->currentItem()) == NodeSearch)
            return;
        SetSqlTiaoJian();
        DbGrd1Fill();
    });
    enableGroups();
    return left;
}

void TFrmDanJuGuanLiBase::enableGroups()
{
    BtnKeHu->setEnabled(ChkKeHu->isChecked());
    EdtKeHu->setEnabled(ChkKeHu->isChecked());
    BtnJsr->setEnabled(ChkJsr->isChecked());
    EdtJsr->setEnabled(ChkJsr->isChecked());
    RbYiShenHe->setEnabled(ChkShenHe->isChecked());
    RbWeiShenHe->setEnabled(ChkShenHe->isChecked());
    RbYiJieQing->setEnabled(ChkZhangKuan->isChecked());
    RbWeiJieQing->setEnabled(ChkZhangKuan->isChecked());
}

void TFrmDanJuGuanLiBase::ChuShiZhi()
{
    sName = Pz.name();
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
}

// --- opening

void TFrmDanJuGuanLiBase::FormShow()
{
    TFrmLieBiaoBase::FormShow();
    if (m_opened)
        return;
    m_opened = true;
    ReadRecordInAPage();
    if (!fIniFile.isEmpty()) {
        int w = IniReadInt(QStringLiteral("PnlLeftWidth"), sName, fIniFile, kMinLeft);
        if (w < kMinLeft || w > width() - 100)
            w = kMinLeft;
        m_mainSplit->setSizes({w, qMax(1, width() - w)});
        const bool linesShown = IniReadBool(QStringLiteral("DbGrdCbVisible"), sName, fIniFile, true);
        const int h = IniReadInt(QStringLiteral("DbGrdCbHeight"), sName, fIniFile, 400);
        m_rightSplit->setSizes({qMax(1, m_rightSplit->height() - h), h});
        if (!linesShown)
            ToggleLines();
    }
    ShowSortMode();
    LoadSearchFields();
    Edt1->setFocus();
    // The tree and the first page load once the window is on screen.
    QTimer::singleShot(0, this, &TFrmDanJuGuanLiBase::firstLoad);
}

void TFrmDanJuGuanLiBase::firstLoad()
{
    if (!FillLeft()) {
        close();
        return;
    }
    m_selecting = true;
    Tv1->setCurrentItem(Tv1->topLevelItem(0));
    m_selecting = false;
    SetSqlTiaoJian();
    if (!DbGrd1Fill()) {
        close();
        return;
    }
    m_treeReady = true;
}

// --- date tree

bool TFrmDanJuGuanLiBase::FillLeft()
{
    QList<MemTable> tables;
    if (!Dm1 || !Dm1->dmGetTables({DjglSql::DateRangeSql(Pz)}, tables, Qx::WuXu) || tables.size() != 1)
        return false;
    const MemTable &t = tables.first();
    QDate maxVar, minVar;
    if (t.rowCount() == 1) {
        maxVar = t.value(0, 0).toDate();
        minVar = t.value(0, 1).toDate();
    }
    m_selecting = true;
    Tv1->clear();
    auto *root = new QTreeWidgetItem(Tv1, {kRootText});
    root->setData(0, KindRole, NodeRoot);
    for (int y : DjglSql::TreeYears(maxVar, minVar, QDate::currentDate()))
        addYearNode(y, root->childCount());
    root->setExpanded(true);
    Tv1->setCurrentItem(root);
    m_selecting = false;
    return true;
}

void TFrmDanJuGuanLiBase::addYearNode(int year, int at)
{
    QTreeWidgetItem *root = Tv1->topLevelItem(0);
    auto *y = new QTreeWidgetItem({QString::number(year) + QStringLiteral("年")});
    y->setData(0, KindRole, NodeYear);
    y->setData(0, YearRole, year);
    for (int m = 1; m <= 12; ++m) {
        auto *mn = new QTreeWidgetItem(y, {QString::number(m) + QStringLiteral("月")});
        mn->setData(0, KindRole, NodeMonth);
        mn->setData(0, YearRole, year);
        mn->setData(0, MonthRole, m);
    }
    root->insertChild(at, y);
}

void TFrmDanJuGuanLiBase::ensureYear(const QDate &date)
{
    QTreeWidgetItem *root = Tv1->topLevelItem(0);
    if (!date.isValid() || !root)
        return;
    const int n = root->childCount();
    const int newest = n ? root->child(0)->data(0, YearRole).toInt() : date.year();
    const int oldest = n ? root->child(n - 1)->data(0, YearRole).toInt() : date.year();
    m_selecting = true;
    if (n == 0) {
        addYearNode(date.year(), 0);
    } else {
        for (int y = newest + 1; y <= date.year(); ++y)
            addYearNode(y, 0);
        for (int y = oldest - 1; y >= date.year(); --y)
            addYearNode(y, root->childCount());
    }
    m_selecting = false;
}

QTreeWidgetItem *TFrmDanJuGuanLiBase::searchNode() const
{
    for (int i = 0; i < Tv1->topLevelItemCount(); ++i)
        if (kindOf(Tv1->topLevelItem(i)) == NodeSearch)
            return Tv1->topLevelItem(i);
    return nullptr;
}

bool TFrmDanJuGuanLiBase::SearchShown() const
{
    QTreeWidgetItem *s = searchNode();
    return s && Tv1->currentItem() == s;
}

// --- condition

DjglSql::TMianBan TFrmDanJuGuanLiBase::readPanel() const
{
    DjglSql::TMianBan p;
    p.ShenHe = ChkShenHe->isChecked();
    p.YiShenHe = RbYiShenHe->isChecked();
    p.ZhangKuan = ChkZhangKuan->isChecked();
    p.YiJieQing = RbYiJieQing->isChecked();
    p.KeHu = ChkKeHu->isChecked();
    p.KeHuXz = m_keHu;
    p.JinSouRen = ChkJsr->isChecked();
    p.JsrXz = m_jsr;
    QTreeWidgetItem *node = Tv1->currentItem();
    if (kindOf(node) == NodeYear) {
        p.RiQi.Kind = DjglSql::RiQiJieDian::Nian;
        p.RiQi.Nian = node->data(0, YearRole).toInt();
    } else if (kindOf(node) == NodeMonth) {
        p.RiQi.Kind = DjglSql::RiQiJieDian::Yue;
        p.RiQi.Nian = node->data(0, YearRole).toInt();
        p.RiQi.Yue = node->data(0, MonthRole).toInt();
    }
    return p;
}

void TFrmDanJuGuanLiBase::SetSqlTiaoJian()
{
    if (QTreeWidgetItem *s = searchNode()) {
        m_selecting = true;
        if (Tv1->currentItem() == s)
            Tv1->setCurrentItem(Tv1->topLevelItem(0));
        delete s;
        m_selecting = false;
    }
    const DjglSql::TMianBan panel = readPanel();
    m_where = DjglSql::PanelWhere(Pz, panel);
    m_countSql = DjglSql::PanelCountSql(Pz, panel);
    m_kept = !DjglSql::KeptCountExpr(panel).isEmpty();
    m_panel = panel;
    m_countKnown = false;
    Fy.SetCurrentPage(1);
}

void TFrmDanJuGuanLiBase::panelChanged()
{
    if (!m_treeReady)
        return;
    SetSqlTiaoJian();
    DbGrd1Fill();
}

void TFrmDanJuGuanLiBase::groupTicked(bool keHu, bool on)
{
    QCheckBox *chk = keHu ? ChkKeHu : ChkJsr;
    if (on && !chooseView(keHu)) {
        const QSignalBlocker quiet(chk);
        chk->setChecked(false);   // cancelled: nothing changes
        enableGroups();
        return;
    }
    enableGroups();
    panelChanged();
}

bool TFrmDanJuGuanLiBase::chooseView(bool keHu)
{
    TFrmCaKanXuanZeBase dlg(this);
    dlg.GuaLiClass = keHu ? JbzlLei::WangLaiDanWei : JbzlLei::YuanGon;
    dlg.ZlFdName = keHu ? QStringLiteral("DWMC") : QStringLiteral("YGXM");
    dlg.FlTb = keHu ? QStringLiteral("wldwfl") : QStringLiteral("ygfl");
    dlg.fIsShowModal = true;
    dlg.SetXuanZe(keHu ? m_keHu : m_jsr);
    dialogs().execModal(&dlg);
    if (!dlg.HadSelect)
        return false;
    showView(keHu, dlg.XuanZe());
    return true;
}

void TFrmDanJuGuanLiBase::showView(bool keHu, const DjglSql::TCaKanFangShi &x)
{
    (keHu ? m_keHu : m_jsr) = x;
    (keHu ? RbKeHuMc : RbJsrMc)->setChecked(x.AnMinCen);
    (keHu ? RbKeHuFl : RbJsrFl)->setChecked(!x.AnMinCen);
    (keHu ? EdtKeHu : EdtJsr)->setText(x.AnMinCen ? x.MinCen : x.LbPath);
    (keHu ? ChkKeHuZfl : ChkJsrZfl)->setChecked(x.HanZiFenLei);
}

void TFrmDanJuGuanLiBase::SetCaKanFangShi(bool keHu, const std::optional<DjglSql::TCaKanFangShi> &x)
{
    if (x)
        showView(keHu, *x);
    QCheckBox *chk = keHu ? ChkKeHu : ChkJsr;
    const QSignalBlocker quiet(chk);   // the view is given: no chooser
    chk->setChecked(x.has_value());
    enableGroups();
    panelChanged();
}

// --- search

void TFrmDanJuGuanLiBase::SearchNow()
{
    const int i = Zbzd().IndexOfCxXsm(Cbb1->currentText());
    if (i < 0)
        return;
    const DjglSql::SearchResult r = DjglSql::SearchWhere(Pz, Zbzd().ColInfos.at(i), Cbb2->currentText(), Edt1->text(),
                                                         Dtp1->dateTime());
    if (!r.refusal.isEmpty()) {
        ShowPrompt(r.refusal);
        return;
    }
    m_where = r.where;
    m_countSql = DjglSql::CountSql(Pz, m_where);
    m_kept = false;
    m_countKnown = false;
    Fy.SetCurrentPage(1);
    m_selecting = true;
    QTreeWidgetItem *s = searchNode();
    if (!s) {
        s = new QTreeWidgetItem(Tv1, {kSearchText});
        s->setData(0, KindRole, NodeSearch);
    }
    Tv1->setCurrentItem(s);
    m_selecting = false;
    DbGrd1Fill();
}

// --- loading

bool TFrmDanJuGuanLiBase::pageSql(qint64 recordCount, QString *sql)
{
    DjglSql::TYeJiHua plan = DjglSql::PagePlan(Fy.CurrentPage(), Fy.RecordInAPage(), recordCount, m_kept, m_panel,
                                               Zbzd(), fDirectSkip);
    QString where = m_where;
    if (plan.by != DjglSql::TYeQiDian::None) {
        QList<MemTable> counts;
        if (!Dm1->dmGetTables({DjglSql::YeQiDianSql(Pz, plan.by, m_panel, plan.readDesc)}, counts, Qx::WuXu)
            || counts.size() != 1)
            return false;
        QString bound;
        if (DjglSql::NarrowTo(plan.by, counts.first(), plan.readDesc, recordCount, plan.w, &bound))
            where = where.isEmpty() ? bound : where + QStringLiteral(" and ") + bound;
    }
    *sql = DjglSql::PageSql(Pz, Zbzd(), where, plan.w);
    return true;
}

bool TFrmDanJuGuanLiBase::DbGrd1Fill()
{
    if (!Dm1)
        return false;
    const QString keep = currentLsh();
    const QString count = m_kept ? DjglSql::KeptCountSql(Pz, m_panel) : m_countSql;
    const qint64 known = m_countKnown ? Fy.RecordCount() : -1;
    QString page;
    QList<MemTable> tables;
    if (!pageSql(known, &page) || !Dm1->dmGetTables({count, page}, tables, Qx::WuXu) || tables.size() != 2)
        return false;
    const qint64 records = tables.at(0).rowCount() ? tables.at(0).value(0, 0).toLongLong() : 0;
    if (DjglSql::PageNeedsReread(Fy.CurrentPage(), Fy.RecordInAPage(), known, records)) {
        QList<MemTable> again;
        if (!pageSql(records, &page) || !Dm1->dmGetTables({page}, again, Qx::WuXu) || again.size() != 1)
            return false;
        tables[1] = again.first();
    }
    Fy.SetRecordCount(int(records));
    m_countKnown = true;
    showPage(tables.at(1), keep);
    return true;
}

void TFrmDanJuGuanLiBase::showPage(const MemTable &page, const QString &keepLsh)
{
    m_merging = true;
    ShowTable(0, page);
    DbGrd1->SetSortArrows(Zbzd());
    m_merging = false;
    refreshStatus();
    if (page.rowCount() == 0) {
        loadLines();
        return;
    }
    const int keep = keepLsh.isEmpty() ? -1 : page.findRow(QStringLiteral("LSH"), keepLsh);
    m_merging = true;   // the lines are read once, below
    DbGrd1->setCurrentRow(keep < 0 ? 0 : keep);
    m_merging = false;
    loadLines();
}

void TFrmDanJuGuanLiBase::refreshStatus()
{
    ShowPageStatus(REdt1, DbGrd1->rowCount());
}

const MemTable &TFrmDanJuGuanLiBase::ClientDataSetZb() const
{
    return DbGrd1->data();
}

const MemTable &TFrmDanJuGuanLiBase::ClientDataSetCb() const
{
    return DbGrd2->data();
}

void TFrmDanJuGuanLiBase::onCurrentRowChanged()
{
    if (m_merging)
        return;
    loadLines();
}

void TFrmDanJuGuanLiBase::loadLines()
{
    if (!DbGrd2->isVisibleTo(this))
        return;
    const QString lsh = currentLsh();
    if (lsh.isEmpty() || Pz.cSt().isEmpty()) {
        MemTable empty = DbGrd2->data();
        empty.clearRows();
        ShowTable(1, empty);
        SetHeJiRow();
        return;
    }
    QList<MemTable> tables;
    if (!Dm1->dmGetTables({DjglSql::LinesSql(Pz, Cbzd(), lsh)}, tables, Qx::WuXu) || tables.size() != 1) {
        ShowPrompt(QStringLiteral("取得单据详情时出错！"));
        return;
    }
    ShowTable(1, tables.first());
    SetHeJiRow();
}

void TFrmDanJuGuanLiBase::ToggleLines()
{
    auto *lower = DbGrd2->parentWidget();
    const bool show = !DbGrd2->isVisibleTo(this);
    DbGrd2->setVisible(show);
    BtnCb->setText(show ? QStringLiteral("∨") : QStringLiteral("∧"));
    lower->setMaximumHeight(show ? QWIDGETSIZE_MAX : BtnCb->height() + 2);
    if (show)
        loadLines();
}

// --- sorting and columns

void TFrmDanJuGuanLiBase::ColumnSettings(int grid)
{
    TKvDbGrid *g = grid == 0 ? DbGrd1 : DbGrd2;
    if (!RunColumnDialog(this, Lbzd(grid), g, grid == 1))
        return;
    if (grid == 0)
        DbGrd1->SetSortArrows(Zbzd());
    else
        SetHeJiRow();
}

void TFrmDanJuGuanLiBase::ShuaXin()
{
    DbGrd1Fill();
}

// --- commands on the current note

QString TFrmDanJuGuanLiBase::currentLsh() const
{
    return currentValue(QStringLiteral("LSH")).toString();
}

QVariant TFrmDanJuGuanLiBase::currentValue(const QString &field) const
{
    const MemTable &t = DbGrd1->data();
    const int row = DbGrd1->currentRow();
    const int col = t.indexOf(field);
    if (row < 0 || row >= t.rowCount() || col < 0)
        return {};
    return t.value(row, col);
}

bool TFrmDanJuGuanLiBase::needRow()
{
    if (DbGrd1->rowCount() > 0 && DbGrd1->currentRow() >= 0)
        return true;
    ShowPrompt(QStringLiteral("当前没有可供操作的记录！"));
    return false;
}

bool TFrmDanJuGuanLiBase::allowed(Qx qx, const QString &action)
{
    if (CurrentUser.GetQuanXian(qx))
        return true;
    ShowPrompt(DjglSql::NoPermission(Pz, action));
    return false;
}

void TFrmDanJuGuanLiBase::openXinXi(XianShiFangShi mode, const QString &lsh)
{
    const TDanJuXinXiOpener open = DanJuXinXiOpener(Pz);
    if (!open) {
        ShowPrompt(QStringLiteral("单据录入窗口暂不可用，无法打开单据！"));
        return;
    }
    open(Pz, mode, lsh, handle(), this);
}

void TFrmDanJuGuanLiBase::ChaKan()
{
    if (needRow())
        openXinXi(XianShiFangShi::ChaKan, currentLsh());
}

void TFrmDanJuGuanLiBase::TianJia()
{
    if (allowed(Pz.DjTjQx, QStringLiteral("添加")))
        openXinXi(XianShiFangShi::TianJia, QString());
}

void TFrmDanJuGuanLiBase::XiuGai()
{
    if (!needRow() || !allowed(Pz.DjXgQx, QStringLiteral("修改")))
        return;
    if (currentValue(QStringLiteral("YSH")).toInt() != 0) {
        ShowPrompt(QStringLiteral("单据已审核，如需修改请先反审本单！"));
        return;
    }
    openXinXi(XianShiFangShi::XiuGai, currentLsh());
}

void TFrmDanJuGuanLiBase::ShanChu()
{
    if (!needRow() || !allowed(Pz.DjScQx, QStringLiteral("删除")))
        return;
    if (AskYesNo(QStringLiteral("此操作将彻底从数据库中删除本单据，不可恢复！！！")) == Answer::No)
        return;
    const QString lsh = currentLsh();
    QString reStr;
    if (!Dm1->dmDjSc(Pz.DjScQx, reStr, command(Cmd::JiLuSanCu, Pz.zSt(), lsh, handle()), Pz.zTb(), lsh)) {
        ShowPrompt(QStringLiteral("单据删除失败！") + reStr);
        return;
    }
    showDone(QStringLiteral("单据删除成功！"), reStr);
}

void TFrmDanJuGuanLiBase::ShenHe(bool audit)
{
    if (!needRow() || !allowed(audit ? Pz.DjShQx : Pz.DjFsQx, audit ? QStringLiteral("审核") : QStringLiteral("反审")))
        return;
    const QString lsh = currentLsh();
    QString reStr;
    const bool ok = Dm1->dmDjsh(audit ? Pz.DjShQx : Pz.DjFsQx, reStr, {DjglSql::RowSql(Pz, Zbzd(), lsh)}, audit,
                                command(Cmd::JiLuXiuGai, Pz.zSt(), QString(), handle()), Pz.zTb(), lsh);
    const QString word = audit ? QStringLiteral("单据审核") : QStringLiteral("单据反审");
    if (!ok) {
        ShowPrompt(word + QStringLiteral("失败！") + reStr);
        return;
    }
    showDone(word + QStringLiteral("成功！"), reStr);
}

void TFrmDanJuGuanLiBase::XiuGaiJinE(DjglSql::JinEXiang xiang)
{
    const DjglSql::TJinEXiuGai &row = DjglSql::JinEXiuGaiPeiZhi(xiang);
    const Qx qx = Pz.*row.quanXian;
    if (!needRow() || !allowed(qx, QString::fromUtf8(row.quanXianMin)))
        return;
    const int dec = XtszInfo.JinEXiaoSu;
    const QString lsh = currentLsh();
    QString typed = currencyOf(currentValue(QString::fromLatin1(row.moRenZiDuan))).toString(qBound(0, dec, 4));
    if (!InputPrompt(QString::fromUtf8(row.tiShiQian) + typed + QString::fromUtf8(row.tiShiHou), typed))
        return;
    const DjglSql::AmountResult r = DjglSql::CheckAmount(xiang, typed, dec, currencyOf(currentValue(QStringLiteral("DJJE"))),
                                                         currencyOf(currentValue(QStringLiteral("YHJE"))));
    if (!r.refusal.isEmpty()) {
        ShowPrompt(r.refusal);
        return;
    }
    if (!r.question.isEmpty() && AskYesNo(r.question) == Answer::No)
        return;
    const QString name = QString::fromUtf8(row.mingCheng);
    QString reStr;
    if (!Dm1->dmExcSql({DjglSql::AmountSql(Pz, xiang, lsh, r.value, dec)}, {DjglSql::RowSql(Pz, Zbzd(), lsh)}, reStr,
                       command(Cmd::JiLuXiuGai, Pz.zSt(), QString(), handle()), qx)) {
        ShowPrompt(QStringLiteral("修改") + name + QStringLiteral("失败！") + reStr);
        return;
    }
    showDone(QStringLiteral("修改") + name + QStringLiteral("成功！"), reStr);
}

void TFrmDanJuGuanLiBase::DaYin()
{
    if (needRow())
        DaYinDanJu(Pz, Zbzd(), Cbzd(), currentLsh(), DjglSql::NoPermission(Pz, QStringLiteral("打印")), this);
}

void TFrmDanJuGuanLiBase::PiLiangJieZang()
{
    TFrmPiLiangJieZang dlg(this);
    dlg.fIsShowModal = true;
    dialogs().execModal(&dlg);
    if (!dlg.SelOk)
        return;
    const DjglSql::TJieZang j = dlg.JieZang();
    const QString sql = DjglSql::JieZangSql(Pz, j);
    QList<MemTable> tables;
    if (sql.isEmpty() || !Dm1->dmGetTables({DjglSql::JieZangCountSql(Pz, j)}, tables, Qx::WuXu))
        return;
    const qint64 n = tables.first().rowCount() ? tables.first().value(0, 0).toLongLong() : 0;
    if (n == 0) {
        ShowPrompt(QStringLiteral("没有符合条件的未结清单据，未结账任何单据！"));
        return;
    }
    QString reStr;
    if (!Dm1->dmExcSql({sql}, {}, reStr, command(Cmd::PiLiangJieZang, Pz.zSt(), QString(), handle()), Pz.DjPljzQx)) {
        ShowPrompt(QStringLiteral("批量结账失败！错误：") + reStr);
        return;
    }
    showDone(QStringLiteral("批量结账成功！共结账%1张单据。").arg(n), reStr);
}

// --- change commands

void TFrmDanJuGuanLiBase::ExecuteCmd(const TCommandInfo &cmd)
{
    TFrmLieBiaoBase::ExecuteCmd(cmd);
    if (cmd.MessageID != Cmd::JiLuTianJia && cmd.MessageID != Cmd::JiLuXiuGai && cmd.MessageID != Cmd::JiLuSanCu
        && cmd.MessageID != Cmd::PiLiangJieZang)
        return;
    if (cmd.Par1.toString().compare(Pz.zSt(), Qt::CaseInsensitive) != 0 || !m_treeReady)
        return;
    switch (cmd.MessageID) {
    case Cmd::JiLuTianJia:
    case Cmd::JiLuXiuGai:
        mergeRow(cmd);
        break;
    case Cmd::JiLuSanCu:
        removeRow(cmd);
        break;
    default:
        DbGrd1Fill();   // a settlement: the page again, the current note kept
        break;
    }
}

bool TFrmDanJuGuanLiBase::matches(const QString &lsh, bool *ok)
{
    QList<MemTable> tables;
    *ok = Dm1->dmGetTables({DjglSql::MatchSql(Pz, m_where, lsh)}, tables, Qx::WuXu) && tables.size() == 1
        && tables.first().rowCount() == 1;
    return *ok && tables.first().value(0, 0).toInt() > 0;
}

void TFrmDanJuGuanLiBase::selectLsh(const QString &lsh)
{
    const int row = DbGrd1->data().findRow(QStringLiteral("LSH"), lsh);
    if (row >= 0)
        DbGrd1->setCurrentRow(row);
}

void TFrmDanJuGuanLiBase::mergeRow(const TCommandInfo &cmd)
{
    MemTable packet;
    if (!FirstPacket(cmd.NeiRon, &packet, kErrMerge))
        return;
    const int pLsh = packet.indexOf(QStringLiteral("LSH"));
    if (pLsh < 0)
        return;
    const QString lsh = packet.value(0, pLsh).toString();
    const int pYwrq = packet.indexOf(QStringLiteral("YWRQ"));
    if (pYwrq >= 0)
        ensureYear(packet.value(0, pYwrq).toDate());
    const bool own = cmd.CtrlFormHandle == handle();
    const QString before = currentLsh();
    int target = DbGrd1->data().findRow(QStringLiteral("LSH"), lsh);
    if (cmd.MessageID == Cmd::JiLuXiuGai && target < 0)
        return;   // not on this page
    if (cmd.MessageID == Cmd::JiLuTianJia && target >= 0)
        return;   // already shown
    bool ok = false;
    const bool inList = matches(lsh, &ok);
    if (!ok)
        return;
    QString current = own ? lsh : before;
    m_merging = true;
    if (!inList) {
        // Only a note that meets the list's condition is shown or counted.
        if (target < 0) {
            m_merging = false;
            return;
        }
        DbGrd1->removeRow(target);
        Fy.SetRecordCount(Fy.RecordCount() - 1);
        if (current == lsh)
            current.clear();
    } else {
        if (target < 0)
            Fy.SetRecordCount(Fy.RecordCount() + 1);
        DbGrd1->mergeRow(packet, target);
    }
    if (!current.isEmpty())
        selectLsh(current);
    else if (DbGrd1->rowCount() > 0)
        DbGrd1->setCurrentRow(0);
    m_merging = false;
    refreshStatus();
    loadLines();
}

void TFrmDanJuGuanLiBase::removeRow(const TCommandInfo &cmd)
{
    const QString lsh = cmd.Par2.toString();
    const int row = DbGrd1->data().findRow(QStringLiteral("LSH"), lsh);
    if (row < 0) {
        // Not on this page: whether it was counted in the list is known only to the
        // database, so the page and its count are read again.
        DbGrd1Fill();
        return;
    }
    const QString before = currentLsh();
    m_merging = true;
    DbGrd1->removeRow(row);
    Fy.SetRecordCount(Fy.RecordCount() - 1);
    if (before != lsh)
        selectLsh(before);
    else if (DbGrd1->rowCount() > 0)
        DbGrd1->setCurrentRow(qMin(row, DbGrd1->rowCount() - 1));
    m_merging = false;
    refreshStatus();
    loadLines();
}

// --- closing

void TFrmDanJuGuanLiBase::FormClose()
{
    if (!fIniFile.isEmpty() && m_opened) {
        const bool linesShown = DbGrd2->isVisibleTo(this);
        bool ok = IniWriteBool(QStringLiteral("DbGrdCbVisible"), sName, linesShown, fIniFile);
        if (linesShown)
            ok = IniWriteInt(QStringLiteral("DbGrdCbHeight"), sName, DbGrd2->parentWidget()->height(), fIniFile) && ok;
        ok = SaveListSettings(PnlLeft) && ok;
        if (!ok)
            CloseWriteFailed(QStringLiteral("settings of ") + sName + QStringLiteral(" in ") + fIniFile);
    }
    TFrmLieBiaoBase::FormClose();
}

void TFrmDanJuGuanLiBase::CloseWriteFailed(const QString &detail)
{
    LogError(detail, AppInfo.LogFile, kErrCloseWrite);
    if (m_closeErrorShown)   // a dialog passes its close twice: one box is enough
        return;
    m_closeErrorShown = true;
    ShowPrompt(QStringLiteral("窗口关闭时出错，请将此错误报告给我们。错误号：201010140742"));
}

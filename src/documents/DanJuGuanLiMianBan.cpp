#include "DanJuGuanLiMianBan.h"

#include "CaKanXuanZeBase.h"
#include "DialogSeam.h"
#include "SouSuoJieDian.h"
#include "SuJuMuKuai.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Node kinds of the date tree, kept on each node.
enum { NodeRoot = 0, NodeYear = 1, NodeMonth = 2 };
constexpr int KindRole = Qt::UserRole;
constexpr int YearRole = Qt::UserRole + 1;
constexpr int MonthRole = Qt::UserRole + 2;
const QString kRootText = QStringLiteral("(所有日期)");

int kindOf(const QTreeWidgetItem *n)
{
    return n ? n->data(0, KindRole).toInt() : NodeRoot;
}

}   // namespace

TFraDanJuMianBan::TFraDanJuMianBan(const TDanJuGuanLiPeiZhi &row, QWidget *parent) : QWidget(parent), Pz(row)
{
    QWidget *left = this;
    setObjectName(QStringLiteral("PnlLeft"));
    setMinimumWidth(kMinLeft);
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
            emit changed();
        });
    for (QRadioButton *r : {RbYiShenHe, RbWeiShenHe, RbYiJieQing, RbWeiJieQing})
        connect(r, &QRadioButton::clicked, this, &TFraDanJuMianBan::changed);

    layout->addWidget(buildGroup(false));
    auto *caption = new QLabel(QStringLiteral("按业务日期查看"), left);
    layout->addWidget(caption);
    Tv1 = new QTreeWidget(left);
    Tv1->setHeaderHidden(true);
    Tv1->setAccessibleName(QStringLiteral("按业务日期查看"));
    caption->setBuddy(Tv1);
    layout->addWidget(Tv1, 1);
    connect(Tv1, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_selecting || SouSuoJieDian::Is(Tv1->currentItem()))
            return;
        emit changed();
    });
    enableGroups();
}

QWidget *TFraDanJuMianBan::buildGroup(bool keHu)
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
            emit changed();
    });
    return box;
}

void TFraDanJuMianBan::enableGroups()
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

void TFraDanJuMianBan::FillTree(const QDate &maxVar, const QDate &minVar)
{
    m_selecting = true;
    Tv1->clear();
    auto *root = new QTreeWidgetItem(Tv1, {kRootText});
    root->setData(0, KindRole, NodeRoot);
    for (int y : DjglSql::TreeYears(maxVar, minVar, QDate::currentDate()))
        addYearNode(y, root->childCount());
    root->setExpanded(true);
    Tv1->setCurrentItem(root);
    m_selecting = false;
}

void TFraDanJuMianBan::addYearNode(int year, int at)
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

void TFraDanJuMianBan::EnsureYear(const QDate &date)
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

bool TFraDanJuMianBan::SearchShown() const
{
    return SouSuoJieDian::Shown(Tv1);
}

DjglSql::TMianBan TFraDanJuMianBan::Read() const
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

void TFraDanJuMianBan::groupTicked(bool keHu, bool on)
{
    QCheckBox *chk = keHu ? ChkKeHu : ChkJsr;
    if (on && !chooseView(keHu)) {
        const QSignalBlocker quiet(chk);
        chk->setChecked(false);   // cancelled: nothing changes
        enableGroups();
        return;
    }
    enableGroups();
    emit changed();
}

bool TFraDanJuMianBan::chooseView(bool keHu)
{
    TFrmCaKanXuanZeBase dlg(window());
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

void TFraDanJuMianBan::showView(bool keHu, const DjglSql::TCaKanFangShi &x)
{
    (keHu ? m_keHu : m_jsr) = x;
    (keHu ? RbKeHuMc : RbJsrMc)->setChecked(x.AnMinCen);
    (keHu ? RbKeHuFl : RbJsrFl)->setChecked(!x.AnMinCen);
    (keHu ? EdtKeHu : EdtJsr)->setText(x.AnMinCen ? x.MinCen : x.LbPath);
    (keHu ? ChkKeHuZfl : ChkJsrZfl)->setChecked(x.HanZiFenLei);
}

void TFraDanJuMianBan::SetCaKanFangShi(bool keHu, const std::optional<DjglSql::TCaKanFangShi> &x)
{
    if (x)
        showView(keHu, *x);
    QCheckBox *chk = keHu ? ChkKeHu : ChkJsr;
    const QSignalBlocker quiet(chk);   // the view is given: no chooser
    chk->setChecked(x.has_value());
    enableGroups();
    emit changed();
}

void TFraDanJuMianBan::SelectRoot()
{
    m_selecting = true;
    Tv1->setCurrentItem(Tv1->topLevelItem(0));
    m_selecting = false;
}

void TFraDanJuMianBan::ShowSearchNode()
{
    m_selecting = true;
    SouSuoJieDian::Show(Tv1);
    m_selecting = false;
}

void TFraDanJuMianBan::DropSearchNode()
{
    m_selecting = true;
    SouSuoJieDian::Drop(Tv1);
    m_selecting = false;
}

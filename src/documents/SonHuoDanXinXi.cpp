/*
 * The delivery note entry window: it builds the header fields, the customer and logistics groups,
 * the line grid and the totals row, then loads, recalculates, checks and saves one note. The
 * constructor builds the controls and puts this window's event filter on each of them. ChuShiUi
 * applies the stored settings and columns, and FillCtrls loads a stored note together with its
 * version. Edits mark grid rows in m_touched, and JiSuanJinE recomputes only those rows before it
 * totals the note. BeforeSaveCheck, then SetSaveSql, turn header() and lines() into statements.
 * The flags m_settingColumns and m_computing mute the grid's cell signals while the code itself
 * writes cells, and FormClose stores the settings that ChuShiUi reads back.
 */
#include "SonHuoDanXinXi.h"

#include "AppState.h"
#include "CanKaoDanJia.h"
#include "Clock.h"
#include "ColInfoGrid.h"
#include "ColInfoSet.h"
#include "DanJuGuanLiSql.h"
#include "FormTexts.h"
#include "IniCaoZuo.h"
#include "JiBenZiLiaoGuanLiBase.h"
#include "JiSuanJinE.h"
#include "MyStringGrid2.h"
#include "My_DlgBox.h"
#include "ShiShiTiShiBase.h"
#include "SuJuMuKuai.h"
#include "ZuCuangKou.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Grid columns are found by these titles in the title row (row 0). colOf gives -1 when a title is
// absent, and the amount and price code then skips that column.
const QString kSpmc = QStringLiteral("商品名称");
const QString kXhgg = QStringLiteral("型号规格");
const QString kDw = QStringLiteral("单位");
const QString kDj = QStringLiteral("单价");
const QString kSl = QStringLiteral("数量");
const QString kJe = QStringLiteral("金额");

// Controls that handle Enter themselves carry this tag.
constexpr int kOwnEnter = 50;

// Counts both the main Return key and the keypad Enter.
bool isEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// A key that changes the text of the control it goes to.
bool editsText(const QKeyEvent *k)
{
    // Backspace and Delete count even with modifiers. Ctrl or Alt chords never count, so shortcuts
    // do not refresh suggestions. Otherwise the key's text must start with a printable character:
    // Shift+A gives "A" and counts, while an arrow key gives empty text and does not.
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
        return true;
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

// A maxLength of zero or less leaves the edit's default limit in place.
QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

}   // namespace

// The base receives the delivery note management configuration. buildUi must run before fDjBhEdt
// is set, because EdtDjbh is created there. FilterOwnControls comes last so that every control
// built so far gets the filter.
TFrmSonHuoDanXinXi::TFrmSonHuoDanXinXi(QWidget *parent) : TFrmDanJuXinXiBase(SonHuoDanGuanLiPeiZhi(), parent)
{
    setWindowTitle(QStringLiteral("送货单信息"));
    setMinimumSize(860, 510);
    buildUi();
    fDjBhEdt = EdtDjbh;
    FilterOwnControls(this);
}

TFrmSonHuoDanXinXi::~TFrmSonHuoDanXinXi() = default;

// The window's keys are read on its own controls only, not on every event of the
// program: each control of the window, and each one added later (cell editors,
// the suggestion lists), gets this filter once it is polished, so the filters its
// creator installed in its constructor are already in place and this one, the
// newest, still sees the key first.
void TFrmSonHuoDanXinXi::FilterOwnControls(QWidget *root)
{
    root->installEventFilter(this);   // installing twice keeps one entry
    // findChildren is recursive, so nested widgets such as the grid's viewport and cell editor
    // host are covered as well.
    for (QWidget *w : root->findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Lays out pnl3 from top to bottom: the header row, the customer group, the logistics group, the
// price mode bar, the grid (the only part that stretches) and the totals row. The signal wiring
// follows.
void TFrmSonHuoDanXinXi::buildUi()
{
    auto *body = new QVBoxLayout(pnl3);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    QHash<QWidget *, QLabel *> labels;
    // The label shares the widget's parent and is its buddy, the widget's accessible name is the
    // label text, and the widget sits one column to the right of its label.
    const auto labelled = [&](QGridLayout *g, int row, int col, const QString &text, QWidget *w, int span = 1) {
        auto *l = new QLabel(text, w->parentWidget());
        l->setBuddy(w);
        w->setAccessibleName(text);
        g->addWidget(l, row, col);
        g->addWidget(w, row, col + 1, 1, span);
        labels.insert(w, l);
    };
    // The picker buttons take no focus, so Tab skips them and a click leaves focus in the edit
    // being filled.
    const auto ellipsis = [](QWidget *parent, const QString &name) {
        auto *b = new QToolButton(parent);
        b->setText(QStringLiteral(">>"));
        b->setAccessibleName(name);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    auto *top = new QWidget(pnl3);
    auto *g = new QGridLayout(top);
    g->setContentsMargins(0, 0, 0, 0);
    // The note number is limited to 21 characters and is made read-only at the end.
    EdtDjbh = lineEdit(top, QStringLiteral("EdtDjbh"), 21);
    dtpYeWuRiQi = new QDateEdit(top);
    dtpYeWuRiQi->setCalendarPopup(true);
    dtpYeWuRiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EdtJinSouRen = lineEdit(top, QStringLiteral("EdtJinSouRen"), 20);
    EdtJinSouRen->setProperty("Tag", kOwnEnter);
    btn5 = ellipsis(top, QStringLiteral("选择经手人"));
    ChkWuLiuXinXi = new QCheckBox(QStringLiteral("使用物流信息"), top);
    labelled(g, 0, 0, QStringLiteral("单据编号"), EdtDjbh);
    labelled(g, 0, 2, QStringLiteral("业务日期"), dtpYeWuRiQi);
    labelled(g, 0, 4, QStringLiteral("经手人"), EdtJinSouRen);
    g->addWidget(btn5, 0, 6);
    g->addWidget(ChkWuLiuXinXi, 0, 7);
    body->addWidget(top);

    GrpKeHu = new QGroupBox(pnl3);
    auto *k = new QGridLayout(GrpKeHu);
    k->setContentsMargins(2, 2, 2, 2);
    EdtWangLaiDanWei = lineEdit(GrpKeHu, QStringLiteral("EdtWangLaiDanWei"), 50);
    EdtWangLaiDanWei->setProperty("Tag", kOwnEnter);
    btn6 = ellipsis(GrpKeHu, QStringLiteral("选择客户"));
    EdtDinDanHao = lineEdit(GrpKeHu, QStringLiteral("EdtDinDanHao"));
    chkWangLaiDanWei = new QCheckBox(QStringLiteral("更多信息"), GrpKeHu);
    EdtDuiFangDiZhi = lineEdit(GrpKeHu, QStringLiteral("EdtDuiFangDiZhi"));
    EdtDuiFangLianXiRen = lineEdit(GrpKeHu, QStringLiteral("EdtDuiFangLianXiRen"));
    EdtDuiFangDianHua = lineEdit(GrpKeHu, QStringLiteral("EdtDuiFangDianHua"));
    labelled(k, 0, 0, QStringLiteral("客户名称"), EdtWangLaiDanWei);
    k->addWidget(btn6, 0, 2);
    labelled(k, 0, 3, QStringLiteral("订单号"), EdtDinDanHao);
    k->addWidget(chkWangLaiDanWei, 0, 5);
    labelled(k, 1, 0, QStringLiteral("收货地址"), EdtDuiFangDiZhi);
    labelled(k, 1, 3, QStringLiteral("收货人"), EdtDuiFangLianXiRen);
    labelled(k, 1, 6, QStringLiteral("收货电话"), EdtDuiFangDianHua);
    body->addWidget(GrpKeHu);

    GrpWuLiu = new QGroupBox(pnl3);
    auto *w = new QGridLayout(GrpWuLiu);
    w->setContentsMargins(2, 2, 2, 2);
    EdtCenYunDanWei = lineEdit(GrpWuLiu, QStringLiteral("EdtCenYunDanWei"), 50);
    btn7 = ellipsis(GrpWuLiu, QStringLiteral("选择承运单位"));
    EdtCenYunRen = lineEdit(GrpWuLiu, QStringLiteral("EdtCenYunRen"));
    EdtCenYunDianHua = lineEdit(GrpWuLiu, QStringLiteral("EdtCenYunDianHua"));
    EdtYunDanHao = lineEdit(GrpWuLiu, QStringLiteral("EdtYunDanHao"));
    EdtYuSuFeiYon = lineEdit(GrpWuLiu, QStringLiteral("EdtYuSuFeiYon"));
    labelled(w, 0, 0, QStringLiteral("承运单位"), EdtCenYunDanWei);
    w->addWidget(btn7, 0, 2);
    labelled(w, 0, 3, QStringLiteral("承运人"), EdtCenYunRen);
    labelled(w, 0, 5, QStringLiteral("承运电话"), EdtCenYunDianHua);
    labelled(w, 0, 7, QStringLiteral("运单号"), EdtYunDanHao);
    labelled(w, 0, 9, QStringLiteral("运费"), EdtYuSuFeiYon);
    body->addWidget(GrpWuLiu);

    // The order of the price mode items matters: GetLastJiaGe treats index 0 as zero, 2 as the
    // last price to anyone and 3 as the last price to this customer. Index 1 and any other index
    // keep the line's current price.
    auto *mid = new QHBoxLayout;
    auto *priceLabel = new QLabel(QStringLiteral("自动填入单价"), pnl3);
    CbbZiDonDanJia = new QComboBox(pnl3);
    CbbZiDonDanJia->addItems({QStringLiteral("单价为0"), QStringLiteral("预设单价"), QStringLiteral("最后销售价"),
                              QStringLiteral("当前单位最后销售价")});
    priceLabel->setBuddy(CbbZiDonDanJia);
    CbbZiDonDanJia->setAccessibleName(priceLabel->text());
    mid->addWidget(priceLabel);
    mid->addWidget(CbbZiDonDanJia);
    mid->addStretch();
    btn10 = new QToolButton(pnl3);
    btn10->setText(QStringLiteral(">"));
    btn10->setAccessibleName(QStringLiteral("列设置"));
    btn9 = new QToolButton(pnl3);
    btn9->setText(QStringLiteral("+"));
    btn9->setAccessibleName(QStringLiteral("增加一行"));
    btn8 = new QToolButton(pnl3);
    btn8->setText(QStringLiteral("-"));
    btn8->setAccessibleName(QStringLiteral("减少一行"));
    for (QToolButton *b : {btn10, btn9, btn8}) {
        b->setFocusPolicy(Qt::NoFocus);
        mid->addWidget(b);
    }
    body->addLayout(mid);

    // The grid keeps a title row 0 and a column 0 that no loop here writes. Cells and setCells
    // take the column first, then the row.
    StrGrd1 = new TMyStringGrid2(pnl3);
    StrGrd1->setObjectName(QStringLiteral("StrGrd1"));
    StrGrd1->setAccessibleName(QStringLiteral("商品明细"));
    StrGrd1->setProperty("Tag", kOwnEnter);
    StrGrd1->setDropDownRows(8);
    StrGrd1->setContextMenuPolicy(Qt::CustomContextMenu);
    body->addWidget(StrGrd1, 1);
    GridMenu = new QMenu(this);
    connect(GridMenu->addAction(QStringLiteral("删除当前行")), &QAction::triggered, this,
            &TFrmSonHuoDanXinXi::SanChuDangQianHang);
    connect(GridMenu->addAction(QStringLiteral("追加一行")), &QAction::triggered, this,
            &TFrmSonHuoDanXinXi::ZhuiJiaYiHang);
    // The request position is in viewport coordinates, so it is mapped from the viewport.
    connect(StrGrd1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { GridMenu->popup(StrGrd1->viewport()->mapToGlobal(p)); });
    // Lets eventFilter move the current cell on a right press, before the context menu opens.
    StrGrd1->viewport()->installEventFilter(this);

    auto *bottom = new QWidget(pnl3);
    auto *b = new QGridLayout(bottom);
    b->setContentsMargins(0, 0, 0, 0);
    EdtFaPiaoHaoMa = lineEdit(bottom, QStringLiteral("EdtFaPiaoHaoMa"));
    EdtBeiZu = lineEdit(bottom, QStringLiteral("EdtBeiZu"));
    EdtDanJuJinE = lineEdit(bottom, QStringLiteral("EdtDanJuJinE"));
    EdtYouHuiJinE = lineEdit(bottom, QStringLiteral("EdtYouHuiJinE"));
    EdtYinSouJinE = lineEdit(bottom, QStringLiteral("EdtYinSouJinE"));
    EdtYiSouJinE = lineEdit(bottom, QStringLiteral("EdtYiSouJinE"));
    labelled(b, 0, 0, QStringLiteral("发票号码"), EdtFaPiaoHaoMa);
    labelled(b, 0, 2, QStringLiteral("备注"), EdtBeiZu);
    labelled(b, 0, 4, QStringLiteral("单据金额"), EdtDanJuJinE);
    labelled(b, 0, 6, QStringLiteral("优惠金额"), EdtYouHuiJinE);
    labelled(b, 0, 8, QStringLiteral("本单应收"), EdtYinSouJinE);
    labelled(b, 0, 10, QStringLiteral("本单已收"), EdtYiSouJinE);
    body->addWidget(bottom);

    connect(chkWangLaiDanWei, &QCheckBox::toggled, this, &TFrmSonHuoDanXinXi::applyGroups);
    connect(ChkWuLiuXinXi, &QCheckBox::toggled, this, &TFrmSonHuoDanXinXi::applyGroups);
    connect(btn5, &QToolButton::clicked, this, &TFrmSonHuoDanXinXi::XuanZeJinSouRen);
    connect(btn6, &QToolButton::clicked, this, &TFrmSonHuoDanXinXi::XuanZeKeHu);
    connect(btn7, &QToolButton::clicked, this, &TFrmSonHuoDanXinXi::XuanZeCenYunDanWei);
    connect(btn9, &QToolButton::clicked, this, &TFrmSonHuoDanXinXi::ZhuiJiaYiHang);
    connect(btn8, &QToolButton::clicked, this, &TFrmSonHuoDanXinXi::JianShaoYiHang);
    connect(btn10, &QToolButton::clicked, this, &TFrmSonHuoDanXinXi::LieSeZhi);
    // Qt's model rows start at 0 while grid line rows start at 1, so model row r marks grid row
    // r+1: an edit in the first line adds 1. Writes made while columns are being set or amounts
    // computed mark nothing, so recalculation never marks its own rows.
    connect(StrGrd1, &QTableWidget::cellChanged, this, [this](int row, int) {
        if (!m_settingColumns && !m_computing)
            m_touched.insert(row + 1);
    });
    // The same row offset applies here. Programmatic cell moves under m_settingColumns skip
    // cellSelected.
    connect(StrGrd1, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (!m_settingColumns)
            cellSelected(row + 1, col);
    });
    connect(EdtYouHuiJinE, &QLineEdit::editingFinished, this, &TFrmSonHuoDanXinXi::JiSuanJinE);
    // The paid amount is parsed and written back with the money decimals.
    connect(EdtYiSouJinE, &QLineEdit::editingFinished, this,
            [this] { EdtYiSouJinE->setText(JinE::GeShi(JinE::DuShu(EdtYiSouJinE->text()), XtszInfo.JinEXiaoSu)); });
    // Leaving the grid recomputes the totals, except when focus goes to the product suggestion
    // list. The call is queued so the cell editor's commit lands first.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inGrid = [this](QWidget *x) { return x && (x == StrGrd1 || StrGrd1->isAncestorOf(x)); };
        if (inGrid(old) && !inGrid(now) && !SpSsTs->IsFocused())
            QMetaObject::invokeMethod(this, &TFrmSonHuoDanXinXi::JiSuanJinE, Qt::QueuedConnection);
    });
    // Product name and unit price cells show a picker button, except in view mode.
    StrGrd1->OnGetEditStyle = [this](int col, int, TEditStyle &style) {
        const QString title = StrGrd1->Cells(col, 0);
        style = DanJuXianShiFangShi != ChaKan && (title == kSpmc || title == kDj) ? esEllipsis : esSimple;
    };
    StrGrd1->OnEditButtonClick = [this](TMyStringGrid *, int col, int) {
        const QString title = StrGrd1->Cells(col, 0);
        if (title == kSpmc)
            XuanZeSangPin();
        else if (title == kDj)
            XuanZeCanKaoDanJia();
    };
    // A choice in the product list fills the grid line. A choice in the partner list fills the
    // carrier edit when m_partnerFor is 2, and the customer edit otherwise.
    for (TFraShiShiTiShiBase *f : {WldwSsTs, SpSsTs}) {
        connect(f, &TFraShiShiTiShiBase::rowChosen, this, [this, f] {
            if (f == SpSsTs)
                SangPinZiDonSangPin();
            else
                takePartner(m_partnerFor == 2 ? EdtCenYunDanWei : EdtWangLaiDanWei);
        });
    }
    // The money fields start at "0". The number, document amount and receivable fields are
    // computed, so they are read-only.
    EdtYuSuFeiYon->setText(QStringLiteral("0"));
    EdtYouHuiJinE->setText(QStringLiteral("0"));
    EdtYiSouJinE->setText(QStringLiteral("0"));
    EdtDjbh->setReadOnly(true);
    EdtDanJuJinE->setReadOnly(true);
    EdtYinSouJinE->setReadOnly(true);
    resize(880, 540);
}

// Settings are read per window name sName. A stored row count below 2 falls back to 8, since a
// grid needs its title row and at least one line. A price mode outside the combo's range falls
// back to 1, so a stored 7 with four items becomes 1.
void TFrmSonHuoDanXinXi::ChuShiUi()
{
    TFrmDanJuXinXiBase::ChuShiUi();
    int rows = IniReadInt(QStringLiteral("StrGrd1RowCount"), sName, ZtInfo.IniFile, 8);
    if (rows < 2)
        rows = 8;
    int price = IniReadInt(QStringLiteral("CbbZiDonDanJia"), sName, ZtInfo.IniFile, 1);
    if (price < 0 || price >= CbbZiDonDanJia->count())
        price = 1;
    CbbZiDonDanJia->setCurrentIndex(price);
    chkWangLaiDanWei->setChecked(IniReadBool(QStringLiteral("ChkWldwChecked"), sName, ZtInfo.IniFile, false));
    ChkWuLiuXinXi->setChecked(IniReadBool(QStringLiteral("ChkWuLiuXinxiChecked"), sName, ZtInfo.IniFile, false));
    // Setting the checkboxes already fires applyGroups through toggled. This call also covers the
    // case where the stored values leave them unchanged.
    applyGroups();
    // Columns are filled and the first cell is selected with the cell signals muted. cellSelected
    // is then called once directly.
    m_settingColumns = true;
    StrGrd1->setRowCount_(rows);
    FillStrGrdCol(Cbzd, StrGrd1);
    m_settingColumns = false;
    dtpYeWuRiQi->setDate(Now().date());
    EdtJinSouRen->setText(CurrentUser.Name);
    m_settingColumns = true;
    StrGrd1->setCurrentCell_(1, 1);
    m_settingColumns = false;
    EdtWangLaiDanWei->setFocus();
    cellSelected(StrGrd1->Row(), StrGrd1->Col());
}

// Sizes and enables the customer group: 61 pixels tall with the receiver row, 34 without it. The
// logistics group is shown and enabled together with its checkbox.
void TFrmSonHuoDanXinXi::applyGroups()
{
    const bool kh = chkWangLaiDanWei->isChecked();
    GrpKeHu->setFixedHeight(kh ? 61 : 34);
    for (QLineEdit *e : {EdtDuiFangDiZhi, EdtDuiFangLianXiRen, EdtDuiFangDianHua})
        e->setEnabled(kh);
    // the receiver row is out of sight while the group is short
    for (int i = 0; i < GrpKeHu->layout()->count(); ++i) {
        // The loop walks every layout item, so the labels on row 1 are hidden along with their
        // edits.
        QWidget *x = GrpKeHu->layout()->itemAt(i)->widget();
        int row, col, rs, cs;
        static_cast<QGridLayout *>(GrpKeHu->layout())->getItemPosition(i, &row, &col, &rs, &cs);
        if (x && row == 1)
            x->setVisible(kh);
    }
    const bool wl = ChkWuLiuXinXi->isChecked();
    GrpWuLiu->setVisible(wl);
    GrpWuLiu->setEnabled(wl);
}

// --- loading a stored note

QString TFrmSonHuoDanXinXi::money(const QVariant &v) const
{
    return JinE::GeShi(v.value<Currency>(), XtszInfo.JinEXiaoSu);
}

// Runs a single fetch of three queries: the note's version, its header row and its lines. fBanBen
// becomes 0 unless the version query gives exactly one row. Without exactly one header row the
// note counts as missing and nothing is filled.
bool TFrmSonHuoDanXinXi::FillCtrls()
{
    QList<MemTable> tables;
    // the version first: a change committed while the note is read makes it older than
    // what is shown, so the save is refused rather than overwriting that change
    if (!Dm1->dmGetTables(
            {TDm1::BanBenSql(Pz.zTb(), fLSH), DjglSql::RowSql(Pz, Zbzd, fLSH), DjglSql::LinesSql(Pz, Cbzd, fLSH)},
            tables, Qx::WuXu))
        return false;
    fBanBen = tables.at(0).rowCount() == 1 ? tables.at(0).value(0, 0).toLongLong() : 0;
    const MemTable &zb = tables.at(1);
    const MemTable &cb = tables.at(2);
    if (zb.rowCount() != 1) {
        ShowPrompt(QStringLiteral("此记录在数据库中不存在！"));
        return false;
    }
    const auto text = [&zb](const char *field) { return zb.value(0, QLatin1String(field)).toString(); };
    // Checking these boxes fires applyGroups, so the groups match the stored note before its
    // fields are filled.
    chkWangLaiDanWei->setChecked(zb.value(0, QStringLiteral("wldwxx")).toInt() == 1);
    ChkWuLiuXinXi->setChecked(zb.value(0, QStringLiteral("wlxx")).toInt() == 1);
    EdtDjbh->setText(text("djbh"));
    EdtJinSouRen->setText(text("jsr"));
    EdtWangLaiDanWei->setText(text("wldw"));
    EdtDinDanHao->setText(text("ddh"));
    EdtFaPiaoHaoMa->setText(text("fphm"));
    EdtBeiZu->setText(text("bz"));
    dtpYeWuRiQi->setDate(zb.value(0, QStringLiteral("ywrq")).toDate());
    // Receiver and logistics fields are loaded whether their group is on or not, so
    // that saving an edit writes back what is stored instead of blanking it.
    EdtDuiFangDiZhi->setText(text("dfdz"));
    EdtDuiFangLianXiRen->setText(text("dflxr"));
    EdtDuiFangDianHua->setText(text("dfdh"));
    EdtCenYunDanWei->setText(text("cydw"));
    EdtCenYunRen->setText(text("cyr"));
    EdtCenYunDianHua->setText(text("cydh"));
    EdtYunDanHao->setText(text("ydhm"));
    EdtYuSuFeiYon->setText(money(zb.value(0, QStringLiteral("yf"))));
    EdtDanJuJinE->setText(money(zb.value(0, QStringLiteral("djje"))));
    EdtYouHuiJinE->setText(money(zb.value(0, QStringLiteral("yhje"))));
    EdtYinSouJinE->setText(money(zb.value(0, QStringLiteral("bdys"))));
    EdtYiSouJinE->setText(money(zb.value(0, QStringLiteral("yjje"))));
    // The grid grows to one row per stored line plus the title row and never shrinks here. Cells
    // are written with the signals muted, so no line counts as touched.
    m_settingColumns = true;
    if (cb.rowCount() > StrGrd1->RowCount() - 1)
        StrGrd1->setRowCount_(cb.rowCount() + 1);
    for (int i = 0; i < cb.rowCount(); ++i) {
        for (int c = 1; c < StrGrd1->ColCount(); ++c) {
            // Each grid column is matched to its Cbzd entry by title, and columns with no entry
            // are left empty. Decimal columns are formatted with that column's own XSWS.
            const int k = Cbzd.IndexOfCxXsm(StrGrd1->Cells(c, 0));
            if (k < 0)
                continue;
            const TColInfo_kv &col = Cbzd.ColInfos.at(k);
            const QVariant v = cb.value(i, col.DbZdm);
            StrGrd1->setCells(c, i + 1, col.Sjlx == sjlxXs ? JinE::GeShi(v.value<Currency>(), col.XSWS) : v.toString());
        }
    }
    m_settingColumns = false;
    m_touched.clear();   // the stored amounts stand until the user changes a line
    return true;
}

// --- amounts and prices

int TFrmSonHuoDanXinXi::colOf(const QString &title) const
{
    // Returns the first line column whose title matches exactly, searching from column 1.
    for (int c = 1; c < StrGrd1->ColCount(); ++c)
        if (StrGrd1->Cells(c, 0) == title)
            return c;
    return -1;
}

QString TFrmSonHuoDanXinXi::cellText(int col, int row) const
{
    if (col < 0)
        return QString();
    // While an editor is open, the current cell still holds its old text, so the editor's text is
    // read instead.
    if (TInplaceEditListMy *e = StrGrd1->InplaceEditor(); e && col == StrGrd1->Col() && row == StrGrd1->Row())
        return e->text();
    return StrGrd1->Cells(col, row);
}

// Rows that are untouched or being edited add their existing amount cell to the total. Every other
// row is trimmed, then price, quantity and amount are recomputed by JinE::JiSuanHang with the
// row's named flag and the decimals, and written back. Without an amount column, untouched rows
// add nothing, while recomputed rows still add h.je. m_touched is not cleared here, so a changed
// row is recomputed on every call.
void TFrmSonHuoDanXinXi::JiSuanJinE()
{
    const int cName = colOf(kSpmc), cDj = colOf(kDj), cSl = colOf(kSl), cJe = colOf(kJe);
    QStringList amounts;
    m_computing = true;
    for (int r = 1; r < StrGrd1->RowCount(); ++r) {
        // the cell being edited keeps its editor, and a line nobody touched keeps
        // the amounts it was stored with; only the others are rewritten
        if ((StrGrd1->InplaceEditor() && r == StrGrd1->Row()) || !m_touched.contains(r)) {
            if (cJe >= 0)
                amounts << StrGrd1->Cells(cJe, r);
            continue;
        }
        for (int c = 1; c < StrGrd1->ColCount(); ++c)
            StrGrd1->setCells(c, r, StrGrd1->Cells(c, r).trimmed());
        const bool named = cName >= 0 && !StrGrd1->Cells(cName, r).isEmpty();
        const JinE::HangJinE h = JinE::JiSuanHang(cDj < 0 ? QString() : StrGrd1->Cells(cDj, r),
                                                  cSl < 0 ? QString() : StrGrd1->Cells(cSl, r), named,
                                                  XtszInfo.DanJiaXiaoSu, XtszInfo.SuLiangXiaoSu, XtszInfo.JinEXiaoSu);
        if (cDj >= 0)
            StrGrd1->setCells(cDj, r, h.dj);
        if (cSl >= 0)
            StrGrd1->setCells(cSl, r, h.sl);
        if (cJe >= 0)
            StrGrd1->setCells(cJe, r, h.je);
        amounts << h.je;
    }
    m_computing = false;
    // The total of the amounts and the discount text give the document amount and the receivable.
    // The discount is then rewritten in money format.
    const JinE::HeJi total = JinE::JiSuanHeJi(amounts, EdtYouHuiJinE->text(), XtszInfo.JinEXiaoSu);
    EdtDanJuJinE->setText(total.djjeText);
    EdtYouHuiJinE->setText(JinE::GeShi(JinE::DuShu(EdtYouHuiJinE->text()), XtszInfo.JinEXiaoSu));
    EdtYinSouJinE->setText(total.ysText);
}

// The price already in the cell, read through the editor when one is open, is the fallback. Mode 0
// gives Currency(), and mode 2 asks for the last price to any customer. Mode 3 asks for the last
// price to the customer in the edit, and with no customer it keeps the current price. A query that
// gives no row keeps the current price, while a failed query prompts and gives Currency().
Currency TFrmSonHuoDanXinXi::GetLastJiaGe(int Row)
{
    const Currency current = JinE::DuShu(cellText(colOf(kDj), Row));
    const QString spmc = cellText(colOf(kSpmc), Row).trimmed();
    const QString xhgg = cellText(colOf(kXhgg), Row).trimmed();
    QString sql;
    switch (CbbZiDonDanJia->currentIndex()) {
    case 0:
        return Currency();
    case 2:
        sql = ShdSql::LastPriceSql(spmc, xhgg);
        break;
    case 3: {
        const QString customer = EdtWangLaiDanWei->text().trimmed();
        if (customer.isEmpty())
            return current;
        sql = ShdSql::LastPriceSql(spmc, xhgg, customer);
        break;
    }
    default:
        return current;
    }
    QList<MemTable> tables;
    if (!Dm1->dmGetTables({sql}, tables, Qx::WuXu)) {
        ShowPrompt(QStringLiteral("取得单价信息失败！"));
        return Currency();
    }
    return tables.first().rowCount() == 0 ? current : tables.first().value(0, 0).value<Currency>();
}

void TFrmSonHuoDanXinXi::writeAutoPrice(int row)
{
    // Skipped when the grid has no price column. The price is written with the unit price
    // decimals.
    const int c = colOf(kDj);
    if (c >= 0)
        StrGrd1->setCells(c, row, JinE::GeShi(GetLastJiaGe(row), XtszInfo.DanJiaXiaoSu));
}

// --- pickers

void TFrmSonHuoDanXinXi::closeCellEditor()
{
    // Moving the current cell commits and closes an open editor; coming back leaves
    // the cell as the user would find it after Tab and Shift+Tab.
    if (!StrGrd1->InplaceEditor())
        return;
    const int row = StrGrd1->Row(), col = StrGrd1->Col();
    m_settingColumns = true;
    // The hop always goes to a different column (2 when on column 1, else 1). For example, an
    // editor at column 3, row 2 moves to (1,2) and back to (3,2). The muted signals keep
    // cellSelected from running for either move.
    StrGrd1->setCurrentCell_(col == 1 ? 2 : 1, row);
    StrGrd1->setCurrentCell_(col, row);
    m_settingColumns = false;
}

// A column of 0 or less, as colOf's -1, only gives the grid focus.
void TFrmSonHuoDanXinXi::moveToColumn(int col)
{
    if (col > 0)
        StrGrd1->setCurrentCell_(col, StrGrd1->Row());
    StrGrd1->setFocus();
}

// Fills the current grid row from record row 'row' of t. Each grid column takes the field of the
// first list column whose display name matches its title, ignoring case. When t lacks that field,
// the cell is left as it is. Decimals follow the grid's own column info Cbzd, not the list's.
void TFrmSonHuoDanXinXi::copyProduct(const MemTable &t, int row, const TCols_kv &cols)
{
    const int r = StrGrd1->Row();
    for (int c = 1; c < StrGrd1->ColCount(); ++c) {
        const QString title = StrGrd1->Cells(c, 0);
        for (const TColInfo_kv &ci : cols.ColInfos) {
            if (ci.CxXsm.compare(title, Qt::CaseInsensitive) != 0)
                continue;
            const int f = t.indexOf(ci.DbZdm);
            if (f < 0)
                break;
            const QVariant v = t.value(row, f);
            const int k = Cbzd.IndexOfCxXsm(title);
            const bool decimal = k >= 0 && Cbzd.ColInfos.at(k).Sjlx == sjlxXs;
            StrGrd1->setCells(c, r,
                              decimal ? JinE::GeShi(v.value<Currency>(), Cbzd.ColInfos.at(k).XSWS) : v.toString());
            break;
        }
    }
}

void TFrmSonHuoDanXinXi::SangPinZiDonSangPin()
{
    const int row = SpSsTs->currentRow();
    if (row < 0)
        return;
    // The editor receives the chosen name first, so that closing it commits the name rather than
    // the typed fragment.
    if (TInplaceEditListMy *e = StrGrd1->InplaceEditor())
        e->setText(SpSsTs->fieldOfCurrent(QStringLiteral("spmc")));
    closeCellEditor();
    // The product is copied before the price is looked up, because GetLastJiaGe reads the name and
    // model from these cells.
    copyProduct(SpSsTs->Cds1(), row, SpSsTs->Lbzd);
    SpSsTs->hide();
    writeAutoPrice(StrGrd1->Row());
    moveToColumn(colOf(kSl));
}

// In view mode nothing happens. The editor is closed before the modal chooser so the typed text is
// committed.
void TFrmSonHuoDanXinXi::XuanZeSangPin()
{
    if (DanJuXianShiFangShi == ChaKan)
        return;
    closeCellEditor();
    const TXuanZeJiLu chosen = XuanZeZiLiao(JbzlLei::SangPin, this);
    if (chosen.row < 0)
        return;
    copyProduct(chosen.list, chosen.row, chosen.lbzd);
    writeAutoPrice(StrGrd1->Row());
    const int cDj = colOf(kDj), cSl = colOf(kSl);
    // Focus goes to whichever of the price and quantity columns lies further left. For example,
    // price at 5 and quantity at 4 gives 4. If one is missing the other is used, and if both are
    // missing it gives -1, which only focuses the grid.
    moveToColumn(cDj < 0 ? cSl : cSl < 0 ? cDj : qMin(cDj, cSl));
}

void TFrmSonHuoDanXinXi::XuanZeCanKaoDanJia()
{
    const int row = StrGrd1->Row();
    const QString spmc = cellText(colOf(kSpmc), row).trimmed();
    // The reference price needs a product name, which is read from the editor when one is open.
    if (DanJuXianShiFangShi == ChaKan || spmc.isEmpty())
        return;
    closeCellEditor();
    TFrmCanKaoDanJia dlg(this);
    dlg.sName = sName;
    dlg.Wldw = EdtWangLaiDanWei->text().trimmed();
    dlg.Spzl = {spmc, StrGrd1->Cells(colOf(kXhgg), row).trimmed(), StrGrd1->Cells(colOf(kDw), row).trimmed()};
    dialogs().execModal(&dlg);
    // The price cell changes only when the dialog reports a selection.
    if (dlg.HadSelect)
        StrGrd1->setCells(colOf(kDj), row, JinE::GeShi(dlg.SelDanJia, XtszInfo.DanJiaXiaoSu));
}

namespace {
// A field of the chosen record; empty when the chooser's list lacks it.
QString field(const MemTable &t, int row, const char *name)
{
    const int c = t.indexOf(QLatin1String(name));
    return c < 0 ? QString() : t.value(row, c).toString();
}
}   // namespace

// Fills the customer name and receiver fields from the chosen partner record, then moves on to the
// order number.
void TFrmSonHuoDanXinXi::XuanZeKeHu()
{
    if (DanJuXianShiFangShi == ChaKan)
        return;
    const TXuanZeJiLu c = XuanZeZiLiao(JbzlLei::WangLaiDanWei, this);
    if (c.row < 0)
        return;
    const MemTable &t = c.list;
    const int row = c.row;
    EdtWangLaiDanWei->setText(field(t, row, "dwmc"));
    EdtDuiFangDiZhi->setText(field(t, row, "lxdz"));
    EdtDuiFangDianHua->setText(field(t, row, "lxdh"));
    EdtDuiFangLianXiRen->setText(field(t, row, "lxr"));
    EdtDinDanHao->setFocus();
}

// Uses the same partner list as the customer, but takes no address. Focus then moves to the
// waybill number.
void TFrmSonHuoDanXinXi::XuanZeCenYunDanWei()
{
    if (DanJuXianShiFangShi == ChaKan)
        return;
    const TXuanZeJiLu c = XuanZeZiLiao(JbzlLei::WangLaiDanWei, this);
    if (c.row < 0)
        return;
    const MemTable &t = c.list;
    const int row = c.row;
    EdtCenYunDanWei->setText(field(t, row, "dwmc"));
    EdtCenYunDianHua->setText(field(t, row, "lxdh"));
    EdtCenYunRen->setText(field(t, row, "lxr"));
    EdtYunDanHao->setFocus();
}

// Takes the employee's name from the employee list and moves on to the customer.
void TFrmSonHuoDanXinXi::XuanZeJinSouRen()
{
    if (DanJuXianShiFangShi == ChaKan)
        return;
    const TXuanZeJiLu c = XuanZeZiLiao(JbzlLei::YuanGon, this);
    if (c.row < 0)
        return;
    const MemTable &t = c.list;
    const int row = c.row;
    EdtJinSouRen->setText(field(t, row, "ygxm"));
    EdtWangLaiDanWei->setFocus();
}

void TFrmSonHuoDanXinXi::takePartner(QLineEdit *edit)
{
    // The highlighted suggestion is taken only when the list is shown, has a row and was opened
    // for this same edit (m_partnerFor 1 for the customer, 2 for the carrier). Otherwise the typed
    // text stays.
    if (WldwSsTs->isVisible() && WldwSsTs->currentRow() >= 0 && m_partnerFor == (edit == EdtWangLaiDanWei ? 1 : 2)) {
        edit->setText(WldwSsTs->fieldOfCurrent(QStringLiteral("dwmc")));
        if (edit == EdtWangLaiDanWei) {
            EdtDuiFangDiZhi->setText(WldwSsTs->fieldOfCurrent(QStringLiteral("lxdz")));
            EdtDuiFangDianHua->setText(WldwSsTs->fieldOfCurrent(QStringLiteral("lxdh")));
            EdtDuiFangLianXiRen->setText(WldwSsTs->fieldOfCurrent(QStringLiteral("lxr")));
        } else {
            EdtCenYunDianHua->setText(WldwSsTs->fieldOfCurrent(QStringLiteral("lxdh")));
            EdtCenYunRen->setText(WldwSsTs->fieldOfCurrent(QStringLiteral("lxr")));
        }
    }
    WldwSsTs->hide();
    // Focus is set on the edit first, so focusNextChild moves on from it and not from wherever
    // focus was.
    edit->setFocus();
    focusNextChild();
}

// --- rows and columns

void TFrmSonHuoDanXinXi::ZhuiJiaYiHang()
{
    if (DanJuXianShiFangShi != ChaKan)
        StrGrd1->setRowCount_(StrGrd1->RowCount() + 1);
}

void TFrmSonHuoDanXinXi::JianShaoYiHang()
{
    // the title row and at least two lines stay
    if (DanJuXianShiFangShi != ChaKan && StrGrd1->RowCount() > 3) {
        // The last row is removed and the totals are recomputed without its amount.
        StrGrd1->setRowCount_(StrGrd1->RowCount() - 1);
        JiSuanJinE();
    }
}

void TFrmSonHuoDanXinXi::SanChuDangQianHang()
{
    if (DanJuXianShiFangShi == ChaKan)
        return;
    closeCellEditor();
    const int row = StrGrd1->Row();
    // The last line row stays as an empty row: a note always has a row to type in.
    if (StrGrd1->RowCount() <= 2) {
        for (int c = 1; c < StrGrd1->ColCount(); ++c)
            StrGrd1->setCells(c, 1, QString());
    } else if (row >= 1) {
        StrGrd1->DeleteRow(row);
    }
    JiSuanJinE();
}

// Refused in view mode and asks for confirmation first. The grid's current column order and widths
// are stored in Cbzd so the dialog starts from them. Only an accepted dialog clears the contents
// and rebuilds the columns. The cell signals stay muted through the whole sequence, and a
// cancelled dialog leaves the grid as it was.
void TFrmSonHuoDanXinXi::LieSeZhi()
{
    if (DanJuXianShiFangShi == ChaKan) {
        ShowPrompt(QStringLiteral("在查看单据时不可以进行列设置！"));
        return;
    }
    if (AskYesNo(QStringLiteral("注意，执行此操作，将会清空表格内的数据！！！")) == Answer::No)
        return;
    closeCellEditor();
    m_settingColumns = true;
    SetColSortAndWidthFromStrGrd(Cbzd, StrGrd1);
    TFrmColInfoSet dlg(this);
    dlg.Lbzd = &Cbzd;
    dlg.ShowType = Tx;
    if (dlg.Execute()) {
        StrGrd1->DelContent();
        FillStrGrdCol(Cbzd, StrGrd1);
        JiSuanJinE();
    }
    m_settingColumns = false;
}

void TFrmSonHuoDanXinXi::cellSelected(int row, int col)
{
    Q_UNUSED(row)
    const int k = col > 0 ? Cbzd.IndexOfCxXsm(StrGrd1->Cells(col, 0)) : -1;
    const bool readOnlyColumn = k >= 0 && Cbzd.ColInfos.at(k).SFZD;
    StrGrd1->setGoEditing(DanJuXianShiFangShi != ChaKan && !readOnlyColumn);
    SpSsTs->hide();
    // after the editor of the cell left has written its text
    QMetaObject::invokeMethod(this, &TFrmSonHuoDanXinXi::JiSuanJinE, Qt::QueuedConnection);
}

// --- suggestions

bool TFrmSonHuoDanXinXi::GetGrpWangLaiDanWeiNeedTiShi(QString &text, int &left, int &width, int &top)
{
    if (!suggestionsOn())
        return false;
    // the window's focused control, also while another window is active
    QLineEdit *edit = focusWidget() == EdtWangLaiDanWei ? EdtWangLaiDanWei
        : focusWidget() == EdtCenYunDanWei              ? EdtCenYunDanWei
                                                        : nullptr;
    if (!edit || edit->text().trimmed().isEmpty())
        return false;
    const QPoint p = edit->mapTo(this, QPoint(0, edit->height()));
    left = p.x();
    top = p.y();
    width = EdtWangLaiDanWei->width() * 2;
    text = edit->text().trimmed();
    m_partnerFor = edit == EdtWangLaiDanWei ? 1 : 2;
    WldwSsTs->setOwnered(edit);
    return true;
}

bool TFrmSonHuoDanXinXi::GetGrpSangPinNeedTiShi(QString &text, int &left, int &width, int &top)
{
    if (!suggestionsOn() || StrGrd1->Col() != colOf(kSpmc) || StrGrd1->Row() < 1)
        return false;
    text = cellText(StrGrd1->Col(), StrGrd1->Row()).trimmed();
    if (text.isEmpty())
        return false;
    const QPoint gridLeft = StrGrd1->mapTo(this, QPoint(0, 0));
    left = gridLeft.x() + StrGrd1->ColWidths(0);
    width = StrGrd1->width() - StrGrd1->ColWidths(0);
    const QRect cell = StrGrd1->visualRect(StrGrd1->model()->index(StrGrd1->Row() - 1, StrGrd1->Col()));
    const int rowBottom = StrGrd1->viewport()->mapTo(this, cell.bottomLeft()).y() + 1;
    top = rowBottom;
    // When the list would pass the window's bottom, it flips above the current row. For example, a
    // window height of 500, a row bottom of 400, a list height of 150 and a cell height of 20 give
    // 550, which is over 500. The top then becomes 230, so the list ends at the top of the row.
    if (top + SpSsTs->height() > height())
        top = rowBottom - SpSsTs->height() - cell.height();
    SpSsTs->setOwnered(StrGrd1);
    return true;
}

// --- keys

bool TFrmSonHuoDanXinXi::gridKey(QKeyEvent *key, QWidget *target)
{
    if (DropDownKey(key))
        return true;
    // Up and Down belong to the drop-down: without one (and always in view mode)
    // they leave the grid where it is, so a slip of the finger never moves the
    // typing to another line.
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
        return true;
    if (isEnter(key) && !(key->modifiers() & Qt::ControlModifier)) {
        if (SpSsTs->isVisible() && SpSsTs->currentRow() >= 0) {
            SangPinZiDonSangPin();
            return true;
        }
        SpSsTs->hide();   // nothing to take: Enter acts as without the list
        if (DanJuXianShiFangShi != ChaKan && StrGrd1->Col() == colOf(kSpmc)
            && cellText(StrGrd1->Col(), StrGrd1->Row()).trimmed().isEmpty()) {
            XuanZeSangPin();
            return true;
        }
        // Enter moves on as Tab does
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &tab);
        return true;
    }
    // Typing keys schedule a product suggestion refresh and still reach the editor, because false
    // is returned.
    if (editsText(key))
        PostSangPinTiShi();
    return false;
}

// Enter in an empty partner edit opens that edit's chooser, and Enter with text takes the
// suggestion or keeps the typed text. Typing keys first record which edit the list serves, then
// schedule a refresh and pass on.
bool TFrmSonHuoDanXinXi::partnerEditKey(QKeyEvent *key, QLineEdit *edit)
{
    if (DropDownKey(key))
        return true;
    if (isEnter(key)) {
        if (edit->text().trimmed().isEmpty()) {
            if (edit == EdtWangLaiDanWei)
                XuanZeKeHu();
            else
                XuanZeCenYunDanWei();
        } else {
            takePartner(edit);
        }
        return true;
    }
    if (editsText(key)) {
        m_partnerFor = edit == EdtWangLaiDanWei ? 1 : 2;
        PostWangLaiDanWeiTiShi();
    }
    return false;
}

bool TFrmSonHuoDanXinXi::eventFilter(QObject *watched, QEvent *event)
{
    // Newly polished child widgets, such as cell editors and suggestion lists, receive the filter
    // here.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            FilterOwnControls(child);
        return false;
    }
    if (watched == StrGrd1->viewport() && event->type() == QEvent::MouseButtonPress) {
        // a right click selects the cell first, so the context menu acts on it
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::RightButton) {
            // Only cells right of column 0 are selected. The row and column here are model
            // coordinates, as setCurrentCell takes them.
            const QModelIndex i = StrGrd1->indexAt(m->position().toPoint());
            if (i.isValid() && i.column() > 0)
                StrGrd1->setCurrentCell(i.row(), i.column());
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key ignored by a child travels up to its parents, which also carry this filter. Requiring
    // the focused widget makes each key be handled once.
    auto *target = qobject_cast<QWidget *>(watched);
    // Each key once: where it is first delivered, the focused control of this window.
    if (!target || !isAncestorOf(target) || target != target->window()->focusWidget() || !isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (target == StrGrd1 || StrGrd1->isAncestorOf(target))
        return gridKey(key, target);
    if (target == EdtWangLaiDanWei || target == EdtCenYunDanWei)
        return partnerEditKey(key, static_cast<QLineEdit *>(target));
    if (target == EdtJinSouRen && isEnter(key)) {
        if (EdtJinSouRen->text().trimmed().isEmpty())
            XuanZeJinSouRen();
        else
            focusNextChild();
        return true;
    }
    // Any other control passes keys to a visible drop-down, so it can still be steered from there.
    if (WldwSsTs->isVisible() || SpSsTs->isVisible())
        return DropDownKey(key);
    return false;
}

// --- checks and statements

bool TFrmSonHuoDanXinXi::BeforeSaveCheck()
{
    // The order matters: the editor is committed, texts are trimmed and amounts recomputed before
    // anything is checked.
    closeCellEditor();
    TrimFormTexts(pnl3);
    JiSuanJinE();
    // Only plain spaces are removed, wherever they are: "SH 001" becomes "SH001".
    EdtDjbh->setText(EdtDjbh->text().remove(u' '));
    for (int r = 1; r < StrGrd1->RowCount(); ++r)
        for (int c = 1; c < StrGrd1->ColCount(); ++c)
            StrGrd1->setCells(c, r, StrGrd1->Cells(c, r).trimmed());
    if (EdtDjbh->text().isEmpty()) {
        ShowPrompt(QStringLiteral("单据编号不能为空！"));
        return false;
    }
    // before the checks below create an employee, a partner or a product: a figure
    // outside the money range or a text longer than its column is refused by name
    for (const QString &refusal : {FanWeiJuJue(), ShdSql::ChangDuJuJue(header(), lines())}) {
        if (!refusal.isEmpty()) {
            ShowPrompt(refusal);
            return false;
        }
    }
    if (EdtJinSouRen->text().isEmpty()) {
        ShowPrompt(QStringLiteral("经手人不能为空！"));
        return false;
    }
    JianCaJinSouRen(EdtJinSouRen);
    if (EdtWangLaiDanWei->text().isEmpty()) {
        ShowPrompt(QStringLiteral("客户名称不能为空！"));
        return false;
    }
    TWldwInfo customer{EdtWangLaiDanWei->text(), QString(), EdtDuiFangDiZhi->text(), EdtDuiFangDianHua->text(),
                       EdtDuiFangLianXiRen->text()};
    // The customer check gets the receiver address, phone and contact too. The carrier is checked
    // only when logistics is on. The product check over the grid gives the final result.
    JianCaWangLaiDanWei(customer, QStringLiteral("客户资料"));
    if (ChkWuLiuXinXi->isChecked()) {
        if (EdtCenYunDanWei->text().isEmpty()) {
            ShowPrompt(QStringLiteral("使用物流信息为勾选状态，则承运单位一栏不能为空！"));
            return false;
        }
        TWldwInfo carrier{EdtCenYunDanWei->text(), QString(), QString(), EdtCenYunDianHua->text(),
                          EdtCenYunRen->text()};
        JianCaWangLaiDanWei(carrier, QStringLiteral("承运单位"));
    }
    return JianCaSangPin(StrGrd1);
}

// Collects each named line's grid row, price, quantity and amount texts, skipping unnamed lines.
// With no product name column, no lines are collected. The freight, received and discount fields
// are checked by name, and the discount is passed once more on its own.
QString TFrmSonHuoDanXinXi::FanWeiJuJue() const
{
    const int cName = colOf(kSpmc), cDj = colOf(kDj), cSl = colOf(kSl), cJe = colOf(kJe);
    QList<JinE::HangShuZhi> lines;
    for (int r = 1; cName >= 0 && r < StrGrd1->RowCount(); ++r) {
        if (StrGrd1->Cells(cName, r).isEmpty())
            continue;
        const auto cell = [&](int c) { return c < 0 ? QString() : StrGrd1->Cells(c, r); };
        lines.append({r, cell(cDj), cell(cSl), cell(cJe)});
    }
    return JinE::FanWeiJuJue(lines,
                             {{QStringLiteral("运费"), EdtYuSuFeiYon->text()},
                              {QStringLiteral("本单已收"), EdtYiSouJinE->text()},
                              {QStringLiteral("优惠金额"), EdtYouHuiJinE->text()}},
                             EdtYouHuiJinE->text());
}

// Copies the window's fields into the header struct. The money texts are parsed with JinE::DuShu,
// and the receivable field is not copied.
ShdSql::TShdZhuBiao TFrmSonHuoDanXinXi::header() const
{
    ShdSql::TShdZhuBiao z;
    z.djbh = EdtDjbh->text();
    z.ddh = EdtDinDanHao->text();
    z.wldw = EdtWangLaiDanWei->text();
    z.dflxr = EdtDuiFangLianXiRen->text();
    z.dfdh = EdtDuiFangDianHua->text();
    z.dfdz = EdtDuiFangDiZhi->text();
    z.jsr = EdtJinSouRen->text();
    z.cydw = EdtCenYunDanWei->text();
    z.cyr = EdtCenYunRen->text();
    z.cydh = EdtCenYunDianHua->text();
    z.ydhm = EdtYunDanHao->text();
    z.fphm = EdtFaPiaoHaoMa->text();
    z.bz = EdtBeiZu->text();
    z.yf = JinE::DuShu(EdtYuSuFeiYon->text());
    z.djje = JinE::DuShu(EdtDanJuJinE->text());
    z.yjje = JinE::DuShu(EdtYiSouJinE->text());
    z.yhje = JinE::DuShu(EdtYouHuiJinE->text());
    z.ywrq = dtpYeWuRiQi->date();
    z.wldwxx = chkWangLaiDanWei->isChecked();
    z.wlxx = ChkWuLiuXinXi->isChecked();
    return z;
}

// Keeps the grid columns known to Cbzd in grid order, with every grid row, empty ones included.
// spmcColumn indexes this kept list, not the grid. For example, if grid column 2 is unknown and
// product name is grid column 3, the kept columns come from 1, 3 and 4, and spmcColumn is 1.
ShdSql::TShdMingXi TFrmSonHuoDanXinXi::lines() const
{
    ShdSql::TShdMingXi mx;
    QList<int> gridCols;
    for (int c = 1; c < StrGrd1->ColCount(); ++c) {
        const int k = Cbzd.IndexOfCxXsm(StrGrd1->Cells(c, 0));
        if (k < 0)
            continue;
        if (StrGrd1->Cells(c, 0) == kSpmc)
            mx.spmcColumn = int(mx.columns.size());
        mx.columns << Cbzd.ColInfos.at(k);
        gridCols << c;
    }
    for (int r = 1; r < StrGrd1->RowCount(); ++r) {
        QStringList cells;
        for (int c : gridCols)
            cells << StrGrd1->Cells(c, r);
        mx.rows << cells;
    }
    return mx;
}

void TFrmSonHuoDanXinXi::SetSaveSql(QStringList &sqls)
{
    const ShdSql::TShdMingXi mx = lines();
    if (mx.spmcColumn < 0) {
        // Without the product column no line could be written: a note must not be
        // stored with part of its lines.
        ShowPrompt(QStringLiteral("设置sql语句失败！") + QStringLiteral("表格中没有商品名称列"));
        // An empty list leaves no statement to run.
        sqls.clear();
        return;
    }
    // Adding mode gives the insert. Any other mode updates the note fLSH, with the current user as
    // operator and the money decimals.
    sqls = ShdSql::SetSaveSql(DanJuXianShiFangShi == TianJia, header(), mx, fLSH, CurrentUser.Name,
                              XtszInfo.JinEXiaoSu);
}

void TFrmSonHuoDanXinXi::SetSelfReadOnly()
{
    // On top of the base's read-only state, grid editing and the context menu are turned off.
    TFrmDanJuXinXiBase::SetSelfReadOnly();
    StrGrd1->setGoEditing(false);
    StrGrd1->setContextMenuPolicy(Qt::NoContextMenu);
}

void TFrmSonHuoDanXinXi::DelSelfText()
{
    // The price mode is kept across the base's clearing.
    const int price = CbbZiDonDanJia->currentIndex();
    TFrmDanJuXinXiBase::DelSelfText();
    CbbZiDonDanJia->setCurrentIndex(price);
    closeCellEditor();
    // After the grid is cleared, the money fields go back to "0", the handler to the current user,
    // and the totals are recomputed.
    StrGrd1->DelContent();
    for (QLineEdit *e : {EdtYuSuFeiYon, EdtYouHuiJinE, EdtYiSouJinE})
        e->setText(QStringLiteral("0"));
    EdtJinSouRen->setText(CurrentUser.Name);
    JiSuanJinE();
    EdtWangLaiDanWei->setFocus();
}

void TFrmSonHuoDanXinXi::FormClose()
{
    // The grid's column order and widths go into Cbzd before the base closes. The other settings
    // are written for ChuShiUi to read back.
    SetColSortAndWidthFromStrGrd(Cbzd, StrGrd1);
    TFrmDanJuXinXiBase::FormClose();
    IniWriteBool(QStringLiteral("ChkWldwChecked"), sName, chkWangLaiDanWei->isChecked(), ZtInfo.IniFile);
    IniWriteBool(QStringLiteral("ChkWuLiuXinxiChecked"), sName, ChkWuLiuXinXi->isChecked(), ZtInfo.IniFile);
    IniWriteInt(QStringLiteral("StrGrd1RowCount"), sName, StrGrd1->RowCount(), ZtInfo.IniFile);
    IniWriteInt(QStringLiteral("CbbZiDonDanJia"), sName, CbbZiDonDanJia->currentIndex(), ZtInfo.IniFile);
}

// --- opening

void OpenSonHuoDanXinXi(XianShiFangShi mode, const QString &lsh, quintptr opener, QWidget *parent)
{
    // The factory sets the mode, the note's serial key and the opener before it returns the new
    // window.
    TFrmZuCuangKou::OpenDialogOrTab(
        [mode, lsh, opener](QWidget *p) -> TFrmBase * {
            auto *w = new TFrmSonHuoDanXinXi(p);
            w->DanJuXianShiFangShi = mode;
            w->fLSH = lsh;
            w->CmdFormHwnd = opener;
            return w;
        },
        SonHuoDanGuanLiPeiZhi().xinXiName(), parent);
}

void XinZenSonHuoDan(QWidget *parent)
{
    // Adding needs the add permission of the delivery note configuration. Without it, a prompt
    // names the missing permission and nothing opens.
    const Qx add = SonHuoDanGuanLiPeiZhi().DjTjQx;
    if (!CurrentUser.GetQuanXian(add)) {
        ShowPrompt(QStringLiteral("该操作需要“") + QuanXianMinCen(add) + QStringLiteral("”权限"));
        return;
    }
    OpenSonHuoDanXinXi(XianShiFangShi::TianJia, QString(), 0, parent);
}

void RegisterSonHuoDanMenu()
{
    // The menu item opens an empty note in adding mode. The management window's opener routes
    // viewing, adding and editing through OpenSonHuoDanXinXi.
    TFrmZuCuangKou::setWindowFactory(
        CaiDanXiang::XinZengSonHuoDan,
        [](QWidget *p) -> TFrmBase * {
            auto *w = new TFrmSonHuoDanXinXi(p);
            w->DanJuXianShiFangShi = XianShiFangShi::TianJia;
            return w;
        },
        SonHuoDanGuanLiPeiZhi().xinXiName());
    // the management window opens its notes here for viewing, adding and editing
    SetDanJuXinXiOpener(SonHuoDanGuanLiPeiZhi(),
                        [](const TDanJuGuanLiPeiZhi &, XianShiFangShi mode, const QString &lsh, quintptr cmdFormHwnd,
                           QWidget *parent) { OpenSonHuoDanXinXi(mode, lsh, cmdFormHwnd, parent); });
}

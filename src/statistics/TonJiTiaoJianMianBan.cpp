/*
 * Builds and runs the condition panel of the statistics windows. The constructor lays out four
 * areas: the date range with its shortcut list, the settlement and audit state, the customer and
 * handler groups built by minChenZu, and the product group built by sangPinZu. Every tick box and
 * radio is wired to SheZhiKeYon, which recomputes which controls are enabled. The date edits snap
 * through qiRiLiKai and zhiRiLiKai, with m_snapping guarding against re-entry. Callers set the
 * view's date kind with SetRiQiLei and hide areas with YinCangMianBan, then read everything back
 * with DuQu when "生成报表" emits shenCheng.
 */
#include "TonJiTiaoJianMianBan.h"

#include "AppState.h"
#include "DaYinPeiZhi.h"
#include "DialogSeam.h"
#include "FenLeiXuanZe.h"
#include "JiBenZiLiaoGuanLiBase.h"
#include "My_DlgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Relation drop-down shared by every name, product and category row, preset to "等于"; the
// accessible name lets tests and screen readers tell the rows apart.
QComboBox *relationList(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->addItems(TonJi::GuanXiXiang());
    c->setCurrentText(QStringLiteral("等于"));
    c->setAccessibleName(name);
    return c;
}

QLineEdit *box(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setAccessibleName(name);
    return e;
}

// Narrow ">" button that opens a picker; each group has one for names and one for categories.
QPushButton *picker(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(QStringLiteral(">"), parent);
    b->setAccessibleName(name);
    b->setFixedWidth(24);
    return b;
}

}   // namespace

TFraTonJiTiaoJian::TFraTonJiTiaoJian(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);

    auto *dates = new QGroupBox(QStringLiteral("业务日期"), this);
    auto *df = new QFormLayout(dates);
    // Shortcut list for the date range; it is filled only after the rest of the panel exists, so
    // the fill below does not fire ApplyKuaiJie early.
    cbb3 = new QComboBox(dates);
    cbb3->setAccessibleName(QStringLiteral("日期范围"));
    cbb3->setMaxVisibleItems(12);
    dtpQ = new QDateEdit(dates);
    dtpZ = new QDateEdit(dates);
    for (QDateEdit *d : {dtpQ, dtpZ}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    df->addRow(cbb3);
    df->addRow(QStringLiteral("起日"), dtpQ);
    df->addRow(QStringLiteral("止日"), dtpZ);
    lay->addWidget(dates);

    BoxZuangTai = new QGroupBox(this);
    auto *sg = new QGridLayout(BoxZuangTai);
    ChkZangKuan = new QCheckBox(QStringLiteral("账款状态"), BoxZuangTai);
    CbbZangKuan = new QComboBox(BoxZuangTai);
    CbbZangKuan->addItems({QStringLiteral("已结清"), QStringLiteral("未结清")});
    CbbZangKuan->setAccessibleName(QStringLiteral("账款状态选择"));
    ChkSenHe = new QCheckBox(QStringLiteral("审核状态"), BoxZuangTai);
    CbbSenHe = new QComboBox(BoxZuangTai);
    CbbSenHe->addItems({QStringLiteral("已审核"), QStringLiteral("未审核")});
    CbbSenHe->setAccessibleName(QStringLiteral("审核状态选择"));
    sg->addWidget(ChkZangKuan, 0, 0);
    sg->addWidget(CbbZangKuan, 0, 1);
    sg->addWidget(ChkSenHe, 1, 0);
    sg->addWidget(CbbSenHe, 1, 1);
    lay->addWidget(BoxZuangTai);

    lay->addWidget(
        minChenZu(WangLai, QStringLiteral("客户信息"), QStringLiteral("客户名称"), QStringLiteral("客户分类")));
    lay->addWidget(
        minChenZu(JinSouRen, QStringLiteral("经手人"), QStringLiteral("员工姓名"), QStringLiteral("员工分类")));
    lay->addWidget(sangPinZu());

    BtnShenCheng = new QPushButton(QStringLiteral("生成报表"), this);
    lay->addWidget(BtnShenCheng);
    lay->addStretch(1);
    setMinimumWidth(200);

    // Items are added before the currentTextChanged connection below, so filling the list triggers
    // nothing; ApplyKuaiJie is called once explicitly at the end instead. m_lei still holds its
    // default kind here until SetRiQiLei replaces it.
    cbb3->addItems(TonJi::RiQiKuaiJieXiang(m_lei));
    cbb3->setCurrentText(TonJi::MoRenKuaiJie(m_lei));
    connect(cbb3, &QComboBox::currentTextChanged, this, &TFraTonJiTiaoJian::ApplyKuaiJie);
    connect(dtpQ, &QDateEdit::editingFinished, this, &TFraTonJiTiaoJian::qiRiLiKai);
    connect(dtpZ, &QDateEdit::editingFinished, this, &TFraTonJiTiaoJian::zhiRiLiKai);
    // Snapping on every date change is optional per view; ApplyKuaiJie and the snap methods set
    // m_snapping, so the dates they set themselves are not snapped again.
    for (QDateEdit *d : {dtpQ, dtpZ})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (m_snapOnChange) {
                qiRiLiKai();
                zhiRiLiKai();
            }
        });
    // Every control that changes what is enabled triggers a full recompute rather than a per-group
    // update; setChecked calls made elsewhere, such as in the pickers and YinCangMianBan, also
    // pass through here.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             ChkZangKuan, ChkSenHe, WangLai.chk, WangLai.rbMin, WangLai.rbFl, JinSouRen.chk, JinSouRen.rbMin,
             JinSouRen.rbFl, SangPin.chk, SangPin.rbMin, SangPin.rbFl, ChkPinMin, ChkXinHao})
        connect(b, &QAbstractButton::toggled, this, &TFraTonJiTiaoJian::SheZhiKeYon);
    for (MinChenZu *g : {&WangLai, &JinSouRen, &SangPin}) {
        // btnMin is checked because the group struct allows it to be null, although both builders
        // create it.
        if (g->btnMin)
            connect(g->btnMin, &QPushButton::clicked, this, [this, g] { XuanZeMinChen(*g); });
        connect(g->btnFl, &QPushButton::clicked, this, [this, g] { XuanZeFenLei(*g); });
    }
    connect(BtnShenCheng, &QPushButton::clicked, this, &TFraTonJiTiaoJian::shenCheng);
    // Sets the dates from the default shortcut, then sets the initial enabled state, once all the
    // connections exist.
    ApplyKuaiJie();
    SheZhiKeYon();
}

// Fills g with a customer or handler group: tick box, name/category radios, name relation and text
// with picker, a category relation and a read-only category path with picker, and "含子分类". The name
// radio starts checked, so an enabled group filters by name until the user switches.
QGroupBox *TFraTonJiTiaoJian::minChenZu(MinChenZu &g, const QString &title, const QString &nameRadio,
                                        const QString &catRadio)
{
    g.box = new QGroupBox(this);
    auto *grid = new QGridLayout(g.box);
    g.chk = new QCheckBox(title, g.box);
    g.rbMin = new QRadioButton(nameRadio, g.box);
    g.rbFl = new QRadioButton(catRadio, g.box);
    g.rbMin->setChecked(true);
    g.gx = relationList(g.box, nameRadio + QStringLiteral("关系"));
    g.min = box(g.box, nameRadio);
    g.btnMin = picker(g.box, QStringLiteral("选择") + nameRadio);
    g.flGx = relationList(g.box, catRadio + QStringLiteral("关系"));
    g.fl = box(g.box, catRadio);
    // The category path is only ever filled by XuanZeFenLei, which also stores the hidden code and
    // list; typing into it would leave those out of step.
    g.fl->setReadOnly(true);
    g.btnFl = picker(g.box, QStringLiteral("选择") + catRadio);
    g.hanZi = new QCheckBox(QStringLiteral("含子分类"), g.box);
    grid->addWidget(g.chk, 0, 0, 1, 3);
    grid->addWidget(g.rbMin, 1, 0);
    grid->addWidget(g.gx, 1, 1, 1, 2);
    grid->addWidget(g.min, 2, 0, 1, 2);
    grid->addWidget(g.btnMin, 2, 2);
    grid->addWidget(g.rbFl, 3, 0);
    grid->addWidget(g.flGx, 3, 1, 1, 2);
    grid->addWidget(g.fl, 4, 0, 1, 2);
    grid->addWidget(g.btnFl, 4, 2);
    grid->addWidget(g.hanZi, 5, 0, 1, 3);
    return g.box;
}

// Product group: unlike minChenZu it leaves g.gx and g.min null and puts separate 品名 and 型号 rows,
// each with its own tick box and relation, under the "商品" radio. SheZhiKeYon and DuQu test for
// those null members.
QGroupBox *TFraTonJiTiaoJian::sangPinZu()
{
    MinChenZu &g = SangPin;
    g.box = new QGroupBox(this);
    auto *grid = new QGridLayout(g.box);
    g.chk = new QCheckBox(QStringLiteral("商品资料"), g.box);
    g.rbMin = new QRadioButton(QStringLiteral("商品"), g.box);
    g.rbFl = new QRadioButton(QStringLiteral("商品分类"), g.box);
    g.rbMin->setChecked(true);
    g.btnMin = picker(g.box, QStringLiteral("选择商品"));
    ChkPinMin = new QCheckBox(QStringLiteral("品名"), g.box);
    CbbPinMinGx = relationList(g.box, QStringLiteral("品名关系"));
    EdtPinMin = box(g.box, QStringLiteral("品名"));
    ChkXinHao = new QCheckBox(QStringLiteral("型号"), g.box);
    CbbXinHaoGx = relationList(g.box, QStringLiteral("型号关系"));
    EdtXinHao = box(g.box, QStringLiteral("型号"));
    g.flGx = relationList(g.box, QStringLiteral("商品分类关系"));
    g.fl = box(g.box, QStringLiteral("商品分类"));
    g.fl->setReadOnly(true);
    g.btnFl = picker(g.box, QStringLiteral("选择商品分类"));
    g.hanZi = new QCheckBox(QStringLiteral("含子分类"), g.box);
    grid->addWidget(g.chk, 0, 0, 1, 3);
    grid->addWidget(g.rbMin, 1, 0);
    grid->addWidget(g.btnMin, 1, 2);
    grid->addWidget(ChkPinMin, 2, 0);
    grid->addWidget(CbbPinMinGx, 2, 1, 1, 2);
    grid->addWidget(EdtPinMin, 3, 0, 1, 3);
    grid->addWidget(ChkXinHao, 4, 0);
    grid->addWidget(CbbXinHaoGx, 4, 1, 1, 2);
    grid->addWidget(EdtXinHao, 5, 0, 1, 3);
    grid->addWidget(g.rbFl, 6, 0);
    grid->addWidget(g.flGx, 6, 1, 1, 2);
    grid->addWidget(g.fl, 7, 0, 1, 2);
    grid->addWidget(g.btnFl, 7, 2);
    grid->addWidget(g.hanZi, 8, 0, 1, 3);
    return g.box;
}

// Switches the shortcut list to a view's date kind. The signal blocker keeps clear, addItems and
// setCurrentText from calling ApplyKuaiJie with transient texts; the dates are then set once from
// the chosen entry.
void TFraTonJiTiaoJian::SetRiQiLei(TonJi::RiQiLei lei, const QString &firstEntry, bool snapOnChange)
{
    m_lei = lei;
    m_snapOnChange = snapOnChange;
    const QSignalBlocker block(cbb3);
    cbb3->clear();
    cbb3->addItems(TonJi::RiQiKuaiJieXiang(lei));
    cbb3->setCurrentText(firstEntry);
    ApplyKuaiJie();
}

void TFraTonJiTiaoJian::ApplyKuaiJie()
{
    // An empty result leaves both dates as they were, for example when the current text is not a
    // shortcut of m_lei.
    const auto r = TonJi::RiQiKuaiJie(m_lei, cbb3->currentText(), QDate::currentDate());
    if (!r)
        return;
    // Raised so that the dateChanged handlers reach qiRiLiKai and zhiRiLiKai and return at once,
    // keeping the shortcut's dates exactly as computed rather than snapped.
    m_snapping = true;
    dtpQ->setDate(r->qi);
    dtpZ->setDate(r->zhi);
    m_snapping = false;
}

// Aligns the start date for the current date kind with TonJi::QiRiDuiQi when editing ends, or on
// each change if the view asks for it.
void TFraTonJiTiaoJian::qiRiLiKai()
{
    if (m_snapping)
        return;
    // The setDate below fires dateChanged again; the flag makes that nested call return
    // immediately.
    m_snapping = true;
    dtpQ->setDate(TonJi::QiRiDuiQi(m_lei, dtpQ->date()));
    m_snapping = false;
}

// Same as qiRiLiKai for the end date, using TonJi::ZhiRiDuiQi.
void TFraTonJiTiaoJian::zhiRiLiKai()
{
    if (m_snapping)
        return;
    m_snapping = true;
    dtpZ->setDate(TonJi::ZhiRiDuiQi(m_lei, dtpZ->date()));
    m_snapping = false;
}

// panels is a bit set: each pane whose flag is set is hidden and its tick boxes are cleared, so a
// hidden pane can never contribute a condition. For example, tjWangLai|tjSangPin hides the
// customer and product boxes and leaves the status and handler boxes shown. A pane whose flag is
// clear is shown again, with its tick boxes left as they are.
void TFraTonJiTiaoJian::YinCangMianBan(unsigned panels)
{
    m_hidden = panels;
    struct Pane {
        unsigned flag;
        QWidget *box;
        QList<QCheckBox *> checks;
    };
    const Pane panes[] = {{tjZuangTai, BoxZuangTai, {ChkZangKuan, ChkSenHe}},
                          {tjWangLai, WangLai.box, {WangLai.chk}},
                          {tjJinSouRen, JinSouRen.box, {JinSouRen.chk}},
                          {tjSangPin, SangPin.box, {SangPin.chk}}};
    for (const Pane &p : panes) {
        const bool hide = panels & p.flag;
        p.box->setVisible(!hide);
        if (hide)
            for (QCheckBox *c : p.checks)
                c->setChecked(false);
    }
    // Runs even when no tick box changed state and so no toggled signal fired.
    SheZhiKeYon();
}

// Rules: a drop-down is enabled only while its tick box is ticked; within a group the radios
// follow the group's tick box, the name controls follow the name radio and the category controls
// follow the category radio. The category relation stays disabled in every case.
void TFraTonJiTiaoJian::SheZhiKeYon()
{
    CbbZangKuan->setEnabled(ChkZangKuan->isChecked());
    CbbSenHe->setEnabled(ChkSenHe->isChecked());
    for (MinChenZu *g : {&WangLai, &JinSouRen, &SangPin}) {
        const bool on = g->chk->isChecked();
        const bool byName = on && g->rbMin->isChecked();
        const bool byCat = on && g->rbFl->isChecked();
        g->rbMin->setEnabled(on);
        g->rbFl->setEnabled(on);
        if (g->gx)
            g->gx->setEnabled(byName);
        if (g->min)
            g->min->setEnabled(byName);
        // The product picker stays usable under either radio while the group is ticked, whereas
        // the customer and handler pickers need the name radio.
        g->btnMin->setEnabled(g == &SangPin ? on : byName);
        g->flGx->setEnabled(false);
        g->fl->setEnabled(byCat);
        g->btnFl->setEnabled(byCat);
        g->hanZi->setEnabled(byCat);
    }
    // The 品名 and 型号 rows depend on the product group being ticked with "商品" chosen, and each edit
    // and relation also needs its own tick box.
    const bool byProduct = SangPin.chk->isChecked() && SangPin.rbMin->isChecked();
    ChkPinMin->setEnabled(byProduct);
    ChkXinHao->setEnabled(byProduct);
    CbbPinMinGx->setEnabled(byProduct && ChkPinMin->isChecked());
    EdtPinMin->setEnabled(byProduct && ChkPinMin->isChecked());
    CbbXinHaoGx->setEnabled(byProduct && ChkXinHao->isChecked());
    EdtXinHao->setEnabled(byProduct && ChkXinHao->isChecked());
}

TTonJiTiaoJian TFraTonJiTiaoJian::DuQu()
{
    // Trims every line edit under the panel that is not read-only, so the shown text matches what
    // is read; read-only category paths are left untouched.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (!e->isReadOnly() && e->text() != e->text().trimmed())
            e->setText(e->text().trimmed());
    TTonJiTiaoJian c;
    c.qiRi = dtpQ->date();
    c.zhiRi = dtpZ->date();
    c.zangKuanOn = ChkZangKuan->isChecked();
    c.zangKuan = CbbZangKuan->currentText();
    c.senHeOn = ChkSenHe->isChecked();
    c.senHe = CbbSenHe->currentText();
    // Packs one group into a TMinChenTiaoJian: the relation and name are empty for the product
    // group, whose gx and min are null, and the category code and subtree list come from the
    // hidden fields set by XuanZeFenLei.
    auto read = [](const MinChenZu &g) {
        return TMinChenTiaoJian{g.chk->isChecked(),
                                g.rbMin->isChecked(),
                                g.gx ? g.gx->currentText() : QString(),
                                g.min ? g.min->text() : QString(),
                                g.fl->text(),
                                g.code,
                                g.list,
                                g.hanZi->isChecked()};
    };
    c.wangLai = read(WangLai);
    c.jinSouRen = read(JinSouRen);
    // Products are read through the same lambda, then its fields are copied into c.sangPin and
    // joined with the 品名 and 型号 rows, which the lambda does not see.
    const TMinChenTiaoJian sp = read(SangPin);
    c.sangPin.on = sp.on;
    c.sangPin.byProduct = sp.byName;
    c.sangPin.pinMinOn = ChkPinMin->isChecked();
    c.sangPin.pinMinRelation = CbbPinMinGx->currentText();
    c.sangPin.pinMin = EdtPinMin->text();
    c.sangPin.xinHaoOn = ChkXinHao->isChecked();
    c.sangPin.xinHaoRelation = CbbXinHaoGx->currentText();
    c.sangPin.xinHao = EdtXinHao->text();
    c.sangPin.categoryPath = sp.categoryPath;
    c.sangPin.categoryCode = sp.categoryCode;
    c.sangPin.categoryList = sp.categoryList;
    c.sangPin.withSub = sp.withSub;
    // Tells the condition builder which panes the view hides, from the bits last given to
    // YinCangMianBan.
    c.statusShown = !(m_hidden & tjZuangTai);
    c.wangLaiShown = !(m_hidden & tjWangLai);
    c.jinSouRenShown = !(m_hidden & tjJinSouRen);
    c.sangPinShown = !(m_hidden & tjSangPin);
    return c;
}

// The group is identified by its address: customer and handler pickers return one field, a name,
// while the product picker returns the product name and the model as two values.
void TFraTonJiTiaoJian::XuanZeMinChen(MinChenZu &g)
{
    const JbzlLei lei = &g == &WangLai ? JbzlLei::WangLaiDanWei
        : &g == &JinSouRen             ? JbzlLei::YuanGon
                                       : JbzlLei::SangPin;
    const QStringList fields = lei == JbzlLei::WangLaiDanWei ? QStringList{QStringLiteral("dwmc")}
        : lei == JbzlLei::YuanGon                            ? QStringList{QStringLiteral("ygxm")}
                                                             : QStringList{QStringLiteral("spmc"), QStringLiteral("xhgg")};
    const QVariantList chosen = XuanZeZiLiao(lei, fields, window());
    // An empty list is treated as a cancelled picker and leaves every field as it was.
    if (chosen.isEmpty())
        return;
    if (lei != JbzlLei::SangPin) {
        g.min->setText(chosen.first().toString());
    } else {
        EdtPinMin->setText(chosen.at(0).toString());
        EdtXinHao->setText(chosen.at(1).toString());
        // Ticking 品名 and 型号 emits toggled, so SheZhiKeYon enables the rows just filled; both
        // relations are reset to "等于" to match the exact values picked.
        ChkPinMin->setChecked(true);
        ChkXinHao->setChecked(true);
        CbbPinMinGx->setCurrentText(QStringLiteral("等于"));
        CbbXinHaoGx->setCurrentText(QStringLiteral("等于"));
    }
}

// Picks the category table by group, passes the group's current code along with it, and on a
// choice stores the path shown plus the hidden code and subtree list that DuQu reads. A cancelled
// picker changes nothing.
void TFraTonJiTiaoJian::XuanZeFenLei(MinChenZu &g)
{
    const QString flTb = &g == &WangLai ? QStringLiteral("wldwfl")
        : &g == &JinSouRen               ? QStringLiteral("ygfl")
                                         : QStringLiteral("spfl");
    const std::optional<TTiaoJianFenLei> chosen = XuanZeTiaoJianFenLei(flTb, g.code, window());
    if (!chosen)
        return;
    g.fl->setText(chosen->path);
    g.code = chosen->code;
    g.list = chosen->list;
}

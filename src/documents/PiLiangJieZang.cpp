#include "PiLiangJieZang.h"

#include "Clock.h"
#include "DialogSeam.h"
#include "JiBenZiLiaoGuanLiBase.h"
#include "My_DlgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPushButton *pickButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(QStringLiteral(">>"), parent);
    b->setAutoDefault(false);
    b->setFixedWidth(32);
    b->setAccessibleName(name);
    return b;
}

}   // namespace

TFrmPiLiangJieZang::TFrmPiLiangJieZang(QWidget *parent) : TFrmBase(parent)
{
    setWindowTitle(QStringLiteral("单据批量结账"));
    auto *main = new QVBoxLayout(this);
    rb1 = new QRadioButton(QStringLiteral("按单据编号结账（输入要结账的单据编号，多个编号请以单个空格分隔）"), this);
    EdtDanJuBianHao = new QLineEdit(this);
    EdtDanJuBianHao->setAccessibleName(QStringLiteral("单据编号"));
    rb2 = new QRadioButton(QStringLiteral("按客户名和时间段结账"), this);
    auto *modes = new QButtonGroup(this);
    modes->addButton(rb1);
    modes->addButton(rb2);
    rb2->setChecked(true);
    main->addWidget(rb1);
    main->addWidget(EdtDanJuBianHao);
    main->addWidget(rb2);

    auto *grid = new QGridLayout;
    main->addLayout(grid);
    chkKeHu = new QCheckBox(QStringLiteral("客户名称"), this);
    chkKeHu->setChecked(true);
    EdtKeHuMin = new QLineEdit(this);
    EdtKeHuMin->setAccessibleName(QStringLiteral("客户名称"));
    BtnKeHu = pickButton(this, QStringLiteral("选择客户"));
    chkJinSouRen = new QCheckBox(QStringLiteral("经手人"), this);
    EdtJinSouRen = new QLineEdit(this);
    EdtJinSouRen->setAccessibleName(QStringLiteral("经手人"));
    BtnJinSouRen = pickButton(this, QStringLiteral("选择经手人"));
    grid->addWidget(chkKeHu, 0, 0);
    grid->addWidget(EdtKeHuMin, 0, 1);
    grid->addWidget(BtnKeHu, 0, 2);
    grid->addWidget(chkJinSouRen, 1, 0);
    grid->addWidget(EdtJinSouRen, 1, 1);
    grid->addWidget(BtnJinSouRen, 1, 2);

    auto *range = new QGroupBox(QStringLiteral("业务日期范围"), this);
    auto *rl = new QHBoxLayout(range);
    cbb3 = new QComboBox(range);
    cbb3->setAccessibleName(QStringLiteral("日期范围"));
    cbb3->addItems({QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本月"), QStringLiteral("上月"),
                    QStringLiteral("本周"), QStringLiteral("上周"), QStringLiteral("今年"), QStringLiteral("去年")});
    dtpQ = new QDateEdit(range);
    dtpZ = new QDateEdit(range);
    for (QDateEdit *d : {dtpQ, dtpZ}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto *lq = new QLabel(QStringLiteral("起日"), range);
    auto *lz = new QLabel(QStringLiteral("止日"), range);
    lq->setBuddy(dtpQ);
    lz->setBuddy(dtpZ);
    rl->addWidget(cbb3);
    rl->addWidget(lq);
    rl->addWidget(dtpQ);
    rl->addWidget(lz);
    rl->addWidget(dtpZ);
    main->addWidget(range);
    main->addWidget(new QLabel(QStringLiteral("批量结账将会使所有符合条件的单据的已收金额和应收金额相等。\n"
                                              "此操作仅对未作废的记录有效。"),
                               this));
    auto *buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("按条件结账"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    connect(ok, &QPushButton::clicked, this, &TFrmPiLiangJieZang::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbb3, &QComboBox::currentTextChanged, this, &TFrmPiLiangJieZang::applyShortcut);
    for (QCheckBox *c : {chkKeHu, chkJinSouRen})
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            QLineEdit *edit = c == chkKeHu ? EdtKeHuMin : EdtJinSouRen;
            edit->setText(on ? edit->text().trimmed() : QString());
            enableParts();
        });
    for (QRadioButton *r : {rb1, rb2})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            enableParts();
            focusByMode();
        });
    connect(BtnKeHu, &QPushButton::clicked, this, [this] { choose(true); });
    connect(BtnJinSouRen, &QPushButton::clicked, this, [this] { choose(false); });
    cbb3->setCurrentText(QStringLiteral("上月"));
    applyShortcut();
    enableParts();
}

void TFrmPiLiangJieZang::FormShow()
{
    TFrmBase::FormShow();
    focusByMode();
}

std::pair<QDate, QDate> TFrmPiLiangJieZang::RiQiFanWei(const QString &shortcut, const QDate &today)
{
    // Qt counts Monday 1 … Sunday 7; a week here starts on Sunday.
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    const QDate month(today.year(), today.month(), 1);
    if (shortcut == QStringLiteral("昨天"))
        return {today.addDays(-1), today.addDays(-1)};
    if (shortcut == QStringLiteral("本周"))
        return {sunday, today};
    if (shortcut == QStringLiteral("上周"))
        return {sunday.addDays(-7), sunday.addDays(-1)};
    if (shortcut == QStringLiteral("本月"))
        return {month, today};
    if (shortcut == QStringLiteral("上月"))
        return {month.addMonths(-1), month.addDays(-1)};
    if (shortcut == QStringLiteral("今年"))
        return {QDate(today.year(), 1, 1), today};
    if (shortcut == QStringLiteral("去年"))
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    return {today, today};
}

void TFrmPiLiangJieZang::applyShortcut()
{
    const auto [from, to] = RiQiFanWei(cbb3->currentText(), Now().date());
    dtpQ->setDate(from);
    dtpZ->setDate(to);
}

void TFrmPiLiangJieZang::enableParts()
{
    const bool byCustomer = rb2->isChecked();
    EdtDanJuBianHao->setEnabled(!byCustomer);
    chkKeHu->setEnabled(byCustomer);
    chkJinSouRen->setEnabled(byCustomer);
    EdtKeHuMin->setEnabled(byCustomer && chkKeHu->isChecked());
    BtnKeHu->setEnabled(byCustomer && chkKeHu->isChecked());
    EdtJinSouRen->setEnabled(byCustomer && chkJinSouRen->isChecked());
    BtnJinSouRen->setEnabled(byCustomer && chkJinSouRen->isChecked());
    cbb3->setEnabled(byCustomer);
    dtpQ->setEnabled(byCustomer);
    dtpZ->setEnabled(byCustomer);
}

void TFrmPiLiangJieZang::focusByMode()
{
    (rb1->isChecked() ? EdtDanJuBianHao : EdtKeHuMin)->setFocus();
}

void TFrmPiLiangJieZang::choose(bool keHu)
{
    const QVariantList chosen = XuanZeZiLiao(keHu ? JbzlLei::WangLaiDanWei : JbzlLei::YuanGon,
                                             {keHu ? QStringLiteral("DWMC") : QStringLiteral("YGXM")}, this);
    if (!chosen.isEmpty())
        (keHu ? EdtKeHuMin : EdtJinSouRen)->setText(chosen.first().toString());
}

void TFrmPiLiangJieZang::Confirm()
{
    for (QLineEdit *e : {EdtDanJuBianHao, EdtKeHuMin, EdtJinSouRen})
        e->setText(e->text().trimmed());
    if (rb1->isChecked()) {
        if (EdtDanJuBianHao->text().isEmpty()) {
            ShowPrompt(QStringLiteral("单据编号不能为空！"));
            return;
        }
    } else if (rb2->isChecked()) {
        if (chkKeHu->isChecked() && EdtKeHuMin->text().isEmpty()) {
            ShowPrompt(QStringLiteral("选择了客户，则客户名称不能为空！"));
            return;
        }
        if (chkJinSouRen->isChecked() && EdtJinSouRen->text().isEmpty()) {
            ShowPrompt(QStringLiteral("选择了经手人，则经手人不能为空！"));
            return;
        }
        if (dtpQ->date() > dtpZ->date()) {
            ShowPrompt(QStringLiteral("止日应该大于等于起日！"));
            return;
        }
    } else {
        ShowPrompt(QStringLiteral("请选择一个批量结账方式！"));
        return;
    }
    if (AskYesNo(QStringLiteral(
            "执行此操作后，所有符合条件的单据，已收金额将会被修改为应收金额同等大小，单据状态改为已结清，"
            "此操作不可撤消！！"))
        == Answer::No)
        return;
    SelOk = true;
    accept();
}

DjglSql::TJieZang TFrmPiLiangJieZang::JieZang() const
{
    DjglSql::TJieZang j;
    j.AnBianHao = rb1->isChecked();
    j.BianHao = EdtDanJuBianHao->text();
    j.KeHu = chkKeHu->isChecked();
    j.KeHuMin = EdtKeHuMin->text();
    j.JinSouRen = chkJinSouRen->isChecked();
    j.JinSouRenMin = EdtJinSouRen->text();
    j.Qi = dtpQ->date();
    j.Zhi = dtpZ->date();
    return j;
}

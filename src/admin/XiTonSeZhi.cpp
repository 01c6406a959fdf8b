/*
 * Edits the account set's settings row on three tabs: company details, decimal places and the
 * remember-new switches. The constructor builds every control, then fills them from XtszInfo. 保存
 * reads the controls back with Values over a copy of XtszInfo, shows the trimmed result and stores
 * it through the data service as the xtsz statements. XtszInfo is replaced only when the store
 * succeeds, so a failed save leaves memory unchanged and the dialog open.
 */
#include "XiTonSeZhi.h"

#include "My_DlgBox.h"
#include "SuJuMuKuai.h"
#include "XiTonSeZhiSql.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Adds a captioned line edit whose caption is also its accessible name. QLineEdit cuts a setText
// longer than maxLength, so a stored value over its limit is shortened in the control and saved
// short.
QLineEdit *textRow(QFormLayout *form, const QString &caption, int maxLength)
{
    auto *e = new QLineEdit;
    e->setMaxLength(maxLength);
    e->setAccessibleName(caption);
    form->addRow(caption, e);
    return e;
}

QSpinBox *decimalsRow(QFormLayout *form, const QString &caption)
{
    auto *s = new QSpinBox;
    // Decimal places run from 0 to 4; a stored value outside that range is clamped when the
    // controls are filled.
    s->setRange(0, 4);
    s->setAccessibleName(caption);
    form->addRow(caption, s);
    return s;
}

QCheckBox *switchBox(QVBoxLayout *column, const QString &caption)
{
    auto *c = new QCheckBox(caption);
    c->setAccessibleName(caption);
    column->addWidget(c);
    return c;
}

}   // namespace

TFrmXiTonSeZhi::TFrmXiTonSeZhi(QWidget *parent) : TFrmBase(parent)
{
    sName = QStringLiteral("XiTonSeZhi");
    setWindowTitle(QStringLiteral("系统设置"));
    Pgc = new QTabWidget;

    auto *user = new QWidget;
    auto *group = new QGroupBox(QStringLiteral("使用单位信息"));
    auto *form = new QFormLayout(group);
    EdtGonSiMin = textRow(form, QStringLiteral("公司名称"), 50);
    EdtLianXiRen = textRow(form, QStringLiteral("联系人"), 10);
    EdtDiZhi = textRow(form, QStringLiteral("联系地址"), 60);
    EdtYouBian = textRow(form, QStringLiteral("邮编"), 6);
    EdtDianHua = textRow(form, QStringLiteral("联系电话"), 30);
    EdtCuanZen = textRow(form, QStringLiteral("传真"), 20);
    EdtYouJian = textRow(form, QStringLiteral("电子邮件"), 30);
    EdtWangZan = textRow(form, QStringLiteral("公司网站"), 50);
    (new QVBoxLayout(user))->addWidget(group);
    Pgc->addTab(user, QStringLiteral("用户信息设置"));

    auto *digits = new QWidget;
    auto *digitsLayout = new QVBoxLayout(digits);
    auto *digitsForm = new QFormLayout;
    SpnSuLiang = decimalsRow(digitsForm, QStringLiteral("数量小数位"));
    SpnDanJia = decimalsRow(digitsForm, QStringLiteral("单价小数位"));
    SpnJinE = decimalsRow(digitsForm, QStringLiteral("金额小数位"));
    digitsLayout->addLayout(digitsForm);
    digitsLayout->addWidget(new QLabel(QStringLiteral("1、建议只在账套初建时修改小数位数，如在账套内已有单据记录\n"
                                                      "的情况下修改小数位数，将会影响已存在单据的计算精度。\n"
                                                      "\n"
                                                      "2、本处所设置小数位影响的只是软件内的计算精度，并不影响打\n"
                                                      "印输出时的小数位数，打印输出时的小数位请在打印模板编辑中\n"
                                                      "根据实际需要另行设置。")));
    digitsLayout->addStretch();
    Pgc->addTab(digits, QStringLiteral("数字精度设置"));

    auto *memory = new QWidget;
    auto *memoryLayout = new QVBoxLayout(memory);
    ChkSangPin = switchBox(memoryLayout, QStringLiteral("自动记住新商品"));
    ChkDanWei = switchBox(memoryLayout, QStringLiteral("自动记住新往来单位"));
    ChkYuanGon = switchBox(memoryLayout, QStringLiteral("自动记住新员工"));
    memoryLayout->addStretch();
    Pgc->addTab(memory, QStringLiteral("自动记忆"));

    BtnBaoCun = new QPushButton(QStringLiteral("保存"));
    BtnQuXiao = new QPushButton(QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnBaoCun);
    buttons->addWidget(BtnQuXiao);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pgc);
    layout->addLayout(buttons);
    Pgc->setCurrentIndex(0);
    // FillControls dereferences every control pointer, so it runs only after all three tabs are
    // built.
    FillControls(XtszInfo);

    connect(BtnBaoCun, &QPushButton::clicked, this, &TFrmXiTonSeZhi::SaveSettings);
    connect(BtnQuXiao, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmXiTonSeZhi::FillControls(const TXtszInfo &x)
{
    EdtGonSiMin->setText(x.GonSiMin);
    EdtLianXiRen->setText(x.LianXiRen);
    EdtDiZhi->setText(x.GonSiDiZhi);
    EdtYouBian->setText(x.YouBian);
    EdtDianHua->setText(x.DianHua);
    EdtCuanZen->setText(x.CuanZen);
    EdtYouJian->setText(x.YouJian);
    EdtWangZan->setText(x.WangZan);
    SpnSuLiang->setValue(x.SuLiangXiaoSu);
    SpnDanJia->setValue(x.DanJiaXiaoSu);
    SpnJinE->setValue(x.JinEXiaoSu);
    ChkSangPin->setChecked(x.ZiDonJiXinSangPin);
    ChkDanWei->setChecked(x.ZiDonJiXinDanWei);
    ChkYuanGon->setChecked(x.ZiDonJiXinYuanGon);
}

TXtszInfo TFrmXiTonSeZhi::Values() const
{
    TXtszInfo x = XtszInfo;   // the suggestion settings are not this dialog's
    x.GonSiMin = EdtGonSiMin->text().trimmed();
    x.LianXiRen = EdtLianXiRen->text().trimmed();
    x.GonSiDiZhi = EdtDiZhi->text().trimmed();
    x.YouBian = EdtYouBian->text().trimmed();
    x.DianHua = EdtDianHua->text().trimmed();
    x.CuanZen = EdtCuanZen->text().trimmed();
    x.YouJian = EdtYouJian->text().trimmed();
    x.WangZan = EdtWangZan->text().trimmed();
    x.SuLiangXiaoSu = SpnSuLiang->value();
    x.DanJiaXiaoSu = SpnDanJia->value();
    x.JinEXiaoSu = SpnJinE->value();
    x.ZiDonJiXinSangPin = ChkSangPin->isChecked();
    x.ZiDonJiXinDanWei = ChkDanWei->isChecked();
    x.ZiDonJiXinYuanGon = ChkYuanGon->isChecked();
    return x;
}

bool TFrmXiTonSeZhi::SaveSettings()
{
    const TXtszInfo x = Values();
    FillControls(x);   // the user sees the trimmed texts that were stored
    // The command carries the settings message id. dmExcSql runs the BaoCun statements under the
    // 系统设置 permission with the DuQu query in its list, and reStr receives the failure text.
    TCommandInfo cmd;
    cmd.MessageID = Cmd::XiTonSeZhi;
    QString reStr;
    if (!Dm1->dmExcSql(XiTonSeZhiSql::BaoCun(x), {XiTonSeZhiSql::DuQu()}, reStr, cmd, Qx::XiTonSeZhi)) {
        // On failure the dialog stays open with the trimmed values shown, XtszInfo is untouched,
        // and false is returned.
        ShowPrompt(QStringLiteral("系统设置保存失败!") + reStr);
        return false;
    }
    // Memory is updated only after the store, so XtszInfo never holds settings the database
    // refused.
    XtszInfo = x;
    accept();
    return true;
}

#include "BianHaoBuiZe.h"

#include "Clock.h"
#include "My_DlgBox.h"
#include "SuJuMuKuai.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QComboBox *listOf(const QStringList &entries)
{
    auto *c = new QComboBox;
    c->addItems(entries);
    return c;
}

// Selects the entry showing value; without one the list keeps fallback.
void selectValue(QComboBox *list, int value, int fallback)
{
    const int i = list->findText(QString::number(value));
    list->setCurrentIndex(i >= 0 ? i : fallback);
}

}   // namespace

TFrmBianHaoBuiZe::TFrmBianHaoBuiZe(QWidget *parent) : TFrmBase(parent)
{
    sName = QStringLiteral("BianHaoBuiZe");
    setWindowTitle(QStringLiteral("编号规则设置"));
    LblTou = new QLabel(QStringLiteral("送货单编号规则设置"));
    LblTou->setStyleSheet(QStringLiteral("font-weight: bold; padding: 6px;"));
    EdtQianZui = new QLineEdit;
    EdtQianZui->setMaxLength(6);
    CbbNian = listOf({QStringLiteral("2"), QStringLiteral("4")});
    CbbYue = listOf({QStringLiteral("0"), QStringLiteral("2")});
    CbbRi = listOf({QStringLiteral("0"), QStringLiteral("2")});
    CbbXuHao = listOf({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                       QStringLiteral("5"), QStringLiteral("6")});
    EdtYangLi = new QLineEdit;
    EdtYangLi->setReadOnly(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("编号前缀(&P)"), EdtQianZui);
    form->addRow(QStringLiteral("年位数(&Y)"), CbbNian);
    form->addRow(QStringLiteral("月位数(&M)"), CbbYue);
    form->addRow(QStringLiteral("日位数(&D)"), CbbRi);
    form->addRow(QStringLiteral("顺序号位数(&N)"), CbbXuHao);
    form->addRow(QStringLiteral("示例"), EdtYangLi);
    // accessible names without the accelerator marks, as the user reads them
    EdtQianZui->setAccessibleName(QStringLiteral("编号前缀"));
    CbbNian->setAccessibleName(QStringLiteral("年位数"));
    CbbYue->setAccessibleName(QStringLiteral("月位数"));
    CbbRi->setAccessibleName(QStringLiteral("日位数"));
    CbbXuHao->setAccessibleName(QStringLiteral("顺序号位数"));
    EdtYangLi->setAccessibleName(QStringLiteral("示例"));
    BtnBaoCun = new QPushButton(QStringLiteral("保存"));
    BtnQuXiao = new QPushButton(QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnBaoCun);
    buttons->addWidget(BtnQuXiao);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblTou);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(EdtQianZui, &QLineEdit::textChanged, this, &TFrmBianHaoBuiZe::UpdateSample);
    for (QComboBox *c : {CbbNian, CbbYue, CbbRi, CbbXuHao})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmBianHaoBuiZe::UpdateSample);
    connect(BtnBaoCun, &QPushButton::clicked, this, &TFrmBianHaoBuiZe::SaveRule);
    connect(BtnQuXiao, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmBianHaoBuiZe::FormShow()
{
    TFrmBase::FormShow();
    QTimer::singleShot(1, this, [this] { LoadRule(); });
}

bool TFrmBianHaoBuiZe::LoadRule()
{
    QList<MemTable> tables;
    if (!Dm1 || !Dm1->dmGetTables({BianHaoGuiZeSql::DuQu(RuleName)}, tables, Qx::WuXu)) {
        reject();
        return false;
    }
    const MemTable &t = tables.first();
    TBianHaoWei w;
    QString prefix = QStringLiteral("No.");
    if (t.rowCount() > 0) {
        prefix = t.value(0, t.fieldIndex(QStringLiteral("QZ"))).toString();
        w = BianHaoWeiDu(t.value(0, t.fieldIndex(QStringLiteral("BHW"))).toString());
    }
    EdtQianZui->setText(prefix);
    selectValue(CbbNian, w.nian, 0);
    selectValue(CbbYue, w.yue, 0);
    selectValue(CbbRi, w.ri, 0);
    selectValue(CbbXuHao, w.xuHao, 2);
    UpdateSample();
    return true;
}

TBianHaoWei TFrmBianHaoBuiZe::Wei() const
{
    TBianHaoWei w;
    w.nian = CbbNian->currentText() == QLatin1String("2") ? 2 : 4;
    w.yue = CbbYue->currentText() == QLatin1String("2") ? 2 : 0;
    w.ri = CbbRi->currentText() == QLatin1String("2") ? 2 : 0;
    w.xuHao = CbbXuHao->currentIndex() + 1;
    return w;
}

void TFrmBianHaoBuiZe::UpdateSample()
{
    EdtYangLi->setText(BianHaoYangLi(EdtQianZui->text(), Wei(), Now().date()));
}

bool TFrmBianHaoBuiZe::SaveRule()
{
    TCommandInfo none;
    none.MessageID = Cmd::Invalid;
    QString reStr;
    // the prefix is stored as typed: blanks may be part of someone's numbers
    if (!Dm1->dmExcSql(BianHaoGuiZeSql::BaoCun(RuleName, EdtQianZui->text(), Wei()), {}, reStr, none,
                       Qx::BianHaoGuiZeSeZhi)) {
        if (BianHaoGuiZeSql::QianZuiChonFu(reStr))
            ShowPrompt(QStringLiteral("已经有其他单据使用了该前缀！单据前缀不可相同！"));
        else
            ShowPrompt(QStringLiteral("修改单据编号规则失败！") + reStr);
        return false;
    }
    ShowPrompt(QStringLiteral("单据编号规则修改成功！"));
    accept();
    return true;
}

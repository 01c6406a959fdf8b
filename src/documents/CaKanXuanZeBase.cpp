/*
 * A dialog that chooses how a list is viewed: by a name, or by a category with or without its
 * subcategories. SetXuanZe loads a TCaKanFangShi into the controls, the >> buttons open choosers
 * that fill in the name or the category, and XuanZe reads the controls back. The category's code
 * and list are kept in members, because the read-only path field shows only its text. Confirm
 * checks the chosen mode and sets HadSelect before accepting.
 */
#include "CaKanXuanZeBase.h"

#include "DialogSeam.h"
#include "FenLeiXuanZe.h"
#include "JiBenZiLiaoGuanLiBase.h"
#include "KvClasses.h"
#include "My_DlgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFrmCaKanXuanZeBase::TFrmCaKanXuanZeBase(QWidget *parent) : TFrmBase(parent)
{
    setWindowTitle(QStringLiteral("查看方式选择"));
    auto *main = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    main->addLayout(grid);
    RbMinCen = new QRadioButton(QStringLiteral("名称"), this);
    RbFenLei = new QRadioButton(QStringLiteral("分类"), this);
    // The group makes the two radio buttons exclusive, so watching RbMinCen's toggled signal alone
    // catches every change of mode.
    auto *modes = new QButtonGroup(this);
    modes->addButton(RbMinCen);
    modes->addButton(RbFenLei);
    RbMinCen->setChecked(true);
    EdtMinCen = new QLineEdit(this);
    EdtMinCen->setAccessibleName(QStringLiteral("名称"));
    EdtLbPath = new QLineEdit(this);
    EdtLbPath->setReadOnly(true);
    EdtLbPath->setAccessibleName(QStringLiteral("分类"));
    BtnMinCen = new QPushButton(QStringLiteral(">>"), this);
    BtnMinCen->setAccessibleName(QStringLiteral("选择名称"));
    BtnFenLei = new QPushButton(QStringLiteral(">>"), this);
    BtnFenLei->setAccessibleName(QStringLiteral("选择分类"));
    for (QPushButton *b : {BtnMinCen, BtnFenLei}) {
        // Without auto-default, giving these buttons focus does not make Enter press them.
        b->setAutoDefault(false);
        b->setFixedWidth(32);
    }
    grid->addWidget(RbMinCen, 0, 0);
    grid->addWidget(EdtMinCen, 0, 1);
    grid->addWidget(BtnMinCen, 0, 2);
    grid->addWidget(RbFenLei, 1, 0);
    grid->addWidget(EdtLbPath, 1, 1);
    grid->addWidget(BtnFenLei, 1, 2);
    ChkZiFenLei = new QCheckBox(QStringLiteral("含子分类"), this);
    ChkZiFenLei->setChecked(true);
    grid->addWidget(ChkZiFenLei, 2, 1);
    auto *buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnMinCen, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::ChooseName);
    connect(BtnFenLei, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::ChooseCategory);
    connect(RbMinCen, &QRadioButton::toggled, this, &TFrmCaKanXuanZeBase::enableByMode);
    resize(290, 198);
    // Runs once so the enabled controls match the initial name mode before any toggle happens.
    enableByMode();
}

void TFrmCaKanXuanZeBase::enableByMode()
{
    const bool byName = RbMinCen->isChecked();
    EdtMinCen->setEnabled(byName);
    BtnMinCen->setEnabled(byName);
    EdtLbPath->setEnabled(!byName);
    BtnFenLei->setEnabled(!byName);
    ChkZiFenLei->setEnabled(!byName);
}

void TFrmCaKanXuanZeBase::SetXuanZe(const DjglSql::TCaKanFangShi &x)
{
    (x.AnMinCen ? RbMinCen : RbFenLei)->setChecked(true);
    EdtMinCen->setText(x.MinCen);
    EdtLbPath->setText(x.LbPath);
    ChkZiFenLei->setChecked(x.HanZiFenLei);
    m_lbbh = x.Lbbh;
    m_flQuan = x.FlQuan;
    // Called directly because setChecked on a button that is already checked emits no toggled
    // signal.
    enableByMode();
}

DjglSql::TCaKanFangShi TFrmCaKanXuanZeBase::XuanZe() const
{
    DjglSql::TCaKanFangShi x;
    x.AnMinCen = RbMinCen->isChecked();
    // The name is trimmed on the way out; the category path is not.
    x.MinCen = EdtMinCen->text().trimmed();
    x.Lbbh = m_lbbh;
    x.LbPath = EdtLbPath->text();
    x.FlQuan = m_flQuan;
    x.HanZiFenLei = ChkZiFenLei->isChecked();
    return x;
}

void TFrmCaKanXuanZeBase::ChooseName()
{
    const QVariantList chosen = XuanZeZiLiao(GuaLiClass, {ZlFdName}, this);
    // Only the first value of the choice, the ZlFdName field, is used, and a cancelled chooser
    // leaves the name as it was.
    if (!chosen.isEmpty())
        EdtMinCen->setText(chosen.first().toString());
}

void TFrmCaKanXuanZeBase::ChooseCategory()
{
    const std::optional<TTiaoJianFenLei> chosen = XuanZeTiaoJianFenLei(FlTb, m_lbbh, this);
    // A cancelled choice keeps the previous code, list and path together.
    if (!chosen)
        return;
    m_lbbh = chosen->code;
    m_flQuan = chosen->list;
    EdtLbPath->setText(chosen->path);
}

void TFrmCaKanXuanZeBase::Confirm()
{
    if (RbMinCen->isChecked() && EdtMinCen->text().trimmed().isEmpty()) {
        ShowPrompt(QStringLiteral("名称不能为空！"));
        return;
    }
    // An empty m_lbbh is refused here, with the message that the category cannot be (所有).
    if (RbFenLei->isChecked() && m_lbbh.isEmpty()) {
        ShowPrompt(QStringLiteral("要选择一个分类！不能为：(所有)"));
        return;
    }
    // HadSelect is set before accept so the caller sees it once exec returns; cancelling through
    // reject leaves it as it was.
    HadSelect = true;
    accept();
}

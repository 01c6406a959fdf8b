/*
 * Edits the real-time suggestion switch and its row count. The constructor loads both from
 * XtszInfo into a check box and a spin box. 保存 writes them to the account set's settings file,
 * then to XtszInfo, and closes the dialog as accepted; 取消 closes it with nothing written.
 */
#include "PuTonSeZhi.h"

#include "AppState.h"
#include "IniCaoZuo.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmPuTonSeZhi::TFrmPuTonSeZhi(QWidget *parent) : TFrmBase(parent)
{
    sName = QStringLiteral("PuTonSeZhi");
    setWindowTitle(QStringLiteral("杂项设置"));
    auto *tabs = new QTabWidget;
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    ChkQiYon = new QCheckBox(QStringLiteral("启用实时提示"));
    ChkQiYon->setAccessibleName(ChkQiYon->text());
    SpnHangSu = new QSpinBox;
    SpnHangSu->setRange(1, 100);
    SpnHangSu->setAccessibleName(QStringLiteral("实时提示时显示的行数"));
    form->addRow(ChkQiYon);
    form->addRow(QStringLiteral("实时提示时显示的行数"), SpnHangSu);
    tabs->addTab(page, QStringLiteral("实时提示"));
    BtnBaoCun = new QPushButton(QStringLiteral("保存"));
    BtnQuXiao = new QPushButton(QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnBaoCun);
    buttons->addWidget(BtnQuXiao);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    ChkQiYon->setChecked(XtszInfo.QiYonShiShiTiShi);
    // A stored row count outside 1..100 is clamped by the spin box, so 保存 writes the clamped
    // value.
    SpnHangSu->setValue(XtszInfo.ShiShiTiShiHs);
    // toggled fires only on a change, so the starting enabled state is set here by hand from the
    // loaded switch.
    SpnHangSu->setEnabled(ChkQiYon->isChecked());
    connect(ChkQiYon, &QCheckBox::toggled, SpnHangSu, &QWidget::setEnabled);
    connect(BtnBaoCun, &QPushButton::clicked, this, &TFrmPuTonSeZhi::SaveSettings);
    connect(BtnQuXiao, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmPuTonSeZhi::SaveSettings()
{
    const QString sys = QStringLiteral("sys");
    // Both values go under the "sys" section; the row count's key is ShiShiTiShiHangSu, not the
    // field's name.
    IniWriteBool(QStringLiteral("QiYonShiShiTiShi"), sys, ChkQiYon->isChecked(), ZtInfo.IniFile);
    IniWriteInt(QStringLiteral("ShiShiTiShiHangSu"), sys, SpnHangSu->value(), ZtInfo.IniFile);
    XtszInfo.QiYonShiShiTiShi = ChkQiYon->isChecked();
    XtszInfo.ShiShiTiShiHs = SpnHangSu->value();
    accept();
}

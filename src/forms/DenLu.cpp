#include "DenLu.h"

#include "AppInfo.h"
#include "AppState.h"
#include "CaoZuoYuanYongHu.h"
#include "DataPacket.h"
#include "IniCaoZuo.h"
#include "Md5Routines.h"
#include "My_DlgBox.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "WangLuoBan.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("FrmDenLu");
const QString kLastUser = QStringLiteral("LastUser");
constexpr qint64 kErrChangePassword = 201005120737;
} // namespace

TFrmDenLu::TFrmDenLu(TDm1 *dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmDenLu"));
    setWindowTitle(QStringLiteral("登录到系统"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto *title = new QLabel(QStringLiteral("登录到系统"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);

    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->setEditable(true);
    cbb1->setInsertPolicy(QComboBox::NoInsert);
    cbb1->setMinimumWidth(200);
    edt2 = new QLineEdit(this);
    edt2->setObjectName(QStringLiteral("edt2"));
    edt2->setEchoMode(QLineEdit::Password);
    edt2->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"

    auto *form = new QFormLayout;
    auto *lblUser = new QLabel(QStringLiteral("用户名"), this);
    lblUser->setBuddy(cbb1);
    auto *lblPass = new QLabel(QStringLiteral("密码"), this);
    lblPass->setBuddy(edt2);
    cbb1->setAccessibleName(lblUser->text());
    edt2->setAccessibleName(lblPass->text());
    form->addRow(lblUser, cbb1);
    form->addRow(lblPass, edt2);

    auto *hint = new QLabel(QStringLiteral("默认密码为空。"), this);

    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setDefault(true);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &TFrmDenLu::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);   // Escape too
}

void TFrmDenLu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmDenLu::FormShow()
{
    cbb1->clear();
    QString xml;
    if (!m_dm->dmGetUserNameList(xml) || !DataPacket::fromXml(xml, &ClientDataSet1)) {
        ShowPrompt(QStringLiteral("取得用户列表失败！"));
        return;
    }
    for (int r = 0; r < ClientDataSet1.rowCount(); ++r)
        cbb1->addItem(ClientDataSet1.value(r, QStringLiteral("ygxm")).toString());
    const QString last = IniReadStr(kLastUser, kSection, ZtInfo.IniFile, QString());
    cbb1->setCurrentText(cbb1->findText(last, Qt::MatchExactly) >= 0 ? last : QString());
    if (!cbb1->currentText().isEmpty())
        edt2->setFocus();
}

void TFrmDenLu::btn1Click()
{
    // neither the name nor the password is trimmed
    QString reStr;
    if (!m_dm->dmDenLuYanZen(cbb1->currentText(), StrToMd5(edt2->text()), reStr, edt2->text())) {
        if (!reStr.isEmpty())   // an unreachable database has already said so
            ShowPrompt(reStr);
        return;
    }
    IniWriteStr(kLastUser, kSection, CurrentUser.Name, ZtInfo.IniFile);
    CanLogin = true;
    accept();
}

bool XiuGaiDangQianYongHuMiMa(TDm1 &dm)
{
    QString old;
    if (!InputPrompt(QStringLiteral("先输入旧密码!"), old, u'*'))
        return false;
    if (StrToMd5(old) != CurrentUser.Pass) {
        ShowPrompt(QStringLiteral("旧密码输入错误!"));
        return false;
    }
    QString first, second;
    if (!InputPrompt(QStringLiteral("请输入当前操作员新密码!"), first, u'*'))
        return false;
    if (!InputPrompt(QStringLiteral("请确认您的新密码!"), second, u'*'))
        return false;
    if (first != second) {
        ShowPrompt(QStringLiteral("两次所输入的密码不相同!"));
        return false;
    }
    const QString digest = StrToMd5(first);
    TCommandInfo cmd;
    cmd.MessageID = Cmd::None;
    QString reStr;
    QStringList sqls{QStringLiteral("update ygzl set mm = ") + QuotedStr(digest) + QStringLiteral(" where ygxm = ")
                     + QuotedStr(CurrentUser.Name)};
    // the networked edition changes the server's password in the same transaction
    if (FuWuQi.WangLuoBan())
        sqls << CaoZuoYuanYongHu::XiuGaiZiJiMiMa(first);
    if (!dm.dmExcSql(sqls, {}, reStr, cmd, Qx::WuXu)) {
        ShowError(QStringLiteral("修改用户密码错误!错误：") + reStr, reStr, AppInfo.LogFile, kErrChangePassword);
        return false;
    }
    CurrentUser.Pass = digest;
    dm.dmZiJiMiMaGaiBian(first);
    ShowPrompt(QStringLiteral("密码修改成功！"));
    return true;
}

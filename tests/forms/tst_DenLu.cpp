// The login window and changing one's own password, on a real account set.
#include "AppInfo.h"
#include "AppState.h"
#include "DenLu.h"
#include "IniCaoZuo.h"
#include "Md5Routines.h"
#include "PromptAnswers.h"
#include "ScriptedDialogs.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

// Each test runs on a fresh account set (zt1, zt2, …), a fresh data module and fresh scripted
// dialogs, all created in init.
class tst_DenLu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsOperatorsAndRemembersLastUser();
    void forgottenLastUserIsCleared();
    void wrongPasswordKeepsWindowOpen();
    void changeOwnPassword_data();
    void changeOwnPassword();

private:
    // Created once in initTestCase and shared by every test, while the account set inside it
    // changes per test.
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<TDm1> m_dm;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Numbers the account sets. It is incremented before use, so the first test gets "zt1".
    int m_n = 0;
};

void tst_DenLu::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_DenLu::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // A new account set per test keeps earlier writes from leaking into later tests: inserted ygzl
    // rows, the LastUser ini entry and a changed password.
    QVERIFY2(m_install->useNewZangTao(QStringLiteral("zt%1").arg(++m_n)), qPrintable(m_install->errorText()));
    // CurrentUser is global, so a login from a previous test would otherwise still be in effect.
    CurrentUser = TUser();
    m_dm = std::make_unique<TDm1>();
}

void tst_DenLu::cleanup()
{
    // The data module is released before the dialogs, the reverse of the order in which init
    // creates them.
    m_dm.reset();
    m_dialogs.reset();
}

void tst_DenLu::listsOperatorsAndRemembersLastUser()
{
    {
        TFrmDenLu first(m_dm.get());
        first.show();
        first.cbb1->setCurrentText(QStringLiteral("默认员工"));
        first.btn1->click();
        QVERIFY(first.CanLogin);
    }
    QString reStr;
    TCommandInfo cmd;
    // Only the kdl=1 row should appear in the list, so the combo holds two names with "A员工" ahead
    // of "默认员工". The kdl=0 operator is left out.
    const QStringList sqls{QStringLiteral("insert into ygzl (id, ygxm, kdl, qx) values ('2', 'A员工', 1, '1')"),
                           QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('3', '普通员工', 0)")};
    QVERIFY2(m_dm->dmExcSql(sqls, {}, reStr, cmd, Qx::WuXu), qPrintable(reStr));
    QCOMPARE(IniReadStr(QStringLiteral("LastUser"), QStringLiteral("FrmDenLu"), ZtInfo.IniFile, {}),
             QStringLiteral("默认员工"));

    TFrmDenLu dlg(m_dm.get());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("登录到系统"));
    dlg.show();
    QCOMPARE(dlg.cbb1->count(), 2);
    QCOMPARE(dlg.cbb1->itemText(0), QStringLiteral("A员工"));
    QCOMPARE(dlg.cbb1->itemText(1), QStringLiteral("默认员工"));
    QCOMPARE(dlg.cbb1->currentText(), QStringLiteral("默认员工"));
    QVERIFY(dlg.btn1->isDefault());
    QCOMPARE(dlg.edt2->echoMode(), QLineEdit::Password);
}

void tst_DenLu::forgottenLastUserIsCleared()
{
    // LastUser names an operator who is not in the list. The dialog is expected to show no
    // selection and raise no message.
    IniWriteStr(QStringLiteral("LastUser"), QStringLiteral("FrmDenLu"), QStringLiteral("已删除的人"), ZtInfo.IniFile);
    TFrmDenLu dlg(m_dm.get());
    dlg.show();
    QCOMPARE(dlg.cbb1->count(), 1);
    QVERIFY(dlg.cbb1->currentText().isEmpty());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void tst_DenLu::wrongPasswordKeepsWindowOpen()
{
    TFrmDenLu dlg(m_dm.get());
    dlg.show();
    dlg.cbb1->setCurrentText(QStringLiteral("默认员工"));
    dlg.edt2->setText(QStringLiteral(" "));   // a blank is a password of its own
    dlg.btn1->click();
    QVERIFY(!dlg.CanLogin);
    QVERIFY(dlg.isVisible());
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("用户密码错误！"));
    QVERIFY(CurrentUser.Name.isEmpty());

    // The trailing blank is not trimmed away, so this name matches no operator.
    dlg.cbb1->setCurrentText(QStringLiteral("默认员工 "));
    dlg.edt2->clear();
    dlg.btn1->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("此用户不存在！"));

    // An empty password field succeeds for 默认员工, whose stored password is empty. The account is
    // expected to carry 300 permission flags, all '1'.
    dlg.cbb1->setCurrentText(QStringLiteral("默认员工"));
    dlg.btn1->click();
    QVERIFY(dlg.CanLogin);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(CurrentUser.QuanXian, QString(300, u'1'));
}

void tst_DenLu::changeOwnPassword_data()
{
    QTest::addColumn<QStringList>("typed");   // "<cancel>" cancels that prompt
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("newPassword");
    // Each typed entry answers one modal prompt in order: old password, new password,
    // confirmation. "wrong old password" consumes only one prompt, because "x" fails against the
    // empty stored password.
    QTest::newRow("changed") << QStringList{"", "新密码", "新密码"} << true << "密码修改成功！" << "新密码";
    QTest::newRow("wrong old password") << QStringList{"x"} << false << "旧密码输入错误!" << "";
    QTest::newRow("confirmation differs") << QStringList{"", "a", "b"} << false << "两次所输入的密码不相同!" << "";
    QTest::newRow("cancel old") << QStringList{"<cancel>"} << false << "" << "";
    QTest::newRow("cancel confirmation") << QStringList{"", "a", "<cancel>"} << false << "" << "";
}

void tst_DenLu::changeOwnPassword()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, changed);
    QFETCH(QString, shown);
    QFETCH(QString, newPassword);
    QString reStr;
    // Logging in first puts 默认员工 with the empty-password digest into CurrentUser, which the change
    // routine works on.
    QVERIFY(m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));

    QStringList prompts;
    for (const QString &t : typed)
        m_dialogs->modalHandlers.enqueue(t == QStringLiteral("<cancel>") ? cancelPrompt(&prompts)
                                                                           : typeAndConfirm(t, &prompts));
    QCOMPARE(XiuGaiDangQianYongHuMiMa(*m_dm), changed);
    // The old-password prompt always comes first. The new-password prompt is checked only when the
    // flow got that far.
    QCOMPARE(prompts.first(), QStringLiteral("先输入旧密码!"));
    if (prompts.size() > 1)
        QCOMPARE(prompts.at(1), QStringLiteral("请输入当前操作员新密码!"));
    QCOMPARE(m_dialogs->lastText(), shown);
    // On any failure or cancel, the stored digest must still be that of the empty password.
    const QString expectedDigest = StrToMd5(changed ? newPassword : QString());
    QCOMPARE(CurrentUser.Pass, expectedDigest);
    // the stored digest follows, and the gate still lets the operator in
    QString message;
    QVERIFY(m_dm->QuanXianYanZen(message, CurrentUser.ToOle(), Qx::WuXu));
}

QTEST_MAIN(tst_DenLu)
#include "tst_DenLu.moc"

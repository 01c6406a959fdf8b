// Operators and their permissions on a real account set, through the real dialogs
// opened from the main menu: an employee made an operator through the employee
// chooser, a password reset and a login with it, removal, the permission editor,
// the open session following the permission command, and the refusals.
#include "AppState.h"
#include "CaoZuoYuanFixtures.h"
#include "CaoZuoYuanGuanLi.h"
#include "CaoZuoYuanQuanXianGuanLi.h"
#include "GuanLiChuangKou.h"
#include "JiBenZiLiaoChuangKou.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "PromptAnswers.h"
#include "ScriptedDialogs.h"
#include "SuJuMuKuai.h"
#include "TestZangTao.h"
#include "ZuCuangKou.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

const QString kAdmin = QStringLiteral("默认员工");
const QString kClerk = QStringLiteral("张三");

}   // namespace

class tst_CaoZuoYuanGuanLi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addResetLoginRemove();
    void passwordRefusals();
    void permissionEditor();
    void sessionFollowsPermissionCommand();
    void refusedWithoutOperatorPermission();

private:
    void write(const QStringList &sqls);
    // Opens "操作员管理" from the main menu; the dialog runs what work() does with it.
    void runOperatorDialog(const std::function<void(TFrmCaoZuoYuanGuanLi *)> &work);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<TestZangTao> m_zt;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TFrmZuCuangKou> m_frame;
    int m_n = 0;
};

void tst_CaoZuoYuanGuanLi::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    RegisterJiBenZiLiaoMenu();
    RegisterGuanLiMenu();
}

void tst_CaoZuoYuanGuanLi::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // the frame starts with nobody logged in: it is made first, the login follows
    m_frame = std::make_unique<TFrmZuCuangKou>();
    m_frame->autoStart = false;
    m_zt = std::make_unique<TestZangTao>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("zt%1").arg(++m_n), &why), qPrintable(why));
    write({QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('e1', '%1', 0)").arg(kClerk)});
}

void tst_CaoZuoYuanGuanLi::cleanup()
{
    m_frame.reset();
    m_zt.reset();
    m_dialogs.reset();
}

void tst_CaoZuoYuanGuanLi::write(const QStringList &sqls)
{
    QString why;
    QVERIFY2(m_zt->write(sqls, &why), qPrintable(why));
}

void tst_CaoZuoYuanGuanLi::runOperatorDialog(const std::function<void(TFrmCaoZuoYuanGuanLi *)> &work)
{
    ::runOperatorDialog(*m_dialogs, *m_frame, work);
}

void tst_CaoZuoYuanGuanLi::addResetLoginRemove()
{
    runOperatorDialog([&](TFrmCaoZuoYuanGuanLi *w) {
        QCOMPARE(w->Operators(), QStringList{kAdmin});
        // "添加" opens the employee list as a chooser: pick 张三 with Enter
        m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) { return pickEmployee(dlg, kClerk, false); });
        w->BtnTianJia->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("添加操作员成功！"));
        QCOMPARE(m_zt->scalar(QStringLiteral("select kdl from ygzl where ygxm = '张三'")), QStringLiteral("1"));
        m_zt->drain();
        QCOMPARE(w->Operators(), (QStringList{kAdmin, kClerk}));
        QCOMPARE(w->SelectedOperator(), kAdmin);   // the selection stays where it was

        // adding 张三 again is refused
        m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) { return pickEmployee(dlg, kClerk, true); });
        w->BtnTianJia->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("此员工已经是操作员！"));

        // a new password for 张三, typed twice and masked
        w->SelectOperator(kClerk);
        QStringList prompts;
        m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
            auto *edit = dlg->findChild<QLineEdit *>(QLatin1String(InputPromptNames::Edit));
            if (edit && edit->echoMode() != QLineEdit::Password)
                prompts << QStringLiteral("<visible>");
            return typeAndConfirm(QStringLiteral("ab'c"), &prompts)(dlg);
        });
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("ab'c"), &prompts));
        w->BtnMiMa->click();
        QCOMPARE(prompts, (QStringList{QStringLiteral("请输入新密码!"), QStringLiteral("请确认您的新密码!")}));
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("密码修改成功!"));

        // removing the logged-in operator is refused; 张三 goes, the employee stays
        w->SelectOperator(kAdmin);
        w->BtnSanCu->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前登录操作员不能被删除!"));
    });
    // 张三 logs in with the new password; then the administrator again
    QString reStr;
    const TUser admin = CurrentUser;
    QVERIFY2(m_zt->dm->dmDenLuYanZen(kClerk, StrToMd5(QStringLiteral("ab'c")), reStr), qPrintable(reStr));
    QCOMPARE(CurrentUser.Name, kClerk);
    CurrentUser = admin;

    runOperatorDialog([&](TFrmCaoZuoYuanGuanLi *w) {
        w->SelectOperator(kClerk);
        w->BtnSanCu->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("操作员删除成功！"));
        m_zt->drain();
        QCOMPARE(w->Operators(), QStringList{kAdmin});
    });
    QCOMPARE(m_zt->scalar(QStringLiteral("select kdl from ygzl where ygxm = '张三'")), QStringLiteral("0"));
}

void tst_CaoZuoYuanGuanLi::passwordRefusals()
{
    write({QStringLiteral("update ygzl set kdl = 1, mm = '%1' where ygxm = '张三'").arg(StrToMd5(QStringLiteral("old")))});
    const QString before = m_zt->scalar(QStringLiteral("select mm from ygzl where ygxm = '张三'"));
    runOperatorDialog([&](TFrmCaoZuoYuanGuanLi *w) {
        w->SelectOperator(kClerk);
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("one")));
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("two")));
        w->BtnMiMa->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("两次所输入的密码不相同!"));
        // one's own password: a wrong old password changes nothing
        w->SelectOperator(kAdmin);
        QStringList prompts;
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("wrong"), &prompts));
        w->BtnMiMa->click();
        QCOMPARE(prompts, QStringList{QStringLiteral("此为当前登录用户需要先输入旧密码!")});
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("旧密码输入错误!"));
        // the right old password, a new one twice: stored, no message
        const int shown = m_dialogs->shown.size();
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QString()));
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("neu")));
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("neu")));
        w->BtnMiMa->click();
        QCOMPARE(m_dialogs->shown.size(), shown);
    });
    QCOMPARE(m_zt->scalar(QStringLiteral("select mm from ygzl where ygxm = '张三'")), before);
    QCOMPARE(m_zt->scalar(QStringLiteral("select mm from ygzl where ygxm = '默认员工'")), StrToMd5(QStringLiteral("neu")));
    QCOMPARE(CurrentUser.Pass, StrToMd5(QStringLiteral("neu")));
}

void tst_CaoZuoYuanGuanLi::permissionEditor()
{
    // a stored text of 20 characters: the boxes past it are unticked
    write({QStringLiteral("update ygzl set kdl = 1, qx = '%1' where ygxm = '张三'").arg(QString(20, u'1'))});
    runOperatorDialog([&](TFrmCaoZuoYuanGuanLi *w) {
        w->SelectOperator(kClerk);
        m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
            auto *e = shownPermissionEditor(dlg);
            if (!e)
                return int(QDialog::Rejected);
            if (e->windowTitle() != QStringLiteral("操作员权限设置  操作员：张三"))
                return int(QDialog::Rejected);
            if (!e->box(Qx::SangPinFenLeiXiuGai)->isChecked() || e->box(Qx::SangPinTianJia)->isChecked()
                || e->box(Qx::XiaoSouQingKuangTonJi)->isChecked())
                return int(QDialog::Rejected);
            e->box(Qx::SangPinFenLeiXiuGai)->setChecked(false);
            e->box(Qx::XiaoSouQingKuangTonJi)->setChecked(true);
            e->BtnBaoCun->click();
            return e->result();
        });
        w->BtnQuanXian->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("修改权限成功！"));
    });
    // positions 1 and 2 are never written; 3 to 19 stay, 20 (分类修改) unticked
    QString expected = QStringLiteral("00") + QString(17, u'1') + QString(25, u'0');
    expected[37] = u'1';   // 38: 销售情况统计 ticked
    QCOMPARE(m_zt->scalar(QStringLiteral("select qx from ygzl where ygxm = '张三'")), expected);
}

void tst_CaoZuoYuanGuanLi::sessionFollowsPermissionCommand()
{
    const TFrmZuCuangKou::MenuEntry *settings =
        m_frame->menuEntry(QStringLiteral("系统维护"), QStringLiteral("相关设置/系统设置"));
    QVERIFY(settings && settings->create);
    runOperatorDialog([&](TFrmCaoZuoYuanGuanLi *w) {
        w->SelectOperator(kAdmin);
        // without "操作员管理" one's own permissions are refused
        m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
            auto *e = shownPermissionEditor(dlg);
            if (!e)
                return int(QDialog::Rejected);
            e->box(Qx::CaoZuoYuanGuanLi)->setChecked(false);
            e->BtnBaoCun->click();
            const QString refused = m_dialogs->lastText();
            e->box(Qx::CaoZuoYuanGuanLi)->setChecked(true);
            e->box(Qx::XiTonSeZhi)->setChecked(false);
            e->BtnBaoCun->click();
            return refused == QStringLiteral("修改当前操作员的权限时，“操作员管理权限”必须选择！") ? e->result()
                                                                                               : -1;
        });
        w->BtnQuanXian->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("修改权限成功！"));
    });
    QVERIFY(CurrentUser.GetQuanXian(Qx::XiTonSeZhi));   // not before the command arrives
    m_zt->drain();
    QVERIFY(!CurrentUser.GetQuanXian(Qx::XiTonSeZhi));
    QVERIFY(CurrentUser.GetQuanXian(Qx::CaoZuoYuanGuanLi));
    m_frame->openMenuEntry(*settings);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("此操作需要：“系统设置”权限"));
}

void tst_CaoZuoYuanGuanLi::refusedWithoutOperatorPermission()
{
    write({QStringLiteral("update ygzl set kdl = 1 where ygxm = '张三'")});
    // the operator lost "操作员管理" in the database while the dialog was open:
    // the data service refuses every write of it
    runOperatorDialog([&](TFrmCaoZuoYuanGuanLi *w) {
        QString qx = CurrentUser.QuanXian;
        qx[3] = u'0';
        write({QStringLiteral("update ygzl set qx = '%1' where ygxm = '默认员工'").arg(qx)});
        w->SelectOperator(kClerk);
        w->BtnSanCu->click();
        QVERIFY2(m_dialogs->lastText().startsWith(QStringLiteral("删除操作员失败!错误：")),
                 qPrintable(m_dialogs->lastText()));
        QVERIFY(m_dialogs->lastText().contains(QStringLiteral("操作员管理")));
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("x")));
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("x")));
        w->BtnMiMa->click();
        QVERIFY(m_dialogs->lastText().startsWith(QStringLiteral("修改用户密码错误!错误：")));
    });
    QCOMPARE(m_zt->scalar(QStringLiteral("select kdl from ygzl where ygxm = '张三'")), QStringLiteral("1"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select coalesce(mm, '') from ygzl where ygxm = '张三'")), QString());
    // and the menu refuses the dialog once the session knows it
    CurrentUser.QuanXian[3] = u'0';
    const TFrmZuCuangKou::MenuEntry *entry = m_frame->menuEntry(QStringLiteral("系统维护"), QStringLiteral("操作员管理"));
    m_frame->openMenuEntry(*entry);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("此操作需要：“操作员管理”权限"));
}

QTEST_MAIN(tst_CaoZuoYuanGuanLi)
#include "tst_CaoZuoYuanGuanLi.moc"

// Operators of the networked edition on a real Firebird server: the guest's lists,
// operators logging in as their own database users, the same operator logging in
// elsewhere (1142), and operator management making, changing and dropping the
// database user with the employee row, through the real dialogs. Runs against the
// private server of scripts/fb-server.sh; skipped without one.
#include "AppState.h"
#include "CaoZuoYuanFixtures.h"
#include "CaoZuoYuanGuanLi.h"
#include "CaoZuoYuanQuanXianGuanLi.h"
#include "CaoZuoYuanSql.h"
#include "CaoZuoYuanYongHu.h"
#include "DenLu.h"
#include "GuanLiChuangKou.h"
#include "JiBenZiLiaoChuangKou.h"
#include "Md5Routines.h"
#include "PromptAnswers.h"
#include "ScriptedDialogs.h"
#include "SuJuMuKuai.h"
#include "TestFbServer.h"
#include "TestInstall.h"
#include "ZuCuangKou.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
const QString kZt = QStringLiteral("网络账套");
QString kDir;                                      // "net" and the run's tag (initTestCase): users of this run alone
const QString kAdmin = QStringLiteral("管理员");   // every permission
const QString kClerk = QStringLiteral("张三");     // notes only
const QString kNew = QStringLiteral("李四");       // an employee, made an operator by the test
const QString kSpare = QStringLiteral("王五");     // an employee whose step fails

QString userOf(const QString &id)
{
    return CaoZuoYuanYongHu::YongHuMin(kDir, id);
}

// The names the change commands this process hands out add to the operators (1139).
struct OperatorsHeard : TCmdReceiver {
    QStringList added;
    void ExecuteCmd(const TCommandInfo &cmd) override
    {
        if (cmd.MessageID == Cmd::CaoZuoYuanTianJia)
            added << cmd.Par1.toString();
    }
};
}   // namespace

class tst_WangLuoCaoZuoYuan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void guestSeesOnlyTheLists_data();
    void guestSeesOnlyTheLists();
    void operatorsLogInAsTheirOwnUsers();
    void loginWindowSendsTheTypedPassword();
    void sameOperatorElsewhereGets1142();
    void ownPasswordChangesTheServerLogin();
    void operatorManagementKeepsUserAndRow();
    void aFailedStepLeavesNoUser();
    void operatorsChangedElsewhereReachTheOpenWindow();

private:
    bool login(const QString &name, const QString &password, QString *reStr);
    // isql-fb on the account set's data.mdb as an operator's user, with the operator role.
    QString asOperator(const QString &id, const QString &password, const QString &sql) const
    {
        return m_fb.isql(userOf(id), CaoZuoYuanYongHu::FuWuQiMiMa(password), kDir + QStringLiteral("/data.mdb"), sql,
                         FbConnection::OperatorRole);
    }
    void runOperatorDialog(const std::function<void(TFrmCaoZuoYuanGuanLi *)> &work);
    QString scalar(const QString &sql);

    TestFbServer m_fb;
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TDm1> m_dm;
    std::unique_ptr<TFrmZuCuangKou> m_frame;
};

// The server's account set, as the person who sets it up makes it: the list, the
// account set's two databases and two operators with their users.
void tst_WangLuoCaoZuoYuan::initTestCase()
{
    m_fb.start(QStringLiteral("tst_WangLuoCaoZuoYuan"));
    SKIP_WITHOUT_FBSERVER(m_fb);
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    RegisterJiBenZiLiaoMenu();
    RegisterGuanLiMenu();
    kDir = QStringLiteral("net") + m_fb.runTag();
    QVERIFY(QDir().mkpath(m_fb.onServer(kDir)));
    m_fb.loginAsAdmin();
    QString why;
    QVERIFY2(m_fb.createNew(QStringLiteral("main.mdb"), SchemaKind::Main, &why), qPrintable(why));
    QVERIFY2(m_fb.createNew(kDir + QStringLiteral("/data.mdb"), SchemaKind::Data, &why), qPrintable(why));
    QVERIFY2(m_fb.createNew(kDir + QStringLiteral("/dymb.mdb"), SchemaKind::Dymb, &why), qPrintable(why));
    QVERIFY2(m_fb.asAdmin(QStringLiteral("main.mdb"),
                          QStringLiteral("insert into ztlb (ztm, ztdir) values ('%1', '%2')").arg(kZt, kDir), &why),
             qPrintable(why));
    QString clerk(44, u'0');
    clerk[7] = clerk[8] = u'1';   // 送货单添加, 送货单修改
    QStringList data{
        QStringLiteral("insert into ygzl (id, ygxm, kdl, qx) values ('M1', '%1', 0, '%2')")
            .arg(kAdmin, QString(44, u'1')),
        QStringLiteral("insert into ygzl (id, ygxm, kdl, qx) values ('C1', '%1', 0, '%2')").arg(kClerk, clerk),
        QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('E3', '%1', 0)").arg(kNew),
        QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('E4', '%1', 0)").arg(kSpare)};
    QStringList dymb;
    for (const auto &[id, qx] :
         {std::pair{QStringLiteral("M1"), QString(44, u'1')}, std::pair{QStringLiteral("C1"), clerk}}) {
        const CaoZuoYuanSql::YongHuBuZhou step = CaoZuoYuanSql::TianJiaYongHu(kDir, id, qx);
        data += step.data;
        dymb += step.dymb;
    }
    QVERIFY2(m_fb.asAdmin(kDir + QStringLiteral("/data.mdb"), data.join(QStringLiteral(";\n")), &why), qPrintable(why));
    QVERIFY2(m_fb.asAdmin(kDir + QStringLiteral("/dymb.mdb"), dymb.join(QStringLiteral(";\n")), &why), qPrintable(why));
    // a workstation: the server from its settings, nobody logged in
    FuWuQi = m_fb.server;
    FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword);
}

void tst_WangLuoCaoZuoYuan::cleanupTestCase()
{
    TestFbServer::leave();
}

void tst_WangLuoCaoZuoYuan::cleanup()
{
    m_frame.reset();
    Dm1 = nullptr;
    m_dm.reset();
    m_dialogs.reset();
    FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword);
}

// A workstation's start: the data service, the account set chosen, the login.
bool tst_WangLuoCaoZuoYuan::login(const QString &name, const QString &password, QString *reStr)
{
    m_frame.reset();
    Dm1 = nullptr;
    m_dm = std::make_unique<TDm1>();
    Dm1 = m_dm.get();
    if (!m_dialogs)
        m_dialogs = std::make_unique<ScriptedDialogs>();
    // the frame is made before the login, as the program makes it
    m_frame = std::make_unique<TFrmZuCuangKou>();
    m_frame->autoStart = false;
    ZtInfo = ZtInfoOf(kZt, kDir);
    return m_dm->dmDenLuYanZen(name, StrToMd5(password), *reStr, password);
}

QString tst_WangLuoCaoZuoYuan::scalar(const QString &sql)
{
    QList<MemTable> t;
    if (!m_dm->dmGetTables({sql}, t, Qx::WuXu) || t.first().rowCount() == 0)
        return QStringLiteral("<none>");
    return t.first().value(0, 0).toString().trimmed();
}

void tst_WangLuoCaoZuoYuan::runOperatorDialog(const std::function<void(TFrmCaoZuoYuanGuanLi *)> &work)
{
    ::runOperatorDialog(*m_dialogs, *m_frame, work);
}

void tst_WangLuoCaoZuoYuan::guestSeesOnlyTheLists_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    const QString main = QStringLiteral("main.mdb");
    const QString data = kDir + QStringLiteral("/data.mdb");
    QTest::newRow("账套名和目录") << main << QStringLiteral("select ztm, ztdir from ztlb_public") << true;
    QTest::newRow("账套表") << main << QStringLiteral("select ztm from ztlb") << false;
    QTest::newRow("管理密码") << main << QStringLiteral("select mm from ztglmm") << false;
    QTest::newRow("操作员名") << data << QStringLiteral("select ygxm, dbyh from czy_public") << true;
    QTest::newRow("员工密码") << data << QStringLiteral("select mm from ygzl") << false;
    QTest::newRow("送货单") << data << QStringLiteral("select djbh from shdzb") << false;
    QTest::newRow("写操作员名") << data << QStringLiteral("update ygzl set ygxm = ygxm") << false;
}

// The guest's password is in every copy of the program: it opens the two lists and nothing else.
void tst_WangLuoCaoZuoYuan::guestSeesOnlyTheLists()
{
    QFETCH(QString, file);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    const QString err = m_fb.isql(FbConnection::GuestName, FbConnection::GuestPassword, file, sql);
    if (allowed)
        QVERIFY2(err.isEmpty(), qPrintable(err));
    else
        QVERIFY2(err.contains(QStringLiteral("no permission for")), qPrintable(err));
}

void tst_WangLuoCaoZuoYuan::operatorsLogInAsTheirOwnUsers()
{
    m_dm = std::make_unique<TDm1>();
    Dm1 = m_dm.get();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // the chooser's and the login window's lists, read as the guest
    QString xml;
    QVERIFY(m_dm->dmGetZtList(xml));
    QVERIFY2(xml.contains(kZt) && xml.contains(u'"' + kDir + u'"'), qPrintable(xml));
    ZtInfo = ZtInfoOf(kZt, kDir);
    QVERIFY(m_dm->dmGetUserNameList(xml));
    QVERIFY(xml.contains(kAdmin) && xml.contains(kClerk));
    QVERIFY(!xml.contains(kNew));   // an employee who is no operator
    // the server checks the password; the program's messages stay
    QString reStr;
    QVERIFY(!login(kClerk, QStringLiteral("wrong"), &reStr));
    QCOMPARE(reStr, QStringLiteral("用户密码错误！"));
    QCOMPARE(FbConnection::serverUser(), FbConnection::GuestName);
    QVERIFY(!login(kNew, QString(), &reStr));
    QCOMPARE(reStr, QStringLiteral("此用户不存在！"));
    QVERIFY2(login(kClerk, QString(), &reStr), qPrintable(reStr));
    QCOMPARE(CurrentUser.Name, kClerk);
    // every attachment of the account set, pooled reads too, is the operator's own
    QCOMPARE(scalar(QStringLiteral("select current_user from rdb$database")), userOf(QStringLiteral("C1")));
    QCOMPARE(scalar(QStringLiteral("select current_role from rdb$database")), FbConnection::OperatorRole);
    TNetCon clone(m_dm->SqlCon1());
    QVERIFY2(clone.SqlCon.isOpen(), qPrintable(clone.SqlCon.errorText()));
    // a write the program would let through is refused by the server without the permission
    QString why;
    TCommandInfo none;
    QVERIFY(!m_dm->dmExcSql({QStringLiteral("insert into xtsz (djxsw) values (3)")}, {}, why, none, Qx::WuXu));
    QVERIFY2(why.contains(QStringLiteral("没有权限：系统设置")), qPrintable(why));
}

// The login window lists the operators through the guest's view and hands the typed
// password to the server.
void tst_WangLuoCaoZuoYuan::loginWindowSendsTheTypedPassword()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_dm = std::make_unique<TDm1>();
    Dm1 = m_dm.get();
    ZtInfo = ZtInfoOf(kZt, kDir);
    TFrmDenLu dlg(m_dm.get());
    dlg.show();
    // the schema's own operator has no user on the server: nobody can log in as it
    QTRY_COMPARE(dlg.cbb1->count(), 2);
    QVERIFY(dlg.cbb1->findText(kAdmin) >= 0 && dlg.cbb1->findText(kClerk) >= 0);
    dlg.cbb1->setCurrentText(kAdmin);
    dlg.edt2->setText(QStringLiteral("wrong"));
    dlg.btn1->click();
    QVERIFY(!dlg.CanLogin);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("用户密码错误！"));
    dlg.edt2->clear();
    dlg.btn1->click();
    QVERIFY(dlg.CanLogin);
    QCOMPARE(CurrentUser.Name, kAdmin);
    QCOMPARE(FbConnection::serverUser(), userOf(QStringLiteral("M1")));
}

// Where the same operator logs in last, they work: the workstation before hears it at
// once, says so and asks for a login. Another operator's login is none of its business.
void tst_WangLuoCaoZuoYuan::sameOperatorElsewhereGets1142()
{
    QString reStr;
    QVERIFY2(login(kClerk, QString(), &reStr), qPrintable(reStr));
    QSignalSpy elsewhere(m_dm.get(), &TDm1::yiZaiQiTaWeiZhiDenLu);
    int logins = 0;
    m_frame->login = [&logins](QWidget *) { return ++logins > 0; };
    const QString mark = QStringLiteral("update or insert into shd_denglu (dbyh, token) values (current_user, "
                                        "'workstation B') matching (dbyh)");
    QVERIFY2(asOperator(QStringLiteral("M1"), QString(), mark).isEmpty(), "the administrator logs in elsewhere");
    QTest::qWait(500);
    QCOMPARE(elsewhere.count(), 0);
    // the operator's mark written from another process, as a second workstation does
    QVERIFY2(asOperator(QStringLiteral("C1"), QString(), mark).isEmpty(), "the clerk logs in elsewhere");
    QTRY_COMPARE_WITH_TIMEOUT(elsewhere.count(), 1, 2000);
    QTRY_COMPARE(logins, 1);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前操作员已在其他位置登录！"));
}

// One's own password: the row and the server's login in one transaction; the
// attachments opened afterwards log in with the new one.
void tst_WangLuoCaoZuoYuan::ownPasswordChangesTheServerLogin()
{
    QString reStr;
    QVERIFY2(login(kClerk, QString(), &reStr), qPrintable(reStr));
    for (const QString &answer : {QString(), QStringLiteral("新密码1"), QStringLiteral("新密码1")})
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(answer));
    QVERIFY(XiuGaiDangQianYongHuMiMa(*m_dm));
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("密码修改成功！"));
    TNetCon clone(m_dm->SqlCon1());
    QVERIFY2(clone.SqlCon.isOpen(), qPrintable(clone.SqlCon.errorText()));
    QVERIFY(asOperator(QStringLiteral("C1"), QString(), QStringLiteral("select 1 from rdb$database"))
                .contains(QStringLiteral("not defined")));
    QVERIFY2(login(kClerk, QStringLiteral("新密码1"), &reStr), qPrintable(reStr));
    QVERIFY(!login(kClerk, QString(), &reStr));
    QCOMPARE(reStr, QStringLiteral("用户密码错误！"));
}

void tst_WangLuoCaoZuoYuan::operatorManagementKeepsUserAndRow()
{
    QString reStr;
    QVERIFY2(login(kAdmin, QString(), &reStr), qPrintable(reStr));
    const QString e3 = QStringLiteral("E3");
    const QString totals = QStringLiteral("select count(*) from shdtjsp");
    runOperatorDialog([&](TFrmCaoZuoYuanGuanLi *w) {
        // 李四 becomes an operator: a user of their own with the empty password
        m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) { return pickEmployee(dlg, kNew, false); });
        w->BtnTianJia->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("添加操作员成功！"));
        QCOMPARE(scalar(QStringLiteral("select dbyh from ygdbyh where id = 'E3'")), userOf(e3));
        QVERIFY(asOperator(e3, QString(), totals).contains(QStringLiteral("no permission for")));
        while (m_dm->commands().CmdCount() > 0)
            m_dm->DistributeOneCommand();
        QVERIFY(w->Operators().contains(kNew));

        // "销售情况统计" ticked: the server lets 李四 read the totals from now on
        w->SelectOperator(kNew);
        m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
            auto *e = shownPermissionEditor(dlg);
            if (!e)
                return int(QDialog::Rejected);
            e->box(Qx::XiaoSouQingKuangTonJi)->setChecked(true);
            e->BtnBaoCun->click();
            return e->result();
        });
        w->BtnQuanXian->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("修改权限成功！"));
        const QString read = asOperator(e3, QString(), totals);
        QVERIFY2(read.isEmpty(), qPrintable(read));

        // a new password: the old one no longer opens the server
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("li'4")));
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("li'4")));
        w->BtnMiMa->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("密码修改成功!"));
        QVERIFY(asOperator(e3, QString(), totals).contains(QStringLiteral("not defined")));
        QVERIFY(asOperator(e3, QStringLiteral("li'4"), totals).isEmpty());
        QCOMPARE(scalar(QStringLiteral("select mm from ygzl where id = 'E3'")), StrToMd5(QStringLiteral("li'4")));

        // removed: the user goes with the operator, the employee stays
        w->SelectOperator(kNew);
        w->BtnSanCu->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("操作员删除成功！"));
        QVERIFY(asOperator(e3, QStringLiteral("li'4"), totals).contains(QStringLiteral("not defined")));
        QCOMPARE(scalar(QStringLiteral("select kdl from ygzl where id = 'E3'")), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from ygdbyh where id = 'E3'")), QStringLiteral("0"));
    });
    // an operator without "操作员管理" cannot make users, whatever role they ask for
    const QString refused = m_fb.isql(
        userOf(QStringLiteral("C1")), CaoZuoYuanYongHu::FuWuQiMiMa(QStringLiteral("新密码1")),
        kDir + QStringLiteral("/data.mdb"),
        CaoZuoYuanYongHu::ChuangJian(userOf(QStringLiteral("X9")), QStringLiteral("x")), FbConnection::AdminRole);
    QVERIFY2(refused.contains(QStringLiteral("no permission")), qPrintable(refused));
}

// The user and the row are one step: when the row cannot be written the user made
// before it is gone again, and the next try starts clean.
void tst_WangLuoCaoZuoYuan::aFailedStepLeavesNoUser()
{
    QString reStr;
    QVERIFY2(login(kAdmin, QString(), &reStr), qPrintable(reStr));
    const QString e4 = QStringLiteral("E4");
    CaoZuoYuanSql::YongHuBuZhou step = CaoZuoYuanSql::TianJiaYongHu(kDir, e4, QString());
    step.data << QStringLiteral("insert into ygdbyh (id, dbyh) values ('no such employee', 'S_X')");
    TCommandInfo cmd;
    cmd.MessageID = Cmd::CaoZuoYuanTianJia;
    QVERIFY(!m_dm->dmCaoZuoYuanYongHu(step.data, step.dymb, {}, reStr, cmd, Qx::CaoZuoYuanGuanLi));
    QVERIFY2(reStr.contains(QStringLiteral("FOREIGN KEY")), qPrintable(reStr));
    QVERIFY(asOperator(e4, QString(), QStringLiteral("select 1 from rdb$database"))
                .contains(QStringLiteral("not defined")));
    QCOMPARE(scalar(QStringLiteral("select kdl from ygzl where id = 'E4'")), QStringLiteral("0"));
    QCOMPARE(m_dm->commands().CmdCount(), 0);
    step = CaoZuoYuanSql::TianJiaYongHu(kDir, e4, QString());
    QVERIFY2(m_dm->dmCaoZuoYuanYongHu(step.data, step.dymb, {}, reStr, cmd, Qx::CaoZuoYuanGuanLi), qPrintable(reStr));
    const QString in = asOperator(e4, QString(), QStringLiteral("select 1 from rdb$database"));
    QVERIFY2(in.isEmpty(), qPrintable(in));
}

// Operator management on another workstation (a process of its own, as the managing
// operator's user with the role it runs under) reaches the operator window open here
// without any action here: a new operator joins its list (1139), a renamed one changes
// name there, a removed one leaves it (1141), the row chosen stays chosen. An employee
// who is no operator never shows.
void tst_WangLuoCaoZuoYuan::operatorsChangedElsewhereReachTheOpenWindow()
{
    QString reStr;
    QVERIFY2(login(kAdmin, QString(), &reStr), qPrintable(reStr));
    QVERIFY(m_dm->riZhi() && m_dm->riZhi()->listening());
    const auto elsewhere = [this](const QStringList &sqls) {
        return m_fb.isql(userOf(QStringLiteral("M1")), CaoZuoYuanYongHu::FuWuQiMiMa(QString()),
                         kDir + QStringLiteral("/data.mdb"), sqls.join(QStringLiteral(";\n")), FbConnection::AdminRole);
    };
    const QString e3 = QStringLiteral("E3");
    const QString renamed = QStringLiteral("李四四");
    runOperatorDialog([&](TFrmCaoZuoYuanGuanLi *w) {
        const QStringList before = w->Operators();
        QVERIFY(!before.contains(kNew));
        w->SelectOperator(kClerk);
        QString why = elsewhere(CaoZuoYuanSql::TianJiaYongHu(kDir, e3, QString()).data
                                << QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('E5', '赵六', 0)"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(w->Operators().contains(kNew), 2000);
        QVERIFY(!w->Operators().contains(QStringLiteral("赵六")));
        QCOMPARE(w->SelectedOperator(), kClerk);

        why = elsewhere({QStringLiteral("update ygzl set ygxm = '%1' where id = 'E3'").arg(renamed)});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(w->Operators().contains(renamed), 2000);
        QVERIFY(!w->Operators().contains(kNew));

        why = elsewhere(CaoZuoYuanSql::SanCuYongHu(renamed, userOf(e3)).data);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(!w->Operators().contains(renamed), 2000);
        QCOMPARE(w->Operators(), before);
        QCOMPARE(w->SelectedOperator(), kClerk);

        // made here: the window hears it once, not again when the journal comes back
        OperatorsHeard heard;
        m_dialogs->modalHandlers.enqueue([](QDialog *dlg) { return pickEmployee(dlg, QStringLiteral("赵六"), true); });
        w->BtnTianJia->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("添加操作员成功！"));
        QTRY_COMPARE(heard.added, QStringList{QStringLiteral("赵六")});
        QTest::qWait(TBianGengRiZhi::SettleMs + 300);
        QCOMPARE(heard.added, QStringList{QStringLiteral("赵六")});
    });
}

QTEST_MAIN(tst_WangLuoCaoZuoYuan)
#include "tst_WangLuoCaoZuoYuan.moc"

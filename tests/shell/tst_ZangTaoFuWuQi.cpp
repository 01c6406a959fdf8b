// Account sets of the networked edition, as the user runs them: the server
// administrator's password, a new account set on the server, its backup into a file
// here, a restore that replaces the books only once complete, and deleting it. Runs
// against the private server of scripts/fb-server.sh, in a folder of its own.
#include "AppInfo.h"
#include "AppState.h"
#include "CaoZuoYuanSql.h"
#include "CaoZuoYuanYongHu.h"
#include "FbConnection.h"
#include "FuWuQiJieGou.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "PromptAnswers.h"
#include "SchemaUpgrade.h"
#include "ScriptedDialogs.h"
#include "SuJuMuKuai.h"
#include "TestFbServer.h"
#include "TestInstall.h"
#include "ZangTaoFuWuQi.h"
#include "ZangTaoGuanLi.h"
#include "ZangTaoXinXi.h"
#include "ZangTaoXuanZe.h"
#include "ZtFuWuQi.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// The new account set's form filled in and confirmed; `meanwhile` runs while it is
// open (another workstation's work), and a false from it cancels the form.
std::function<int(QDialog *)> newAccountSet(const QString &name, const QString &dir,
                                            const std::function<bool()> &meanwhile = {})
{
    return [=](QDialog *dlg) {
        auto *form = qobject_cast<TFrmZangTaoXinXi *>(dlg);
        if (!form || (meanwhile && !meanwhile()))
            return int(QDialog::Rejected);
        form->Edtztm->setText(name);
        form->EdtZtwjj->setText(dir);
        form->btnOk->click();
        return form->result();
    };
}
}   // namespace

class tst_ZangTaoFuWuQi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void wrongAdministratorPasswordStopsFirst();
    void wholeLifeOfAnAccountSet();
    void cancelledFirstOperatorLeavesNothing();
    void aRowThatCannotBeWrittenTakesTheUsersAlong();
    void anotherWorkstationsAccountSetReachesTheChooser();
    void aRestoreFromAnotherFolderGivesItsOperatorsUsersHere();

private:
    TestFbServer m_fb;
    // the first value of a statement on the account-set list, or on an account set's books
    QString list(const QString &sql) const { return onBooks(QStringLiteral("main.mdb"), sql); }
    QString onBooks(const QString &sjk, const QString &sql) const { return m_fb.scalar(sjk, sql).toString(); }
    bool exists(const QString &sjk) const
    {
        return FbServerDatabaseExists(m_admin, ZtFuWuQi::LuJing(m_admin.server, sjk));
    }

    // An account set made through the program, its first operator's password typed.
    bool create(const QString &ztm, const QString &dir, const QString &password);
    // The current database user after logging in to books sjk as an operator, or why not.
    QString logIn(const QString &ztm, const QString &dir, const QString &sjk, const QString &ygxm,
                  const QString &password);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TDm1> m_dm;
    FbServerLogin m_admin;
    QTemporaryDir m_local;
};

void tst_ZangTaoFuWuQi::initTestCase()
{
    m_fb.start(QStringLiteral("tst_ZangTaoFuWuQi"));
    SKIP_WITHOUT_FBSERVER(m_fb);
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    m_admin = m_fb.adminLogin();
    FuWuQi = m_fb.server;
    QString why;
    const FbConnection::AdminLogin asAdmin(m_admin.user, m_admin.password);
    QVERIFY2(m_fb.createNew(QStringLiteral("main.mdb"), SchemaKind::Main, &why), qPrintable(why));
}

void tst_ZangTaoFuWuQi::cleanupTestCase()
{
    TestFbServer::leave();
}

void tst_ZangTaoFuWuQi::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_dm = std::make_unique<TDm1>();
}

void tst_ZangTaoFuWuQi::cleanup()
{
    m_dm.reset();
    QCOMPARE(m_dialogs->unscripted, 0);
    QVERIFY(m_dialogs->modalHandlers.isEmpty());
    m_dialogs.reset();
}

void tst_ZangTaoFuWuQi::wrongAdministratorPasswordStopsFirst()
{
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("not the password"));
    QVERIFY(!dmXinJianZangTao(*m_dm));
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY2(m_dialogs->texts().constFirst().startsWith(QStringLiteral("服务器管理员密码错误")),
             qPrintable(m_dialogs->texts().join(u'\n')));
    QCOMPARE(list(QStringLiteral("select count(*) from ztlb")), QStringLiteral("0"));
}

void tst_ZangTaoFuWuQi::wholeLifeOfAnAccountSet()
{
    // created: a row naming its first database, the books of a new account set
    QStringList prompts;
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password, &prompts)
                             << newAccountSet(QStringLiteral("乙公司"), QStringLiteral("zt2"));
    // the first operator's password: an empty one and two that differ are refused
    const QString password = QStringLiteral("首位-pw1");
    m_dialogs->modalHandlers << typeAndConfirm(QString(), &prompts) << typeAndConfirm(QString())
                             << typeAndConfirm(password) << typeAndConfirm(QStringLiteral("other"))
                             << typeAndConfirm(password) << typeAndConfirm(password);
    QVERIFY(dmXinJianZangTao(*m_dm));
    QCOMPARE(prompts,
             (QStringList{QStringLiteral("请输入服务器管理员（SYSDBA）的密码："),
                          QStringLiteral("请为账套的操作员“默认员工”设置登录密码：")}));
    QCOMPARE(m_dialogs->texts(),
             (QStringList{QStringLiteral("服务器上账套的操作员密码不能为空！"),
                          QStringLiteral("两次所输入的密码不相同!"), QStringLiteral("创建成功！")}));
    QCOMPARE(list(QStringLiteral("select ztm || '|' || ztdir || '|' || sjk from ztlb")),
             QStringLiteral("乙公司|zt2|zt2.1.mdb"));
    QCOMPARE(onBooks(QStringLiteral("zt2.1.mdb"), QStringLiteral("select list(ygxm) from ygzl")),
             QStringLiteral("默认员工"));

    // the first operator logs in with their own credentials, as a workstation does
    {
        const std::unique_ptr<TDm1> workstation = std::make_unique<TDm1>();
        ZtInfo = ZtInfoOf(QStringLiteral("乙公司"), QStringLiteral("zt2"));
        ZtInfo.Con = ZtFuWuQi::LuJing(FuWuQi, QStringLiteral("zt2.1.mdb"));
        QString reStr;
        QVERIFY(!workstation->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr, QString()));
        QVERIFY2(workstation->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(password), reStr, password),
                 qPrintable(reStr));
        QList<MemTable> t;
        QVERIFY(workstation->dmGetTables({QStringLiteral("select trim(current_user), trim(current_role) "
                                                         "from rdb$database")},
                                         t, Qx::WuXu));
        QCOMPARE(t.first().value(0, 0).toString(),
                 CaoZuoYuanYongHu::YongHuMin(QStringLiteral("zt2"), QStringLiteral("001")));
        QCOMPARE(t.first().value(0, 1).toString(), FbConnection::OperatorRole);
    }
    FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword);

    // backed up into a file here, then work the restore takes back
    ZtInfo = ZtInfoOf(QStringLiteral("乙公司"), QStringLiteral("zt2"));
    const QString file = m_local.filePath(QStringLiteral("zt2.KvBak"));
    QString why;
    QVERIFY2(m_fb.asAdmin(QStringLiteral("zt2.1.mdb"),
                          QStringLiteral("insert into ygzl (id, ygxm, kdl) values (7, '王五', 0)"), &why),
             qPrintable(why));
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password);
    m_dialogs->fileNames << file;
    // the permission gate before it is the standalone edition's (tst_ZangTaoBeiFen)
    ZangTaoFuWuQi::BeiFen();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("账套数据备份成功！")});
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFile::Permissions());
    QVERIFY2(m_fb.asAdmin(QStringLiteral("zt2.1.mdb"), QStringLiteral("delete from ygzl where id = 7"), &why),
             qPrintable(why));

    // restored: the list names the new database, the old one is gone
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password);
    m_dialogs->answers << Answer::Yes << Answer::Yes;
    m_dialogs->fileNames << file;
    ZangTaoFuWuQi::HuiFu(*m_dm);
    QCOMPARE(m_dialogs->texts().constLast(), QStringLiteral("账套数据恢复成功！软件将自动关闭，请重新启动本软件！"));
    QCOMPARE(list(QStringLiteral("select sjk from ztlb where ztdir = 'zt2'")), QStringLiteral("zt2.2.mdb"));
    QCOMPARE(onBooks(QStringLiteral("zt2.2.mdb"), QStringLiteral("select ygxm from ygzl where id = 7")),
             QStringLiteral("王五"));
    QVERIFY(!exists(QStringLiteral("zt2.1.mdb")));

    // deleted: the database and then its row
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password);
    m_dialogs->answers << Answer::Yes;
    QVERIFY(dmSanCuZangTao(*m_dm, QStringLiteral("乙公司")));
    QCOMPARE(m_dialogs->texts().constLast(), QStringLiteral("删除账套成功！"));
    QCOMPARE(list(QStringLiteral("select count(*) from ztlb")), QStringLiteral("0"));
    QVERIFY(!exists(QStringLiteral("zt2.2.mdb")));
    // and so do its operators' logins
    QCOMPARE(list(QStringLiteral("select count(*) from sec$users where sec$user_name = '%1'")
                      .arg(CaoZuoYuanYongHu::YongHuMin(QStringLiteral("zt2"), QStringLiteral("001")))),
             QStringLiteral("0"));
}

// Creating stops at the first operator's password: nothing of the account set stays,
// neither its database nor a row nor a user.
void tst_ZangTaoFuWuQi::cancelledFirstOperatorLeavesNothing()
{
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password)
                             << newAccountSet(QStringLiteral("戊公司"), QStringLiteral("zt5")) << cancelPrompt();
    QVERIFY(!dmXinJianZangTao(*m_dm));
    QCOMPARE(list(QStringLiteral("select count(*) from ztlb")), QStringLiteral("0"));
    QVERIFY(!exists(QStringLiteral("zt5.1.mdb")));
    const QString user = CaoZuoYuanYongHu::YongHuMin(QStringLiteral("zt5"), QStringLiteral("001"));
    QCOMPARE(list(QStringLiteral("select count(*) from sec$users where sec$user_name = '%1'").arg(user)),
             QStringLiteral("0"));
}

// Another workstation takes the name while the form is open: the list refuses the
// row after the database and the first operator's user were made, and both go again.
void tst_ZangTaoFuWuQi::aRowThatCannotBeWrittenTakesTheUsersAlong()
{
    const auto takeTheName = [this] {
        return m_fb
            .isql(m_admin.user, m_admin.password, QStringLiteral("main.mdb"),
                  QStringLiteral("insert into ztlb (ztm, ztdir) values ('己公司', 'zt7')"))
            .isEmpty();
    };
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password)
                             << newAccountSet(QStringLiteral("己公司"), QStringLiteral("zt6"), takeTheName)
                             << typeAndConfirm(QStringLiteral("pw-6")) << typeAndConfirm(QStringLiteral("pw-6"));
    QVERIFY(!dmXinJianZangTao(*m_dm));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("创建失败！")});
    QCOMPARE(list(QStringLiteral("select list(ztdir) from ztlb")), QStringLiteral("zt7"));
    QVERIFY(!exists(QStringLiteral("zt6.1.mdb")));
    QCOMPARE(list(QStringLiteral("select count(*) from sec$users where sec$user_name = '%1'")
                      .arg(CaoZuoYuanYongHu::YongHuMin(QStringLiteral("zt6"), QStringLiteral("001")))),
             QStringLiteral("0"));
    const QString why = m_fb.isql(m_admin.user, m_admin.password, QStringLiteral("main.mdb"),
                                  QStringLiteral("delete from ztlb"));
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

// The chooser open here hears an account set another workstation adds on the server
// (the list's trigger and event, command 1128) and shows it without any action here,
// keeping the account set chosen.
void tst_ZangTaoFuWuQi::anotherWorkstationsAccountSetReachesTheChooser()
{
    const auto add = [this](const QString &ztm, const QString &dir) {
        return m_fb.isql(m_admin.user, m_admin.password, QStringLiteral("main.mdb"),
                         QStringLiteral("insert into ztlb (ztm, ztdir, jlrq, sjk) values ('%1', '%2', "
                                        "current_timestamp, '%2.1.mdb')")
                             .arg(ztm, dir));
    };
    QString why = add(QStringLiteral("丙公司"), QStringLiteral("zt3"));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    Dm1 = m_dm.get();
    {
        TFrmZangTaoXuanZe chooser;
        chooser.ChuShiZhi();
        chooser.show();
        QCOMPARE(chooser.Cds1.rowCount(), 1);
        QCOMPARE(chooser.DbGrd1->currentRow(), 0);

        why = add(QStringLiteral("丁公司"), QStringLiteral("zt4"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(chooser.Cds1.rowCount(), 2, 3000);
        QVERIFY(chooser.Cds1.findRow(QStringLiteral("ZTM"), QStringLiteral("丁公司")) >= 0);
        QCOMPARE(chooser.Cds1.value(chooser.DbGrd1->currentRow(), QStringLiteral("ZTM")).toString(),
                 QStringLiteral("丙公司"));
    }
    Dm1 = nullptr;
    why = m_fb.isql(m_admin.user, m_admin.password, QStringLiteral("main.mdb"), QStringLiteral("delete from ztlb"));
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

bool tst_ZangTaoFuWuQi::create(const QString &ztm, const QString &dir, const QString &password)
{
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password) << newAccountSet(ztm, dir) << typeAndConfirm(password)
                             << typeAndConfirm(password);
    return dmXinJianZangTao(*m_dm);
}

QString tst_ZangTaoFuWuQi::logIn(const QString &ztm, const QString &dir, const QString &sjk, const QString &ygxm,
                                 const QString &password)
{
    const auto guest = qScopeGuard(
        [] { FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword); });
    TDm1 workstation;
    ZtInfo = ZtInfoOf(ztm, dir);
    ZtInfo.Con = ZtFuWuQi::LuJing(FuWuQi, sjk);
    QString reStr;
    if (!workstation.dmDenLuYanZen(ygxm, StrToMd5(password), reStr, password))
        return QStringLiteral("refused: ") + reStr;
    QList<MemTable> t;
    if (!workstation.dmGetTables({QStringLiteral("select trim(current_user) from rdb$database")}, t, Qx::WuXu))
        return QStringLiteral("no read");
    return t.first().value(0, 0).toString();
}

// Books backed up in one account set's folder and restored into another's name the
// first one's users. The restored operators get users of the new folder, with
// passwords typed during the restore, and log in with them; the first account set's
// users keep their passwords, lose every grant in the restored books, and stay when
// the second account set is deleted; a user of an operator only the replaced books
// held goes with them. A cancelled password changes nothing.
void tst_ZangTaoFuWuQi::aRestoreFromAnotherFolderGivesItsOperatorsUsersHere()
{
    const QString kCzy = QStringLiteral("默认员工");
    QVERIFY(create(QStringLiteral("庚公司"), QStringLiteral("zt8"), QStringLiteral("pw-8")));
    QVERIFY(create(QStringLiteral("辛公司"), QStringLiteral("zt9"), QStringLiteral("pw-9")));
    const QString user8 = CaoZuoYuanYongHu::YongHuMin(QStringLiteral("zt8"), QStringLiteral("001"));
    const QString user9 = CaoZuoYuanYongHu::YongHuMin(QStringLiteral("zt9"), QStringLiteral("001"));
    ZtInfo = ZtInfoOf(QStringLiteral("庚公司"), QStringLiteral("zt8"));
    const QString file = m_local.filePath(QStringLiteral("zt8.KvBak"));
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password);
    m_dialogs->fileNames << file;
    ZangTaoFuWuQi::BeiFen();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("账套数据备份成功！")});

    const auto restoreIntoZt9 = [&](const QList<std::function<int(QDialog *)>> &passwords) {
        ZtInfo = ZtInfoOf(QStringLiteral("辛公司"), QStringLiteral("zt9"));
        m_dialogs->clear();
        m_dialogs->modalHandlers << typeAndConfirm(m_admin.password) << passwords;
        m_dialogs->answers << Answer::Yes << Answer::Yes;
        m_dialogs->fileNames << file;
        ZangTaoFuWuQi::HuiFu(*m_dm);
        return m_dialogs->texts().value(m_dialogs->texts().size() - 1);
    };
    QStringList prompts;
    QCOMPARE(restoreIntoZt9({cancelPrompt(&prompts)}), QStringLiteral("账套数据恢复已取消，原账套数据没有改动。"));
    QCOMPARE(prompts, QStringList{QStringLiteral("请为账套的操作员“默认员工”设置登录密码：")});
    QCOMPARE(list(QStringLiteral("select sjk from ztlb where ztdir = 'zt9'")), QStringLiteral("zt9.1.mdb"));
    QVERIFY(!exists(QStringLiteral("zt9.2.mdb")));
    QCOMPARE(logIn(QStringLiteral("辛公司"), QStringLiteral("zt9"), QStringLiteral("zt9.1.mdb"), kCzy,
                   QStringLiteral("pw-9")),
             user9);

    // an operator of the replaced books alone: their login goes with those books
    const QString user9b = CaoZuoYuanYongHu::YongHuMin(QStringLiteral("zt9"), QStringLiteral("E9"));
    QString why;
    QVERIFY2(m_fb.asAdmin(QStringLiteral("zt9.1.mdb"),
                          (QStringList{QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('E9', '仓管', 0)")}
                           + CaoZuoYuanSql::ShouCiYongHu(QStringLiteral("zt9"), QStringLiteral("E9"),
                                                         QStringLiteral("仓管"), QString(), QStringLiteral("pw-e9")))
                              .join(QStringLiteral(";\n")),
                          &why),
             qPrintable(why));
    const auto onServer = [this](const QString &user) {
        return list(QStringLiteral("select count(*) from sec$users where sec$user_name = '%1'").arg(user))
            == QStringLiteral("1");
    };
    QVERIFY(onServer(user9b));

    const QString password = QStringLiteral("恢复-pw");
    QCOMPARE(restoreIntoZt9({typeAndConfirm(password), typeAndConfirm(password)}),
             QStringLiteral("账套数据恢复成功！软件将自动关闭，请重新启动本软件！"));
    QCOMPARE(list(QStringLiteral("select sjk from ztlb where ztdir = 'zt9'")), QStringLiteral("zt9.2.mdb"));
    QCOMPARE(onBooks(QStringLiteral("zt9.2.mdb"), QStringLiteral("select list(trim(dbyh)) from ygdbyh")), user9);
    QCOMPARE(logIn(QStringLiteral("辛公司"), QStringLiteral("zt9"), QStringLiteral("zt9.2.mdb"), kCzy, password),
             user9);
    QCOMPARE(logIn(QStringLiteral("辛公司"), QStringLiteral("zt9"), QStringLiteral("zt9.2.mdb"), kCzy,
                   QStringLiteral("pw-9")),
             QStringLiteral("refused: 用户密码错误！"));
    // the first account set's operator: as before at home, nothing in the restored books
    QCOMPARE(logIn(QStringLiteral("庚公司"), QStringLiteral("zt8"), QStringLiteral("zt8.1.mdb"), kCzy,
                   QStringLiteral("pw-8")),
             user8);
    const QString refused = m_fb.isql(user8, QStringLiteral("pw-8"), QStringLiteral("zt9.2.mdb"),
                                      QStringLiteral("select count(*) from ygzl"), FbConnection::OperatorRole);
    QVERIFY2(refused.contains(QStringLiteral("no permission")), qPrintable(refused));

    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password);
    m_dialogs->answers << Answer::Yes;
    QVERIFY(onServer(user8) && onServer(user9));
    QVERIFY(!onServer(user9b));
    QVERIFY(dmSanCuZangTao(*m_dm, QStringLiteral("辛公司")));
    QVERIFY(onServer(user8));
    QVERIFY(!onServer(user9));
}

QTEST_MAIN(tst_ZangTaoFuWuQi)
#include "tst_ZangTaoFuWuQi.moc"

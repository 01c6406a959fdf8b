// Account sets of the networked edition, as the user runs them: the server
// administrator's password, a new account set on the server, its backup into a file
// here, a restore that replaces the books only once complete, and deleting it. Runs
// against the private server of scripts/fb-server.sh, in a folder of its own.
#include "AppInfo.h"
#include "AppState.h"
#include "FbConnection.h"
#include "TestFbServer.h"
#include "PromptAnswers.h"
#include "SchemaUpgrade.h"
#include "ScriptedDialogs.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"
#include "ZangTaoFuWuQi.h"
#include "ZangTaoGuanLi.h"
#include "ZangTaoXinXi.h"
#include "ZtFuWuQi.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class tst_ZangTaoFuWuQi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void wrongAdministratorPasswordStopsFirst();
    void wholeLifeOfAnAccountSet();

private:
    TestFbServer m_fb;
    // the first value of a statement on the account-set list, or on an account set's books
    QString list(const QString &sql) const { return onBooks(QStringLiteral("main.mdb"), sql); }
    QString onBooks(const QString &sjk, const QString &sql) const { return m_fb.scalar(sjk, sql).toString(); }
    bool exists(const QString &sjk) const
    {
        return FbServerDatabaseExists(m_admin, ZtFuWuQi::LuJing(m_admin.server, sjk));
    }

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
    m_dialogs->modalHandlers << typeAndConfirm(m_admin.password, &prompts) << [](QDialog *dlg) {
        auto *form = qobject_cast<TFrmZangTaoXinXi *>(dlg);
        if (!form)
            return int(QDialog::Rejected);
        form->Edtztm->setText(QStringLiteral("乙公司"));
        form->EdtZtwjj->setText(QStringLiteral("zt2"));
        form->btnOk->click();
        return form->result();
    };
    QVERIFY(dmXinJianZangTao(*m_dm));
    QCOMPARE(prompts, QStringList{QStringLiteral("请输入服务器管理员（SYSDBA）的密码：")});
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("创建成功！")});
    QCOMPARE(list(QStringLiteral("select ztm || '|' || ztdir || '|' || sjk from ztlb")),
             QStringLiteral("乙公司|zt2|zt2.1.mdb"));
    QCOMPARE(onBooks(QStringLiteral("zt2.1.mdb"), QStringLiteral("select list(ygxm) from ygzl")),
             QStringLiteral("默认员工"));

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
}

QTEST_MAIN(tst_ZangTaoFuWuQi)
#include "tst_ZangTaoFuWuQi.moc"

// Account sets on the server: the names of their databases, a new one made from the
// installation's template, and a restore that goes to a new database, checks what it
// restored and brings an earlier version's books up to date. Runs against the private
// server of scripts/fb-server.sh; the name rules run without one.
#include "FbConnection.h"
#include "TestFbServer.h"
#include "OldSchemaFixture.h"
#include "SchemaUpgrade.h"
#include "SuJuKuCaoZuo.h"
#include "ZtFuWuQi.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Only names and names_data run without a server; every other case starts with
// SKIP_WITHOUT_FBSERVER, so it is skipped when initTestCase could not start one.
class tst_ZtFuWuQi : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();

    void initTestCase();
    void cleanupTestCase();
    void newAccountSetIsEmpty();
    void restoreMakesANewDatabase();
    void restoreUpgradesAnEarlierVersion();
    void restoreRefusesWhatIsNoAccountSet();

private:
    TestFbServer m_fb;
    // Server-side path of a database file on the test server, built by ZtFuWuQi::LuJing; the
    // scalar and asAdmin helpers take the bare file name instead.
    QString path(const QString &file) const { return ZtFuWuQi::LuJing(m_fb.server, file); }
    QVariant scalar(const QString &file, const QString &sql) const { return m_fb.scalar(file, sql); }
    // The template comes from the staging directory named by SHDGL_STAGE_DIR.
    QString templateDb() const { return qEnvironmentVariable("SHDGL_STAGE_DIR") + QStringLiteral("/defzt/data.mdb"); }

    // The administrator's login from the test server; each step under test gets it passed in
    // explicitly.
    FbServerLogin m_admin;
    // Local scratch folder for backup files and the old-schema database; QTemporaryDir deletes it
    // when the test object goes away.
    QTemporaryDir m_local;
};

// Each row gives a file name, the generation ShiDai should read from it for account set zt1, and
// the name XiaYiGe should pick next. For example, "zt1.41.mdb" reads as 41 and leads to
// "zt1.42.mdb". Any name it cannot count on (another set's prefix, no number, a leading zero, a
// sign, a number too large, or empty) reads as 0, and the next name restarts at generation 1.
void tst_ZtFuWuQi::names_data()
{
    QTest::addColumn<QString>("sjk");
    QTest::addColumn<int>("generation");
    QTest::addColumn<QString>("next");
    QTest::newRow("first") << "zt1.1.mdb" << 1 << "zt1.2.mdb";
    QTest::newRow("many restores") << "zt1.41.mdb" << 41 << "zt1.42.mdb";
    QTest::newRow("another account set's") << "zt12.3.mdb" << 0 << "zt1.1.mdb";
    QTest::newRow("no generation") << "zt1.mdb" << 0 << "zt1.1.mdb";
    QTest::newRow("leading zero") << "zt1.01.mdb" << 0 << "zt1.1.mdb";
    QTest::newRow("sign") << "zt1.-4.mdb" << 0 << "zt1.1.mdb";
    QTest::newRow("too large to count on") << "zt1.9999999999.mdb" << 0 << "zt1.1.mdb";
    QTest::newRow("empty") << "" << 0 << "zt1.1.mdb";
}

void tst_ZtFuWuQi::names()
{
    QFETCH(QString, sjk);
    QFETCH(int, generation);
    QFETCH(QString, next);
    QCOMPARE(ZtFuWuQi::ShiDai(QStringLiteral("zt1"), sjk), generation);
    QCOMPARE(ZtFuWuQi::XiaYiGe(QStringLiteral("zt1"), sjk), next);
    // Only a real generation can be turned back into a name, so the round trip through KuMin is
    // checked for generation > 0 only.
    if (generation > 0)
        QCOMPARE(ZtFuWuQi::KuMin(QStringLiteral("zt1"), generation), sjk);
}

// FuWuQi is pointed at the test server only when one started; m_admin and the guest login below
// are set either way.
void tst_ZtFuWuQi::initTestCase()
{
    // the name rules need no server: the other cases skip without one
    if (m_fb.start(QStringLiteral("tst_ZtFuWuQi")))
        FuWuQi = m_fb.server;
    m_admin = m_fb.adminLogin();
    // the workstation's own login is the guest's: the steps must use the administrator's
    FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword);
}

void tst_ZtFuWuQi::cleanupTestCase()
{
    TestFbServer::leave();
}

// A new account set is a copy of the template: exactly one employee who may log in, no delivery
// notes, and the "No-" number prefix.
void tst_ZtFuWuQi::newAccountSetIsEmpty()
{
    SKIP_WITHOUT_FBSERVER(m_fb);
    QString why;
    QVERIFY2(ZtFuWuQi::XinJian(m_admin, templateDb(), path(QStringLiteral("new.1.mdb")), {}, &why), qPrintable(why));
    QCOMPARE(
        scalar(QStringLiteral("new.1.mdb"), QStringLiteral("select list(ygxm) from ygzl where kdl = 1")).toString(),
        QStringLiteral("默认员工"));
    QCOMPARE(scalar(QStringLiteral("new.1.mdb"), QStringLiteral("select count(*) from shdzb")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("new.1.mdb"), QStringLiteral("select qz from bhgz")).toString(),
             QStringLiteral("No-"));
    // a second account set of the same name is refused, the first untouched
    QVERIFY(!ZtFuWuQi::XinJian(m_admin, templateDb(), path(QStringLiteral("new.1.mdb")), {}, &why));
    QCOMPARE(scalar(QStringLiteral("new.1.mdb"), QStringLiteral("select count(*) from ygzl")).toInt(), 1);
}

// The backup is taken while employee 7 exists, and the row is deleted afterwards. Finding the row
// in the restored copy, but not in books.1.mdb, shows the restore went to a new file.
void tst_ZtFuWuQi::restoreMakesANewDatabase()
{
    SKIP_WITHOUT_FBSERVER(m_fb);
    QString why;
    QVERIFY2(ZtFuWuQi::XinJian(m_admin, templateDb(), path(QStringLiteral("books.1.mdb")), {}, &why), qPrintable(why));
    QVERIFY2(m_fb.asAdmin(QStringLiteral("books.1.mdb"),
                          QStringLiteral("insert into ygzl (id, ygxm, kdl) values (7, '王五', 0)"), &why),
             qPrintable(why));
    const QString backup = m_local.filePath(QStringLiteral("books.KvBak"));
    QVERIFY2(FbServerBackup(m_admin, path(QStringLiteral("books.1.mdb")), backup, {}, &why), qPrintable(why));
    // later work the restore takes back
    QVERIFY2(m_fb.asAdmin(QStringLiteral("books.1.mdb"), QStringLiteral("delete from ygzl where id = 7"), &why),
             qPrintable(why));

    // By the name rule, "books.1.mdb" gives "books.2.mdb".
    const QString next = ZtFuWuQi::XiaYiGe(QStringLiteral("books"), QStringLiteral("books.1.mdb"));
    QVERIFY2(ZtFuWuQi::HuiFu(m_admin, backup, path(next), {}, &why), qPrintable(why));
    QCOMPARE(scalar(next, QStringLiteral("select ygxm from ygzl where id = 7")).toString(), QStringLiteral("王五"));
    // the books in use stay as they were until the list points at the new ones
    QCOMPARE(scalar(QStringLiteral("books.1.mdb"), QStringLiteral("select count(*) from ygzl where id = 7")).toInt(),
             0);
}

void tst_ZtFuWuQi::restoreUpgradesAnEarlierVersion()
{
    SKIP_WITHOUT_FBSERVER(m_fb);
    // The first entry of kOldDataSchemas is used as the earliest version.
    const OldSchema &oldest = kOldDataSchemas[0];
    const QString oldDb = m_local.filePath(QStringLiteral("old.mdb"));
    const QString backup = m_local.filePath(QStringLiteral("old.KvBak"));
    QString why;
    QVERIFY2(MakeOldSchemaDb(QString::fromLatin1(oldest.file), QStringLiteral("books.sql"), oldDb, &why),
             qPrintable(why));
    // Counts the notes in the old database through a local connection; it yields -1 if the open or
    // the query fails, so the check below also catches a broken fixture.
    const qint64 notes = [&] {
        FbConnection c;
        QSqlQuery q(c.openLocal(oldDb) ? c.database() : QSqlDatabase());
        return q.exec(QStringLiteral("select count(*) from shdzb")) && q.next() ? q.value(0).toLongLong() : -1;
    }();
    QVERIFY(notes > 0);
    QVERIFY2(FbServiceBackup(oldDb, backup, {}, &why), qPrintable(why));
    QVERIFY2(ZtFuWuQi::HuiFu(m_admin, backup, path(QStringLiteral("old.1.mdb")), {}, &why), qPrintable(why));
    {
        // The administrator login is held only inside this block, so ReadSchemaState connects with
        // it.
        const FbConnection::AdminLogin asAdmin(m_admin.user, m_admin.password);
        const SchemaState state = ReadSchemaState(path(QStringLiteral("old.1.mdb")), SchemaKind::Data);
        QVERIFY2(state.upToDate(SchemaKind::Data), qPrintable(state.error));
    }
    QCOMPARE(scalar(QStringLiteral("old.1.mdb"), QStringLiteral("select count(*) from shdzb")).toLongLong(), notes);
}

// A database that holds only an unrelated table backs up fine, but HuiFu must refuse it with its
// message and leave no target database behind.
void tst_ZtFuWuQi::restoreRefusesWhatIsNoAccountSet()
{
    SKIP_WITHOUT_FBSERVER(m_fb);
    QString why;
    QVERIFY2(m_fb.createEmpty(QStringLiteral("other.mdb"), &why), qPrintable(why));
    QVERIFY2(m_fb.asAdmin(QStringLiteral("other.mdb"), QStringLiteral("create table t (a integer)"), &why),
             qPrintable(why));
    const QString backup = m_local.filePath(QStringLiteral("other.KvBak"));
    QVERIFY2(FbServerBackup(m_admin, path(QStringLiteral("other.mdb")), backup, {}, &why), qPrintable(why));
    QVERIFY(!ZtFuWuQi::HuiFu(m_admin, backup, path(QStringLiteral("notbooks.1.mdb")), {}, &why));
    QVERIFY2(why.contains(QStringLiteral("备份文件中没有账套数据")), qPrintable(why));
    QVERIFY(!FbServerDatabaseExists(m_admin, path(QStringLiteral("notbooks.1.mdb"))));
}

QTEST_GUILESS_MAIN(tst_ZtFuWuQi)
#include "tst_ZtFuWuQi.moc"

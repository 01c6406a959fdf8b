// The pool of read connections on a real Firebird database.
#include "AppInfo.h"
#include "KvClasses.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

// Each slot builds its own pool over m_source, which initTestCase opens, so every slot needs
// initTestCase to have run first; pooled connections never outlive their slot.
class tst_SuJuMuKuai : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void busyConnectionsAreNotShared();
    void failedReadReturnsItsConnection();
    void cloneFailureIsLogged();
    void destroyingThePoolClosesItsConnections();

private:
    static qint64 attachmentId(TNetCon *con);

    TestInstall m_install;
    FbConnection m_source;
};

// Asks the engine which attachment this handle is; -1 means the query failed or gave no row, so a
// real id is always compared as positive.
qint64 tst_SuJuMuKuai::attachmentId(TNetCon *con)
{
    QSqlQuery q(con->SqlCon.database());
    if (!q.exec(QStringLiteral("select current_connection from rdb$database")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

void tst_SuJuMuKuai::initTestCase()
{
    QVERIFY2(m_install.isValid(), qPrintable(m_install.errorText()));
    const QString db = m_install.copyTemplateDataDb(QStringLiteral("pool.mdb"));
    QVERIFY2(m_source.open(db), qPrintable(m_source.errorText()));
}

void tst_SuJuMuKuai::busyConnectionsAreNotShared()
{
    TNetConClass pool(m_source.database());
    TNetCon *first = nullptr;
    TNetCon *second = nullptr;
    QVERIFY(pool.GetCon(first));
    QVERIFY(first->OnUse);
    // With the first still marked OnUse, the pool cannot hand it out again and must clone a second
    // connection.
    QVERIFY(pool.GetCon(second));   // the first is still held
    QVERIFY(first != second);
    QCOMPARE(pool.Count(), 2);
    // Two real attachments, neither of them the source's.
    const qint64 a = attachmentId(first);
    const qint64 b = attachmentId(second);
    QVERIFY(a > 0 && b > 0);
    QVERIFY(a != b);
    QSqlQuery q(m_source.database());
    QVERIFY(q.exec(QStringLiteral("select current_connection from rdb$database")) && q.next());
    // The source's own attachment differs from both, so the pool clones rather than lending the
    // source itself.
    QVERIFY(q.value(0).toLongLong() != a && q.value(0).toLongLong() != b);

    // Release is just clearing OnUse; afterwards GetCon is expected to return the earliest free
    // entry rather than clone.
    first->OnUse = false;
    second->OnUse = false;
    TNetCon *third = nullptr;
    QVERIFY(pool.GetCon(third));
    QCOMPARE(third, first);
    QCOMPARE(pool.Count(), 2);
    // With only the second one free, it is handed out; no new clone is made.
    TNetCon *fourth = nullptr;
    QVERIFY(pool.GetCon(fourth));
    QCOMPARE(fourth, second);
    QCOMPARE(pool.Count(), 2);
}

void tst_SuJuMuKuai::failedReadReturnsItsConnection()
{
    TNetConClass pool(m_source.database());
    TNetCon *held = nullptr;
    {
        QVERIFY(pool.GetCon(held));
        NetConLease lease(held);
        TMyDataSet ds(lease.get()->SqlCon.database());
        ds.setCommandText(QStringLiteral("select * from no_such_table"));
        QVERIFY(!ds.Open());
    }
    QVERIFY(!held->OnUse);
    TNetCon *next = nullptr;
    QVERIFY(pool.GetCon(next));
    QCOMPARE(next, held);
    QCOMPARE(pool.Count(), 1);
    // The connection that saw the failure still reads.
    TMyDataSet ds(next->SqlCon.database());
    ds.setCommandText(QStringLiteral("select count(*) as n from bhgz"));
    QVERIFY2(ds.Open(), qPrintable(ds.ErrorText()));
    QCOMPARE(ds.RecordCount(), 1);
    next->OnUse = false;
}

void tst_SuJuMuKuai::cloneFailureIsLogged()
{
    // A source that points at a file that is not there: every clone fails.
    QSqlDatabase broken = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("broken_source"));
    broken.setDatabaseName(m_install.path() + QStringLiteral("gone/data.mdb"));
    broken.setUserName(FbConnection::UserName);
    broken.setPassword(FbConnection::Password);
    QFile::remove(AppInfo.LogFile);
    {
        TNetConClass pool(broken);
        // A non-null starting value proves that a failed GetCon writes nullptr back instead of
        // leaving the pointer alone.
        TNetCon *con = reinterpret_cast<TNetCon *>(quintptr(1));
        QVERIFY(!pool.GetCon(con));
        QVERIFY(con == nullptr);
        QCOMPARE(pool.Count(), 0);
    }
    // Qt's removeDatabase warns while any QSqlDatabase copy still refers to the connection, so the
    // handle is dropped first.
    broken = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("broken_source"));

    QFile log(AppInfo.LogFile);
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(AppInfo.LogFile));
    const QString text = QString::fromUtf8(log.readAll());
    // Both the fixed code and the missing path must appear, so the log carries the driver's
    // failure text as well as the code.
    QVERIFY2(text.contains(QStringLiteral("201110061024")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("gone")), qPrintable(text));   // the failure text names the file
}

void tst_SuJuMuKuai::destroyingThePoolClosesItsConnections()
{
    QString name;
    {
        TNetConClass pool(m_source.database());
        TNetCon *con = nullptr;
        QVERIFY(pool.GetCon(con));
        // The name is copied out because con is owned by the pool and is gone after the scope
        // closes.
        name = con->SqlCon.connectionName();
        QVERIFY(QSqlDatabase::contains(name));
    }
    // Destroying the pool removes its cloned connections from Qt's registry but leaves the source
    // open.
    QVERIFY(!QSqlDatabase::contains(name));
    // The source is left open.
    QVERIFY(m_source.isOpen());
}

QTEST_GUILESS_MAIN(tst_SuJuMuKuai)
#include "tst_SuJuMuKuai.moc"

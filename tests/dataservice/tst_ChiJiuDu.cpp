// The kept read transaction of a networked workstation's read connections: each of its
// statements sees what other attachments committed before it ran, it holds back no
// garbage collection however long it stays open, it writes nothing, and a statement
// run again is the one prepared before. The engine behaves the same embedded, so the
// test needs no server.
#include "ChiJiuDu.h"
#include "FbConnection.h"
#include "TestInstall.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

class tst_ChiJiuDu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void seesWhatOthersCommitLater();
    void holdsBackNoGarbageCollection();
    void writesNothing();
    void keepsItsStatements();
    void snapshotSeesOneState();

private:
    // One value read through a statement of the kept transaction.
    static QVariant readOne(TChiJiuDu &kept, const QString &sql)
    {
        QString error;
        QSqlQuery *q = kept.statement(sql, &error);
        if (!q || !q->exec() || !q->next())
            return QVariant();
        const QVariant v = q->value(0);
        q->finish();
        return v;
    }
    bool write(const QString &sql)
    {
        QSqlQuery q(m_writer.database());
        return q.exec(sql);   // the driver commits it on its own
    }

    std::unique_ptr<TestInstall> m_install;
    FbConnection m_reader, m_writer;
    int m_n = 0;
};

void tst_ChiJiuDu::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_ChiJiuDu::init()
{
    const QString db = m_install->copyTemplateDataDb(QStringLiteral("k%1.mdb").arg(++m_n));
    QVERIFY(m_reader.open(db));
    QVERIFY(m_writer.open(db));
}

void tst_ChiJiuDu::cleanup()
{
    m_reader.close();
    m_writer.close();
}

void tst_ChiJiuDu::seesWhatOthersCommitLater()
{
    TChiJiuDu kept(m_reader.database());
    QVERIFY(kept.active());
    const QString count = QStringLiteral("select count(*) from wldwzl");
    QCOMPARE(readOne(kept, count).toInt(), 0);
    QVERIFY(write(QStringLiteral("insert into wldwzl (id, dwmc) values ('w1', '甲')")));
    QCOMPARE(readOne(kept, count).toInt(), 1);
    QVERIFY(write(QStringLiteral("update wldwzl set dwmc = '乙' where id = 'w1'")));
    QCOMPARE(readOne(kept, QStringLiteral("select dwmc from wldwzl")).toString(), QStringLiteral("乙"));
}

// The oldest active transaction moves past the kept one while it stays open: the
// versions other writers leave behind can be collected. (A write transaction kept
// open would stay the oldest active one for its whole life.)
void tst_ChiJiuDu::holdsBackNoGarbageCollection()
{
    TChiJiuDu kept(m_reader.database());
    const qint64 own = readOne(kept, QStringLiteral("select current_transaction from rdb$database")).toLongLong();
    QVERIFY(own > 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(write(QStringLiteral("insert into wldwzl (id, dwmc) values ('g%1', 'g%1')").arg(i)));
    QSqlQuery q(m_writer.database());
    QVERIFY(q.exec(QStringLiteral("select mon$oldest_active from mon$database")) && q.next());
    QVERIFY2(q.value(0).toLongLong() > own,
             qPrintable(QStringLiteral("oldest active %1, kept %2").arg(q.value(0).toLongLong()).arg(own)));
}

void tst_ChiJiuDu::writesNothing()
{
    TChiJiuDu kept(m_reader.database());
    QString error;
    QSqlQuery *q = kept.statement(QStringLiteral("insert into wldwzl (id, dwmc) values ('r1', 'r')"), &error);
    QVERIFY(!q || !q->exec());
    QSqlQuery check(m_writer.database());
    QVERIFY(check.exec(QStringLiteral("select count(*) from wldwzl")) && check.next());
    QCOMPARE(check.value(0).toInt(), 0);
    // the transaction goes on after the refusal
    QCOMPARE(readOne(kept, QStringLiteral("select count(*) from wldwzl")).toInt(), 0);
}

void tst_ChiJiuDu::keepsItsStatements()
{
    TChiJiuDu kept(m_reader.database());
    QString error;
    QSqlQuery *first = kept.statement(QStringLiteral("select count(*) from spzl"), &error);
    QVERIFY(first);
    QCOMPARE(kept.statement(QStringLiteral("select count(*) from spzl"), &error), first);
    QVERIFY(!kept.statement(QStringLiteral("select nothing from nowhere"), &error));
    QVERIFY(!error.isEmpty());
    for (int i = 0; i < TChiJiuDu::MaxKept + 5; ++i)
        QVERIFY(kept.statement(QStringLiteral("select %1 from rdb$database").arg(i), &error));
    QCOMPARE(kept.keptCount(), TChiJiuDu::MaxKept);
}

// A read whose statements must agree (the kept totals while a fold commits) runs in a
// snapshot: what commits meanwhile stays out until the kept transaction is back.
void tst_ChiJiuDu::snapshotSeesOneState()
{
    TChiJiuDu kept(m_reader.database());
    const QString count = QStringLiteral("select count(*) from wldwzl");
    QCOMPARE(readOne(kept, count).toInt(), 0);
    QVERIFY(kept.ToSnapshot());
    QCOMPARE(readOne(kept, count).toInt(), 0);
    QVERIFY(write(QStringLiteral("insert into wldwzl (id, dwmc) values ('s1', '甲')")));
    QCOMPARE(readOne(kept, count).toInt(), 0);
    QVERIFY(kept.FromSnapshot());
    QCOMPARE(readOne(kept, count).toInt(), 1);
    QVERIFY(write(QStringLiteral("insert into wldwzl (id, dwmc) values ('s2', '乙')")));
    QCOMPARE(readOne(kept, count).toInt(), 2);
}

QTEST_GUILESS_MAIN(tst_ChiJiuDu)
#include "tst_ChiJiuDu.moc"

// The write transaction on a real Firebird database: it commits only when told to,
// and every other way out of its scope leaves nothing behind, neither rows nor an
// open transaction on the writing connection.
#include "FbConnection.h"
#include "TestInstall.h"
#include "WriteTransaction.h"

#include <QSqlQuery>
#include <QTest>
#include <stdexcept>

class tst_WriteTransaction : public QObject {
    Q_OBJECT
public:
    enum class Exit { EarlyReturn, Exception, FailedStatement };
    Q_ENUM(Exit)

private slots:
    void initTestCase();
    void init();
    void commitKeepsTheRows();
    void everyOtherExitRollsBack_data();
    void everyOtherExitRollsBack();
    void failedStatementLeavesTheOthersToCommit();
    void closedConnectionBeginsNothing();
    void statementsJoinedIntoBlocks();
    void directStatementsInTheTransaction();
    void whatMayGoDirect_data();
    void whatMayGoDirect();

private:
    bool writeAndLeave(Exit exit);
    int categories(QSqlDatabase db);
    bool transactionEnded();

    TestInstall m_install;
    FbConnection m_writer;
    FbConnection m_reader;
    int m_n = 0;
};

namespace {
const QString kInsert = QStringLiteral("insert into wldwfl (lbbh, lbmc) values ('t1', '试验')");
}

void tst_WriteTransaction::initTestCase()
{
    QVERIFY2(m_install.isValid(), qPrintable(m_install.errorText()));
}

void tst_WriteTransaction::init()
{
    const QString db = m_install.copyTemplateDataDb(QStringLiteral("write%1.mdb").arg(++m_n));
    QVERIFY2(m_writer.open(db), qPrintable(m_writer.errorText()));
    QVERIFY2(m_reader.cloneFrom(m_writer.database()), qPrintable(m_reader.errorText()));
    QCOMPARE(categories(m_reader.database()), 0);
}

int tst_WriteTransaction::categories(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select count(*) from wldwfl where lbbh = 't1'")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// The writing connection has no transaction left open: a new one begins.
bool tst_WriteTransaction::transactionEnded()
{
    QSqlDatabase db = m_writer.database();
    if (!db.transaction())
        return false;
    db.rollback();
    return true;
}

bool tst_WriteTransaction::writeAndLeave(Exit exit)
{
    WriteTransaction transaction(m_writer.database());
    if (!transaction.exec(kInsert))
        return false;
    switch (exit) {
    case Exit::EarlyReturn:
        return true;
    case Exit::Exception:
        throw std::runtime_error("window gave up");
    case Exit::FailedStatement:
        if (!transaction.exec(QStringLiteral("insert into no_such_table values (1)")))
            return false;
        break;
    }
    return transaction.commit();
}

void tst_WriteTransaction::commitKeepsTheRows()
{
    WriteTransaction transaction(m_writer.database());
    QVERIFY(transaction.isActive());
    QVERIFY2(transaction.exec(kInsert), qPrintable(transaction.errorText()));
    QCOMPARE(categories(m_reader.database()), 0);   // not before the commit
    QVERIFY2(transaction.commit(), qPrintable(transaction.errorText()));
    QVERIFY(!transaction.isActive());
    QCOMPARE(categories(m_reader.database()), 1);
    QVERIFY(transactionEnded());
}

void tst_WriteTransaction::everyOtherExitRollsBack_data()
{
    QTest::addColumn<Exit>("exit");
    QTest::newRow("early return") << Exit::EarlyReturn;
    QTest::newRow("exception") << Exit::Exception;
    QTest::newRow("failed statement") << Exit::FailedStatement;
}

void tst_WriteTransaction::everyOtherExitRollsBack()
{
    QFETCH(Exit, exit);
    bool thrown = false;
    try {
        writeAndLeave(exit);
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QCOMPARE(thrown, exit == Exit::Exception);
    QVERIFY(transactionEnded());
    QCOMPARE(categories(m_writer.database()), 0);
    QCOMPARE(categories(m_reader.database()), 0);
    // the connection writes again afterwards
    WriteTransaction next(m_writer.database());
    QVERIFY(next.exec(kInsert) && next.commit());
    QCOMPARE(categories(m_reader.database()), 1);
}

void tst_WriteTransaction::failedStatementLeavesTheOthersToCommit()
{
    // The engine undoes a failing statement alone: a batch that goes on keeps the rest.
    WriteTransaction transaction(m_writer.database());
    QVERIFY(!transaction.exec(QStringLiteral("insert into wldwfl (lbbh, lbmc) values ('t1', null)")));
    QVERIFY2(transaction.errorText().contains(QStringLiteral("LBMC"), Qt::CaseInsensitive),
             qPrintable(transaction.errorText()));
    QVERIFY(transaction.isActive());
    QVERIFY(transaction.exec(kInsert));
    QVERIFY(transaction.commit());
    QCOMPARE(categories(m_reader.database()), 1);
}

void tst_WriteTransaction::closedConnectionBeginsNothing()
{
    m_writer.close();
    WriteTransaction transaction(m_writer.database());
    QVERIFY(!transaction.isActive());
    QVERIFY(!transaction.errorText().isEmpty());
    QVERIFY(!transaction.commit());
}

// A note's statements as execute blocks: the rows are written as by the statements one
// by one, a select stays on its own, a block never outgrows its size, and a failing
// statement fails its block with the engine's words for that statement.
void tst_WriteTransaction::statementsJoinedIntoBlocks()
{
    QStringList sqls;
    for (int i = 0; i < 6; ++i)
        sqls << QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh, cc) values ('j%1', '分类;%1', null, 1);").arg(i);
    sqls.insert(3, QStringLiteral("select count(*) from wldwfl"));
    const QStringList joined = JoinedStatements(sqls, 200);   // two statements a block
    QCOMPARE(joined.size(), 5);
    QCOMPARE(joined.at(joined.indexOf(QStringLiteral("select count(*) from wldwfl"))),
             QStringLiteral("select count(*) from wldwfl"));
    for (const QString &sql : joined)
        QVERIFY2(sql.toUtf8().size() <= 200 || !sql.startsWith(QStringLiteral("execute block")), qPrintable(sql));
    QSqlDatabase db = m_writer.database();
    {
        WriteTransaction t(db);
        for (const QString &sql : JoinedStatements(sqls))
            QVERIFY2(t.exec(sql), qPrintable(t.errorText()));
        QVERIFY(t.commit());
    }
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select count(*), max(lbmc) from wldwfl where lbbh starting with 'j'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 6);
    QCOMPARE(q.value(1).toString(), QStringLiteral("分类;5"));
    q.finish();
    WriteTransaction t(db);
    const QStringList again = JoinedStatements({sqls.at(0), sqls.at(1)});
    QCOMPARE(again.size(), 1);
    QVERIFY(!t.exec(again.first()));
    QVERIFY2(classifyDbError(t.errorText()) == DbErrorKind::UniqueKey && t.errorText().contains(QStringLiteral("j0")),
             qPrintable(t.errorText()));
}

// A statement sent directly by the client library runs in the driver's transaction:
// it sees what exec() wrote before, exec() sees it, a rollback takes it back, and a
// failure gives the engine's words as exec() does, leaving the transaction open.
void tst_WriteTransaction::directStatementsInTheTransaction()
{
    QSqlDatabase db = m_writer.database();
    {
        WriteTransaction t(db);
        QVERIFY(t.exec(kInsert));
        QVERIFY2(t.execDirect(QStringLiteral("update wldwfl set lbmc = '改过' where lbbh = 't1'")),
                 qPrintable(t.errorText()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select lbmc from wldwfl where lbbh = 't1'")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("改过"));
    }   // rolled back
    QCOMPARE(categories(m_reader.database()), 0);
    QVERIFY(transactionEnded());

    const QStringList block = JoinedStatements({kInsert, kInsert});
    WriteTransaction t(db);
    QVERIFY(!t.execDirect(block.first()));
    QVERIFY2(classifyDbError(t.errorText()) == DbErrorKind::UniqueKey && t.errorText().contains(QStringLiteral("t1")),
             qPrintable(t.errorText()));
    QVERIFY(!t.execDirect(QStringLiteral("insert into wldwfl (lbbh, lbmc) values ('t2', null)")));
    QVERIFY2(t.errorText().contains(QStringLiteral("LBMC"), Qt::CaseInsensitive), qPrintable(t.errorText()));
    QVERIFY(t.isActive());
    QVERIFY2(
        t.execDirect(
            JoinedStatements({kInsert, QStringLiteral("update wldwfl set lbmc = '分类' where lbbh = 't1'")}).first()),
        qPrintable(t.errorText()));
    QVERIFY(t.commit());
    QSqlQuery q(m_reader.database());
    QVERIFY(q.exec(QStringLiteral("select lbmc from wldwfl where lbbh = 't1'")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("分类"));
}

// Only what surely returns no rows goes by execDirect, which would lose the rows.
void tst_WriteTransaction::whatMayGoDirect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("direct");
    QTest::newRow("joined block") << JoinedStatements({kInsert, kInsert}).first() << true;
    QTest::newRow("insert") << kInsert << true;
    QTest::newRow("update, any case") << QStringLiteral("UPDATE wldwfl set lbmc = 'x'") << true;
    QTest::newRow("insert returning") << QStringLiteral(
        "insert into wldwfl (lbbh, lbmc) values ('t1', 'x') returning lbbh")
                                      << false;
    QTest::newRow("select") << QStringLiteral("select count(*) from wldwfl") << false;
    QTest::newRow("block of its own with rows")
        << QStringLiteral("execute block returns (n integer) as begin n = 1; suspend; end") << false;
}

void tst_WriteTransaction::whatMayGoDirect()
{
    QFETCH(QString, sql);
    QFETCH(bool, direct);
    QCOMPARE(ReturnsNoRows(sql), direct);
}

QTEST_GUILESS_MAIN(tst_WriteTransaction)
#include "tst_WriteTransaction.moc"

// The share of a long upgrade statement, read from the monitoring tables while it runs:
// which statements are watched and by what, and a real statement on a real database
// reporting a growing share below the whole, then what it wrote.
#include "FbConnection.h"
#include "TestInstall.h"
#include "UpgradeWatch.h"

#include <QSqlQuery>
#include <QtTest>

#include <mutex>

class tst_UpgradeWatch : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstall> m_install;

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    }
    void cleanupTestCase() { m_install.reset(); }

    void statementsAreMeasured_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<bool>("byPages");
        QTest::addColumn<QString>("target");
        QTest::newRow("index") << "CREATE INDEX IX_SHDCB_SPMC_XHGG ON shdcb (spmc, xhgg)" << QStringList{"SHDCB"}
                               << true << "";
        QTest::newRow("descending index")
            << "CREATE DESCENDING INDEX IX_A ON shdzb (djje, lsh)" << QStringList{"SHDZB"} << true << "";
        QTest::newRow("unique ascending index")
            << "create unique ascending index ix_b on spzl (jm)" << QStringList{"SPZL"} << true << "";
        QTest::newRow("fill from a join")
            << "INSERT INTO shdtjsp (ny, spmc)\nSELECT z.ywrq, c.spmc FROM shdzb z\nJOIN shdcb c ON c.lsh = z.lsh"
            << QStringList{"SHDCB", "SHDZB"} << false << "SHDTJSP";
        QTest::newRow("fill from itself")
            << "INSERT INTO shdzb SELECT * FROM shdzb" << QStringList{"SHDZB"} << false << "SHDZB";
        QTest::newRow("row of values") << "INSERT INTO sjkbb (id, bbh) VALUES (1, 2)" << QStringList{} << false
                                       << "SJKBB";
        QTest::newRow("delete") << "DELETE FROM shdzbjs" << QStringList{"SHDZBJS"} << false << "";
        QTest::newRow("block") << "EXECUTE BLOCK AS\nDECLARE n INTEGER;\nBEGIN\n  FOR SELECT COUNT(*) FROM shdzb "
                                  "INTO :n DO\n    EXECUTE PROCEDURE shdzbje_add(:n, 1);\nEND"
                               << QStringList{"SHDZB"} << false << "";
        QTest::newRow("names in texts and comments")
            << "UPDATE spzl SET bz = 'shdcb' -- shdzb\nWHERE jm = 'x'" << QStringList{"SPZL"} << false << "";
        QTest::newRow("new table") << "CREATE TABLE shdtjdj (lsh VARCHAR(32))" << QStringList{} << false << "";
        QTest::newRow("altered table") << "ALTER TABLE shdcb DROP CONSTRAINT FK_SHDCB_SPZL" << QStringList{} << false
                                       << "";
        QTest::newRow("view over the lines")
            << "CREATE VIEW v (a) AS SELECT lsh FROM shdcb" << QStringList{} << false << "";
    }
    void statementsAreMeasured()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, tables);
        QFETCH(bool, byPages);
        QFETCH(QString, target);
        const RowCounts rows = {{"SHDZB", 200}, {"SHDCB", 1000}, {"SPZL", 50},  {"SHDZBJS", 30},
                                {"SJKBB", 0},   {"SHDTJSP", 0},  {"SHDTJDJ", 0}};
        const StatementWork work = WorkOf(statement, rows);
        QCOMPARE(work.tables.keys(), tables);
        qint64 records = 0;
        for (const QString &t : tables) {
            QCOMPARE(work.tables.value(t), rows.value(t));
            records += rows.value(t);
        }
        QCOMPARE(work.byPages, byPages);
        QCOMPARE(work.expected(), byPages ? records : 2 * records);
        QCOMPARE(work.target, target);
    }

    // A fill that takes a while, on a real database: the watch reports a share that
    // grows and stays below the whole while it runs, then what it inserted.
    void aRunningStatementReportsItsShare()
    {
        const QString db = m_install->path() + QStringLiteral("watched.mdb");
        QVERIFY(QFile::copy(m_install->templateDataDb(), db));
        FbConnection con;
        QVERIFY2(con.open(db), qPrintable(con.errorText()));
        QSqlQuery q(con.database());
        for (const char *sql : {"create table src (id integer not null, t varchar(200))",
                                "create table dst (id integer, t varchar(200))", "create table ten (k integer)",
                                "execute block as declare i integer = 0; begin while (i < 50000) do begin "
                                "insert into src values (:i, lpad(:i, 150, 'x')); i = i + 1; end end",
                                "execute block as declare i integer = 0; begin while (i < 10) do begin "
                                "insert into ten values (:i); i = i + 1; end end"})
            QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(sqlErrorText(q.lastError())));
        QVERIFY(q.exec(QStringLiteral("select current_connection from rdb$database")) && q.next());
        const qint64 attachment = q.value(0).toLongLong();
        q.finish();

        std::mutex mutex;
        QList<int> shares;
        StatementWatch watch(db, attachment, [&](int share) {
            std::lock_guard lock(mutex);
            shares << share;
        });
        // half a million rows written from fifty thousand read: more than its estimate
        const QString fill = QStringLiteral("insert into dst select s.id * 10 + n.k, s.t from src s cross join ten n");
        const StatementWork work = WorkOf(fill, {{"SRC", 50000}, {"TEN", 10}, {"DST", 0}});
        watch.start(work);
        QVERIFY2(q.exec(fill), qPrintable(sqlErrorText(q.lastError())));
        const QMap<QString, TableWork> written = watch.finish();

        std::lock_guard lock(mutex);
        QVERIFY2(!shares.isEmpty(), "no share while 500 000 rows were written");
        for (qsizetype i = 0; i < shares.size(); ++i) {
            QVERIFY(shares.at(i) > 0 && shares.at(i) < 1000);
            QVERIFY(i == 0 || shares.at(i) > shares.at(i - 1));
        }
        QCOMPARE(written.value(QStringLiteral("DST")).inserts, 500000);
        QCOMPARE(written.value(QStringLiteral("SRC")).inserts, 0);
        QVERIFY(written.value(QStringLiteral("SRC")).reads >= 50000);
    }

    // The share of work done against the estimate, by records or by pages.
    void shareOfTheEstimate()
    {
        StatementWork byRecords{{{"A", 100}}, false, {}};
        AttachmentWork before;
        before.tables.insert(QStringLiteral("A"), {50, 0, 0, 0});
        before.tables.insert(QStringLiteral("RDB$PAGES"), {0, 0, 0, 0});
        AttachmentWork now = before;
        now.tables[QStringLiteral("A")].reads = 100;                // 50 read
        now.tables[QStringLiteral("B")] = {0, 50, 0, 0};            // 50 written
        now.tables[QStringLiteral("RDB$PAGES")] = {500, 0, 0, 0};   // the engine's own: not counted
        QCOMPARE(StatementWatch::ShareOf(byRecords, before, now), 500);
        now.tables[QStringLiteral("B")].inserts = 400;
        QCOMPARE(StatementWatch::ShareOf(byRecords, before, now), 999);   // never the whole while it runs

        // an index: its scan by the pages fetched, about 1.1 a record, then its tree by
        // the pages written, approaching its end
        StatementWork byPages{{{"A", 10000}}, true, {}};
        before.fetches = 7000;
        before.marks = 30;
        now.fetches = 7000 + 5500;
        now.marks = 30;
        QCOMPARE(StatementWatch::ShareOf(byPages, before, now), 425);
        now.fetches = 7000 + 20000;
        QCOMPARE(StatementWatch::ShareOf(byPages, before, now), 850);
        now.marks = 30 + 10;
        QCOMPARE(StatementWatch::ShareOf(byPages, before, now), 925);
        now.marks = 30 + 1000000;
        QCOMPARE(StatementWatch::ShareOf(byPages, before, now), 999);
        QCOMPARE(StatementWatch::ShareOf(StatementWork{}, before, now), 0);
    }

    // A fill that totals what it read into fewer rows: while it reads, its records; once
    // it only writes, the rest approached by the rows it writes, never reaching the end.
    void aFillThatOnlyWritesMovesOn()
    {
        const StatementWork fill{{{"A", 100000}}, false, QStringLiteral("B")};
        AttachmentWork at;
        auto reading = [&](qint64 reads, qint64 writes) {
            at.tables[QStringLiteral("A")].reads = reads;
            at.tables[QStringLiteral("B")].inserts = writes;
            return at;
        };
        StatementShare share(fill, reading(0, 0));
        QCOMPARE(share.after(reading(50000, 0)), 250);
        QCOMPARE(share.after(reading(170000, 0)), 850);
        QCOMPARE(share.after(reading(170000, 0)), 850);   // sorting: nothing moves
        // a row out for every twenty read: half of what the records (875, the rows
        // written among them) leave
        QCOMPARE(share.after(reading(170000, 5000)), 875 + (999 - 875) / 2);
        int last = 875 + (999 - 875) / 2;
        for (qint64 w = 10000; w <= 1000000; w *= 2) {
            const int now = share.after(reading(170000, w));
            QVERIFY(now >= last && now < 1000);
            last = now;
        }
        QVERIFY(last > 995);
        QCOMPARE(share.after(reading(0, 0)), last);   // never back
    }
};

QTEST_GUILESS_MAIN(tst_UpgradeWatch)
#include "tst_UpgradeWatch.moc"

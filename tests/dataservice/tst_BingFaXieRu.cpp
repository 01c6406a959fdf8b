// Several writers at once on one account set, as workstations of the networked
// edition write: four connections save, change, pay, move and delete notes of the
// same day, customers and products while a fifth folds the kept change rows. No
// writer may meet another on a kept count or total (an update conflict), and
// afterwards every kept count and total equals plain aggregates over the notes and
// lines, before the last fold and after it. On the embedded engine, or on the private
// server of scripts/fb-server.sh when the run has one.
#include "FbConnection.h"
#include "KeptTotals.h"
#include "SchemaUpgrade.h"
#include "TestFbServer.h"
#include "TestInstall.h"
#include "TonJiHeBing.h"

#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr int kWriters = 4;
constexpr int kRounds = 60;   // each round: a note saved, then one of the changes below

// A note of writer w, round r: its serial key starts with the same day for every
// writer, so all of them count into the same day's note counts.
QString keyOf(int w, int r)
{
    return QStringLiteral("20230315%1%2").arg(w).arg(r, 4, 10, QLatin1Char('0'));
}

QStringList saveNote(int w, int r)
{
    const QString k = keyOf(w, r);
    QStringList s{QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh) values "
                                 "('%1', 'N%1', 'K%2', 'Y%3', '2023-3-%4', %5, 0, 0, %6, 1, 0)")
                      .arg(k)
                      .arg((w + r) % 3)
                      .arg(r % 2)
                      .arg(14 + r % 3)
                      .arg(30 * (1 + r % 4))
                      .arg(r % 5 == 0 ? 10 : 0)};
    for (int j = 1; j <= 3; ++j)
        s << QStringLiteral(
                 "insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('%1', %2, 'P%3', 'M', 2, %4, %5)")
                 .arg(k)
                 .arg(j)
                 .arg((r + j) % 4)
                 .arg(5 * (1 + r % 4))
                 .arg(10 * (1 + r % 4));
    return s;
}

// The change of round r to an earlier note of the writer (none in the first rounds).
QStringList changeNote(int w, int r)
{
    if (r < 2)
        return {};
    const QString k = keyOf(w, r - 2);
    switch (r % 6) {
    case 0:   // a line changed, the header's amount with it
        return {QStringLiteral("update shdcb set sl = sl + 1, je = je + 2 where lsh = '%1' and xh = 1").arg(k),
                QStringLiteral("update shdzb set djje = djje + 2 where lsh = '%1'").arg(k)};
    case 1:   // paid in full and audited
        return {QStringLiteral("update shdzb set yjje = djje - yhje, ysh = 1 where lsh = '%1'").arg(k)};
    case 2:   // moved to another month and customer
        return {QStringLiteral("update shdzb set ywrq = '2023-4-2', wldw = 'K2' where lsh = '%1'").arg(k)};
    case 3:   // deleted with its lines
        return {QStringLiteral("delete from shdzb where lsh = '%1'").arg(k)};
    case 4:   // voided
        return {QStringLiteral("update shdzb set yx = 0 where lsh = '%1'").arg(k)};
    default:   // a line added, a discount
        return {
            QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('%1', 9, 'P9', 'M', 3, 1, 3)")
                .arg(k),
            QStringLiteral("update shdzb set djje = djje + 3, yhje = 1 where lsh = '%1'").arg(k)};
    }
}

// Runs statements in one transaction; the first failure's text, empty on success.
QString inTransaction(QSqlDatabase db, const QStringList &sqls)
{
    if (sqls.isEmpty())
        return QString();
    if (!db.transaction())
        return sqlErrorText(db.lastError());
    for (const QString &sql : sqls) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            const QString error = sqlErrorText(q.lastError()) + QStringLiteral(" ML:") + sql;
            db.rollback();
            return error;
        }
    }
    if (db.commit())
        return QString();
    const QString error = sqlErrorText(db.lastError());
    db.rollback();
    return error;
}

}   // namespace

class tst_BingFaXieRu : public QObject {
    Q_OBJECT

    TestFbServer m_fb;
    std::unique_ptr<TestInstall> m_install;
    QString m_db;

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
        if (m_fb.start(QStringLiteral("tst_BingFaXieRu"))) {
            // an account set made by the schema steps as the program makes one
            m_fb.loginAsAdmin();
            m_db = m_fb.onServer(QStringLiteral("writers.mdb"));
            QString why;
            QVERIFY2(m_fb.createEmpty(QStringLiteral("writers.mdb"), &why)
                         && RunSchemaSteps(m_db, SchemaKind::Data, {}, &why),
                     qPrintable(why));
        } else {
            QVERIFY2(m_fb.why().isEmpty(), qPrintable(m_fb.why()));
            m_db = m_install->copyTemplateDataDb(QStringLiteral("writers.mdb"));
        }
        FbConnection con;
        QVERIFY2(con.open(m_db), qPrintable(con.errorText()));
        QStringList basic;
        for (int i = 0; i < 3; ++i)
            basic << QStringLiteral("insert into wldwzl (id, dwmc) values ('k%1', 'K%1')").arg(i);
        for (int i = 0; i < 2; ++i)
            basic << QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('y%1', 'Y%1', 0)").arg(i);
        const QString error = inTransaction(con.database(), basic);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { TestFbServer::leave(); }

    void fourWritersAndTheFold()
    {
        std::mutex lock;
        QStringList errors;
        std::atomic<int> writing{kWriters};
        std::atomic<qint64> folded{0};
        auto fail = [&](const QString &what) {
            std::lock_guard g(lock);
            errors << what;
        };
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w)
            threads.emplace_back([&, w] {
                FbConnection con;
                if (!con.open(m_db)) {
                    fail(con.errorText());
                    --writing;
                    return;
                }
                for (int r = 0; r < kRounds; ++r)
                    for (const QStringList &step : {saveNote(w, r), changeNote(w, r)})
                        if (const QString e = inTransaction(con.database(), step); !e.isEmpty())
                            fail(QStringLiteral("writer %1: %2").arg(w).arg(e));
                --writing;
            });
        // the upkeep's slices meanwhile, on a connection of their own
        threads.emplace_back([&] {
            FbConnection con;
            if (!con.open(m_db))
                return fail(con.errorText());
            while (writing > 0) {
                QString error;
                const int n = TonJiHeBing::YiPian(con.database(), 200, TonJiHeBing::SliceMs, &error);
                if (n < 0)
                    fail(QStringLiteral("fold: ") + error);
                folded += qMax(n, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        for (std::thread &t : threads)
            t.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY(folded > 0);

        FbConnection con;
        QVERIFY2(con.open(m_db), qPrintable(con.errorText()));
        QSqlDatabase db = con.database();
        int deleted = 0;
        for (int r = 2; r < kRounds; ++r)
            deleted += r % 6 == 3;
        QCOMPARE(KeptTotals::rowsOf(db, QStringLiteral("select count(*) from shdzb")),
                 QStringList{QString::number(kWriters * (kRounds - deleted))});
        QStringList differ = KeptTotals::mismatches(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
        QString error;
        bool more = true;
        while (more)
            QVERIFY2(TonJiHeBing::YiPian(db, 0, 0, &error, &more) >= 0, qPrintable(error));
        for (const char *kept : {"shdtjkh", "shdtjrq", "shdtjjs"})
            QCOMPARE(
                KeptTotals::rowsOf(db, QStringLiteral("select count(*) from %1 where hb = 0").arg(QLatin1String(kept))),
                QStringList{"0"});
        differ = KeptTotals::mismatches(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(tst_BingFaXieRu)
#include "tst_BingFaXieRu.moc"

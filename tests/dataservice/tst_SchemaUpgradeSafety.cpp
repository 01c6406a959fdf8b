// An upgrade killed at any moment, or stopped by a full disk, leaves the database
// either upgraded or exactly as it was, and the next start says so and finishes it.
//
// A handful of kills spread over one upgrade's run here; SHDGL_UPGRADE_TRIALS sets
// more (scripts/upgrade-kill-loop.sh runs a long loop). The full disk is a small
// tmpfs mount, tried only where mounting is allowed (root).
#include "DbFileUpgrade.h"
#include "FbConnection.h"
#include "OldSchemaFixture.h"
#include "TestInstall.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

namespace {

// Every record of the account set's tables, in key order, and the version.
QStringList contentOf(const QString &dbPath)
{
    FbConnection con;
    if (!con.open(dbPath))
        return {con.errorText()};
    QStringList out;
    for (const char *sql : {"select * from wldwzl order by id", "select * from ygzl order by id",
                            "select * from spzl order by id", "select * from shdzb order by lsh",
                            "select * from shdcb order by lsh, xh", "select * from wldwfl order by lbbh"}) {
        QSqlQuery q(con.database());
        q.setForwardOnly(true);
        if (!q.exec(QString::fromLatin1(sql)))
            return {sqlErrorText(q.lastError())};
        const int columns = q.record().count();
        while (q.next()) {
            QString row;
            for (int i = 0; i < columns; ++i)
                row += q.value(i).toString() + u'|';
            out << row;
        }
    }
    return out;
}

QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList(
        {QStringLiteral("*.upgrading"), QStringLiteral("*.upgrade"), QStringLiteral("*.part")}, QDir::Files);
}

}   // namespace

class tst_SchemaUpgradeSafety : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstall> m_install;
    QString m_base;
    QStringList m_baseContent;

    // A fresh copy of the old account set in a folder of its own.
    QString freshCopy(const QString &folder)
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString db = folder + QStringLiteral("/data.mdb");
        return QFile::copy(m_base, db) ? db : QString();
    }

    // After whatever happened: the file is either as before or upgraded with every
    // record; then the next start finishes and says what it found.
    void checkAndRestart(const QString &db, int *cutOff)
    {
        const SchemaState state = ReadSchemaState(db, SchemaKind::Data);
        QVERIFY2(state.read, qPrintable(state.error));
        QVERIFY2((!state.versioned && state.version == 2) || state.upToDate(SchemaKind::Data),
                 qPrintable(QString::number(state.version)));
        QCOMPARE(contentOf(db), m_baseContent);

        const bool recordLeft = QFileInfo::exists(DbUpgradeRecordPath(db));
        const DbUpgradeReport next = UpgradeDbFile(db, SchemaKind::Data, {});
        QVERIFY2(next.canOpen(), qPrintable(next.error));
        QCOMPARE(next.earlierAttemptCutOff, recordLeft);
        if (recordLeft) {
            ++*cutOff;
            QVERIFY(DbUpgradeMessage(next, QStringLiteral("账套数据库")).startsWith(QStringLiteral("上次")));
        }
        QVERIFY(ReadSchemaState(db, SchemaKind::Data).upToDate(SchemaKind::Data));
        QCOMPARE(contentOf(db), m_baseContent);
        QCOMPARE(leftovers(QFileInfo(db).path()), QStringList());
    }

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
        m_base = m_install->path() + QStringLiteral("base.mdb");
        QString error;
        QVERIFY2(MakeOldSchemaDb(QStringLiteral("data_v2_0e317aa.sql"), QStringLiteral("books.sql"), m_base, &error),
                 qPrintable(error));
        m_baseContent = contentOf(m_base);
        QVERIFY(m_baseContent.size() > 1500);
    }
    void cleanupTestCase() { m_install.reset(); }

    void killedHalfWay()
    {
        const int trials = qEnvironmentVariableIsSet("SHDGL_UPGRADE_TRIALS")
            ? qEnvironmentVariableIntValue("SHDGL_UPGRADE_TRIALS")
            : 5;
        // how long one whole upgrade takes here
        const QString timed = freshCopy(m_install->path() + QStringLiteral("timed"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QProcess::execute(QStringLiteral(UPGRADETRIAL), {timed}), 0);
        const qint64 whole = clock.elapsed();

        int cutOff = 0;
        for (int trial = 0; trial < trials; ++trial) {
            const QString db = freshCopy(m_install->path() + QStringLiteral("trial%1").arg(trial));
            QProcess tool;
            tool.setProcessChannelMode(QProcess::MergedChannels);
            tool.start(QStringLiteral(UPGRADETRIAL), {db});
            QVERIFY(tool.waitForStarted());
            // the kills spread over the run, each at a random moment of its share
            const qint64 at = whole * trial / trials + QRandomGenerator::global()->bounded(int(whole / trials) + 1);
            QThread::msleep(quint64(at));
            ::kill(pid_t(tool.processId()), SIGKILL);
            tool.waitForFinished(10000);
            checkAndRestart(db, &cutOff);
            if (QTest::currentTestFailed()) {
                qWarning("trial %d killed at %lld ms of %lld:\n%s", trial, at, whole, tool.readAll().constData());
                return;
            }
        }
        qInfo("%d trials, %d cut off half-way, one upgrade %lld ms", trials, cutOff, whole);
        QVERIFY(trials < 3 || cutOff > 0);   // the kills did land inside upgrades
    }

    void diskFull()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        const qint64 size = QFileInfo(m_base).size();
        int failed = 0;
        int upgraded = 0;
        // room for: the file only; the file and the backup; the backup and most of a copy; all
        // but the growth; and enough for the file, its backup and an upgraded copy, whose
        // metadata grows with every step (a small old account set more than triples)
        for (const qint64 room : {size + 64 * 1024, size * 3 / 2, size * 2, size * 2 + size / 3, size * 4, size * 8}) {
            // a folder of its own each time: the engine of this process still knows a
            // database that failed on a full disk by its path until the process ends
            const QString mount = m_install->path() + QStringLiteral("small%1").arg(room);
            QDir().mkpath(mount);
            const int mounted = QProcess::execute(QStringLiteral("mount"),
                                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                   QStringLiteral("size=%1").arg(room), QStringLiteral("tmpfs"), mount});
            if (mounted != 0 && failed + upgraded == 0)
                QSKIP("this machine does not let a small file system be mounted here");
            QCOMPARE(mounted, 0);
            const QString db = mount + QStringLiteral("/data.mdb");
            const bool copied = QFile::copy(m_base, db);
            if (copied) {
                const DbUpgradeReport report = UpgradeDbFile(db, SchemaKind::Data, {});
                if (report.outcome == DbUpgradeOutcome::Failed) {
                    ++failed;
                    QVERIFY(DbUpgradeMessage(report, QStringLiteral("账套数据库"))
                                .contains(QStringLiteral("没有任何改动")));
                    QCOMPARE(ReadSchemaState(db, SchemaKind::Data).version, 2);
                } else {
                    QVERIFY2(report.outcome == DbUpgradeOutcome::Upgraded, qPrintable(report.error));
                    ++upgraded;
                }
                QCOMPARE(contentOf(db), m_baseContent);
                QCOMPARE(leftovers(mount), QStringList());
            }
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mount});
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("full disk: %d failed cleanly, %d upgraded", failed, upgraded);
        QVERIFY(failed > 0);
        QVERIFY(upgraded > 0);
    }
};

QTEST_GUILESS_MAIN(tst_SchemaUpgradeSafety)
#include "tst_SchemaUpgradeSafety.moc"

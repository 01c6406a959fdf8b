// A template save killed between its two commits (data.mdb, then dymb.mdb): a child
// process (tools/killtrial) saves a template and kills itself at that seam; the copies
// then differ, and the next start must make them equal again - with the new template
// in both, since data.mdb's commit happened. Once prints silently kept using the old
// design from dymb.mdb.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_MuBanTongBu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killedBetweenCommits_data();
    void killedBetweenCommits();

private:
    struct Run {
        bool crashed = false;
        int exitCode = -1;
        QString out;
    };
    Run killtrial(const QStringList &args, bool killAtSeam = false);

    QTemporaryDir m_dir;
    QString m_base;
};

tst_MuBanTongBu::Run tst_MuBanTongBu::killtrial(const QStringList &args, bool killAtSeam)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("fblock")));
    if (killAtSeam)
        env.insert(QStringLiteral("KILLTRIAL_KILL_AT"), QStringLiteral("template-between"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("SHDGL_BUILD_DIR") + QStringLiteral("/tools/killtrial/killtrial"), args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.out = QStringLiteral("(timed out)");
        return r;
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

void tst_MuBanTongBu::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("fblock"))));
    m_base = m_dir.filePath(QStringLiteral("base"));
    const Run setup = killtrial({QStringLiteral("setup"), m_base});
    QVERIFY2(!setup.crashed && setup.exitCode == 0, qPrintable(setup.out));
}

void tst_MuBanTongBu::killedBetweenCommits_data()
{
    // the work loop imports when (save number + seed) is a multiple of 3
    QTest::addColumn<QString>("seed");
    QTest::newRow("design saved") << "1";
    QTest::newRow("import") << "2";
}

void tst_MuBanTongBu::killedBetweenCommits()
{
    QFETCH(QString, seed);
    const QString inst = m_dir.filePath(QStringLiteral("inst") + seed);
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_base, inst}), 0);

    const Run work = killtrial({QStringLiteral("work"), QStringLiteral("template"), inst, seed}, true);
    QVERIFY2(work.crashed && work.out.contains(QLatin1String("ready")), qPrintable(work.out));
    // killed where it was meant to be: data.mdb has the new template, dymb.mdb not yet
    const Run torn = killtrial({QStringLiteral("templates"), inst});
    QVERIFY2(torn.exitCode == 1 && torn.out.contains(QLatin1String("check_template_mismatches = 1 count")),
             qPrintable(torn.out));

    const Run start = killtrial({QStringLiteral("start"), inst});
    QVERIFY2(start.exitCode == 0 && start.out.contains(QLatin1String("template save finished at start")),
             qPrintable(start.out));
    const Run after = killtrial({QStringLiteral("templates"), inst});
    QVERIFY2(after.exitCode == 0 && after.out.contains(QLatin1String("check_template_mismatches = 0 count")),
             qPrintable(after.out));
    QVERIFY(!QFile::exists(inst + QStringLiteral("/data/kt/dymb.mdb.save")));
}

QTEST_GUILESS_MAIN(tst_MuBanTongBu)
#include "tst_MuBanTongBu.moc"

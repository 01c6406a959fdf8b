// The start of an account set after a clean and after an unclean exit: the marker,
// the validation, the rebuild when a killed session left a dead transaction (staged
// by SIGKILL on a real isql session), the sweep interval, and the removal of what
// killed restores and backups left.
#include "AppInfo.h"
#include "AppState.h"
#include "FbConnection.h"
#include "FbDbMaintenance.h"
#include "Md5Routines.h"
#include "ScriptedDialogs.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"
#include "ZtBackupFile.h"
#include "ZtDbSession.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kCheckTitle = QStringLiteral("上次没有正常退出，正在检查账套数据……");
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
const QString kRepaired = QStringLiteral("上次软件没有正常关闭，账套数据库已检查并修复完毕，可以继续使用！");
// What the group and other users may do with a file.
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
    | QFile::WriteOther | QFile::ExeOther;
} // namespace

class tst_ZtDbSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cleanCloseLeavesNoMarker();
    void uncleanExitValidatesSoundDatabase();
    void deadTransactionOfKilledSessionRebuilt();
    void rebuildCancelledHalfway();
    void failedRebuildKeepsDatabase();
    void noAutomaticSweepAfterOpen();
    void leftoversOfKilledRestoreAndBackupRemoved();
    void sessionOfAnotherProcessLeftAlone();
    void listAndTemplateDatabasesLookedAfter_data();
    void listAndTemplateDatabasesLookedAfter();

private:
    QString db() const { return ZtInfo.Path + QStringLiteral("data.mdb"); }
    void login();
    void exec(const QString &sql);
    QStringList rows(const QString &sql);
    void killSessionMidWrite(const QStringList &sqls, const QString &path = QString());

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TDm1> m_dm;
    QStringList m_progressTitles;
    QStringList m_progressLines;
    std::function<void()> m_onProgressLine;   // looks at the files while a service runs
    std::function<bool()> m_cancelWhen;       // the user presses "取消" once this holds
    QStringList m_stages;
    QList<int> m_percents;
    int m_n = 0;
};

void tst_ZtDbSession::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    SetZtProgressFactory([this](const QString &title) {
        m_progressTitles << title;
        ZtProgress progress([this](const QString &line) {
            m_progressLines << line;
            if (m_onProgressLine)
                m_onProgressLine();
        });
        progress.stage = [this](const QString &stage, int percent) {
            if (m_stages.isEmpty() || m_stages.last() != stage)
                m_stages << stage;
            m_percents << percent;
        };
        progress.tick = [this] { return m_cancelWhen && m_cancelWhen(); };
        return progress;
    });
}

void tst_ZtDbSession::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_progressTitles.clear();
    m_progressLines.clear();
    m_stages.clear();
    m_percents.clear();
    const QString dir = QStringLiteral("s%1").arg(++m_n);
    ZtInfo = ZtInfoOf(dir, dir);
    QVERIFY(CopyZtFolder(AppInfo.AppPath + QStringLiteral("defzt"), ZtInfo.Path));
    QVERIFY(InitZangTaoDb(db()));
    exec(QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"));
    exec(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲公司', 'c')"));
    exec(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, bz) values ('L1', 'No-1', '甲公司', '默认员工', '原样')"));
    CurrentUser = TUser();
}

void tst_ZtDbSession::cleanup()
{
    m_onProgressLine = nullptr;
    m_cancelWhen = nullptr;
    m_dm.reset();
    QCOMPARE(m_dialogs->unscripted, 0);
    m_dialogs.reset();
}

void tst_ZtDbSession::login()
{
    m_dm = std::make_unique<TDm1>();
    QString reStr;
    QVERIFY2(m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr), qPrintable(reStr));
}

// Through a connection of its own: the data service is not running.
void tst_ZtDbSession::exec(const QString &sql)
{
    FbConnection con;
    QVERIFY2(con.open(db()), qPrintable(con.errorText()));
    QSqlQuery q(con.database());
    QVERIFY2(q.exec(sql), qPrintable(sqlErrorText(q.lastError())));
}

QStringList tst_ZtDbSession::rows(const QString &sql)
{
    FbConnection con;
    if (!con.open(db()))
        return {QStringLiteral("<open failed>")};
    QSqlQuery q(con.database());
    if (!q.exec(sql))
        return {QStringLiteral("<read failed>")};
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Another process writes without committing and is killed with SIGKILL: its
// transaction stays behind as the engine's kind of dead.
void tst_ZtDbSession::killSessionMidWrite(const QStringList &sqls, const QString &path)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    QVERIFY2(!isql.isEmpty(), "isql-fb is not installed");
    QProcess p;
    p.start(isql,
            {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("sysdba"), path.isEmpty() ? db() : path});
    QVERIFY(p.waitForStarted(10000));
    for (const QString &sql : sqls)
        p.write(sql.toUtf8() + ";\n");
    p.write("select 'written' from rdb$database;\n");
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (!out.contains("written") && t.elapsed() < 30000) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("written"), (out + p.readAllStandardError()).constData());
    ::kill(pid_t(p.processId()), SIGKILL);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
}

void tst_ZtDbSession::cleanCloseLeavesNoMarker()
{
    const QString marker = ZtDbSession::markerPath(db());
    login();
    QVERIFY(QFileInfo::exists(marker));
    // connecting again within the session keeps it (the login connects twice)
    QVERIFY(m_dm->dmConToZtDb());
    QVERIFY(QFileInfo::exists(marker));
    m_dm->CloseDm();
    QVERIFY(!QFileInfo::exists(marker));

    // the next start has nothing to check
    login();
    m_dm.reset();
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(m_progressTitles.isEmpty());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void tst_ZtDbSession::uncleanExitValidatesSoundDatabase()
{
    // a session that ended without closing: its marker is still there
    login();
    const QString marker = ZtDbSession::markerPath(db());
    QFile::copy(marker, marker + QStringLiteral(".kept"));
    m_dm.reset();
    QVERIFY(QFile::rename(marker + QStringLiteral(".kept"), marker));

    ZtDbSession session;
    const ZtStartReport report = session.begin(db());
    QVERIFY(report.uncleanExit);
    QVERIFY2(report.validation.ran, qPrintable(report.validation.error));
    QCOMPARE(report.validation.findings, QStringList());
    QVERIFY(!report.header.hasDeadTransaction());
    QVERIFY(!report.rebuilt);
    QCOMPARE(m_progressTitles, QStringList{kCheckTitle});
    // sound: nothing rebuilt, no box, and the session is under way again
    QVERIFY(m_dialogs->shown.isEmpty());
    QVERIFY(QFileInfo::exists(marker));
    QCOMPARE(session.dbPath(), db());
    session.end();
    QVERIFY(!QFileInfo::exists(marker));
}

void tst_ZtDbSession::deadTransactionOfKilledSessionRebuilt()
{
    killSessionMidWrite({QStringLiteral("update shdzb set bz = '被杀的修改' where lsh = 'L1'"),
                         QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values ('L2', 'No-2', '甲公司', '默认员工')")});
    FbHeaderInfo header;
    QString error;
    QVERIFY2(FbReadHeader(db(), &header, &error), qPrintable(error));
    QVERIFY2(header.hasDeadTransaction(), qPrintable(QStringLiteral("OIT %1 OAT %2")
                                                         .arg(header.oldestInteresting)
                                                         .arg(header.oldestActive)));
    // the killed session was one of ours: its marker stayed
    QFile marker(ZtDbSession::markerPath(db()));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    // No temporary file of the rebuild is ever readable by another user, and the
    // rebuilt database keeps the account set's own permissions.
    const auto accountSetMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(db(), accountSetMode));
    const QString bak = db() + QStringLiteral(".rebuild.fbk");
    const QString folder = db() + QStringLiteral(".rebuilding");
    int backupSeen = 0, restoreSeen = 0;
    QStringList exposed;
    m_onProgressLine = [&] {
        if (QFileInfo::exists(bak)) {
            ++backupSeen;
            if (QFile::permissions(bak) & kOthers)
                exposed << bak;
        }
        if (QFileInfo::exists(folder + QStringLiteral("/data.mdb"))) {
            ++restoreSeen;
            if (QFile::permissions(folder) & kOthers)
                exposed << folder;
        }
    };
    login();
    m_onProgressLine = nullptr;
    QVERIFY(backupSeen > 0 && restoreSeen > 0);
    exposed.removeDuplicates();
    QCOMPARE(exposed, QStringList());
    QCOMPARE(QFile::permissions(db()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), accountSetMode);
    QCOMPARE(m_progressTitles, QStringList{kCheckTitle});
    const QString lines = m_progressLines.join(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("未完成的事务")), qPrintable(lines));
    QVERIFY2(lines.contains(QStringLiteral("行数一致")), qPrintable(lines));
    QCOMPARE(m_dialogs->texts(), QStringList{kRepaired});
    m_dm.reset();

    // a fresh file without the dead transaction, holding exactly the committed rows,
    // that the engine never sweeps on its own; a sweep now changes nothing
    QVERIFY2(FbReadHeader(db(), &header, &error), qPrintable(error));
    QVERIFY(!header.hasDeadTransaction());
    QCOMPARE(header.sweepInterval, qint64(0));
    QProcess gfix;
    gfix.start(QStandardPaths::findExecutable(QStringLiteral("gfix")),
               {QStringLiteral("-sweep"), db(), QStringLiteral("-user"), QStringLiteral("sysdba")});
    QVERIFY(gfix.waitForFinished(60000));
    QCOMPARE(gfix.exitCode(), 0);
    QCOMPARE(rows(QStringLiteral("select lsh || ':' || coalesce(bz, '') from shdzb order by lsh")),
             QStringList{QStringLiteral("L1:原样")});
    QVERIFY(!QFileInfo::exists(db() + QStringLiteral(".rebuilding")));
    QVERIFY(!QFileInfo::exists(db() + QStringLiteral(".rebuild.fbk")));
    // and it works as an account set
    login();
    QString reStr;
    QVERIFY2(m_dm->dmExcSql({QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values ('L2', 'No-2', '甲公司', '默认员工')")},
                            {}, reStr, TCommandInfo(), Qx::WuXu),
             qPrintable(reStr));
}

// "取消" pressed while the rebuild backs the database up: the old file stays as it
// was, nothing temporary is left, the marker stays, and the next start checks and
// rebuilds again.
void tst_ZtDbSession::rebuildCancelledHalfway()
{
    killSessionMidWrite({QStringLiteral("update shdzb set bz = '被杀的修改' where lsh = 'L1'")});
    QFile marker(ZtDbSession::markerPath(db()));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QString bak = db() + QStringLiteral(".rebuild.fbk");
    m_cancelWhen = [&] { return QFileInfo::exists(bak); };
    const ino_t before = inodeOf(db());
    login();
    QCOMPARE(m_stages, (QStringList{QStringLiteral("检查数据库"), QStringLiteral("备份数据")}));
    QVERIFY(!m_percents.isEmpty() && m_percents.last() < 90);   // stopped before the restore
    QVERIFY(std::is_sorted(m_percents.cbegin(), m_percents.cend()));
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("账套数据库的检查和修复已取消，数据库保持原样。下次启动时将再次检查。")});
    m_dm.reset();
    m_cancelWhen = nullptr;
    QCOMPARE(inodeOf(db()), before);   // the old file, not a replacement
    QVERIFY(!QFileInfo::exists(bak));
    QVERIFY(!QFileInfo::exists(db() + QStringLiteral(".rebuilding")));
    QVERIFY(QFileInfo::exists(ZtDbSession::markerPath(db())));
    FbHeaderInfo header;
    QString error;
    QVERIFY2(FbReadHeader(db(), &header, &error), qPrintable(error));
    QVERIFY(header.hasDeadTransaction());

    m_dialogs->clear();
    m_stages.clear();
    m_percents.clear();
    login();
    QCOMPARE(m_stages,
             (QStringList{QStringLiteral("检查数据库"), QStringLiteral("备份数据"), QStringLiteral("恢复数据"),
                          QStringLiteral("核对数据")}));
    QCOMPARE(m_percents.last(), 100);
    QCOMPARE(m_dialogs->texts(), QStringList{kRepaired});
    m_dm.reset();
    QVERIFY(!QFileInfo::exists(ZtDbSession::markerPath(db())));
}

void tst_ZtDbSession::failedRebuildKeepsDatabase()
{
    killSessionMidWrite({QStringLiteral("update shdzb set bz = '被杀的修改' where lsh = 'L1'")});
    QFile marker(ZtDbSession::markerPath(db()));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // the rebuild's backup cannot be written: a folder stands in its place
    QVERIFY(QDir().mkpath(db() + QStringLiteral(".rebuild.fbk")));
    login();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY2(m_dialogs->lastText().startsWith(
                 QStringLiteral("上次软件没有正常关闭，账套数据库需要修复，但自动修复失败！下次启动时将再次尝试，也可以用最近的备份恢复账套数据。错误信息如下:\n")),
             qPrintable(m_dialogs->lastText()));
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QString::number(ZtDbSession::ErrRepair)));
    m_dm.reset();
    // the old file is the live one still, and its committed rows read as before
    QVERIFY(!QFileInfo::exists(db() + QStringLiteral(".rebuilding")));
    QCOMPARE(rows(QStringLiteral("select lsh || ':' || coalesce(bz, '') from shdzb order by lsh")),
             QStringList{QStringLiteral("L1:原样")});

    // a clean close keeps the marker, so the next start tries again
    QVERIFY(QFileInfo::exists(ZtDbSession::markerPath(db())));
    QVERIFY(QDir(db() + QStringLiteral(".rebuild.fbk")).removeRecursively());
    m_dialogs->clear();
    login();
    QCOMPARE(m_dialogs->texts(), QStringList{kRepaired});
    m_dm.reset();
    QVERIFY(!QFileInfo::exists(ZtDbSession::markerPath(db())));
    FbHeaderInfo header;
    QString error;
    QVERIFY2(FbReadHeader(db(), &header, &error), qPrintable(error));
    QVERIFY(!header.hasDeadTransaction());
}

void tst_ZtDbSession::noAutomaticSweepAfterOpen()
{
    FbHeaderInfo header;
    QString error;
    // the template the build makes, so every new account set starts without it
    QVERIFY2(FbReadHeader(m_install->templateDataDb(), &header, &error), qPrintable(error));
    QCOMPARE(header.sweepInterval, qint64(0));
    // an account set made by an older version keeps the engine's default
    QVERIFY2(FbSetSweepInterval(db(), 20000, &error), qPrintable(error));
    QVERIFY2(FbReadHeader(db(), &header, &error), qPrintable(error));
    QCOMPARE(header.sweepInterval, qint64(20000));
    login();
    m_dm.reset();
    QVERIFY2(FbReadHeader(db(), &header, &error), qPrintable(error));
    QCOMPARE(header.sweepInterval, qint64(0));
}

void tst_ZtDbSession::leftoversOfKilledRestoreAndBackupRemoved()
{
    const QString outside = m_install->path() + QStringLiteral("chosen/");
    QVERIFY(QDir().mkpath(outside));
    auto touch = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("partial") == 7;
    };
    const QString restoring = db() + QStringLiteral(".restoring");
    const QString tempBackup = ZtBackupTempName(outside + QStringLiteral("本周.KvBak"));
    QVERIFY(touch(restoring));
    QVERIFY(touch(tempBackup));
    QVERIFY(touch(ZtBackupRecordPath(db())));
    QFile record(ZtBackupRecordPath(db()));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write(tempBackup.toUtf8());
    record.close();

    login();
    QVERIFY(!QFileInfo::exists(restoring));
    QVERIFY(!QFileInfo::exists(tempBackup));
    QVERIFY(!QFileInfo::exists(ZtBackupRecordPath(db())));
    QVERIFY(m_dialogs->shown.isEmpty());
    m_dm.reset();

    // a record never makes the start remove a file that is not a temporary backup
    const QString userFile = outside + QStringLiteral("好的备份.KvBak");
    QVERIFY(touch(userFile));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write(userFile.toUtf8());
    record.close();
    login();
    QVERIFY(QFileInfo::exists(userFile));
    QVERIFY(!QFileInfo::exists(ZtBackupRecordPath(db())));
}

// Another process holds a session on the account set: a second process is refused
// with the one-instance message and leaves that session's marker as it is; once
// the first process dies, its marker is an unclean exit like any other.
void tst_ZtDbSession::sessionOfAnotherProcessLeftAlone()
{
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-session"), db()});
    QVERIFY(holder.waitForStarted(10000));
    QByteArray out;
    QTRY_VERIFY2_WITH_TIMEOUT((out += holder.readAllStandardOutput()).contains("held"),
                              (out + holder.readAllStandardError()).constData(), 20000);
    const QString marker = ZtDbSession::markerPath(db());
    QFile f(marker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray owned = f.readAll();
    f.close();
    QVERIFY(owned.contains(QByteArray::number(holder.processId())));

    m_dm = std::make_unique<TDm1>();
    QString reStr;
    QVERIFY(!m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));
    QCOMPARE(m_dialogs->texts(), QStringList{AlreadyRunningText()});
    QVERIFY(m_progressTitles.isEmpty());   // no check of a running session's file
    m_dm.reset();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), owned);   // nor its marker touched on the way out
    f.close();

    ::kill(pid_t(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(10000));
    m_dialogs->clear();
    login();
    QCOMPARE(m_progressTitles, QStringList{kCheckTitle});
    m_dm.reset();
    QVERIFY(!QFileInfo::exists(marker));
}

void tst_ZtDbSession::listAndTemplateDatabasesLookedAfter_data()
{
    QTest::addColumn<bool>("list");
    QTest::newRow("main.mdb") << true;
    QTest::newRow("dymb.mdb") << false;
}

// The account-set list and the template database get what data.mdb gets: no
// automatic sweep, the marker while open, and the check and rebuild after a crash.
void tst_ZtDbSession::listAndTemplateDatabasesLookedAfter()
{
    QFETCH(bool, list);
    const QString path = list ? AppInfo.DataPath + QStringLiteral("main.mdb")
                              : ZtInfo.Path + QStringLiteral("dymb.mdb");
    const QString marker = ZtDbSession::markerPath(path);
    m_dm = std::make_unique<TDm1>();
    auto connect = [&] {
        QString xml;
        return list ? m_dm->dmGetZtList(xml) : m_dm->ConToDyMbDb();
    };
    QString error;
    QVERIFY2(FbSetSweepInterval(path, 20000, &error), qPrintable(error));
    QVERIFY(connect());
    QVERIFY(QFileInfo::exists(marker));
    m_dm.reset();
    QVERIFY(!QFileInfo::exists(marker));
    FbHeaderInfo header;
    QVERIFY2(FbReadHeader(path, &header, &error), qPrintable(error));
    QCOMPARE(header.sweepInterval, qint64(0));

    // a killed session of the program left a dead transaction and its marker
    killSessionMidWrite({list ? QStringLiteral("insert into ztlb (ztm, ztdir) values ('被杀', 'killed')")
                              : QStringLiteral("update dymb set mbm = mbm || '被杀'")},
                        path);
    QFile f(marker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    m_dm = std::make_unique<TDm1>();
    QVERIFY(connect());
    QCOMPARE(m_progressTitles, QStringList{kCheckTitle});
    QCOMPARE(m_dialogs->texts(), QStringList{kRepaired});
    m_dm.reset();
    QVERIFY2(FbReadHeader(path, &header, &error), qPrintable(error));
    QVERIFY(!header.hasDeadTransaction());
    QVERIFY(!QFileInfo::exists(marker));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The other process of sessionOfAnotherProcessLeftAlone: begins a session and
    // keeps it until it is killed.
    if (argc == 3 && qstrcmp(argv[1], "--hold-session") == 0) {
        ZtDbSession session;
        session.begin(app.arguments().at(2));
        std::printf("%s\n", session.dbPath().isEmpty() ? "refused" : "held");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    tst_ZtDbSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ZtDbSession.moc"

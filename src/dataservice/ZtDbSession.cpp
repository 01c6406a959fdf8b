#include "ZtDbSession.h"

#include "AppInfo.h"
#include "FbConnection.h"
#include "My_DlgBox.h"
#include "SqlQuote.h"
#include "WangLuoBan.h"
#include "ZtBackupFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>

#include <filesystem>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

ZtProgressFactory &progressFactory()
{
    static ZtProgressFactory factory;
    return factory;
}

ZtProgress startProgress(const QString &title)
{
    const ZtProgressFactory &factory = progressFactory();
    return factory ? factory(title) : ZtProgress();
}

// Bytes this process has read from files so far (/proc/self/io). The engine reads a
// database page by page, so what a step adds is the pages it has done.
qint64 bytesRead()
{
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// One stage of a long step: its name, the share of the whole it covers (from..to
// percent) and how many bytes of files it reads in all (0: not known).
struct Stage {
    QString name;
    int from = 0;
    int to = 100;
    qint64 bytes = 0;
};

// Runs the stages of a long step: each on a thread of its own while this thread
// hands its lines on, shows its share done and calls tick about every 40 ms.
class LiveStep {
public:
    explicit LiveStep(const ZtProgress &progress) : m_progress(progress) {}

    // work gets the function its lines go to and returns whether it succeeded.
    bool run(const Stage &stage, const std::function<bool(const FbServiceLineFn &)> &work);
    void say(const QString &line) const
    {
        if (m_progress.line)
            m_progress.line(line);
    }
    // The user asked to stop. The engine cannot be stopped within a service: the
    // running stage ends first, and the step stops there.
    bool cancelled() const { return m_cancelled; }

private:
    void serve();
    void show(const Stage &stage, double done) const
    {
        if (m_progress.stage)
            m_progress.stage(stage.name, stage.from + int((stage.to - stage.from) * done));
    }

    const ZtProgress &m_progress;
    bool m_cancelled = false;
};

bool LiveStep::run(const Stage &stage, const std::function<bool(const FbServiceLineFn &)> &work)
{
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<QString> pending;
    bool done = false;
    bool result = false;
    const qint64 start = bytesRead();
    show(stage, 0);
    serve();
    std::thread worker([&] {
        const bool ok = work([&](const QString &line) {
            const std::lock_guard<std::mutex> lock(mutex);
            pending.push_back(line);
            wake.notify_one();
        });
        const std::lock_guard<std::mutex> lock(mutex);
        result = ok;
        done = true;
        wake.notify_one();
    });
    for (;;) {
        std::vector<QString> lines;
        bool finished = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait_for(lock, std::chrono::milliseconds(40), [&] { return done || !pending.empty(); });
            lines.swap(pending);
            finished = done;
        }
        for (const QString &line : lines)
            say(line);
        if (finished)
            break;
        const qint64 now = bytesRead();
        if (stage.bytes > 0 && start >= 0 && now >= start)
            show(stage, std::min(0.99, double(now - start) / double(stage.bytes)));
        serve();
    }
    worker.join();
    show(stage, 1.0);
    serve();
    return result;
}

void LiveStep::serve()
{
    if (!m_cancelled && m_progress.tick && m_progress.tick()) {
        m_cancelled = true;
        say(QStringLiteral("正在取消，当前步骤结束后停止……"));
    }
}

QString rebuildBackupPath(const QString &dbPath)
{
    return dbPath + QStringLiteral(".rebuild.fbk");
}

// A private folder beside the database that holds the rebuilt file until it
// replaces the old one.
QString rebuildFolder(const QString &dbPath)
{
    return dbPath + QStringLiteral(".rebuilding");
}

QString rebuildTargetPath(const QString &dbPath)
{
    return rebuildFolder(dbPath) + u'/' + QFileInfo(dbPath).fileName();
}

}   // namespace

bool TableRowCounts(const QString &dbPath, QMap<QString, qint64> *counts, QString *error)
{
    FbConnection con;
    if (!con.open(dbPath)) {
        *error = con.errorText();
        return false;
    }
    QSqlDatabase db = con.database();
    db.transaction();
    QStringList tables;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                   "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"))) {
            *error = sqlErrorText(q.lastError());
            return false;
        }
        while (q.next())
            tables << q.value(0).toString();
    }
    for (const QString &table : tables) {
        QSqlQuery q(db);
        // a quoted identifier: inner double quotes doubled
        const QString name = u'"' + QString(table).replace(u'"', QStringLiteral("\"\"")) + u'"';
        if (!q.exec(QStringLiteral("select count(*) from ") + name) || !q.next()) {
            *error = sqlErrorText(q.lastError());
            return false;
        }
        counts->insert(table, q.value(0).toLongLong());
    }
    db.commit();
    return true;
}

namespace {

enum class LockState { Taken, Busy, Unavailable };

// The lock file stays when the session ends: removing it would let a process that
// opened it just before lock a file nobody else can find any more.
LockState takeLock(const QString &dbPath, int *fd)
{
    const QByteArray path = QFile::encodeName(ZtDbSession::lockPath(dbPath));
    *fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (*fd < 0)
        return LockState::Unavailable;
    if (::flock(*fd, LOCK_EX | LOCK_NB) == 0)
        return LockState::Taken;
    const bool busy = errno == EWOULDBLOCK;
    ::close(*fd);
    *fd = -1;
    return busy ? LockState::Busy : LockState::Unavailable;
}

bool writeMarker(const QString &dbPath)
{
    QFile f(ZtDbSession::markerPath(dbPath));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral("pid %1 since %2\n")
                .arg(QCoreApplication::applicationPid())
                .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                .toUtf8());
    return true;
}

bool rebuildIn(const QString &dbPath, LiveStep &step, int from, QString *error);

void tellCancelled(const QString &dbPath)
{
    LogError(QStringLiteral("账套数据库检查已取消 db:") + dbPath, AppInfo.LogFile, ZtDbSession::ErrRepair);
    ShowPrompt(QStringLiteral("账套数据库的检查和修复已取消，数据库保持原样。下次启动时将再次检查。"));
}

// After an unclean exit: validate, look at the transaction counters, rebuild when
// either shows a trace of the killed session.
void repairAfterUncleanExit(const QString &dbPath, ZtStartReport &report)
{
    ZtProgress progress = startProgress(QStringLiteral("上次没有正常退出，正在检查账套数据……"));
    LiveStep step(progress);
    step.run({QStringLiteral("检查数据库"), 0, 25, QFileInfo(dbPath).size()}, [&](const FbServiceLineFn &onLine) {
        report.validation = FbValidateFull(dbPath, onLine);
        return report.validation.ran;
    });
    if (step.cancelled()) {
        report.cancelled = true;
        progress = ZtProgress();   // the progress display closes before the box
        tellCancelled(dbPath);
        return;
    }
    QString headerError;
    const bool haveHeader = FbReadHeader(dbPath, &report.header, &headerError);
    if (!report.validation.ran || !haveHeader) {
        // Not checkable (held by another program, or no database at all): the
        // connection that follows reports what is wrong.
        LogError(QStringLiteral("账套数据库检查失败：") + report.validation.error + u' ' + headerError
                     + QStringLiteral(" db:") + dbPath,
                 AppInfo.LogFile, ZtDbSession::ErrRepair);
        return;
    }
    const bool dead = report.header.hasDeadTransaction();
    if (report.validation.findings.isEmpty() && !dead)
        return;
    if (dead)
        step.say(QStringLiteral("未完成的事务 %1 早于最早的活动事务 %2")
                     .arg(report.header.oldestInteresting)
                     .arg(report.header.oldestActive));
    step.say(QStringLiteral("正在重建账套数据库……"));
    QString error;
    report.rebuilt = rebuildIn(dbPath, step, 25, &error);
    report.cancelled = step.cancelled() && !report.rebuilt;
    progress = ZtProgress();   // the progress display closes before the box
    if (report.rebuilt) {
        ShowPrompt(QStringLiteral("上次软件没有正常关闭，账套数据库已检查并修复完毕，可以继续使用！"));
        return;
    }
    if (report.cancelled) {
        tellCancelled(dbPath);
        return;
    }
    report.error = error;
    LogError(QStringLiteral("账套数据库修复失败：") + error + QStringLiteral(" 检查结果：")
                 + report.validation.findings.join(QStringLiteral("; ")) + QStringLiteral(" db:") + dbPath,
             AppInfo.LogFile, ZtDbSession::ErrRepair);
    ShowPrompt(QStringLiteral("上次软件没有正常关闭，账套数据库需要修复，但自动修复失败！下次启动时将再次尝试，也可以用最近的备份恢复账套数据。错误信息如下:")
               + u'\n' + error);
}

// The engine sweeps a database on its own once the transaction gap reaches the
// header's interval; account sets must never be swept (see the header comment).
void ensureNoAutoSweep(const QString &dbPath, const FbHeaderInfo &header)
{
    if (header.sweepInterval == 0)
        return;
    QString error;
    if (!FbSetSweepInterval(dbPath, 0, &error))
        LogError(QStringLiteral("不能关闭自动清理：") + error + QStringLiteral(" db:") + dbPath, AppInfo.LogFile,
                 ZtDbSession::ErrRepair);
}

} // namespace

void SetZtProgressFactory(const ZtProgressFactory &factory)
{
    progressFactory() = factory;
}

QString ZtDbSession::markerPath(const QString &dbPath)
{
    return dbPath + QStringLiteral(".running");
}

QString ZtDbSession::lockPath(const QString &dbPath)
{
    return dbPath + QStringLiteral(".lock");
}

QString AlreadyRunningText()
{
    return QStringLiteral("本程序已在运行！请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！");
}

ZtStartReport ZtDbSession::begin(const QString &dbPath)
{
    ZtStartReport report;
    if (!m_dbPath.isEmpty() && m_dbPath == dbPath)
        return report;
    end();
    // on a server the files are the server's: it alone opens, checks and sweeps them,
    // and a workstation never touches them by path (even when it is that machine)
    if (FuWuQi.WangLuoBan())
        return report;
    if (!QFileInfo(dbPath).isFile())
        return report;   // nothing to look after; connecting reports it
    switch (takeLock(dbPath, &m_lockFd)) {
    case LockState::Taken:
        break;
    case LockState::Busy:
        report.inUse = true;
        return report;
    case LockState::Unavailable:
        return report;   // a folder without write access: no session
    }
    report.leftoversRemoved = RemoveZtLeftovers(dbPath);
    if (QFileInfo::exists(markerPath(dbPath))) {
        report.uncleanExit = true;
        repairAfterUncleanExit(dbPath, report);
    }
    QString error;
    if (report.rebuilt || !report.uncleanExit) {
        if (!FbReadHeader(dbPath, &report.header, &error)) {
            releaseLock();
            return report;   // not attachable now: the connection says why, no session
        }
    }
    ensureNoAutoSweep(dbPath, report.header);
    if (writeMarker(dbPath)) {
        m_dbPath = dbPath;
        m_repairPending = !report.error.isEmpty() || report.cancelled;
    } else {
        releaseLock();
    }
    return report;
}

void ZtDbSession::end()
{
    if (!m_dbPath.isEmpty()) {
        // A repair that failed is tried again at the next start.
        if (!m_repairPending)
            QFile::remove(markerPath(m_dbPath));
        m_dbPath.clear();
        m_repairPending = false;
    }
    releaseLock();
}

void ZtDbSession::releaseLock()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);   // the lock goes with the last descriptor
    m_lockFd = -1;
}

bool RebuildZtDb(const QString &dbPath, const ZtProgress &progress, QString *error, bool *cancelled)
{
    LiveStep step(progress);
    const bool ok = rebuildIn(dbPath, step, 0, error);
    if (cancelled)
        *cancelled = step.cancelled() && !ok;
    return ok;
}

namespace {

// The rebuild as stages from..100 of a long step. A cancel between two stages
// leaves dbPath as it was.
bool rebuildIn(const QString &dbPath, LiveStep &step, int from, QString *error)
{
    const QString bak = rebuildBackupPath(dbPath);
    const QString fresh = rebuildTargetPath(dbPath);
    QFile::remove(bak);
    auto fail = [&](const QString &why) {
        QFile::remove(bak);
        QDir(rebuildFolder(dbPath)).removeRecursively();
        *error = why;
        return false;
    };
    const auto at = [from](double share) { return from + int((100 - from) * share); };
    const QString cancelledText = QStringLiteral("已取消");
    QString detail;
    if (!MakePrivateFolder(rebuildFolder(dbPath), &detail))
        return fail(detail);
    FbHeaderInfo header;
    const qint64 dbSize = QFileInfo(dbPath).size();
    if (!step.run({QStringLiteral("备份数据"), at(0), at(0.4), dbSize}, [&](const FbServiceLineFn &onLine) {
            return FbReadHeader(dbPath, &header, &detail) && FbServiceBackup(dbPath, bak, onLine, &detail);
        }))
        return fail(QStringLiteral("备份失败：") + detail);
    if (step.cancelled())
        return fail(cancelledText);
    const int pageSize = header.pageSize > 0 ? int(header.pageSize) : 16384;
    if (!step.run(
            {QStringLiteral("恢复数据"), at(0.4), at(0.9), QFileInfo(bak).size()}, [&](const FbServiceLineFn &onLine) {
                return FbServiceRestore(bak, fresh, pageSize, onLine, &detail) && FbSetSweepInterval(fresh, 0, &detail);
            }))
        return fail(QStringLiteral("恢复失败：") + detail);
    if (step.cancelled())
        return fail(cancelledText);

    // The new file must open and hold every row the old one shows.
    QMap<QString, qint64> before, after;
    QString mismatch;
    const bool counted = step.run({QStringLiteral("核对数据"), at(0.9), at(1), 0}, [&](const FbServiceLineFn &) {
        if (!TableRowCounts(dbPath, &before, &detail))
            return false;
        if (!TableRowCounts(fresh, &after, &detail)) {
            detail = QStringLiteral("重建的数据库不能打开：") + detail;
            return false;
        }
        return true;
    });
    if (!counted)
        return fail(detail);
    if (step.cancelled())
        return fail(cancelledText);
    if (before != after) {
        QStringList differ;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (after.value(it.key(), -1) != it.value())
                differ << QStringLiteral("%1 %2→%3").arg(it.key()).arg(it.value()).arg(after.value(it.key(), -1));
        }
        return fail(QStringLiteral("重建的数据库行数不符：") + differ.join(QStringLiteral(", ")));
    }
    step.say(QStringLiteral("重建的数据库已核对：%1 个表的行数一致").arg(after.size()));

    // The new file takes the old one's permissions before it takes its name.
    if (!QFile::setPermissions(fresh, QFile::permissions(dbPath)))
        return fail(QStringLiteral("不能设置重建的数据库的权限"));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(dbPath).toStdString(), ec);
    if (ec)
        return fail(QStringLiteral("不能替换账套数据库：") + QString::fromLocal8Bit(ec.message().c_str()));
    QFile::remove(bak);
    QDir(rebuildFolder(dbPath)).removeRecursively();
    return true;
}

}   // namespace

QStringList RemoveZtLeftovers(const QString &dbPath)
{
    QStringList removed;
    for (const QString &path : {dbPath + QStringLiteral(".restoring"), rebuildBackupPath(dbPath)}) {
        if (QFileInfo(path).isFile() && QFile::remove(path))
            removed << path;
    }
    // restores and rebuilds write into private folders
    for (const QString &path : {dbPath + QStringLiteral(".restoring"), rebuildFolder(dbPath)}) {
        if (QFileInfo(path).isDir() && QDir(path).removeRecursively())
            removed << path;
    }
    const QString backup = RemoveZtBackupLeftover(dbPath);
    if (!backup.isEmpty())
        removed << backup;
    return removed;
}

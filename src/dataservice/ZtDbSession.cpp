#include "ZtDbSession.h"

#include "AppInfo.h"
#include "FbConnection.h"
#include "My_DlgBox.h"
#include "SqlQuote.h"
#include "ZtBackupFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>

#include <filesystem>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

ZtProgressFactory &progressFactory()
{
    static ZtProgressFactory factory;
    return factory;
}

FbServiceLineFn startProgress(const QString &title)
{
    const ZtProgressFactory &factory = progressFactory();
    return factory ? factory(title) : FbServiceLineFn();
}

void say(const FbServiceLineFn &onLine, const QString &line)
{
    if (onLine)
        onLine(line);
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

// Rows of every table as the database shows them now; false when it cannot be read.
bool tableRowCounts(const QString &dbPath, QMap<QString, qint64> *counts, QString *error)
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

// After an unclean exit: validate, look at the transaction counters, rebuild when
// either shows a trace of the killed session.
void repairAfterUncleanExit(const QString &dbPath, ZtStartReport &report)
{
    FbServiceLineFn progress = startProgress(QStringLiteral("上次没有正常退出，正在检查账套数据……"));
    report.validation = FbValidateFull(dbPath, progress);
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
        say(progress, QStringLiteral("未完成的事务 %1 早于最早的活动事务 %2")
                          .arg(report.header.oldestInteresting)
                          .arg(report.header.oldestActive));
    say(progress, QStringLiteral("正在重建账套数据库……"));
    QString error;
    report.rebuilt = RebuildZtDb(dbPath, progress, &error);
    progress = nullptr;   // the progress display closes before the box
    if (report.rebuilt) {
        ShowPrompt(QStringLiteral("上次软件没有正常关闭，账套数据库已检查并修复完毕，可以继续使用！"));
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
        m_repairPending = !report.error.isEmpty();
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

bool RebuildZtDb(const QString &dbPath, const FbServiceLineFn &onLine, QString *error)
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
    QString detail;
    if (!MakePrivateFolder(rebuildFolder(dbPath), &detail))
        return fail(detail);
    FbHeaderInfo header;
    if (!FbReadHeader(dbPath, &header, &detail))
        return fail(detail);
    if (!FbServiceBackup(dbPath, bak, onLine, &detail))
        return fail(QStringLiteral("备份失败：") + detail);
    const int pageSize = header.pageSize > 0 ? int(header.pageSize) : 16384;
    if (!FbServiceRestore(bak, fresh, pageSize, onLine, &detail))
        return fail(QStringLiteral("恢复失败：") + detail);
    if (!FbSetSweepInterval(fresh, 0, &detail))
        return fail(detail);

    // The new file must open and hold every row the old one shows.
    QMap<QString, qint64> before, after;
    if (!tableRowCounts(dbPath, &before, &detail))
        return fail(detail);
    if (!tableRowCounts(fresh, &after, &detail))
        return fail(QStringLiteral("重建的数据库不能打开：") + detail);
    if (before != after) {
        QStringList differ;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (after.value(it.key(), -1) != it.value())
                differ << QStringLiteral("%1 %2→%3").arg(it.key()).arg(it.value()).arg(after.value(it.key(), -1));
        }
        return fail(QStringLiteral("重建的数据库行数不符：") + differ.join(QStringLiteral(", ")));
    }
    say(onLine, QStringLiteral("重建的数据库已核对：%1 个表的行数一致").arg(after.size()));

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

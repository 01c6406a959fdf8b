#include "DbFileUpgrade.h"

#include "ZtDbSession.h"

#include "Clock.h"
#include "FbConnection.h"
#include "ZtBackupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>

#include <firebird/Interface.h>
#include <ibase.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Business data never readable by other users: every file made while this lives
// (the record, the backup the engine writes in this process, the copy) is 0600.
class PrivateFiles {
public:
    PrivateFiles() : m_old(::umask(077)) {}
    ~PrivateFiles() { ::umask(m_old); }
    PrivateFiles(const PrivateFiles &) = delete;
    PrivateFiles &operator=(const PrivateFiles &) = delete;

private:
    mode_t m_old;
};

bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString osError(const std::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message().c_str());
}

// Copies the file block by block and makes it durable; a full disk shows as a failed
// write. progress gets the share copied so far, out of 1000.
bool copyFile(const QString &from, const QString &to, const std::function<void(int)> &progress, QString *error)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能读取数据库文件：") + in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("不能写入临时文件：") + out.errorString();
        return false;
    }
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const qint64 size = in.size();
    qint64 copied = 0;
    QByteArray block(4 << 20, Qt::Uninitialized);
    int shown = -1;
    while (true) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            *error = QStringLiteral("不能读取数据库文件：") + in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(block.constData(), n) != n) {
            *error = QStringLiteral("不能写入临时文件（磁盘可能已满）：") + out.errorString();
            return false;
        }
        copied += n;
        const int now = size > 0 ? int(copied * 1000 / size) : 1000;
        if (now / 50 != shown / 50 && progress) {
            shown = now;
            progress(now);
        }
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        *error = QStringLiteral("不能写入临时文件（磁盘可能已满）：") + out.errorString();
        return false;
    }
    return true;
}

// The upgraded copy must be at the newest version and hold every row the old file held
// (before: its row counts).
bool checkCopy(const RowCounts &before, const QString &copy, SchemaKind kind, const std::function<void()> &halfWay,
               QString *error)
{
    const SchemaState state = ReadSchemaState(copy, kind);
    if (!state.upToDate(kind)) {
        *error = state.read ? QStringLiteral("升级后的版本为 %1").arg(state.version) : state.error;
        return false;
    }
    halfWay();
    RowCounts after;
    if (!TableRowCounts(copy, &after, error))
        return false;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key(), -1) != it.value()) {
            *error = QStringLiteral("升级后表 %1 的行数不符：%2→%3")
                         .arg(it.key())
                         .arg(it.value())
                         .arg(after.value(it.key(), -1));
            return false;
        }
    }
    return true;
}

// Years of notes read fast only from a large page cache, which the templates carry in
// their header (cmake/MakeDb.cmake); an account set made before that gets it here.
constexpr int kDataPageBuffers = 32768;

// The steps run on a file that is thrown away unless they all end well: the engine need
// not wait for the disk at every commit there (a large fill's commit would write its
// pages one by one, seconds without progress). The file gets its forced writes back
// before it is used, and is flushed to the disk as a whole (syncPath).
bool setForcedWrites(const QString &dbPath, bool on, QString *error)
{
    const QByteArray db = QFile::encodeName(dbPath);
    const unsigned char mode = on ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async;
    return FbRunService(
        [&](Firebird::IXpbBuilder *spb, Firebird::CheckStatusWrapper *st) {
            spb->insertTag(st, isc_action_svc_properties);
            spb->insertString(st, isc_spb_dbname, db.constData());
            spb->insertBytes(st, isc_spb_prp_write_mode, &mode, 1);
        },
        {}, error);
}

bool setPageBuffers(const QString &dbPath, QString *error)
{
    const QByteArray db = QFile::encodeName(dbPath);
    return FbRunService(
        [&](Firebird::IXpbBuilder *spb, Firebird::CheckStatusWrapper *st) {
            spb->insertTag(st, isc_action_svc_properties);
            spb->insertString(st, isc_spb_dbname, db.constData());
            spb->insertInt(st, isc_spb_prp_page_buffers, kDataPageBuffers);
        },
        {}, error);
}

// The steps on a file that may be thrown away, without forced writes while they run
// where the engine lets them be turned off (a file a service has only just let go of
// may refuse it for a moment: the steps then run with them); for data.mdb then the page
// cache the templates carry. The file is on the disk, with forced writes, when this
// returns true.
bool runStepsOnDisposable(const QString &dbPath, SchemaKind kind, const SchemaProgressFn &onProgress,
                          const RowCounts &rows, QString *error)
{
    // the steps take the bar to 960 of 1000, the settings and the flush the rest
    auto say = [&](int permille, const QString &line) {
        if (onProgress)
            onProgress(permille, line);
    };
    QString ignored;
    const bool fast = setForcedWrites(dbPath, false, &ignored);
    if (!RunSchemaSteps(
            dbPath, kind, [&](int p, const QString &line) { say(p * 96 / 100, line); }, error, rows))
        return false;
    say(970, QStringLiteral("正在设置数据库……"));
    if (kind == SchemaKind::Data && !setPageBuffers(dbPath, error)) {
        *error = QStringLiteral("不能设置数据库缓存：") + *error;
        return false;
    }
    if (fast && !setForcedWrites(dbPath, true, error)) {
        *error = QStringLiteral("不能设置数据库的写入方式：") + *error;
        return false;
    }
    say(980, QStringLiteral("正在把数据库写入磁盘……"));
    if (!syncPath(dbPath, false)) {
        *error = QStringLiteral("不能写入临时文件（磁盘可能已满）");
        return false;
    }
    say(1000, QString());
    return true;
}

// The objects of the file's own schema, each of which the backup reports on a line of
// its own: columns, domains, constraints, procedure parameters, indexes and triggers.
// (It also writes privileges, which are not counted: BackupShare goes on past this.)
qint64 schemaObjectCount(const QString &dbPath)
{
    FbConnection con;
    if (!con.open(dbPath))
        return 0;
    QSqlQuery q(con.database());
    const bool ok = q.exec(
        QStringLiteral("select (select count(*) from rdb$relation_fields where coalesce(rdb$system_flag, 0) = 0)"
                       " + (select count(*) from rdb$fields where coalesce(rdb$system_flag, 0) = 0)"
                       " + (select count(*) from rdb$relation_constraints c join rdb$relations r"
                       "    on r.rdb$relation_name = c.rdb$relation_name and coalesce(r.rdb$system_flag, 0) = 0)"
                       " + (select count(*) from rdb$procedure_parameters where coalesce(rdb$system_flag, 0) = 0)"
                       " + (select count(*) from rdb$indices where coalesce(rdb$system_flag, 0) = 0)"
                       " + (select count(*) from rdb$triggers t join rdb$relations r"
                       "    on r.rdb$relation_name = t.rdb$relation_name and coalesce(r.rdb$system_flag, 0) = 0)"
                       " from rdb$database"));
    return ok && q.next() ? q.value(0).toLongLong() : 0;
}

// The backup's share done, out of 1000, from the engine's lines: half for its records
// against the rows the file holds, half for the lines on the objects of its schema
// (written before and after the records, as long under load as the records) against
// their number. Lines past that number (the privileges) take the rest of their half
// ever more slowly, so the bar keeps moving.
class BackupShare {
public:
    BackupShare(const RowCounts &rows, qint64 objects) : m_objects(std::max<qint64>(1, objects))
    {
        for (const qint64 n : rows)
            m_rows += n;
    }
    int afterLine(const QString &line)
    {
        static const QRegularExpression written(QStringLiteral("(\\d+) records written"));
        const QRegularExpressionMatch m = written.match(line);
        if (line.contains(QLatin1String("writing data for table"))) {
            m_finished += m_current;   // the table before is complete
            m_current = 0;
        } else if (m.hasMatch()) {
            m_current = m.captured(1).toLongLong();
        } else if (line.contains(QLatin1String("writing"))) {
            ++m_lines;
        }
        const double lines = double(m_lines) / double(m_objects);
        const double meta = lines <= 1 ? 450 * lines : 450 + 50 * (1 - 1 / lines);
        const double data = m_rows > 0 ? 500.0 * double(std::min(m_finished + m_current, m_rows)) / double(m_rows)
                                       : 500;
        return std::min(999, int(meta + data));
    }

private:
    qint64 m_objects;
    qint64 m_rows = 0;
    qint64 m_finished = 0;
    qint64 m_current = 0;
    qint64 m_lines = 0;
};

bool writeRecord(const QString &record, int from)
{
    QSaveFile f(record);
    return f.open(QIODevice::WriteOnly)
        && f.write(QStringLiteral("from %1 at %2\n").arg(from).arg(Now().toString(Qt::ISODate)).toUtf8()) >= 0
        && f.commit();
}

}   // namespace

QString DbUpgradeTempPath(const QString &dbPath)
{
    return dbPath + QStringLiteral(".upgrading");
}

QString DbUpgradeRecordPath(const QString &dbPath)
{
    return dbPath + QStringLiteral(".upgrade");
}

QString DbUpgradeBackupPath(const QString &dbPath, int from)
{
    const QFileInfo fi(dbPath);
    return fi.dir().filePath(
        fi.completeBaseName()
        + QStringLiteral(" 升级前备份 v%1 %2.KvBak").arg(from).arg(Now().toString(QStringLiteral("yyyy-MM-dd"))));
}

DbUpgradeReport UpgradeDbFile(const QString &dbPath, SchemaKind kind, const SchemaProgressFn &onProgress)
{
    PrivateFiles privateFiles;
    DbUpgradeReport report;
    report.toVersion = NewestSchemaVersion(kind);
    auto say = [&](int permille, const QString &line) {
        if (onProgress)
            onProgress(permille, line);
    };
    const QString record = DbUpgradeRecordPath(dbPath);
    const QString temp = DbUpgradeTempPath(dbPath);

    report.earlierAttemptCutOff = QFileInfo::exists(record);
    if (QFileInfo::exists(temp) && QFile::remove(temp))
        report.leftoversRemoved << temp;
    const QString backupLeft = RemoveZtBackupLeftover(dbPath);
    if (!backupLeft.isEmpty())
        report.leftoversRemoved << backupLeft;

    const SchemaState state = ReadSchemaState(dbPath, kind);
    report.fromVersion = state.version;
    if (!state.read) {
        report.outcome = DbUpgradeOutcome::NotReadable;
        report.error = state.error;
        return report;   // the record stays for a start that can read the file
    }
    if (state.newerThanProgram(kind) || state.version < 0) {
        report.outcome = state.version < 0 ? DbUpgradeOutcome::Unrecognised : DbUpgradeOutcome::NewerThanProgram;
        QFile::remove(record);
        return report;
    }
    if (state.upToDate(kind)) {
        report.earlierAttemptCompleted = report.earlierAttemptCutOff;
        QFile::remove(record);
        return report;
    }

    auto fail = [&](const QString &why) {
        QFile::remove(temp);
        QFile::remove(record);
        report.outcome = DbUpgradeOutcome::Failed;
        report.error = why;
        return report;
    };
    // From here on a kill leaves the record: the next start says so.
    if (!writeRecord(record, state.version))
        return fail(QStringLiteral("不能在数据库所在的文件夹中写入文件：") + record);

    // the rows before: what the backup and the steps measure their progress by, and
    // what the upgraded copy must hold
    QString error;
    say(0, QStringLiteral("正在清点升级前的数据……"));
    RowCounts before;
    if (!TableRowCounts(dbPath, &before, &error))
        return fail(QStringLiteral("不能读取升级前的数据：") + error);

    report.backupFile = DbUpgradeBackupPath(dbPath, state.version);
    say(0, QStringLiteral("正在备份升级前的数据到：") + report.backupFile);
    BackupShare backupShare(before, schemaObjectCount(dbPath));
    if (!ZtBackupToFile(
            dbPath, report.backupFile, [&](const QString &line) { say(backupShare.afterLine(line) / 4, line); },
            &error)) {
        report.backupFile.clear();
        return fail(QStringLiteral("升级前的备份失败：") + error);
    }
    QFile::setPermissions(report.backupFile, QFile::ReadOwner | QFile::WriteOwner);

    say(250, QStringLiteral("正在复制数据库……"));
    if (!copyFile(
            dbPath, temp, [&](int p) { say(250 + p / 10, QStringLiteral("已复制 %1%").arg(p / 10)); }, &error))
        return fail(error);

    if (!runStepsOnDisposable(
            temp, kind, [&](int p, const QString &line) { say(350 + p * 6 / 10, line); }, before, &error))
        return fail(error);

    say(950, QStringLiteral("正在核对升级后的数据……"));
    if (!checkCopy(
            before, temp, kind, [&] { say(960, QStringLiteral("正在清点升级后的数据……")); }, &error))
        return fail(QStringLiteral("核对升级后的数据失败：") + error);

    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(dbPath).toStdString(), ec);
    if (ec)
        return fail(QStringLiteral("不能替换数据库文件：") + osError(ec));
    syncPath(QFileInfo(dbPath).absolutePath(), true);
    QFile::remove(record);
    report.outcome = DbUpgradeOutcome::Upgraded;
    say(1000, QStringLiteral("升级完成"));
    return report;
}

bool UpgradeDisposableDb(const QString &dbPath, SchemaKind kind, const SchemaProgressFn &onProgress, QString *error)
{
    return runStepsOnDisposable(dbPath, kind, onProgress, {}, error);
}

QString DbUpgradeMessage(const DbUpgradeReport &report, const QString &what)
{
    QString earlier;
    if (report.earlierAttemptCompleted)
        earlier = QStringLiteral("上次软件关闭前，") + what + QStringLiteral("的升级已经完成。");
    else if (report.earlierAttemptCutOff)
        earlier = QStringLiteral("上次") + what + QStringLiteral("的升级没有完成，") + what
            + QStringLiteral("仍是升级前的样子，没有任何改动。");
    switch (report.outcome) {
    case DbUpgradeOutcome::UpToDate:
        return earlier;
    case DbUpgradeOutcome::Upgraded:
        // a database made before versions were kept may already have the newest objects
        return earlier + what
            + (report.fromVersion < report.toVersion
                   ? QStringLiteral("已从版本 %1 升级到版本 %2").arg(report.fromVersion).arg(report.toVersion)
                   : QStringLiteral("已升级到版本 %1").arg(report.toVersion))
            + QStringLiteral("，所有数据都已保留。升级前的数据已备份到：") + u'\n' + report.backupFile;
    case DbUpgradeOutcome::NewerThanProgram:
        return what
            + QStringLiteral(
                  "由较新版本的软件建立（数据库版本 %1，本软件只能使用到版本 %2），不能打开！请升级本软件后再使用。")
                  .arg(report.fromVersion)
                  .arg(report.toVersion);
    case DbUpgradeOutcome::Unrecognised:
        return what + QStringLiteral("的结构无法识别，不能打开！它可能不是本软件的数据库，或已经损坏。");
    case DbUpgradeOutcome::NotReadable:
        return QStringLiteral("不能打开") + what + QStringLiteral("！错误信息如下:") + u'\n' + report.error;
    case DbUpgradeOutcome::Failed:
        break;
    }
    return earlier + what + QStringLiteral("升级失败，") + what
        + QStringLiteral("仍是升级前的样子，没有任何改动！错误信息如下:") + u'\n' + report.error;
}

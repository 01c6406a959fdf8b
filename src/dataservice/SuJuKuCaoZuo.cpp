#include "SuJuKuCaoZuo.h"

#include "AppInfo.h"
#include "Clock.h"
#include "FbConnection.h"
#include "FbServerService.h"
#include "KvClasses.h"
#include "Md5Routines.h"
#include "My_DlgBox.h"
#include "SqlQuote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <firebird/Interface.h>
#include <ibase.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kErrRule = 201003162138;
constexpr qint64 kErrNumber = 20100316;
constexpr qint64 kErrLogin = 201101241450;
constexpr qint64 kErrInitOpen = 201102231628;
constexpr qint64 kErrInitSql = 201102231629;
} // namespace

SqlPrepare PrepareOn(QSqlQuery &holder)
{
    return [&holder](const QString &sql, QString *error) -> QSqlQuery * {
        holder.setForwardOnly(true);
        if (holder.prepare(sql))
            return &holder;
        *error = sqlErrorText(holder.lastError());
        return nullptr;
    };
}

namespace {
// The statement sql from prepare, executed; null with the failure logged under errorNo.
QSqlQuery *executed(const SqlPrepare &prepare, const QString &sql, qint64 errorNo)
{
    QString error;
    QSqlQuery *q = prepare(sql, &error);
    if (q && q->exec())
        return q;
    LogError((q ? sqlErrorText(q->lastError()) : error) + QStringLiteral(" sql:") + sql, AppInfo.LogFile, errorNo);
    return nullptr;
}
}   // namespace

bool GetBianHaoGuiZe(QSqlDatabase &con, const QString &viewName, TBianHaoGuiZeInfo &rule)
{
    QSqlQuery q(con);
    return GetBianHaoGuiZe(PrepareOn(q), viewName, rule);
}

namespace {
// The rule of the executed statement's rows (stm, qz, bhw first): the one rule row
// decoded; none (or a row of nulls) or several give the default rule. *fourth gets the
// first row's fourth column.
TBianHaoGuiZeInfo ruleOfRows(QSqlQuery *q, const QString &viewName, QString *fourth = nullptr)
{
    int rows = 0;
    bool ruleRow = false;
    QString stm, qz, bhw;
    while (q->next()) {
        if (++rows == 1) {
            ruleRow = !q->value(0).isNull();
            stm = q->value(0).toString();
            qz = q->value(1).toString();
            bhw = q->value(2).toString();
            if (fourth)
                *fourth = q->value(3).toString();
        }
    }
    q->finish();
    return rows == 1 && ruleRow ? DecodeBianHaoGuiZe(stm, qz, bhw) : DefaultBianHaoGuiZe(viewName);
}
}   // namespace

bool GetBianHaoGuiZe(const SqlPrepare &prepare, const QString &viewName, TBianHaoGuiZeInfo &rule)
{
    QSqlQuery *q = executed(prepare, QStringLiteral("select stm, qz, bhw from bhgz where stm = ") + QuotedStr(viewName),
                            kErrRule);
    if (!q)
        return false;
    rule = ruleOfRows(q, viewName);
    return true;
}

void GetNewBianHao(QSqlDatabase &con, const TBianHaoGuiZeInfo &rule, const QString &viewName, QString &number)
{
    QSqlQuery q(con);
    GetNewBianHao(PrepareOn(q), rule, viewName, number);
}

namespace {
// The next number after latest (the latest number of the head's length, empty if
// none); the longer numbers are read only where the serial has outgrown its digits.
void nextAfter(const SqlPrepare &prepare, const TBianHaoGuiZeInfo &rule, const QString &viewName, const QString &head,
               const QString &latest, QString &number)
{
    QStringList longer;
    const qint64 serial = latest.isEmpty() ? 1 : BianHaoSerial(latest, head) + 1;
    if (QString::number(serial).size() > rule.Sun) {
        QSqlQuery *q = executed(prepare, LongerBianHaoSql(viewName, head, rule.Sun), kErrNumber);
        if (!q)
            return;
        while (q->next())
            longer << q->value(0).toString();
    }
    number = NextBianHao(head, rule.Sun, latest, longer);
}

// The latest number of the head's length, read with the statement q (executed).
QString latestOf(QSqlQuery *q, int column)
{
    QString latest;
    if (q->next())
        latest = q->value(column).toString();
    q->finish();
    return latest;
}
}   // namespace

void GetNewBianHao(const SqlPrepare &prepare, const TBianHaoGuiZeInfo &rule, const QString &viewName, QString &number)
{
    number.clear();
    const QString head = BianHaoHead(rule, Now().date());
    QSqlQuery *q = executed(prepare, LatestBianHaoSql(viewName, head, rule.Sun), kErrNumber);
    if (!q)
        return;
    nextAfter(prepare, rule, viewName, head, latestOf(q, 0), number);
}

bool GetBianHaoGuiZeAndNumber(const SqlPrepare &prepare, const QString &viewName, TBianHaoGuiZeInfo &guess,
                              QString &number)
{
    number.clear();
    const QDate today = Now().date();
    const QString head = BianHaoHead(guess, today);
    // no rule row gives one row of nulls, several rows the default rule, as GetBianHaoGuiZe
    QSqlQuery *q = executed(prepare,
                            QStringLiteral("select b.stm, b.qz, b.bhw, (") + LatestBianHaoSql(viewName, head, guess.Sun)
                                + QStringLiteral(") from rdb$database left join bhgz b on b.stm = ")
                                + QuotedStr(viewName),
                            kErrRule);
    if (!q)
        return false;
    QString latest;
    const TBianHaoGuiZeInfo rule = ruleOfRows(q, viewName, &latest);
    // the latest number read belongs to the guessed head: good for the rule read only
    // when that makes the same head and length
    const bool guessed = BianHaoHead(rule, today) == head && rule.Sun == guess.Sun;
    guess = rule;
    if (guessed)
        nextAfter(prepare, rule, viewName, head, latest, number);
    else
        GetNewBianHao(prepare, rule, viewName, number);
    return true;
}

namespace {
// The rows of the executed check against the operator's name and password.
bool checkOperatorRows(QSqlQuery &q, QVariant &userOle, QString &message)
{
    TUser user;
    user.FromOle(userOle);
    int rows = 0;
    QString id, mm, qx;
    while (q.next()) {
        // The database ignores trailing blanks when comparing texts; the operator's
        // name must match as typed, so "默认员工 " is nobody.
        if (q.value(1).toString() != user.Name)
            continue;
        if (++rows == 1) {
            id = q.value(0).toString();
            mm = q.value(2).toString();
            qx = q.value(3).toString();
        }
    }
    if (rows != 1) {
        message = QStringLiteral("此用户不存在！");
        return false;
    }
    if (mm.isEmpty())
        mm = StrToMd5(QString());
    if (user.Pass != mm) {
        message = QStringLiteral("用户密码错误！");
        return false;
    }
    user.ID = id;
    user.QuanXian = qx;
    userOle = user.ToOle();
    return true;
}
}   // namespace

bool YongHuYanZen(const SqlPrepare &prepare, QVariant &userOle, QString &message)
{
    TUser user;
    user.FromOle(userOle);
    const QString sql = QStringLiteral("select ID, ygxm, mm, Qx from ygzl where kdl = 1 and ygxm = ")
        + QuotedStr(user.Name);
    QString error;
    QSqlQuery *q = prepare(sql, &error);
    if (q && !q->exec())
        error = sqlErrorText(q->lastError());
    if (!q || !error.isEmpty()) {
        message = QStringLiteral("用户验证失败！");
        LogError(error + QStringLiteral(" Sql:") + sql, AppInfo.LogFile, kErrLogin);
        return false;
    }
    return checkOperatorRows(*q, userOle, message);
}

bool YongHuYanZen(QSqlDatabase &con, QVariant &userOle, QString &message)
{
    QSqlQuery q(con);
    return YongHuYanZen(PrepareOn(q), userOle, message);
}

// ---------------------------------------------------------------------------
// Account sets

QStringList ZangTaoChuShiHua()
{
    QStringList sqls;
    sqls << QStringLiteral("update ygzl set kdl = 0");
    for (const char *table : {"SHDZB", "WLDWFL", "WLDWZL", "SPFL", "SPZL", "YGFL", "YGZL", "xtsz", "bhgz"})
        sqls << QStringLiteral("delete from ") + QLatin1String(table);
    sqls << QStringLiteral("insert into bhgz(stm, qz, bhw) values (") + QuotedStr(QStringLiteral("SHDZBST"))
                + u',' + QuotedStr(QStringLiteral("No-")) + u',' + QuotedStr(QStringLiteral("4204")) + u')';
    // The key is quoted: a bare 001 would be stored as "1".
    sqls << QStringLiteral("insert into ygzl(id, ygxm, kdl, qx) values ('001', '默认员工', 1,")
                + QuotedStr(QString(300, u'1')) + u')';
    return sqls;
}

bool ExecEachCommitted(const QSqlDatabase &db, const QStringList &sqls, QString *error)
{
    for (const QString &sql : sqls) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            *error = sqlErrorText(q.lastError()) + QStringLiteral(" sql:") + sql;
            return false;
        }
    }
    return true;
}

bool InitZangTaoDb(const QString &dbPath)
{
    FbConnection con;
    if (!con.open(dbPath)) {
        ShowError(QStringLiteral("创建数据库时失败002"), con.errorText(), AppInfo.LogFile, kErrInitOpen);
        return false;
    }
    QString error;
    if (!ExecEachCommitted(con.database(), ZangTaoChuShiHua(), &error)) {
        ShowError(QStringLiteral("初始数据库时失败002"), error, AppInfo.LogFile, kErrInitSql);
        return false;
    }
    con.close();
    return true;
}

bool CopyZtFolder(const QString &from, const QString &to)
{
    const QDir src(from);
    if (!src.exists() || !QDir().mkpath(to))
        return false;
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString dst = QDir(to).filePath(fi.fileName());
        if (fi.isDir()) {
            if (!CopyZtFolder(fi.filePath(), dst))
                return false;
            continue;
        }
        if (QFileInfo::exists(dst) && !QFile::remove(dst))
            return false;
        if (!QFile::copy(fi.filePath(), dst))
            return false;
        // the copy is the user's books: readable by the user alone, also when the
        // template belongs to a system-wide installation
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// --- the services API

using namespace Firebird;

bool FbRunService(const std::function<void(IXpbBuilder *, CheckStatusWrapper *)> &addAction,
                  const FbServiceLineFn &onLine, QString *error)
{
    FbService service;
    if (!service.attach({TFuWuQi(), FbConnection::UserName, FbConnection::Password}) || !service.start(addAction)) {
        *error = service.errorText();
        return false;
    }
    const std::vector<unsigned char> wanted{isc_info_svc_line};
    for (;;) {
        FbServiceReply reply;
        if (!service.query({}, wanted, &reply)) {
            *error = service.errorText();
            return false;
        }
        for (const QByteArray &line : std::as_const(reply.lines))
            if (!line.isEmpty() && onLine)
                onLine(QString::fromUtf8(line));
        if (reply.ended())
            return true;
    }
}

namespace {

void detachConsoleInput()
{
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull < 0)
        return;
    if (devNull != STDIN_FILENO) {
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
    }
}

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

// The engine writes a backup into an existing file as it finds it, but makes a new
// one readable by everybody (0644): the file is made first, for its owner only.
bool makePrivateFile(const QString &path, QString *error)
{
    const int fd = ::open(pathBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        *error = QStringLiteral("不能写入文件：") + path + u' ' + QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

bool MakePrivateFolder(const QString &path, QString *error)
{
    QDir(path).removeRecursively();
    if (::mkdir(pathBytes(path).constData(), 0700) != 0 || ::chmod(pathBytes(path).constData(), 0700) != 0) {
        *error = QStringLiteral("不能建立文件夹：") + path + u' ' + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool FbServiceBackup(const QString &dbPath, const QString &backupFile, const FbServiceLineFn &onLine,
                     QString *error)
{
    const QByteArray db = pathBytes(dbPath);
    const QByteArray file = pathBytes(backupFile);
    if (!makePrivateFile(backupFile, error))
        return false;
    return FbRunService(
        [&](IXpbBuilder *spb, CheckStatusWrapper *st) {
            spb->insertTag(st, isc_action_svc_backup);
            spb->insertString(st, isc_spb_dbname, db.constData());
            spb->insertString(st, isc_spb_bkp_file, file.constData());
            spb->insertTag(st, isc_spb_verbose);
        },
        onLine, error);
}

bool FbServiceRestore(const QString &backupFile, const QString &targetDb, int pageSize,
                      const FbServiceLineFn &onLine, QString *error)
{
    const QByteArray db = pathBytes(targetDb);
    const QByteArray file = pathBytes(backupFile);
    // A backup file that ends too early makes the engine ask for a next volume on
    // the console and then report success with half the data restored: only a run
    // whose output reaches gbak's closing line counts as complete. The question must
    // not wait on a terminal either, so the console input is emptied first (the
    // program never reads it).
    detachConsoleInput();
    bool complete = false;
    const bool ok = FbRunService(
        [&](IXpbBuilder *spb, CheckStatusWrapper *st) {
            spb->insertTag(st, isc_action_svc_restore);
            spb->insertString(st, isc_spb_bkp_file, file.constData());
            spb->insertString(st, isc_spb_dbname, db.constData());
            spb->insertInt(st, isc_spb_options, isc_spb_res_replace);
            spb->insertInt(st, isc_spb_res_page_size, pageSize);
            spb->insertTag(st, isc_spb_verbose);
        },
        [&](const QString &line) {
            if (line.contains(QLatin1String("finishing, closing, and going home")))
                complete = true;
            if (onLine)
                onLine(line);
        },
        error);
    if (ok && !complete) {
        *error = QStringLiteral("恢复没有完成：备份文件不完整或已损坏。");
        return false;
    }
    return ok;
}

// --- backup and restore of an account set

QString ZtBackupFileName(const QString &dirName)
{
    return dirName + Now().toString(QStringLiteral(" yyyy-MM-dd ")) + QStringLiteral("备份.KvBak");
}

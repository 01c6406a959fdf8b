/*
 * Names, creates, restores and queries account-set databases on the server. KuMin, ShiDai and
 * XiaYiGe form a generation scheme: ShiDai reads back only names KuMin could have made, and
 * XiaYiGe builds the name of the generation after it. XinJian and HuiFu each restore a backup into
 * serverDb and then open it as the administrator, and a failure after the restore drops serverDb
 * again through dropAndFail. The list functions share eachRow, while YiShiWu runs a batch of
 * statements in one write transaction.
 */
#include "ZtFuWuQi.h"

#include "CaoZuoYuanYongHu.h"
#include "FbConnection.h"
#include "SchemaUpgrade.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "WriteTransaction.h"
#include "ZtHuiFuJianCha.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

namespace ZtFuWuQi {

QString KuMin(const QString &ztdir, int n)
{
    // For ztdir "acc" and n 3 the name is "acc.3.mdb".
    return ztdir + u'.' + QString::number(n) + QStringLiteral(".mdb");
}

int ShiDai(const QString &ztdir, const QString &sjk)
{
    const QString prefix = ztdir + u'.';
    // An empty ztdir would leave the prefix as "." alone, so it is refused outright; the name must
    // also start with "<ztdir>." and end with ".mdb".
    if (ztdir.isEmpty() || !sjk.startsWith(prefix) || !sjk.endsWith(QLatin1String(".mdb")))
        return 0;
    // This is the part between the prefix and the four characters of ".mdb": for "acc.12.mdb" it
    // is "12".
    const QStringView digits = QStringView(sjk).mid(prefix.size(), sjk.size() - prefix.size() - 4);
    // digits only, no sign or blanks, and a count that has room for one more
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,8}$"));
    // A leading zero fails the match, so "acc.012.mdb" yields 0 and counts as a name KuMin did not
    // make.
    return number.match(digits).hasMatch() ? digits.toInt() : 0;
}

QString XiaYiGe(const QString &ztdir, const QString &sjk)
{
    // A foreign name is generation 0, so the next name is "<ztdir>.1.mdb"; "acc.12.mdb" leads to
    // "acc.13.mdb".
    return KuMin(ztdir, ShiDai(ztdir, sjk) + 1);
}

QString LuJing(const TFuWuQi &server, const QString &sjk)
{
    return server.Folder + u'/' + sjk;
}

namespace {

// A step that failed after the restore made serverDb: the database goes again.
bool dropAndFail(const FbServerLogin &admin, const QString &serverDb, const QString &why, QString *error)
{
    *error = why;
    // The drop's own error is discarded so that *error keeps the step that actually failed.
    QString ignored;
    FbServerDrop(admin, serverDb, &ignored);
    return false;
}

// The template database backed up through a private copy (the installation's own
// file may not be writable, and the engine attaches a file to read it).
bool backupTemplate(const QString &templateDb, const QString &backupFile, QString *error)
{
    const QString copy = backupFile + QStringLiteral(".mdb");
    // QFile::copy does not overwrite, so an existing file at this path makes the step fail; the
    // owner bits make the copy writable even when the template is read-only.
    if (!QFile::copy(templateDb, copy) || !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner)) {
        *error = QStringLiteral("不能复制账套模板：") + templateDb;
        return false;
    }
    const bool ok = FbServiceBackup(copy, backupFile, {}, error);
    // The copy is removed whether or not the backup worked, leaving only backupFile inside
    // XinJian's temporary folder.
    QFile::remove(copy);
    return ok;
}

// Every statement of a new account set's emptying, each committed on its own as the
// standalone edition does.
bool emptyAccountSet(const QString &serverDb, QString *error)
{
    FbConnection con;
    if (!con.open(serverDb)) {
        *error = con.errorText();
        return false;
    }
    return ExecEachCommitted(con.database(), ZangTaoChuShiHua(), error);
}

}   // namespace

bool XinJian(const FbServerLogin &admin, const QString &templateDb, const QString &serverDb,
             const FbStreamProgress &progress, QString *error)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        *error = QStringLiteral("不能建立临时文件夹");
        return false;
    }
    // The backup is written inside the temporary folder, which goes with work on return, on
    // success and on failure alike.
    const QString backup = work.filePath(QStringLiteral("template.fbk"));
    if (!backupTemplate(templateDb, backup, error) || !FbServerRestore(admin, backup, serverDb, 16384, progress, error))
        return false;
    // The guard lasts until return, so the connection that emptyAccountSet opens attaches as the
    // administrator.
    const FbConnection::AdminLogin asAdmin(admin.user, admin.password);
    QString why;
    if (!emptyAccountSet(serverDb, &why))
        return dropAndFail(admin, serverDb, QStringLiteral("初始数据库时失败：") + why, error);
    return true;
}

bool HuiFu(const FbServerLogin &admin, const QString &backupFile, const QString &serverDb,
           const FbStreamProgress &progress, QString *error)
{
    // A failed restore returns without a drop; only failures that come after the restore remove
    // serverDb.
    if (!FbServerRestore(admin, backupFile, serverDb, 16384, progress, error))
        return false;
    const FbConnection::AdminLogin asAdmin(admin.user, admin.password);
    // an earlier version's books are brought up to date on the server
    const auto upgrade = [](const QString &db, QString *why) { return RunSchemaSteps(db, SchemaKind::Data, {}, why); };
    QString why;
    // Backups without account-set data or from a newer version are refused here, and an older one
    // is upgraded through the lambda before true comes back.
    if (!JianChaHuiFuDeZangTao(serverDb, upgrade, &why))
        return dropAndFail(admin, serverDb, why, error);
    return true;
}

namespace {
// Each row of a query on serverDb as the administrator.
bool eachRow(const FbServerLogin &admin, const QString &serverDb, const QString &sql,
             const std::function<void(const QSqlQuery &)> &row, QString *error)
{
    const FbConnection::AdminLogin asAdmin(admin.user, admin.password);
    FbConnection con;
    if (!con.open(serverDb)) {
        *error = con.errorText();
        return false;
    }
    QSqlQuery q(con.database());
    // Rows are read only once and in order, so a forward-only cursor is enough.
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    while (q.next())
        row(q);
    // A result with no rows still succeeds; every callback appends and never clears, so callers
    // should pass empty lists.
    return true;
}
}   // namespace

bool CaoZuoYuanLieBiao(const FbServerLogin &admin, const QString &serverDb, QList<CaoZuoYuan> *out, QString *error)
{
    return eachRow(
        admin, serverDb,
        QStringLiteral("select y.id, y.ygxm, y.qx, trim(d.dbyh) from ygzl y left join ygdbyh d on d.id = y.id "
                       "where y.kdl = 1 order by y.id"),
        [out](const QSqlQuery &q) {
            // The left join keeps operators that have no ygdbyh row, and their null dbyh becomes
            // an empty string.
            out->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        },
        error);
}

bool YongHuLieBiao(const FbServerLogin &admin, const QString &serverDb, QStringList *users, QString *error)
{
    return eachRow(
        admin, serverDb, QStringLiteral("select trim(dbyh) from ygdbyh"),
        [users](const QSqlQuery &q) { users->append(q.value(0).toString()); }, error);
}

bool YiYouYongHu(const FbServerLogin &admin, const QString &serverDb, const QStringList &users, QStringList *existing,
                 QString *error)
{
    QStringList names;
    for (const QString &user : users)
        if (CaoZuoYuanYongHu::ShiYongHuMin(user))
            names << QuotedStr(user);
    // When no name qualifies, nothing is attached and *existing is left as it was.
    if (names.isEmpty())
        return true;
    // Each name is quoted with QuotedStr before it goes into the in-list.
    return eachRow(
        admin, serverDb,
        QStringLiteral("select trim(sec$user_name) from sec$users where sec$user_name in (%1)").arg(names.join(u',')),
        [existing](const QSqlQuery &q) { existing->append(q.value(0).toString()); }, error);
}

bool YiShiWu(const FbServerLogin &admin, const QString &serverDb, const QStringList &sqls, QString *error)
{
    const FbConnection::AdminLogin asAdmin(admin.user, admin.password);
    FbConnection con;
    if (!con.open(serverDb)) {
        *error = con.errorText();
        return false;
    }
    WriteTransaction transaction(con.database());
    for (const QString &sql : sqls) {
        // Checking before each statement reports a transaction that never started at the first
        // statement; with no statements, only the commit runs.
        if (!transaction.isActive() || !transaction.exec(sql)) {
            *error = transaction.errorText() + QStringLiteral(" sql:") + sql;
            // The function returns at the first failing statement without committing, so nothing
            // from the batch is committed.
            return false;
        }
    }
    if (transaction.commit())
        return true;
    *error = transaction.errorText();
    return false;
}

}   // namespace ZtFuWuQi

/*
 * Runs test databases on a networked Firebird server. start reads the server and administrator
 * password from the environment and makes a per-run folder under the server's folder. The helpers
 * create databases through isql-fb, copy account sets in, run statements and read single values.
 * AsAdminOn swaps the process-wide FuWuQi for one scope, so attachments in that scope reach this
 * server as SYSDBA. The destructor calls cleanup, which drops each .mdb under the folder, together
 * with its operator users, and then removes the folder.
 */
#include "TestFbServer.h"

#include "AppState.h"
#include "CaoZuoYuanYongHu.h"
#include "FbConnection.h"
#include "FuWuQiJieGou.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <utility>

namespace {

// Attachments of this thread go to server as its administrator while it lasts,
// whichever server the workstation uses.
class AsAdminOn {
public:
    // Members are initialised in declaration order, so std::exchange saves the current FuWuQi and
    // installs server before the login member is built.
    AsAdminOn(const TFuWuQi &server, const QString &password)
        : m_workstation(std::exchange(FuWuQi, server)), m_login(QStringLiteral("SYSDBA"), password)
    {}
    // Restores the saved FuWuQi. The login member is destroyed after this body, and copying is
    // deleted so the restore happens once.
    ~AsAdminOn() { FuWuQi = m_workstation; }
    AsAdminOn(const AsAdminOn &) = delete;
    AsAdminOn &operator=(const AsAdminOn &) = delete;

private:
    TFuWuQi m_workstation;
    FbConnection::AdminLogin m_login;
};

}   // namespace

TestFbServer::TestFbServer() = default;

TestFbServer::~TestFbServer()
{
    cleanup();
}

bool TestFbServer::start(const QString &testName)
{
    server.Host = qEnvironmentVariable("SHDGL_TEST_FB_HOST");
    // Port is 0 when the variable is unset or not a number.
    server.Port = qEnvironmentVariableIntValue("SHDGL_TEST_FB_PORT");
    server.Folder = qEnvironmentVariable("SHDGL_TEST_FB_FOLDER");
    m_admin = qEnvironmentVariable("SHDGL_TEST_FB_ADMIN_PASSWORD");
    // m_why is cleared before the WangLuoBan check. A missing server therefore returns false with
    // an empty why, which SKIP_WITHOUT_FBSERVER turns into a skip rather than a failure.
    m_why.clear();
    if (!server.WangLuoBan())
        return false;
    // a new name each run: what an earlier run left is never in the way
    auto folder = std::make_unique<QTemporaryDir>(server.Folder + u'/' + testName + QStringLiteral("-XXXXXX"));
    // QTemporaryDir replaces the trailing XXXXXX with random characters. For example, test tst_a
    // gets <Folder>/tst_a-k3Zq9P, and runTag later takes k3zq9p.
    if (!folder->isValid()) {
        m_why = QStringLiteral("no folder of the test's own on the server: ") + folder->errorString();
        return false;
    }
    // server.Folder now points at the run folder, so onServer resolves paths inside it. The folder
    // object is kept only on success; ready() and cleanup depend on it.
    server.Folder = folder->path();
    m_folder = std::move(folder);
    return true;
}

void TestFbServer::loginAsAdmin() const
{
    // Unlike AsAdminOn, this leaves FuWuQi set to this server for the rest of the test.
    FuWuQi = server;
    FbConnection::setServerLogin(QStringLiteral("SYSDBA"), m_admin);
}

void TestFbServer::leave()
{
    FuWuQi = TFuWuQi();
    FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword);
}

bool TestFbServer::createEmpty(const QString &file, QString *why) const
{
    QProcess isql;
    // The statement goes to stdin, and the write channel is closed so isql-fb ends after it.
    // Success needs exit code 0 and an empty stderr, and the trimmed stderr text becomes why.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    if (!isql.waitForStarted(10000)) {
        *why = QStringLiteral("isql-fb did not start");
        return false;
    }
    isql.write(QStringLiteral("create database '%1' user 'SYSDBA' password '%2' default character set UTF8;\n")
                   .arg(FbAttachName(server, onServer(file)), m_admin)
                   .toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    *why = QString::fromLocal8Bit(isql.readAllStandardError()).trimmed();
    return isql.exitCode() == 0 && why->isEmpty();
}

bool TestFbServer::createNew(const QString &file, SchemaKind kind, QString *why) const
{
    // Because of && short-circuiting, the schema steps run only on a created database and the
    // server part only after the steps succeed; why holds the first failure.
    return createEmpty(file, why) && RunSchemaSteps(onServer(file), kind, {}, why)
        && RunServerSchema(onServer(file), kind, why);
}

bool TestFbServer::putZangTao(const QString &templateDataDb, const QString &dir, QString *why) const
{
    const QString folder = onServer(dir) + u'/';
    QDir().mkpath(folder);
    // QFile::copy does not overwrite an existing file, so any earlier data.mdb is removed first.
    QFile::remove(folder + QStringLiteral("data.mdb"));
    if (!QFile::copy(templateDataDb, folder + QStringLiteral("data.mdb"))) {
        *why = QStringLiteral("cannot copy the template into ") + folder;
        return false;
    }
    // Permissions become owner read and write only, replacing the template's, so a read-only
    // staged copy becomes writable.
    QFile::setPermissions(folder + QStringLiteral("data.mdb"), QFile::ReadOwner | QFile::WriteOwner);
    ZtInfo = ZtInfoOf(dir, dir);
    ZtInfo.Path = folder;
    // ZtInfoOf fills the set from dir; its folder paths are then moved onto the server folder.
    ZtInfo.Con = folder;   // on this server, whichever the workstation's is yet
    ZtInfo.IniFile = folder + QStringLiteral("Set.Ini");
    return true;
}

QString TestFbServer::isql(const QString &user, const QString &password, const QString &file, const QString &sql,
                           const QString &role) const
{
    // -bail stops at the first failing statement.
    QStringList args{QStringLiteral("-q"),        QStringLiteral("-bail"),
                     QStringLiteral("-user"),     user,
                     QStringLiteral("-password"), password};
    if (!role.isEmpty())
        args << QStringLiteral("-role") << role;
    QProcess p;
    p.start(QStringLiteral("isql-fb"), args << FbAttachName(server, onServer(file)));
    if (!p.waitForStarted(10000))
        return QStringLiteral("isql-fb did not start");
    // A missing final semicolon is added, e.g. "grant r to u" becomes "grant r to u;". The
    // appended commit keeps the changes after isql-fb exits.
    const QString text = sql.trimmed().endsWith(u';') ? sql : sql + u';';
    p.write(text.toUtf8() + "\ncommit;\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("isql-fb did not finish");
    // a revoke of what was never granted only warns
    QStringList lines = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    // Only lines starting with "Warning: " or "-Warning: " are dropped; every other stderr line is
    // returned as the error.
    lines.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("Warning: ")) || line.startsWith(QLatin1String("-Warning: "));
    });
    const QString err = lines.join(u'\n').trimmed();
    // A non-zero exit with no error text left still reports failure. An empty result therefore
    // means isql-fb finished with exit code 0 and printed nothing but warnings.
    return err.isEmpty() && p.exitCode() != 0 ? QStringLiteral("isql-fb failed") : err;
}

bool TestFbServer::asAdmin(const QString &file, const QString &sql, QString *why) const
{
    *why = isql(QStringLiteral("SYSDBA"), m_admin, file, sql);
    return why->isEmpty();
}

QVariant TestFbServer::scalar(const QString &file, const QString &sql) const
{
    // Held for the whole function, so the connection opens on this server as SYSDBA and the
    // workstation's server returns on exit.
    const AsAdminOn here(server, m_admin);
    FbConnection c;
    if (!c.open(onServer(file)))
        return QStringLiteral("<no database>");
    QSqlQuery q(c.database());
    const QVariant v = q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("<none>"));
    // Ends the active result set before v is returned and the query and connection go out of
    // scope.
    q.finish();
    return v;
}

namespace {

// The database users an account set's operators log in as (ygdbyh) are the server's,
// not the database's: they would outlive it.
void dropOperatorUsers(const QString &path)
{
    FbConnection con;
    if (!con.open(path))
        return;
    // The user names are collected in a closed scope, so the reading query is released before any
    // drop runs on the same connection.
    QStringList users;
    {
        QSqlQuery q(con.database());
        if (!q.exec(QStringLiteral("select dbyh from ygdbyh")))
            return;   // not an account set's data.mdb
        while (q.next())
            users << q.value(0).toString().trimmed();
    }
    // Only names that ShiYongHuMin accepts are dropped. A failed drop is logged, and the loop goes
    // on with the next user.
    for (const QString &user : std::as_const(users)) {
        QSqlQuery drop(con.database());
        if (CaoZuoYuanYongHu::ShiYongHuMin(user) && !drop.exec(CaoZuoYuanYongHu::ShanChu(user)))
            qWarning("database user %s stays: %s", qPrintable(user), qPrintable(sqlErrorText(drop.lastError())));
    }
}

}   // namespace

void TestFbServer::cleanup()
{
    // Returns at once when start made no folder. It also returns after an earlier cleanup reset
    // the folder, so the destructor's call does nothing then.
    if (!m_folder)
        return;
    QStringList databases;
    // Subfolders are searched too, so account sets placed by putZangTao are included. The list is
    // complete before anything is dropped.
    for (QDirIterator it(server.Folder, {QStringLiteral("*.mdb")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        databases << it.next();
    {
        const AsAdminOn here(server, m_admin);
        for (const QString &db : std::as_const(databases)) {
            // Users go before their database, because their names are read from that database.
            dropOperatorUsers(db);
            QString why;
            if (!FbServerDrop(adminLogin(), db, &why))
                qWarning("%s stays on the server: %s", qPrintable(db), qPrintable(why));
        }
    }
    m_folder.reset();   // and what else the folder holds
}

#pragma once
// The private Firebird server scripts/fb-server.sh starts for the networked edition's
// tests: where it listens, and databases made on it as the person who sets a server
// up makes them (the driver cannot create a database; isql-fb can).
#include "WangLuoBan.h"

#include <QProcess>
#include <QString>
#include <QtGlobal>

namespace FbTestServer {

// The server of this run; no host when none was started.
inline TFuWuQi fromEnvironment()
{
    TFuWuQi s;
    s.Host = qEnvironmentVariable("SHDGL_TEST_FB_HOST");
    s.Port = qEnvironmentVariableIntValue("SHDGL_TEST_FB_PORT");
    s.Folder = qEnvironmentVariable("SHDGL_TEST_FB_FOLDER");
    return s;
}

inline QString adminPassword()
{
    return qEnvironmentVariable("SHDGL_TEST_FB_ADMIN_PASSWORD");
}

// Runs sql through isql-fb as user on the server's database file: what it printed on
// its error channel, empty when every statement went through. An empty file makes
// the statement a "create database" of its own.
inline QString isql(const TFuWuQi &server, const QString &user, const QString &password, const QString &file,
                    const QString &sql)
{
    QProcess p;
    QStringList args{QStringLiteral("-q"), QStringLiteral("-bail")};
    if (!file.isEmpty())
        args << QStringLiteral("-user") << user << QStringLiteral("-password") << password
             << FbAttachName(server, server.Folder + u'/' + file);
    p.start(QStringLiteral("isql-fb"), args);
    if (!p.waitForStarted(10000))
        return QStringLiteral("isql-fb did not start");
    const QString text = sql.trimmed().endsWith(u';') ? sql : sql + u';';
    p.write(text.toUtf8() + (file.isEmpty() ? "\n" : "\ncommit;\n"));
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("isql-fb did not finish");
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return err.isEmpty() && p.exitCode() != 0 ? QStringLiteral("isql-fb failed") : err;
}

// An empty UTF8 database made by the administrator; false with isql's words.
inline bool createEmpty(const TFuWuQi &server, const QString &file, QString *why)
{
    *why = isql(server, {}, {}, {},
                QStringLiteral("create database '%1' user 'SYSDBA' password '%2' default character set UTF8")
                    .arg(FbAttachName(server, server.Folder + u'/' + file), adminPassword()));
    return why->isEmpty();
}

}   // namespace FbTestServer

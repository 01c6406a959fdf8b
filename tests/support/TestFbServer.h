#pragma once
// The private Firebird server the networked edition's tests run on (scripts/fb-server.sh,
// started by the test command): where it listens, databases made on it as the
// program makes them, and statements sent through isql-fb with anyone's credentials.
// Without a server the tests skip, unless SHDGL_REQUIRE_FBSERVER says the run must have one.
#include "FbConnection.h"
#include "FuWuQiJieGou.h"
#include "SchemaUpgrade.h"
#include "WangLuoBan.h"

#include <QProcess>
#include <QtTest>

class TestFbServer {
public:
    // Reads the server from the environment; false when there is none.
    bool read()
    {
        server.Host = qEnvironmentVariable("SHDGL_TEST_FB_HOST");
        server.Port = qEnvironmentVariableIntValue("SHDGL_TEST_FB_PORT");
        server.Folder = qEnvironmentVariable("SHDGL_TEST_FB_FOLDER");
        return server.WangLuoBan();
    }
    static bool required() { return qEnvironmentVariableIsSet("SHDGL_REQUIRE_FBSERVER"); }

    QString admin() const { return qEnvironmentVariable("SHDGL_TEST_FB_ADMIN_PASSWORD"); }
    QString onServer(const QString &file) const { return server.Folder + u'/' + file; }

    // As the person who sets a server up: the program's attachments log in as the
    // administrator (until the test logs someone else in).
    void loginAsAdmin() const
    {
        FuWuQi = server;
        FbConnection::setServerLogin(QStringLiteral("SYSDBA"), admin());
    }

    // An empty database on the server, made as isql makes one (the driver cannot create).
    bool createEmpty(const QString &file, QString *why) const
    {
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
        if (!isql.waitForStarted(10000)) {
            *why = QStringLiteral("isql-fb did not start");
            return false;
        }
        isql.write(QStringLiteral("create database '%1' user 'SYSDBA' password '%2' default character set UTF8;\n")
                       .arg(FbAttachName(server, onServer(file)), admin())
                       .toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(60000);
        *why = QString::fromLocal8Bit(isql.readAllStandardError()).trimmed();
        return isql.exitCode() == 0 && why->isEmpty();
    }
    // A database of the kind on the server, made by the schema steps and the server's
    // own part as a server's are made (as the administrator: loginAsAdmin first).
    bool createNew(const QString &file, SchemaKind kind, QString *why) const
    {
        return createEmpty(file, why) && RunSchemaSteps(onServer(file), kind, {}, why)
            && RunServerSchema(onServer(file), kind, why);
    }

    // Runs statements through isql-fb on the server with a user's own credentials:
    // what it printed on its error channel, empty when every statement went through.
    QString isql(const QString &user, const QString &password, const QString &file, const QString &sql,
                 const QString &role = {}) const
    {
        QStringList args{QStringLiteral("-q"),        QStringLiteral("-bail"),
                         QStringLiteral("-user"),     user,
                         QStringLiteral("-password"), password};
        if (!role.isEmpty())
            args << QStringLiteral("-role") << role;
        QProcess p;
        p.start(QStringLiteral("isql-fb"), args << FbAttachName(server, onServer(file)));
        if (!p.waitForStarted(10000))
            return QStringLiteral("isql-fb did not start");
        const QString text = sql.trimmed().endsWith(u';') ? sql : sql + u';';
        p.write(text.toUtf8() + "\ncommit;\n");
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return QStringLiteral("isql-fb did not finish");
        // a revoke of what was never granted only warns
        QStringList lines = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) {
            return line.startsWith(QLatin1String("Warning: ")) || line.startsWith(QLatin1String("-Warning: "));
        });
        const QString err = lines.join(u'\n').trimmed();
        return err.isEmpty() && p.exitCode() != 0 ? QStringLiteral("isql-fb failed") : err;
    }
    bool asAdmin(const QString &file, const QString &sql, QString *why) const
    {
        *why = isql(QStringLiteral("SYSDBA"), admin(), file, sql);
        return why->isEmpty();
    }

    TFuWuQi server;
};

// Skips the test (or fails it where a server is required) without one.
#define SKIP_WITHOUT_FBSERVER(fixture)                                                                                 \
    do {                                                                                                               \
        if (!(fixture).read()) {                                                                                       \
            if (TestFbServer::required())                                                                              \
                QFAIL("no Firebird server: start one with scripts/fb-server.sh");                                      \
            QSKIP("no Firebird server (scripts/fb-server.sh starts one)");                                             \
        }                                                                                                              \
    } while (false)

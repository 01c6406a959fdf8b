#pragma once
// The private Firebird server a test of the networked edition runs on
// (scripts/fb-server.sh; the test command starts one and names it in the
// environment), and account sets put there as the person who sets a server up puts
// them: the template database copied into the server's folder (the server and the
// tests share this machine).
#include "AppState.h"
#include "FbConnection.h"
#include "WangLuoBan.h"

#include <QDir>
#include <QFile>
#include <QString>

struct FbTestServer {
    TFuWuQi server;
    QString adminPassword;

    // From the environment; false when no server was started for the run.
    bool fromEnvironment()
    {
        server.Host = qEnvironmentVariable("SHDGL_TEST_FB_HOST");
        server.Port = qEnvironmentVariableIntValue("SHDGL_TEST_FB_PORT");
        server.Folder = qEnvironmentVariable("SHDGL_TEST_FB_FOLDER");
        adminPassword = qEnvironmentVariable("SHDGL_TEST_FB_ADMIN_PASSWORD");
        return server.WangLuoBan();
    }
    static bool required() { return qEnvironmentVariableIsSet("SHDGL_REQUIRE_FBSERVER"); }

    // This process is a workstation of the server, logged in as its administrator.
    void use() const
    {
        FuWuQi = server;
        FbConnection::setServerLogin(QStringLiteral("SYSDBA"), adminPassword);
    }
    static void leave()
    {
        FuWuQi = TFuWuQi();
        FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword);
    }

    // Account set dir on the server, a copy of the template data.mdb, made the current
    // one (ZtInfo); false with why when the copy fails.
    bool putZangTao(const QString &templateDataDb, const QString &dir, QString *why) const
    {
        const QString folder = server.Folder + u'/' + dir + u'/';
        QDir().mkpath(folder);
        QFile::remove(folder + QStringLiteral("data.mdb"));
        if (!QFile::copy(templateDataDb, folder + QStringLiteral("data.mdb"))) {
            *why = QStringLiteral("cannot copy the template into ") + folder;
            return false;
        }
        QFile::setPermissions(folder + QStringLiteral("data.mdb"), QFile::ReadOwner | QFile::WriteOwner);
        ZtInfo = ZtInfoOf(dir, dir);
        ZtInfo.Path = folder;
        ZtInfo.IniFile = folder + QStringLiteral("Set.Ini");
        return true;
    }
};

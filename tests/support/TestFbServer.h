#pragma once
// The private Firebird server the networked edition's tests run on (scripts/fb-server.sh,
// started by the test command, which names it in the SHDGL_TEST_FB_* environment).
// Each test program works in a folder of its own on it, made anew for every run, so a
// test runs again on the same server and beside the other server tests; when the
// fixture goes, the databases of that folder and the database users their account sets
// made for their operators go with it.
// It makes databases as the program makes them, puts account sets there as the person
// who sets a server up puts them, and sends statements through isql-fb with anyone's
// credentials. Without a server the tests skip, unless SHDGL_REQUIRE_FBSERVER says the
// run must have one.
#include "FbServerService.h"
#include "SchemaUpgrade.h"
#include "WangLuoBan.h"

#include <QString>
#include <QVariant>
#include <QtTest>
#include <memory>

class QTemporaryDir;

class TestFbServer {
public:
    TestFbServer();
    ~TestFbServer();
    TestFbServer(const TestFbServer &) = delete;
    TestFbServer &operator=(const TestFbServer &) = delete;

    // Reads the server from the environment and makes this run's folder on it, named
    // after the test; false when there is no server (why() says more when there is one
    // but the folder could not be made).
    bool start(const QString &testName);
    bool ready() const { return server.WangLuoBan() && m_folder && m_why.isEmpty(); }
    QString why() const { return m_why; }
    static bool required() { return qEnvironmentVariableIsSet("SHDGL_REQUIRE_FBSERVER"); }

    QString admin() const { return m_admin; }
    FbServerLogin adminLogin() const { return {server, QStringLiteral("SYSDBA"), m_admin}; }
    QString onServer(const QString &file) const { return server.Folder + u'/' + file; }
    // What tells this run's folder from every other run's. Operators' database users are
    // named after the account-set folder and belong to the whole server: an account set
    // whose folder name carries this tag gives this run users no other run (one beside
    // it, or one stopped before its cleanup) has. Lower case, as folder names are.
    QString runTag() const { return server.Folder.right(6).toLower(); }

    // This process is a workstation of the server, its attachments logged in as the
    // administrator (until the test logs someone else in).
    void loginAsAdmin() const;
    // No server and the guest's login again, as the standalone edition has them.
    static void leave();

    // An empty database on the server, made as isql makes one (the driver cannot create).
    bool createEmpty(const QString &file, QString *why) const;
    // A database of the kind on the server, made by the schema steps and the server's
    // own part as a server's are made (as the administrator: loginAsAdmin first).
    bool createNew(const QString &file, SchemaKind kind, QString *why) const;
    // Account set dir on the server, a copy of the template data.mdb, made the current
    // one (ZtInfo); false with why when the copy fails.
    bool putZangTao(const QString &templateDataDb, const QString &dir, QString *why) const;

    // Runs statements through isql-fb on the server with a user's own credentials:
    // what it printed on its error channel, empty when every statement went through.
    QString isql(const QString &user, const QString &password, const QString &file, const QString &sql,
                 const QString &role = {}) const;
    bool asAdmin(const QString &file, const QString &sql, QString *why) const;
    // The first value a query gives on a database of the folder, read as the
    // administrator; "<no database>" or "<none>" when there is none.
    QVariant scalar(const QString &file, const QString &sql) const;

    // Drops the operators' database users and the databases of the folder, and the
    // folder; the test's own attachments must be closed. Runs when the fixture goes.
    void cleanup();

    TFuWuQi server;   // Folder is this run's own

private:
    QString m_admin;
    QString m_why;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Skips the test (or fails it where a server is required) without a server; fails it
// when there is one but the fixture could not start on it.
#define SKIP_WITHOUT_FBSERVER(fixture)                                                                                 \
    do {                                                                                                               \
        if (!(fixture).ready()) {                                                                                      \
            if (!(fixture).why().isEmpty())                                                                            \
                QFAIL(qPrintable((fixture).why()));                                                                    \
            if (TestFbServer::required())                                                                              \
                QFAIL("no Firebird server: start one with scripts/fb-server.sh");                                      \
            QSKIP("no Firebird server (scripts/fb-server.sh starts one)");                                             \
        }                                                                                                              \
    } while (false)

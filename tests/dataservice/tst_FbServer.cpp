// The databases on a Firebird server, as the networked edition opens them: the
// schema steps run there, and two workstations share what each commits. Runs against
// the private server of scripts/fb-server.sh (the test command starts it); without
// one the test is skipped, unless SHDGL_REQUIRE_FBSERVER says the run must have it.
#include "FbConnection.h"
#include "SchemaUpgrade.h"
#include "WangLuoBan.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

class tst_FbServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void schemaStepsRunOnTheServer_data();
    void schemaStepsRunOnTheServer();
    void twoWorkstationsShareTheBooks();

private:
    QString onServer(const QString &file) const { return m_server.Folder + u'/' + file; }
    bool createEmpty(const QString &file, QString *why) const;
    QString admin() const { return qEnvironmentVariable("SHDGL_TEST_FB_ADMIN_PASSWORD"); }

    TFuWuQi m_server;
};

void tst_FbServer::initTestCase()
{
    m_server.Host = qEnvironmentVariable("SHDGL_TEST_FB_HOST");
    m_server.Port = qEnvironmentVariableIntValue("SHDGL_TEST_FB_PORT");
    m_server.Folder = qEnvironmentVariable("SHDGL_TEST_FB_FOLDER");
    if (!m_server.WangLuoBan()) {
        if (qEnvironmentVariableIsSet("SHDGL_REQUIRE_FBSERVER"))
            QFAIL("no Firebird server: start one with scripts/fb-server.sh");
        QSKIP("no Firebird server (scripts/fb-server.sh starts one)");
    }
    FuWuQi = m_server;
    // as the person who sets a server up: the administrator makes the databases
    FbConnection::setServerLogin(QStringLiteral("SYSDBA"), admin());
}

void tst_FbServer::cleanupTestCase()
{
    FuWuQi = TFuWuQi();
    FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword);
}

// An empty database on the server, made as isql makes one (the driver cannot create).
bool tst_FbServer::createEmpty(const QString &file, QString *why) const
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    if (!isql.waitForStarted(10000)) {
        *why = QStringLiteral("isql-fb did not start");
        return false;
    }
    isql.write(QStringLiteral("create database '%1' user 'SYSDBA' password '%2' default character set UTF8;\n")
                   .arg(FbAttachName(m_server, onServer(file)), admin())
                   .toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    *why = QString::fromLocal8Bit(isql.readAllStandardError()).trimmed();
    return isql.exitCode() == 0 && why->isEmpty();
}

void tst_FbServer::schemaStepsRunOnTheServer_data()
{
    QTest::addColumn<SchemaKind>("kind");
    QTest::newRow("main.mdb") << SchemaKind::Main;
    QTest::newRow("data.mdb") << SchemaKind::Data;
    QTest::newRow("dymb.mdb") << SchemaKind::Dymb;
}

void tst_FbServer::schemaStepsRunOnTheServer()
{
    QFETCH(SchemaKind, kind);
    const QString file = QStringLiteral("steps_") + SchemaFileName(kind);
    QString why;
    QVERIFY2(createEmpty(file, &why), qPrintable(why));
    int lastPermille = -1;
    QVERIFY2(RunSchemaSteps(onServer(file), kind, [&](int permille, const QString &) { lastPermille = permille; }, &why),
             qPrintable(why));
    QCOMPARE(lastPermille, 1000);
    const SchemaState state = ReadSchemaState(onServer(file), kind);
    QVERIFY2(state.upToDate(kind), qPrintable(state.error));
}

void tst_FbServer::twoWorkstationsShareTheBooks()
{
    QString why;
    QVERIFY2(createEmpty(QStringLiteral("share.mdb"), &why), qPrintable(why));
    QVERIFY2(RunSchemaSteps(onServer(QStringLiteral("share.mdb")), SchemaKind::Main, {}, &why), qPrintable(why));
    FbConnection a, b;
    QVERIFY2(a.open(onServer(QStringLiteral("share.mdb"))), qPrintable(a.errorText()));
    QVERIFY2(b.open(onServer(QStringLiteral("share.mdb"))), qPrintable(b.errorText()));
    // both attachments came over the wire, authenticated by SRP and encrypted
    QSqlQuery how(a.database());
    QVERIFY(how.exec(QStringLiteral("select mon$remote_protocol, mon$auth_method, "
                                    "rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from mon$attachments "
                                    "where mon$attachment_id = current_connection")));
    QVERIFY(how.next());
    QCOMPARE(how.value(0).toString().trimmed(), QStringLiteral("TCPv4"));
    QCOMPARE(how.value(1).toString().trimmed(), QStringLiteral("Srp"));
    QCOMPARE(how.value(2).toString(), QStringLiteral("TRUE"));
    // what one workstation commits, the other reads
    QSqlQuery write(a.database());
    QVERIFY2(write.exec(QStringLiteral("insert into ztlb (ztm, ztdir) values ('网络账套', 'net1')")),
             qPrintable(sqlErrorText(write.lastError())));
    QSqlQuery read(b.database());
    QVERIFY(read.exec(QStringLiteral("select ztm from ztlb where ztdir = 'net1'")));
    QVERIFY(read.next());
    QCOMPARE(read.value(0).toString(), QStringLiteral("网络账套"));
}

QTEST_GUILESS_MAIN(tst_FbServer)
#include "tst_FbServer.moc"

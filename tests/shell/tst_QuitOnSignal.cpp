// SIGTERM, SIGINT and SIGHUP end the program: in this process they arrive as one
// event while an attached database keeps working (the engine's own shutdown is
// refused), and the real program, logged in to an account set, ends with 0 within
// 2 s. The real program runs on Qt's VNC platform, through which the test presses
// Enter in the account-set chooser and the login window as a user would.
#include "DbFile.h"
#include "FbConnection.h"
#include "QuitOnSignal.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "TestInstall.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A free local TCP port (bound and released again).
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Just enough of the remote framebuffer protocol (RFC 6143) to press keys: the
// handshake without authentication, then key events.
class VncKeyboard {
public:
    ~VncKeyboard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool connectTo(int port, QString *error)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            return fail(error, "connect");
        QByteArray version;
        if (!receive(12, version) || !version.startsWith("RFB "))
            return fail(error, "version");
        const bool v33 = version < QByteArray("RFB 003.007\n");
        if (!send(v33 ? "RFB 003.003\n" : "RFB 003.008\n"))
            return fail(error, "version reply");
        QByteArray bytes;
        if (v33) {
            if (!receive(4, bytes) || bytes != QByteArray("\0\0\0\1", 4))
                return fail(error, "security (3.3)");
        } else {
            if (!receive(1, bytes) || bytes.at(0) == 0 || !receive(uchar(bytes.at(0)), bytes)
                || !bytes.contains('\1') || !send(QByteArray(1, '\1')) || !receive(4, bytes)
                || bytes != QByteArray(4, '\0'))
                return fail(error, "security");
        }
        if (!send(QByteArray(1, '\1')) || !receive(24, bytes))   // shared; the server's init
            return fail(error, "init");
        const quint32 nameLength = qFromBigEndian<quint32>(bytes.constData() + 20);
        return receive(int(nameLength), bytes) || fail(error, "name");
    }

    // Presses and releases one key (an X keysym).
    bool press(quint32 keysym)
    {
        for (char down : {'\1', '\0'}) {
            QByteArray event(8, '\0');
            event[0] = 4;
            event[1] = down;
            qToBigEndian(keysym, event.data() + 4);
            if (!send(event))
                return false;
        }
        return true;
    }

private:
    bool fail(QString *error, const char *step)
    {
        if (error)
            *error = QStringLiteral("VNC %1 failed").arg(QLatin1String(step));
        return false;
    }
    bool send(const QByteArray &bytes) { return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); }
    bool receive(int count, QByteArray &bytes)
    {
        bytes.resize(count);
        int got = 0;
        while (got < count) {
            const ssize_t n = ::read(m_fd, bytes.data() + got, size_t(count - got));
            if (n <= 0)
                return false;
            got += int(n);
        }
        return true;
    }

    int m_fd = -1;
};

constexpr quint32 XK_Return = 0xff0d;

} // namespace

class tst_QuitOnSignal : public QObject {
    Q_OBJECT
private slots:
    void signalBecomesOneEvent_data();
    void signalBecomesOneEvent();
    void engineShutdownIsRefused();
    void programEnds_data();
    void programEnds();
};

void tst_QuitOnSignal::signalBecomesOneEvent_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// Runs before any database is attached in this process: the program's own
// handlers see the signal.
void tst_QuitOnSignal::signalBecomesOneEvent()
{
    QFETCH(int, signal);
    QList<int> received;
    TQuitOnSignal quit([&received](int s) { received << s; });
    QVERIFY(quit.isActive());
    QCOMPARE(::raise(signal), 0);
    QCOMPARE(::raise(SIGTERM), 0);   // a second signal while the first is handled
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first(), signal);
    QTest::qWait(50);
    QCOMPARE(received.size(), 1);
}

// Once a database is attached the engine puts handlers of its own over the
// program's (as in the program, whose handlers come first); without the program's
// answer a signal shuts the engine down and the next statement fails with
// "connection shutdown".
void tst_QuitOnSignal::engineShutdownIsRefused()
{
    TestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorText()));
    int received = 0;
    TQuitOnSignal quit([&received](int) { ++received; });
    QVERIFY(quit.isActive());
    FbConnection con;
    QVERIFY2(con.open(install.templateDataDb()), qPrintable(con.errorText()));
    QSqlQuery q(con.database());
    QVERIFY(q.exec(QStringLiteral("select count(*) from bhgz")));

    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE(received, 1);
    QTest::qWait(300);   // the engine handles its signal on a thread of its own
    QVERIFY2(q.exec(QStringLiteral("select count(*) from bhgz")) && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toInt(), 1);
}

void tst_QuitOnSignal::programEnds_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QByteArray>("way");
    const QByteArray orderly = "signal: closing the main window";
    QTest::newRow("logged in, SIGTERM") << SIGTERM << true << orderly;
    QTest::newRow("logged in, SIGINT") << SIGINT << true << orderly;
    QTest::newRow("logged in, SIGHUP") << SIGHUP << true << orderly;
    // the chooser is a modal dialog whose answer must not be made up
    QTest::newRow("in the chooser, SIGTERM") << SIGTERM << false << QByteArray("signal: a dialog is open");
}

void tst_QuitOnSignal::programEnds()
{
    QFETCH(int, signal);
    QFETCH(bool, logIn);
    QFETCH(QByteArray, way);
    TestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorText()));
    const QString program = install.path() + QStringLiteral("shdgl");
    QVERIFY(QFile::copy(TestInstall::stageDir() + QStringLiteral("/shdgl"), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // one account set, whose last operator is the default one (empty password)
    QVERIFY(execOnDbFile(install.mainDb(), QStringLiteral("insert into ztlb (ztm, ztdir) values ('信号测试', 'xhcs')")));
    QVERIFY(CopyZtFolder(install.path() + QStringLiteral("defzt"), install.path() + QStringLiteral("data/xhcs")));
    QFile ini(install.path() + QStringLiteral("data/xhcs/Set.Ini"));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write(QStringLiteral("\r\n[FrmDenLu]\r\nLastUser=默认员工\r\n").toUtf8());
    ini.close();

    const int port = freePort();
    QVERIFY(port > 0);
    QProcess shdgl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=1024x768:port=%1").arg(port));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("shdgl.startup.info=true"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    shdgl.setProcessEnvironment(env);
    shdgl.setProcessChannelMode(QProcess::MergedChannels);
    shdgl.start(program, {});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += shdgl.readAll()).contains("chooser shown"), 20000);

    VncKeyboard keyboard;
    if (logIn) {
        QString error;
        QVERIFY2(keyboard.connectTo(port, &error), qPrintable(error));
        // Enter in the chooser enters the account set, Enter in the login window logs
        // in. A key that comes before a window has the focus goes nowhere; so Enter is
        // pressed again until the program says it is logged in.
        QElapsedTimer waited;
        waited.start();
        while (!(out += shdgl.readAll()).contains("account set open") && waited.elapsed() < 30000) {
            QVERIFY(keyboard.press(XK_Return));
            QTest::qWait(1000);
        }
        QVERIFY2(out.contains("account set open"), out.constData());
    }
    QTest::qWait(300);
    QCOMPARE(shdgl.state(), QProcess::Running);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(shdgl.processId()), signal), 0);
    QVERIFY2(shdgl.waitForFinished(2000), "still running 2 s after the signal");
    const qint64 ms = clock.elapsed();
    QCOMPARE(shdgl.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shdgl.exitCode(), 0);
    QVERIFY2(ms < 2000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    out += shdgl.readAll();
    QVERIFY2(out.contains(way), out.constData());
    qInfo("ended %lld ms after the signal", ms);
}

QTEST_MAIN(tst_QuitOnSignal)
#include "tst_QuitOnSignal.moc"

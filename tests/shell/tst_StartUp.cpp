// One instance per installation: while the real program runs on an installation, a
// second start there is refused with the one-instance message, also when the
// settings folder is read-only, and a second copy that reaches a database file the
// first one holds says the same instead of the engine's words. A system-wide
// installation starts on the user's own seeded data folder and writes nothing into
// its own.
#include "AppInfo.h"
#include "AppState.h"
#include "InstallLayout.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"
#include "ZtDbSession.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root passes every permission check; while this lives, the calling thread does
// not (its effective set loses the two capabilities that override file modes).
class FileModesApply {
public:
    FileModesApply()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~FileModesApply()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    FileModesApply(const FileModesApply &) = delete;
    FileModesApply &operator=(const FileModesApply &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

}   // namespace

class tst_StartUp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondInstanceIsRefused_data();
    void secondInstanceIsRefused();
    void heldMainDatabaseNamesTheRule();
    void systemInstallStartsOnUsersFolder();

private:
    void startFirst(bool fileModesApply);
    static QString copyProgram(const TestInstall &install);
    static QProcessEnvironment programEnvironment();

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<QProcess> m_first;
};

void tst_StartUp::init()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_StartUp::cleanup()
{
    if (m_first) {
        m_first->kill();
        m_first->waitForFinished(10000);
    }
    m_first.reset();
    QFile::setPermissions(AppInfo.SetPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_install.reset();
}

QString tst_StartUp::copyProgram(const TestInstall &install)
{
    const QString program = install.path() + QStringLiteral("shdgl");
    if (QFile::copy(TestInstall::stageDir() + QStringLiteral("/shdgl"), program))
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

QProcessEnvironment tst_StartUp::programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("shdgl.startup.info=true"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    return env;
}

// The real program on the installation, up to its account-set chooser.
void tst_StartUp::startFirst(bool fileModesApply)
{
    const QString program = copyProgram(*m_install);
    QVERIFY(QFileInfo::exists(program));
    m_first = std::make_unique<QProcess>();
    m_first->setProcessEnvironment(programEnvironment());
    m_first->setProcessChannelMode(QProcess::MergedChannels);
    if (fileModesApply && ::geteuid() == 0)
        m_first->start(QStringLiteral("setpriv"),
                       {QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search"), program});
    else
        m_first->start(program, {});
    QByteArray out;
    QTRY_VERIFY2_WITH_TIMEOUT((out += m_first->readAll()).contains("chooser shown"), out.constData(), 20000);
}

void tst_StartUp::secondInstanceIsRefused_data()
{
    QTest::addColumn<bool>("readOnlySettings");
    QTest::newRow("settings folder writable") << false;
    QTest::newRow("settings folder read-only") << true;
}

void tst_StartUp::secondInstanceIsRefused()
{
    QFETCH(bool, readOnlySettings);
    if (readOnlySettings)
        QVERIFY(QFile::setPermissions(AppInfo.SetPath,
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::ExeOther));
    startFirst(readOnlySettings);

    ScriptedDialogs dialogs;
    {
        FileModesApply modes;
        InstanceLock second;
        QVERIFY(!TakeInstanceLock(second));
        QCOMPARE(dialogs.lastText(),
                 QStringLiteral("本程序已在运行！请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！"));
    }
    QCOMPARE(m_first->state(), QProcess::Running);   // the first instance goes on

    // a program that died leaves its lock behind; the next start takes it over
    m_first->kill();
    QVERIFY(m_first->waitForFinished(10000));
    dialogs.shown.clear();
    FileModesApply modes;
    InstanceLock next;
    QVERIFY(TakeInstanceLock(next));
    QVERIFY(dialogs.shown.isEmpty());
}

// A second copy that reaches the account-set list while another process holds it.
void tst_StartUp::heldMainDatabaseNamesTheRule()
{
    startFirst(false);
    ScriptedDialogs dialogs;
    // the first copy's session lock stops the second before the engine is asked
    {
        TDm1 dm;
        QString xml;
        QVERIFY(!dm.dmGetZtList(xml));
        QCOMPARE(dialogs.texts(), QStringList{AlreadyRunningText()});
    }
    m_first->kill();
    QVERIFY(m_first->waitForFinished(10000));

    // a process without such a lock (here isql) holds it: the engine's refusal
    // gives the same message instead of its own words
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("sysdba"),
                AppInfo.DataPath + QStringLiteral("main.mdb")});
    QVERIFY(isql.waitForStarted(10000));
    isql.write("select 'attached' from rdb$database;\n");
    QByteArray out;
    QTRY_VERIFY2_WITH_TIMEOUT((out += isql.readAll()).contains("attached"), out.constData(), 20000);
    dialogs.shown.clear();
    {
        TDm1 dm;
        QString xml;
        QVERIFY(!dm.dmGetZtList(xml));
        QCOMPARE(dialogs.texts(), QStringList{AlreadyRunningText()});
    }
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(10000));
}

void tst_StartUp::systemInstallStartsOnUsersFolder()
{
    TestInstall &install = *m_install;
    const QString program = copyProgram(install);
    QFile marker(install.path() + QLatin1String(kSystemInstallMarker));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    const auto listing = [&install] {
        QStringList all;
        QDirIterator it(install.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    };
    const QStringList before = listing();
    QTemporaryDir home;
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/share"));

    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, {});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += run.readAll()).contains("chooser shown"), 20000);
    const QString user = home.path() + QStringLiteral("/share/shdgl/");
    QCOMPARE(QFile::permissions(user) & QFile::Permissions(0x7077),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QFileInfo(user + QStringLiteral("data/main.mdb")).isFile());
    QVERIFY(QFileInfo(user + QStringLiteral("fblock")).isDir());   // the engine's locks too
    QVERIFY(QFileInfo(user + QStringLiteral("set/shdgl.lock")).isFile());
    run.terminate();
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(listing(), before);
}

QTEST_MAIN(tst_StartUp)
#include "tst_StartUp.moc"

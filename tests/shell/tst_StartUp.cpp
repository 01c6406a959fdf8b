// One instance per installation: while the real program runs on an installation, a
// second start there is refused with the one-instance message. A system-wide
// installation starts on the user's own seeded data folder and writes nothing into
// its own.
#include "AppInfo.h"
#include "InstallLayout.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestInstall.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_StartUp : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceIsRefused();
    void systemInstallStartsOnUsersFolder();

private:
    static QString copyProgram(const TestInstall &install);
    static QProcessEnvironment programEnvironment();
};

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

void tst_StartUp::secondInstanceIsRefused()
{
    TestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorText()));
    const QString program = copyProgram(install);
    QVERIFY(QFileInfo::exists(program));

    QProcess first;
    first.setProcessEnvironment(programEnvironment());
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, {});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += first.readAll()).contains("chooser shown"), 20000);

    ScriptedDialogs dialogs;
    {
        QLockFile second(InstanceLockFile());
        QVERIFY(!TakeInstanceLock(second));
        QCOMPARE(dialogs.lastText(),
                 QStringLiteral("本程序已在运行！请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！"));
    }
    QCOMPARE(first.state(), QProcess::Running);   // the first instance goes on

    // a program that died leaves its lock behind; the next start takes it over
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    dialogs.shown.clear();
    QLockFile next(InstanceLockFile());
    QVERIFY(TakeInstanceLock(next));
    QVERIFY(dialogs.shown.isEmpty());
}

void tst_StartUp::systemInstallStartsOnUsersFolder()
{
    TestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorText()));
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

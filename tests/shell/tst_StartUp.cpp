// One instance per installation: while the real program runs on an installation, a
// second start there is refused with the one-instance message.
#include "AppInfo.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestInstall.h"

#include <QProcess>
#include <QtTest>

class tst_StartUp : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceIsRefused();
};

void tst_StartUp::secondInstanceIsRefused()
{
    TestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorText()));
    const QString program = install.path() + QStringLiteral("shdgl");
    QVERIFY(QFile::copy(TestInstall::stageDir() + QStringLiteral("/shdgl"), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("shdgl.startup.info=true"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    first.setProcessEnvironment(env);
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

QTEST_MAIN(tst_StartUp)
#include "tst_StartUp.moc"

// The swap of the program file killed between its steps: a child process runs the
// swap and dies by SIGKILL before a given step, with hard links or (where they are
// refused) with the exchange of the two names. The program left behind must start,
// and the next start must finish or undo the swap.
#include "ShengJiBao.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using ShengJi::TiHuanBu;

namespace {

// The child: swap, but die before step killAt; with forceExchange the hard link is refused.
int swapAndDie(const QStringList &args)
{
    const auto killAt = TiHuanBu(args.at(5).toInt());
    const bool forceExchange = args.at(6) == QLatin1String("exchange");
    ShengJi::TiHuan(args.at(2), args.at(3), args.at(4), [&](TiHuanBu step) {
        if (step == killAt)
            ::raise(SIGKILL);
        return !(forceExchange && step == TiHuanBu::BaoLiuJiu);
    });
    return 0;
}

}   // namespace

class tst_ShengJiTiHuan : public QObject {
    Q_OBJECT
private slots:
    void killedSwapLeavesProgram_data();
    void killedSwapLeavesProgram();

private:
    static void writeProgram(const QString &path, const QByteArray &says);
    static QByteArray run(const QString &program);
};

void tst_ShengJiTiHuan::writeProgram(const QString &path, const QByteArray &says)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho " + says + "\n");
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QByteArray tst_ShengJiTiHuan::run(const QString &program)
{
    QProcess p;
    p.start(program, {});
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "<does not start>";
    return p.readAllStandardOutput().trimmed();
}

void tst_ShengJiTiHuan::killedSwapLeavesProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("killAt");
    QTest::addColumn<QByteArray>("afterStart");   // the program once the next start has run
    QTest::newRow("link: before the record") << "link" << int(TiHuanBu::JiLu) << QByteArray("old");
    QTest::newRow("link: old kept, before the rename") << "link" << int(TiHuanBu::FangRuXin) << QByteArray("old");
    QTest::newRow("link: before the link") << "link" << int(TiHuanBu::BaoLiuJiu) << QByteArray("old");
    QTest::newRow("link: renamed, record left") << "link" << int(TiHuanBu::QingLi) << QByteArray("new");
    QTest::newRow("exchange: before it") << "exchange" << int(TiHuanBu::FangRuXin) << QByteArray("old");
    QTest::newRow("exchange: old under the new name") << "exchange" << int(TiHuanBu::YiKaiJiu) << QByteArray("new");
    QTest::newRow("exchange: record left") << "exchange" << int(TiHuanBu::QingLi) << QByteArray("new");
}

void tst_ShengJiTiHuan::killedSwapLeavesProgram()
{
    QFETCH(QString, how);
    QFETCH(int, killAt);
    QFETCH(QByteArray, afterStart);
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("shdgl"));
    const QString newExe = dir.filePath(QStringLiteral("app.tmp"));
    const QString oldExe = dir.filePath(QStringLiteral("app.tmp4"));
    writeProgram(exe, "old");
    writeProgram(newExe, "new");
    writeProgram(oldExe, "older");   // the update before

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--swap-and-die"), exe, newExe, oldExe, QString::number(killAt), how});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // whatever moment the swap died at, the installation starts
    const QByteArray killed = run(exe);
    QVERIFY2(killed == "old" || killed == "new", killed.constData());

    const ShengJi::TiHuanHuiFu done = ShengJi::WanChengTiHuan(exe, newExe, oldExe);
    QCOMPARE(run(exe), afterStart);
    QVERIFY(!QFile::exists(ShengJi::TiHuanJiLu(exe)));
    if (afterStart == "new") {
        QCOMPARE(done, ShengJi::TiHuanHuiFu::WanCheng);
        QCOMPARE(run(oldExe), QByteArray("old"));   // the replaced program is kept
    } else if (killAt != int(TiHuanBu::JiLu)) {
        QCOMPARE(done, ShengJi::TiHuanHuiFu::CheXiao);
    }
    // a second start has nothing more to do
    QCOMPARE(ShengJi::WanChengTiHuan(exe, newExe, oldExe), ShengJi::TiHuanHuiFu::WuXu);
    QCOMPARE(run(exe), afterStart);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && qstrcmp(argv[1], "--swap-and-die") == 0)
        return swapAndDie(app.arguments());
    tst_ShengJiTiHuan test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ShengJiTiHuan.moc"

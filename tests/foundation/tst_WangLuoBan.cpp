// The edition from the installation settings file, and the name a database is
// attached by in each edition.
#include "AppInfo.h"
#include "WangLuoBan.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_WangLuoBan : public QObject {
    Q_OBJECT
private slots:
    void readsTheServerSection_data();
    void readsTheServerSection();
    void attachName_data();
    void attachName();
    void captionSaysTheEdition();
};

void tst_WangLuoBan::readsTheServerSection_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("folder");
    QTest::newRow("no section: standalone") << "[Sys]\nA=1\n" << "" << 3050 << "";
    QTest::newRow("a blank host: standalone") << "[Server]\nHost=  \nPort=2449\n" << "" << 2449 << "";
    QTest::newRow("host alone: Firebird's port") << "[Server]\nHost=srv\n" << "srv" << 3050 << "";
    QTest::newRow("host, port and folder") << "[Server]\nHost=192.168.1.10\nPort=2449\nFolder=/var/lib/shdgl/server/\n"
                                           << "192.168.1.10" << 2449 << "/var/lib/shdgl/server";
    QTest::newRow("a port that is not one") << "[Server]\nHost=srv\nPort=70000\n" << "srv" << 3050 << "";
    QTest::newRow("a port that is no number") << "[Server]\nHost=srv\nPort=abc\n" << "srv" << 3050 << "";
}

void tst_WangLuoBan::readsTheServerSection()
{
    QFETCH(QString, ini);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Set.Ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    f.close();
    const TFuWuQi s = ReadFuWuQi(f.fileName());
    QTEST(s.Host, "host");
    QTEST(s.Port, "port");
    QTEST(s.Folder, "folder");
    QCOMPARE(s.WangLuoBan(), !s.Host.isEmpty());
}

void tst_WangLuoBan::attachName_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    const QString path = QStringLiteral("/srv/shd/a1/data.mdb");
    QTest::newRow("standalone: the local path") << "" << 3050 << path;
    QTest::newRow("a host name") << "srv" << 3050 << "srv/3050:" + path;
    QTest::newRow("an IPv4 address") << "127.0.0.1" << 2449 << "127.0.0.1/2449:" + path;
    QTest::newRow("an IPv6 address in brackets") << "::1" << 3050 << "[::1]/3050:" + path;
    QTest::newRow("brackets already there") << "[fe80::1]" << 3050 << "[fe80::1]/3050:" + path;
}

void tst_WangLuoBan::attachName()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    TFuWuQi s;
    s.Host = host;
    s.Port = port;
    QTEST(FbAttachName(s, QStringLiteral("/srv/shd/a1/data.mdb")), "name");
}

void tst_WangLuoBan::captionSaysTheEdition()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("set")));
    TAppInfo_kv info;
    FillAppInfo(info, dir.path());
    QCOMPARE(info.Name, QStringLiteral("栖桐送货单管理助手_单机版"));
    QFile f(dir.filePath(QStringLiteral("set/Set.Ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Server]\nHost=127.0.0.1\n");
    f.close();
    FillAppInfo(info, dir.path());
    QCOMPARE(info.Name, QStringLiteral("栖桐送货单管理助手_网络版"));
    QVERIFY(FuWuQi.WangLuoBan());
    FuWuQi = TFuWuQi();
}

QTEST_GUILESS_MAIN(tst_WangLuoBan)
#include "tst_WangLuoBan.moc"

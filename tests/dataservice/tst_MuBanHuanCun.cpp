// The networked edition's template cache: made from the server's templates at login,
// and left as it was by a copy that fails. Runs against the private server of
// scripts/fb-server.sh; skipped without one unless SHDGL_REQUIRE_FBSERVER is set.
#include "FbConnection.h"
#include "TestFbServer.h"
#include "MuBanHuanCun.h"
#include "SchemaUpgrade.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// (type, name) -> MD5 of the bytes, of every template of a database.
using Templates = QMap<QPair<QString, QString>, QByteArray>;

// Reads every row of dymb into a map from (mblx, mbm) to the MD5 of mb. If the query fails the map
// is empty, and a duplicate key keeps the last row read.
Templates readTemplates(QSqlDatabase db)
{
    Templates t;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select mblx, mbm, mb from dymb")))
        return t;
    while (q.next())
        t.insert({q.value(0).toString(), q.value(1).toString()},
                 QCryptographicHash::hash(q.value(2).toByteArray(), QCryptographicHash::Md5));
    return t;
}

// Gives an empty array when the file cannot be opened, so a missing file hashes differently from
// any readable one.
QByteArray fileMd5(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : QByteArray();
}

}   // namespace

class tst_MuBanHuanCun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cacheHoldsTheServersTemplates();
    void failedCopyLeavesTheCache_data();
    void failedCopyLeavesTheCache();

private:
    TestFbServer m_fb;
    // The empty template database comes from the folder named by SHDGL_STAGE_DIR.
    QString emptyDymb() const { return qEnvironmentVariable("SHDGL_STAGE_DIR") + QStringLiteral("/defzt/dymb.mdb"); }

    FbConnection m_data;   // the account set's data.mdb on the server
    QTemporaryDir m_local;
    Templates m_onServer;
};

void tst_MuBanHuanCun::initTestCase()
{
    // The server is started before the skip check, and the rest of the setup runs only when a
    // server is available.
    m_fb.start(QStringLiteral("tst_MuBanHuanCun"));
    SKIP_WITHOUT_FBSERVER(m_fb);
    m_fb.loginAsAdmin();
    const QString file = QStringLiteral("templates_data.mdb");
    QString why;
    QVERIFY2(m_fb.createEmpty(file, &why), qPrintable(why));
    // The data schema steps create dymb in the new, empty file.
    QVERIFY2(RunSchemaSteps(m_fb.onServer(file), SchemaKind::Data, {}, &why), qPrintable(why));
    QVERIFY2(m_data.open(m_fb.onServer(file)), qPrintable(m_data.errorText()));

    // a quote in a name, two types, and a template of a few megabytes
    const QList<std::tuple<QString, QString, QByteArray>> rows{
        {QStringLiteral("ShdMb"), QStringLiteral("仓库'联"), QByteArray("<report>a</report>")},
        {QStringLiteral("ShdMb"), QStringLiteral("送货单"), QByteArray(3 * 1024 * 1024, 'x')},
        {QStringLiteral("XstjAnKhMb"), QStringLiteral("送货单"), QByteArray("<report>b</report>")},
    };
    QSqlQuery q(m_data.database());
    // Any rows left in dymb are cleared first, so m_onServer holds exactly the three rows below.
    QVERIFY(q.exec(QStringLiteral("delete from dymb")));
    for (const auto &[mblx, mbm, mb] : rows) {
        // The values are bound, so the quote in a name and the 3 MiB blob go in without escaping.
        QVERIFY(q.prepare(QStringLiteral("insert into dymb (mblx, mbm, mb) values (?, ?, ?)")));
        q.addBindValue(mblx);
        q.addBindValue(mbm);
        q.addBindValue(mb);
        QVERIFY2(q.exec(), qPrintable(sqlErrorText(q.lastError())));
    }
    m_onServer = readTemplates(m_data.database());
    // The same name under two types gives two keys, so all three rows are counted.
    QCOMPARE(m_onServer.size(), rows.size());
}

void tst_MuBanHuanCun::cleanupTestCase()
{
    m_data.close();
    TestFbServer::leave();
}

void tst_MuBanHuanCun::cacheHoldsTheServersTemplates()
{
    // WenJian gives the cache file's path for the folder passed to it.
    const QString cache = MuBanHuanCun::WenJian(m_local.filePath(QStringLiteral("zt1/")));
    // QuHui copies the server's templates into the cache and counts them in count.
    const MuBanHuanCun::JieGuo r = MuBanHuanCun::QuHui(m_data.database(), emptyDymb(), cache);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.count, m_onServer.size());
    {
        FbConnection local;
        QVERIFY2(local.openLocal(cache), qPrintable(local.errorText()));
        // exactly the server's rows: the shipped templates of the empty file are gone
        QCOMPARE(readTemplates(local.database()), m_onServer);
    }
    // The mask 0x0077 covers the group and other bits of QFile::Permissions. Neither the cache
    // file nor its folder may have any of them set.
    QCOMPARE(QFileInfo(cache).permissions() & 0x0077, QFile::Permissions());
    QCOMPARE(QFileInfo(QFileInfo(cache).path()).permissions() & 0x0077, QFile::Permissions());
    // No ".new" file may be left next to the cache after the copy.
    QVERIFY(!QFileInfo::exists(cache + QStringLiteral(".new")));
}

void tst_MuBanHuanCun::failedCopyLeavesTheCache_data()
{
    QTest::addColumn<bool>("serverGone");
    QTest::addColumn<bool>("emptyFileMissing");
    QTest::addColumn<MuBanHuanCun::BuZhou>("step");
    // Each row names the step at which QuHui is expected to fail.
    QTest::newRow("no empty template database") << false << true << MuBanHuanCun::BuZhou::QingKong;
    QTest::newRow("server connection lost") << true << false << MuBanHuanCun::BuZhou::ChaRu;
}

void tst_MuBanHuanCun::failedCopyLeavesTheCache()
{
    QFETCH(bool, serverGone);
    QFETCH(bool, emptyFileMissing);
    QFETCH(MuBanHuanCun::BuZhou, step);
    const QString cache = MuBanHuanCun::WenJian(m_local.filePath(QStringLiteral("zt2/")));
    // A first copy that succeeds gives a cache whose bytes the failed copy must leave unchanged.
    const MuBanHuanCun::JieGuo first = MuBanHuanCun::QuHui(m_data.database(), emptyDymb(), cache);
    QVERIFY2(first.ok, qPrintable(first.error));
    const QByteArray before = fileMd5(cache);

    FbConnection lost;
    // The clone is a separate connection, so closing it leaves m_data open.
    QVERIFY(lost.cloneFrom(m_data.database()));
    if (serverGone)
        lost.close();
    const MuBanHuanCun::JieGuo r = MuBanHuanCun::QuHui(
        lost.database(), emptyFileMissing ? m_local.filePath(QStringLiteral("missing.mdb")) : emptyDymb(), cache);
    QVERIFY(!r.ok);
    QCOMPARE(r.step, step);
    QVERIFY(!r.error.isEmpty());
    // The cache keeps its bytes from the first copy.
    QCOMPARE(fileMd5(cache), before);
    QVERIFY(!QFileInfo::exists(cache + QStringLiteral(".new")));
}

QTEST_GUILESS_MAIN(tst_MuBanHuanCun)
#include "tst_MuBanHuanCun.moc"

// Backup and restore of a database on the server, streamed between the server and a
// file of this workstation, and what a failed or stopped one leaves: the old backup
// file, and no half-restored database. Runs against the private server of
// scripts/fb-server.sh; skipped without one unless SHDGL_REQUIRE_FBSERVER is set.
#include "FbServerService.h"
#include "FbServiceReply.h"
#include "TestFbServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <ibase.h>

// Exercises the server's backup and restore service in both directions, plus the parser of its
// reply buffers. initTestCase builds one source database and one whole backup, and the later cases
// reuse both.
class tst_FbServerService : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();

    void initTestCase();
    void cleanupTestCase();
    void backupAndRestoreCarryEveryRow();
    void failedBackupKeepsTheOldFile_data();
    void failedBackupKeepsTheOldFile();
    void failedRestoreLeavesNoDatabase_data();
    void failedRestoreLeavesNoDatabase();
    void restoreNeverReplaces();

private:
    TestFbServer m_fb;
    QString onServer(const QString &file) const { return m_fb.onServer(file); }
    // Counts table t through the administrator's scalar; if the query fails, its error text does
    // not parse as a number, so toLongLong() yields 0 and the comparison fails.
    qint64 rowsOf(const QString &file) const
    {
        return m_fb.scalar(file, QStringLiteral("select count(*) from t")).toLongLong();
    }
    QString writeFile(const QString &name, const QByteArray &bytes);

    FbServerLogin m_login;
    // Holds the local backup files; QTemporaryDir removes it with its contents when the test
    // object goes.
    QTemporaryDir m_local;
    // Filled by initTestCase before any data function runs, so the restore rows can cut it in half
    // or restore it whole.
    QByteArray m_backup;   // a whole backup of the source database
    const QString m_source = QStringLiteral("svc_source.mdb");
    // 20000 rows of about seventy characters each make a backup larger than the 256 KiB that
    // backupAndRestoreCarryEveryRow requires.
    static constexpr qint64 kRows = 20000;
};

// Each row is an item tag, then a two-byte little-endian length, then its bytes, then
// isc_info_end. The reply is ended by an empty line or an empty isc_info_svc_to_eof, and rejected
// by a length past the buffer, a cut count or an item that was not asked for.
void tst_FbServerService::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("bad");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<qint64>("stdinWanted");
    QTest::addColumn<QByteArray>("data");
    // Builds a raw reply from ints, each truncated to one char, so tags and lengths can be written
    // inline.
    const auto b = [](std::initializer_list<int> bytes) {
        QByteArray a;
        for (int x : bytes)
            a.append(char(x));
        return a;
    };
    QTest::newRow("a line") << b({isc_info_svc_line, 2, 0, 'o', 'k', isc_info_end}) << false << false << qint64(-1)
                            << QByteArray();
    QTest::newRow("empty line: ended") << b({isc_info_svc_line, 0, 0, isc_info_end}) << false << true << qint64(-1)
                                       << QByteArray();
    QTest::newRow("data, more waiting") << b(
        {isc_info_svc_to_eof, 3, 0, 'a', 'b', 'c', isc_info_truncated, isc_info_end})
                                        << false << false << qint64(-1) << QByteArray("abc");
    QTest::newRow("no more data: ended") << b({isc_info_svc_to_eof, 0, 0, isc_info_end}) << false << true << qint64(-1)
                                         << QByteArray();
    // The four bytes after isc_info_svc_stdin form the count of bytes the server wants; read
    // little-endian they give the expected 65536. The empty line that follows makes the reply
    // ended as well.
    QTest::newRow("stdin wanted") << b(
        {isc_info_svc_stdin, 0x00, 0x00, 0x01, 0x00, isc_info_svc_line, 0, 0, isc_info_end})
                                  << false << true << qint64(65536) << QByteArray();
    QTest::newRow("length past the end") << b({isc_info_svc_line, 9, 0, 'x'}) << true << false << qint64(-1)
                                         << QByteArray();
    // isc_info_svc_stdin needs a four-byte count, and only two bytes follow it here.
    QTest::newRow("cut stdin count") << b({isc_info_svc_stdin, 1, 2}) << true << false << qint64(-1) << QByteArray();
    QTest::newRow("item nobody asked for")
        << b({isc_info_svc_version, 0, 0, isc_info_end}) << true << false << qint64(-1) << QByteArray();
}

void tst_FbServerService::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, bad);
    QFETCH(bool, ended);
    QFETCH(qint64, stdinWanted);
    QFETCH(QByteArray, data);
    const FbServiceReply r = ParseFbServiceReply(reinterpret_cast<const unsigned char *>(reply.constData()),
                                                 reply.size());
    QCOMPARE(r.bad, bad);
    // A rejected reply carries no meaningful data, end or stdin request, so only the flag is
    // compared.
    if (bad)
        return;
    QCOMPARE(r.ended(), ended);
    QCOMPARE(r.stdinWanted, stdinWanted);
    QCOMPARE(r.data, data);
}

void tst_FbServerService::initTestCase()
{
    m_fb.start(QStringLiteral("tst_FbServerService"));
    SKIP_WITHOUT_FBSERVER(m_fb);
    m_login = m_fb.adminLogin();
    m_fb.loginAsAdmin();
    QString why;
    QVERIFY2(m_fb.createEmpty(m_source, &why), qPrintable(why));
    // enough rows that a backup takes many round trips
    const QString rows = QStringLiteral("create table t (id integer not null primary key, s varchar(100));\n"
                                        "commit;\n"
                                        "set term ^;\n"
                                        "execute block as declare i integer = 0; begin\n"
                                        "  while (i < %1) do begin\n"
                                        "    insert into t values (:i, 'row ' || :i || ' ' || lpad('', 60, 'x'));\n"
                                        "    i = i + 1;\n"
                                        "  end\n"
                                        "end^\n"
                                        "set term ;^")
                             .arg(kRows);
    QVERIFY2(m_fb.asAdmin(m_source, rows, &why), qPrintable(why));
    const QString file = m_local.filePath(QStringLiteral("whole.fbk"));
    // With no progress callback, this backup runs to the end.
    QVERIFY2(FbServerBackup(m_login, onServer(m_source), file, {}, &why), qPrintable(why));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_backup = f.readAll();
}

void tst_FbServerService::cleanupTestCase()
{
    TestFbServer::leave();
}

QString tst_FbServerService::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_local.filePath(name);
    QFile f(path);
    // Truncate matters because the data rows reuse names: the empty-file row writes bad.fbk after
    // the larger rows, and without truncation their bytes would remain.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

void tst_FbServerService::backupAndRestoreCarryEveryRow()
{
    const QString file = m_local.filePath(QStringLiteral("whole.fbk"));
    QVERIFY2(m_backup.size() > 256 * 1024, qPrintable(QString::number(m_backup.size())));   // many round trips each way
    // The mask covers the group and other bits of QFile::Permissions, so the backup must be
    // readable and writable by its owner only.
    QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFile::Permissions());
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));
    QString why;
    qint64 lastDone = 0;
    qint64 total = 0;
    // Returning false lets the restore go on; the failing cases return true to stop it. The last
    // report must show every byte of the backup done, out of a total equal to its size.
    const auto progress = [&](qint64 done, qint64 all) {
        lastDone = done;
        total = all;
        return false;
    };
    QVERIFY2(FbServerRestore(m_login, file, onServer(QStringLiteral("svc_restored.mdb")), 8192, progress, &why),
             qPrintable(why));
    QCOMPARE(lastDone, qint64(m_backup.size()));
    QCOMPARE(total, qint64(m_backup.size()));
    // Every row must have arrived in the restored database, not just the byte count.
    QCOMPARE(rowsOf(QStringLiteral("svc_restored.mdb")), kRows);
}

void tst_FbServerService::failedBackupKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("stopped by the user") << m_source << true;
    QTest::newRow("no such database") << QStringLiteral("svc_none.mdb") << false;
}

void tst_FbServerService::failedBackupKeepsTheOldFile()
{
    QFETCH(QString, database);
    QFETCH(bool, cancel);
    const QString file = writeFile(QStringLiteral("old.fbk"), "an older backup");
    QString why;
    int calls = 0;
    // For the stopping row the callback returns true on its third call. For the other row, cancel
    // is false, so the count is never incremented and the failure comes from the missing database.
    QVERIFY(!FbServerBackup(
        m_login, onServer(database), file, [&](qint64, qint64) { return cancel && ++calls == 3; }, &why));
    QVERIFY(!why.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The older file must keep its exact bytes, and no partial .part file may be left beside it.
    QCOMPARE(f.readAll(), QByteArray("an older backup"));
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));
}

void tst_FbServerService::failedRestoreLeavesNoDatabase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cancel");
    // The rows cover a truncated backup, 300 KiB of bytes that are not a backup, a zero-length
    // file and a whole backup stopped on the fifth progress call.
    QTest::newRow("cut off half-way") << m_backup.left(m_backup.size() / 2) << false;
    QTest::newRow("not a backup") << QByteArray(300 * 1024, '\x5a') << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("stopped by the user") << m_backup << true;
}

void tst_FbServerService::failedRestoreLeavesNoDatabase()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cancel);
    const QString file = writeFile(QStringLiteral("bad.fbk"), bytes);
    QVERIFY(!file.isEmpty());
    const QString target = QStringLiteral("svc_failed.mdb");
    QString why;
    int calls = 0;
    QVERIFY(!FbServerRestore(
        m_login, file, onServer(target), 8192, [&](qint64, qint64) { return cancel && ++calls == 5; }, &why));
    QVERIFY(!why.isEmpty());
    // Whatever the failure, the target database must not exist on the server afterwards.
    QVERIFY(!FbServerDatabaseExists(m_login, onServer(target)));
}

void tst_FbServerService::restoreNeverReplaces()
{
    QString why;
    const QString file = writeFile(QStringLiteral("again.fbk"), m_backup);
    // The target is the live source database, so the restore must refuse, name it in the error and
    // leave its 20000 rows untouched.
    QVERIFY(!FbServerRestore(m_login, file, onServer(m_source), 8192, {}, &why));
    QVERIFY(why.contains(m_source));
    QCOMPARE(rowsOf(m_source), kRows);
}

QTEST_GUILESS_MAIN(tst_FbServerService)
#include "tst_FbServerService.moc"

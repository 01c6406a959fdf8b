// A backup is complete or absent under the chosen name: while the engine writes,
// only the temporary file and its record exist (what a kill would leave, and what
// the next start removes), an older file of the chosen name stays untouched until
// the new one replaces it, a failed backup leaves nothing, and neither the temporary
// file nor the backup is ever readable by other users.
#include "AppInfo.h"
#include "SuJuKuCaoZuo.h"
#include "TestInstall.h"
#include "ZtBackupFile.h"
#include "ZtDbSession.h"

#include <QDir>
#include <QtTest>

#include <memory>

class tst_ZtBackupFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void chosenNameAppearsOnlyWhenComplete();
    void failedBackupLeavesNothing();

private:
    std::unique_ptr<TestInstall> m_install;
    QString m_db;
    QString m_out;
};

namespace {
// What the group and other users may do with a file.
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
    | QFile::WriteOther | QFile::ExeOther;

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

void tst_ZtBackupFile::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    QVERIFY(QDir().mkpath(AppInfo.DataPath + QStringLiteral("bk")));
    m_db = AppInfo.DataPath + QStringLiteral("bk/data.mdb");
    QVERIFY(QFile::copy(m_install->templateDataDb(), m_db));
    QFile::setPermissions(m_db, QFile::permissions(m_db) | QFile::WriteOwner);
    m_out = m_install->path() + QStringLiteral("备份/");
    QVERIFY(QDir().mkpath(m_out));
}

void tst_ZtBackupFile::chosenNameAppearsOnlyWhenComplete()
{
    const QString chosen = m_out + QStringLiteral("bk 2024-03-07 备份.KvBak");
    const QString temp = ZtBackupTempName(chosen);
    {
        QFile old(chosen);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older backup");
    }
    // the state on disk as the engine's lines arrive, i.e. while it writes
    int tempSeen = 0;   // the engine opens its file after its first lines
    QStringList wrong;
    const auto onLine = [&](const QString &) {
        if (QFileInfo::exists(temp))
            ++tempSeen;
        if (QFileInfo::exists(temp) && (QFile::permissions(temp) & kOthers))
            wrong << QStringLiteral("temporary file readable by others");
        if (contents(chosen) != "older backup")
            wrong << QStringLiteral("chosen name changed while writing");
        if (QString::fromUtf8(contents(ZtBackupRecordPath(m_db))) != temp)
            wrong << QStringLiteral("no record of the temporary file");
    };
    QString error;
    QVERIFY2(ZtBackupToFile(m_db, chosen, onLine, &error), qPrintable(error));
    QVERIFY(tempSeen > 10);
    wrong.removeDuplicates();
    QCOMPARE(wrong, QStringList());

    QVERIFY(!QFileInfo::exists(temp));
    QVERIFY(!QFileInfo::exists(ZtBackupRecordPath(m_db)));
    QCOMPARE(QFile::permissions(chosen) & kOthers, QFile::Permissions());   // business data: the owner's only
    // the finished file is a backup that restores
    const QString restored = m_out + QStringLiteral("restored.fdb");
    QVERIFY2(FbServiceRestore(chosen, restored, 8192, {}, &error), qPrintable(error));

    // what a kill at that moment leaves goes at the next start
    QFile leftover(temp);
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("half");
    leftover.close();
    QFile record(ZtBackupRecordPath(m_db));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write(temp.toUtf8());
    record.close();
    QCOMPARE(RemoveZtLeftovers(m_db), QStringList{temp});
    QVERIFY(!QFileInfo::exists(temp));
    QVERIFY(QFileInfo(chosen).size() > 1000);
}

void tst_ZtBackupFile::failedBackupLeavesNothing()
{
    const QString chosen = m_out + QStringLiteral("坏.KvBak");
    QString error;
    QVERIFY(!ZtBackupToFile(m_db + QStringLiteral(".nosuch"), chosen, {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(chosen));
    QVERIFY(!QFileInfo::exists(ZtBackupTempName(chosen)));
    QVERIFY(!QFileInfo::exists(ZtBackupRecordPath(m_db + QStringLiteral(".nosuch"))));
}

QTEST_MAIN(tst_ZtBackupFile)
#include "tst_ZtBackupFile.moc"

/*
 * Checks the folder helpers against real temporary folders. GetSubFolders appends the full paths
 * of a folder's immediate subfolders in sorted order. DelFolder removes a whole tree and reports
 * failure through its return value and an optional error text. The IfThen functions pick one of
 * two values by a condition.
 */
#include "GonYouMuKuai.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_GonYouMuKuai : public QObject {
    Q_OBJECT
private slots:
    void subFolders_data();
    void subFolders();
    void subFoldersAppends();
    void delFolderRemovesTree();
    void delFolderFailures_data();
    void delFolderFailures();
    void ifThen();

private:
    // Creates or truncates a one-byte file; a failing QVERIFY inside returns from this helper
    // only, not from the calling test.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

void tst_GonYouMuKuai::subFolders_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("no trailing separator") << "";
    QTest::newRow("trailing slash") << "/";
    QTest::newRow("trailing backslash") << "\\";
}

void tst_GonYouMuKuai::subFolders()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    // Names are created out of order, and the files and inner folders must not appear. The
    // expected list therefore shows sorting, hidden folders included, non-ASCII names after ASCII
    // ones, and no descent below one level.
    for (const char *name : {"zt2", "zt1", ".hidden", "账套3"})
        QVERIFY(QDir().mkpath(data + u'/' + QString::fromUtf8(name) + QStringLiteral("/inner")));
    touch(data + QStringLiteral("/main.mdb"));
    touch(data + QStringLiteral("/zt1/data.mdb"));

    QStringList list;
    GetSubFolders(data + suffix, list);
    QCOMPARE(list, (QStringList{data + "/.hidden", data + "/zt1", data + "/zt2", data + "/账套3"}));
}

void tst_GonYouMuKuai::subFoldersAppends()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a")));
    QStringList list{QStringLiteral("kept")};
    GetSubFolders(dir.path(), list);
    QCOMPARE(list, (QStringList{"kept", dir.path() + "/a"}));
    // A missing folder adds nothing and leaves earlier entries as they were.
    GetSubFolders(dir.path() + QStringLiteral("/missing"), list);
    QCOMPARE(list.size(), 2);
}

void tst_GonYouMuKuai::delFolderRemovesTree()
{
    QTemporaryDir dir;
    const QString zt = dir.path() + QStringLiteral("/zt1");
    QVERIFY(QDir().mkpath(zt + QStringLiteral("/sub/deeper")));
    touch(zt + QStringLiteral("/data.mdb"));
    touch(zt + QStringLiteral("/sub/deeper/Set.Ini"));
    QFile::setPermissions(zt + QStringLiteral("/data.mdb"), QFile::ReadOwner);  // read-only files go too
    // zt10 begins with the name zt1, so its survival shows the deletion does not match paths by
    // prefix.
    const QString sibling = dir.path() + QStringLiteral("/zt10");
    QVERIFY(QDir().mkpath(sibling));

    QString error = QStringLiteral("untouched");
    QVERIFY(DelFolder(nullptr, zt, &error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QVERIFY(!QFileInfo::exists(zt));
    QVERIFY(QFileInfo::exists(sibling));
}

void tst_GonYouMuKuai::delFolderFailures_data()
{
    QTest::addColumn<QString>("relative");  // relative to a temporary folder; "<empty>" for ""
    QTest::newRow("missing folder") << "nothing";
    QTest::newRow("a plain file") << "file.txt";
    QTest::newRow("empty path") << "<empty>";
}

void tst_GonYouMuKuai::delFolderFailures()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("file.txt")));
    // The current folder must survive an empty path.
    const QString cwd = QDir::currentPath();
    // Running from the temporary folder means an empty path, if taken as the current folder, would
    // take file.txt with it, which the check below would catch.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString path = relative == QLatin1String("<empty>") ? QString() : dir.filePath(relative);
    QString error;
    const bool ok = DelFolder(nullptr, path, &error);
    // The folder is restored before any check, because a failing QVERIFY returns at once.
    QDir::setCurrent(cwd);
    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("文件夹删除失败！"));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("file.txt"))));
    QVERIFY(!DelFolder(nullptr, path));  // no error text wanted
}

void tst_GonYouMuKuai::ifThen()
{
    QCOMPARE(IfThenStr(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    QCOMPARE(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    QCOMPARE(IfThenInt(true, 1, 2), 1);
    QCOMPARE(IfThenInt(false, 1, 2), 2);
    // These 64-bit values lie outside int range, so any truncation would show.
    QCOMPARE(IfThenInt64(true, Q_INT64_C(201101261431), 0), Q_INT64_C(201101261431));
    QCOMPARE(IfThenInt64(false, 0, Q_INT64_C(-9000000000)), Q_INT64_C(-9000000000));
}

QTEST_GUILESS_MAIN(tst_GonYouMuKuai)
#include "tst_GonYouMuKuai.moc"

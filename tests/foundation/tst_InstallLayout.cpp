// Where a system-wide installation keeps the user's data: the marker decides, the
// user's data folder follows XDG_DATA_HOME, the first start seeds it privately from
// the installation, later starts never replace what the user has.
#include "AppInfo.h"
#include "InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Qt also sets the ReadUser, WriteUser and ExeUser bits (0x0700) for whoever runs the test, and
// this mask drops them, so only the stored owner, group and other bits are compared. For example,
// a folder reported as owner rwx plus user rwx reduces to exactly kPrivateFolder.
constexpr QFile::Permissions kModeBits = QFile::Permissions(0x7077);   // owner, group, others
constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

// Parent folders are made first, so one call can place a file several folders deep, such as
// set/columns/ztxzSnamedg1.db. A failed QVERIFY here records the failure and returns from this
// helper only.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    // as a package installs it: readable by all
    QVERIFY(f.setPermissions(kPrivateFile | QFile::ReadGroup | QFile::ReadOther));
}

// The "<missing>" marker makes a failed comparison show that the file was absent rather than
// empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}   // namespace

class tst_InstallLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void markerDecidesWhereDataLives();
    void firstStartSeedsPrivately();
    void laterStartsKeepUsersFiles();
    void seedFailuresAreReported_data();
    void seedFailuresAreReported();

private:
    // A fresh tree is made for each test in init(). Replacing the pointer deletes the previous
    // test's tree.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_app, m_user;
};

// Builds a fake installation with a data folder, a template folder and a set folder with nested
// columns, and points XDG_DATA_HOME into the same temporary tree, so UserDataFolder() resolves to
// m_user.
void tst_InstallLayout::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Both paths end in a slash because WorkFolderFor and UserDataFolder are compared against them
    // character for character.
    m_app = m_dir->path() + QStringLiteral("/usr/lib/shdgl/");
    m_user = m_dir->path() + QStringLiteral("/home/.local/share/shdgl/");
    writeFile(m_app + QStringLiteral("data/main.mdb"), "account-set list");
    writeFile(m_app + QStringLiteral("defzt/data.mdb"), "template");
    writeFile(m_app + QStringLiteral("set/Set.Ini"), "[LastZangTao]\r\n");
    writeFile(m_app + QStringLiteral("set/columns/ztxzSnamedg1.db"), "columns");
    // This is set again before every test, because each test gets a new temporary path.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/home/.local/share")));
}

void tst_InstallLayout::markerDecidesWhereDataLives()
{
    // Before the marker exists, the installation folder is also the work folder, so the data stays
    // beside the program.
    QVERIFY(!IsSystemInstall(m_app));
    QCOMPARE(WorkFolderFor(m_app), m_app);
    TAppInfo_kv info;
    FillAppInfo(info, m_app, WorkFolderFor(m_app));
    QVERIFY(!IsSystemInstall(info));
    QCOMPARE(info.DataPath, m_app + QStringLiteral("data/"));

    // The marker is empty. The test relies only on the file existing.
    writeFile(m_app + QLatin1String(kSystemInstallMarker), "");
    QVERIFY(IsSystemInstall(m_app));
    QCOMPARE(UserDataFolder(), m_user);
    QCOMPARE(WorkFolderFor(m_app), m_user);
    FillAppInfo(info, m_app, WorkFolderFor(m_app));
    QVERIFY(IsSystemInstall(info));
    // After the marker is written, only AppPath still points at the installation. Data, settings,
    // log and ini all move under the user's folder.
    QCOMPARE(info.AppPath, m_app);   // the templates stay where they were installed
    QCOMPARE(info.DataPath, m_user + QStringLiteral("data/"));
    QCOMPARE(info.SetPath, m_user + QStringLiteral("set/"));
    QCOMPARE(info.LogFile, m_user + QStringLiteral("set/Log.txt"));
    QCOMPARE(info.IniFile, m_user + QStringLiteral("set/Set.Ini"));
}

void tst_InstallLayout::firstStartSeedsPrivately()
{
    QString error;
    // The error text is passed as the failure message, so a failed seed shows its reason.
    QVERIFY2(SeedUserData(m_app, m_user, &error), qPrintable(error));
    QCOMPARE(readFile(m_user + QStringLiteral("data/main.mdb")), QByteArray("account-set list"));
    QCOMPARE(readFile(m_user + QStringLiteral("set/Set.Ini")), QByteArray("[LastZangTao]\r\n"));
    QCOMPARE(readFile(m_user + QStringLiteral("set/columns/ztxzSnamedg1.db")), QByteArray("columns"));
    // the template account set is read from the installation, not copied
    QVERIFY(!QFileInfo::exists(m_user + QStringLiteral("defzt")));
    // The empty name checks m_user itself. Each folder level must be owner-only rwx.
    for (const char *folder : {"", "data", "set", "set/columns"})
        QCOMPARE(QFile::permissions(m_user + QLatin1String(folder)) & kModeBits, kPrivateFolder);
    for (const char *file : {"data/main.mdb", "set/Set.Ini", "set/columns/ztxzSnamedg1.db"})
        QCOMPARE(QFile::permissions(m_user + QLatin1String(file)) & kModeBits, kPrivateFile);
    // No file matching *.part may remain in data once seeding has succeeded.
    QVERIFY(QDir(m_user + QStringLiteral("data")).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

void tst_InstallLayout::laterStartsKeepUsersFiles()
{
    QString error;
    QVERIFY2(SeedUserData(m_app, m_user, &error), qPrintable(error));
    writeFile(m_user + QStringLiteral("data/main.mdb"), "the user's account sets");
    writeFile(m_user + QStringLiteral("data/zt1/data.mdb"), "the user's books");
    // The user's edited main.mdb and extra zt1 folder must survive a second seed, while the
    // missing Set.Ini is copied again from the installation.
    QVERIFY(QFile::remove(m_user + QStringLiteral("set/Set.Ini")));   // a seed cut short
    QVERIFY2(SeedUserData(m_app, m_user, &error), qPrintable(error));
    QCOMPARE(readFile(m_user + QStringLiteral("data/main.mdb")), QByteArray("the user's account sets"));
    QCOMPARE(readFile(m_user + QStringLiteral("data/zt1/data.mdb")), QByteArray("the user's books"));
    QCOMPARE(readFile(m_user + QStringLiteral("set/Set.Ini")), QByteArray("[LastZangTao]\r\n"));
    // the folder's mode is put right again, also when the user had opened it up
    QVERIFY(QFile::setPermissions(m_user, kPrivateFolder | QFile::ReadOther | QFile::ExeOther));
    QVERIFY2(SeedUserData(m_app, m_user, &error), qPrintable(error));
    QCOMPARE(QFile::permissions(m_user) & kModeBits, kPrivateFolder);
}

void tst_InstallLayout::seedFailuresAreReported_data()
{
    // When true, the installation's data folder is deleted. When false, a plain file takes the
    // user folder's place.
    QTest::addColumn<bool>("installationBroken");   // else the user's folder is a file
    QTest::newRow("installation without data/") << true;
    QTest::newRow("user's folder is a file") << false;
}

void tst_InstallLayout::seedFailuresAreReported()
{
    QFETCH(bool, installationBroken);
    // The error text must name the path that failed: the missing installation data folder, or the
    // user folder.
    QString named = m_user;
    if (installationBroken) {
        QVERIFY(QDir(m_app + QStringLiteral("data")).removeRecursively());
        named = m_app + QStringLiteral("data");
    } else {
        // chopped(1) drops the trailing slash, so the file gets the folder's own name.
        writeFile(m_user.chopped(1), "not a folder");
    }
    QString error;
    QVERIFY(!SeedUserData(m_app, m_user, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
}

QTEST_MAIN(tst_InstallLayout)
#include "tst_InstallLayout.moc"

// What the user sees of databases an earlier version made: at start the account-set
// list, the chosen account set and its template database are upgraded with the
// progress window moving and a message at the end; a newer one is refused; a backup
// made by an earlier version restores upgraded, one made by a newer version not at all.
#include "AppInfo.h"
#include "AppState.h"
#include "DbFileUpgrade.h"
#include "FbConnection.h"
#include "OldSchemaFixture.h"
#include "ScriptedDialogs.h"
#include "SuJuKuCaoZuo.h"
#include "TestInstall.h"
#include "ZangTaoGuanLi.h"
#include "ZtFuWuJinDu.h"
#include "ZtShengJi.h"

#include <QApplication>
#include <QSqlQuery>
#include <QtTest>

namespace {

int noteCount(const QString &db)
{
    FbConnection con;
    if (!con.open(db))
        return -1;
    QSqlQuery q(con.database());
    return q.exec(QStringLiteral("select count(*) from shdzb")) && q.next() ? q.value(0).toInt() : -1;
}

bool setVersion(const QString &db, const QString &expression)
{
    // The expression is pasted into the SQL unquoted. For example, "bbh + 1" raises the stored
    // version by one.
    FbConnection con;
    QSqlQuery q(con.open(db) ? con.database() : QSqlDatabase());
    return q.exec(QStringLiteral("update sjkbb set bbh = ") + expression);
}

// The progress values the window shows while something runs in its event loop, and
// whether it ever showed an empty line.
class WindowWatch : public QObject {
public:
    QList<int> values;
    bool emptyLine = false;
    WindowWatch()
    {
        // Every 20 ms each visible progress window's value is appended, so the list is a sample of
        // what was shown, not every value set.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *window = qobject_cast<TFrmFuWuJinDu *>(w); window && window->isVisible()) {
                    values << window->progress();
                    // Once an empty line has been seen, emptyLine stays true for the rest of the
                    // watch.
                    emptyLine = emptyLine || window->lines().contains(QString());
                }
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

}   // namespace

class tst_ZtShengJi : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstall> m_install;

private slots:
    void initTestCase()
    {
        // One installation is shared by all tests; each test switches to its own account set with
        // useNewZangTao.
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    }
    void cleanupTestCase() { m_install.reset(); }

    void startUpUpgradesWhatAnEarlierVersionMade()
    {
        QVERIFY(m_install->useNewZangTao(QStringLiteral("old"), QStringLiteral("老账套")));
        QString error;
        // The account set's data database is built at version 4 with the books script's data; the
        // template database and the list database are built at version 1.
        QVERIFY2(MakeOldSchemaDb(QStringLiteral("data_v4_5624b3c.sql"), QStringLiteral("books.sql"),
                                 ZtInfo.Path + QStringLiteral("data.mdb"), &error),
                 qPrintable(error));
        QVERIFY2(MakeOldSchemaDb(QStringLiteral("dymb_v1.sql"), {}, ZtInfo.Path + QStringLiteral("dymb.mdb"), &error),
                 qPrintable(error));
        const QString mainDb = AppInfo.DataPath + QStringLiteral("main.mdb");
        QVERIFY2(MakeOldSchemaDb(QStringLiteral("main_v1.sql"), {}, mainDb, &error), qPrintable(error));

        // The dialogs and the watch are created before the upgrade calls so they capture its
        // messages and progress.
        ScriptedDialogs dialogs;
        WindowWatch watch;
        QVERIFY(ShengJiZangTaoLieBiao());
        QVERIFY(ShengJiDangQianZangTao());
        // One message each, in call order: the list, the account set's data, then its template
        // database.
        QCOMPARE(dialogs.shown.size(), 3);
        QVERIFY2(dialogs.texts().at(0).startsWith(QStringLiteral("账套列表数据库已升级到版本 1，")),
                 qPrintable(dialogs.texts().at(0)));
        QVERIFY2(
            dialogs.texts().at(1).startsWith(QStringLiteral("账套数据库已从版本 4 升级到版本 %1，所有数据都已保留。")
                                                 .arg(NewestSchemaVersion(SchemaKind::Data))),
            qPrintable(dialogs.texts().at(1)));
        QVERIFY(dialogs.texts().at(2).startsWith(QStringLiteral("打印模板数据库已升级到版本 1，")));
        // The 400 rows present before the upgrade must all still be there after it.
        QCOMPARE(noteCount(ZtInfo.Path + QStringLiteral("data.mdb")), 400);
        QVERIFY(ReadSchemaState(ZtInfo.Path + QStringLiteral("dymb.mdb"), SchemaKind::Dymb).upToDate(SchemaKind::Dymb));

        // the window was there and moved to its end
        QVERIFY(!watch.values.isEmpty());
        // A value strictly between 0 and 1000 shows the bar stopped somewhere in the middle,
        // rather than only at its start or at the 1000 these tests treat as the end.
        QVERIFY(std::any_of(watch.values.cbegin(), watch.values.cend(), [](int v) { return v > 0 && v < 1000; }));
        QVERIFY(!watch.emptyLine);

        // the next start has nothing to say
        dialogs.shown.clear();
        // Everything is now at the current version, so a second run must raise no message.
        QVERIFY(ShengJiZangTaoLieBiao());
        QVERIFY(ShengJiDangQianZangTao());
        QVERIFY(dialogs.shown.isEmpty());
    }

    void newerAccountSetIsRefused()
    {
        QVERIFY(m_install->useNewZangTao(QStringLiteral("newer")));
        const QString db = ZtInfo.Path + QStringLiteral("data.mdb");
        QVERIFY(setVersion(db, QStringLiteral("bbh + 1")));
        ScriptedDialogs dialogs;
        QVERIFY(!ShengJiDangQianZangTao());
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY2(dialogs.lastText().contains(QStringLiteral("由较新版本的软件建立")), qPrintable(dialogs.lastText()));
        QCOMPARE(ReadSchemaState(db, SchemaKind::Data).version, NewestSchemaVersion(SchemaKind::Data) + 1);
    }

    void restoringAnEarlierBackupUpgradesIt()
    {
        const QString old = m_install->path() + QStringLiteral("old-backup.mdb");
        QString error;
        QVERIFY2(MakeOldSchemaDb(QStringLiteral("data_v2_0e317aa.sql"), QStringLiteral("books.sql"), old, &error),
                 qPrintable(error));
        // The backup file name contains a space, so the restore must handle such a path.
        const QString bak = m_install->path() + QStringLiteral("old 2022.KvBak");
        QVERIFY2(FbServiceBackup(old, bak, {}, &error), qPrintable(error));

        QVERIFY(m_install->useNewZangTao(QStringLiteral("restored"), QStringLiteral("恢复的账套")));
        ScriptedDialogs dialogs;
        // Two Yes answers for the restore's questions, and the backup file as the answer to its
        // file prompt.
        dialogs.answers << Answer::Yes << Answer::Yes;
        dialogs.fileNames << bak;
        QString message;
        WindowWatch watch;
        QVERIFY2(RestoreZtDb(ZtInfo.Name, ZtInfo.DirName, message, {}),
                 qPrintable(message + dialogs.texts().join(u'|')));
        // the upgrade of the restored file showed its bar moving
        QVERIFY(std::any_of(watch.values.cbegin(), watch.values.cend(), [](int v) { return v > 0 && v < 1000; }));
        QVERIFY(!watch.emptyLine);
        const QString db = ZtInfo.Path + QStringLiteral("data.mdb");
        QVERIFY(ReadSchemaState(db, SchemaKind::Data).upToDate(SchemaKind::Data));
        QCOMPARE(noteCount(db), 400);
        FbConnection con;
        QVERIFY(con.open(db));
        QSqlQuery q(con.database());
        // Besides the row count, the summed quantity in shdzbjs must also come out as 400 after
        // the restore and upgrade.
        QVERIFY(q.exec(QStringLiteral("select sum(sl) from shdzbjs")) && q.next());
        QCOMPARE(q.value(0).toInt(), 400);
    }

    void aBackupOfANewerVersionIsNotRestored()
    {
        QVERIFY(m_install->useNewZangTao(QStringLiteral("newbak")));
        const QString newer = m_install->path() + QStringLiteral("newer.mdb");
        QVERIFY(QFile::copy(m_install->templateDataDb(), newer));
        // Gives the copy owner read and write, so setVersion can update it whatever permissions
        // the template file has.
        QFile::setPermissions(newer, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(setVersion(newer, QStringLiteral("bbh + 5")));
        const QString bak = m_install->path() + QStringLiteral("newer.KvBak");
        QString error;
        QVERIFY2(FbServiceBackup(newer, bak, {}, &error), qPrintable(error));

        ScriptedDialogs dialogs;
        dialogs.answers << Answer::Yes << Answer::Yes;
        dialogs.fileNames << bak;
        QString message;
        // The restore fails, and its message must name the newer version after the fixed opening
        // sentence.
        QVERIFY(!RestoreZtDb(ZtInfo.Name, ZtInfo.DirName, message, {}));
        QVERIFY2(message.contains(QStringLiteral("较新版本")), qPrintable(message));
        QVERIFY(message.startsWith(QStringLiteral("账套数据恢复失败，原账套数据没有改动！")));
        // The account set's own database keeps the newest version, and no ".restoring" file is
        // left behind.
        QCOMPARE(ReadSchemaState(ZtInfo.Path + QStringLiteral("data.mdb"), SchemaKind::Data).version,
                 NewestSchemaVersion(SchemaKind::Data));
        QVERIFY(!QFileInfo::exists(ZtInfo.Path + QStringLiteral("data.mdb.restoring")));
    }
};

QTEST_MAIN(tst_ZtShengJi)
#include "tst_ZtShengJi.moc"

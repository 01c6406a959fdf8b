// Backup and restore of the current account set through the database's services:
// the round trip, the file gbak reads, the proposed name, and restores that fail or
// are refused leaving the old database as it was.
#include "AppInfo.h"
#include "AppState.h"
#include "Clock.h"
#include "FbConnection.h"
#include "Md5Routines.h"
#include "ScriptedDialogs.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"
#include "ZangTaoGuanLi.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {

// Records the file name each save dialog proposes.
class RecordingDialogs : public ScriptedDialogs {
public:
    // Each dir argument the code passes to a save dialog, in call order; the scripted name still
    // decides what is returned.
    QStringList proposed;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        proposed << dir;
        return ScriptedDialogs::saveFileName(parent, caption, dir, filter);
    }
};

// Exact success texts compared by several tests.
const QString kBackupOk = QStringLiteral("账套数据备份成功！");
const QString kRestoreOk = QStringLiteral("账套数据恢复成功！软件将自动关闭，请重新启动本软件！");

} // namespace

class tst_ZangTaoBeiFen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proposedFileName();
    void backupRestoreRoundTrip();
    void backupReadableByGbak();
    void serviceReportsVerboseLines();
    void progressShownWhileRunning();
    void backupOverwriteQuestion();
    void backupFailureShownInWords();
    void malformedBackupLeavesDatabase();
    void backupOfOtherDatabaseRefused();
    void refusedRestoreChangesNothing_data();
    void refusedRestoreChangesNothing();
    void permissionsGateBackupAndRestore();

private:
    void write(const QString &sql);
    QStringList rows(const QString &sql);
    QStringList rowsOnDisk(const QString &sql);
    QString backupNow(const QString &name);

    // Created once per run; every account set folder and the backups folder live inside its path.
    std::unique_ptr<TestInstall> m_install;
    // Recreated for each test after logging in; its SqlCon1 is the connection a successful restore
    // closes.
    std::unique_ptr<TDm1> m_dm;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    QString m_out;   // folder for backup files
    // Counts tests so each one gets its own account set folder, bf1, bf2 and so on, never reusing
    // a database an earlier test restored or damaged.
    int m_n = 0;
};

// An invalid TestInstall stops the whole run with its error text.
void tst_ZangTaoBeiFen::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    m_out = m_install->path() + QStringLiteral("backups/");
    QVERIFY(QDir().mkpath(m_out));
}

void tst_ZangTaoBeiFen::init()
{
    m_dialogs = std::make_unique<RecordingDialogs>();
    const QString dir = QStringLiteral("bf%1").arg(++m_n);
    // ZtInfo is global; each test points it at a new folder copied from defzt, with a freshly
    // initialised data.mdb.
    ZtInfo = ZtInfoOf(QStringLiteral("账套") + dir, dir);
    QVERIFY(CopyZtFolder(AppInfo.AppPath + QStringLiteral("defzt"), ZtInfo.Path));
    QVERIFY(InitZangTaoDb(ZtInfo.Path + QStringLiteral("data.mdb")));
    // CurrentUser is cleared so the login below sets it again for this test's database.
    CurrentUser = TUser();
    m_dm = std::make_unique<TDm1>();
    QString reStr;
    // Logs in as the default employee with the hash of an empty password, which the copied account
    // set must accept.
    QVERIFY2(m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr), qPrintable(reStr));
    // Seed data: one customer category, two partners and one note; the doubled quote stores the
    // second name with an apostrophe, which backupReadableByGbak expects back.
    write(QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"));
    write(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲公司', 'c')"));
    write(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w2', '乙''公司', 'c')"));
    write(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values ('L1', 'No-1', '甲公司', '默认员工')"));
    // Set so tests can see a restore turn it off, or a refused restore leave it on.
    CloseConfirm = true;
}

// The data module is released first; every test must end with unscripted at 0, and the fixed clock
// from proposedFileName is cleared.
void tst_ZangTaoBeiFen::cleanup()
{
    m_dm.reset();
    QCOMPARE(m_dialogs->unscripted, 0);
    m_dialogs.reset();
    setClock({});
}

void tst_ZangTaoBeiFen::write(const QString &sql)
{
    QString reStr;
    TCommandInfo cmd;
    // The error text from dmExcSql becomes the failure message.
    QVERIFY2(m_dm->dmExcSql({sql}, {}, reStr, cmd, Qx::WuXu), qPrintable(reStr));
}

// Every row of a query as "a|b|c", through the data service.
QStringList tst_ZangTaoBeiFen::rows(const QString &sql)
{
    // Only the first result table is read; a failure gives one "<read failed>" row, so comparisons
    // fail visibly.
    QList<MemTable> tables;
    if (!m_dm->dmGetTables({sql}, tables, Qx::WuXu))
        return {QStringLiteral("<read failed>")};
    QStringList out;
    const MemTable &t = tables.first();
    // Each row becomes its cells joined by '|', e.g. "w1|甲公司|c".
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.columnCount(); ++c)
            cells << t.value(r, c).toString();
        out << cells.join(u'|');
    }
    return out;
}

// The same through a connection of its own, for when the data service is closed.
QStringList tst_ZangTaoBeiFen::rowsOnDisk(const QString &sql)
{
    // A connection of its own, opened and dropped inside this call; the cause of an open failure
    // is appended to the returned row.
    FbConnection con;
    if (!con.open(ZtInfo.Path + QStringLiteral("data.mdb")))
        return {QStringLiteral("<open failed>") + con.errorText()};
    QStringList out;
    QSqlQuery q(con.database());
    if (!q.exec(sql))
        return {QStringLiteral("<read failed>")};
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << q.value(c).toString();
        out << cells.join(u'|');
    }
    return out;
}

QString tst_ZangTaoBeiFen::backupNow(const QString &name)
{
    // The name is queued before Ztbf asks for it; the returned path is the one requested, which
    // proposedFileName shows may differ in extension from the file written.
    const QString file = m_out + name;
    m_dialogs->fileNames.enqueue(file);
    Ztbf(*m_dm);
    return file;
}

void tst_ZangTaoBeiFen::proposedFileName()
{
    // A fixed clock makes the date in the proposed name known; the time of day does not appear in
    // it.
    setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(23, 59, 1)); });
    QCOMPARE(ZtBackupFileName(QStringLiteral("abc1")), QStringLiteral("abc1 2024-03-07 备份.KvBak"));
    // the save dialog offers it; the chosen name gets the extension forced
    backupNow(QStringLiteral("named.bak"));
    // The proposal has the same form ZtBackupFileName gives for abc1, built from this account
    // set's DirName and the fixed date.
    QCOMPARE(m_dialogs->proposed, QStringList{ZtInfo.DirName + QStringLiteral(" 2024-03-07 备份.KvBak")});
    QCOMPARE(m_dialogs->lastText(), kBackupOk);
    QVERIFY(QFileInfo::exists(m_out + QStringLiteral("named.KvBak")));
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("named.bak")));
}

void tst_ZangTaoBeiFen::backupRestoreRoundTrip()
{
    // Ordered queries, so before and after lists compare row by row.
    const QString partners = QStringLiteral("select id, dwmc, lbbh from wldwzl order by id");
    const QString notes = QStringLiteral("select lsh, djbh, wldw, jsr from shdzb order by lsh");
    const QStringList partnersBefore = rows(partners);
    const QStringList notesBefore = rows(notes);
    QCOMPARE(partnersBefore.size(), 2);
    QCOMPARE(notesBefore.size(), 1);

    const QString file = backupNow(QStringLiteral("round.KvBak"));
    QCOMPARE(m_dialogs->texts(), QStringList{kBackupOk});
    QVERIFY(QFileInfo(file).size() > 0);

    // the books change after the backup
    write(QStringLiteral("delete from shdzb"));
    write(QStringLiteral("update wldwzl set dwmc = '改名' where id = 'w1'"));
    write(QStringLiteral("delete from wldwzl where id = 'w2'"));
    write(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w3', '丙公司', 'c')"));
    // Proves the changes took effect, so equality after the restore can only come from the backup.
    QVERIFY(rows(partners) != partnersBefore);

    // The spy has to exist before ZtHf emits.
    QSignalSpy closing(m_dm.get(), &TDm1::closeRequested);
    m_dialogs->clear();
    // Two Yes answers: the overwrite warning and the second confirmation naming the account set.
    m_dialogs->answers << Answer::Yes << Answer::Yes;
    m_dialogs->fileNames << file;
    ZtHf(*m_dm);
    QCOMPARE(m_dialogs->texts(),
             (QStringList{QStringLiteral("此操作将会完全覆盖所选择的账套数据库，此操作不可挽回，请谨慎操作！"),
                          QStringLiteral("请再次确认，您要将要恢复的账套名为：") + ZtInfo.Name, kRestoreOk}));
    QCOMPARE(closing.count(), 1);
    QVERIFY(!CloseConfirm);
    // After a successful restore the service connection is closed and closeRequested has fired, so
    // the data is checked through rowsOnDisk.
    QVERIFY(!m_dm->SqlCon1().isOpen());
    // No data.mdb.restoring file is left beside the database.
    QVERIFY(!QFileInfo::exists(ZtInfo.Path + QStringLiteral("data.mdb.restoring")));

    QCOMPARE(rowsOnDisk(partners), partnersBefore);
    QCOMPARE(rowsOnDisk(notes), notesBefore);
    // the restored file is a whole account set again: login and writes work
    m_dm = std::make_unique<TDm1>();
    QString reStr;
    QVERIFY2(m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr), qPrintable(reStr));
    write(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w4', '丁公司', 'c')"));
    // w1 and w2 from the backup plus w4 make three rows; w3, added after the backup, is gone.
    QCOMPARE(rows(partners).size(), 3);
}

void tst_ZangTaoBeiFen::backupReadableByGbak()
{
    // The backup file is handed to the gbak tool directly, apart from the application's own
    // restore.
    const QString file = backupNow(QStringLiteral("gbak.KvBak"));
    QCOMPARE(m_dialogs->lastText(), kBackupOk);
    const QString restored = m_out + QStringLiteral("gbak_restored.fdb");
    QFile::remove(restored);
    QProcess gbak;
    // -c creates a new database from the backup; the target was removed first so a file left from
    // an earlier run is not in the way.
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), file, restored, QStringLiteral("-user"),
                                        QStringLiteral("sysdba")});
    // If gbak cannot be started from the search path within 10 seconds, the same arguments are
    // tried with /usr/bin/gbak.
    if (!gbak.waitForStarted(10000)) {
        gbak.setProgram(QStringLiteral("/usr/bin/gbak"));
        gbak.start();
        QVERIFY2(gbak.waitForStarted(10000), "gbak cannot be started");
    }
    QVERIFY(gbak.waitForFinished(60000));
    // A non-zero exit shows gbak's error output.
    QVERIFY2(gbak.exitCode() == 0, gbak.readAllStandardError().constData());

    FbConnection con;
    QVERIFY2(con.open(restored), qPrintable(con.errorText()));
    QSqlQuery q(con.database());
    QVERIFY(q.exec(QStringLiteral("select dwmc from wldwzl order by id")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // Both partner names come back exactly, apostrophe included.
    QCOMPARE(names, (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙'公司")}));
}

void tst_ZangTaoBeiFen::serviceReportsVerboseLines()
{
    QStringList lines;
    QString error;
    const QString file = m_out + QStringLiteral("lines.KvBak");
    // The callback receives each line the service reports; error carries the reason on failure.
    QVERIFY2(FbServiceBackup(ZtInfo.Path + QStringLiteral("data.mdb"), file,
                             [&](const QString &line) { lines << line; }, &error),
             qPrintable(error));
    // More than ten lines, with the table WLDWZL named among them in either case.
    QVERIFY(lines.size() > 10);
    QVERIFY(lines.join(u'\n').contains(QLatin1String("WLDWZL"), Qt::CaseInsensitive));

    lines.clear();
    const QString target = m_out + QStringLiteral("lines.fdb");
    // 16384 is the page size requested for the new database, checked below through mon$database.
    QVERIFY2(FbServiceRestore(file, target, 16384, [&](const QString &line) { lines << line; }, &error),
             qPrintable(error));
    QVERIFY(lines.size() > 10);
    FbConnection con;
    QVERIFY(con.open(target));
    QSqlQuery q(con.database());
    QVERIFY(q.exec(QStringLiteral("select mon$page_size from mon$database")) && q.next());
    QCOMPARE(q.value(0).toInt(), 16384);
}

void tst_ZangTaoBeiFen::progressShownWhileRunning()
{
    // Looks at the screen at the first chance the running service gives the event loop.
    QStringList seen;
    // Each look arms a zero-time timer that fires on the first event loop pass, which happens
    // while the next service runs, so it sees that operation's progress window.
    auto look = [&] {
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Records title, a colon and the first line of the window's text, e.g. the backup
                // title followed by a line starting with "gbak:".
                if (w->objectName() == QLatin1String("frmFuWuJinDu") && w->isVisible())
                    seen << w->windowTitle() + u':' + w->findChild<QPlainTextEdit *>()->toPlainText().section(u'\n', 0, 0);
            }
        });
    };
    // One look before each operation, hence exactly two entries.
    look();
    const QString file = backupNow(QStringLiteral("progress.KvBak"));
    QCOMPARE(m_dialogs->lastText(), kBackupOk);
    look();
    m_dialogs->clear();
    m_dialogs->answers << Answer::Yes << Answer::Yes;
    m_dialogs->fileNames << file;
    ZtHf(*m_dm);
    QCOMPARE(m_dialogs->lastText(), kRestoreOk);
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].startsWith(QStringLiteral("正在备份账套数据……:gbak:")), qPrintable(seen[0]));
    QVERIFY2(seen[1].startsWith(QStringLiteral("正在恢复账套数据……:gbak:")), qPrintable(seen[1]));
    // and gone afterwards
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!(w->objectName() == QLatin1String("frmFuWuJinDu") && w->isVisible()));
}

void tst_ZangTaoBeiFen::backupOverwriteQuestion()
{
    // The target already exists with 3 bytes, so Ztbf asks whether to overwrite it.
    const QString file = m_out + QStringLiteral("again.KvBak");
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    m_dialogs->fileNames << file;
    // No keeps the old 3 bytes and reports the backup as cancelled.
    m_dialogs->answers << Answer::No;
    Ztbf(*m_dm);
    QCOMPARE(m_dialogs->texts(), (QStringList{QStringLiteral("文件已存在，确认覆盖目标文件吗？"),
                                              QStringLiteral("账套数据备份已取消。")}));
    QCOMPARE(QFileInfo(file).size(), qint64(3));

    m_dialogs->clear();
    m_dialogs->fileNames << file;
    m_dialogs->answers << Answer::Yes;
    Ztbf(*m_dm);
    QCOMPARE(m_dialogs->lastText(), kBackupOk);
    // Yes replaces it with a real backup of over 1000 bytes.
    QVERIFY(QFileInfo(file).size() > 1000);

    // cancelling the save dialog is said in words too
    m_dialogs->clear();
    // An empty name is how the scripted save dialog is cancelled.
    m_dialogs->fileNames << QString();
    Ztbf(*m_dm);
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("账套数据备份已取消。")});
}

void tst_ZangTaoBeiFen::backupFailureShownInWords()
{
    // The target folder does not exist, so the service fails.
    const QString file = m_out + QStringLiteral("no/such/folder/x.KvBak");
    m_dialogs->fileNames << file;
    Ztbf(*m_dm);
    // Only one dialog, the failure, with a reason after its fixed prefix; no file is created and
    // the failure is logged with this code.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY2(m_dialogs->lastText().startsWith(QStringLiteral("账套数据备份失败！错误信息如下:\n")),
             qPrintable(m_dialogs->lastText()));
    QVERIFY(m_dialogs->lastText().size() > QStringLiteral("账套数据备份失败！错误信息如下:\n").size());
    QVERIFY(!QFileInfo::exists(file));
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QLatin1String("201110280827")));
    // the account set is still in use
    QCOMPARE(rows(QStringLiteral("select count(*) from wldwzl")), QStringList{QStringLiteral("2")});
}

void tst_ZangTaoBeiFen::malformedBackupLeavesDatabase()
{
    // Built from the first third of a real backup.
    const QString file = m_out + QStringLiteral("broken.KvBak");
    {
        // the start of a real backup, cut off: the service starts and then fails
        const QString good = backupNow(QStringLiteral("whole.KvBak"));
        // The inner scope closes both files, flushing the cut copy before the restore reads it.
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 3));
    }
    // Console input that never answers: on the cut-off file the engine asks for the
    // next volume there, and the restore must not wait for it.
    int fds[2];
    // stdin becomes the read end of a pipe whose write end stays open until the guard closes it,
    // so a read from the console blocks instead of seeing end of file.
    QVERIFY(::pipe(fds) == 0);
    QVERIFY(::dup2(fds[0], STDIN_FILENO) == STDIN_FILENO);
    ::close(fds[0]);
    const auto closeWriter = qScopeGuard([&] { ::close(fds[1]); });

    // Two inputs: the null QByteArray selects the cut-off backup as it is, the other is written as
    // a short text file.
    for (const QByteArray &content : {QByteArray(), QByteArray("this is no backup\n")}) {
        const QString name = content.isNull() ? file : m_out + QStringLiteral("text.KvBak");
        if (!content.isNull()) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        m_dialogs->clear();
        m_dialogs->answers << Answer::Yes << Answer::Yes;
        m_dialogs->fileNames << name;
        QSignalSpy closing(m_dm.get(), &TDm1::closeRequested);
        ZtHf(*m_dm);
        // Three dialogs: the two questions, then the failure.
        QCOMPARE(m_dialogs->shown.size(), 3);
        QVERIFY2(m_dialogs->lastText().startsWith(
                     QStringLiteral("账套数据恢复失败，原账套数据没有改动！错误信息如下:\n")),
                 qPrintable(m_dialogs->lastText()));
        // No close request, and CloseConfirm is still set.
        QCOMPARE(closing.count(), 0);
        QVERIFY(CloseConfirm);
        // still connected and readable, the rows as they were
        QVERIFY(m_dm->SqlCon1().isOpen());
        QCOMPARE(rows(QStringLiteral("select count(*) from wldwzl")), QStringList{QStringLiteral("2")});
        QVERIFY(!QFileInfo::exists(ZtInfo.Path + QStringLiteral("data.mdb.restoring")));
    }
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QLatin1String("201110280852")));
}

void tst_ZangTaoBeiFen::backupOfOtherDatabaseRefused()
{
    // a good backup, but of the installation's list of account sets
    const QString file = m_out + QStringLiteral("main.KvBak");
    QString error;
    // Backs up mainDb with no progress callback: a valid backup, but not of an account set.
    QVERIFY2(FbServiceBackup(m_install->mainDb(), file, {}, &error), qPrintable(error));
    m_dialogs->answers << Answer::Yes << Answer::Yes;
    m_dialogs->fileNames << file;
    ZtHf(*m_dm);
    QVERIFY2(m_dialogs->lastText().contains(QStringLiteral("备份文件中没有账套数据。")),
             qPrintable(m_dialogs->lastText()));
    // The note seeded in init is still there: count 1.
    QCOMPARE(rows(QStringLiteral("select count(*) from shdzb")), QStringList{QStringLiteral("1")});
}

void tst_ZangTaoBeiFen::refusedRestoreChangesNothing_data()
{
    // Per row: answers to the questions, names for the open dialog, and the exact dialog texts
    // expected.
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("texts");
    const QString first = QStringLiteral("此操作将会完全覆盖所选择的账套数据库，此操作不可挽回，请谨慎操作！");
    const QString cancelled = QStringLiteral("账套数据恢复已取消，原账套数据没有改动。");
    QTest::newRow("first question No") << QList<Answer>{Answer::No} << QStringList{}
                                       << QStringList{first, cancelled};
    // An empty name cancels the open dialog.
    QTest::newRow("open dialog cancelled") << QList<Answer>{Answer::Yes} << QStringList{QString()}
                                           << QStringList{first, cancelled};
    QTest::newRow("file missing") << QList<Answer>{Answer::Yes} << QStringList{QStringLiteral("/nonexistent/x.KvBak")}
                                  << QStringList{first, QStringLiteral("备份文件不存在！")};
    // "@" is replaced by the test: in files with the good backup's path, in texts with
    // ZtInfo.Name.
    QTest::newRow("second question No") << QList<Answer>{Answer::Yes, Answer::No} << QStringList{QStringLiteral("@")}
                                        << QStringList{first, QStringLiteral("请再次确认，您要将要恢复的账套名为：@"),
                                                       cancelled};
}

void tst_ZangTaoBeiFen::refusedRestoreChangesNothing()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, files);
    QFETCH(QStringList, texts);
    // A backup named after the row, spaces turned to underscores, e.g. "first_question_No.KvBak";
    // shdzb is emptied afterwards, so any restore would bring its row back.
    const QString good = backupNow(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + QStringLiteral(".KvBak"));
    write(QStringLiteral("delete from shdzb"));
    m_dialogs->clear();
    for (Answer a : answers)
        m_dialogs->answers << a;
    for (const QString &f : files)
        m_dialogs->fileNames << (f == QLatin1String("@") ? good : f);
    for (QString &t : texts)
        t.replace(u'@', ZtInfo.Name);
    ZtHf(*m_dm);
    QCOMPARE(m_dialogs->texts(), texts);
    QVERIFY(CloseConfirm);
    // Count 0 shows no row restored anything.
    QCOMPARE(rows(QStringLiteral("select count(*) from shdzb")), QStringList{QStringLiteral("0")});
}

void tst_ZangTaoBeiFen::permissionsGateBackupAndRestore()
{
    // 300 characters of '1' with indexes 5 and 6 set to '0', the sixth and seventh flags as the
    // comments number them.
    QString qx(300, u'1');
    qx[5] = u'0';   // 6 数据备份
    qx[6] = u'0';   // 7 数据恢复
    // Applied to every employee, the logged-in one included.
    write(QStringLiteral("update ygzl set qx = '%1'").arg(qx));
    Ztbf(*m_dm);
    ZtHf(*m_dm);
    // Each refusal is the only dialog its call shows, with no file dialog asked.
    QCOMPARE(m_dialogs->texts(), (QStringList{QStringLiteral("当前用户没有“数据备份”权限！"),
                                              QStringLiteral("当前用户没有“数据恢复”权限！")}));
    // A refused call leaves the connection open.
    QVERIFY(m_dm->SqlCon1().isOpen());
}

QTEST_MAIN(tst_ZangTaoBeiFen)
#include "tst_ZangTaoBeiFen.moc"

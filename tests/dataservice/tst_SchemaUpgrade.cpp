// Databases made by earlier builds: recognised by what they hold, upgraded by the same
// steps the build makes the templates from, with every record kept, the kept counts
// and totals equal to plain aggregates of the notes and lines, and the metadata of a
// new account set; a newer or unknown database is refused and a failing step leaves
// the file as it was.
#include "DbFileUpgrade.h"
#include "FbConnection.h"
#include "OldSchemaFixture.h"
#include "SchemaUpgrade.h"
#include "TestInstall.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <cmath>

namespace {

// Renders each row as its cells joined by '|', nulls as "<null>" and doubles with four decimals,
// so results computed in different ways compare as text. A failing statement gives a single
// "ERROR" line instead of aborting, and the comparison then shows the message.
QStringList rowsOf(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        out << QStringLiteral("ERROR ") + sqlErrorText(q.lastError());
        return out;
    }
    const int columns = q.record().count();   // the driver reads the catalogue at every call
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns; ++i) {
            const QVariant v = q.value(i);
            cells << (v.isNull()                            ? QStringLiteral("<null>")
                          : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4)
                                                            : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

// Every record of the tables an account set's user enters, in key order.
const QList<QPair<QString, QString>> kBaseTables = {
    {"wldwfl", "lbbh"}, {"ygfl", "lbbh"}, {"spfl", "lbbh"},     {"wldwzl", "id"}, {"ygzl", "id"},
    {"spzl", "id"},     {"shdzb", "lsh"}, {"shdcb", "lsh, xh"}, {"bhgz", "stm"},  {"xtsz", "gsm"},
};

// Reads every kBaseTables table in key order. If the file cannot be opened, the map holds only an
// "open" entry with the error, so it differs from any good snapshot.
QMap<QString, QStringList> snapshot(const QString &dbPath)
{
    FbConnection con;
    QMap<QString, QStringList> out;
    if (!con.open(dbPath)) {
        out.insert(QStringLiteral("open"), {con.errorText()});
        return out;
    }
    for (const auto &[table, key] : kBaseTables)
        out.insert(table, rowsOf(con.database(), QStringLiteral("select * from %1 order by %2").arg(table, key)));
    return out;
}

// What a file holds: every record and the metadata. (Its bytes are no measure: even
// reading a database moves the transaction counters of its header.)
QMap<QString, QStringList> contentOf(const QString &dbPath)
{
    // Adds the metadata text together with its error under "metadata", so a failed extraction also
    // shows in a comparison.
    QMap<QString, QStringList> content = snapshot(dbPath);
    QString error;
    content.insert(QStringLiteral("metadata"), {ExtractMetadata(dbPath, &error), error});
    return content;
}

// The band an amount is counted in, worked out here from its rule: the first two
// significant digits of the amount in tenths, rounded down; none for amounts of ten
// trillion and more.
std::optional<qint64> bandTenths(qint64 tenThousandths)
{
    // The limit is ten trillion in ten-thousandths (10^17), which fits in a qint64.
    if (std::llabs(tenThousandths) >= 10000000000000LL * 10000)
        return std::nullopt;
    // Integer division truncates toward zero, so a negative amount is rounded away from zero
    // first. For example, -1234500 (-123.45) gives -(1235499 / 1000) = -1235, that is -123.5.
    qint64 t = tenThousandths >= 0 ? tenThousandths / 1000 : -((-tenThousandths + 999) / 1000);   // floor(x * 10)
    // st grows until |t| / st has two digits. For t = 12345, st ends at 1000, m = 345 and the band
    // is 12000 (1200.0 in tenths).
    qint64 st = 1;
    while (std::llabs(t) >= st * 100)
        st *= 10;
    const qint64 m = t % st;
    // C++ % keeps the sign of t. For t = -1235, st = 100 and m = -35, so the result is -1235 + 35
    // - 100 = -1300, rounded down to -130.0.
    return t - m - (m < 0 ? st : 0);
}

// The kept counts and totals against plain aggregates of the notes and lines, read
// through the views the windows use.
void checkKeptTotals(const QString &dbPath)
{
    FbConnection con;
    QVERIFY2(con.open(dbPath), qPrintable(con.errorText()));
    const QSqlDatabase db = con.database();

    // Kept counts per month and lsh prefix against counts of the notes themselves, where a missing
    // date counts as month 0. The having clause drops kept groups whose counts went back to zero,
    // which plain aggregates never produce.
    QCOMPARE(rowsOf(db,
                    QStringLiteral("select ny, lr, sum(sl), sum(shsl), sum(wshsl), sum(jqsl), sum(shjqsl), "
                                   "sum(wshjqsl) from shdzbjs group by ny, lr having sum(sl) <> 0 order by ny, lr")),
             rowsOf(db,
                    QStringLiteral("select coalesce(extract(year from ywrq) * 100 + extract(month from ywrq), 0), "
                                   "left(lsh, 8), count(*), sum(iif(ysh = 1, 1, 0)), sum(iif(ysh = 0, 1, 0)), "
                                   "sum(yjq), sum(iif(ysh = 1, yjq, 0)), sum(iif(ysh = 0, yjq, 0)) "
                                   "from shdzbst group by 1, 2 order by 1, 2")));

    QMap<qint64, int> bands;
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select cast(djje as varchar(30)) from shdzb where djje is not null")));
    while (q.next()) {
        // the exact amount, from its text "-123.4500"
        const QString text = q.value(0).toString();
        // The integer part is parsed without its sign and the sign is taken from the text, so
        // "-0.5000" keeps its sign even though its integer part reads as 0.
        const qint64 units = text.section(u'.', 0, 0).remove(u'-').toLongLong() * 10000
            + text.section(u'.', 1, 1).leftJustified(4, u'0').toLongLong();
        if (const auto band = bandTenths(text.startsWith(u'-') ? -units : units))
            ++bands[*band];
    }
    QStringList expected;
    // Each expected row is formatted as rowsOf formats a double band: tenths divided by 10 with
    // four decimals, then the count.
    for (auto it = bands.cbegin(); it != bands.cend(); ++it)
        expected << QStringLiteral("%1|%2").arg(QString::number(double(it.key()) / 10, 'f', 4)).arg(it.value());
    QCOMPARE(rowsOf(db, QStringLiteral("select qj, sum(sl) from shdzbje group by qj having sum(sl) <> 0 order by qj")),
             expected);

    // Per-note line counts and sums against a left join, so a note without lines must show 0 lines
    // and zero sums.
    QCOMPARE(rowsOf(db, QStringLiteral("select lsh, ywrq, wldw, jsr, yx, hs, sl, je from shdmxhz order by lsh")),
             rowsOf(db,
                    QStringLiteral("select z.lsh, z.ywrq, z.wldw, z.jsr, z.yx, count(m.xh), "
                                   "coalesce(sum(m.sl), 0), coalesce(sum(m.je), 0) "
                                   "from shdzb z left join shdmxst m on m.lsh = z.lsh "
                                   "group by 1, 2, 3, 4, 5 order by 1")));

    // the lines' prices in the order of the last price
    QCOMPARE(rowsOf(db, QStringLiteral("select lsh, xh, spmc, xhgg, wldw, ywrq, dj from shdjg order by lsh, xh")),
             rowsOf(db,
                    QStringLiteral("select c.lsh, c.xh, c.spmc, c.xhgg, z.wldw, z.ywrq, c.dj from shdcb c "
                                   "join shdzb z on z.lsh = c.lsh order by 1, 2")));

    // The procedure runs before the statistics view is read. The view is then compared per first
    // day of the month, name and model against lines with yx = 1 and a date.
    QVERIFY(q.exec(QStringLiteral("execute procedure shdtjsp_hb")));
    QCOMPARE(rowsOf(db,
                    QStringLiteral("select ywrq, spmc, xhgg, sum(hs), sum(sl), sum(je) from shdtjspst "
                                   "group by 1, 2, 3 having sum(hs) <> 0 order by 1, 2, 3")),
             rowsOf(db,
                    QStringLiteral("select dateadd(1 - extract(day from ywrq) day to ywrq), spmc, xhgg, count(*), "
                                   "sum(sl), sum(je) from shdmxst where yx = 1 and ywrq is not null "
                                   "group by 1, 2, 3 order by 1, 2, 3")));
}

}   // namespace

// Tests that build database files inside one install. m_n numbers the files so every test and data
// row works on a file of its own.
class tst_SchemaUpgrade : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstall> m_install;
    int m_n = 0;

    // Gives a fresh file per call, such as old_1.mdb and then old_2.mdb, directly under the
    // install path.
    QString path(const QString &name) { return m_install->path() + QStringLiteral("%1_%2.mdb").arg(name).arg(++m_n); }

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    }
    void cleanupTestCase() { m_install.reset(); }

    void scriptSplitting_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // Leading comments are dropped, COMMIT produces no statement, and the terminator is not
        // part of a statement.
        QTest::newRow("comments before, COMMIT dropped")
            << "-- a; comment\n/* and; another */\nCREATE TABLE t (a INTEGER);\nCOMMIT;\n"
            << QStringList{"CREATE TABLE t (a INTEGER)"};
        // Semicolons inside single quotes (including doubled quotes), inside double-quoted names
        // and inside a line comment do not end a statement; a trailing comment stays in the
        // statement's text.
        QTest::newRow("terminators in quotes and comments")
            << "INSERT INTO t VALUES ('a;b', 'it''s;');\nSELECT \"x;y\" FROM t -- ; here\n;"
            << QStringList{"INSERT INTO t VALUES ('a;b', 'it''s;')", "SELECT \"x;y\" FROM t -- ; here"};
        // SET TERM changes the terminator so the semicolons of the procedure body stay inside it;
        // the SET TERM lines produce no statements.
        QTest::newRow("SET TERM")
            << "SET TERM ^ ;\nCREATE PROCEDURE p AS\nBEGIN\n  EXIT;\nEND^\nSET TERM ; ^\nDROP PROCEDURE p;"
            << QStringList{"CREATE PROCEDURE p AS\nBEGIN\n  EXIT;\nEND", "DROP PROCEDURE p"};
    }
    void scriptSplitting()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(SplitSqlScript(script), statements);
    }

    // The build's databases are at the version this program makes.
    void templatesAreNewest_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::newRow("main.mdb") << "data/main.mdb" << int(SchemaKind::Main);
        QTest::newRow("data.mdb") << "defzt/data.mdb" << int(SchemaKind::Data);
        QTest::newRow("dymb.mdb") << "defzt/dymb.mdb" << int(SchemaKind::Dymb);
    }
    void templatesAreNewest()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        const SchemaState state = ReadSchemaState(m_install->path() + file, SchemaKind(kind));
        QVERIFY2(state.read, qPrintable(state.error));
        QVERIFY(state.versioned);
        QCOMPARE(state.version, NewestSchemaVersion(SchemaKind(kind)));
        // A lower bound on the data schema's version, checked whatever the data row.
        QVERIFY(NewestSchemaVersion(SchemaKind::Data) >= 11);
    }

    void oldAccountSetUpgrades_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<int>("version");
        // One row per earlier schema, each with the version it must be recognised as.
        for (const OldSchema &s : kOldDataSchemas)
            QTest::newRow(s.name) << QString::fromLatin1(s.file) << s.version;
    }
    void oldAccountSetUpgrades()
    {
        QFETCH(QString, schema);
        QFETCH(int, version);
        const QString db = path(QStringLiteral("old"));
        QString error;
        QVERIFY2(MakeOldSchemaDb(schema, QStringLiteral("books.sql"), db, &error), qPrintable(error));
        const auto before = snapshot(db);
        // books.sql fills 400 notes; the snapshot taken before the upgrade must come back
        // unchanged afterwards.
        QCOMPARE(before.value(QStringLiteral("shdzb")).size(), 400);

        const SchemaState state = ReadSchemaState(db, SchemaKind::Data);
        // The old file stores no version, yet its version is recognised from what it holds.
        QVERIFY(state.read && !state.versioned);
        QCOMPARE(state.version, version);

        QStringList progress;
        int last = -1;
        bool monotonic = true;
        // Progress in permille must never go down and must end at 1000, with more than 20 lines
        // reported along the way.
        const DbUpgradeReport report = UpgradeDbFile(db, SchemaKind::Data, [&](int permille, const QString &line) {
            monotonic = monotonic && permille >= last;
            last = permille;
            progress << line;
        });
        QVERIFY2(report.outcome == DbUpgradeOutcome::Upgraded, qPrintable(report.error));
        QCOMPARE(report.fromVersion, version);
        QCOMPARE(report.toVersion, NewestSchemaVersion(SchemaKind::Data));
        QVERIFY(monotonic);
        QCOMPARE(last, 1000);
        QVERIFY(progress.size() > 20);
        QVERIFY(DbUpgradeMessage(report, QStringLiteral("账套数据库")).contains(report.backupFile));

        // the backup beside it, for the user only; nothing else left behind
        QVERIFY(QFileInfo(report.backupFile).isFile());
        QCOMPARE(QFileInfo(report.backupFile).path(), QFileInfo(db).path());
        // 0x0077 covers the group and other bits of QFileDevice::Permissions; neither the backup
        // nor the upgraded file may have any of them.
        QCOMPARE(QFile::permissions(report.backupFile) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(db) & 0x0077, QFileDevice::Permissions());
        QVERIFY(!QFileInfo::exists(DbUpgradeTempPath(db)));
        QVERIFY(!QFileInfo::exists(DbUpgradeRecordPath(db)));

        QCOMPARE(snapshot(db), before);
        checkKeptTotals(db);
        // Stops here when the totals already differ, since the checks below start from them.
        if (QTest::currentTestFailed())
            return;

        // the triggers keep them from here on
        {
            FbConnection con;
            QVERIFY(con.open(db));
            QSqlQuery q(con.database());
            // Changes of each kind the kept totals follow: a deleted note, a moved date with ysh
            // flipped, changed amounts, lines and prices, a renamed lsh and another partner.
            for (const char *sql :
                 {"delete from shdzb where lsh = (select min(lsh) from shdzb where yx = 1)",
                  "update shdzb set ywrq = dateadd(40 day to ywrq), ysh = 1 - ysh where djbh = 'No-000014'",
                  "update shdzb set yjje = djje where djbh = 'No-000016'",
                  "update shdcb set sl = sl + 1, je = je + 10 where lsh = (select lsh from shdzb where djbh = "
                  "'No-000022')",
                  "insert into shdcb (lsh, xh, spmc, xhgg, sl, je) select lsh, 99, '商品01', '型号0-1', 2, 30 from "
                  "shdzb where djbh = 'No-000023'",
                  "update shdcb set dj = dj + 1 where lsh = (select lsh from shdzb where djbh = 'No-000024')",
                  "update shdzb set lsh = lsh || 'X', ywrq = dateadd(3 day to ywrq) where djbh = 'No-000025'",
                  "update shdzb set wldw = (select max(dwmc) from wldwzl) where djbh = 'No-000026'"})
                QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(sqlErrorText(q.lastError())));
        }
        checkKeptTotals(db);

        QString metaError;
        const QString upgraded = ExtractMetadata(db, &metaError);
        const QString fresh = ExtractMetadata(m_install->templateDataDb(), &metaError);
        QVERIFY2(!fresh.isEmpty(), qPrintable(metaError));
        // After the upgrade and the changes, the file's metadata must equal that of a fresh
        // account-set template.
        QCOMPARE(upgraded, fresh);
    }

    // main.mdb and dymb.mdb never changed before versions were kept: they get theirs.
    void oldListAndTemplateDatabasesUpgrade_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("templateFile");
        QTest::newRow("main.mdb") << "main_v1.sql" << int(SchemaKind::Main)
                                  << "INSERT INTO ztlb (ztm, ztdir, bz) VALUES ('甲公司', 'jia', '备注');"
                                  << "data/main.mdb";
        QTest::newRow("dymb.mdb") << "dymb_v1.sql" << int(SchemaKind::Dymb)
                                  << "INSERT INTO dymb (mblx, mbm, mb) VALUES ('ShdMb', '我的模板', x'3C3F786D6C3E');"
                                  << "defzt/dymb.mdb";
    }
    void oldListAndTemplateDatabasesUpgrade()
    {
        QFETCH(QString, schema);
        QFETCH(int, kind);
        QFETCH(QString, fill);
        QFETCH(QString, templateFile);
        const QString db = path(QStringLiteral("small"));
        const QString fillFile = m_install->path() + QStringLiteral("fill.sql");
        {
            QFile f(fillFile);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(fill.toUtf8());
        }
        QString error;
        QVERIFY2(MakeOldSchemaDb(schema, fillFile, db, &error), qPrintable(error));
        // The table that the fill statement wrote its single row into.
        const QString table = kind == int(SchemaKind::Main) ? QStringLiteral("ztlb") : QStringLiteral("dymb");
        // Opens its own connection at every call; when the file cannot be opened it returns the
        // error text, so the comparison fails.
        auto rows = [&] {
            FbConnection con;
            return con.open(db)
                ? rowsOf(con.database(), QStringLiteral("select * from ") + table + QStringLiteral(" order by 1, 2"))
                : QStringList{con.errorText()};
        };
        const QStringList before = rows();
        QCOMPARE(before.size(), 1);

        // An empty progress callback is accepted.
        const DbUpgradeReport report = UpgradeDbFile(db, SchemaKind(kind), {});
        QVERIFY2(report.outcome == DbUpgradeOutcome::Upgraded, qPrintable(report.error));
        QCOMPARE(report.fromVersion, 1);
        QCOMPARE(rows(), before);
        QString metaError;
        QCOMPARE(ExtractMetadata(db, &metaError), ExtractMetadata(m_install->path() + templateFile, &metaError));
        // and the next open has nothing to do or say
        const DbUpgradeReport again = UpgradeDbFile(db, SchemaKind(kind), {});
        QVERIFY(again.outcome == DbUpgradeOutcome::UpToDate);
        QVERIFY(DbUpgradeMessage(again, QStringLiteral("账套列表数据库")).isEmpty());
    }

    // Refusals: nothing is written, the file holds what it held.
    void refusedDatabasesStayAsTheyAre_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        // Raising the stored version past the newest gives NewerThanProgram; dropping the version
        // table and an index gives Unrecognised.
        QTest::newRow("newer than the program")
            << "update sjkbb set bbh = bbh + 1" << int(DbUpgradeOutcome::NewerThanProgram) << "较新版本的软件";
        QTest::newRow("objects of no version")
            << "drop table sjkbb; drop index IX_SHDZB_DJBH_DESC" << int(DbUpgradeOutcome::Unrecognised) << "无法识别";
    }
    void refusedDatabasesStayAsTheyAre()
    {
        QFETCH(QString, change);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        const QString db = m_install->copyTemplateDataDb(QStringLiteral("refused%1.mdb").arg(++m_n));
        {
            FbConnection con;
            QVERIFY(con.open(db));
            // The change text is split on "; " and each statement runs in a query of its own.
            for (const QString &sql : change.split(QStringLiteral("; "))) {
                QSqlQuery q(con.database());
                QVERIFY2(q.exec(sql), qPrintable(sqlErrorText(q.lastError())));
            }
        }
        const auto before = contentOf(db);
        const DbUpgradeReport report = UpgradeDbFile(db, SchemaKind::Data, {});
        QCOMPARE(int(report.outcome), outcome);
        QVERIFY(!report.canOpen());
        QVERIFY(DbUpgradeMessage(report, QStringLiteral("账套数据库")).contains(message));
        QCOMPARE(contentOf(db), before);
        QVERIFY(report.backupFile.isEmpty());
        // No file matching *.upgrad* may be left in the database's directory.
        QCOMPARE(QDir(QFileInfo(db).path()).entryList({QStringLiteral("*.upgrad*")}, QDir::Files), QStringList());
    }

    // A step that fails (here an object of the step's name made by hand) leaves the
    // file exactly as it was, says which step failed, and keeps the backup made first.
    void failingStepLeavesTheFileAsItWas()
    {
        const QString db = path(QStringLiteral("failing"));
        QString error;
        // A version 7 file. The procedure made below takes a name that step 0008 uses, so that
        // step fails.
        QVERIFY2(MakeOldSchemaDb(QStringLiteral("data_v7_ad633a8.sql"), QStringLiteral("books.sql"), db, &error),
                 qPrintable(error));
        {
            FbConnection con;
            QVERIFY(con.open(db));
            QSqlQuery q(con.database());
            QVERIFY(q.exec(QStringLiteral("create procedure shdtjsp_add as begin exit; end")));
        }
        const auto before = contentOf(db);
        const DbUpgradeReport report = UpgradeDbFile(db, SchemaKind::Data, {});
        QVERIFY(report.outcome == DbUpgradeOutcome::Failed);
        QCOMPARE(contentOf(db), before);
        const QString message = DbUpgradeMessage(report, QStringLiteral("账套数据库"));
        QVERIFY2(message.contains(QStringLiteral("0008_statistics_totals.sql")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("没有任何改动")));
        QVERIFY(QFileInfo(report.backupFile).isFile());
        QVERIFY(!QFileInfo::exists(DbUpgradeTempPath(db)));
        QVERIFY(!QFileInfo::exists(DbUpgradeRecordPath(db)));
        // After the failed step the file still reads as version 7.
        QCOMPARE(ReadSchemaState(db, SchemaKind::Data).version, 7);
    }
};

QTEST_GUILESS_MAIN(tst_SchemaUpgrade)
#include "tst_SchemaUpgrade.moc"

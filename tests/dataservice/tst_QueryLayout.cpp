// Result layouts are remembered per connection and statement (paging left out) and
// forgotten when the connection closes.
#include "FbConnection.h"
#include "KvClasses.h"
#include "TestInstall.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

class tst_QueryLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesShareTheLayout();
    void layoutAsTheDriverDescribesIt_data();
    void layoutAsTheDriverDescribesIt();
    void reopenedConnectionSeesTheNewLayout();

private:
    // Lower-cases the column names so the checks do not depend on identifier case.
    static QStringList columns(const MemTable &t)
    {
        QStringList out;
        for (int c = 0; c < t.columnCount(); ++c)
            out << t.column(c).name.toLower();
        return out;
    }
    // Made in initTestCase and kept for every test; each test copies its own database file from
    // it.
    std::unique_ptr<TestInstall> m_install;
};

void tst_QueryLayout::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_QueryLayout::pagesShareTheLayout()
{
    FbConnection con;
    QVERIFY(con.open(m_install->copyTemplateDataDb(QStringLiteral("a.mdb"))));
    QSqlQuery q(con.database());
    QVERIFY(q.exec(QStringLiteral("insert into bhgz (stm, qz, bhw) values ('X', 'X-', '4204')")));
    TMyDataSet ds(con.database());
    // The two statements differ only in the paging clause and its case, so they share one
    // remembered layout.
    for (const char *sql : {"select stm, qz, bhw from bhgz order by stm rows 1 to 1",
                            "select stm, qz, bhw from bhgz order by stm ROWS 2 to 2"}) {
        ds.Close();
        ds.setCommandText(QString::fromLatin1(sql));
        QVERIFY(ds.Open());
        QCOMPARE(columns(ds.Cds()), (QStringList{"stm", "qz", "bhw"}));
        QCOMPARE(ds.RecordCount(), 1);
    }
    ds.Close();
    // A third run of the second page must read its rows afresh: the value is 'X', not a row of an
    // earlier page.
    ds.setCommandText(QStringLiteral("select stm, qz, bhw from bhgz order by stm rows 2 to 2"));
    QVERIFY(ds.Open());
    QCOMPARE(ds.Cds().value(0, 0).toString(), QStringLiteral("X"));
}

void tst_QueryLayout::layoutAsTheDriverDescribesIt_data()
{
    QTest::addColumn<QString>("sql");
    // Covers table columns, a view, computed and aliased expressions, and a join that includes a
    // blob.
    QTest::newRow("table columns") << "select lsh, djbh, djje, yjje, ywrq, lrsj, ysh, bz from shdzb";
    QTest::newRow("a view's columns") << "select * from shdzbst";
    QTest::newRow("computed and aliased") << "select sum(djje) as ze, count(*) n, max(ywrq) d, 'ab' as t from shdzb";
    QTest::newRow("lines and blobs") << "select c.lsh, c.dj, c.sl, c.je, m.mb from shdcb c, dymb m";
}

// The layout is read from the statement's own description (no catalogue query per
// numeric column, a round trip each on a server): the same columns, types, sizes and
// decimals as from the driver's record().
void tst_QueryLayout::layoutAsTheDriverDescribesIt()
{
    QFETCH(QString, sql);
    FbConnection con;
    QVERIFY(con.open(m_install->copyTemplateDataDb(QStringLiteral("d.mdb"))));
    QSqlQuery driver(con.database());
    QVERIFY2(driver.exec(sql), qPrintable(driver.lastError().text()));
    const QSqlRecord rec = driver.record();
    QSqlQuery q(con.database());
    // The driver query above supplies record() for reference; this forward-only query is what
    // fetchQueryResult reads.
    q.setForwardOnly(true);
    QVERIFY(q.exec(sql));
    MemTable ours;
    QVERIFY(fetchQueryResult(q, &ours));
    QCOMPARE(ours.columnCount(), rec.count());
    for (int c = 0; c < rec.count(); ++c) {
        const QSqlField f = rec.field(c);
        const MemColumn &col = ours.column(c);
        QCOMPARE(col.name, f.name());
        // Clearing the low bit makes a column's code the same whether or not the column may be
        // null. With a positive precision the first three codes must give Fixed, and the last two
        // codes must give String.
        const int type = f.typeID() & ~1;
        if (f.precision() > 0 && (type == 500 || type == 496 || type == 580)) {
            QCOMPARE(col.type, FieldType::Fixed);
            QCOMPARE(col.size, f.length());   // the declared precision, as the driver looks it up
            QCOMPARE(col.decimals, f.precision());
        } else if (type == 448 || type == 452) {
            QCOMPARE(col.type, FieldType::String);
            // A length that divides by four is taken as bytes of a four-bytes-per-character set
            // and turned into characters; any other length is compared as it is.
            QCOMPARE(col.size, f.length() % 4 == 0 ? f.length() / 4 : f.length());
        }
    }
}

// The same statement runs against two files whose xtsz layouts differ. Reopening one FbConnection
// on the second file must not reuse the layout remembered for the first.
void tst_QueryLayout::reopenedConnectionSeesTheNewLayout()
{
    const QString first = m_install->copyTemplateDataDb(QStringLiteral("b.mdb"));
    const QString second = m_install->copyTemplateDataDb(QStringLiteral("c.mdb"));
    {
        FbConnection alter;
        QVERIFY(alter.open(second));
        QSqlQuery q(alter.database());
        QVERIFY(q.exec(QStringLiteral("alter table xtsz drop gsdz")));
        QVERIFY(q.exec(QStringLiteral("alter table xtsz add extra numeric(18,4)")));
    }
    FbConnection con;
    const QString sql = QStringLiteral("select * from xtsz");
    QVERIFY(con.open(first));
    TMyDataSet ds(con.database());
    ds.setCommandText(sql);
    QVERIFY(ds.Open());
    QVERIFY(columns(ds.Cds()).contains(QStringLiteral("gsdz")));

    // open on an already open connection object switches it to the other file.
    QVERIFY(con.open(second));   // same connection object, another file
    TMyDataSet again(con.database());
    again.setCommandText(sql);
    QVERIFY(again.Open());
    QVERIFY(!columns(again.Cds()).contains(QStringLiteral("gsdz")));
    QVERIFY(columns(again.Cds()).contains(QStringLiteral("extra")));
    // The added numeric(18,4) column comes back as Fixed, so the layout was read from the second
    // file's statement.
    QCOMPARE(again.Cds().column(again.Cds().indexOf(QStringLiteral("extra"))).type, FieldType::Fixed);
}

QTEST_MAIN(tst_QueryLayout)
#include "tst_QueryLayout.moc"

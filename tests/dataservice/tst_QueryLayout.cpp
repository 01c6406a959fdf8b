// Result layouts are remembered per connection and statement (paging left out) and
// forgotten when the connection closes.
#include "FbConnection.h"
#include "KvClasses.h"
#include "TestInstall.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

class tst_QueryLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesShareTheLayout();
    void reopenedConnectionSeesTheNewLayout();

private:
    static QStringList columns(const MemTable &t)
    {
        QStringList out;
        for (int c = 0; c < t.columnCount(); ++c)
            out << t.column(c).name.toLower();
        return out;
    }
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
    for (const char *sql : {"select stm, qz, bhw from bhgz order by stm rows 1 to 1",
                            "select stm, qz, bhw from bhgz order by stm ROWS 2 to 2"}) {
        ds.Close();
        ds.setCommandText(QString::fromLatin1(sql));
        QVERIFY(ds.Open());
        QCOMPARE(columns(ds.Cds()), (QStringList{"stm", "qz", "bhw"}));
        QCOMPARE(ds.RecordCount(), 1);
    }
    ds.Close();
    ds.setCommandText(QStringLiteral("select stm, qz, bhw from bhgz order by stm rows 2 to 2"));
    QVERIFY(ds.Open());
    QCOMPARE(ds.Cds().value(0, 0).toString(), QStringLiteral("X"));
}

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

    QVERIFY(con.open(second));   // same connection object, another file
    TMyDataSet again(con.database());
    again.setCommandText(sql);
    QVERIFY(again.Open());
    QVERIFY(!columns(again.Cds()).contains(QStringLiteral("gsdz")));
    QVERIFY(columns(again.Cds()).contains(QStringLiteral("extra")));
    QCOMPARE(again.Cds().column(again.Cds().indexOf(QStringLiteral("extra"))).type, FieldType::Fixed);
}

QTEST_MAIN(tst_QueryLayout)
#include "tst_QueryLayout.moc"

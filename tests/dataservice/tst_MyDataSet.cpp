// The query wrapper and the connection helpers on a real Firebird database.
#include "DataPacket.h"
#include "FbConnection.h"
#include "KvClasses.h"
#include "PacketFixtures.h"
#include "TestInstall.h"

#include <QSqlQuery>
#include <QTest>

// Tests of TMyDataSet, FbConnection and classifyDbError that share one database file. initTestCase
// copies it and fills t_all, and each later test reads those four rows, so a test that adds or
// removes t_all rows changes what the others expect.
class tst_MyDataSet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsEveryTypeExactly();
    void packetOfDatabaseResultRoundTrips();
    void failedOpenReportsAndEmpties();
    void statementWithoutRows();
    void closeThenOpenRunsAFreshQuery();
    void openMissingFileFails();
    void classifiesDatabaseErrors_data();
    void classifiesDatabaseErrors();

private:
    // Runs SQL straight through QSqlQuery on the shared connection, without TMyDataSet. It returns
    // whether the statement succeeded and fills error with sqlErrorText only when a pointer is
    // given.
    bool exec(const QString &sql, QString *error = nullptr);

    // Declared before m_con, so the install is built before the connection and destroyed after it.
    TestInstall m_install;
    FbConnection m_con;
};

bool tst_MyDataSet::exec(const QString &sql, QString *error)
{
    QSqlQuery q(m_con.database());
    const bool ok = q.exec(sql);
    if (!ok && error)
        *error = sqlErrorText(q.lastError());
    return ok;
}

void tst_MyDataSet::initTestCase()
{
    QVERIFY2(m_install.isValid(), qPrintable(m_install.errorText()));
    // The tests work on a copy named work.mdb; an empty path from the copy fails the whole test
    // case.
    const QString db = m_install.copyTemplateDataDb(QStringLiteral("work.mdb"));
    QVERIFY(!db.isEmpty());
    QVERIFY2(m_con.open(db), qPrintable(m_con.errorText()));
    QString error;
    // One column per field type the wrapper maps. Row 1 holds ordinary values, row 2 only the key
    // so every other column is null, row 3 the extremes and empty values, and row 4 the smallest
    // fixed-point step.
    QVERIFY2(exec(QStringLiteral(
                 "create table t_all (id integer not null primary key, s varchar(20), si smallint, "
                 "i integer, bi bigint, je numeric(18,4), r double precision, d date, t time, "
                 "ts timestamp, memo blob sub_type text, bin blob sub_type 0, c char(4))"), &error),
             qPrintable(error));
    // 9007199254740993 is 2^53 + 1, which no double holds exactly, so it shows the bigint is not
    // read through a double. The text mixes quotes and '<&>' for the packet round trip, and the
    // memo joins CR and LF with ascii_char. The binary value starts with a zero byte.
    QVERIFY2(exec(QStringLiteral(
                 "insert into t_all values (1, '中文\"x''y<&>', 1, 2, 9007199254740993, 12345.6789, 0.1, "
                 "'2024-01-02', '13:14:15.1234', '2024-01-02 13:14:15.678', '备注' || ascii_char(13) || "
                 "ascii_char(10) || 'line2', x'00ff10', 'ab')"), &error), qPrintable(error));
    QVERIFY(exec(QStringLiteral("insert into t_all (id) values (2)")));
    QVERIFY(exec(QStringLiteral(
        "insert into t_all values (3, '', -32768, -2147483648, -9223372036854775808, -99999999999.9999, "
        "-1e300, '0001-01-01', '00:00:00', '9999-12-31 23:59:59.999', '', x'', '')")));
    // 0.0001 is one unit of numeric(18,4), read back as Currency::fromRaw(1).
    QVERIFY(exec(QStringLiteral("insert into t_all (id, je) values (4, 0.0001)")));
}

void tst_MyDataSet::readsEveryTypeExactly()
{
    TMyDataSet ds(m_con.database());
    ds.Close();
    ds.setCommandText(QStringLiteral("select * from t_all order by id"));
    QString error;
    QVERIFY2(ds.Open(&error), qPrintable(error));
    QCOMPARE(ds.RecordCount(), 4);

    const MemTable &t = ds.Cds();
    // Expected types in the column order of the create table: both varchar(20) and char(4) map to
    // String, and numeric(18,4) maps to Fixed.
    const QList<FieldType> types = {FieldType::Integer, FieldType::String, FieldType::SmallInt, FieldType::Integer,
                                    FieldType::BigInt, FieldType::Fixed, FieldType::Double, FieldType::Date,
                                    FieldType::Time, FieldType::DateTime, FieldType::TextBlob,
                                    FieldType::BinaryBlob, FieldType::String};
    QCOMPARE(t.columnCount(), types.size());
    for (int c = 0; c < types.size(); ++c)
        QCOMPARE(int(t.column(c).type), int(types[c]));
    // Unquoted identifiers come back upper case. size is the declared length of 20 characters and
    // decimals is the numeric scale.
    QCOMPARE(t.column(1).name, QStringLiteral("S"));
    QCOMPARE(t.column(1).size, 20);
    QCOMPARE(t.column(5).decimals, 4);

    ds.First();
    QCOMPARE(ds.FieldByName(QStringLiteral("s")).asString(), QStringLiteral("中文\"x'y<&>"));
    QCOMPARE(ds.FieldByName(QStringLiteral("si")).value(), QVariant(1));
    QCOMPARE(ds.FieldByName(QStringLiteral("bi")).value(), QVariant(Q_INT64_C(9007199254740993)));
    // 123456789 ten-thousandths is 12345.6789; the time's 1234 ten-thousandths come back as 123
    // ms.
    QCOMPARE(ds.FieldByName(QStringLiteral("je")).asCurrency(), Currency::fromRaw(123456789));
    QCOMPARE(ds.FieldByName(QStringLiteral("r")).asFloat(), 0.1);
    QCOMPARE(ds.FieldByName(QStringLiteral("d")).value(), QVariant(QDate(2024, 1, 2)));
    QCOMPARE(ds.FieldByName(QStringLiteral("t")).value(), QVariant(QTime(13, 14, 15, 123)));
    QCOMPARE(ds.FieldByName(QStringLiteral("ts")).value(), QVariant(QDateTime(QDate(2024, 1, 2), QTime(13, 14, 15, 678))));
    QCOMPARE(ds.FieldByName(QStringLiteral("memo")).value(), QVariant(QStringLiteral("备注\r\nline2")));
    QCOMPARE(ds.FieldByName(QStringLiteral("bin")).value(), QVariant(QByteArray("\x00\xff\x10", 3)));
    QCOMPARE(ds.FieldByName(QStringLiteral("c")).asString(), QStringLiteral("ab  "));

    // With order by id, ID 2 is row index 1, so t.value(1, c) reads the all-null row directly;
    // every column but ID must be an invalid QVariant.
    QVERIFY(ds.Locate(QStringLiteral("ID"), 2));
    for (int c = 1; c < t.columnCount(); ++c)
        QVERIFY2(!t.value(1, c).isValid(), qPrintable(t.column(c).name));

    QVERIFY(ds.Locate(QStringLiteral("ID"), 3));
    // Row 3 tells an empty string apart from null, for both varchar and the text blob.
    QCOMPARE(ds.FieldByName(QStringLiteral("s")).value(), QVariant(QString()));   // empty, not null
    QVERIFY(!ds.FieldByName(QStringLiteral("s")).isNull());
    QCOMPARE(ds.FieldByName(QStringLiteral("bi")).asLargeInt(), std::numeric_limits<qlonglong>::min());
    // -99999999999.9999 times 10000 gives the raw value -999999999999999.
    QCOMPARE(ds.FieldByName(QStringLiteral("je")).asCurrency(), Currency::fromRaw(-999999999999999));
    QCOMPARE(ds.FieldByName(QStringLiteral("d")).value(), QVariant(QDate(1, 1, 1)));
    QVERIFY(!ds.FieldByName(QStringLiteral("memo")).isNull());

    QVERIFY(ds.Locate(QStringLiteral("ID"), 4));
    QCOMPARE(ds.FieldByName(QStringLiteral("je")).asCurrency(), Currency::fromRaw(1));
}

void tst_MyDataSet::packetOfDatabaseResultRoundTrips()
{
    TMyDataSet ds(m_con.database());
    ds.setCommandText(QStringLiteral("select * from t_all order by id"));
    QVERIFY(ds.Open());
    MemTable back;
    QString error;
    // Both the XML and the binary form of the packet must rebuild a table equal to the one the
    // query produced.
    QVERIFY2(DataPacket::fromXml(ds.XmlData(), &back, &error), qPrintable(error));
    fixtures::compareTables(back, ds.Cds());
    QVERIFY(DataPacket::fromBytes(ds.Data(), &back, &error));
    fixtures::compareTables(back, ds.Cds());

    TMyDataSet other(m_con.database());
    QVERIFY(other.setXmlData(ds.XmlData(), &error));
    QCOMPARE(other.RecordCount(), 4);
    // A malformed packet is refused with an error that starts with the packet-format message.
    QVERIFY(!other.setXmlData(QStringLiteral("<broken"), &error));
    QVERIFY(error.startsWith(QStringLiteral("数据包格式错误")));
    QCOMPARE(other.RecordCount(), 4);   // a refused packet leaves the contents
}

void tst_MyDataSet::failedOpenReportsAndEmpties()
{
    TMyDataSet ds(m_con.database());
    ds.setCommandText(QStringLiteral("select * from t_all"));
    QVERIFY(ds.Open());
    ds.setCommandText(QStringLiteral("select * from no_such_table"));
    QString error;
    QVERIFY(!ds.Open(&error));
    QVERIFY2(error.contains(QStringLiteral("NO_SUCH_TABLE")), qPrintable(error));
    QCOMPARE(ds.ErrorText(), error);
    QCOMPARE(ds.RecordCount(), 0);
    QCOMPARE(ds.Cds().columnCount(), 0);
    QVERIFY(!ds.Active());
    // The connection is still usable afterwards.
    ds.setCommandText(QStringLiteral("select count(*) as n from t_all"));
    QVERIFY(ds.Open());
    QCOMPARE(ds.FieldByName(QStringLiteral("N")).asInteger(), 4);
}

void tst_MyDataSet::statementWithoutRows()
{
    TMyDataSet ds(m_con.database());
    // A statement that returns no rows opens with no columns at all, while a select that matches
    // nothing still reports all 13 columns.
    ds.setCommandText(QStringLiteral("update t_all set i = i where id = -1"));
    QString error;
    QVERIFY2(ds.Open(&error), qPrintable(error));
    QCOMPARE(ds.RecordCount(), 0);
    QCOMPARE(ds.Cds().columnCount(), 0);
    ds.setCommandText(QStringLiteral("select * from t_all where id < 0"));
    QVERIFY(ds.Open());
    QCOMPARE(ds.RecordCount(), 0);
    QCOMPARE(ds.Cds().columnCount(), 13);
}

void tst_MyDataSet::closeThenOpenRunsAFreshQuery()
{
    TMyDataSet ds(m_con.database());
    MemTable replaced;
    replaced.addColumn(QStringLiteral("X"), FieldType::Integer);
    // The contents are replaced by a one-column packet. Close followed by Open must run the query
    // again instead of showing the replaced contents.
    ds.setXmlData(DataPacket::toXml(replaced));
    ds.Close();
    ds.setCommandText(QStringLiteral("select id from t_all order by id"));
    QVERIFY(ds.Open());
    QCOMPARE(ds.RecordCount(), 4);
    QCOMPARE(ds.Cds().column(0).name, QStringLiteral("ID"));
}

void tst_MyDataSet::openMissingFileFails()
{
    FbConnection con;
    // A path under the install directory that does not exist: open fails, sets an error text and
    // leaves the connection closed.
    QVERIFY(!con.open(m_install.path() + QStringLiteral("missing/none.mdb")));
    QVERIFY(!con.errorText().isEmpty());
    QVERIFY(!con.isOpen());
}

void tst_MyDataSet::classifiesDatabaseErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("kind");
    QTest::newRow("partner in an unknown category")
        << "insert into wldwzl (id, dwmc, lbbh) values ('k1', 'P1', 'no-such-category')" << int(DbErrorKind::ForeignKey);
    QTest::newRow("second partner of the same name")
        << "insert into wldwzl (id, dwmc) values ('k2', 'Partner A')" << int(DbErrorKind::UniqueKey);
    QTest::newRow("primary key twice")
        << "insert into wldwzl (id, dwmc) values ('ka', 'Other name')" << int(DbErrorKind::UniqueKey);
    QTest::newRow("deleting an operator")
        << "delete from ygzl where ygxm = 'Operator B'" << int(DbErrorKind::CtrlMemberCanNotDelete);
    QTest::newRow("syntax error") << "selec 1 from rdb$database" << int(DbErrorKind::Other);
}

void tst_MyDataSet::classifiesDatabaseErrors()
{
    QFETCH(QString, sql);
    QFETCH(int, kind);
    // The results are ignored: only the first data row's run creates these rows, and later runs
    // fail as duplicates, which still leaves the rows in place.
    exec(QStringLiteral("insert into wldwzl (id, dwmc) values ('ka', 'Partner A')"));
    exec(QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('kb', 'Operator B', 1)"));
    QString error;
    QVERIFY(!exec(sql, &error));
    // The kind is derived from the error text alone.
    QCOMPARE(int(classifyDbError(error)), kind);
}

QTEST_GUILESS_MAIN(tst_MyDataSet)
#include "tst_MyDataSet.moc"

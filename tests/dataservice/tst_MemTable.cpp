// The in-memory table: navigation, field access by name, locate, edits, appending,
// copy-on-write, and the table model over it.
#include "MemTable.h"
#include "MemTableModel.h"
#include "PacketFixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class tst_MemTable : public QObject {
    Q_OBJECT
private slots:
    void navigation();
    void fieldByNameIgnoresCase();
    void missingFieldIsReported();
    void locate_data();
    void locate();
    void locateLeavesCursorWhenNotFound();
    void editCoercesToColumnType_data();
    void editCoercesToColumnType();
    void insertAndDeleteRows();
    void addColumnToFilledTable();
    void appendTable();
    void copiesAreIndependent();
    void modelShowsRows();
    void modelEdits();
};

namespace {

// Builds four columns and four rows. Rows 0 and 3 differ only in the case of DWMC, and row 2's
// "Alphabet" starts with "Alpha" for the partial-key tests. Row 2 is null in QCYS and JLRQ, and
// QCYS is given as text, an int, null and a negative int.
MemTable partners()
{
    MemTable t;
    t.addColumn(QStringLiteral("ID"), FieldType::String, 20);
    t.addColumn(QStringLiteral("DWMC"), FieldType::String, 50);
    t.addColumn(QStringLiteral("QCYS"), FieldType::Fixed, 18, 4);
    t.addColumn(QStringLiteral("JLRQ"), FieldType::Date);
    t.appendRow({QStringLiteral("1"), QStringLiteral("Alpha 公司"), QStringLiteral("10.5"), QDate(2024, 1, 1)});
    t.appendRow({QStringLiteral("2"), QStringLiteral("beta 商行"), 0, QDate(2024, 1, 2)});
    t.appendRow({QStringLiteral("3"), QStringLiteral("Alphabet"), QVariant(), QVariant()});
    t.appendRow({QStringLiteral("4"), QStringLiteral("alpha 公司"), -3, QDate(2024, 1, 4)});
    return t;
}

} // namespace

void tst_MemTable::navigation()
{
    MemTable empty;
    empty.addColumn(QStringLiteral("A"), FieldType::Integer);
    // On a table with a column but no rows, first() leaves eof and bof both true and recNo at 0.
    // fieldByName then gives an invalid field.
    empty.first();
    QVERIFY(empty.eof());
    QVERIFY(empty.bof());
    QCOMPARE(empty.recNo(), 0);
    QVERIFY(!empty.fieldByName(QStringLiteral("A")).isValid());

    MemTable t = partners();
    QStringList seen;
    // The lowercase "id" also finds column ID, because name lookup ignores case.
    for (t.first(); !t.eof(); t.next())
        seen << t.fieldByName(QStringLiteral("id")).asString();
    QCOMPARE(seen, QStringList({"1", "2", "3", "4"}));
    // Past the end the cursor stays on the last row.
    QCOMPARE(t.recNo(), 4);
    t.prior();
    QCOMPARE(t.recNo(), 3);
    QVERIFY(!t.eof());
    t.first();
    // Going back from the first row sets bof but keeps the cursor on record 1.
    t.prior();
    QVERIFY(t.bof());
    QCOMPARE(t.recNo(), 1);
    t.last();
    QCOMPARE(t.currentRow(), 3);
}

namespace {
// Collects each name passed to the missing-field handler, in the order reported.
QStringList g_missing;
void recordMissing(const QString &name, const QStringList &)
{
    g_missing << name;
}
} // namespace

void tst_MemTable::missingFieldIsReported()
{
    MemTable t = partners();
    t.first();
    g_missing.clear();
    const MissingFieldHandler strict = setMissingFieldHandler(&recordMissing);
    QVERIFY(!t.fieldByName(QStringLiteral("nosuch")).isValid());
    // The misspelt "dwnc" is reported as well, and the field it returns reads as null.
    QVERIFY(t.fieldByName(QStringLiteral("dwnc")).isNull());
    QVERIFY(!t.fieldByName(QStringLiteral("x1")).setValue(1));
    QVERIFY(!t.fieldValue(QStringLiteral("x2")).isValid());
    QVERIFY(!t.value(0, QStringLiteral("x3")).isValid());
    // In a list of several field names, only the missing name x4 is reported, and the lookup
    // returns -1.
    QCOMPARE(t.findRow(QStringLiteral("id;x4"), QVariantList{1, 2}), -1);
    QCOMPARE(t.indexOf(QStringLiteral("quiet")), -1);   // asking is not reading
    setMissingFieldHandler(strict);
    QCOMPARE(g_missing, QStringList({"nosuch", "dwnc", "x1", "x2", "x3", "x4"}));
}

void tst_MemTable::fieldByNameIgnoresCase()
{
    MemTable t = partners();
    t.first();
    QCOMPARE(t.fieldByName(QStringLiteral("dwmc")).asString(), QStringLiteral("Alpha 公司"));
    // A Currency keeps four decimal places as an integer, so 10.5 is stored as 105000.
    QCOMPARE(t.fieldByName(QStringLiteral("Qcys")).asCurrency(), Currency::fromRaw(105000));
    QCOMPARE(t.fieldByName(QStringLiteral("QCYS")).asString(), QStringLiteral("10.5"));
    // A Date field read as a date-time gives the start of that day.
    QCOMPARE(t.fieldByName(QStringLiteral("jlrq")).asDateTime(), QDate(2024, 1, 1).startOfDay());
    QCOMPARE(t.fieldByName(QStringLiteral("id")).asInteger(), 1);
    t.setCurrentRow(2);
    // A null Fixed value reads as a default Currency.
    QVERIFY(t.fieldByName(QStringLiteral("QCYS")).isNull());
    QCOMPARE(t.fieldByName(QStringLiteral("QCYS")).asCurrency(), Currency());
}

void tst_MemTable::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("row");   // -1: not found

    // The options are kept as ints so they can be a data column, and the test turns them back into
    // LocateOptions.
    const int ci = int(LocateOption::CaseInsensitive);
    const int pk = int(LocateOption::PartialKey);
    // Exact, case-sensitive matching finds only the lowercase row 3. Case-insensitive matching
    // stops at the first match in row order, which is row 0.
    QTest::newRow("exact text") << "DWMC" << QVariant(QStringLiteral("alpha 公司")) << 0 << 3;
    QTest::newRow("case matters by default") << "DWMC" << QVariant(QStringLiteral("ALPHA 公司")) << 0 << -1;
    QTest::newRow("case-insensitive") << "dwmc" << QVariant(QStringLiteral("ALPHA 公司")) << ci << 0;
    QTest::newRow("partial key needs the option") << "DWMC" << QVariant(QStringLiteral("Alphab")) << 0 << -1;
    // "Alphab" is a prefix only of row 2's "Alphabet". "BETA" matches "beta 商行" only when both
    // options are set.
    QTest::newRow("partial key") << "DWMC" << QVariant(QStringLiteral("Alphab")) << pk << 2;
    QTest::newRow("partial and case-insensitive") << "DWMC" << QVariant(QStringLiteral("BETA")) << (ci | pk) << 1;
    // The field names are separated by semicolons, and the list of values follows them in the same
    // order.
    QTest::newRow("two keys") << "DWMC;ID" << QVariant(QVariantList{QStringLiteral("alpha 公司"), QStringLiteral("4")})
                              << 0 << 3;
    QTest::newRow("two keys, one differs")
        << "DWMC;ID" << QVariant(QVariantList{QStringLiteral("alpha 公司"), QStringLiteral("1")}) << 0 << -1;
    // Fixed values are compared as numbers: the text "-3" matches the int -3, and the double 10.5
    // matches the text "10.5".
    QTest::newRow("fixed-point by text") << "QCYS" << QVariant(QStringLiteral("-3")) << 0 << 3;
    QTest::newRow("fixed-point by number") << "QCYS" << QVariant(10.5) << 0 << 0;
    // An invalid QVariant matches the row where QCYS is null.
    QTest::newRow("null key") << "QCYS" << QVariant() << 0 << 2;
    QTest::newRow("date") << "JLRQ" << QVariant(QDate(2024, 1, 2)) << 0 << 1;
    // Two field names with only one value is not a match.
    QTest::newRow("wrong number of values") << "ID;DWMC" << QVariant(QStringLiteral("1")) << 0 << -1;
}

void tst_MemTable::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, row);
    MemTable t = partners();
    QCOMPARE(t.locate(fields, values, LocateOptions(options)), row >= 0);
    if (row >= 0)
        QCOMPARE(t.currentRow(), row);
}

void tst_MemTable::locateLeavesCursorWhenNotFound()
{
    MemTable t = partners();
    t.setCurrentRow(2);
    QVERIFY(!t.locate(QStringLiteral("ID"), QStringLiteral("99")));
    QCOMPARE(t.currentRow(), 2);
}

void tst_MemTable::editCoercesToColumnType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");

    // Builds the expected stored Currency from its raw value, which has four implied decimals.
    const auto cur = [](qint64 raw) { return QVariant::fromValue(Currency::fromRaw(raw)); };
    // 12.34567 is rounded to four places, 12.3457, which is raw 123457.
    QTest::newRow("fixed from text") << int(FieldType::Fixed) << QVariant(QStringLiteral("12.34567")) << true << cur(123457);
    // 0.1 + 0.2 is not exactly 0.3 as a double, but rounding to four places stores exactly 3000.
    QTest::newRow("fixed from double rounds to 4 places") << int(FieldType::Fixed) << QVariant(0.1 + 0.2) << true << cur(3000);
    QTest::newRow("fixed from int") << int(FieldType::Fixed) << QVariant(-7) << true << cur(-70000);
    QTest::newRow("fixed refuses words") << int(FieldType::Fixed) << QVariant(QStringLiteral("ten")) << false << QVariant();
    QTest::newRow("integer from text") << int(FieldType::Integer) << QVariant(QStringLiteral(" 42 ")) << true << QVariant(42);
    QTest::newRow("integer refuses fraction") << int(FieldType::Integer) << QVariant(1.5) << false << QVariant();
    // 40000 is above the SmallInt maximum of 32767, so it is refused.
    QTest::newRow("smallint range") << int(FieldType::SmallInt) << QVariant(40000) << false << QVariant();
    // 2^53 + 1 cannot be held exactly by a double, so the text has to be read straight into a
    // 64-bit integer.
    QTest::newRow("bigint") << int(FieldType::BigInt) << QVariant(QStringLiteral("9007199254740993")) << true
                            << QVariant(Q_INT64_C(9007199254740993));
    QTest::newRow("date from ISO text") << int(FieldType::Date) << QVariant(QStringLiteral("2024-02-29")) << true
                                        << QVariant(QDate(2024, 2, 29));
    // 2023 is not a leap year, so 29 February is refused.
    QTest::newRow("date refuses nonsense") << int(FieldType::Date) << QVariant(QStringLiteral("2023-02-29")) << false
                                           << QVariant();
    QTest::newRow("string from number") << int(FieldType::String) << QVariant(5) << true << QVariant(QStringLiteral("5"));
    QTest::newRow("null clears") << int(FieldType::Integer) << QVariant() << true << QVariant();
    QTest::newRow("blob from bytes") << int(FieldType::BinaryBlob) << QVariant(QByteArray("\x01\x02", 2)) << true
                                     << QVariant(QByteArray("\x01\x02", 2));
}

void tst_MemTable::editCoercesToColumnType()
{
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);
    MemTable t;
    // A scale of 4 is given only to Fixed columns.
    t.addColumn(QStringLiteral("C"), FieldType(type), 10, type == int(FieldType::Fixed) ? 4 : 0);
    t.appendRow();
    const QVariant before = QVariant(QStringLiteral("sentinel"));
    if (type == int(FieldType::String))
        t.setValue(0, 0, before);
    const QVariant old = t.value(0, 0);
    QCOMPARE(t.setValue(0, 0, input), accepted);
    if (accepted) {
        QCOMPARE(t.value(0, 0).isValid(), stored.isValid());
        // The stored type is compared separately, so a value with the right content but the wrong
        // type still fails.
        QCOMPARE(t.value(0, 0).metaType(), stored.metaType());
        QCOMPARE(t.value(0, 0), stored);
    } else {
        QCOMPARE(t.value(0, 0), old);   // a refused value changes nothing
    }
}

void tst_MemTable::insertAndDeleteRows()
{
    MemTable t = partners();
    // insertRow(1) adds a null row at index 1, moves the cursor there and shifts the old row 1
    // down to index 2.
    QVERIFY(t.insertRow(1));
    QCOMPARE(t.rowCount(), 5);
    QCOMPARE(t.currentRow(), 1);
    QVERIFY(t.fieldByName(QStringLiteral("ID")).isNull());
    QVERIFY(t.fieldByName(QStringLiteral("ID")).setValue(QStringLiteral("1b")));
    QCOMPARE(t.value(2, 0).toString(), QStringLiteral("2"));
    QVERIFY(t.deleteRow(0));
    QCOMPARE(t.value(0, 0).toString(), QStringLiteral("1b"));
    // After deleting row 0 there are 4 rows, so index 4 is out of range. insertRow(6) is refused
    // as well.
    QVERIFY(!t.deleteRow(4));
    QVERIFY(!t.insertRow(6));
    // Deleting the last row leaves the cursor on the new last row.
    t.last();
    QVERIFY(t.deleteRow(t.currentRow()));
    QCOMPARE(t.currentRow(), t.rowCount() - 1);
    // Once every row is cleared, the table is at eof and recNo is 0.
    t.clearRows();
    QVERIFY(t.eof());
    QCOMPARE(t.recNo(), 0);
}

void tst_MemTable::addColumnToFilledTable()
{
    MemTable t = partners();
    // addColumn returns the new column's index. Existing rows keep their values and get null in
    // the new column.
    const int c = t.addColumn(QStringLiteral("EXTRA"), FieldType::Integer);
    QCOMPARE(c, 4);
    QCOMPARE(t.rowCount(), 4);
    QCOMPARE(t.value(3, 1).toString(), QStringLiteral("alpha 公司"));
    QVERIFY(!t.value(3, c).isValid());
}

void tst_MemTable::appendTable()
{
    MemTable a = partners();
    MemTable b = partners();
    QVERIFY(a.appendTable(b));
    QCOMPARE(a.rowCount(), 8);
    QCOMPARE(a.value(7, 1).toString(), QStringLiteral("alpha 公司"));
    // The table had 8 rows before appending itself, so the result is 16.
    QVERIFY(a.appendTable(a));   // appending to itself doubles it
    QCOMPARE(a.rowCount(), 16);

    MemTable other;
    other.addColumn(QStringLiteral("ID"), FieldType::String, 20);
    QString error;
    // A table with different columns is refused with an error text, and no rows are added.
    QVERIFY(!a.appendTable(other, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(a.rowCount(), 16);
}

void tst_MemTable::copiesAreIndependent()
{
    MemTable a = partners();
    a.first();
    MemTable b = a;
    b.next();
    QCOMPARE(a.currentRow(), 0);   // each copy has its own cursor
    // Neither the change nor the appended row in b shows in a.
    QVERIFY(b.setValue(0, 1, QStringLiteral("changed")));
    b.appendRow();
    QCOMPARE(a.value(0, 1).toString(), QStringLiteral("Alpha 公司"));
    QCOMPARE(a.rowCount(), 4);
    QCOMPARE(b.rowCount(), 5);
}

void tst_MemTable::modelShowsRows()
{
    MemTableModel model;
    // The tester checks the model's invariants whenever it changes and reports failures through
    // QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setTable(partners());
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("DWMC"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("beta 商行"));
    // For display, Fixed values show as "10.5", dates as ISO text and null as an empty string. The
    // edit role gives the Currency itself.
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("10.5"));
    QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("2024-01-01"));
    QCOMPARE(model.data(model.index(2, 2)).toString(), QString());
    QCOMPARE(model.data(model.index(0, 2), Qt::EditRole).value<Currency>(), Currency::fromRaw(105000));
    // Rows appended to the model's table show after a refresh.
    model.table().appendRow({QStringLiteral("5"), QStringLiteral("new")});
    model.refresh();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(4, 1)).toString(), QStringLiteral("new"));
}

void tst_MemTable::modelEdits()
{
    MemTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const MemTable source = partners();
    // The model keeps its own copy, so the edits below leave source as partners() built it.
    model.setTable(source);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The text is turned into a Fixed value, and one dataChanged is emitted.
    QVERIFY(model.setData(model.index(1, 2), QStringLiteral("99.99")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("99.99"));
    // Text that is not a number is refused, and the cell keeps 99.99.
    QVERIFY(!model.setData(model.index(1, 2), QStringLiteral("abc")));
    QCOMPARE(source.value(1, 2).value<Currency>(), Currency());   // the caller's copy is untouched
    QVERIFY(model.insertRows(0, 2));
    QCOMPARE(model.rowCount(), 6);
    // Removing rows 0 to 2 takes out the two blank inserted rows and the original row 0, which
    // leaves "beta 商行" first.
    QVERIFY(model.removeRows(0, 3));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("beta 商行"));
}

QTEST_MAIN(tst_MemTable)
#include "tst_MemTable.moc"

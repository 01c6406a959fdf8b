// Data packets: XML and byte forms round-trip every column type exactly; malformed
// packets are refused with a message, never a crash.
#include "DataPacket.h"
#include "PacketFixtures.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>


class tst_DataPacket : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void xmlShape();
    void columnNamesThatAreNoXmlNames();
    void headFollowsTheColumns();
    void widestColumnSizes();
    void controlCharactersInXml();
    void malformedXml_data();
    void malformedXml();
    void malformedBytes_data();
    void malformedBytes();
    void everyTruncationOfBytesIsRefused_data();
    void everyTruncationOfBytesIsRefused();
    void truncatedLastRowNamesIt();
    void textsReadAsUtf8();
    void appendPacket();
};

namespace {

MemTable emptyWithColumns()
{
    MemTable t = fixtures::allTypes();
    t.clearRows();
    return t;
}

MemTable bigFixed()
{
    MemTable t;
    t.addColumn(QStringLiteral("JE"), FieldType::Fixed, 18, 4);
    for (qint64 raw : {Q_INT64_C(0), Q_INT64_C(1), Q_INT64_C(-1), Q_INT64_C(-5), Q_INT64_C(123456789012345678),
                       Q_INT64_C(-123456789012345678), std::numeric_limits<qint64>::max(),
                       std::numeric_limits<qint64>::min() + 1})
        t.appendRow({QVariant::fromValue(Currency::fromRaw(raw))});
    return t;
}

// Texts that repeat down a column, with other texts, nulls and empty texts between
// the repeats, and the same text in two columns.
MemTable repeatedTexts()
{
    MemTable t;
    t.addColumn(QStringLiteral("WLDW"), FieldType::String, 50);
    t.addColumn(QStringLiteral("JSR"), FieldType::String, 20);
    t.addColumn(QStringLiteral("BZ"), FieldType::TextBlob);
    const QString a = QStringLiteral("客户甲"), b = QStringLiteral("客户乙"), ab = QStringLiteral("客户甲乙");
    t.appendRow({a, a, a});
    t.appendRow({a, b, a});
    t.appendRow({b, QVariant(), ab});
    t.appendRow({a, b, QStringLiteral("")});
    t.appendRow({QStringLiteral(""), QVariant(), QStringLiteral("")});
    t.appendRow({QStringLiteral(""), b, QStringLiteral("客户丙")});   // same size as a, other bytes
    t.appendRow({QStringLiteral("客户丙"), b, a});
    return t;
}

// Long texts ahead of fixed-size values, so that a row's texts can leave too few bytes
// for the values after them.
MemTable longTextsBeforeNumbers()
{
    MemTable t;
    t.addColumn(QStringLiteral("BZ"), FieldType::String, 500);
    t.addColumn(QStringLiteral("XH"), FieldType::Integer);
    t.addColumn(QStringLiteral("LRSJ"), FieldType::DateTime);
    t.addColumn(QStringLiteral("DFDZ"), FieldType::String, 500);
    t.addColumn(QStringLiteral("JE"), FieldType::Fixed, 18, 4);
    const QString longText = QString(120, u'址');
    t.appendRow({longText, 1, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), QStringLiteral("x"),
                 QVariant::fromValue(Currency::fromRaw(15))});
    t.appendRow({QStringLiteral("y"), QVariant(), QVariant(), longText, QVariant::fromValue(Currency::fromRaw(-1))});
    t.appendRow({longText, 3, QDateTime(QDate(2024, 5, 7), QTime(0, 0)), longText,
                 QVariant::fromValue(Currency::fromRaw(2))});
    return t;
}

// A byte packet of one text column with the given UTF-8 (or not) bytes, one row each.
QByteArray textPacket(const QList<QByteArray> &texts)
{
    auto be32 = [](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        return QByteArray(b, 4);
    };
    QByteArray p = QByteArray("SHDP\x00\x01", 6) + be32(1) + be32(1) + "T" + QByteArray(1, '\0') + be32(50)
                 + be32(0) + be32(quint32(texts.size()));
    for (const QByteArray &t : texts)
        p += QByteArray(1, '\1') + be32(quint32(t.size())) + t;
    return p;
}

const QString header = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>");

QString packet(const QString &fields, const QString &rows)
{
    return header + QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>") + fields
         + QStringLiteral("</FIELDS><PARAMS/></METADATA><ROWDATA>") + rows + QStringLiteral("</ROWDATA></DATAPACKET>");
}

} // namespace

void tst_DataPacket::roundTrip_data()
{
    QTest::addColumn<MemTable>("table");
    QTest::newRow("every type, nulls and limits") << fixtures::allTypes();
    QTest::newRow("quotes, markup, line breaks, Chinese") << fixtures::awkwardTexts();
    QTest::newRow("columns without rows") << emptyWithColumns();
    QTest::newRow("no columns at all") << MemTable();
    QTest::newRow("large and negative fixed-point") << bigFixed();
    QTest::newRow("texts repeating down a column") << repeatedTexts();
    QTest::newRow("long texts before numbers") << longTextsBeforeNumbers();
}

void tst_DataPacket::roundTrip()
{
    QFETCH(MemTable, table);

    MemTable fromXml;
    QString error;
    const QString xml = DataPacket::toXml(table);
    QVERIFY2(DataPacket::fromXml(xml, &fromXml, &error), qPrintable(error));
    fixtures::compareTables(fromXml, table);
    // Writing what was read gives the same text again.
    QCOMPARE(DataPacket::toXml(fromXml), xml);

    MemTable fromBytes;
    QVERIFY2(DataPacket::fromBytes(DataPacket::toBytes(table), &fromBytes, &error), qPrintable(error));
    fixtures::compareTables(fromBytes, table);

    // Both forms through the variant that packet lists carry.
    MemTable viaVariant;
    QVERIFY(DataPacket::fromVariant(QVariant(xml), &viaVariant, &error));
    QCOMPARE(viaVariant.rowCount(), table.rowCount());
    QVERIFY(DataPacket::fromVariant(QVariant(DataPacket::toBytes(table)), &viaVariant, &error));
    QCOMPARE(viaVariant.rowCount(), table.rowCount());
}

void tst_DataPacket::xmlShape()
{
    MemTable t;
    t.addColumn(QStringLiteral("DJBH"), FieldType::String, 21);
    t.addColumn(QStringLiteral("JE"), FieldType::Fixed, 18, 4);
    t.addColumn(QStringLiteral("YWRQ"), FieldType::Date);
    t.addColumn(QStringLiteral("LRSJ"), FieldType::DateTime);
    t.addColumn(QStringLiteral("MB"), FieldType::BinaryBlob);
    t.appendRow({QStringLiteral("a\"<&>\nb"), QVariant::fromValue(Currency::fromRaw(-155000)), QDate(2024, 3, 5),
                 QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10)), QByteArray("hi")});
    t.appendRow({QStringLiteral("n")});
    const QString xml = DataPacket::toXml(t);
    QVERIFY(xml.startsWith(header + QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>")));
    QVERIFY(xml.contains(QStringLiteral("<FIELD attrname=\"DJBH\" fieldtype=\"string.uni\" WIDTH=\"42\"/>")));
    QVERIFY(xml.contains(QStringLiteral("<FIELD attrname=\"JE\" fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"4\"/>")));
    QVERIFY(xml.contains(QStringLiteral("<FIELD attrname=\"MB\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>")));
    QVERIFY(xml.contains(QStringLiteral("<ROW DJBH=\"a&quot;&lt;&amp;&gt;&#10;b\" JE=\"-15.5\" YWRQ=\"20240305\" "
                                        "LRSJ=\"20240305T07:08:09010\" MB=\"aGk=\"/>")));
    // Nulls are absent attributes.
    QVERIFY(xml.contains(QStringLiteral("<ROW DJBH=\"n\"/>")));
    QVERIFY(xml.endsWith(QStringLiteral("</ROWDATA></DATAPACKET>")));
}

void tst_DataPacket::columnNamesThatAreNoXmlNames()
{
    MemTable t;
    for (const QString &n : {QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("COUNT(*)"),
                             QStringLiteral("1abc"), QStringLiteral("单位名称"), QStringLiteral("xmlns"),
                             QStringLiteral("a b"), QStringLiteral("COUNT__")})
        t.addColumn(n, FieldType::Integer);
    t.appendRow({1, 2, 3, 4, 5, 6, 7, 8});
    MemTable back;
    QString error;
    QVERIFY2(DataPacket::fromXml(DataPacket::toXml(t), &back, &error), qPrintable(error));
    fixtures::compareTables(back, t);
}

void tst_DataPacket::headFollowsTheColumns()
{
    // Packets of tables that differ only a little, one after another: each keeps its
    // own fields and values.
    MemTable t;
    t.addColumn(QStringLiteral("DJBH"), FieldType::String, 21);
    t.appendRow({QStringLiteral("A1")});
    const QString first = DataPacket::toXml(t);
    QVERIFY(first.contains(QStringLiteral("<FIELD attrname=\"DJBH\" fieldtype=\"string.uni\" WIDTH=\"42\"/></FIELDS>")));

    MemTable wider;
    wider.addColumn(QStringLiteral("DJBH"), FieldType::String, 30);
    wider.appendRow({QStringLiteral("B1")});
    QVERIFY(DataPacket::toXml(wider).contains(QStringLiteral("WIDTH=\"60\"/></FIELDS>")));

    t.addColumn(QStringLiteral("JE"), FieldType::Fixed, 18, 2);
    t.setValue(0, 1, QVariant::fromValue(Currency(7)));
    const QString second = DataPacket::toXml(t);
    QVERIFY(second.contains(QStringLiteral("<FIELD attrname=\"JE\" fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"2\"/>")));
    QVERIFY(second.contains(QStringLiteral("<ROW DJBH=\"A1\" JE=\"7\"/>")));
    QCOMPARE(DataPacket::toXml(t), second);
}

void tst_DataPacket::widestColumnSizes()
{
    MemTable t;
    t.addColumn(QStringLiteral("S"), FieldType::String, std::numeric_limits<int>::max());
    MemTable back;
    QString error;
    QVERIFY2(DataPacket::fromXml(DataPacket::toXml(t), &back, &error), qPrintable(error));
    QCOMPARE(back.column(0).size, std::numeric_limits<int>::max());
}

void tst_DataPacket::controlCharactersInXml()
{
    // XML 1.0 cannot carry these (nor unpaired surrogates); the XML form replaces them.
    MemTable t;
    t.addColumn(QStringLiteral("S"), FieldType::String, 10);
    const QString s = QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0xD800) + QStringLiteral("c");
    t.appendRow({s});
    MemTable back;
    QString error;
    QVERIFY2(DataPacket::fromXml(DataPacket::toXml(t), &back, &error), qPrintable(error));
    QCOMPARE(back.value(0, 0).toString(), QStringLiteral("a\uFFFDb\uFFFDc"));
    // Control characters are valid Unicode text and survive the byte form.
    t.setValue(0, 0, QStringLiteral("a") + QChar(1) + QChar(0x1F) + QStringLiteral("b"));
    QVERIFY(DataPacket::fromBytes(DataPacket::toBytes(t), &back, &error));
    QCOMPARE(back.value(0, 0), t.value(0, 0));
}

void tst_DataPacket::malformedXml_data()
{
    QTest::addColumn<QString>("xml");
    const QString good = DataPacket::toXml(fixtures::allTypes());
    const QString i4 = QStringLiteral("<FIELD attrname=\"N\" fieldtype=\"i4\"/>");
    QTest::newRow("empty") << QString();
    QTest::newRow("not XML") << QStringLiteral("hello, world");
    QTest::newRow("truncated in the middle") << good.left(good.size() / 2);
    QTest::newRow("truncated before the end tag") << good.left(good.size() - 5);
    QTest::newRow("wrong root") << QStringLiteral("<PACKET><METADATA/><ROWDATA/></PACKET>");
    QTest::newRow("no METADATA") << header + QStringLiteral("<DATAPACKET><ROWDATA/></DATAPACKET>");
    QTest::newRow("no ROWDATA") << header + QStringLiteral("<DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>");
    QTest::newRow("ROWDATA before METADATA")
        << header + QStringLiteral("<DATAPACKET><ROWDATA/><METADATA><FIELDS/></METADATA></DATAPACKET>");
    QTest::newRow("bad integer") << packet(i4, QStringLiteral("<ROW N=\"12x\"/>"));
    QTest::newRow("integer out of range") << packet(i4, QStringLiteral("<ROW N=\"2147483648\"/>"));
    QTest::newRow("smallint out of range")
        << packet(QStringLiteral("<FIELD attrname=\"N\" fieldtype=\"i2\"/>"), QStringLiteral("<ROW N=\"40000\"/>"));
    QTest::newRow("bad fixed")
        << packet(QStringLiteral("<FIELD attrname=\"J\" fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"4\"/>"),
                  QStringLiteral("<ROW J=\"1.2.3\"/>"));
    QTest::newRow("bad double")
        << packet(QStringLiteral("<FIELD attrname=\"R\" fieldtype=\"r8\"/>"), QStringLiteral("<ROW R=\"abc\"/>"));
    QTest::newRow("bad date")
        << packet(QStringLiteral("<FIELD attrname=\"D\" fieldtype=\"date\"/>"), QStringLiteral("<ROW D=\"20240230\"/>"));
    QTest::newRow("bad time")
        << packet(QStringLiteral("<FIELD attrname=\"T\" fieldtype=\"time\"/>"), QStringLiteral("<ROW T=\"25:00:00000\"/>"));
    QTest::newRow("bad dateTime")
        << packet(QStringLiteral("<FIELD attrname=\"T\" fieldtype=\"dateTime\"/>"),
                  QStringLiteral("<ROW T=\"2024-01-01 10:00\"/>"));
    QTest::newRow("bad base64")
        << packet(QStringLiteral("<FIELD attrname=\"B\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"),
                  QStringLiteral("<ROW B=\"@@@\"/>"));
    QTest::newRow("unknown fieldtype")
        << packet(QStringLiteral("<FIELD attrname=\"N\" fieldtype=\"i16\"/>"), QString());
    QTest::newRow("unknown SUBTYPE")
        << packet(QStringLiteral("<FIELD attrname=\"N\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>"), QString());
    QTest::newRow("FIELD without attrname") << packet(QStringLiteral("<FIELD fieldtype=\"i4\"/>"), QString());
    QTest::newRow("negative WIDTH")
        << packet(QStringLiteral("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"-3\"/>"), QString());
    QTest::newRow("WIDTH beyond any column")
        << packet(QStringLiteral("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"2147483648\"/>"), QString());
    QTest::newRow("date after 9999")
        << packet(QStringLiteral("<FIELD attrname=\"D\" fieldtype=\"date\"/>"), QStringLiteral("<ROW D=\"100000101\"/>"));
    QTest::newRow("duplicate FIELD") << packet(i4 + i4, QString());
    QTest::newRow("duplicate attribute in ROW") << packet(i4, QStringLiteral("<ROW N=\"1\" N=\"2\"/>"));
    QTest::newRow("stranger in ROWDATA") << packet(i4, QStringLiteral("<ROW N=\"1\"/><FOO/>"));
    QTest::newRow("text in ROWDATA") << packet(i4, QStringLiteral("junk"));
    QTest::newRow("content after the root") << packet(i4, QString()) + QStringLiteral("<MORE/>");
    QTest::newRow("undefined entity") << packet(i4, QStringLiteral("<ROW N=\"&bogus;\"/>"));
}

void tst_DataPacket::malformedXml()
{
    QFETCH(QString, xml);
    MemTable t;
    t.addColumn(QStringLiteral("KEEP"), FieldType::Integer);
    QString error;
    QVERIFY(!DataPacket::fromXml(xml, &t, &error));
    QVERIFY2(error.startsWith(QStringLiteral("数据包格式错误")), qPrintable(error));
    QVERIFY(error.size() > QStringLiteral("数据包格式错误：").size());
    // The target stays as it was.
    QCOMPARE(t.columnCount(), 1);
    QCOMPARE(t.column(0).name, QStringLiteral("KEEP"));
}

void tst_DataPacket::malformedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = DataPacket::toBytes(fixtures::allTypes());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wrong magic") << QByteArray("XXXX") + good.mid(4);
    QByteArray badVersion = good;
    badVersion[5] = char(9);
    QTest::newRow("unknown version") << badVersion;
    QTest::newRow("trailing byte") << good + QByteArray(1, '\0');
    // Magic, version, then a column count far beyond what the bytes could hold.
    QByteArray hugeColumns("SHDP\x00\x01\xff\xff\xff\xff", 10);
    QTest::newRow("huge column count") << hugeColumns;
    // One integer column, then a row count beyond the remaining bytes.
    QByteArray oneCol("SHDP\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01N\x02\x00\x00\x00\x00\x00\x00\x00\x00"
                      "\x7f\xff\xff\xff", 28);
    QTest::newRow("huge row count") << oneCol;
    QByteArray badType("SHDP\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01N\x63\x00\x00\x00\x00\x00\x00\x00\x00"
                       "\x00\x00\x00\x00", 28);
    QTest::newRow("unknown column type") << badType;
    QByteArray badFlag("SHDP\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01N\x02\x00\x00\x00\x00\x00\x00\x00\x00"
                       "\x00\x00\x00\x01\x07\x00\x00\x00\x01", 33);
    QTest::newRow("bad null flag") << badFlag;
    QByteArray badTime("SHDP\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01T\x07\x00\x00\x00\x00\x00\x00\x00\x00"
                       "\x00\x00\x00\x01\x01\x7f\x00\x00\x00", 33);
    QTest::newRow("time beyond a day") << badTime;
    // Julian day 5373485 is 10000-01-01: beyond what the database and the XML form hold.
    QByteArray farDate("SHDP\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01D\x06\x00\x00\x00\x00\x00\x00\x00\x00"
                       "\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x51\xFE\x2D", 37);
    QTest::newRow("date after 9999") << farDate;
}

void tst_DataPacket::malformedBytes()
{
    QFETCH(QByteArray, bytes);
    MemTable t;
    QString error;
    QVERIFY(!DataPacket::fromBytes(bytes, &t, &error));
    QVERIFY2(error.startsWith(QStringLiteral("数据包格式错误")), qPrintable(error));
    QCOMPARE(t.columnCount(), 0);
}

void tst_DataPacket::everyTruncationOfBytesIsRefused_data()
{
    QTest::addColumn<MemTable>("table");
    QTest::newRow("every type") << fixtures::allTypes();
    QTest::newRow("long texts before numbers") << longTextsBeforeNumbers();
}

void tst_DataPacket::everyTruncationOfBytesIsRefused()
{
    QFETCH(MemTable, table);
    const QByteArray good = DataPacket::toBytes(table);
    for (qsizetype n = 0; n < good.size(); ++n) {
        MemTable t;
        QString error;
        QVERIFY2(!DataPacket::fromBytes(good.left(n), &t, &error), qPrintable(QString::number(n)));
        QVERIFY(error.startsWith(QStringLiteral("数据包格式错误")));
    }
}

void tst_DataPacket::truncatedLastRowNamesIt()
{
    // A packet cut anywhere inside its last row: the message names that row, whether the
    // cut falls in a text, a number or at a null flag.
    const MemTable table = longTextsBeforeNumbers();
    MemTable withoutLast = table;
    withoutLast.deleteRow(table.rowCount() - 1);
    const QByteArray good = DataPacket::toBytes(table);
    const qsizetype lastRowStart = DataPacket::toBytes(withoutLast).size();
    const QString lastRow = QStringLiteral("第 %1 条记录").arg(table.rowCount());
    for (qsizetype n = lastRowStart; n < good.size(); ++n) {
        MemTable t;
        QString error;
        QVERIFY2(!DataPacket::fromBytes(good.left(n), &t, &error), qPrintable(QString::number(n)));
        QVERIFY2(error.contains(lastRow), qPrintable(QString::number(n) + u' ' + error));
    }
    // Cut at the start of the last row's integer (after the flag and the long text): the
    // value is reported, not the record.
    const qsizetype intStart = lastRowStart + 1 + 4 + QString(120, u'址').toUtf8().size() + 1;
    MemTable t;
    QString error;
    QVERIFY(!DataPacket::fromBytes(good.left(intStart + 2), &t, &error));
    QCOMPARE(error, QStringLiteral("数据包格式错误：第 3 条记录第 2 列的值无效"));
    QVERIFY(!DataPacket::fromBytes(good.left(intStart - 1), &t, &error));
    QCOMPARE(error, QStringLiteral("数据包格式错误：第 3 条记录不完整"));
}

void tst_DataPacket::textsReadAsUtf8()
{
    // Whatever bytes a text holds, the reader gives what QString::fromUtf8 gives:
    // well-formed texts of every length of sequence, and the malformed or special ones.
    QList<QByteArray> texts = {
        "", "plain ascii", "\xe5\xae\xa2\xe6\x88\xb7\xe7\x94\xb2", "caf\xc3\xa9",
        "\xef\xbc\x8c\xef\xbc\x9b",               // full-width comma and semicolon
        "\xef\xbb\xbf" "bom first", "bom \xef\xbb\xbf inside",
        "\xef\xbf\xbe", "\xef\xbf\xbf", "\xef\xb7\x90", // noncharacters
        "\xed\xa0\x80", "\xed\xbf\xbf",           // surrogates encoded
        "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xe0\x9f\xbf", // overlong
        "\xf0\x9f\x98\x80 emoji", "\xf4\x90\x80\x80",  // four bytes; beyond U+10FFFF
        "\xe5\xae", "x\xe5", "\x80", "\xbf\xbf", "\xc3\x41", "\xff\xfe", QByteArray("a\0b", 3),
    };
    // And a fixed-seed mix of UTF-8 fragments, whole and broken.
    const QList<QByteArray> pieces = {"a", "Z", "\xe5\xae\xa2", "\xc3\xa9", "\xe5", "\xae", "\x80",
                                      "\xf0\x9f\x98\x80", "\xef\xbb\xbf", "\xed\xa0\x80", "\xc2", "-"};
    QRandomGenerator random(20240501);
    for (int i = 0; i < 3000; ++i) {
        QByteArray t;
        const int parts = random.bounded(0, 9);
        for (int k = 0; k < parts; ++k)
            t += pieces[random.bounded(int(pieces.size()))];
        texts.append(t);
    }
    MemTable t;
    QString error;
    QVERIFY2(DataPacket::fromBytes(textPacket(texts), &t, &error), qPrintable(error));
    QCOMPARE(t.rowCount(), texts.size());
    for (int r = 0; r < texts.size(); ++r) {
        const QString want = QString::fromUtf8(texts[r]);
        const QString got = t.value(r, 0).toString();
        if (got != want || got.size() != want.size())
            QFAIL(qPrintable(QStringLiteral("row %1 bytes %2: got %3, want %4")
                                 .arg(r).arg(QLatin1String(texts[r].toHex(' ')), QDebug::toString(got),
                                             QDebug::toString(want))));
    }
}

void tst_DataPacket::appendPacket()
{
    MemTable base = fixtures::awkwardTexts();
    const MemTable more = fixtures::awkwardTexts();
    QString error;
    QVERIFY2(DataPacket::appendPacket(base, DataPacket::toXml(more), &error), qPrintable(error));
    QCOMPARE(base.rowCount(), 2 * more.rowCount());
    QCOMPARE(base.value(more.rowCount(), 0), more.value(0, 0));
    QVERIFY(DataPacket::appendPacket(base, DataPacket::toBytes(more), &error));
    QCOMPARE(base.rowCount(), 3 * more.rowCount());

    // Different columns are refused and change nothing.
    const int before = base.rowCount();
    QVERIFY(!DataPacket::appendPacket(base, DataPacket::toXml(fixtures::allTypes()), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(base.rowCount(), before);
    // Same names, different type: refused too.
    MemTable retyped;
    retyped.addColumn(QStringLiteral("wldw"), FieldType::String, 50);
    retyped.addColumn(QStringLiteral("bz"), FieldType::String, 50);
    retyped.appendRow({QStringLiteral("x"), QStringLiteral("y")});
    QVERIFY(!DataPacket::appendPacket(base, DataPacket::toXml(retyped), &error));
    QCOMPARE(base.rowCount(), before);
    // A malformed packet gives its format error.
    QVERIFY(!DataPacket::appendPacket(base, QStringLiteral("<x"), &error));
    QVERIFY(error.startsWith(QStringLiteral("数据包格式错误")));
}

QTEST_GUILESS_MAIN(tst_DataPacket)
#include "tst_DataPacket.moc"

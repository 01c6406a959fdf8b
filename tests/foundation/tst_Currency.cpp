#include "Currency.h"

#include <QtTest>

static Currency C(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

class tst_Currency : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void formatRounding_data();
    void formatRounding();
    void shortestText_data();
    void shortestText();
    void arithmetic();
    void fromDouble();
};

void tst_Currency::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("integer") << "15" << true << qint64(150000);
    QTest::newRow("decimals") << "15.5" << true << qint64(155000);
    QTest::newRow("negative") << "-0.0001" << true << qint64(-1);
    QTest::newRow("blanks") << "  3.25 " << true << qint64(32500);
    QTest::newRow("comma") << "1,5" << true << qint64(15000);
    QTest::newRow("leading dot") << ".5" << true << qint64(5000);
    QTest::newRow("fifth decimal rounds up") << "0.00005" << true << qint64(1);
    QTest::newRow("fifth decimal rounds away from zero") << "-0.00005" << true << qint64(-1);
    QTest::newRow("fifth decimal below half") << "0.00004999" << true << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("overflow") << "99999999999999999999" << false << qint64(0);
    QTest::newRow("full-width digit") << "１" << false << qint64(0);
}

void tst_Currency::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const auto c = Currency::parse(text);
    QCOMPARE(c.has_value(), ok);
    if (ok)
        QCOMPARE(c->raw(), raw);
}

void tst_Currency::formatRounding_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("half up to whole") << qint64(15000) << 0 << "2";
    QTest::newRow("half at two decimals") << qint64(50) << 2 << "0.01";
    QTest::newRow("two decimals") << qint64(155000) << 2 << "15.50";
    QTest::newRow("negative half away") << qint64(-1250) << 2 << "-0.13";
    QTest::newRow("zero decimals") << qint64(-25000) << 0 << "-3";
    QTest::newRow("negative rounds to zero") << qint64(-1) << 2 << "0.00";
    QTest::newRow("four decimals") << qint64(1) << 4 << "0.0001";
}

void tst_Currency::formatRounding()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromRaw(raw).toString(decimals), text);
}

void tst_Currency::shortestText_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("whole") << qint64(30000) << "3";
    QTest::newRow("trailing zeros dropped") << qint64(155000) << "15.5";
    QTest::newRow("inner zero kept") << qint64(10500) << "1.05";
    QTest::newRow("smallest negative") << qint64(-1) << "-0.0001";
    QTest::newRow("negative whole") << qint64(-70000) << "-7";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "922337203685477.5807";
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-922337203685477.5808";
}

void tst_Currency::shortestText()
{
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    const Currency c = Currency::fromRaw(raw);
    QCOMPARE(c.toString(), text);
    char buf[Currency::CharsSize];
    QCOMPARE(QString::fromLatin1(buf, c.toChars(buf)), text);
    QCOMPARE(Currency::parse(text)->raw(), raw);
}

void tst_Currency::arithmetic()
{
    const Currency price = C("3.3333");
    const Currency qty = C("3");
    QCOMPARE((price * qty).toString(), QStringLiteral("9.9999"));
    QCOMPARE((C("0.0001") * C("0.5")).raw(), qint64(1)); // 0.00005 away from zero
    QCOMPARE((Currency(10) / Currency(3)).toString(), QStringLiteral("3.3333"));
    QCOMPARE((Currency(2) / Currency(3)).toString(), QStringLiteral("0.6667"));
    QCOMPARE((Currency(1) / Currency(0)).raw(), qint64(0));
    QCOMPARE((Currency(10) + C("5.5") - Currency(1)).toString(2), QStringLiteral("14.50"));
    QVERIFY(Currency(1) > C("0.9999"));
    QCOMPARE(Currency().toString(), QStringLiteral("0"));
    QCOMPARE((-C("0.5")).rounded(0).toString(), QStringLiteral("-1"));
}

void tst_Currency::fromDouble()
{
    QCOMPARE(Currency::fromDouble(15.5).raw(), qint64(155000));
    QCOMPARE(Currency::fromDouble(0.1 + 0.2).toString(), QStringLiteral("0.3"));
    QCOMPARE(Currency::fromDouble(1.005).toString(), QStringLiteral("1.005"));
    QCOMPARE(Currency::fromDouble(-2.00005).raw(), qint64(-20001));
    QCOMPARE(Currency::fromDouble(123456789012.1234).toString(), QStringLiteral("123456789012.1234"));
}

QTEST_GUILESS_MAIN(tst_Currency)
#include "tst_Currency.moc"

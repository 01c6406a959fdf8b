/*
 * Checks a fixed-point money type held as a 64-bit count of ten-thousandths, so "15" parses to raw
 * 150000. Parsing and printing must round-trip. Every operator, negation, rounding and conversion
 * returns an optional that is empty when the true result leaves the range, rather than a wrapped
 * or clipped value. add() instead returns a bool and keeps its target unchanged when it refuses.
 */
#include "Currency.h"

#include <QtTest>

#include <limits>

// Dereferences the parse result unchecked, so only texts that parse may be passed; every call here
// passes one.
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
    void overflow_data();
    void overflow();
    void conversionsOutOfRange_data();
    void conversionsOutOfRange();
    void fromDouble();
};

void tst_Currency::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");
    // A fifth decimal rounds half away from zero into the fourth. 0.00004999 staying 0 shows the
    // cut is made once, not in steps from the last digit. A comma serves as the decimal point, and
    // blanks are trimmed.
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
    // Text that is no number is refused just as a number beyond the range is.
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
    // Raw is compared only on success; the failing rows carry a placeholder 0.
    if (ok)
        QCOMPARE(c->raw(), raw);
}

void tst_Currency::formatRounding_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // Halves round away from zero at the chosen precision: raw 15000 is 1.5 and prints "2", and
    // raw -1250 is -0.125 and prints "-0.13". A negative that rounds to nothing prints "0.00"
    // without a sign.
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
    // Without a precision, trailing fraction zeros and a bare point are dropped, while inner zeros
    // are kept.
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
    // toChars must write the same text as toString into a buffer of CharsSize bytes, returning its
    // length.
    char buf[Currency::CharsSize];
    QCOMPARE(QString::fromLatin1(buf, c.toChars(buf)), text);
    // the lowest raw value lies outside the range (its negation could not be held):
    // its text reads back as out of range
    if (raw == std::numeric_limits<qint64>::min())
        QVERIFY(!Currency::parse(text));
    else
        QCOMPARE(Currency::parse(text)->raw(), raw);
}

void tst_Currency::arithmetic()
{
    // Products and quotients round to four decimals half away from zero: 2 / 3 is 0.66666… and
    // becomes 0.6667.
    const Currency price = C("3.3333");
    const Currency qty = C("3");
    QCOMPARE((price * qty)->toString(), QStringLiteral("9.9999"));
    QCOMPARE((C("0.0001") * C("0.5"))->raw(), qint64(1));   // 0.00005 away from zero
    QCOMPARE((Currency(10) / Currency(3))->toString(), QStringLiteral("3.3333"));
    QCOMPARE((Currency(2) / Currency(3))->toString(), QStringLiteral("0.6667"));
    QVERIFY(!(Currency(1) / Currency(0)));
    // Operators return optionals, so a chain dereferences each step: 10 + 5.5 - 1 prints at two
    // decimals as "14.50".
    QCOMPARE((*(Currency(10) + C("5.5")) - Currency(1))->toString(2), QStringLiteral("14.50"));
    QVERIFY(Currency(1) > C("0.9999"));
    QCOMPARE(Currency().toString(), QStringLiteral("0"));
    QCOMPARE((-C("0.5"))->rounded(0)->toString(), QStringLiteral("-1"));
    Currency sum = C("1.5");
    QVERIFY(sum.add(C("2.25")));
    QCOMPARE(sum, C("3.75"));
}

// Every operation at the end of the range and one step past it: the result is
// exact up to the end and absent beyond, never wrapped or clipped.
void tst_Currency::overflow_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");
    // Rows use MaxRaw as the upper end and -MaxRaw as the lower. Scale is the raw value of one
    // whole unit, so multiplying by it means multiplying by 1.0000.
    const qint64 max = Currency::MaxRaw;
    const qint64 whole = Currency::Scale;
    QTest::newRow("sum at the limit") << "+" << max - 5 << qint64(5) << true << max;
    QTest::newRow("sum past the limit") << "+" << max - 5 << qint64(6) << false << qint64(0);
    QTest::newRow("negative sum at the limit") << "+" << -max + 5 << qint64(-5) << true << -max;
    QTest::newRow("negative sum past the limit") << "+" << -max << qint64(-1) << false << qint64(0);
    QTest::newRow("add at the limit") << "+=" << max - 1 << qint64(1) << true << max;
    QTest::newRow("add past the limit") << "+=" << max << qint64(1) << false << max;
    QTest::newRow("difference at the limit") << "-" << -max + 1 << qint64(1) << true << -max;
    QTest::newRow("difference past the limit") << "-" << max << qint64(-1) << false << qint64(0);
    QTest::newRow("negation of the limit") << "neg" << -max << qint64(0) << true << max;
    QTest::newRow("negation of the lowest raw value")
        << "neg" << std::numeric_limits<qint64>::min() << qint64(0) << false << qint64(0);
    // 922 337 203 685 477.5807 × 1 and × -1 stay; × 1.0001 leaves
    QTest::newRow("product at the limit") << "*" << max << whole << true << max;
    QTest::newRow("product past the limit") << "*" << max << whole + 1 << false << qint64(0);
    QTest::newRow("negative product past the limit") << "*" << -max << whole + 1 << false << qint64(0);
    // 100 000 000 × 100 000 000: the product the entry window once stored wrapped
    QTest::newRow("quantity times price") << "*" << 100'000'000 * whole << 100'000'000 * whole << false << qint64(0);
    // 30 370 004² is 922 337 142 960 016, under the largest whole value 922 337 203 685 477; 30
    // 370 005² adds 60 740 009 and exceeds it by 14 548.
    QTest::newRow("largest square") << "*" << 30'370'004 * whole << 30'370'004 * whole << true
                                    << qint64(30'370'004) * 30'370'004 * whole;
    QTest::newRow("next square") << "*" << 30'370'005 * whole << 30'370'005 * whole << false << qint64(0);
    QTest::newRow("quotient at the limit") << "/" << max << whole << true << max;
    // Dividing the largest value by 0.9999 enlarges it, so the result must be absent.
    QTest::newRow("quotient past the limit") << "/" << max << qint64(9999) << false << qint64(0);
    QTest::newRow("quotient by zero") << "/" << whole << qint64(0) << false << qint64(0);
    // With MaxRaw the largest qint64, which is the value the largest text parses to, top is 922
    // 337 203 685 477.0000. Adding .4999 rounds back down to it; adding .5 rounds up to one whole
    // unit past the range.
    const qint64 top = max / whole * whole;   // the last whole number of the range
    QTest::newRow("rounding down at the limit") << "round0" << top + 4999 << qint64(0) << true << top;
    QTest::newRow("rounding up past the limit") << "round0" << top + 5000 << qint64(0) << false << qint64(0);
    QTest::newRow("whole number at the limit") << "whole" << max / whole << qint64(0) << true << max / whole * whole;
    QTest::newRow("whole number past the limit") << "whole" << max / whole + 1 << qint64(0) << false << qint64(0);
}

void tst_Currency::overflow()
{
    QFETCH(QString, op);
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const Currency x = Currency::fromRaw(a), y = Currency::fromRaw(b);
    CurrencyResult r;
    // The "+=" rows leave r empty here and are checked apart, since add() reports through a bool
    // and its target.
    if (op == "+")
        r = x + y;
    else if (op == "-")
        r = x - y;
    else if (op == "*")
        r = x * y;
    else if (op == "/")
        r = x / y;
    else if (op == "neg")
        r = -x;
    else if (op == "round0")
        r = x.rounded(0);
    else if (op == "whole")
        r = Currency::fromWhole(a);
    if (op == "+=") {
        Currency sum = x;
        QCOMPARE(sum.add(y), ok);
        QCOMPARE(sum.raw(), raw);   // unchanged when refused
        return;
    }
    QCOMPARE(r.has_value(), ok);
    if (ok)
        QCOMPARE(r->raw(), raw);
}

void tst_Currency::conversionsOutOfRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("outOfRange");
    QTest::newRow("largest") << "922337203685477.5807" << true << false;
    QTest::newRow("lowest") << "-922337203685477.5807" << true << false;
    QTest::newRow("one step past") << "922337203685477.5808" << false << true;
    // The fifth decimal rounds .58075 up to .5808, so the range is judged after rounding.
    QTest::newRow("a fifth decimal rounds past") << "922337203685477.58075" << false << true;
    QTest::newRow("far past") << "-99999999999999999999.5" << false << true;
    // Text that is no number is not flagged out of range, even when its digits alone would
    // overflow.
    QTest::newRow("no number") << "12a" << false << false;
    QTest::newRow("long digits then no number") << "99999999999999999999x" << false << false;
}

void tst_Currency::conversionsOutOfRange()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, outOfRange);
    // The flag starts opposite to the expected answer, so the check proves parse writes it on
    // success and on failure alike.
    bool beyond = !outOfRange;
    QCOMPARE(Currency::parse(text, &beyond).has_value(), ok);
    QCOMPARE(beyond, outOfRange);
}

void tst_Currency::fromDouble()
{
    // Doubles are taken at four decimals: 0.1 + 0.2 becomes exactly 0.3, 1.005 keeps its third
    // decimal, and -2.00005 rounds away from zero to raw -20001.
    QCOMPARE(Currency::fromDouble(15.5)->raw(), qint64(155000));
    QCOMPARE(Currency::fromDouble(0.1 + 0.2)->toString(), QStringLiteral("0.3"));
    QCOMPARE(Currency::fromDouble(1.005)->toString(), QStringLiteral("1.005"));
    QCOMPARE(Currency::fromDouble(-2.00005)->raw(), qint64(-20001));
    QCOMPARE(Currency::fromDouble(123456789012.1234)->toString(), QStringLiteral("123456789012.1234"));
    // beyond the range, and what is no number, have no value (once they saturated)
    QVERIFY(!Currency::fromDouble(1e15));
    QVERIFY(!Currency::fromDouble(-1e300));
    QVERIFY(!Currency::fromDouble(std::numeric_limits<double>::infinity()));
    QVERIFY(!Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    // 9e14 lies inside the range, whose end is near 9.22e14, unlike the 1e15 refused above.
    QCOMPARE(Currency::fromDouble(9e14)->toString(), QStringLiteral("900000000000000"));
}

QTEST_GUILESS_MAIN(tst_Currency)
#include "tst_Currency.moc"

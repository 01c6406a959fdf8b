/*
 * Table-driven checks of text routines: splitting on a separator, repeating text, and writing
 * digits and money amounts in Chinese capital numerals. It also checks formatting numbers with a
 * fixed count of decimals. Amounts go through both a double and a Currency overload, which must
 * agree within Currency's range. Amounts in words round to the nearest 分 with ties to even, while
 * FormatNumStr rounds half away from zero and pads with zeros.
 */
#include "My_WenBenCuLi.h"

#include <QtTest>

#include <cmath>
#include <limits>

class tst_My_WenBenCuLi : public QObject {
    Q_OBJECT
private slots:
    void splitStr_data();
    void splitStr();
    void splitStrLongListIsLinear();
    void dupeStr();
    void shuZiDaXie();
    void jinEDaXie_data();
    void jinEDaXie();
    void jinEDaXieTiesToEvenFen();
    void formatNumDouble_data();
    void formatNumDouble();
    void formatNumCurrency_data();
    void formatNumCurrency();
};

void tst_My_WenBenCuLi::splitStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("two") << "a,b" << "," << QStringList{"a", "b"};
    QTest::newRow("empty element inside") << "a,,b" << "," << QStringList{"a", "", "b"};
    QTest::newRow("leading separator") << ",a" << "," << QStringList{"", "a"};
    // Only one trailing separator is dropped: "a,," still keeps an empty last element, and ","
    // alone gives one empty element.
    QTest::newRow("trailing separator adds nothing") << "a,b," << "," << QStringList{"a", "b"};
    QTest::newRow("two trailing separators") << "a,," << "," << QStringList{"a", ""};
    QTest::newRow("only the separator") << "," << "," << QStringList{""};
    QTest::newRow("without separator unchanged") << " a b " << "," << QStringList{" a b "};
    QTest::newRow("empty text") << "" << "," << QStringList{};
    QTest::newRow("long separator") << "甲||乙|丙" << "||" << QStringList{"甲", "乙|丙"};
    // An empty separator leaves the text whole as a single element.
    QTest::newRow("empty separator") << "ab" << "" << QStringList{"ab"};
}

void tst_My_WenBenCuLi::splitStr()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QStringList, parts);
    // out starts non-empty to show that SplitStr clears it before filling.
    TStrArr_kv out{"stale"};
    SplitStr(text, sep, out);
    QCOMPARE(out, parts);
}

// A column file may carry a sort list of any length; splitting once copied the rest
// of the text at every item (320 000 items took 27 s, 2 million never ended).
void tst_My_WenBenCuLi::splitStrLongListIsLinear()
{
    // One million items must split in under a second.
    constexpr int count = 1'000'000;
    QString text;
    // Each item is "f", up to six digits and a comma, so 8 characters per item is enough.
    text.reserve(count * 8);
    for (int i = 0; i < count; ++i) {
        text += u'f';
        text += QString::number(i);
        text += u',';
    }
    TStrArr_kv out;
    QElapsedTimer clock;
    clock.start();
    SplitStr(text, QStringLiteral(","), out);
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    // The final trailing comma adds no element, so there are exactly count items.
    QCOMPARE(out.size(), count);
    QCOMPARE(out.first(), QStringLiteral("f0"));
    QCOMPARE(out.at(123456), QStringLiteral("f123456"));
    QCOMPARE(out.last(), QStringLiteral("f999999"));
}

void tst_My_WenBenCuLi::dupeStr()
{
    QCOMPARE(DupeStr(QStringLiteral("零"), 3), QStringLiteral("零零零"));
    QCOMPARE(DupeStr(QStringLiteral("ab"), 1), QStringLiteral("ab"));
    // A count of zero or below gives an empty string.
    QCOMPARE(DupeStr(QStringLiteral("ab"), 0), QString());
    QCOMPARE(DupeStr(QStringLiteral("ab"), -2), QString());
}

void tst_My_WenBenCuLi::shuZiDaXie()
{
    const QString expected = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    for (int d = 0; d <= 9; ++d) {
        QCOMPARE(ShuZiDaXie(d), QString(expected.at(d)));
        // A negative digit maps like its positive.
        QCOMPARE(ShuZiDaXie(-d), QString(expected.at(d)));
    }
    QCOMPARE(ShuZiDaXie(10), QString());
    // 10 gives an empty string. So does INT_MIN, whose negation does not fit in an int.
    QCOMPARE(ShuZiDaXie(std::numeric_limits<int>::min()), QString());
}

void tst_My_WenBenCuLi::jinEDaXie_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "零元整";
    QTest::newRow("0.05") << 0.05 << "伍分整";
    QTest::newRow("1.05") << 1.05 << "壹元零伍分整";
    QTest::newRow("10") << 10.0 << "壹拾元整";
    QTest::newRow("100.5") << 100.5 << "壹佰元零伍角整";
    // A run of zeros between 万 and the last digit gives a single 零: 10005 becomes 壹万零伍元整.
    QTest::newRow("10 005") << 10005.0 << "壹万零伍元整";
    QTest::newRow("150 000") << 150000.0 << "壹拾伍万元整";
    QTest::newRow("1 000 000") << 1000000.0 << "壹佰万元整";
    QTest::newRow("100 000 005") << 100000005.0 << "壹亿零伍元整";
    QTest::newRow("-3") << -3.0 << "负叁元整";
    // 0.125 is 12.5 分, and the tie goes to the even 12. Likewise 37.5 分 goes to 38.
    QTest::newRow("0.125 ties to even 分") << 0.125 << "壹角贰分整";
    QTest::newRow("0.375 ties to even 分") << 0.375 << "叁角捌分整";
    QTest::newRow("only 角") << 0.5 << "伍角整";
    QTest::newRow("zeros at the end give no 零") << 1200.0 << "壹仟贰佰元整";
    QTest::newRow("runs of zeros give one 零") << 10010.01 << "壹万零壹拾元零壹分整";
    QTest::newRow("every unit") << 1234567.89 << "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分整";
    QTest::newRow("10.05") << 10.05 << "壹拾元零伍分整";
    QTest::newRow("1.1亿") << 110000000.0 << "壹亿壹仟万元整";
    QTest::newRow("1亿零1万") << 100010000.0 << "壹亿零壹万元整";
    QTest::newRow("1010万") << 10100000.0 << "壹仟零壹拾万元整";
    QTest::newRow("20万零3") << 200003.0 << "贰拾万零叁元整";
    QTest::newRow("largest with units") << 9999999999.99 << "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整";
    QTest::newRow("100亿") << 10000000000.0 << "壹佰亿元整";
    QTest::newRow("101亿") << 10100000000.0 << "壹佰零壹亿元整";
    QTest::newRow("210亿零5元") << 21000000005.0 << "贰佰壹拾亿零伍元整";
    QTest::newRow("2010亿") << 201000000000.0 << "贰仟零壹拾亿元整";
    QTest::newRow("1万亿") << 1000000000000.0 << "壹万亿元整";
    QTest::newRow("1万2000亿") << 1200000000000.0 << "壹万贰仟亿元整";
    QTest::newRow("1万零1亿") << 1000100000000.0 << "壹万零壹亿元整";
    QTest::newRow("30万亿零3元") << 30000000000003.0 << "叁拾万亿零叁元整";
    QTest::newRow("every unit up to 仟亿")
        << 123456789012.34 << "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分整";
    QTest::newRow("units up to 佰万亿") << 123456789012345.0
                                        << "壹佰贰拾叁万肆仟伍佰陆拾柒亿捌仟玖佰零壹万贰仟叁佰肆拾伍元整";
    QTest::newRow("仟万亿") << 2000000000000000.0 << "贰仟万亿元整";
    // 1e16 needs a unit above 仟万亿, so the result is empty.
    QTest::newRow("above 仟万亿 has no text") << 1e16 << "";
    QTest::newRow("rounding carries into 元") << 9.996 << "壹拾元整";
    QTest::newRow("rounding carries into 万") << 99999.999 << "壹拾万元整";
    QTest::newRow("negative with 角分") << -1.25 << "负壹元贰角伍分整";
    // 0.4 分 rounds to 0, and a zero amount gets no 负 even when negative.
    QTest::newRow("below half a 分 is zero") << 0.004 << "零元整";
    QTest::newRow("negative below half a 分 is zero") << -0.004 << "零元整";
}

void tst_My_WenBenCuLi::jinEDaXie()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    // Currency::fromDouble must give the same words as the double overload for every row inside
    // the range.
    QCOMPARE(JinEDaXie(amount), text);
    // The exact overload agrees wherever the double is the decimal it stands for.
    if (std::fabs(amount) < 9e14)   // the range Currency holds
        QCOMPARE(JinEDaXie(Currency::fromDouble(amount).value()), text);
}

void tst_My_WenBenCuLi::jinEDaXieTiesToEvenFen()
{
    QCOMPARE(JinEDaXie(*Currency::parse(u"0.015")), QStringLiteral("贰分整"));
    QCOMPARE(JinEDaXie(*Currency::parse(u"0.025")), QStringLiteral("贰分整"));
    QCOMPARE(JinEDaXie(*Currency::parse(u"0.0251")), QStringLiteral("叁分整"));
    // -0.5 分 ties to the even 0, so the text has no sign.
    QCOMPARE(JinEDaXie(*Currency::parse(u"-0.005")), QStringLiteral("零元整"));
    QCOMPARE(JinEDaXie(*Currency::parse(u"9.995")), QStringLiteral("壹拾元整"));
    // NaN gives an empty string.
    QCOMPARE(JinEDaXie(std::nan("")), QString());
}

void tst_My_WenBenCuLi::formatNumDouble_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // As doubles, 2.675 and 1.005 lie slightly below the half, yet the expected text rounds up.
    // Rounding therefore follows the decimal the double stands for.
    QTest::newRow("2.675 half away") << 2 << 2.675 << "2.68";
    QTest::newRow("1.005 half away") << 2 << 1.005 << "1.01";
    QTest::newRow("-1.005 half away") << 2 << -1.005 << "-1.01";
    QTest::newRow("-0.5 whole") << 0 << -0.5 << "-1";
    QTest::newRow("0.5 whole") << 0 << 0.5 << "1";
    QTest::newRow("2.5 whole, not to even") << 0 << 2.5 << "3";
    QTest::newRow("below half") << 2 << 1.00499 << "1.00";
    QTest::newRow("carry into whole part") << 2 << 9.995 << "10.00";
    QTest::newRow("carry adds a digit") << 0 << 999.5 << "1000";
    QTest::newRow("zero") << 2 << 0.0 << "0.00";
    // -0.001 rounds to zero at two decimals and is written without a minus sign.
    QTest::newRow("negative rounding to zero has no sign") << 2 << -0.001 << "0.00";
    QTest::newRow("binary noise") << 2 << 0.1 + 0.2 << "0.30";
    QTest::newRow("padding") << 3 << 1234567.1 << "1234567.100";
    QTest::newRow("small half") << 4 << 0.00005 << "0.0001";
    QTest::newRow("small below half") << 4 << 0.00001 << "0.0000";
    QTest::newRow("more decimals than stored") << 6 << 0.1 << "0.100000";
    QTest::newRow("large, no grouping") << 2 << 1e15 << "1000000000000000.00";
    // Negative decimals act as 0, so 2.4 becomes "2".
    QTest::newRow("negative decimals count as 0") << -1 << 2.4 << "2";
    // NaN is written as "NAN".
    QTest::newRow("not a number") << 2 << std::nan("") << "NAN";
}

void tst_My_WenBenCuLi::formatNumDouble()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatNumStr(decimals, value), text);
}

void tst_My_WenBenCuLi::formatNumCurrency_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half away") << 2 << "2.675" << "2.68";
    QTest::newRow("negative half away") << 0 << "-0.5" << "-1";
    QTest::newRow("four") << 4 << "-0.0001" << "-0.0001";
    QTest::newRow("six pads") << 6 << "1.5" << "1.500000";
    QTest::newRow("whole") << 0 << "1234.4999" << "1234";
}

void tst_My_WenBenCuLi::formatNumCurrency()
{
    QFETCH(int, decimals);
    QFETCH(QString, value);
    QFETCH(QString, text);
    // Every row's value must parse, since the result of parse is dereferenced directly.
    QCOMPARE(FormatNumStr(decimals, *Currency::parse(value)), text);
}

QTEST_GUILESS_MAIN(tst_My_WenBenCuLi)
#include "tst_My_WenBenCuLi.moc"

// Expressions of memo texts: parsing, evaluation, formatting.
#include "ReportExpression.h"
#include "ReportFixtures.h"

#include "Clock.h"
#include "Currency.h"

using namespace report;

namespace {

// One row of the delivery-note header, the way the layout answers.
class RowContext : public EvalContext {
public:
    // One data set, user name 主表, with four fields and, after the constructor, one row.
    MemoryDataSet ds{QStringLiteral("主表"), {QStringLiteral("djbh"), QStringLiteral("je"), QStringLiteral("rq"), QStringLiteral("sl")}};
    QStringList userCalls;

    RowContext()
    {
        // The aliases let a reference use 单据编号 or 金额 in place of the field names djbh and je.
        ds.setAliases({QStringLiteral("djbh=单据编号"), QStringLiteral("je=金额")});
        // The amount is kept as a raw value in ten-thousandths: 1234567 reads as 123.4567, which
        // is why the "currency field" row expects 123.4567 × 2 = 246.9134; the quote in SH'01
        // checks that text passes through unchanged.
        ds.appendRow({QStringLiteral("SH'01"), QVariant::fromValue(Currency::fromRaw(1234567)), QDate(2024, 1, 31), 3});
    }
    // Writes its message through error without a null check, so the evaluator must pass a valid
    // pointer; any set name other than 主表 fails with "no set", which reportsErrors matches.
    QVariant fieldValue(const QString &set, const QString &field, QString *error) override
    {
        if (set != ds.userName()) {
            *error = "no set " + set;
            return {};
        }
        int f = ds.fieldIndex(field);
        if (f < 0) {
            *error = "no field " + field;
            return {};
        }
        // Every lookup answers from row 0, the only row.
        return ds.value(0, f);
    }
    bool nameValue(const QString &name, QVariant *value) override
    {
        // Only Page# is known, as 2; returning false for any other name leads to the "unknown
        // variable" error.
        if (name == "Page#") { *value = 2; return true; }
        return false;
    }
    // Every aggregate answers 99.5, whatever its node, so the "aggregate" row only tests that SUM
    // is routed here.
    QVariant aggregateValue(const ExprNode &, QString *) override { return 99.5; }
    bool callUserFunction(const QString &name, const QVariantList &args, QVariant *result) override
    {
        // The comparison ignores case, so F大写 in the expression reaches this function; other names
        // return false, which the "unregistered function" row expects to evaluate to 0.
        if (name.compare("f大写", Qt::CaseInsensitive) != 0)
            return false;
        userCalls << name;
        *result = "大写:" + valueToText(args.value(0));
        return true;
    }
};

// A parse failure puts the parser's message into error and returns an empty string; otherwise
// evaluate may still set error while the value is turned into text.
QString run(const QString &text, RowContext &ctx, QString *error)
{
    ParsedExpression p = parseExpression(text);
    if (!p.expr) {
        *error = p.error;
        return {};
    }
    return valueToText(evaluate(*p.expr, ctx, error));
}

}  // namespace

class tst_ReportExpression : public QObject {
    Q_OBJECT
private slots:
    // A fixed clock of 2024-05-06 07:08:09 makes Date, Time() and Now give known results;
    // cleanupTestCase puts back the default by passing an empty function.
    void initTestCase() { setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); }); }
    void cleanupTestCase() { setClock({}); }

    void evaluates_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // Multiplication and division bind first: 1 + 6 − 2 = 5.
        QTest::newRow("precedence") << "1 + 2 * 3 - 4 / 2" << "5";
        QTest::newRow("brackets") << "(1 + 2) * 3" << "9";
        QTest::newRow("unary minus") << "-2 * -3" << "6";
        // 17 div 5 = 3 and 17 mod 5 = 2, so the sum is 5.
        QTest::newRow("div mod") << "17 div 5 + 17 mod 5" << "5";
        // The result prints as 0.3, not as the double's full expansion.
        QTest::newRow("decimal") << "0.1 + 0.2" << "0.3";
        // With a text operand, + concatenates and the number is turned into text.
        QTest::newRow("concat") << "'共' + 3 + '页'" << "共3页";
        QTest::newRow("quote in string") << "'it''s'" << "it's";
        QTest::newRow("field by alias") << "<主表.\"单据编号\">" << "SH'01";
        QTest::newRow("field by name") << "主表.\"djbh\"" << "SH'01";
        QTest::newRow("field bare name") << "主表.sl * 2" << "6";
        QTest::newRow("currency field") << "<主表.\"金额\"> * 2" << "246.9134";
        QTest::newRow("compare") << "IIF(<主表.\"sl\"> >= 3, '多', '少')" << "多";
        QTest::newRow("compare text") << "IIF('b' > 'a', 1, 0)" << "1";
        QTest::newRow("and or not") << "(1 < 2) and not (2 < 1) or False" << "True";
        QTest::newRow("system name") << "<Page#>" << "2";
        QTest::newRow("Page# bare") << "Page# + 1" << "3";
        QTest::newRow("aggregate") << "SUM(<主表.\"je\">, MasterData1)" << "99.5";
        QTest::newRow("FormatFloat grouping") << "FormatFloat('#,##0.00', 1234567.891)" << "1,234,567.89";
        // 2.675 is held as a double just below 2.675, yet the expected result rounds the half up
        // to 2.68.
        QTest::newRow("FormatFloat half up") << "FormatFloat('0.00', 2.675)" << "2.68";
        QTest::newRow("FormatFloat optional") << "FormatFloat('0.##', 3.10)" << "3.1";
        QTest::newRow("FormatFloat negative") << "FormatFloat('0.00', -0.5)" << "-0.50";
        QTest::newRow("FormatFloat literal") << "FormatFloat('¥#,##0.00元', 1000)" << "¥1,000.00元";
        QTest::newRow("Format spec") << "Format('%2.2f', 3)" << "3.00";
        // %.1n gives one decimal and groups thousands: 12345.67 becomes 12,345.7.
        QTest::newRow("Format spec n") << "Format('%.1n', 12345.67)" << "12,345.7";
        QTest::newRow("FormatDateTime") << "FormatDateTime('yyyy年mm月dd日 hh:nn', <主表.\"rq\">)" << "2024年01月31日 00:00";
        // An m that follows h means minutes, so 7:08 rather than the month.
        QTest::newRow("FormatDateTime m after h") << "FormatDateTime('h:mm', Now)" << "7:08";
        QTest::newRow("Date") << "Date" << "2024-05-06";
        QTest::newRow("Time()") << "Time()" << "07:08:09";
        // Copy counts from 1: from position 2, 2 characters of 送货单据 give 货单, and Length('abc')
        // adds 3.
        QTest::newRow("Copy Length") << "Copy('送货单据', 2, 2) + IntToStr(Length('abc'))" << "货单3";
        QTest::newRow("user function any case") << "F大写(1.5)" << "大写:1.5";
        QTest::newRow("unregistered function") << "f不存在(7)" << "0";
        // #65 is the character with code 65, which is A.
        QTest::newRow("char code") << "'a' + #65" << "aA";
    }

    void evaluates()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        RowContext ctx;
        QString error;
        QCOMPARE(run(expr, ctx, &error), expected);
        // The error must stay empty on success too, so a message set along the way fails the row.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void reportsErrors_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // Each expected value is a fragment that the error message must contain.
        QTest::newRow("division by zero") << "1 / (2 - 2)" << "除数为零";
        QTest::newRow("unknown field") << "<主表.\"无此字段\">" << "no field 无此字段";
        QTest::newRow("unknown set") << "<别表.\"x\">" << "no set 别表";
        QTest::newRow("unknown variable") << "无此变量 + 1" << "无此变量";
        QTest::newRow("unfinished") << "(1 + 2" << "缺少";
        QTest::newRow("dangling operator") << "1 +" << "不完整";
        QTest::newRow("unterminated string") << "'abc" << "没有结束";
        QTest::newRow("unclosed reference") << "<主表.\"x\"" << "缺少";
        QTest::newRow("not a number") << "'abc' * 2" << "不是数字";
        QTest::newRow("trailing junk") << "1 2" << "多余";
        QTest::newRow("too few arguments") << "IIF(1, 2)" << "IIF";
    }

    void reportsErrors()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        RowContext ctx;
        QString error;
        // Only the error matters here; the returned text is ignored.
        run(expr, ctx, &error);
        QVERIFY2(error.contains(expected), qPrintable(error));
    }

    // Nesting is limited so that neither the parser's recursion nor the
    // evaluation of a deep tree can overflow the stack (10 000 levels crashed).
    void deepNestingIsAnErrorNotACrash_data()
    {
        QTest::addColumn<QString>("expr");
        const int deep = 10000;
        QTest::newRow("brackets") << QString(deep, '(') + "1" + QString(deep, ')');
        QTest::newRow("unary minus") << QString(deep, '-') + "1";
        QTest::newRow("unary plus") << QString(deep, '+') + "1";
        QTest::newRow("not") << QStringLiteral("not ").repeated(deep) + "True";
        QTest::newRow("function arguments") << QStringLiteral("Abs(").repeated(deep) + "1" + QString(deep, ')');
        // A flat chain of 100000 additions must also reach the limit, so the depth of the tree it
        // builds counts, not just the brackets.
        QTest::newRow("chain of additions") << QStringLiteral("1+").repeated(100000) + "1";
        QTest::newRow("chain of comparisons in brackets") << QStringLiteral("(1=").repeated(deep) + "1" + QString(deep, ')');
    }

    void deepNestingIsAnErrorNotACrash()
    {
        QFETCH(QString, expr);
        const ParsedExpression p = parseExpression(expr);
        QVERIFY(!p.expr);
        // The message names the limit through MaxExpressionDepth, so a change of the limit keeps
        // this check valid.
        QVERIFY2(p.error.contains(QStringLiteral("嵌套超过 %1 层").arg(MaxExpressionDepth)), qPrintable(p.error));
        // The same inside a memo text: an error part, the text around it kept.
        const QList<MemoPart> parts = parseMemoText("前[" + expr + "]后");
        QCOMPARE(parts.size(), 3);
        QVERIFY(!parts[1].error.isEmpty());
        QCOMPARE(parts[2].literal, QStringLiteral("后"));
    }

    void nestingUpToTheLimitEvaluates()
    {
        RowContext ctx;
        QString error;
        // One level below the limit, each of the three forms must still evaluate without error.
        const int n = MaxExpressionDepth - 1;
        QCOMPARE(run(QString(n - 1, '(') + "7" + QString(n - 1, ')'), ctx, &error), QStringLiteral("7"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // n − 1 copies of "1+" followed by 1 add up n ones, so the result is n.
        QCOMPARE(run(QStringLiteral("1+").repeated(n - 1) + "1", ctx, &error), QString::number(n));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Each minus flips the sign: with 3 minus signs the result is −1, with 4 it is 1.
        QCOMPARE(run(QString(n - 1, '-') + "1", ctx, &error), (n - 1) % 2 ? QStringLiteral("-1") : QStringLiteral("1"));
    }

    // Numbers beyond what an integer holds do not reach undefined conversions.
    void hugeNumbersStayDefined_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // div caps a result too large for a 64-bit integer at 2^63, which prints as
        // 9.22337203685478e+18.
        QTest::newRow("div") << "3.3e50 div 1" << "9.22337203685478e+18";  // capped
        // −9.3e18 lies below the 64-bit minimum; a remainder of that minimum by −1 overflows in
        // integer arithmetic, and the expected result is 0.
        QTest::newRow("mod by -1") << "-9.3e18 mod -1" << "0";
        // −1e300 is clamped to the smallest 64-bit integer.
        QTest::newRow("IntToStr") << "IntToStr(-1e300)" << "-9223372036854775808";
        QTest::newRow("Copy") << "Copy('abc', 1e300, 1e300)" << "";
        QTest::newRow("Round") << "Round(2.5e30)" << "2.5e+30";
        // The requested width is capped, so the formatted text is 1000 characters long.
        QTest::newRow("Format width") << "Length(Format('%99999999999d', 1))" << "1000";
        // The precision is capped at 17 decimals.
        QTest::newRow("Format e") << "Format('%.99999999e', 1.5)" << "1.50000000000000000e+00";
        // %d of 1e300 is not clamped: it prints all 301 digits.
        QTest::newRow("Format %d huge") << "Length(Format('%d', 1e300))" << "301";
        QTest::newRow("FormatDateTime of a huge day") << "FormatDateTime('yyyy', 1e300)" << "";
    }

    void hugeNumbersStayDefined()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        RowContext ctx;
        QString error;
        QCOMPARE(run(expr, ctx, &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Data-set names with blanks, written without angle brackets as the
    // designer writes them; operator words still separate operands.
    void blankSeparatedDataSetNames_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("field");
        QTest::newRow("two words") << "SQL Orders.\"NUMBER\"" << "SQL Orders" << "NUMBER";
        QTest::newRow("three words, bare field") << "Order List 2.VALUE" << "Order List 2" << "VALUE";
        QTest::newRow("Chinese") << "销售 明细.\"金额\"" << "销售 明细" << "金额";
        // A blank between the set name and the dot is dropped from the name.
        QTest::newRow("blank before the dot") << "SQL Orders .\"N\"" << "SQL Orders" << "N";
        QTest::newRow("in angle brackets") << "<SQL Orders.\"NUMBER\">" << "SQL Orders" << "NUMBER";
    }

    void blankSeparatedDataSetNames()
    {
        QFETCH(QString, expr);
        QFETCH(QString, set);
        QFETCH(QString, field);
        const ParsedExpression p = parseExpression(expr);
        QVERIFY2(p.expr, qPrintable(p.error));
        QCOMPARE(int(p.expr->kind), int(ExprNode::Field));
        QCOMPARE(p.expr->dataSet, set);
        QCOMPARE(p.expr->field, field);
        // Inside a larger expression too.
        const ParsedExpression sum = parseExpression("SUM(" + expr + ", MasterData1) + 1");
        QVERIFY2(sum.expr, qPrintable(sum.error));
        QStringList sets;
        // collectDataSets gathers the data-set names an expression refers to; MasterData1 as an
        // argument of SUM must not be counted as one.
        collectDataSets(sum.expr, sets);
        QCOMPARE(sets, QStringList{set});
    }

    void operatorWordsAreNotPartOfANames()
    {
        RowContext ctx;
        QString error;
        // "and" and "mod" end the operand before them, so 1 and 3 gives True and 7 mod 3 gives 1.
        QCOMPARE(run("1 and 主表.sl", ctx, &error), QStringLiteral("True"));
        QCOMPARE(run("7 mod 主表.sl", ctx, &error), QStringLiteral("1"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Two words that are not operators join into one set name, 无此 主表, which the context
        // rejects.
        run("无此 主表.\"sl\"", ctx, &error);
        QCOMPARE(error, QStringLiteral("no set 无此 主表"));
    }

    void numberFormatsWithSeparators_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("thousands");
        QTest::addColumn<QString>("expected");
        // formatNumber takes the decimal and thousands separators as arguments in place of a point
        // and a comma.
        QTest::newRow("%2.2n comma decimal") << "%2.2n" << 60344.32 << "," << "." << "60.344,32";
        QTest::newRow("%2.2n blank thousands") << "%2.2n" << 1264.0 << "." << " " << "1 264.00";
        QTest::newRow("%2.2n negative") << "%2.2n" << -1234567.891 << "," << "." << "-1.234.567,89";
        // %f does not group thousands; only the decimal separator changes.
        QTest::newRow("%2.2f") << "%2.2f" << 1234.5 << "," << "." << "1234,50";
        QTest::newRow("%g") << "%g" << 12.25 << "," << "." << "12,25";
        QTest::newRow("###,##0.00") << "###,##0.00" << 1234567.5 << "," << "." << "1.234.567,50";
        QTest::newRow("#,##0.00 default") << "#,##0.00" << 0.5 << "." << "," << "0.50";
        QTest::newRow("0.## with literal") << "0.## kg" << 3.1 << "," << "." << "3,1 kg";
    }

    void numberFormatsWithSeparators()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, decimal);
        QFETCH(QString, thousands);
        QFETCH(QString, expected);
        QCOMPARE(formatNumber(format, value, decimal, thousands), expected);
    }

    // The float format language: the documented table of FormatFloat for 1234,
    // -1234, 0.5 and 0, then sections, placeholders among literals, quoted
    // text and '%', which prints as it stands.
    void floatFormatLanguage_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        const QList<double> values = {1234, -1234, 0.5, 0};
        // Each format's outputs line up with the values 1234, −1234, 0.5 and 0 in that order.
        const QList<QPair<QString, QStringList>> table = {
            {"", {"1234", "-1234", "0.5", "0"}},
            {"0", {"1234", "-1234", "1", "0"}},
            {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
            {"#.##", {"1234", "-1234", ".5", ""}},
            {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
            {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
            {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
            {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
            {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
        };
        for (const auto &[format, outputs] : table)
            for (int i = 0; i < values.size(); ++i)
                QTest::addRow("'%s' %g", qPrintable(format), values[i]) << format << values[i] << outputs[i];
        QTest::newRow("percent is text") << "#00%" << 7.0 << "07%";
        QTest::newRow("percent rounds") << "#0.0%" << 12.345 << "12.3%";
        QTest::newRow("negative section has its own sign") << "0.0;-0.0;zero" << -2.35 << "-2.4";
        // −0.04 rounds to zero at one decimal and then takes the zero section rather than the
        // negative one.
        QTest::newRow("negative rounding to zero is zero") << "0.0;-0.0;zero" << -0.04 << "zero";
        QTest::newRow("quoted literal") << "'R$ '#,##0.00" << 1234.5 << "R$ 1,234.50";
        QTest::newRow("double-quoted literal with specifiers") << "0.00\" 0#.,;\"" << 1.5 << "1.50 0#.,;";
        QTest::newRow("literal among digits") << "000-000" << 12345.0 << "012-345";
        // Digits left of the point that have no placeholder are still printed: 12345.67 gives
        // 12345.7.
        QTest::newRow("more digits than placeholders") << "00.0" << 12345.67 << "12345.7";
        QTest::newRow("'#' after the leftmost '0' always prints") << "0#.#0" << 1.0 << "01.00";
        QTest::newRow("no placeholder before the point") << ".00" << 12.5 << "12.50";
        QTest::newRow("second point left out") << "0.0.0" << 1.25 << "1.25";
        // 9.996 rounds to 10.00, so the mantissa is renormalised to 1.00 and the exponent rises to
        // 01.
        QTest::newRow("scientific carries into the next power") << "0.00E+00" << 9.996 << "1.00E+01";
        QTest::newRow("exponent digits") << "0.0E+0000" << 12345.0 << "1.2E+0004";
        QTest::newRow("lower-case exponent, tail text") << "0.0e-00 'x'" << 0.00125 << "1.3e-03 x";
        QTest::newRow("text-only section") << "0;-0;'—'" << 0.0 << "—";
        // NaN prints as "nan" whatever the format.
        QTest::newRow("not a number") << "0.00" << qQNaN() << "nan";
    }

    void floatFormatLanguage()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatFloat(format, value), expected);
        // formatNumber with its default separators must agree with formatFloat on every row.
        QCOMPARE(formatNumber(format, value), expected);
    }

    // Money prints the symbol of the program's locale, then the sign.
    void moneyFormatPrintsTheCurrencySymbol_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("%2.2m") << "%2.2m" << 1234.5 << "¥1,234.50";
        // The sign follows the symbol: −0.456 gives ¥-0.46.
        QTest::newRow("negative") << "%2.2m" << -0.456 << "¥-0.46";
        // −0.04 at one decimal rounds to zero and loses its sign.
        QTest::newRow("rounds to zero") << "%.1m" << -0.04 << "¥0.0";
        // %.0m rounds 99.5 up to 100, and the text around it is kept.
        QTest::newRow("in text") << "合计 %.0m 元" << 99.5 << "合计 ¥100 元";
        QTest::newRow("%n has none") << "%2.2n" << 1234.5 << "1,234.50";
    }

    void moneyFormatPrintsTheCurrencySymbol()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatSpec(format, value), expected);
    }

    void memoTextSplitsAtBrackets()
    {
        // The parts are 第, Page#, "页 ", the IIF call, a blank, the failing "1 + " and " 尾[";
        // brackets inside a quoted string do not end an expression, and a bracket that is never
        // closed stays literal text.
        const QList<MemoPart> parts = parseMemoText(QStringLiteral("第[Page#]页 [IIF(1>0,'[a]','b')] [1 + ] 尾["));
        QCOMPARE(parts.size(), 7);
        QCOMPARE(parts[0].literal, QStringLiteral("第"));
        QCOMPARE(parts[1].source, QStringLiteral("Page#"));
        QVERIFY(parts[1].expr);
        QCOMPARE(parts[3].source, QStringLiteral("IIF(1>0,'[a]','b')"));
        QVERIFY(parts[3].expr);
        QCOMPARE(parts[5].source, QStringLiteral("1 + "));
        QVERIFY(!parts[5].error.isEmpty());
        QCOMPARE(parts[6].literal, QStringLiteral(" 尾["));
    }

    void functionRegistry()
    {
        ReportFunctions f;
        // add reads the function's name from its declaration.
        QVERIFY(f.add(QStringLiteral("栖桐函数"), QStringLiteral("function f数字转大写金额(xx: extended): string;"), QStringLiteral("数字到大写金额")));
        // A declaration without a name is refused and leaves the registry as it was.
        QVERIFY(!f.add(QStringLiteral("栖桐函数"), QStringLiteral("function (x: Integer);"), QString()));
        QCOMPARE(f.functions().size(), 1);
        QCOMPARE(f.functions()[0].name, QStringLiteral("f数字转大写金额"));
        QStringList seen;
        f.setCallback([&](const QString &name, const QVariantList &args) {
            seen << name;
            return QVariant(args.value(0).toDouble() * 2);
        });
        // call matches names in any case, and the callback receives the spelling that was
        // registered.
        QCOMPARE(f.call(QStringLiteral("F数字转大写金额"), {2.5}).toDouble(), 5.0);
        QCOMPARE(seen, QStringList{QStringLiteral("f数字转大写金额")});
        // An unknown name gives a value whose toInt is 0 and never reaches the callback.
        QCOMPARE(f.call(QStringLiteral("f别的"), {1}).toInt(), 0);
        QCOMPARE(seen.size(), 1);
    }
};

QTEST_MAIN(tst_ReportExpression)
#include "tst_ReportExpression.moc"

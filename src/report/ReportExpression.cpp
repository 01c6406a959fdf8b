/*
 * Parses the report expression language and the bracketed parts of memo text into ExprNode trees,
 * and evaluates those trees against an EvalContext that supplies fields, variables, aggregates and
 * registered functions. The Parser is a recursive-descent reader with these precedence levels,
 * lowest first: or/xor, and, one comparison, + and -, * / div mod, unary, primary. Parse and
 * evaluation errors are thrown as Failure and turned into error strings only by parseExpression
 * and evaluate, so no exception leaves the file. parseMemoText splits a memo into literal and
 * expression parts, splitting off a "#n", "#d" or "#b" suffix that formatWithSuffix later applies.
 * The conversion helpers at the end (toNumber, valueToText, dateTimeOf, formatDateTime) decide how
 * values mix in arithmetic, comparison and output.
 */
#include "ReportExpression.h"

#include "Clock.h"
#include "Currency.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

// Carries the message of a parse or evaluation error up the stack; parseExpression and evaluate
// catch it and return the message instead.
struct Failure {
    QString message;
};

// QChar::isLetter accepts any Unicode letter, so CJK data set and field names are identifiers too.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// A whole number for a double: rounded toward zero, limits for what is out of
// range, 0 for NaN (a plain cast of those is undefined).
qint64 wholeNumber(double d)
{
    if (std::isnan(d))
        return 0;
    // 9.2e18 lies just under the qint64 maximum, so the cast below stays defined; 1e19 yields the
    // maximum and -1e19 the minimum.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// Expects the name already upper-cased; parsePrimary passes it that way.
bool isAggregateName(const QString &upper)
{
    return upper == QLatin1String("SUM") || upper == QLatin1String("COUNT") || upper == QLatin1String("MIN")
        || upper == QLatin1String("MAX") || upper == QLatin1String("AVG");
}

// Each parse level reads the next-higher level and then loops over its own operators, so binary
// operators are left-associative. Any error throws, and no partial tree is returned.
class Parser {
public:
    explicit Parser(const QString &text) : s(text) {}

    // The whole text must be consumed: "1 2" parses the 1 and then fails on the leftover "2".
    ExprPtr parseAll()
    {
        ExprPtr e = parseOr();
        skipBlanks();
        if (pos < s.size())
            fail(QStringLiteral("多余的字符“%1”").arg(s.mid(pos)));
        return e;
    }

private:
    // Only a reference to the caller's text is held, so a Parser must not outlive the string it
    // was given; parseExpression keeps both local.
    const QString &s;
    qsizetype pos = 0;
    int depth = 0;  // active parseUnary calls: every nesting level passes there

    [[noreturn]] void fail(const QString &why) { throw Failure{why}; }

    [[noreturn]] void tooDeep()
    {
        fail(QStringLiteral("表达式嵌套超过 %1 层").arg(MaxExpressionDepth));
    }

    // The height of a tree is kept in its nodes so that a long chain of binary
    // operators (parsed in a loop, not by recursion) is limited as well.
    ExprPtr withChildren(std::shared_ptr<ExprNode> n)
    {
        // Leaf nodes never pass through here. Each operator node gets one more than its tallest
        // child, so a chain of N "+" operators has height N+1 and can fail even though recursion
        // stays shallow.
        int h = 0;
        for (const ExprPtr &a : n->args)
            h = std::max(h, a->height);
        if (h + 1 > MaxExpressionDepth)
            tooDeep();
        n->height = h + 1;
        return n;
    }

    struct DepthGuard {
        Parser &p;
        // The destructor undoes the increment when an exception unwinds through a finished guard.
        // If the constructor itself throws, the count is left raised, but the Parser is thrown
        // away after any failure.
        explicit DepthGuard(Parser &parser) : p(parser)
        {
            if (++p.depth > MaxExpressionDepth)
                p.tooDeep();
        }
        ~DepthGuard() { --p.depth; }
    };

    void skipBlanks()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }

    // Exact, case-sensitive match with no word-boundary check, so it is used only for symbols.
    bool eat(QStringView token)
    {
        skipBlanks();
        if (s.mid(pos, token.size()) == token) {
            pos += token.size();
            return true;
        }
        return false;
    }

    // A keyword operator such as "and": case ignored, not followed by a letter.
    bool eatWord(QLatin1StringView word)
    {
        skipBlanks();
        // Near the end of the text mid() returns a shorter string, and then the comparison simply
        // fails.
        if (s.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        qsizetype end = pos + word.size();
        // "android" or "order" must stay identifiers and not be read as "and" or "or" followed by
        // the rest.
        if (end < s.size() && isIdentChar(s.at(end)))
            return false;
        pos = end;
        return true;
    }

    ExprPtr binary(const QString &op, ExprPtr a, ExprPtr b)
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->name = op;
        n->args = {std::move(a), std::move(b)};
        return withChildren(std::move(n));
    }

    // "or" and "xor" share one level and group from the left.
    ExprPtr parseOr()
    {
        ExprPtr e = parseAnd();
        for (;;) {
            if (eatWord(QLatin1StringView("or")))
                e = binary(QStringLiteral("or"), e, parseAnd());
            else if (eatWord(QLatin1StringView("xor")))
                e = binary(QStringLiteral("xor"), e, parseAnd());
            else
                return e;
        }
    }

    ExprPtr parseAnd()
    {
        ExprPtr e = parseCompare();
        while (eatWord(QLatin1StringView("and")))
            e = binary(QStringLiteral("and"), e, parseCompare());
        return e;
    }

    // Only one comparison is taken per level. In "a < b < c" the leftover "< c" fails in parseAll,
    // or as a missing ")" inside brackets. Two-character operators are tried first so that "<="
    // and "<>" are not read as "<" followed by an operand.
    ExprPtr parseCompare()
    {
        ExprPtr e = parseAdd();
        for (QStringView op : {u"<>", u"<=", u">=", u"=", u"<", u">"}) {
            if (eat(op))
                return binary(op.toString(), e, parseAdd());
        }
        return e;
    }

    // Left-associative: 10 - 3 - 2 builds ((10 - 3) - 2) and gives 5.
    ExprPtr parseAdd()
    {
        ExprPtr e = parseMul();
        for (;;) {
            if (eat(u"+"))
                e = binary(QStringLiteral("+"), e, parseMul());
            else if (eat(u"-"))
                e = binary(QStringLiteral("-"), e, parseMul());
            else
                return e;
        }
    }

    // "div" and "mod" use eatWord so that an identifier such as "model" is not split after its
    // first three letters.
    ExprPtr parseMul()
    {
        ExprPtr e = parseUnary();
        for (;;) {
            if (eat(u"*"))
                e = binary(QStringLiteral("*"), e, parseUnary());
            else if (eat(u"/"))
                e = binary(QStringLiteral("/"), e, parseUnary());
            else if (eatWord(QLatin1StringView("div")))
                e = binary(QStringLiteral("div"), e, parseUnary());
            else if (eatWord(QLatin1StringView("mod")))
                e = binary(QStringLiteral("mod"), e, parseUnary());
            else
                return e;
        }
    }

    // Every nested level, including a bracketed subexpression (primary, then parseOr, down to
    // here), passes through this guard, which bounds recursion. "not" binds tighter than
    // comparison: "not a = b" is (not a) = b.
    ExprPtr parseUnary()
    {
        DepthGuard guard(*this);
        QString op;
        if (eat(u"-"))
            op = QStringLiteral("-");
        else if (eat(u"+"))
            return parseUnary();
        else if (eatWord(QLatin1StringView("not")))
            op = QStringLiteral("not");
        if (op.isEmpty())
            return parsePrimary();
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Unary;
        n->name = op;
        n->args = {parseUnary()};
        return withChildren(std::move(n));
    }

    // Example: 'It''s' yields It's. Reaching the end of the text without a closing quote fails.
    QString quoted(QChar q)
    {
        // pos is on the opening quote; a doubled quote stands for one.
        QString out;
        ++pos;
        for (;;) {
            if (pos >= s.size())
                fail(QStringLiteral("字符串没有结束"));
            QChar c = s.at(pos++);
            if (c == q) {
                if (pos < s.size() && s.at(pos) == q) {
                    out += q;
                    ++pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    // One trailing '#' is taken into the name, so Page# is a single identifier. Returns an empty
    // string when pos is not on an identifier character.
    QString identifier()
    {
        qsizetype start = pos;
        while (pos < s.size() && isIdentChar(s.at(pos)))
            ++pos;
        if (pos < s.size() && s.at(pos) == QLatin1Char('#'))
            ++pos;
        return s.mid(start, pos - start);
    }

    // Splits at the first '.' outside double quotes, so in T."No.1" the inner dot is skipped. With
    // no dot, or a dot at the very start, the whole text is a Name. Quotes are removed only when
    // they wrap the whole trimmed part.
    static ExprPtr reference(const QString &text)
    {
        // "主表."单据编号"", "主表.单据编号", "Page#", "变量"
        QString t = text.trimmed();
        qsizetype dot = -1;
        bool inQuote = false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t.at(i) == QLatin1Char('"'))
                inQuote = !inQuote;
            else if (t.at(i) == QLatin1Char('.') && !inQuote) {
                dot = i;
                break;
            }
        }
        auto n = std::make_shared<ExprNode>();
        auto unquote = [](QString v) {
            v = v.trimmed();
            if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                v = v.mid(1, v.size() - 2);
            return v;
        };
        if (dot > 0) {
            n->kind = ExprNode::Field;
            n->dataSet = unquote(t.left(dot));
            n->field = unquote(t.mid(dot + 1));
        } else {
            n->kind = ExprNode::Name;
            n->name = unquote(t);
        }
        return n;
    }

    static bool isOperatorWord(QStringView w)
    {
        for (const char *op : {"and", "or", "xor", "not", "div", "mod"})
            if (w.compare(QLatin1String(op), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // A field of a data set whose name holds blanks, written without angle
    // brackets as the designer writes it: SQL Orders."NUMBER". Two or more words,
    // none an operator, then '.' and the field; anything else is left alone.
    ExprPtr blankSeparatedReference()
    {
        // Works on a local position p and moves pos only on success, so a null result leaves
        // parsePrimary free to read the text in another way.
        qsizetype p = pos;
        int words = 0;
        for (;;) {
            const qsizetype start = p;
            while (p < s.size() && isIdentChar(s.at(p)))
                ++p;
            if (p == start || isOperatorWord(QStringView(s).mid(start, p - start)))
                return {};
            ++words;
            qsizetype q = p;
            // Only plain spaces separate the words, not tabs.
            while (q < s.size() && s.at(q) == QLatin1Char(' '))
                ++q;
            if (q < s.size() && s.at(q) == QLatin1Char('.')) {
                // A single word before the dot is the ordinary DataSet.Field form, which
                // parsePrimary handles itself.
                if (words < 2)
                    return {};
                qsizetype f = q + 1;
                while (f < s.size() && s.at(f).isSpace())
                    ++f;
                if (f >= s.size() || (s.at(f) != QLatin1Char('"') && !isIdentStart(s.at(f))))
                    return {};
                auto n = std::make_shared<ExprNode>();
                n->kind = ExprNode::Field;
                // Example: for SQL Orders."NUMBER" the data set is "SQL Orders", with the inner
                // blank kept exactly as written.
                n->dataSet = s.mid(pos, p - pos);
                pos = f;
                n->field = s.at(f) == QLatin1Char('"') ? quoted(QLatin1Char('"')) : identifier();
                return n;
            }
            // q == p means no blank followed the word, as in "a(" or "a+"; anything other than
            // another word ends the attempt.
            if (q == p || q >= s.size() || !isIdentChar(s.at(q)))
                return {};
            p = q;
        }
    }

    ExprPtr parsePrimary()
    {
        skipBlanks();
        if (pos >= s.size())
            fail(QStringLiteral("表达式不完整"));
        const QChar c = s.at(pos);
        // Brackets add no node and so no height; their depth is counted by the DepthGuard of the
        // parseUnary calls they cause.
        if (c == QLatin1Char('(')) {
            ++pos;
            ExprPtr e = parseOr();
            if (!eat(u")"))
                fail(QStringLiteral("缺少“)”"));
            return e;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Like numbers and booleans, a string becomes a node with only its value set.
            auto n = std::make_shared<ExprNode>();
            n->value = quoted(c);
            return n;
        }
        // A '<' in operand position starts a reference; after an operand, parseCompare has already
        // taken it as a comparison. A '>' inside double quotes does not close it, as in <T."a>b">.
        if (c == QLatin1Char('<')) {
            // <DataSet."Field"> or <Variable>
            qsizetype start = ++pos;
            bool inQuote = false;
            while (pos < s.size() && (inQuote || s.at(pos) != QLatin1Char('>'))) {
                if (s.at(pos) == QLatin1Char('"'))
                    inQuote = !inQuote;
                ++pos;
            }
            if (pos >= s.size())
                fail(QStringLiteral("缺少“>”"));
            QString inner = s.mid(start, pos - start);
            ++pos;
            if (inner.trimmed().isEmpty())
                fail(QStringLiteral("空的引用“<>”"));
            return reference(inner);
        }
        if (c.isDigit() || (c == QLatin1Char('.') && pos + 1 < s.size() && s.at(pos + 1).isDigit())) {
            qsizetype start = pos;
            while (pos < s.size() && (s.at(pos).isDigit() || s.at(pos) == QLatin1Char('.')))
                ++pos;
            if (pos < s.size() && (s.at(pos) == QLatin1Char('e') || s.at(pos) == QLatin1Char('E'))) {
                qsizetype save = pos++;
                if (pos < s.size() && (s.at(pos) == QLatin1Char('+') || s.at(pos) == QLatin1Char('-')))
                    ++pos;
                if (pos < s.size() && s.at(pos).isDigit()) {
                    while (pos < s.size() && s.at(pos).isDigit())
                        ++pos;
                } else {
                    pos = save;
                }
            }
            bool ok = false;
            double v = s.mid(start, pos - start).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("数字“%1”无效").arg(s.mid(start, pos - start)));
            auto n = std::make_shared<ExprNode>();
            n->value = v;
            return n;
        }
        if (c == QLatin1Char('#')) {
            // Pascal character code: #13
            ++pos;
            qsizetype start = pos;
            while (pos < s.size() && s.at(pos).isDigit())
                ++pos;
            if (start == pos)
                fail(QStringLiteral("“#”后缺少字符代码"));
            auto n = std::make_shared<ExprNode>();
            // A code above 65535 is cut to its low 16 bits by the char16_t cast.
            n->value = QString(QChar(char16_t(s.mid(start, pos - start).toUInt())));
            return n;
        }
        if (!isIdentStart(c))
            fail(QStringLiteral("无法识别的字符“%1”").arg(c));
        // Tried before identifier(), which would stop at the first blank of a multi-word data set
        // name.
        if (ExprPtr field = blankSeparatedReference())
            return field;
        QString name = identifier();
        const QString upper = name.toUpper();
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
            auto n = std::make_shared<ExprNode>();
            n->value = upper == QLatin1String("TRUE");
            return n;
        }
        skipBlanks();
        // A name ending in '#' (such as Page#) is never taken as a data set, so a following '.' is
        // left unread.
        if (pos < s.size() && s.at(pos) == QLatin1Char('.') && !name.endsWith(QLatin1Char('#'))) {
            // DataSet."Field" or DataSet.Field
            ++pos;
            skipBlanks();
            QString field;
            if (pos < s.size() && s.at(pos) == QLatin1Char('"'))
                field = quoted(QLatin1Char('"'));
            else if (pos < s.size() && isIdentStart(s.at(pos)))
                field = identifier();
            else
                fail(QStringLiteral("“%1.”后缺少字段名").arg(name));
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Field;
            n->dataSet = name;
            n->field = field;
            return n;
        }
        // Each argument is a full expression; an empty list "()" is allowed.
        if (eat(u"(")) {
            QList<ExprPtr> args;
            if (!eat(u")")) {
                do {
                    args << parseOr();
                } while (eat(u","));
                if (!eat(u")"))
                    fail(QStringLiteral("函数 %1 缺少“)”").arg(name));
            }
            auto n = std::make_shared<ExprNode>();
            n->name = name;
            // Band argument position: SUM/MIN/MAX/AVG(expr, Band, ...) uses index 1, COUNT(Band)
            // index 0, and COUNT(x, Band) index 1. Only the expression is kept in args and later
            // arguments are dropped; COUNT keeps none. Example: SUM(<T."Qty">, MasterData1) gets
            // band MasterData1 and the field as its single argument.
            if (isAggregateName(upper)) {
                n->kind = ExprNode::Aggregate;
                n->name = upper;
                // SUM(expr, Band, flags) / COUNT(Band)
                qsizetype bandArg = upper == QLatin1String("COUNT") ? 0 : 1;
                if (upper == QLatin1String("COUNT") && args.size() >= 2)
                    bandArg = 1;
                if (bandArg < args.size()) {
                    const ExprNode &b = *args[bandArg];
                    // A bare band name parses as a Name node; a quoted one as a string literal.
                    // Any other kind of expression is rejected.
                    if (b.kind == ExprNode::Name)
                        n->band = b.name;
                    else if (b.kind == ExprNode::Literal && b.value.typeId() == QMetaType::QString)
                        n->band = b.value.toString();
                    else
                        fail(QStringLiteral("%1 的数据带参数无效").arg(upper));
                }
                if (upper != QLatin1String("COUNT")) {
                    if (args.isEmpty())
                        fail(QStringLiteral("%1 缺少参数").arg(upper));
                    n->args = {args.first()};
                }
            } else {
                n->kind = ExprNode::Call;
                n->args = args;
            }
            // Calls and aggregates go through withChildren as well, so their arguments count
            // toward the height limit.
            return withChildren(std::move(n));
        }
        // A bare name is resolved only at evaluation: a context value, DATE/TIME/NOW, or a
        // registered function written without brackets.
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Name;
        n->name = name;
        return n;
    }
};

// --- evaluation -------------------------------------------------------------

bool truth(const QVariant &v)
{
    // Only the string "True", in any case, counts as true; "1" or "yes" as text is false. Other
    // values are true when their number is non-zero, and values with no number give 0, which is
    // false.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return toNumber(v) != 0;
}

bool isTextual(const QVariant &v) { return v.typeId() == QMetaType::QString; }

int compareValues(const QVariant &a, const QVariant &b)
{
    bool okA = false, okB = false;
    double x = toNumber(a, &okA), y = toNumber(b, &okB);
    // Numeric comparison unless both sides are strings: 10 vs "9" compares as numbers, but "10" vs
    // "9" compares as text and is less. Null converts to 0, so null = 0 holds.
    if (okA && okB && !(isTextual(a) && isTextual(b)))
        return x < y ? -1 : x > y ? 1 : 0;
    const auto da = a.typeId(), db = b.typeId();
    if ((da == QMetaType::QDate || da == QMetaType::QDateTime) && (db == QMetaType::QDate || db == QMetaType::QDateTime)) {
        QDateTime p = dateTimeOf(a), q = dateTimeOf(b);
        return p < q ? -1 : p > q ? 1 : 0;
    }
    // The fallback compares the texts case-sensitively by UTF-16 code, so a date compared with a
    // string compares its text form.
    return QString::compare(valueToText(a), valueToText(b));
}

class Evaluator {
public:
    explicit Evaluator(EvalContext &c) : ctx(c) {}

    QVariant eval(const ExprNode &n)
    {
        switch (n.kind) {
        case ExprNode::Literal:
            return n.value;
        case ExprNode::Field: {
            QString err;
            // Field and aggregate lookups report errors through a string rather than throwing; a
            // non-empty string is turned into a Failure here.
            QVariant v = ctx.fieldValue(n.dataSet, n.field, &err);
            if (!err.isEmpty())
                throw Failure{err};
            return v;
        }
        case ExprNode::Name:
            return name(n.name);
        case ExprNode::Unary: {
            QVariant v = eval(*n.args[0]);
            if (n.name == QLatin1String("not"))
                return !truth(v);
            // A minus on a value that is not a number, such as -'abc', fails in number().
            return -number(v);
        }
        case ExprNode::Binary:
            return binary(n);
        case ExprNode::Call:
            return call(n);
        case ExprNode::Aggregate: {
            QString err;
            QVariant v = ctx.aggregateValue(n, &err);
            if (!err.isEmpty())
                throw Failure{err};
            return v;
        }
        }
        return {};
    }

private:
    EvalContext &ctx;

    // Strict conversion: text that does not parse as a number throws, while null or empty text
    // gives 0.
    double number(const QVariant &v)
    {
        bool ok = false;
        double d = toNumber(v, &ok);
        if (!ok)
            throw Failure{QStringLiteral("“%1”不是数字").arg(valueToText(v))};
        return d;
    }

    QVariant name(const QString &nm)
    {
        QVariant v;
        // The context is asked first, so a variable named DATE hides the built-in date.
        if (ctx.nameValue(nm, &v))
            return v;
        const QString upper = nm.toUpper();
        if (upper == QLatin1String("DATE"))
            return Now().date();
        if (upper == QLatin1String("TIME"))
            return Now().time();
        if (upper == QLatin1String("NOW"))
            return Now();
        // A registered function may be written without brackets.
        if (ctx.callUserFunction(nm, {}, &v))
            return v;
        throw Failure{QStringLiteral("未知的变量“%1”").arg(nm)};
    }

    QVariant binary(const ExprNode &n)
    {
        const QString &op = n.name;
        // "and" and "or" short-circuit: when the left side decides, the right side is not
        // evaluated, and its errors do not surface. "xor" evaluates both sides.
        if (op == QLatin1String("and"))
            return truth(eval(*n.args[0])) && truth(eval(*n.args[1]));
        if (op == QLatin1String("or"))
            return truth(eval(*n.args[0])) || truth(eval(*n.args[1]));
        QVariant a = eval(*n.args[0]);
        QVariant b = eval(*n.args[1]);
        if (op == QLatin1String("xor"))
            return truth(a) != truth(b);
        if (op == QLatin1String("+")) {
            // If either side is text, both are joined as text: 1 + '2' gives "12". Otherwise both
            // must be numbers, so a date plus a number fails.
            if (isTextual(a) || isTextual(b))
                return valueToText(a) + valueToText(b);
            return number(a) + number(b);
        }
        if (op == QLatin1String("-"))
            return number(a) - number(b);
        if (op == QLatin1String("*"))
            return number(a) * number(b);
        if (op == QLatin1String("/")) {
            double d = number(b);
            if (d == 0)
                throw Failure{QStringLiteral("除数为零")};
            return number(a) / d;
        }
        if (op == QLatin1String("div") || op == QLatin1String("mod")) {
            // Both operands are truncated toward zero first: 7.9 div 2 is 7 div 2 = 3. C++
            // truncating division makes -7 div 2 = -3 and -7 mod 2 = -1.
            const qint64 x = wholeNumber(number(a)), y = wholeNumber(number(b));
            if (y == 0)
                throw Failure{QStringLiteral("除数为零")};
            if (y == -1)  // the one quotient that can overflow
                return op == QLatin1String("div") ? -double(x) : 0.0;
            return double(op == QLatin1String("div") ? x / y : x % y);
        }
        // Every remaining operator is a comparison; whatever is not matched above is treated as
        // ">=".
        const int c = compareValues(a, b);
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String(">")) return c > 0;
        if (op == QLatin1String("<=")) return c <= 0;
        return c >= 0;
    }

    // Checks only the minimum; extra arguments are ignored.
    void need(const ExprNode &n, qsizetype count)
    {
        if (n.args.size() < count)
            throw Failure{QStringLiteral("函数 %1 需要 %2 个参数").arg(n.name).arg(count)};
    }

    QVariant call(const ExprNode &n)
    {
        const QString f = n.name.toUpper();
        if (f == QLatin1String("IIF")) {
            need(n, 3);
            // IIF evaluates only the chosen branch, so errors in the other branch do not surface.
            // Every later function evaluates all its arguments first, left to right.
            return truth(eval(*n.args[0])) ? eval(*n.args[1]) : eval(*n.args[2]);
        }
        QVariantList a;
        for (const ExprPtr &arg : n.args)
            a << eval(*arg);
        // a.value(i) gives an invalid QVariant past the end, which becomes empty text.
        auto text = [&](int i) { return valueToText(a.value(i)); };
        if (f == QLatin1String("FORMATFLOAT")) {
            need(n, 2);
            return formatFloat(text(0), number(a[1]));
        }
        if (f == QLatin1String("FORMAT")) {
            need(n, 2);
            return formatSpec(text(0), number(a[1]));
        }
        if (f == QLatin1String("FORMATDATETIME")) {
            need(n, 2);
            return formatDateTime(text(0), dateTimeOf(a[1]));
        }
        if (f == QLatin1String("DATE") || f == QLatin1String("TODAY")) return Now().date();
        if (f == QLatin1String("TIME")) return Now().time();
        if (f == QLatin1String("NOW")) return Now();
        if (f == QLatin1String("DATETOSTR")) { need(n, 1); return dateTimeOf(a[0]).date().toString(QStringLiteral("yyyy-MM-dd")); }
        if (f == QLatin1String("TIMETOSTR")) { need(n, 1); return dateTimeOf(a[0]).time().toString(QStringLiteral("hh:mm:ss")); }
        if (f == QLatin1String("INTTOSTR") || f == QLatin1String("FLOATTOSTR") || f == QLatin1String("VARTOSTR")) {
            need(n, 1);
            return f == QLatin1String("INTTOSTR") ? QString::number(wholeNumber(number(a[0]))) : valueToText(a[0]);
        }
        if (f == QLatin1String("STRTOFLOAT") || f == QLatin1String("STRTOINT")) {
            need(n, 1);
            double d = number(a[0]);
            return f == QLatin1String("STRTOINT") ? double(wholeNumber(d)) : d;
        }
        if (f == QLatin1String("COPY")) {
            need(n, 3);
            const qint64 start = wholeNumber(number(a[1])), len = wholeNumber(number(a[2]));
            // COPY is 1-based: Copy('abcdef', 2, 3) takes mid(1, 3) = "bcd". A start of 0 or below
            // is clamped to the first character, and a negative length to 0.
            return text(0).mid(qMax<qint64>(0, start - 1), qMax<qint64>(0, len));
        }
        if (f == QLatin1String("LENGTH")) { need(n, 1); return double(text(0).size()); }
        // POS gives the 1-based position of the first argument within the second, or 0 when it is
        // absent (indexOf's -1 plus 1).
        if (f == QLatin1String("POS")) { need(n, 2); return double(text(1).indexOf(text(0)) + 1); }
        if (f == QLatin1String("UPPERCASE")) { need(n, 1); return text(0).toUpper(); }
        if (f == QLatin1String("LOWERCASE")) { need(n, 1); return text(0).toLower(); }
        if (f == QLatin1String("TRIM")) { need(n, 1); return text(0).trimmed(); }
        if (f == QLatin1String("ABS")) { need(n, 1); return std::fabs(number(a[0])); }
        if (f == QLatin1String("INT")) { need(n, 1); return std::trunc(number(a[0])); }
        if (f == QLatin1String("FRAC")) { need(n, 1); double d = number(a[0]); return d - std::trunc(d); }
        // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. INT and FRAC
        // split by truncation, so FRAC(-1.25) is -0.25.
        if (f == QLatin1String("ROUND")) { need(n, 1); return std::round(number(a[0])); }
        QVariant result;
        // Built-ins are matched first, so a registered function with a built-in name is never
        // reached through a bracketed call. It receives the already-evaluated arguments and the
        // name in its original case.
        if (ctx.callUserFunction(n.name, a, &result))
            return result;
        // Unknown functions give 0, as the program's function callback does.
        return 0.0;
    }
};

// The expression of a bracket without its format suffix: a '#' outside
// quotes and angle brackets followed by n, d or b, not ending a name such as
// Page#.
QString withoutFormatSuffix(const QString &source, QChar *kind, QString *format)
{
    QChar quote;
    int angle = 0;
    // The loop stops one short of the end because a suffix needs a letter after '#'. A trailing
    // '#', as in Page#, is therefore never a suffix.
    for (qsizetype i = 0; i + 1 < source.size(); ++i) {
        const QChar c = source.at(i);
        // Quotes are tracked before angle brackets, so a '#' or '>' inside quotes is ignored.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('<'))
            ++angle;
        else if (c == QLatin1Char('>') && angle > 0)
            --angle;
        if (c != QLatin1Char('#') || angle > 0)
            continue;
        // Example: <T."Price">#n%2.2f yields the expression <T."Price">, kind 'n' and format
        // "%2.2f". The kind letter is matched in either case and stored lower-cased.
        const QChar k = source.at(i + 1).toLower();
        if (k != QLatin1Char('n') && k != QLatin1Char('d') && k != QLatin1Char('b'))
            continue;
        if (i > 0 && isIdentChar(source.at(i - 1)))
            continue;
        *kind = k;
        *format = source.mid(i + 2);
        return source.left(i);
    }
    return source;
}

}  // namespace

QString formatWithSuffix(QChar kind, const QString &format, const QVariant &value)
{
    // An invalid date, such as text that is not ISO, is shown unchanged instead of as an empty
    // string.
    if (kind == QLatin1Char('d')) {
        const QDateTime dt = dateTimeOf(value);
        return dt.isValid() ? formatDateTime(format, dt) : valueToText(value);
    }
    if (kind == QLatin1Char('b')) {
        // Needs exactly two comma-separated names: with "Off,On" a true or non-zero value shows
        // "On" and false or zero shows "Off". Anything else shows the value's text.
        const QStringList names = format.split(QLatin1Char(','));
        if (names.size() == 2 && (value.typeId() == QMetaType::Bool || isNumeric(value)))
            return (value.typeId() == QMetaType::Bool ? value.toBool() : toNumber(value) != 0) ? names[1] : names[0];
        return valueToText(value);
    }
    // Every other kind takes the numeric path. Null and non-numeric text are shown as they are.
    bool ok = false;
    const double d = toNumber(value, &ok);
    if (!ok || value.isNull())
        return valueToText(value);
    // A printf-like spec written with a comma as its decimal mark, such as "%10,2f", is rewritten
    // to "%10.2f" and handed to formatSpec together with the two separator strings.
    static const QRegularExpression commaSpec(QStringLiteral("^([^%]*%-?\\d*),(\\d*[a-zA-Z].*)$"));
    const QRegularExpressionMatch m = commaSpec.match(format);
    if (m.hasMatch())
        return formatSpec(m.captured(1) + QLatin1Char('.') + m.captured(2), d, QStringLiteral(","),
                          QStringLiteral("."));
    return formatNumber(format, d);
}

ParsedExpression parseExpression(const QString &text)
{
    // On failure expr is null and error is set; on success error stays empty.
    ParsedExpression r;
    try {
        Parser p(text);
        r.expr = p.parseAll();
    } catch (const Failure &f) {
        r.error = f.message;
        r.expr.reset();
    }
    return r;
}

QVariant evaluate(const ExprNode &node, EvalContext &ctx, QString *error)
{
    try {
        Evaluator e(ctx);
        return e.eval(node);
    } catch (const Failure &f) {
        // On success *error is not written, so a caller must clear it beforehand to tell the two
        // cases apart. A failure returns an invalid QVariant.
        if (error)
            *error = f.message;
        return {};
    }
}

// Example: Total: [SUM(<T."Qty">, B)] pcs gives a literal "Total: ", an expression part, and a
// literal " pcs".
QList<MemoPart> parseMemoText(const QString &text)
{
    QList<MemoPart> parts;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // Find the matching ']' outside quotes, allowing nested brackets.
        int depth = 0;
        // Brackets inside quotes do not count, and a doubled quote simply toggles twice, so
        // [IIF(x,'it''s','')] closes at the right ']'.
        QChar quote;
        qsizetype j = i;
        for (; j < n; ++j) {
            const QChar d = text.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        // An unclosed '[' and everything after it stays literal text, bracket included.
        if (j >= n) {  // no closing bracket: plain text
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty()) {
            parts << MemoPart{literal, {}, {}, {}};
            literal.clear();
        }
        MemoPart p;
        p.source = text.mid(i + 1, j - i - 1);
        // A part that fails to parse keeps its source and error with a null expr, so the caller
        // can show the error. An empty "[]" fails as an incomplete expression.
        ParsedExpression e = parseExpression(withoutFormatSuffix(p.source, &p.formatKind, &p.format));
        p.expr = e.expr;
        p.error = e.error;
        parts << p;
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts << MemoPart{literal, {}, {}, {}};
    return parts;
}

// Pre-order walk, arguments included, so nested aggregates are found too. The pointers are valid
// only while the tree they point into is alive.
void collectAggregates(const ExprPtr &node, QList<const ExprNode *> &out)
{
    if (!node)
        return;
    if (node->kind == ExprNode::Aggregate)
        out << node.get();
    for (const ExprPtr &a : node->args)
        collectAggregates(a, out);
}

// Collects distinct names in first-seen order; the contains check is case-sensitive.
void collectDataSets(const ExprPtr &node, QStringList &out)
{
    if (!node)
        return;
    if (node->kind == ExprNode::Field && !out.contains(node->dataSet))
        out << node->dataSet;
    for (const ExprPtr &a : node->args)
        collectDataSets(a, out);
}

QDateTime dateTimeOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    // A time alone is placed on 1899-12-30, day zero of the numeric date scale below.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        // ISO date-time is tried first, then an ISO date at midnight; any other text gives an
        // invalid QDateTime.
        QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
        return dt;
    }
    default:
        if (isNumeric(v)) {
            // Day numbers counted from 1899-12-30, as the designer's date values are.
            double d = toNumber(v);
            if (!(std::fabs(d) < 3e6))  // beyond the years 1 to 9999
                return {};
            // The fraction is the time of day: 1.5 gives 1899-12-31 12:00. Rounding to whole
            // milliseconds avoids an off-by-one from floating error.
            return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(wholeNumber(std::round(d * 86400000.0)));
        }
        return {};
    }
}

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        // Currency counts as numeric; bool and text do not.
        return v.metaType() == QMetaType::fromType<Currency>();
    }
}

double toNumber(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    // Invalid and null values give 0 with *ok true, so in arithmetic a missing field acts as zero.
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toDouble();
    if (isNumeric(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        // Commas are dropped as thousands separators: "1,234.5" gives 1234.5. Blank text gives 0
        // with *ok true, while unparseable text gives 0 with *ok false.
        t.remove(QLatin1Char(','));
        bool good = false;
        double d = t.toDouble(&good);
        if (ok)
            *ok = good;
        return good ? d : 0;
    }
    if (ok)
        *ok = false;
    return 0;
}

QString valueToText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString();
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: case QMetaType::Float: {
        double d = v.toDouble();
        // Whole values under 1e15 print without a decimal point (3.0 shows "3"); other values use
        // up to 15 significant digits, so 0.1 shows "0.1".
        if (std::isfinite(d) && std::fabs(d) < 1e15 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows only its date.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return v.toString();
    }
}

QString formatDateTime(const QString &format, const QDateTime &value)
{
    if (!value.isValid())
        return {};
    if (format.isEmpty())
        return valueToText(value);
    QString out;
    const QDate d = value.date();
    const QTime t = value.time();
    // Makes 'm' mean minutes when it follows an 'h' token, even with separators between: in
    // "hh:mm" it shows minutes, in "yyyy-mm-dd" months. Any 'm' token clears it again.
    bool afterHour = false;
    qsizetype i = 0;
    // Counts how many letters of the same kind, in either case, repeat from i; the token's meaning
    // depends on that count.
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < format.size() && format.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
        // format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                end = format.size();
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype n = run(lc);
        if (lc == QLatin1Char('y')) {
            // Up to two letters give a two-digit year, three or more the full year.
            out += n <= 2 ? two(d.year() % 100) : QString::number(d.year());
        } else if (lc == QLatin1Char('m')) {
            if (afterHour && n <= 2)
                out += n == 2 ? two(t.minute()) : QString::number(t.minute());
            else
                out += n >= 3 ? QLocale(QLocale::Chinese).monthName(d.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat)
                     : n == 2 ? two(d.month()) : QString::number(d.month());
            afterHour = false;
        } else if (lc == QLatin1Char('d')) {
            out += n >= 3 ? QLocale(QLocale::Chinese).dayName(d.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat)
                 : n == 2 ? two(d.day()) : QString::number(d.day());
        } else if (lc == QLatin1Char('h')) {
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            // 'n' always means minutes, whatever comes before it.
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
        } else if (lc == QLatin1Char('s')) {
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) : QString::number(t.msec());
        } else {
            // Other characters, such as '-' or ':', are copied as a run of the same character.
            out += format.mid(i, n ? n : 1);
            if (n == 0)
                n = 1;
        }
        i += n;
    }
    return out;
}

}  // namespace report

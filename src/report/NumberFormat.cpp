/*
 * Turns numbers into text for report fields through two kinds of format. formatSpec handles
 * printf-like specs such as %d, %.2f or %m. formatFloat handles picture patterns of 0, #, comma,
 * point and exponent, with up to three ';'-separated sections for positive, negative and zero
 * values. formatNumber picks between them by whether the text contains a spec. Both paths round
 * through roundDecimalText on decimal text, take their separators from the caller, and send
 * infinities and NaN straight to valueToText.
 */
#include "NumberFormat.h"
#include "ReportExpression.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace report {

namespace {

// |value| rounded half away from zero to n decimals, as a plain decimal text
// without sign ("12.35").
QString roundDecimalText(double value, int decimals)
{
    decimals = qBound(0, decimals, 15);
    // Prints at least 10 decimals and always one beyond those kept, then rounds on the first
    // dropped digit of the text. E.g. 2.675 to 2 decimals prints 2.6750000000, keeps 267, and the
    // next digit 5 rounds it up to 268, which gives 2.68.
    QString t = QString::number(std::fabs(value), 'f', qMax(decimals + 1, 10));
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString digits = t.left(dot) + t.mid(dot + 1, decimals);
    const bool up = dot + 1 + decimals < t.size() && t.at(dot + 1 + decimals) >= QLatin1Char('5');
    // The carry runs leftwards through nines and prepends a 1 if it passes the first digit; e.g.
    // 9.996 to 2 decimals turns 999 into 1000, read as 10.00.
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    QString intPart = digits.left(digits.size() - decimals);
    QString frac = digits.right(decimals);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    return decimals ? intPart + QLatin1Char('.') + frac : intPart;
}

// Puts the separator before each group of three digits counted from the right; e.g. 1234567 with
// ',' gives 1,234,567.
QString group(const QString &intPart, const QString &separator)
{
    QString out;
    const qsizetype n = intPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += intPart.at(i);
    }
    return out;
}

// Tells whether a rounded text is nonzero, so that a value rounding to zero can lose its minus
// sign.
bool hasNonZeroDigit(const QString &t)
{
    for (QChar c : t)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// ---- the float format ------------------------------------------------------

struct Token {
    bool digit = false;   // a placeholder ('0' or '#'), else literal text
    bool zero = false;    // '0'
    QString text;
};

// The parsed form of one section: tokens on each side of the point, the exponent settings, and
// counts of placeholders and of digits always printed, derived after parsing.
struct Pattern {
    QList<Token> intTokens, fracTokens;   // before and after the decimal point
    QString exponentTail;                 // literal text after the exponent
    bool point = false, grouping = false, scientific = false, exponentPlus = false;
    QChar exponentLetter;
    int exponentDigits = 0;
    int intPlaceholders = 0, fracPlaceholders = 0, minInt = 0, minFrac = 0;
};

// Sections split at ';' outside quotes.
QStringList sectionsOf(const QString &format)
{
    // A ';' inside quotes stays in its section, and an unclosed quote runs to the end. An empty
    // format still yields one empty section, which formatFloat reads as general format.
    QStringList out{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << QString();
            continue;
        }
        out.last() += c;
    }
    return out;
}

// Adjacent literals merge, so each run of text is one token.
void addLiteral(QList<Token> &tokens, const QString &text)
{
    if (!tokens.isEmpty() && !tokens.last().digit)
        tokens.last().text += text;
    else
        tokens.append({false, false, text});
}

// Quoted text is literal. An E or e followed by + or - starts the exponent, takes up to four
// following zeros as its minimum digits, and turns every later character into the exponent tail. A
// comma turns on grouping only before the point, so "#,##0.00" groups and "0.00," does not.
Pattern parsePattern(const QString &s)
{
    Pattern p;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        QString literal;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = s.indexOf(c, i + 1);
            if (end < 0)
                end = s.size();
            literal = s.mid(i + 1, end - i - 1);
            i = end;
        } else if (p.scientific) {
            literal = c;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < s.size()
                   && (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'))) {
            p.scientific = true;
            p.exponentLetter = c;
            p.exponentPlus = s.at(i + 1) == QLatin1Char('+');
            i += 2;
            while (i < s.size() && s.at(i) == QLatin1Char('0') && p.exponentDigits < 4) {
                ++p.exponentDigits;
                ++i;
            }
            // Steps back one so that the loop's ++i lands on the first character after the
            // exponent zeros.
            --i;
            continue;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            (p.point ? p.fracTokens : p.intTokens).append({true, c == QLatin1Char('0'), {}});
            continue;
        } else if (c == QLatin1Char('.')) {
            p.point = true;   // the first one; later ones are left out
            continue;
        } else if (c == QLatin1Char(',')) {
            p.grouping = p.grouping || !p.point;
            continue;
        } else {
            literal = c;
        }
        if (p.scientific)
            p.exponentTail += literal;
        else
            addLiteral(p.point ? p.fracTokens : p.intTokens, literal);
    }
    // The leftmost '0' before the point and the rightmost after it bound the
    // digits that are always printed.
    int seen = 0;
    // Counting placeholders leftwards from the point, minInt becomes the position of the farthest
    // '0'; for "#,#00" that is 2, so 5 prints as 05.
    for (qsizetype i = p.intTokens.size() - 1; i >= 0; --i) {
        if (!p.intTokens[i].digit)
            continue;
        ++seen;
        if (p.intTokens[i].zero)
            p.minInt = seen;
    }
    p.intPlaceholders = seen;
    seen = 0;
    // minFrac counts up to the last '0' after the point, so "0.0#" always keeps one decimal and
    // shows a second only when it is nonzero.
    for (const Token &t : p.fracTokens) {
        if (!t.digit)
            continue;
        ++seen;
        if (t.zero)
            p.minFrac = seen;
    }
    p.fracPlaceholders = seen;
    return p;
}

// A value of zero or more placed in the pattern's digits and literals.
QString placeDigits(const Pattern &p, double value, const QString &decimal, const QString &thousands)
{
    // Rounds to the pattern's decimals, strips leading zeros and pads back to minInt, then drops
    // trailing zeros down to minFrac; e.g. "0.0#" with 2.5 rounds to 2.50 and trims to 2.5.
    const QString t = roundDecimalText(value, p.fracPlaceholders);
    QString intDigits = t.section(QLatin1Char('.'), 0, 0);
    QString frac = t.contains(QLatin1Char('.')) ? t.section(QLatin1Char('.'), 1) : QString();
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    while (intDigits.size() < p.minInt)
        intDigits.prepend(QLatin1Char('0'));
    while (frac.size() > p.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Digits go into the placeholders from the right; the leftmost placeholder
    // takes all that are left over.
    QString intOut;
    qsizetype next = intDigits.size() - 1;
    int placed = 0, placeholdersLeft = p.intPlaceholders;
    auto put = [&](QChar d) {
        if (p.grouping && placed > 0 && placed % 3 == 0)
            intOut.prepend(thousands);
        intOut.prepend(d);
        ++placed;
    };
    // Walks the tokens right to left and places literals as found. Separators are counted by
    // digits placed, so "#,##0" with 1234567 yields 1,234,567, the leftmost placeholder taking
    // 1234.
    for (qsizetype k = p.intTokens.size() - 1; k >= 0; --k) {
        const Token &tok = p.intTokens[k];
        if (!tok.digit) {
            intOut.prepend(tok.text);
        } else if (--placeholdersLeft == 0) {
            while (next >= 0)
                put(intDigits.at(next--));
        } else if (next >= 0) {
            put(intDigits.at(next--));
        }
    }
    if (next >= 0)   // no placeholder before the point: the digits stand right before it
        intOut += p.grouping ? group(intDigits, thousands) : intDigits;
    QString fracOut;
    qsizetype f = 0;
    // Fraction placeholders beyond the digits left after trimming print nothing.
    for (const Token &tok : p.fracTokens)
        fracOut += tok.digit ? (f < frac.size() ? QString(frac.at(f++)) : QString()) : tok.text;
    // The decimal separator appears only when a fraction digit remains, so "0.##" prints 3 for
    // 3.0.
    return intOut + (frac.isEmpty() ? QString() : decimal) + fracOut;
}

// Picks the exponent so the mantissa has as many integer digits as the pattern has placeholders,
// at least one. E.g. "0.00E+00" with 12345 gives exponent 4 and mantissa 1.2345, printed as
// 1.23E+04.
QString placeScientific(const Pattern &p, double value, const QString &decimal, const QString &thousands)
{
    const int intDigits = std::max(1, p.intPlaceholders);
    int exponent = 0;
    double mantissa = 0;
    if (value > 0) {
        exponent = int(std::floor(std::log10(value))) - (intDigits - 1);
        mantissa = value / std::pow(10.0, exponent);
        // Rounding may carry into one more digit: 9.996 with two decimals.
        const QString rounded = roundDecimalText(mantissa, p.fracPlaceholders);
        if (rounded.section(QLatin1Char('.'), 0, 0).size() > intDigits) {
            ++exponent;
            mantissa /= 10;
        }
    }
    Pattern plain = p;
    plain.grouping = false;
    plain.minInt = std::max(plain.minInt, 1);   // zero prints as 0E0
    QString exp = QString::number(std::abs(exponent));
    while (exp.size() < p.exponentDigits)
        exp.prepend(QLatin1Char('0'));
    // A negative exponent always shows '-'; '+' appears only when the pattern was written with E+.
    const QString sign = exponent < 0 ? QStringLiteral("-") : p.exponentPlus ? QStringLiteral("+") : QString();
    return placeDigits(plain, mantissa, decimal, thousands) + p.exponentLetter + sign + exp + p.exponentTail;
}

QString render(const Pattern &p, double value, const QString &decimal, const QString &thousands)
{
    // A section with no placeholder, point or exponent prints its literal text whatever the value.
    if (p.intPlaceholders == 0 && p.fracPlaceholders == 0 && !p.point && !p.scientific) {
        QString out;   // a section of text only ("zero", "n/a")
        for (const Token &t : p.intTokens)
            out += t.text;
        return out;
    }
    return p.scientific ? placeScientific(p, value, decimal, thousands) : placeDigits(p, value, decimal, thousands);
}

// Zero is judged after rounding to the pattern's decimals, so with "0.00" the value 0.004 takes
// the zero section; a scientific pattern treats only exact zero as zero.
bool roundsToZero(const Pattern &p, double value)
{
    if (p.scientific)
        return value == 0;
    return !hasNonZeroDigit(roundDecimalText(value, p.fracPlaceholders));
}

// valueToText's text with '.' replaced by the caller's decimal separator.
QString general(double value, const QString &decimal)
{
    return valueToText(value).replace(QLatin1Char('.'), decimal);
}

}   // namespace

// The zero test uses the first section's decimals. A value rounding to zero takes the third
// section. Another negative takes the second, given the magnitude and no sign. Otherwise, or when
// the chosen section is empty, the first is used, with '-' added for a nonzero negative. E.g.
// "0.00;(0.00);zero" gives (1.50) for -1.5 and zero for 0.001.
QString formatFloat(const QString &format, double value, const QString &decimal, const QString &thousands)
{
    if (!std::isfinite(value))
        return valueToText(value);
    const QStringList sections = sectionsOf(format);
    if (sections.first().isEmpty())
        return general(value, decimal);
    const Pattern positive = parsePattern(sections.first());
    const bool zero = roundsToZero(positive, value);
    if (zero && sections.size() > 2 && !sections[2].isEmpty())
        return render(parsePattern(sections[2]), 0, decimal, thousands);
    if (value < 0 && !zero && sections.size() > 1 && !sections[1].isEmpty())
        return render(parsePattern(sections[1]), -value, decimal, thousands);
    const QString out = render(positive, std::fabs(value), decimal, thousands);
    return value < 0 && !zero ? QLatin1Char('-') + out : out;
}

// The currency symbol of the Chinese locale for China, placed in front by %m.
QString currencySymbol()
{
    return QLocale(QLocale::Chinese, QLocale::China).currencySymbol(QLocale::CurrencySymbol);
}

bool isFormatSpec(const QString &format)
{
    // Finds a spec anywhere in the text: %, an optional number with a colon, an optional '-',
    // width, precision and one type letter, in any case; e.g. "Total %.2n" matches while
    // "#,##0.00" does not.
    static const QRegularExpression spec(QStringLiteral("%(\\d+:)?-?\\d*(\\.\\d*)?[duefgnmpsx]"),
                                         QRegularExpression::CaseInsensitiveOption);
    return spec.match(format).hasMatch();
}

// Uses formatSpec when the text holds a spec, otherwise reads the whole text as a picture pattern.
QString formatNumber(const QString &format, double value, const QString &decimal, const QString &thousands)
{
    return isFormatSpec(format) ? formatSpec(format, value, decimal, thousands)
                                : formatFloat(format, value, decimal, thousands);
}

// Copies the format text and replaces each spec with the same value; "%%" gives a single %.
QString formatSpec(const QString &format, double value, const QString &decimal, const QString &thousands)
{
    if (!std::isfinite(value))
        return valueToText(value);
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool left = false;
        if (j < format.size() && format.at(j) == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        // Widths and precisions beyond what a printed cell can show are capped.
        int width = 0, prec = -1;
        while (j < format.size() && format.at(j).isDigit())
            width = std::min(width * 10 + format.at(j++).digitValue(), 1000);
        if (j < format.size() && format.at(j) == QLatin1Char('.')) {
            prec = 0;
            ++j;
            while (j < format.size() && format.at(j).isDigit())
                prec = std::min(prec * 10 + format.at(j++).digitValue(), 1000);
        }
        // A spec cut off at the end of the format is copied as it stands.
        if (j >= format.size()) {
            out += format.mid(i);
            break;
        }
        const QChar type = format.at(j).toLower();
        QString piece;
        // n and m round to prec decimals (2 by default) and group the integer part; e.g. %.1m with
        // -1234.56 gives the currency symbol followed by -1,234.6.
        if (type == QLatin1Char('n') || type == QLatin1Char('m')) {
            const QString t = roundDecimalText(value, prec < 0 ? 2 : prec);
            const QString ip = t.section(QLatin1Char('.'), 0, 0);
            const QString fp = t.contains(QLatin1Char('.')) ? decimal + t.section(QLatin1Char('.'), 1) : QString();
            const bool negative = value < 0 && hasNonZeroDigit(t);
            // Money as the Chinese locale writes it: the symbol, then the sign.
            piece = (type == QLatin1Char('m') ? currencySymbol() : QString())
                + (negative ? QStringLiteral("-") : QString()) + group(ip, thousands) + fp;
        } else {
            // f rounds half away from zero like n but without grouping; d uses std::round; e uses
            // Qt's exponent text with 15 decimals by default and at most 17.
            if (type == QLatin1Char('f'))
                piece = (value < 0 ? QStringLiteral("-") : QString()) + roundDecimalText(value, prec < 0 ? 2 : prec);
            else if (type == QLatin1Char('d'))
                piece = QString::number(std::round(value), 'f', 0);
            else if (type == QLatin1Char('e'))
                piece = QString::number(value, 'e', prec < 0 ? 15 : std::min(prec, 17));
            else
                piece = valueToText(value);   // %s, %g and the rest: the shortest text
            piece.replace(QLatin1Char('.'), decimal);
            // A result that shows no nonzero digit loses its minus; e.g. %.1f with -0.04 gives
            // 0.0.
            if (piece.startsWith(QLatin1Char('-')) && !hasNonZeroDigit(piece))
                piece.remove(0, 1);
        }
        // Pads with spaces up to the width, on the right after '-' and on the left otherwise; a
        // longer result is never cut.
        while (piece.size() < width)
            piece = left ? piece + QLatin1Char(' ') : QLatin1Char(' ') + piece;
        out += piece;
        // Scanning resumes after the type letter.
        i = j;
    }
    return out;
}

}   // namespace report

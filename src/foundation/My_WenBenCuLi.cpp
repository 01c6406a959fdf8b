#include "My_WenBenCuLi.h"

#include <algorithm>
#include <cmath>

void SplitStr(const QString &text, const QString &sep, TStrArr_kv &out)
{
    out.clear();
    if (text.isEmpty())
        return;
    if (sep.isEmpty() || !text.contains(sep)) {
        out << text;
        return;
    }
    // Walks the text by position: copying the rest at each step made long lists
    // (a column file's sort fields) quadratic.
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (from < n) {
        const qsizetype at = text.indexOf(sep, from);
        if (at < 0) {
            out << text.mid(from);
            break;
        }
        out << text.mid(from, at - from);
        from = at + sep.size();
    }
}

QString DupeStr(const QString &text, int count)
{
    return count > 0 ? text.repeated(count) : QString();
}

// ---- numbers -------------------------------------------------------------------

namespace {

// Rounds the non-negative decimal number digits × 10^(pointPos − digits.size())
// half away from zero to `decimals` places and writes it out.
QString roundDecimalDigits(bool negative, QString digits, int pointPos, int decimals)
{
    if (pointPos <= 0) {
        digits.prepend(QString(1 - pointPos, u'0'));
        pointPos = 1;
    }
    if (pointPos > digits.size())
        digits.append(QString(pointPos - digits.size(), u'0'));
    QString whole = digits.left(pointPos);
    QString frac = digits.mid(pointPos);
    if (frac.size() < decimals + 1)
        frac.append(QString(decimals + 1 - frac.size(), u'0'));
    QString kept = whole + frac.left(decimals);
    if (frac.at(decimals) >= u'5') {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == u'9') {
            kept[i] = u'0';
            --i;
        }
        if (i < 0) {
            kept.prepend(u'1');
            whole.prepend(u'0');  // one more whole digit
        } else {
            kept[i] = QChar(kept.at(i).unicode() + 1);
        }
    }
    QString intPart = kept.left(whole.size());
    const QString fracPart = kept.mid(whole.size());
    qsizetype lead = 0;
    while (lead < intPart.size() - 1 && intPart.at(lead) == u'0')
        ++lead;
    intPart = intPart.mid(lead);
    const bool isZero = std::all_of(kept.cbegin(), kept.cend(), [](QChar c) { return c == u'0'; });
    QString out = (negative && !isZero) ? QStringLiteral("-") : QString();
    out += intPart;
    if (decimals > 0)
        out += u'.' + fracPart;
    return out;
}

} // namespace

QString FormatNumStr(int decimals, double value)
{
    decimals = qMax(decimals, 0);
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // "d.dddddddddddddde±XX": 15 significant digits.
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = e.indexOf(u'e');
    const QString digits = e.left(1) + e.mid(2, ePos - 2);
    const int exponent = e.mid(ePos + 1).toInt();
    return roundDecimalDigits(value < 0, digits, exponent + 1, decimals);
}

QString FormatNumStr(int decimals, Currency value)
{
    decimals = qMax(decimals, 0);
    if (decimals <= Currency::MaxDecimals)
        return value.toString(decimals);
    return value.toString(Currency::MaxDecimals) + QString(decimals - Currency::MaxDecimals, u'0');
}

// ---- capital numerals ----------------------------------------------------------

QString ShuZiDaXie(int digit)
{
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const qint64 d = qAbs(qint64(digit));
    return d <= 9 ? QString(numerals.at(d)) : QString();
}

namespace {

bool zerosBelow(const QString &s, qsizetype p, qsizetype from)
{
    const qsizetype len = s.size();
    for (qsizetype q = from; q < p; ++q)
        if (q < len && s.at(len - 1 - q).digitValue() != 0)
            return false;
    return true;
}

// Units of the digits from 佰亿 (position 12) up to 仟万亿 (position 17): the place
// (拾, 佰, 仟 or none), then the section (亿 for 佰亿 and 仟亿, 万亿 from 万亿 on)
// when every lower digit of the section is zero, then 元 when the whole-yuan part
// ends here. Without them an amount of 100亿 or more lost its highest units and
// read as a smaller one.
QString highUnit(const QString &s, qsizetype p, qint64 yuan)
{
    const qsizetype k = p - 2;   // power of ten of the digit in 元
    static const char16_t *places[] = {u"", u"拾", u"佰", u"仟"};
    QString unit = QString::fromUtf16(places[k % 4]);
    const qsizetype sectionStart = k < 12 ? 8 : 12;
    if (zerosBelow(s, p, sectionStart + 2))
        unit += k < 12 ? QStringLiteral("亿")
                       : (zerosBelow(s, 12 + 2, 8 + 2) ? QStringLiteral("万亿") : QStringLiteral("万"));
    qint64 tenPow = 1;
    for (qsizetype i = 0; i < k; ++i)
        tenPow *= 10;
    if (yuan % tenPow == 0)
        unit += QStringLiteral("元");
    return unit;
}

// fen: the absolute amount in 分, already rounded.
QString capitalAmount(qint64 fen, bool negative)
{
    if (fen == 0)
        return QStringLiteral("零元整");
    // Whole 元 of the rounded amount: 9.996 rounds to 1000 分, which is 10 元, not 9.
    const qint64 yuan = fen / 100;
    const QString s = QString::number(fen);
    const qsizetype len = s.size();
    auto digitAt = [&](qsizetype p) { return p >= 0 && p < len ? s.at(len - 1 - p).digitValue() : 0; };
    const QString yuanWord = QStringLiteral("元");
    const QString wanWord = QStringLiteral("万");

    QString r;
    bool zeroState = digitAt(0) == 0;
    for (qsizetype p = 0; p < len; ++p) {
        const int d = digitAt(p);
        const int d1 = digitAt(p - 1), d2 = digitAt(p - 2), d3 = digitAt(p - 3);
        if (d != 0) {
            QString unit;
            switch (p) {
            case 0: unit = QStringLiteral("分"); break;
            case 1: unit = QStringLiteral("角"); break;
            case 2: unit = yuanWord; break;
            case 3: unit = (yuan % 10 == 0 ? yuanWord : QString()); unit.prepend(QStringLiteral("拾")); break;
            case 4: unit = (yuan % 100 == 0 ? yuanWord : QString()); unit.prepend(QStringLiteral("佰")); break;
            case 5: unit = (yuan % 1000 == 0 ? yuanWord : QString()); unit.prepend(QStringLiteral("仟")); break;
            case 6: unit = (yuan % 10000 == 0 ? yuanWord : QString()); unit.prepend(wanWord); break;
            case 7:
                if (d1 != 0)
                    unit = QStringLiteral("拾");
                else
                    unit = QStringLiteral("拾万") + (yuan % 100000 == 0 ? yuanWord : QString());
                break;
            case 8:
                if (!(d1 != 0 && d2 != 0)) {
                    unit = (yuan % 1000000 == 0 ? yuanWord : QString());
                    if ((yuan / 10000) % 100 == 0)
                        unit.prepend(wanWord);
                }
                unit.prepend(QStringLiteral("佰"));
                break;
            case 9:
                if (!(d1 != 0 && d2 != 0 && d3 != 0)) {
                    unit = (yuan % 10000000 == 0 ? yuanWord : QString());
                    if ((yuan / 10000) % 1000 == 0)
                        unit.prepend(wanWord);
                }
                unit.prepend(QStringLiteral("仟"));
                break;
            case 10: unit = QStringLiteral("亿") + (yuan % 100000000 == 0 ? yuanWord : QString()); break;
            case 11:
                if (d1 != 0)
                    unit = QStringLiteral("拾");
                else
                    unit = QStringLiteral("拾亿") + (yuan % 1000000000 == 0 ? yuanWord : QString());
                break;
            default:
                unit = highUnit(s, p, yuan);
                break;
            }
            r.prepend(unit);
        }
        if (d == 0) {
            if (!zeroState)
                r.prepend(QStringLiteral("零"));
            zeroState = true;
        } else {
            r.prepend(ShuZiDaXie(d));
            zeroState = false;
        }
    }
    r += QStringLiteral("整");
    if (negative)
        r.prepend(QStringLiteral("负"));
    return r;
}

} // namespace

QString JinEDaXie(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    const double a = std::fabs(amount);
    // nearbyint rounds ties to the even neighbour in the default rounding mode.
    const double fen = std::nearbyint(a * 100.0);
    // The units end at 仟万亿: larger amounts have no text.
    if (fen >= 1e18)
        return QString();
    return capitalAmount(qint64(fen), amount < 0);
}

QString JinEDaXie(Currency amount)
{
    const qint64 raw = amount.raw();
    const quint64 absRaw = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    // 1 分 = 100 raw units; ties go to the even 分.
    quint64 fen = absRaw / 100;
    const quint64 rest = absRaw % 100;
    if (rest > 50 || (rest == 50 && (fen % 2) == 1))
        ++fen;
    return capitalAmount(qint64(fen), raw < 0);
}

#include "Currency.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kPow10[] = {1, 10, 100, 1000, 10000};

// a / b rounded half away from zero (b > 0)
__int128 divRound(__int128 a, __int128 b)
{
    const __int128 q = a / b;
    const __int128 r = a % b;
    if (r == 0)
        return q;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

// The value when it lies within ±MaxRaw, else nothing: the one place a wide
// intermediate comes back to 64 bits.
CurrencyResult narrow(__int128 v)
{
    if (v > Currency::MaxRaw || v < -__int128(Currency::MaxRaw))
        return std::nullopt;
    return Currency::fromRaw(qint64(v));
}

} // namespace

CurrencyResult Currency::fromWhole(qint64 whole)
{
    return narrow(__int128(whole) * Scale);
}

CurrencyResult Currency::fromDouble(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    // Below 9·10^11 a value scaled by 10 000 stays far inside a double's exact integer
    // range, so the nearest integer is the written value (1.005 gives 10050) and a
    // half at the fifth decimal goes away from zero, as the text route below does.
    if (std::fabs(v) < 9e11)
        return fromRaw(std::llround(v * double(Scale)));
    // Larger values go through their decimal text.
    // Beyond the range it has no value (parse refuses the text).
    return parse(QString::number(v, 'f', 8));
}

std::optional<Currency> Currency::parse(QStringView text, bool *outOfRange)
{
    if (outOfRange)
        *outOfRange = false;
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    __int128 whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        // past the range the digits are only counted: the text may still turn out no number
        if (whole <= __int128(MaxRaw) / Scale + 1)
            whole = whole * 10 + (text[i].unicode() - '0');
        ++wholeDigits;
    }
    __int128 frac = 0;       // first 4 decimals
    int fracDigits = 0;
    bool roundUp = false;
    bool anyFrac = false;
    if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
        ++i;
        int pos = 0;
        for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++pos) {
            anyFrac = true;
            const int d = text[i].unicode() - '0';
            if (pos < MaxDecimals) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (pos == MaxDecimals) {
                roundUp = d >= 5;
            }
        }
    }
    if (i != text.size() || (wholeDigits == 0 && !anyFrac))
        return std::nullopt;
    while (fracDigits < MaxDecimals) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 raw = whole * Scale + frac + (roundUp ? 1 : 0);
    if (negative)
        raw = -raw;
    const CurrencyResult value = narrow(raw);
    if (!value && outOfRange)
        *outOfRange = true;
    return value;
}

CurrencyResult Currency::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    const qint64 unit = kPow10[MaxDecimals - decimals];
    return narrow(divRound(m_raw, unit) * unit);
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    const __int128 units = divRound(m_raw, kPow10[MaxDecimals - decimals]);
    const bool negative = units < 0;
    const unsigned __int128 mag = negative ? -units : units;
    const unsigned __int128 p = kPow10[decimals];
    const quint64 whole = quint64(mag / p);
    const quint64 frac = quint64(mag % p);
    QString s;
    if (negative)
        s += u'-';
    s += QString::number(whole);
    if (decimals > 0) {
        s += u'.';
        s += QString::number(frac).rightJustified(decimals, u'0');
    }
    return s;
}

QString Currency::toString() const
{
    char buf[CharsSize];
    return QString::fromLatin1(buf, toChars(buf));
}

int Currency::toChars(char *buf) const
{
    const quint64 mag = m_raw < 0 ? 0 - quint64(m_raw) : quint64(m_raw);
    int frac = int(mag % Scale);
    char *p = buf;
    if (m_raw < 0)
        *p++ = '-';
    p = std::to_chars(p, buf + CharsSize, mag / Scale).ptr;
    if (frac) {
        int places = MaxDecimals;
        while (frac % 10 == 0) {
            frac /= 10;
            --places;
        }
        *p++ = '.';
        for (int i = places - 1; i >= 0; --i) {
            p[i] = char('0' + frac % 10);
            frac /= 10;
        }
        p += places;
    }
    return int(p - buf);
}

CurrencyResult Currency::operator-() const
{
    return narrow(-__int128(m_raw));
}

CurrencyResult Currency::operator+(Currency o) const
{
    return narrow(__int128(m_raw) + o.m_raw);
}

CurrencyResult Currency::operator-(Currency o) const
{
    return narrow(__int128(m_raw) - o.m_raw);
}

bool Currency::add(Currency o)
{
    const CurrencyResult sum = *this + o;
    if (!sum)
        return false;
    *this = *sum;
    return true;
}

CurrencyResult Currency::operator*(Currency o) const
{
    // 64 × 64 bits fit in 128, so the product is exact before it is rounded and narrowed.
    return narrow(divRound(__int128(m_raw) * o.m_raw, Scale));
}

CurrencyResult Currency::operator/(Currency o) const
{
    if (o.m_raw == 0)
        return std::nullopt;
    __int128 num = __int128(m_raw) * Scale;
    __int128 den = o.m_raw;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return narrow(divRound(num, den));
}

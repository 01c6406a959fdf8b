#pragma once
// Exact fixed-point value for money, prices and quantities: a 64-bit integer
// counting ten-thousandths, the same scale the database columns NUMERIC(18,4) use.
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr qint64 Scale = 10000;
    static constexpr int MaxDecimals = 4;

    constexpr Currency() = default;
    constexpr Currency(int whole) : m_raw(qint64(whole) * Scale) {}  // NOLINT: whole numbers convert freely

    static constexpr Currency fromRaw(qint64 raw) { Currency c; c.m_raw = raw; return c; }
    // Nearest value with 4 decimals, ties away from zero. Out-of-range values saturate.
    static Currency fromDouble(double v);
    // Plain C-locale decimal text: optional sign, digits, optional '.' and digits; blanks
    // around are allowed. More than four decimals round half away from zero. A comma
    // is accepted as decimal separator. Anything else (or an overflow) gives nullopt.
    static std::optional<Currency> parse(QStringView text);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }

    // Rounded to n decimals (0..4), half away from zero.
    Currency rounded(int decimals) const;
    // Text with exactly n decimals (0..4), rounded half away from zero, C locale, no grouping.
    QString toString(int decimals) const;
    // Shortest exact text: trailing zeros of the fraction dropped ("15.5", "3", "-0.0001").
    QString toString() const;
    // The same shortest text as plain ASCII, written without allocating: buf must hold
    // CharsSize characters; returns the number written.
    static constexpr int CharsSize = 32;
    int toChars(char *buf) const;

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency &operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency &operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    // Product and quotient keep 4 decimals, rounded half away from zero.
    Currency operator*(Currency o) const;
    // Division by zero gives zero; callers check the divisor where it matters.
    Currency operator/(Currency o) const;

    constexpr auto operator<=>(const Currency &) const = default;
    constexpr bool operator==(const Currency &) const = default;

private:
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)

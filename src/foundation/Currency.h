#pragma once
// Exact fixed-point value for money, prices and quantities: a 64-bit integer
// counting ten-thousandths, the same scale the database columns NUMERIC(18,4) use.
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

class Currency;
// The result of an operation that can leave the range of a Currency: empty when it
// did, so that no caller can use a wrapped or clipped figure without looking.
using CurrencyResult = std::optional<Currency>;

class Currency {
public:
    static constexpr qint64 Scale = 10000;
    static constexpr int MaxDecimals = 4;
    // Every operation keeps its result within ±MaxRaw; the one raw value beyond
    // (INT64_MIN) is left out so that a negation can never wrap.
    static constexpr qint64 MaxRaw = std::numeric_limits<qint64>::max();
    // The money range: what a delivery note may hold in any figure or total,
    // 900 000 000 000 (9000亿) either side of zero. The driver reads NUMERIC(18,4) as a
    // double, which brings a value back exactly only below about 9·10^11; within it the
    // kept totals of ten million notes still add up without leaving the range.
    static constexpr qint64 MoneyMaxRaw = 9'000'000'000'000'000;

    constexpr Currency() = default;
    constexpr Currency(int whole) : m_raw(qint64(whole) * Scale) {}  // NOLINT: whole numbers convert freely

    static constexpr Currency fromRaw(qint64 raw) { Currency c; c.m_raw = raw; return c; }
    // A whole number; empty beyond the range.
    static CurrencyResult fromWhole(qint64 whole);
    // Nearest value with 4 decimals, ties away from zero; empty for NaN, infinities and
    // values outside the range.
    static CurrencyResult fromDouble(double v);
    // Plain C-locale decimal text: optional sign, digits, optional '.' and digits; blanks
    // around are allowed. More than four decimals round half away from zero. A comma
    // is accepted as decimal separator. Anything else gives nullopt; *outOfRange tells
    // a well-formed number too large for the range from text that is no number.
    static std::optional<Currency> parse(QStringView text, bool *outOfRange = nullptr);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }
    // Within the money range (MoneyMaxRaw either side of zero).
    constexpr bool inMoneyRange() const { return m_raw >= -MoneyMaxRaw && m_raw <= MoneyMaxRaw; }

    // Rounded to n decimals (0..4), half away from zero; empty when rounding up leaves
    // the range.
    [[nodiscard]] CurrencyResult rounded(int decimals) const;
    // Text with exactly n decimals (0..4), rounded half away from zero, C locale, no grouping.
    QString toString(int decimals) const;
    // Shortest exact text: trailing zeros of the fraction dropped ("15.5", "3", "-0.0001").
    QString toString() const;
    // The same shortest text as plain ASCII, written without allocating: buf must hold
    // CharsSize characters; returns the number written.
    static constexpr int CharsSize = 32;
    int toChars(char *buf) const;

    // Arithmetic is checked: a result outside ±MaxRaw is empty, never wrapped.
    [[nodiscard]] CurrencyResult operator-() const;
    [[nodiscard]] CurrencyResult operator+(Currency o) const;
    [[nodiscard]] CurrencyResult operator-(Currency o) const;
    // Adds o in place; false, and the value unchanged, when the sum leaves the range.
    [[nodiscard]] bool add(Currency o);
    // Product and quotient keep 4 decimals, rounded half away from zero. Division by
    // zero has no result either.
    [[nodiscard]] CurrencyResult operator*(Currency o) const;
    [[nodiscard]] CurrencyResult operator/(Currency o) const;

    constexpr auto operator<=>(const Currency &) const = default;
    constexpr bool operator==(const Currency &) const = default;

private:
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)

#pragma once
// Number formats of templates, in the two languages their designer offers:
//
// - the float format of FormatFloat ("#,##0.00", "0.0;-0.0;zero"): up to three
//   sections separated by ';' (positive and zero; negative, written without a
//   sign of its own; zero), digit placeholders '0' (always a digit) and '#'
//   (a digit where the value has one), the first '.' as the decimal point,
//   ',' anywhere before it for thousands separators, "E+" / "E-" with up to
//   four '0' for scientific notation, and text in single or double quotes
//   printed as it stands. Every other character, '%' among them, is printed
//   where it stands and does not scale the value.
// - the Format directives ("%2.2f", "%.2n", "%2.2m", "%g"); 'm' prints the
//   money of the program's locale (¥).
//
// Both round half away from zero on the decimal text, so 2.675 prints 2.68.
#include <QString>

namespace report {

QString formatFloat(const QString &format, double value, const QString &decimal = QStringLiteral("."),
                    const QString &thousands = QStringLiteral(","));
QString formatSpec(const QString &format, double value, const QString &decimal = QStringLiteral("."),
                   const QString &thousands = QStringLiteral(","));
// True when the format holds a Format directive ("%2.2n"), so that a float
// format ending in '%' ("#00%") is not taken for one.
bool isFormatSpec(const QString &format);
// The one a display format is written in.
QString formatNumber(const QString &format, double value, const QString &decimal = QStringLiteral("."),
                     const QString &thousands = QStringLiteral(","));
// The currency symbol the 'm' directive prints.
QString currencySymbol();

}   // namespace report

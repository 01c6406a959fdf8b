#pragma once
// Small text and number routines shared by many windows.
#include "Currency.h"
#include "IniCaoZuo.h"

#include <QString>

// Splits at every occurrence of sep. An empty text gives no items; a text without
// sep gives itself; empty parts are kept, except that a trailing sep adds nothing
// ("a,b," gives a and b; ",a" gives "" and a). out is replaced.
void SplitStr(const QString &text, const QString &sep, TStrArr_kv &out);
// The text repeated count times; empty for count <= 0.
QString DupeStr(const QString &text, int count);

// The value with exactly `decimals` digits after the point (none and no point for
// 0), at least one digit before it, no grouping, C locale, rounded half away from
// zero. A double is taken at 15 significant digits, the precision it is shown with
// everywhere else, so 2.675 counts as 2.675 and not as its binary neighbour
// 2.67499999…. A result that rounds to zero carries no minus sign.
QString FormatNumStr(int decimals, double value);
QString FormatNumStr(int decimals, Currency value);

// The amount in Chinese capital numerals as printed on delivery notes, e.g.
// 100.5 → "壹佰元零伍角整". The amount is taken to 分 with ties to the even 分.
// An amount that comes to 0 分 gives "零元整". Units go up to 拾亿; digits of
// 100亿 and above are written without units (such amounts do not occur on notes).
QString JinEDaXie(double amount);
QString JinEDaXie(Currency amount);

// "零" … "玖" for the digit |digit|; an empty text for anything outside 0..9.
QString ShuZiDaXie(int digit);

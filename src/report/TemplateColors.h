#pragma once
// Colours as template files store them: Delphi TColor values, written as
// decimal or $hex 0x00BBGGRR integers or as names ("clRed", "clBtnFace").
// Negative values (high byte 0xFF) are Windows system colours; they print in
// the colours of a default Windows desktop, as the designer showed them.
#include <QColor>
#include <QString>
#include <QStringView>

namespace report {

// An invalid QColor for "none" (clNone, 0x1FFFFFFF); `fallback` for what is not
// a colour and for clDefault.
QColor templateColor(QStringView text, const QColor &fallback);
// The integer text of a colour; "none" for an invalid one.
QString templateColorText(const QColor &color);

}  // namespace report

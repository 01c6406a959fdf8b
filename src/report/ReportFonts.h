#pragma once
// Fonts of report objects. Templates name Windows fonts (Arial, Times New Roman,
// 宋体 …) that are not installed here. Each named family is drawn with an
// installed face that has the metrics the template was laid out for, so that
// labels sized tightly for the named font still hold their text: the family
// itself when installed, a Song, Hei or Kai face of the same kind for a Chinese
// family, else the face fontconfig substitutes for it (Liberation Sans for
// Arial, Carlito for Calibri …), else the Liberation face of its kind (sans,
// serif or mono) for a Latin name and Noto Sans CJK SC for any other.
// Characters the chosen face lacks are drawn with Noto Sans CJK SC, which keeps
// Chinese glyph shapes. Resolutions are cached. Sizes are pixels at 96 dpi.
#include "ReportTemplate.h"

#include <QFont>
#include <QStringList>

namespace report {

// The face that draws a named family; Noto Sans CJK SC for an empty name.
QString resolveFontFamily(const QString &family);
// The families a text in the named family is drawn with, in order of fallback.
QStringList reportFontFamilies(const QString &family);
QFont reportFont(const ReportObject &object);

}  // namespace report

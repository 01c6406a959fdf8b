#pragma once
// Fonts of report objects. A family that is not installed (templates name
// Windows fonts such as 宋体) becomes Noto Sans CJK SC, so Chinese text keeps its
// Chinese glyph shapes. Sizes are pixels at 96 dpi.
#include "ReportTemplate.h"

#include <QFont>

namespace report {

QString resolveFontFamily(const QString &family);
QFont reportFont(const ReportObject &object);

}  // namespace report

#include "ReportFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <cmath>

namespace report {

QString resolveFontFamily(const QString &family)
{
    static QHash<QString, QString> cache;
    auto it = cache.find(family);
    if (it == cache.end()) {
        const QString fallback = QStringLiteral("Noto Sans CJK SC");
        it = cache.insert(family, !family.isEmpty() && QFontDatabase::hasFamily(family) ? family : fallback);
    }
    return *it;
}

QFont reportFont(const ReportObject &o)
{
    QFont f(resolveFontFamily(o.fontName));
    f.setPixelSize(std::max(1, int(std::lround(o.fontSize * 96.0 / 72.0))));
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    f.setStrikeOut(o.strikeOut);
    // Without shaping, PDF text keeps a one-to-one glyph map, so digits next to
    // Latin letters stay extractable; Chinese and Latin need no shaping.
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace report

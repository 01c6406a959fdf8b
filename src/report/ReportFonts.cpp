#include "ReportFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <cmath>

namespace report {

namespace {

const QString CjkFallback = QStringLiteral("Noto Sans CJK SC");

// Names compare without regard to case and blanks ("Microsoft YaHei" and
// "MicrosoftYaHei" both occur in templates).
QString key(const QString &family)
{
    QString k = family.toCaseFolded();
    k.remove(QLatin1Char(' '));
    return k;
}

// Chinese families and the installed faces of their kind, best first. SimSun
// and SimHei have half-width Latin letters and digits, which the UMing and Zen
// Hei Mono faces share; Microsoft YaHei's Latin is proportional.
struct ChineseFamily {
    QStringList names;
    QStringList faces;
};

const QList<ChineseFamily> &chineseFamilies()
{
    static const QList<ChineseFamily> table = {
        {{"宋体", "SimSun", "新宋体", "NSimSun", "宋体-18030", "SimSun-18030", "NSimSun-18030", "华文宋体", "STSong",
          "华文中宋", "STZhongsong", "方正书宋_GBK", "仿宋", "FangSong", "仿宋_GB2312", "FangSong_GB2312", "华文仿宋",
          "STFangsong"},
         {"AR PL UMing CN", "Noto Serif CJK SC"}},
        {{"黑体", "SimHei", "华文黑体", "STHeiti", "方正黑体_GBK"},
         {"WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", "Noto Sans CJK SC"}},
        {{"微软雅黑", "Microsoft YaHei", "Microsoft YaHei UI", "等线", "DengXian", "幼圆", "YouYuan"},
         {"WenQuanYi Zen Hei", "Noto Sans CJK SC"}},
        {{"楷体", "KaiTi", "楷体_GB2312", "KaiTi_GB2312", "华文楷体", "STKaiti", "方正楷体_GBK"},
         {"AR PL UKai CN", "AR PL UMing CN", "Noto Serif CJK SC"}},
        {{"细明体", "細明體", "MingLiU", "新细明体", "新細明體", "PMingLiU"},
         {"AR PL UMing TW", "AR PL UMing CN", "Noto Serif CJK TC"}},
        {{"标楷体", "標楷體", "DFKai-SB"}, {"AR PL UKai TW", "AR PL UKai CN", "Noto Serif CJK TC"}},
    };
    return table;
}

QString installedChineseFace(const QString &family)
{
    const QString k = key(family);
    for (const ChineseFamily &c : chineseFamilies()) {
        bool named = false;
        for (const QString &n : c.names)
            named = named || key(n) == k;
        if (!named)
            continue;
        for (const QString &face : c.faces)
            if (QFontDatabase::hasFamily(face))
                return face;
        return CjkFallback;
    }
    return {};
}

QString fontconfigChoice(const QString &family)
{
    return QFontInfo(QFont(family)).family();
}

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

// What fontconfig substitutes for a family it has no alias for is the face of
// a generic kind; such a face has other metrics than the named one, so a Latin
// name then takes the Liberation face of that kind (the metrics of the fonts
// Windows templates were mostly laid out with).
QString substitute(const QString &family)
{
    const QString chosen = fontconfigChoice(family);
    static const QHash<QString, QString> generic = [] {
        QHash<QString, QString> g;
        g.insert(fontconfigChoice(QStringLiteral("serif")), QStringLiteral("Liberation Serif"));
        g.insert(fontconfigChoice(QStringLiteral("monospace")), QStringLiteral("Liberation Mono"));
        for (const char *kind : {"cursive", "fantasy", "sans-serif"})
            g.insert(fontconfigChoice(QString::fromLatin1(kind)), QStringLiteral("Liberation Sans"));
        return g;
    }();
    const auto it = generic.find(chosen);
    if (it == generic.end() && !chosen.isEmpty())
        return chosen;
    if (isAscii(family) && it != generic.end() && QFontDatabase::hasFamily(*it))
        return *it;
    return CjkFallback;
}

QString resolveUncached(const QString &family)
{
    if (family.trimmed().isEmpty())
        return CjkFallback;
    if (QFontDatabase::hasFamily(family))
        return family;
    const QString chinese = installedChineseFace(family);
    return chinese.isEmpty() ? substitute(family) : chinese;
}

}  // namespace

QString resolveFontFamily(const QString &family)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(family);
    if (it == cache.end())
        it = cache.insert(family, resolveUncached(family));
    return *it;
}

QStringList reportFontFamilies(const QString &family)
{
    const QString face = resolveFontFamily(family);
    return face == CjkFallback ? QStringList{face} : QStringList{face, CjkFallback};
}

QFont reportFont(const ReportObject &o)
{
    QFont f;
    f.setFamilies(reportFontFamilies(o.fontName));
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

/*
 * Converts between the colour text of template files and QColor. templateColor trims and
 * lowercases the text, then either looks up a cl name in the name table or parses a decimal or
 * $hex integer. It then sorts the 32-bit value into none, default, a system colour taken by index
 * from a fixed table, or a plain colour. In a plain colour the low three bytes are red, green and
 * blue, lowest first. templateColorText writes the reverse, always as the decimal number of a
 * plain colour.
 */
#include "TemplateColors.h"

#include <QHash>
#include <iterator>

namespace report {

namespace {

constexpr quint32 ColorNone = 0x1FFFFFFF;
constexpr quint32 ColorDefault = 0x20000000;

// Red is the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue. Any high byte is
// ignored.
QColor fromBgr(quint32 v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// Windows system colours by index (COLOR_SCROLLBAR = 0 ...), default desktop.
QColor systemColor(quint32 index)
{
    static const quint32 rgb[] = {
        0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,  // 0-7
        0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,  // 8-15
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,  // 16-23
        0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,            // 24-30
    };
    // Indexes past the table give black. For example, -1 is 0xFFFFFFFF, so the index is 0xFFFFFF
    // and the result is black.
    return index < std::size(rgb) ? QColor(QRgb(rgb[index])) : QColor(Qt::black);
}

// Keys are lowercase because templateColor lowercases the text before the lookup. Values use the
// same low-byte-red layout as numeric colours.
const QHash<QString, quint32> &colorNames()
{
    static const QHash<QString, quint32> names = {
        {QStringLiteral("clblack"), 0x000000}, {QStringLiteral("clmaroon"), 0x000080},
        {QStringLiteral("clgreen"), 0x008000}, {QStringLiteral("clolive"), 0x008080},
        {QStringLiteral("clnavy"), 0x800000}, {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x808000}, {QStringLiteral("clgray"), 0x808080},
        {QStringLiteral("clsilver"), 0xC0C0C0}, {QStringLiteral("clred"), 0x0000FF},
        {QStringLiteral("cllime"), 0x00FF00}, {QStringLiteral("clyellow"), 0x00FFFF},
        {QStringLiteral("clblue"), 0xFF0000}, {QStringLiteral("clfuchsia"), 0xFF00FF},
        {QStringLiteral("claqua"), 0xFFFF00}, {QStringLiteral("clwhite"), 0xFFFFFF},
        {QStringLiteral("clmoneygreen"), 0xC0DCC0}, {QStringLiteral("clskyblue"), 0xF0CAA6},
        {QStringLiteral("clcream"), 0xF0FBFF}, {QStringLiteral("clmedgray"), 0xA4A0A0},
        {QStringLiteral("clltgray"), 0xC0C0C0}, {QStringLiteral("cldkgray"), 0x808080},
        {QStringLiteral("clnone"), ColorNone}, {QStringLiteral("cldefault"), ColorDefault},
        {QStringLiteral("clscrollbar"), 0xFF000000}, {QStringLiteral("clbackground"), 0xFF000001},
        {QStringLiteral("clactivecaption"), 0xFF000002}, {QStringLiteral("clinactivecaption"), 0xFF000003},
        {QStringLiteral("clmenu"), 0xFF000004}, {QStringLiteral("clwindow"), 0xFF000005},
        {QStringLiteral("clwindowframe"), 0xFF000006}, {QStringLiteral("clmenutext"), 0xFF000007},
        {QStringLiteral("clwindowtext"), 0xFF000008}, {QStringLiteral("clcaptiontext"), 0xFF000009},
        {QStringLiteral("clactiveborder"), 0xFF00000A}, {QStringLiteral("clinactiveborder"), 0xFF00000B},
        {QStringLiteral("clappworkspace"), 0xFF00000C}, {QStringLiteral("clhighlight"), 0xFF00000D},
        {QStringLiteral("clhighlighttext"), 0xFF00000E}, {QStringLiteral("clbtnface"), 0xFF00000F},
        {QStringLiteral("clbtnshadow"), 0xFF000010}, {QStringLiteral("clgraytext"), 0xFF000011},
        {QStringLiteral("clbtntext"), 0xFF000012}, {QStringLiteral("clinactivecaptiontext"), 0xFF000013},
        {QStringLiteral("clbtnhighlight"), 0xFF000014}, {QStringLiteral("cl3ddkshadow"), 0xFF000015},
        {QStringLiteral("cl3dlight"), 0xFF000016}, {QStringLiteral("clinfotext"), 0xFF000017},
        {QStringLiteral("clinfobk"), 0xFF000018}, {QStringLiteral("clhotlight"), 0xFF00001A},
        {QStringLiteral("clgradientactivecaption"), 0xFF00001B},
        {QStringLiteral("clgradientinactivecaption"), 0xFF00001C},
        {QStringLiteral("clmenuhighlight"), 0xFF00001D}, {QStringLiteral("clmenubar"), 0xFF00001E},
    };
    return names;
}

}  // namespace

QColor templateColor(QStringView text, const QColor &fallback)
{
    const QString t = text.trimmed().toString().toLower();
    quint32 v = 0;
    if (t.startsWith(QLatin1String("cl"))) {
        auto it = colorNames().constFind(t);
        // Text starting with cl is never parsed as a number: an unknown name gives the fallback.
        if (it == colorNames().constEnd())
            return fallback;
        v = *it;
    } else {
        bool ok = false;
        // A leading $ means hex. Anything else must be a decimal integer, so text such as 0xFF or
        // a lone $ gives the fallback.
        const qint64 n = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
        // The range takes every signed and every unsigned 32-bit value, so a system colour may be
        // written either way.
        if (!ok || n < -0x80000000LL || n > 0xFFFFFFFFLL)
            return fallback;
        // For example, -16777201 becomes 0xFF00000F, which the high-byte check below sends to
        // system colour index 15.
        v = quint32(n);  // negative values are the system colours
    }
    if (v == ColorNone)
        return QColor();
    if (v == ColorDefault)
        return fallback;
    // Only a high byte of exactly 0xFF selects a system colour. Other high bytes fall through to
    // fromBgr, which drops them.
    if ((v & 0xFF000000u) == 0xFF000000u)
        return systemColor(v & 0xFFFFFFu);
    // Palette-relative forms ($02BBGGRR) keep the colour in the low bytes too.
    return fromBgr(v);
}

QString templateColorText(const QColor &c)
{
    // templateColor reads this number back as an invalid colour.
    if (!c.isValid())
        return QString::number(ColorNone);
    // Alpha is dropped and a system colour is not restored: a colour read from clBtnFace is
    // written back as its plain table value.
    return QString::number(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

}  // namespace report

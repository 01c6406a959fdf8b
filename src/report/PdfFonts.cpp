#include "PdfFonts.h"

#include <QChar>
#include <QFontDatabase>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRawFont>
#include <QSet>
#include <QString>

#include <algorithm>

namespace report {

namespace {

// Big-endian reads that answer 0 past the end, so a malformed table is just
// an empty one.
quint32 u16(const QByteArray &d, qint64 at)
{
    if (at < 0 || at + 2 > d.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
    return quint32(p[0]) << 8 | p[1];
}

quint32 u32(const QByteArray &d, qint64 at)
{
    if (at < 0 || at + 4 > d.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

void put16(QByteArray &d, quint32 v)
{
    d.append(char(v >> 8 & 0xff)).append(char(v & 0xff));
}

void put32(QByteArray &d, quint32 v)
{
    put16(d, v >> 16);
    put16(d, v & 0xffff);
}

constexpr char32_t LastCodePoint = 0x10FFFF;

void readFormat12(const QByteArray &d, qint64 at, QMap<char32_t, quint32> &out)
{
    const quint32 groups = u32(d, at + 12);
    if (at + 16 + qint64(groups) * 12 > d.size())
        return;
    qint64 budget = 4 * qint64(LastCodePoint);  // overlapping groups cannot run on for ever
    for (quint32 i = 0; i < groups; ++i) {
        const qint64 g = at + 16 + qint64(i) * 12;
        const quint32 first = u32(d, g), last = u32(d, g + 4), glyph = u32(d, g + 8);
        if (first > last || last > LastCodePoint || (budget -= last - first + 1) < 0)
            continue;
        for (quint32 c = first; c <= last; ++c)
            if (glyph + (c - first) != 0)
                out.insert(char32_t(c), glyph + (c - first));
    }
}

void readFormat4(const QByteArray &d, qint64 at, QMap<char32_t, quint32> &out)
{
    const qint64 segments = u16(d, at + 6) / 2;
    const qint64 ends = at + 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2,
                 rangeOffsets = deltas + segments * 2;
    if (rangeOffsets + segments * 2 > d.size())
        return;
    for (qint64 i = 0; i < segments; ++i) {
        const quint32 first = u16(d, starts + i * 2), last = u16(d, ends + i * 2);
        const quint32 delta = u16(d, deltas + i * 2), rangeOffset = u16(d, rangeOffsets + i * 2);
        for (quint32 c = first; c <= last && c < 0xFFFF; ++c) {
            quint32 glyph;
            if (rangeOffset == 0) {
                glyph = (c + delta) & 0xFFFF;
            } else {
                glyph = u16(d, rangeOffsets + i * 2 + rangeOffset + (c - first) * 2);
                if (glyph != 0)
                    glyph = (glyph + delta) & 0xFFFF;
            }
            if (glyph != 0)
                out.insert(char32_t(c), glyph);
        }
    }
}

// Characters written for their look-alike only: radicals, compatibility
// ideographs, invisible format characters.
bool isVariant(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F)
        || QChar::category(c) == QChar::Other_Format;
}

// The name table's Windows Unicode string for an id, or empty.
QString nameOf(const QByteArray &name, quint32 id)
{
    const quint32 count = u16(name, 2), strings = u16(name, 4);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 r = 6 + qint64(i) * 12;
        if (u16(name, r) != 3 || u16(name, r + 6) != id)
            continue;
        const quint32 length = u16(name, r + 8), offset = u16(name, r + 10);
        if (qint64(strings) + offset + length > name.size())
            continue;
        QString s;
        for (quint32 k = 0; k + 1 < length; k += 2)
            s.append(QChar(char16_t(u16(name, strings + offset + k))));
        return s;
    }
    return {};
}

QByteArray writeName(const QString &family, const QString &style, const QString &postScript)
{
    const QList<QPair<quint32, QString>> records = {
        {1, family}, {2, style}, {4, family + QLatin1Char(' ') + style}, {6, postScript}};
    QByteArray head, strings;
    put16(head, 0);
    put16(head, quint32(records.size()));
    put16(head, quint32(6 + records.size() * 12));
    for (const auto &[id, text] : records) {
        const qsizetype offset = strings.size();
        for (QChar ch : text)
            put16(strings, ch.unicode());
        put16(head, 3);       // Windows
        put16(head, 1);       // Unicode BMP
        put16(head, 0x409);   // English (United States)
        put16(head, id);
        put16(head, quint32(strings.size() - offset));
        put16(head, quint32(offset));
    }
    return head + strings;
}

quint32 checksum(const QByteArray &d)
{
    quint32 sum = 0;
    for (qint64 i = 0; i < d.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | (i + k < d.size() ? uchar(d[i + k]) : 0);
        sum += word;
    }
    return sum;
}

QByteArray assemble(QList<QPair<QByteArray, QByteArray>> tables)
{
    std::sort(tables.begin(), tables.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const bool cff = std::any_of(tables.begin(), tables.end(), [](const auto &t) { return t.first.startsWith("CFF"); });
    const quint32 n = quint32(tables.size());
    quint32 power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, cff ? 0x4F54544F : 0x00010000);  // 'OTTO' or TrueType 1.0
    put16(out, n);
    put16(out, power * 16);
    put16(out, log2);
    put16(out, n * 16 - power * 16);
    qint64 offset = 12 + qint64(n) * 16;
    qint64 headAt = -1;
    for (const auto &[tag, data] : tables) {
        out.append(tag);
        put32(out, checksum(data));
        put32(out, quint32(offset));
        put32(out, quint32(data.size()));
        if (tag == "head")
            headAt = offset;
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto &t : tables) {
        out.append(t.second);
        out.append(QByteArray((4 - t.second.size() % 4) % 4, '\0'));
    }
    if (headAt >= 0 && headAt + 12 <= out.size()) {
        const quint32 adjust = 0xB1B0AFBA - checksum(out);
        for (int k = 0; k < 4; ++k)
            out[headAt + 8 + k] = char(adjust >> (24 - 8 * k) & 0xff);
    }
    return out;
}

// Everything a face needs to draw, apart from cmap and name which are rebuilt.
// A digital signature would no longer match, so it is left out.
const char *const CopiedTables[] = {
    "CFF ", "CFF2", "glyf", "loca", "head", "hhea", "hmtx", "maxp", "OS/2", "post",
    "vhea", "vmtx", "VORG", "GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "cvt ",
    "fpgm", "prep", "gasp", "kern", "hdmx", "LTSH", "VDMX", "EBDT", "EBLC", "EBSC",
    "COLR", "CPAL", "fvar", "gvar", "avar", "HVAR", "VVAR", "MVAR", "STAT"};

// The copy of one face with a one-code-point-per-glyph cmap, or empty when the
// face shares no glyph between code points or cannot be read.
QByteArray copyOfFace(const QRawFont &raw, const QString &copyFamily, const QString &style)
{
    const QMap<char32_t, quint32> cmap = readUnicodeCmap(raw.fontTable("cmap"));
    if (cmap.isEmpty())
        return {};
    const QMap<char32_t, quint32> unique = oneCodePointPerGlyph(cmap);
    if (unique.size() == cmap.size())
        return {};
    QString postScript = nameOf(raw.fontTable("name"), 6);
    if (postScript.isEmpty())
        postScript = raw.familyName().remove(QLatin1Char(' ')) + QLatin1Char('-') + QString(style).remove(QLatin1Char(' '));
    QList<QPair<QByteArray, QByteArray>> tables;
    for (const char *tag : CopiedTables) {
        QByteArray data = raw.fontTable(tag);
        if (data.isEmpty())
            continue;
        if (qstrcmp(tag, "head") == 0 && data.size() >= 12)
            data.replace(8, 4, QByteArray(4, '\0'));  // checksum adjustment, set once assembled
        tables.append({QByteArray(tag), data});
    }
    tables.append({QByteArrayLiteral("cmap"), writeUnicodeCmap(unique)});
    tables.append({QByteArrayLiteral("name"), writeName(copyFamily, style, postScript + QStringLiteral("-Text"))});
    return assemble(tables);
}

// Registers the copies of a family's real faces; answers the copy's family
// name, empty when there is none.
QString registerCopy(const QString &family)
{
    const QString copyFamily = family + QStringLiteral(" Text");
    QSet<QString> faces;
    QString registered;
    for (const bool bold : {false, true}) {
        for (const bool italic : {false, true}) {
            QFont request(family);
            request.setBold(bold);
            request.setItalic(italic);
            const QRawFont raw = QRawFont::fromFont(request);
            if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
                continue;
            // Only faces that really are bold or italic; Qt makes the others
            // from the regular copy the way it makes them from the original.
            const QByteArray os2 = raw.fontTable("OS/2");
            const bool isBold = u16(os2, 4) >= 600, isItalic = u16(os2, 62) & 0x201;
            if (isBold != bold || isItalic != italic)
                continue;
            if (registered.isEmpty() && (bold || italic))
                return {};  // without a regular copy the family would not match
            const QString style = bold ? (italic ? QStringLiteral("Bold Italic") : QStringLiteral("Bold"))
                                       : (italic ? QStringLiteral("Italic") : QStringLiteral("Regular"));
            const QString face = nameOf(raw.fontTable("name"), 6) + style;
            if (faces.contains(face))
                continue;
            faces.insert(face);
            const QByteArray data = copyOfFace(raw, copyFamily, style);
            if (data.isEmpty()) {
                if (registered.isEmpty())
                    return {};
                continue;
            }
            const int id = QFontDatabase::addApplicationFontFromData(data);
            const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (names.isEmpty()) {
                if (registered.isEmpty())
                    return {};
                continue;
            }
            registered = names.first();
        }
    }
    return registered;
}

// The name table without the records of one name id; the strings stay
// where they are, only the records and the storage offset move.
QByteArray withoutNameRecords(const QByteArray &name, quint32 id)
{
    const quint32 count = u16(name, 2), storage = u16(name, 4);
    if (name.size() < 6 || u16(name, 0) != 0 || qint64(6) + qint64(count) * 12 > storage || storage > name.size())
        return {};   // version 1 (language tags) and cut tables are left alone
    QByteArray records;
    quint32 kept = 0;
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray r = name.mid(6 + qint64(i) * 12, 12);
        if (u16(r, 6) == id)
            continue;
        records += r;
        ++kept;
    }
    if (kept == count)
        return {};
    QByteArray out;
    put16(out, 0);
    put16(out, kept);
    put16(out, 6 + kept * 12);
    return out + records + name.mid(storage);
}

}  // namespace

QMap<char32_t, quint32> readUnicodeCmap(const QByteArray &d)
{
    const quint32 count = u16(d, 2);
    qint64 format12 = -1, format4 = -1;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 r = 4 + qint64(i) * 8;
        const quint32 platform = u16(d, r), encoding = u16(d, r + 2);
        const qint64 at = u32(d, r + 4);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || at + 4 > d.size())
            continue;
        const quint32 format = u16(d, at);
        if (format == 12 && format12 < 0)
            format12 = at;
        else if (format == 4 && format4 < 0)
            format4 = at;
    }
    QMap<char32_t, quint32> out;
    if (format12 >= 0)
        readFormat12(d, format12, out);
    else if (format4 >= 0)
        readFormat4(d, format4, out);
    return out;
}

QMap<char32_t, quint32> oneCodePointPerGlyph(const QMap<char32_t, quint32> &cmap)
{
    QHash<quint32, QList<char32_t>> byGlyph;
    for (auto it = cmap.cbegin(); it != cmap.cend(); ++it)
        byGlyph[it.value()].append(it.key());  // ascending: the map is ordered
    QMap<char32_t, quint32> out;
    for (auto it = byGlyph.cbegin(); it != byGlyph.cend(); ++it) {
        const QList<char32_t> &codes = it.value();
        if (codes.size() == 1) {
            out.insert(codes.first(), it.key());
            continue;
        }
        // The original font maps the glyph back to the lowest code point, so the
        // copy keeps the next ordinary one. Where the others are only variants
        // (不 and its compatibility twin U+F967), the copy keeps the lowest: a
        // variant copies out as its ordinary twin, and the copy still covers the
        // ordinary character, which font matching needs for the language.
        char32_t keep = codes.first();
        for (qsizetype i = 1; i < codes.size(); ++i) {
            if (!isVariant(codes.at(i))) {
                keep = codes.at(i);
                break;
            }
        }
        out.insert(keep, it.key());
    }
    return out;
}

QByteArray writeUnicodeCmap(const QMap<char32_t, quint32> &cmap)
{
    struct Group { quint32 first, last, glyph; };
    QList<Group> groups;
    for (auto it = cmap.cbegin(); it != cmap.cend(); ++it) {
        const quint32 c = it.key(), g = it.value();
        if (!groups.isEmpty() && groups.last().last + 1 == c && groups.last().glyph + (c - groups.last().first) == g)
            groups.last().last = c;
        else
            groups.append({c, c, g});
    }
    // One subtable under the Unicode platform and under Windows. A CFF font
    // with no Unicode-platform or Windows BMP entry gets a cmap synthesised
    // from glyph names by FreeType, which Qt would then use.
    QByteArray out;
    put16(out, 0);   // version
    put16(out, 2);
    put16(out, 0);   // Unicode
    put16(out, 4);   // full repertoire
    put32(out, 20);
    put16(out, 3);   // Windows
    put16(out, 10);  // full repertoire
    put32(out, 20);
    put16(out, 12);  // format
    put16(out, 0);
    put32(out, quint32(16 + groups.size() * 12));
    put32(out, 0);   // language
    put32(out, quint32(groups.size()));
    for (const Group &g : groups) {
        put32(out, g.first);
        put32(out, g.last);
        put32(out, g.glyph);
    }
    return out;
}

QFont pdfTextFont(const QFont &font)
{
    static QMutex mutex;
    static QHash<QString, QString> copies;
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    // Each family is preceded by its copy: a character the first family lacks
    // (Chinese in a Latin face) falls back to the next family's copy first.
    QStringList withCopies;
    {
        QMutexLocker lock(&mutex);
        for (const QString &family : families) {
            auto it = copies.find(family);
            if (it == copies.end())
                it = copies.insert(family, registerCopy(family));
            if (!it->isEmpty())
                withCopies << *it;
            withCopies << family;
        }
    }
    if (withCopies.size() == families.size())
        return font;
    QFont f(font);
    f.setFamilies(withCopies);
    return f;
}

PreparedPage withPdfTextFonts(const PreparedPage &page)
{
    PreparedPage out = page;
    for (PreparedItem &it : out.items)
        if (it.kind == PreparedItem::Text && !it.lines.isEmpty())
            it.font = pdfTextFont(it.font);
    return out;
}

QByteArray withoutPostScriptName(const QByteArray &sfnt)
{
    const quint32 version = u32(sfnt, 0), n = u16(sfnt, 4);
    if ((version != 0x00010000 && version != 0x4F54544F) || 12 + qint64(n) * 16 > sfnt.size())
        return sfnt;
    QList<QPair<QByteArray, QByteArray>> tables;
    bool changed = false;
    for (quint32 i = 0; i < n; ++i) {
        const qint64 r = 12 + qint64(i) * 16;
        const QByteArray tag = sfnt.mid(r, 4);
        const qint64 at = u32(sfnt, r + 8), length = u32(sfnt, r + 12);
        if (at + length > sfnt.size())
            return sfnt;
        QByteArray data = sfnt.mid(at, length);
        if (tag == "name") {
            const QByteArray name = withoutNameRecords(data, 6);
            if (name.isEmpty())
                return sfnt;
            data = name;
            changed = true;
        } else if (tag == "head" && data.size() >= 12) {
            data.replace(8, 4, QByteArray(4, '\0'));   // checksum adjustment, set once assembled
        }
        tables.append({tag, data});
    }
    return changed ? assemble(tables) : sfnt;
}

}  // namespace report

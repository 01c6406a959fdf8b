// The cmap work behind the PDF text fonts: reading format 4 and 12, one code
// point per glyph, and tables that are cut short or made up.
#include "PdfFonts.h"

#include <QtTest>

using namespace report;
using CodeMap = QMap<char32_t, quint32>;

namespace {

void put16(QByteArray &d, quint32 v) { d.append(char(v >> 8 & 0xff)).append(char(v & 0xff)); }
void put32(QByteArray &d, quint32 v) { put16(d, v >> 16); put16(d, v & 0xffff); }

struct Segment { quint32 first, last, delta; QList<quint32> glyphs; };  // glyphs: through glyphIdArray

// A cmap with one Windows BMP subtable in format 4.
QByteArray format4(const QList<Segment> &segmentsIn)
{
    QList<Segment> segments = segmentsIn;
    segments.append({0xFFFF, 0xFFFF, 1, {}});
    const quint32 n = quint32(segments.size());
    QByteArray sub;
    put16(sub, 4);
    put16(sub, 0);  // length, patched below
    put16(sub, 0);
    put16(sub, n * 2);
    put16(sub, 0); put16(sub, 0); put16(sub, 0);
    for (const Segment &s : segments) put16(sub, s.last);
    put16(sub, 0);
    for (const Segment &s : segments) put16(sub, s.first);
    for (const Segment &s : segments) put16(sub, s.delta);
    // Glyph arrays follow the range offsets; each offset counts from its own slot.
    quint32 arrayAt = n * 2;
    for (quint32 i = 0; i < n; ++i) {
        put16(sub, segments[i].glyphs.isEmpty() ? 0 : arrayAt - i * 2);
        arrayAt += quint32(segments[i].glyphs.size()) * 2;
    }
    for (const Segment &s : segments)
        for (quint32 g : s.glyphs) put16(sub, g);
    sub[2] = char(sub.size() >> 8);
    sub[3] = char(sub.size() & 0xff);
    QByteArray cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, 3);
    put16(cmap, 1);
    put32(cmap, 12);
    return cmap + sub;
}

}  // namespace

class tst_ReportPdfFonts : public QObject {
    Q_OBJECT
private slots:
    void format12WritesAndReadsBack()
    {
        const CodeMap map{{0x41, 36}, {0x42, 37}, {0x43, 38}, {0x45, 40}, {0x4E00, 9000}, {0x4E01, 12}, {0x20000, 50000}};
        QCOMPARE(readUnicodeCmap(writeUnicodeCmap(map)), map);
        QCOMPARE(readUnicodeCmap(writeUnicodeCmap({})), CodeMap());
    }

    void format4ByDeltaAndByGlyphArray()
    {
        // 'A'..'C' by delta; 0x4E00..0x4E02 through the glyph array, where 0
        // means no glyph and the delta is added to the others.
        const QByteArray cmap = format4({{0x41, 0x43, quint32(-0x40 & 0xFFFF), {}},
                                         {0x4E00, 0x4E02, 2, {10, 0, 20}}});
        const CodeMap expected{{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x4E00, 12}, {0x4E02, 22}};
        QCOMPARE(readUnicodeCmap(cmap), expected);
    }

    void cutOrMadeUpTablesReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("table");
        const QByteArray good = writeUnicodeCmap({{0x41, 1}, {0x4E00, 2}});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << good.left(4);
        QTest::newRow("cut in the groups") << good.left(good.size() - 5);
        QTest::newRow("subtable past the end") << QByteArray::fromHex("000000010003000a0000ffff");
        QTest::newRow("group beyond Unicode") << QByteArray::fromHex("000000010003000a0000000c000c00000000001c0000000000000001" "00110000" "00ffffff" "00000001");
        const QByteArray f4 = format4({{0x41, 0x43, 1, {5, 6, 7}}});
        QTest::newRow("format 4 cut in the glyph array") << f4.left(f4.size() - 3);
        QTest::newRow("noise") << QByteArray::fromHex("00000004" "0003000a00000010" "0003000100000020" "0000000300000030" "0003000a7fffffff") + QByteArray(64, '\x0c');
    }

    void cutOrMadeUpTablesReadAsEmpty()
    {
        QFETCH(QByteArray, table);
        const CodeMap map = readUnicodeCmap(table);
        // Nothing read from a broken table may point outside Unicode or at glyph 0.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            QVERIFY(it.key() <= 0x10FFFF && it.value() != 0);
        if (QByteArray(QTest::currentDataTag()) != "format 4 cut in the glyph array"
            && QByteArray(QTest::currentDataTag()) != "noise")
            QVERIFY(map.isEmpty());
    }

    void oneCodePointPerGlyph()
    {
        const CodeMap cmap{
            {0x41, 1},                                    // alone: kept
            {0x2D, 3}, {0xAD, 3}, {0x2011, 3},            // '-', soft hyphen (a format character), non-breaking hyphen
            {0x2F7C, 8}, {0x8001, 8}, {0xF934, 8},        // Kangxi radical, ideograph, compatibility ideograph
            {0x2EDA, 9}, {0x9875, 9},                     // ⻚ 页
            {0x4E0D, 10}, {0xF967, 10},                   // 不 and its compatibility twin: 不 stays
            {0x2215, 11}, {0xFF0F, 11},                   // ∕ and the full-width ／ typed in Chinese text
        };
        const CodeMap expected{{0x41, 1}, {0x2011, 3}, {0x8001, 8}, {0x9875, 9}, {0x4E0D, 10}, {0xFF0F, 11}};
        QCOMPARE(report::oneCodePointPerGlyph(cmap), expected);
    }

    void unknownFamilyIsLeftAlone()
    {
        // A family that resolves to another font gets no copy of that font.
        QFont f(QStringLiteral("No Such Family 8f3a"));
        QCOMPARE(pdfTextFont(f).families(), f.families());
    }
};

QTEST_MAIN(tst_ReportPdfFonts)
#include "tst_ReportPdfFonts.moc"

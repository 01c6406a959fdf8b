#pragma once
// Fonts for the PDF text layer.
//
// Qt writes one ToUnicode entry per glyph and takes the lowest code point the
// font maps to it. Noto Sans CJK draws 页 and the radical ⻚ (U+2EDA), 一 and the
// Kangxi radical ⼀ (U+2F00), • and ·, ／ and ∕ … with one glyph each, so the
// PDF copies out as radicals and look-alikes. For export we draw through a
// copy of the font made at run time whose cmap has one code point per glyph
// (the lowest of each shared glyph left out), followed by the original font,
// which then draws only those lowest code points. Each glyph's code point is
// then the one that was drawn; glyph outlines and metrics are the font's own,
// so the page looks the same.
#include "PreparedReport.h"

#include <QByteArray>
#include <QFont>
#include <QMap>

namespace report {

// Code point -> glyph of a font's Unicode cmap (format 12, else format 4).
// Empty when the table is malformed or holds no Unicode subtable.
QMap<char32_t, quint32> readUnicodeCmap(const QByteArray &cmapTable);

// The cmap reduced to one code point per glyph. Of code points that share a
// glyph the original font keeps the lowest, so the copy keeps the next one
// that is not a variant (radical, compatibility ideograph, format character),
// or the lowest when all others are variants.
QMap<char32_t, quint32> oneCodePointPerGlyph(const QMap<char32_t, quint32> &cmap);

// A cmap table (format 12, Windows Unicode full repertoire) for the map.
QByteArray writeUnicodeCmap(const QMap<char32_t, quint32> &cmap);

// The font to draw with into a PDF: the same font with the one-glyph-one-code
// point copy of each of its families before that family. The font itself when
// no family shares glyphs or no copy could be made.
QFont pdfTextFont(const QFont &font);

// The font (a TrueType or OpenType file) without the records of its
// PostScript name (name id 6), its other names and tables as they are; the
// font itself when it has no such record or cannot be read. See PdfFontFiles.h
// for why a print queue needs this.
QByteArray withoutPostScriptName(const QByteArray &sfnt);

// The page with its texts in their PDF text fonts.
PreparedPage withPdfTextFonts(const PreparedPage &page);

}  // namespace report

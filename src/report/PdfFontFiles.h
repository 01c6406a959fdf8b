#pragma once
// The TrueType fonts embedded in a PDF that exportPdf wrote, and an update
// appended to such a PDF that replaces them.
//
// What it is for: a cups-pdf queue (the PDF printer of most Linux desktops)
// turns the job into PostScript and ghostscript turns that back into a PDF.
// Through cups-filters' default renderer (ghostscript's ps2write) our CID
// fonts become Type 3 fonts without Unicode, and the text of the PDF the user
// gets is garbage. Through poppler's cairo renderer (the job option
// pdftops-renderer=pdftocairo; pdftocairo comes with poppler-utils, which
// cups-filters depends on) each glyph keeps a real name (uni6816, zero …)
// from which ghostscript writes the text layer again. But cairo cuts a font
// into subsets (Latin characters, then up to 256 glyphs each) and gives every
// subset the font's PostScript name; ghostscript then mistakes the second for
// the first and draws the clashing glyphs as bitmaps without text: on a
// delivery note the digits among Chinese ("栖桐路8号", the telephone, the
// dates) came out empty or scattered. A font without a PostScript name gets
// one name per subset from cairo ("CairoFont-0-1"), and the text comes
// through whole. The name record changes nothing that is drawn.
#include <QByteArray>
#include <QMap>
#include <QString>

namespace report {

// Object number -> font program (the decompressed FontFile2 stream). Empty
// when the PDF is not written the way exportPdf writes it (one classic xref
// table, no encryption) or embeds no TrueType font.
QMap<int, QByteArray> embeddedTrueTypeFonts(const QByteArray &pdf);

// The PDF with an incremental update appended that replaces those objects by
// these font programs; the bytes before it stay as they are. Empty when the
// PDF is not one embeddedTrueTypeFonts reads.
QByteArray withFontPrograms(const QByteArray &pdf, const QMap<int, QByteArray> &fonts);

// Rewrites the PDF file so that its embedded fonts carry no PostScript name
// (see above). True when done or when there was nothing to do; false with
// *error when the file could not be read or written.
bool fontsWithoutPostScriptNames(const QString &path, QString *error);

}   // namespace report

/*
 * Builds spreadsheet files for import tests: writeXlsx writes ordinary workbooks through
 * libxlsxwriter, and writeCraftedXlsx assembles an .xlsx package by hand from XML parts. zipBytes
 * packs those parts into a zip, stored or raw-deflated through deflated, and writeBytes puts any
 * byte buffer on disk. writeAmplifiedXlsx uses the crafted path to make a tiny file that expands
 * to a very large shared text, and xlsBytes lays out a minimal compound-file .xls whose sheets
 * claim any size. Cells are described with the Cell value and its S, N, D, DT, B and E factories,
 * grouped into Rows and Sheets.
 */
#pragma once
// Spreadsheet files made by the tests themselves: .xlsx through libxlsxwriter (shared
// or inline strings, number and date formats), hand-made .xlsx packages (a plain
// stored zip written here) for cells no writer produces (broken string indexes, error
// values, damaged numbers), and .xls through LibreOffice's converter when installed.
#include "LibreOfficeConvert.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <xlsxwriter.h>
#include <zlib.h>

namespace ExcelFixtures {

// One cell to write: kind decides which of the other fields the writer reads, and a None cell is
// left blank.
struct Cell {
    enum Kind { None, Str, Num, Date, DateTime, Bool };
    Kind kind = None;
    QString s;
    double n = 0;
    QDateTime dt;
    QByteArray numFormat;   // number format of a number cell ("0.00"); empty: none
};
inline Cell S(const QString &s)
{
    // The braces fill kind, s, n, dt and numFormat in declaration order, as in every factory
    // below.
    return {Cell::Str, s, 0, {}, {}};
}
inline Cell N(double n, const QByteArray &format = {})
{
    return {Cell::Num, {}, n, {}, format};
}
inline Cell D(int y, int m, int d)
{
    return {Cell::Date, {}, 0, QDateTime(QDate(y, m, d), QTime(0, 0)), {}};
}
inline Cell DT(const QDateTime &dt)
{
    return {Cell::DateTime, {}, 0, dt, {}};
}
inline Cell B(bool b)
{
    // A boolean is carried in n as 1 or 0; writeXlsx writes it as a boolean cell again.
    return {Cell::Bool, {}, b ? 1.0 : 0.0, {}, {}};
}
inline Cell E()
{
    return {};
}

using Rows = QList<QList<Cell>>;
struct Sheet {
    QString name;
    Rows rows;
};

// Writes the sheets with libxlsxwriter; inlineStrings writes every text inline (the
// writer's constant-memory mode) instead of through the shared-string table.
inline bool writeXlsx(const QString &path, const QList<Sheet> &sheets, bool inlineStrings = false)
{
    // In constant-memory mode libxlsxwriter writes strings inline instead of through the
    // shared-string table.
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    // The workbook is only written to disk by workbook_close; null here means it could not be
    // created at all.
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return false;
    // The date and date-time formats are made once per workbook and shared by every date cell of
    // every sheet.
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    for (const Sheet &s : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows.at(r).size(); ++c) {
                const Cell &cell = s.rows.at(r).at(c);
                // List positions become zero-based cell positions, so rows[0][0] is A1.
                const auto row = lxw_row_t(r);
                const auto col = lxw_col_t(c);
                switch (cell.kind) {
                case Cell::None:
                    break;
                case Cell::Str:
                    worksheet_write_string(ws, row, col, cell.s.toUtf8().constData(), nullptr);
                    break;
                case Cell::Num: {
                    lxw_format *f = nullptr;
                    // A cell with its own number format gets a format object of its own; cells
                    // without one are written unformatted.
                    if (!cell.numFormat.isEmpty()) {
                        f = workbook_add_format(wb);
                        format_set_num_format(f, cell.numFormat.constData());
                    }
                    worksheet_write_number(ws, row, col, cell.n, f);
                    break;
                }
                case Cell::Date:
                case Cell::DateTime: {
                    // Seconds go through as a whole-number double, so milliseconds of the
                    // QDateTime are dropped; a Date cell carries midnight and uses the date-only
                    // format.
                    lxw_datetime dt{cell.dt.date().year(), cell.dt.date().month(),  cell.dt.date().day(),
                                    cell.dt.time().hour(), cell.dt.time().minute(), double(cell.dt.time().second())};
                    worksheet_write_datetime(ws, row, col, &dt, cell.kind == Cell::Date ? date : dateTime);
                    break;
                }
                case Cell::Bool:
                    worksheet_write_boolean(ws, row, col, cell.n != 0, nullptr);
                    break;
                }
            }
        }
    }
    // False when closing, and with it writing the file, fails.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Raw deflate data (as zip parts hold it) of bytes.
inline QByteArray deflated(const QByteArray &bytes)
{
    z_stream zs{};
    // Negative window bits ask zlib for raw deflate data without a zlib header or trailer, which
    // is the form zip entries hold; level 9 and memory level 9 are the maximum.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound sizes the buffer for the worst case, so the single Z_FINISH call below can
    // finish the stream in one go.
    QByteArray out(int(deflateBound(&zs, uLong(bytes.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    // Any result other than a finished stream gives an empty array.
    return rc == Z_STREAM_END ? out : QByteArray();
}

// A zip package of the given parts (name, content), stored without compression or
// deflated.
inline QByteArray zipBytes(const QList<QPair<QString, QByteArray>> &parts, bool deflate = false)
{
    // Writes v as the given number of little-endian bytes, the byte order of every zip field.
    auto le = [](QByteArray &out, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray body, directory;
    for (const auto &p : parts) {
        const QByteArray name = p.first.toUtf8();
        // The CRC is taken over the uncompressed content, while the sizes below record both the
        // packed and the original length.
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(p.second.constData()), uInt(p.second.size())));
        // The part's local header starts here; the directory entry stores this offset so readers
        // can find it.
        const quint32 offset = quint32(body.size());
        const QByteArray packed = deflate ? deflated(p.second) : p.second;
        // Method 8 marks deflated content and 0 stored content, matching packed.
        const quint32 method = deflate ? 8 : 0;
        le(body, 0x04034b50, 4);
        le(body, 20, 2);       // version needed
        le(body, 0x0800, 2);   // UTF-8 names
        le(body, method, 2);
        le(body, 0, 4);        // time and date
        le(body, crc, 4);
        le(body, quint32(packed.size()), 4);
        le(body, quint32(p.second.size()), 4);
        le(body, quint32(name.size()), 2);
        le(body, 0, 2);
        body += name + packed;
        // The central-directory entry repeats the local header's fields and adds the offset;
        // directory entries are collected apart and appended after all parts.
        le(directory, 0x02014b50, 4);
        le(directory, 20, 2);
        le(directory, 20, 2);
        le(directory, 0x0800, 2);
        le(directory, method, 2);
        le(directory, 0, 4);
        le(directory, crc, 4);
        le(directory, quint32(packed.size()), 4);
        le(directory, quint32(p.second.size()), 4);
        le(directory, quint32(name.size()), 2);
        le(directory, 0, 2);   // extra
        le(directory, 0, 2);   // comment
        le(directory, 0, 2);   // disk
        le(directory, 0, 2);   // internal attributes
        le(directory, 0, 4);   // external attributes
        le(directory, offset, 4);
        directory += name;
    }
    // The closing record gives the entry count twice, the directory's size and its offset, which
    // equals body.size() because the directory directly follows the parts; with no parts the
    // result is this 22-byte record alone.
    QByteArray out = body + directory;
    le(out, 0x06054b50, 4);
    le(out, 0, 4);
    le(out, quint32(parts.size()), 2);
    le(out, quint32(parts.size()), 2);
    le(out, quint32(directory.size()), 4);
    le(out, quint32(body.size()), 4);
    le(out, 0, 2);
    return out;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written; an existing file is replaced.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts, bool deflate = false)
{
    return writeBytes(path, zipBytes(parts, deflate));
}

// A hand-made .xlsx: one sheet with the given <sheetData> content, shared strings and
// the number formats of the cell styles (style i has format numFmtIds[i]; ids from 164
// take the custom codes in order).
inline bool writeCraftedXlsx(const QString &path, const QByteArray &sheetData, const QStringList &sharedStrings,
                             const QList<int> &numFmtIds = {}, const QStringList &customFormats = {},
                             bool date1904 = false, bool deflate = false)
{
    // Every part uses the main spreadsheet and relationship namespaces so that element and r:id
    // names resolve.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst " + ns + ">";
    for (const QString &s : sharedStrings)
        sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
    sst += "</sst>";
    QByteArray styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet " + ns + "><numFmts>";
    // Custom formats take ids 164, 165 and on in list order, so a numFmtIds entry of 164 picks
    // customFormats[0].
    for (int i = 0; i < customFormats.size(); ++i)
        styles += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\""
            + customFormats.at(i).toHtmlEscaped().toUtf8() + "\"/>";
    styles += "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
    // Cell style i, written as s="i" on a cell, is the i-th entry of numFmtIds; with an empty list
    // no cell style exists.
    for (int id : numFmtIds)
        styles += "<xf numFmtId=\"" + QByteArray::number(id) + "\"/>";
    styles += "</cellXfs></styleSheet>";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The sheet is reached only through rId7, and the strings and styles only through the
    // workbook's relationships, one of them an absolute target, since none of these parts has the
    // usual name.
    return writeZip(
        path,
        {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
         {"_rels/.rels",
          "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" Type=\"" + rel
              + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml",
          "<?xml version=\"1.0\"?><workbook " + ns + "><workbookPr date1904=\"" + (date1904 ? "1" : "0")
              + "\"/><sheets><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId7\" Type=\"" + rel
              + "worksheet\" Target=\"sheets/first.xml\"/><Relationship Id=\"rId8\" Type=\"" + rel
              + "sharedStrings\" Target=\"/xl/strings.xml\"/><Relationship Id=\"rId9\" Type=\"" + rel
              + "styles\" Target=\"styles.xml\"/></Relationships>"},
         {"xl/sheets/first.xml",
          "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
         {"xl/strings.xml", sst},
         {"xl/styles.xml", styles}},
        deflate);
}

// The amplified workbook: a row of column titles, then `rows` rows whose first cell
// is one shared text of `length` characters (deflated: a few kilobytes for millions).
inline bool writeAmplifiedXlsx(const QString &path, const QStringList &titles, int length, int rows)
{
    QByteArray sheet = "<row r=\"1\">";
    // Title c goes in column 'A' + c and points at shared string c, so this layout only works for
    // up to 26 titles.
    for (int c = 0; c < titles.size(); ++c)
        sheet += "<c r=\"" + QByteArray(1, char('A' + c)) + "1\" t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
    sheet += "</row>";
    // The long text is appended after the titles, so its shared-string index equals the title
    // count; with two titles every data row points at string 2.
    const QByteArray longText = QByteArray::number(titles.size());
    for (int r = 2; r <= rows + 1; ++r)
        sheet += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>"
            + longText + "</v></c></row>";
    // The long text repeats one character length times, and deflating shrinks the many identical
    // rows and that string down to a small file.
    return writeCraftedXlsx(path, sheet, titles + QStringList{QString(length, u'长')}, {}, {}, false, true);
}

// An .xls file written here: a compound file (512-byte sectors, one allocation
// sector, one directory sector) whose "Workbook" stream holds BIFF8 records: the
// globals with one sheet entry per sheet, then each sheet with its dimension record
// claiming rows × columns and one number in A1. The stream is padded past 4 096
// bytes so that it lives in ordinary sectors.
inline QByteArray xlsBytes(int sheets, quint32 rows, quint16 columns)
{
    // Fields are little-endian; rec frames a body as a 2-byte type and a 2-byte length, so a body
    // must stay under 65 536 bytes.
    auto le = [](QByteArray &out, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    auto rec = [&](QByteArray &out, quint16 type, const QByteArray &body) {
        le(out, type, 2);
        le(out, quint32(body.size()), 2);
        out += body;
    };
    auto bof = [&](quint16 kind) {
        QByteArray b;
        le(b, 0x0600, 2);
        le(b, kind, 2);
        le(b, 0x0dbb, 2);
        le(b, 0x07cc, 2);
        le(b, 0, 4);
        le(b, 0x0006, 4);
        return b;
    };
    QByteArray globals;
    rec(globals, 0x0809, bof(0x0005));
    QByteArray codePage;
    le(codePage, 0x04b0, 2);
    rec(globals, 0x0042, codePage);
    rec(globals, 0x00c1, QByteArray(2, '\0'));   // MMS, ignored by readers
    // Three 1 500-byte fillers push the globals past the 4 096-byte small-stream cutoff written in
    // the header, so the stream lives in ordinary sectors.
    for (int i = 0; i < 3; ++i)
        rec(globals, 0x00eb, QByteArray(1500, '\0'));   // drawing group filler
    QList<qsizetype> offsetAt;
    for (int s = 0; s < sheets; ++s) {
        const QByteArray name = "S" + QByteArray::number(s + 1);
        QByteArray b;
        // The offset field starts 4 bytes into the record, after its type and length: a record
        // added at globals position 4 600 has its offset at 4 604, patched once the sheet's
        // position is known.
        offsetAt << globals.size() + 4;
        le(b, 0, 4);   // stream offset of the sheet, filled in below
        b.append('\0').append('\0');
        // The name's length is stored in one byte, so sheet names stay short, like S1 and S2.
        b.append(char(name.size())).append('\0');
        b += name;
        rec(globals, 0x0085, b);
    }
    rec(globals, 0x000a, {});
    QByteArray stream = globals;
    for (int s = 0; s < sheets; ++s) {
        // Each sheet starts where the stream ends now, and that position is written into the
        // sheet's entry in the globals.
        const quint32 at = quint32(stream.size());
        for (int i = 0; i < 4; ++i)
            stream[offsetAt.at(s) + i] = char((at >> (8 * i)) & 0xff);
        rec(stream, 0x0809, bof(0x0010));
        QByteArray dim;
        le(dim, 0, 4);
        // The dimension record claims rows and columns regardless of the single value the sheet
        // actually holds.
        le(dim, rows, 4);
        le(dim, 0, 2);
        le(dim, columns, 2);
        le(dim, 0, 2);
        rec(stream, 0x0200, dim);
        QByteArray number;
        le(number, 0, 2);
        le(number, 0, 2);
        le(number, 0, 2);
        const double value = 7;
        // The value 7 goes in as the eight bytes the double occupies in memory.
        number.append(reinterpret_cast<const char *>(&value), 8);
        rec(stream, 0x0203, number);
        rec(stream, 0x000a, {});
    }
    // The stream's sector count, rounded up: 5 000 bytes need 10 sectors of 512.
    const int sectors = int((stream.size() + 511) / 512);
    QByteArray header;
    header += QByteArray::fromHex("d0cf11e0a1b11ae1");
    header += QByteArray(16, '\0');
    le(header, 0x3e, 2);
    le(header, 3, 2);
    le(header, 0xfffe, 2);
    le(header, 9, 2);
    le(header, 6, 2);
    header += QByteArray(10, '\0');
    le(header, 1, 4);   // allocation sectors
    le(header, 1, 4);   // first directory sector
    le(header, 0, 4);
    le(header, 4096, 4);         // small-stream cutoff
    le(header, 0xfffffffe, 4);   // no small-stream table
    le(header, 0, 4);
    le(header, 0xfffffffe, 4);   // no further allocation list
    le(header, 0, 4);
    // The header names sector 0 as the allocation sector; the remaining slots of the 512-byte
    // header are filled with 0xffffffff.
    le(header, 0, 4);   // the allocation sector
    while (header.size() < 512)
        le(header, 0xffffffff, 4);
    QByteArray fat;
    // Allocation entries are per sector: sector 0 is the allocation sector, sector 1 the
    // directory, and the stream's sectors start at 2, each entry naming the next sector (3 + i for
    // sector 2 + i) and the last one closing the chain.
    le(fat, 0xfffffffd, 4);
    le(fat, 0xfffffffe, 4);
    for (int i = 0; i < sectors; ++i)
        le(fat, i + 1 < sectors ? quint32(3 + i) : 0xfffffffe, 4);
    while (fat.size() < 512)
        le(fat, 0xffffffff, 4);
    auto entry = [&](const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            le(e, c.unicode(), 2);
        // Each entry is 128 bytes: a 64-byte UTF-16 name, its byte length counting the terminating
        // zero (18 for Workbook), type, colour, siblings, child, start sector and size; four
        // entries fill the one directory sector.
        e += QByteArray(64 - e.size(), '\0');
        le(e, name.isEmpty() ? 0 : quint32(2 * (name.size() + 1)), 2);
        e.append(char(type)).append(char(1));
        le(e, 0xffffffff, 4);
        le(e, 0xffffffff, 4);
        le(e, child, 4);
        e += QByteArray(36, '\0');
        le(e, start, 4);
        le(e, size, 4);
        le(e, 0, 4);
        return e;
    };
    // The root's child is entry 1, the Workbook stream starting at sector 2, and two empty entries
    // pad the sector.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 0xfffffffe, 0)
        + entry(QStringLiteral("Workbook"), 2, 0xffffffff, 2, quint32(stream.size()))
        + entry(QString(), 0, 0xffffffff, 0, 0) + entry(QString(), 0, 0xffffffff, 0, 0);
    // The stream is padded to whole sectors so the file ends on a sector boundary.
    stream += QByteArray(sectors * 512 - stream.size(), '\0');
    return header + fat + directory + stream;
}

using ::convertWithLibreOffice;

}   // namespace ExcelFixtures

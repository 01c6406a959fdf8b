// XlsxStream: the workbook's parts in a zip package of our own making. The small
// parts are written whole; the sheet is deflated as it is made. The package holds
// no zip64 records (a sheet whose XML or file passes 4 GB is refused with a
// message), which every spreadsheet program reads.
#include "XlsxStream.h"

#include <QDateTime>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <zlib.h>

namespace report {

namespace {

// Doubles as the output buffer size and as the threshold at which endRow hands buffered sheet XML
// to deflate.
constexpr int ChunkBytes = 256 * 1024;   // sheet XML deflated at a time
constexpr int MaxDecimals = 10;
// Example: a column with 2 decimals gets s="4"; with 0 decimals s="2", which uses built-in format
// 1 ("0"). Decimals above MaxDecimals use the last style.
constexpr int FirstDecimalStyle = 2;   // cellXfs: 0 plain, 1 title, 2 + d: d decimals
// Largest value a 32-bit zip size or offset field can hold; flushSheet and finish both compare
// against it.
constexpr quint32 ZipLimit = 0xffffffffu;

const QByteArray kXmlHead = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QByteArray kMain = QByteArrayLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QByteArray kRel = QByteArrayLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

QByteArray contentTypes()
{
    const QByteArray ct = "application/vnd.openxmlformats-";
    return kXmlHead
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\""
        + ct
        + "package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" ContentType=\""
        + ct
        + "officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\""
        + ct
        + "officedocument.spreadsheetml.worksheet+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" ContentType=\""
        + ct + "officedocument.spreadsheetml.styles+xml\"/></Types>";
}

// Ids are given in list order, rId1, rId2 and so on. workbook() points its only sheet at rId1, so
// the worksheet must come first in the workbook's list.
QByteArray relationships(const QList<QPair<QByteArray, QByteArray>> &typeAndTarget)
{
    QByteArray out = kXmlHead
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < typeAndTarget.size(); ++i)
        out += "<Relationship Id=\"rId" + QByteArray::number(i + 1) + "\" Type=\"" + kRel + '/' + typeAndTarget[i].first
            + "\" Target=\"" + typeAndTarget[i].second + "\"/>";
    return out + "</Relationships>";
}

QByteArray workbook()
{
    return kXmlHead + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel
        + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// Styles: plain, the title row, then one per number of decimals.
QByteArray styles()
{
    QByteArray fmts, xfs;
    // This builds MaxDecimals numFmts (d = 1 to 10, ids 164 to 173) and MaxDecimals + 1 cellXfs
    // entries, matching the counts written below.
    for (int d = 0; d <= MaxDecimals; ++d) {
        // "0" is a built-in format; "0.0" … get numbers of their own from 164
        const int id = d == 0 ? 1 : 163 + d;
        if (d > 0)
            fmts += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"0." + QByteArray(d, '0') + "\"/>";
        xfs += "<xf numFmtId=\"" + QByteArray::number(id)
            + "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    // The font list holds font 0, regular, and font 1, bold, which the title style (cellXfs 1)
    // uses with centring.
    return kXmlHead + "<styleSheet xmlns=\"" + kMain + "\"><numFmts count=\"" + QByteArray::number(MaxDecimals) + "\">"
        + fmts
        + "</numFmts><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
          "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
          "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
          "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
          "<cellXfs count=\""
        + QByteArray::number(FirstDecimalStyle + MaxDecimals + 1)
        + "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
          "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
          "applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
        + xfs
        + "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
          "</styleSheet>";
}

// "A", "B", … "Z", "AA", …
QByteArray columnName(int c)
{
    QByteArray name;
    // Bijective base 26: c is made 1-based, then letters are prepended. For c = 26: 27 gives 'A'
    // and leaves 1, which gives 'A', so the result is "AA".
    for (++c; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// Zip fields are little-endian: 0x1234 is written as the bytes 0x34 then 0x12.
void put16(QByteArray &b, quint32 v)
{
    b += char(v & 0xff);
    b += char((v >> 8) & 0xff);
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

}   // namespace

// State shared by XlsxStream's methods for one package. It is replaced as a whole on each open, so
// nothing carries over between files.
struct XlsxStream::Impl {
    struct Entry {
        QByteArray name;
        // offset is the file position of the entry's local header. finish seeks back to it for the
        // sheet and writes it into the central directory.
        quint32 crc = 0, packed = 0, size = 0, offset = 0;
    };

    std::unique_ptr<QSaveFile> file;
    QList<Entry> entries;
    // A single timestamp, in MS-DOS packed form, stamped on every entry in both headers.
    quint16 dosTime = 0, dosDate = 0;
    z_stream z{};
    bool zOpen = false;
    bool failed = false;
    QString why;
    // These are 64-bit so that growth past the 32-bit zip limit can be detected rather than
    // wrapping.
    quint64 sheetSize = 0, sheetPacked = 0;
    quint32 sheetCrc = 0;
    QByteArray xml;           // sheet XML not yet deflated
    QByteArray out;           // deflate output buffer
    QList<QByteArray> refs;   // column names
    QList<QByteArray> numberStyle;   // per column: the style attribute of its numbers
    int column = 0;
    // Set by addEmpty and cleared by the next cell once it has written its r="…" reference.
    bool gap = false;   // an empty place before the current cell in this row
    qint64 rows = 0;
    QByteArray rowText;   // the current row's number

    bool writeRaw(const QByteArray &bytes)
    {
        if (failed)
            return false;
        if (file->write(bytes) != bytes.size())
            return fail(QStringLiteral("写入文件失败：") + file->errorString());
        return true;
    }

    // Only the first reason is kept, so a later failure cannot hide what went wrong first. Once
    // failed, writeRaw and flushSheet refuse all further work.
    bool fail(const QString &reason)
    {
        if (!failed)
            why = reason;
        failed = true;
        return false;
    }

    // The 30-byte fixed local header: signature, version needed 20, flags 0, method 8, time, date,
    // CRC, packed size, size, name length, and extra-field length 0, followed by the name.
    QByteArray localHeader(const Entry &e) const
    {
        QByteArray h;
        put32(h, 0x04034b50);
        put16(h, 20);
        put16(h, 0);
        put16(h, 8);   // deflate
        put16(h, dosTime);
        put16(h, dosDate);
        put32(h, e.crc);
        put32(h, e.packed);
        put32(h, e.size);
        put16(h, quint16(e.name.size()));
        put16(h, 0);
        return h + e.name;
    }

    // A small part, deflated whole.
    bool addPart(const QByteArray &name, const QByteArray &content)
    {
        // The offset is read before anything is written, so it points at this part's own header.
        Entry e{name, 0, 0, quint32(content.size()), quint32(file->pos())};
        e.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
        z_stream s{};
        // Negative window bits give raw deflate with no zlib header or trailer, which is what
        // zip's method 8 stores.
        deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound sizes the buffer so that a single Z_FINISH call completes the stream.
        // total_out then gives the packed length.
        QByteArray packed(int(deflateBound(&s, uLong(content.size()))), Qt::Uninitialized);
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.constData()));
        s.avail_in = uInt(content.size());
        s.next_out = reinterpret_cast<Bytef *>(packed.data());
        s.avail_out = uInt(packed.size());
        deflate(&s, Z_FINISH);
        packed.truncate(int(s.total_out));
        deflateEnd(&s);
        e.packed = quint32(packed.size());
        entries << e;
        return writeRaw(localHeader(e)) && writeRaw(packed);
    }

    // Deflates the sheet XML gathered so far; finish ends the deflate stream.
    bool flushSheet(bool finish)
    {
        if (failed)
            return false;
        // The CRC and length are accumulated over the uncompressed XML, chunk by chunk, for the
        // sheet's headers that finish writes.
        sheetCrc = quint32(crc32(sheetCrc, reinterpret_cast<const Bytef *>(xml.constData()), uInt(xml.size())));
        sheetSize += quint64(xml.size());
        z.next_in = reinterpret_cast<Bytef *>(xml.data());
        z.avail_in = uInt(xml.size());
        int rc = Z_OK;
        // The loop goes on while deflate filled the whole buffer, since more output may be
        // waiting. When finishing, it also goes on until Z_STREAM_END, so the stream's final block
        // is written.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
            const int n = out.size() - int(z.avail_out);
            sheetPacked += quint64(n);
            if (n > 0 && !writeRaw(QByteArray::fromRawData(out.constData(), n)))
                return false;
        } while (z.avail_out == 0 || (finish && rc != Z_STREAM_END));
        xml.clear();
        // Both the XML length and the file position must fit in 32-bit fields. The check follows
        // the write, so the file is already larger when this refuses.
        if (sheetSize > ZipLimit || quint64(file->pos()) > ZipLimit)
            return fail(QStringLiteral("表格超过 4 GB，不能保存为 .xlsx 文件，请缩小统计范围后再保存。"));
        return true;
    }

    // Opens <c …>. A cell says where it stands (r="B7") only after an empty place:
    // otherwise it is the next column, which every reader takes from the order, and
    // the sheet's XML, to deflate and check, is a third shorter.
    void cell(char type)
    {
        xml += "<c";
        // Example: addText, addEmpty, then addNumber in row 5 gives the third cell r="C5". The
        // first cell carries no r.
        if (gap) {
            xml += " r=\"";
            xml += refs.value(column);
            xml += rowText;
            xml += '"';
            gap = false;
        }
        // A number takes its column's precomputed style attribute. A column with negative decimals
        // has an empty attribute, which leaves style 0.
        if (type == 'n')
            xml += numberStyle.value(column);
        else if (type == 't')
            xml += " t=\"inlineStr\"";
        xml += '>';
    }

    // Text as XML character data: markup characters escaped, characters XML cannot
    // carry (controls other than tab and line ends) left out.
    void escaped(QStringView text)
    {
        // The text is cut at MaxCellText UTF-16 units before encoding. Bytes of multi-byte UTF-8
        // sequences are all 0x80 or above, so they pass both tests.
        const QByteArray utf8 = text.left(MaxCellText).toUtf8();
        const bool plain = std::all_of(utf8.cbegin(), utf8.cend(), [](char ch) {
            return (uchar(ch) >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r') && ch != '&' && ch != '<' && ch != '>';
        });
        if (plain) {   // most texts: taken whole
            xml += utf8;
            return;
        }
        for (char ch : utf8) {
            switch (ch) {
            case '&':
                xml += "&amp;";
                break;
            case '<':
                xml += "&lt;";
                break;
            case '>':
                xml += "&gt;";
                break;
            default:
                if (uchar(ch) >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r')
                    xml += ch;
            }
        }
    }
};

XlsxStream::XlsxStream() : d(std::make_unique<Impl>()) {}

XlsxStream::~XlsxStream()
{
    discard();
}

bool XlsxStream::open(const QString &path, const QList<XlsxColumn> &columns, QString *error)
{
    // Any earlier package is cancelled, and a fresh Impl clears all counters, buffers and column
    // data.
    discard();
    d = std::make_unique<Impl>();
    d->file = std::make_unique<QSaveFile>(path);
    // QSaveFile writes to a temporary file. The target only appears when finish commits.
    if (!d->file->open(QIODevice::WriteOnly)
        || !d->file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("无法创建文件：%1（%2）").arg(path, d->file->errorString());
        d->file.reset();
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // DOS time stores seconds halved: 14:35:27 packs as (14<<11)|(35<<5)|13.
    d->dosTime = quint16((now.time().hour() << 11) | (now.time().minute() << 5) | (now.time().second() / 2));
    // Years count from 1980 in seven bits, with month and day in the low bits.
    d->dosDate = quint16(((now.date().year() - 1980) << 9) | (now.date().month() << 5) | now.date().day());
    d->addPart("[Content_Types].xml", contentTypes());
    d->addPart("_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}}));
    d->addPart("xl/workbook.xml", workbook());
    d->addPart("xl/_rels/workbook.xml.rels",
               relationships({{"worksheet", "worksheets/sheet1.xml"}, {"styles", "styles.xml"}}));
    d->addPart("xl/styles.xml", styles());

    // The sheet is the last entry. Its header is written now with zero CRC and sizes, and it has
    // the same length as the final header, so finish can overwrite it in place.
    d->entries << Impl::Entry{"xl/worksheets/sheet1.xml", 0, 0, 0, quint32(d->file->pos())};
    d->writeRaw(d->localHeader(d->entries.last()));   // sizes and CRC filled in at the end
    deflateInit2(&d->z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    d->zOpen = true;
    d->out.resize(ChunkBytes);
    d->xml.reserve(ChunkBytes + 64 * 1024);

    d->xml += kXmlHead + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">";
    // The pane freezes row 1, the title row, so it stays visible while scrolling.
    d->xml += "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
              "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>";
    if (!columns.isEmpty()) {
        d->xml += "<cols>";
        for (int i = 0; i < columns.size(); ++i) {
            QByteArray width(16, Qt::Uninitialized);
            // Widths are clamped to 1–255 and written with two decimals, for example 12.5 becomes
            // "12.50".
            const auto r = std::to_chars(width.data(), width.data() + width.size(),
                                         qBound(1.0, columns[i].width, 255.0), std::chars_format::fixed, 2);
            width.truncate(int(r.ptr - width.data()));
            d->xml += "<col min=\"" + QByteArray::number(i + 1) + "\" max=\"" + QByteArray::number(i + 1)
                + "\" width=\"" + width + "\" customWidth=\"1\"/>";
        }
        d->xml += "</cols>";
    }
    d->xml += "<sheetData>";
    for (int i = 0; i < columns.size(); ++i) {
        d->refs << columnName(i);
        const int dec = columns[i].decimals;
        d->numberStyle << (dec >= 0 ? " s=\"" + QByteArray::number(FirstDecimalStyle + qMin(dec, MaxDecimals)) + '"'
                                    : QByteArray());
    }
    // The titles form row 1, so the first data row is numbered 2 and rows() already counts the
    // title row.
    beginRow();
    for (int i = 0; i < columns.size(); ++i) {
        d->cell('t');
        // This removes the '>' that cell wrote, so that the title style s="1" can join the
        // inlineStr attribute.
        d->xml.chop(1);
        d->xml += " s=\"1\"><is><t>";
        d->escaped(columns[i].title);
        d->xml += "</t></is></c>";
        ++d->column;
    }
    if (!endRow(error)) {
        discard();
        return false;
    }
    return true;
}

void XlsxStream::beginRow()
{
    // Rows are numbered from 1. rows counts completed rows, and the cell references in this row
    // reuse this text.
    d->rowText = QByteArray::number(d->rows + 1);
    d->column = 0;
    d->gap = false;
    d->xml += "<row r=\"";
    d->xml += d->rowText;
    d->xml += "\">";
}

void XlsxStream::addEmpty()
{
    // Nothing is written. The next cell instead carries an explicit reference, so a reader places
    // it correctly.
    ++d->column;
    d->gap = true;
}

void XlsxStream::addNumber(double value)
{
    // NaN and infinities have no spreadsheet value and leave the cell empty.
    if (!std::isfinite(value)) {
        addEmpty();
        return;
    }
    d->cell('n');
    char text[32];
    // to_chars without a format gives the shortest text that reads back to the same double.
    const auto r = std::to_chars(text, text + sizeof text, value);
    d->xml += "<v>";
    d->xml.append(text, int(r.ptr - text));
    d->xml += "</v></c>";
    ++d->column;
}

void XlsxStream::addText(QStringView text)
{
    if (text.isEmpty()) {
        addEmpty();
        return;
    }
    d->cell('t');
    // Without xml:space="preserve", readers may trim leading or trailing spaces.
    const bool keepSpaces = text.front().isSpace() || text.back().isSpace();
    d->xml += keepSpaces ? "<is><t xml:space=\"preserve\">" : "<is><t>";
    d->escaped(text);
    d->xml += "</t></is></c>";
    ++d->column;
}

bool XlsxStream::endRow(QString *error)
{
    d->xml += "</row>";
    // The title row counts towards MaxRows as well. XML is deflated only once ChunkBytes has
    // gathered, so most rows just append to the buffer.
    if (!d->file || d->failed || ++d->rows > MaxRows || (d->xml.size() >= ChunkBytes && !d->flushSheet(false))) {
        if (d->rows > MaxRows)
            d->fail(QStringLiteral("超过表格的行数上限（%1 行），不能保存为 .xlsx 文件。").arg(MaxRows));
        if (error)
            *error = d->why;
        return false;
    }
    return true;
}

qint64 XlsxStream::rows() const
{
    return d->rows;
}

bool XlsxStream::finish(QString *error)
{
    // Every failure path reports the first recorded reason, or a general message, and cancels the
    // temporary file.
    auto failed = [&] {
        if (error)
            *error = d->why.isEmpty() ? QStringLiteral("写入文件失败") : d->why;
        discard();
        return false;
    };
    if (!d->file || d->failed)
        return failed();
    d->xml += "</sheetData></worksheet>";
    if (!d->flushSheet(true))
        return failed();
    deflateEnd(&d->z);
    d->zOpen = false;

    // The sheet's three placeholder fields are patched, then the write position returns to the end
    // of the data, where the central directory starts.
    Impl::Entry &sheet = d->entries.last();
    sheet.crc = d->sheetCrc;
    sheet.size = quint32(d->sheetSize);
    sheet.packed = quint32(d->sheetPacked);
    const qint64 end = d->file->pos();
    if (!d->file->seek(sheet.offset) || !d->writeRaw(d->localHeader(sheet)) || !d->file->seek(end))
        return failed();

    // One central directory record for each entry, in the order the entries were written:
    // signature, version made by and version needed (both 20), then the same fields as the local
    // header plus the entry's offset.
    QByteArray dir;
    for (const Impl::Entry &e : std::as_const(d->entries)) {
        put32(dir, 0x02014b50);
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, 0);
        put16(dir, 8);
        put16(dir, d->dosTime);
        put16(dir, d->dosDate);
        put32(dir, e.crc);
        put32(dir, e.packed);
        put32(dir, e.size);
        put16(dir, quint16(e.name.size()));
        put32(dir, 0);   // extra field and comment lengths
        put32(dir, 0);   // disk number, internal attributes
        put32(dir, 0);   // external attributes
        put32(dir, e.offset);
        dir += e.name;
    }
    // The 22-byte end record: signature, two zero disk numbers, entry counts, directory size and
    // offset, and comment length 0.
    QByteArray tail;
    put32(tail, 0x06054b50);
    put32(tail, 0);
    put16(tail, quint16(d->entries.size()));
    put16(tail, quint16(d->entries.size()));
    put32(tail, quint32(dir.size()));
    put32(tail, quint32(end));
    put16(tail, 0);
    // After this fail, writeRaw refuses, so control reaches failed() with this message.
    if (quint64(end) + quint64(dir.size()) > ZipLimit)
        d->fail(QStringLiteral("表格超过 4 GB，不能保存为 .xlsx 文件，请缩小统计范围后再保存。"));
    if (!d->writeRaw(dir + tail))
        return failed();
    // Only commit replaces the target path. Before that, a failure leaves any existing file
    // untouched.
    if (!d->file->commit()) {
        d->fail(QStringLiteral("保存文件失败：") + d->file->errorString());
        return failed();
    }
    // After a successful finish, the destructor's discard has no file left to cancel.
    d->file.reset();
    return true;
}

void XlsxStream::discard()
{
    if (!d)
        return;
    // The destructor also runs discard, so a stream dropped before finish frees zlib's state and
    // leaves no file behind.
    if (d->zOpen)
        deflateEnd(&d->z);
    d->zOpen = false;
    if (d->file)
        d->file->cancelWriting();
    d->file.reset();   // an uncommitted save file removes its temporary file
}

}   // namespace report

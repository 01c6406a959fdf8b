#include "DataPacket.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QtEndian>

#include <charconv>

#include <cstring>
#include <limits>

namespace DataPacket {

namespace {

QString formatError(const QString &detail)
{
    return QStringLiteral("数据包格式错误：") + detail;
}

bool fail(QString *error, const QString &detail)
{
    if (error)
        *error = formatError(detail);
    return false;
}

// ------------------------------------------------------------------ field type names

struct TypeName {
    FieldType type;
    const char *fieldtype;
    const char *subtype;
};

constexpr TypeName kTypeNames[] = {
    {FieldType::String, "string.uni", nullptr},
    {FieldType::SmallInt, "i2", nullptr},
    {FieldType::Integer, "i4", nullptr},
    {FieldType::BigInt, "i8", nullptr},
    {FieldType::Fixed, "fixed", nullptr},
    {FieldType::Double, "r8", nullptr},
    {FieldType::Date, "date", nullptr},
    {FieldType::Time, "time", nullptr},
    {FieldType::DateTime, "dateTime", nullptr},
    {FieldType::TextBlob, "bin.hex", "Text"},
    {FieldType::BinaryBlob, "bin.hex", "Binary"},
};

const TypeName &typeName(FieldType t)
{
    return kTypeNames[int(t)];
}

// ------------------------------------------------------------------ XML text helpers

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Text output for the XML packet: a buffer written through a raw pointer, grown by
// doubling. Packets of thousands of cells are built from many short pieces, and
// QString::append's per-call checks were most of the cost.
class XmlOut {
public:
    explicit XmlOut(qsizetype expected) { m_text.resize(std::max<qsizetype>(expected, 256)); reset(0); }

    void put(QStringView v)
    {
        ensure(v.size());
        std::memcpy(m_p, v.data(), size_t(v.size()) * sizeof(char16_t));
        m_p += v.size();
    }
    void put(char16_t c)
    {
        ensure(1);
        *m_p++ = c;
    }
    // ASCII only
    void put(const char *text, qsizetype n)
    {
        ensure(n);
        for (qsizetype i = 0; i < n; ++i)
            *m_p++ = char16_t(uchar(text[i]));
    }
    template <qsizetype N>
    void put(const char (&text)[N]) { put(text, N - 1); }

    // Escapes what an attribute value cannot hold as it stands; characters XML 1.0
    // cannot carry at all become U+FFFD.
    void putEscaped(QStringView text);

    QString take()
    {
        m_text.truncate(m_p - begin());
        return std::move(m_text);
    }

private:
    QString m_text;
    char16_t *m_p = nullptr;
    char16_t *m_end = nullptr;

    char16_t *begin() { return reinterpret_cast<char16_t *>(m_text.data()); }
    void reset(qsizetype used)
    {
        m_p = begin() + used;
        m_end = begin() + m_text.size();
    }
    void ensure(qsizetype n)
    {
        if (m_end - m_p >= n)
            return;
        const qsizetype used = m_p - begin();
        m_text.resize(std::max(2 * m_text.size(), used + n + 256));
        reset(used);
    }
};

void XmlOut::putEscaped(QStringView text)
{
    // Plain characters are copied in runs; only the few that need it are rewritten.
    const qsizetype n = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        const bool plain = (u >= 0x20 && u < 0xD800 && u != u'&' && u != u'<' && u != u'>' && u != u'"')
                        || (u >= 0xE000 && u != 0xFFFE && u != 0xFFFF);
        if (plain)
            continue;
        const QChar ch(u);
        put(text.sliced(run, i - run));
        run = i + 1;
        switch (u) {
        case u'&': put("&amp;"); continue;
        case u'<': put("&lt;"); continue;
        case u'>': put("&gt;"); continue;
        case u'"': put("&quot;"); continue;
        case u'\n': put("&#10;"); continue;
        case u'\r': put("&#13;"); continue;
        case u'\t': put("&#9;"); continue;
        default: break;
        }
        if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            put(u);
            put(text[++i].unicode());
            run = i + 1;
        } else if (ch.isSurrogate() || !isXmlChar(u)) {
            put(char16_t(QChar::ReplacementCharacter));
        } else {
            put(u);
        }
    }
    put(text.sliced(run));
}

bool isNameStart(QChar c)
{
    return c == u'_' || c.isLetter();
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'.' || c == u'-' || c.isMark();
}

QString xmlNameFor(const QString &name)
{
    QString n;
    n.reserve(name.size() + 1);
    for (QChar c : name)
        n += isNameChar(c) ? c : QChar(u'_');
    if (n.isEmpty() || !isNameStart(n.front()))
        n.prepend(u'_');
    // "xml..." names are reserved by XML itself.
    if (n.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        n.prepend(u'_');
    return n;
}

// Fixed-width decimal digits; false on anything else.
bool digits(QStringView s, qsizetype pos, int count, int *out)
{
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *out = v;
    return true;
}

void putNumber(XmlOut &out, qlonglong v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.put(buf, r.ptr - buf);
}

// Writes v (0 <= v < 10^width) as exactly width digits.
char *putDigits(char *p, int v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

// yyyymmdd; a year outside 0..9999 is written as its number, padded to four places.
void putDate(XmlOut &out, QDate d)
{
    const int y = d.year();
    char buf[8];
    if (y < 0 || y > 9999) {
        out.put(QString::number(y).rightJustified(4, u'0'));
        putDigits(putDigits(buf, d.month(), 2), d.day(), 2);
        out.put(buf, 4);
        return;
    }
    putDigits(putDigits(putDigits(buf, y, 4), d.month(), 2), d.day(), 2);
    out.put(buf, 8);
}

// hh:mm:sszzz
void putTime(XmlOut &out, QTime t)
{
    char buf[11];
    char *p = putDigits(buf, t.hour(), 2);
    *p++ = ':';
    p = putDigits(p, t.minute(), 2);
    *p++ = ':';
    putDigits(putDigits(p, t.second(), 2), t.msec(), 3);
    out.put(buf, 11);
}

bool parseDate(QStringView s, QDate *out)
{
    int y, m, d;
    if (s.size() != 8 || !digits(s, 0, 4, &y) || !digits(s, 4, 2, &m) || !digits(s, 6, 2, &d))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    *out = date;
    return true;
}

bool parseTime(QStringView s, QTime *out)
{
    int h, m, sec, ms;
    if (s.size() != 11 || s[2] != u':' || s[5] != u':' || !digits(s, 0, 2, &h)
        || !digits(s, 3, 2, &m) || !digits(s, 6, 2, &sec) || !digits(s, 8, 3, &ms))
        return false;
    if (!QTime::isValid(h, m, sec, ms))
        return false;
    *out = QTime(h, m, sec, ms);
    return true;
}

bool parseDateTime(QStringView s, QDateTime *out)
{
    QDate d;
    QTime t;
    if (s.size() != 20 || s[8] != u'T' || !parseDate(s.first(8), &d) || !parseTime(s.sliced(9), &t))
        return false;
    *out = wallClock(d, t);
    return true;
}

bool parseInteger(QStringView s, qlonglong lo, qlonglong hi, qlonglong *out)
{
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool parseXmlValue(FieldType type, QStringView s, QVariant *out)
{
    switch (type) {
    case FieldType::String:
    case FieldType::TextBlob:
        *out = s.toString();
        return true;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt: {
        qlonglong v = 0;
        const qlonglong lo = type == FieldType::SmallInt ? -32768
                           : type == FieldType::Integer ? std::numeric_limits<int>::min()
                                                        : std::numeric_limits<qlonglong>::min();
        const qlonglong hi = type == FieldType::SmallInt ? 32767
                           : type == FieldType::Integer ? std::numeric_limits<int>::max()
                                                        : std::numeric_limits<qlonglong>::max();
        if (!parseInteger(s, lo, hi, &v))
            return false;
        *out = type == FieldType::BigInt ? QVariant(v) : QVariant(int(v));
        return true;
    }
    case FieldType::Fixed: {
        const auto c = Currency::parse(s);
        if (!c)
            return false;
        *out = QVariant::fromValue(*c);
        return true;
    }
    case FieldType::Double: {
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            return false;
        *out = d;
        return true;
    }
    case FieldType::Date: {
        QDate d;
        if (!parseDate(s, &d))
            return false;
        *out = d;
        return true;
    }
    case FieldType::Time: {
        QTime t;
        if (!parseTime(s, &t))
            return false;
        *out = t;
        return true;
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (!parseDateTime(s, &dt))
            return false;
        *out = dt;
        return true;
    }
    case FieldType::BinaryBlob: {
        auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return false;
        *out = std::move(*r);
        return true;
    }
    }
    return false;
}

void putXmlValue(XmlOut &out, FieldType type, const QVariant &v)
{
    // Cells hold their column's type, so the common cases read the value in place
    // and write digits without building temporary strings.
    switch (type) {
    case FieldType::String:
    case FieldType::TextBlob:
        if (v.typeId() == QMetaType::QString)
            out.putEscaped(*static_cast<const QString *>(v.constData()));
        else
            out.putEscaped(v.toString());
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
        putNumber(out, v.toLongLong());
        break;
    case FieldType::Fixed: {
        char buf[Currency::CharsSize];
        const Currency c = v.typeId() == qMetaTypeId<Currency>() ? *static_cast<const Currency *>(v.constData())
                                                                 : v.value<Currency>();
        out.put(buf, c.toChars(buf));
        break;
    }
    case FieldType::Double:
        out.put(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
        break;
    case FieldType::Date:
        putDate(out, v.toDate());
        break;
    case FieldType::Time:
        putTime(out, v.toTime());
        break;
    case FieldType::DateTime: {
        const QDateTime dt = v.typeId() == QMetaType::QDateTime ? *static_cast<const QDateTime *>(v.constData())
                                                                 : v.toDateTime();
        putDate(out, dt.date());
        out.put(u'T');
        putTime(out, dt.time());
        break;
    }
    case FieldType::BinaryBlob:
        out.put(QString::fromLatin1(v.toByteArray().toBase64()));
        break;
    }
}

} // namespace

// ============================================================================ XML

namespace {

// What the XML packet of a table holds before its rows, and the pieces each row
// needs: it depends on the columns only.
struct XmlHead {
    QList<MemColumn> columns;
    QString text;             // up to and including <ROWDATA>
    QStringList attrStarts;   // ' name="' of every column
};

XmlHead makeXmlHead(const QList<MemColumn> &columns)
{
    XmlHead head;
    head.columns = columns;
    const qsizetype cols = columns.size();
    QStringList attrNames;
    QSet<QString> used;
    used.reserve(cols);
    for (const MemColumn &col : columns) {
        QString n = xmlNameFor(col.name);
        if (used.contains(n)) {
            int k = 1;
            while (used.contains(n + u'_' + QString::number(k)))
                ++k;
            n += u'_' + QString::number(k);
        }
        used.insert(n);
        attrNames.append(n);
    }

    XmlOut out(256 + cols * 64);
    out.put("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (qsizetype c = 0; c < cols; ++c) {
        const MemColumn &col = columns[c];
        const TypeName &tn = typeName(col.type);
        out.put("<FIELD attrname=\"");
        out.put(attrNames[c]);
        out.put(u'"');
        if (attrNames[c] != col.name) {
            out.put(" fieldname=\"");
            out.putEscaped(col.name);
            out.put(u'"');
        }
        out.put(" fieldtype=\"");
        out.put(tn.fieldtype, qsizetype(std::strlen(tn.fieldtype)));
        out.put(u'"');
        if (tn.subtype) {
            out.put(" SUBTYPE=\"");
            out.put(tn.subtype, qsizetype(std::strlen(tn.subtype)));
            out.put(u'"');
        }
        if (col.type == FieldType::String) {
            out.put(" WIDTH=\"");
            putNumber(out, qlonglong(col.size) * 2);
            out.put(u'"');
        } else if (col.type == FieldType::Fixed) {
            out.put(" WIDTH=\"");
            putNumber(out, col.size);
            out.put("\" DECIMALS=\"");
            putNumber(out, col.decimals);
            out.put(u'"');
        }
        out.put("/>");
        head.attrStarts.append(u' ' + attrNames[c] + QLatin1String("=\""));
    }
    out.put("</FIELDS><PARAMS/></METADATA><ROWDATA>");
    head.text = out.take();
    return head;
}

// Pages of one list share their columns (usually the very same list), so the last
// head made is kept for the next packet.
const XmlHead &xmlHeadFor(const MemTable &table)
{
    thread_local XmlHead last;   // a made head always has text
    const QList<MemColumn> columns = table.columns();
    if (last.text.isEmpty() || last.columns != columns)
        last = makeXmlHead(columns);
    return last;
}

} // namespace

QString toXml(const MemTable &table)
{
    const XmlHead &head = xmlHeadFor(table);
    const int cols = table.columnCount();
    const int rows = table.rowCount();
    XmlOut out(head.text.size() + 64 + qsizetype(rows) * (16 + cols * 16));
    out.put(head.text);
    for (int r = 0; r < rows; ++r) {
        out.put("<ROW");
        const QVariant *cells = table.rowCells(r);
        for (int c = 0; c < cols; ++c) {
            const QVariant &v = cells[c];
            if (!v.isValid())
                continue;
            out.put(head.attrStarts[c]);
            putXmlValue(out, head.columns[c].type, v);
            out.put(u'"');
        }
        out.put("/>");
    }
    out.put("</ROWDATA></DATAPACKET>");
    return out.take();
}

namespace {

bool readNonNegative(const QXmlStreamAttributes &a, QLatin1String name, qint64 *out)
{
    if (!a.hasAttribute(name)) {
        *out = 0;
        return true;
    }
    bool ok = false;
    const qint64 v = a.value(name).toLongLong(&ok);
    // string.uni widths count bytes, two per character: up to twice the int range.
    if (!ok || v < 0 || v > 2 * qint64(std::numeric_limits<int>::max()))
        return false;
    *out = v;
    return true;
}

bool readField(const QXmlStreamAttributes &a, MemColumn *col, QString *attrName, QString *detail)
{
    *attrName = a.value(QLatin1String("attrname")).toString();
    if (attrName->isEmpty()) {
        *detail = QStringLiteral("FIELD 缺少 attrname");
        return false;
    }
    col->name = a.hasAttribute(QLatin1String("fieldname")) ? a.value(QLatin1String("fieldname")).toString()
                                                           : *attrName;
    const QStringView ft = a.value(QLatin1String("fieldtype"));
    const QStringView sub = a.value(QLatin1String("SUBTYPE"));
    qint64 width = 0, decimals = 0;
    if (!readNonNegative(a, QLatin1String("WIDTH"), &width)
        || !readNonNegative(a, QLatin1String("DECIMALS"), &decimals)
        || (ft != QLatin1String("string.uni") && width > std::numeric_limits<int>::max())) {
        *detail = QStringLiteral("字段 %1 的 WIDTH 或 DECIMALS 不是数字").arg(col->name);
        return false;
    }
    if (ft == QLatin1String("string")) {
        col->type = FieldType::String;
        col->size = int(width);
    } else if (ft == QLatin1String("string.uni")) {
        col->type = FieldType::String;
        col->size = int((width + 1) / 2);
    } else if (ft == QLatin1String("bin.hex")) {
        if (sub == QLatin1String("Text") || sub == QLatin1String("WideText"))
            col->type = FieldType::TextBlob;
        else if (sub.isEmpty() || sub == QLatin1String("Binary"))
            col->type = FieldType::BinaryBlob;
        else {
            *detail = QStringLiteral("字段 %1 的 SUBTYPE \"%2\" 未知").arg(col->name, sub.toString());
            return false;
        }
    } else {
        bool known = false;
        for (const TypeName &tn : kTypeNames) {
            if (!tn.subtype && ft == QLatin1String(tn.fieldtype)) {
                col->type = tn.type;
                known = true;
                break;
            }
        }
        if (!known) {
            *detail = QStringLiteral("字段 %1 的类型 \"%2\" 未知").arg(col->name, ft.toString());
            return false;
        }
        if (col->type == FieldType::Fixed) {
            if (decimals > Currency::MaxDecimals) {
                *detail = QStringLiteral("字段 %1 的小数位超过 4").arg(col->name);
                return false;
            }
            col->size = int(width);
            col->decimals = int(decimals);
        }
    }
    return true;
}

// Expects the reader to stand on an end element or the document end; anything but
// whitespace in between is refused.
bool skipToElement(QXmlStreamReader &x)
{
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement || t == QXmlStreamReader::EndElement)
            return true;
        if (t == QXmlStreamReader::Characters && !x.isWhitespace())
            return false;
    }
    return false;
}

} // namespace

bool fromXml(const QString &xml, MemTable *out, QString *error)
{
    QXmlStreamReader x(xml);
    MemTable table;
    QStringList attrNames;

    auto xmlFail = [&](const QString &what) {
        const QString where = QStringLiteral("（第 %1 行第 %2 列）").arg(x.lineNumber()).arg(x.columnNumber());
        return fail(error, (x.hasError() ? x.errorString() : what) + where);
    };

    if (!skipToElement(x) || !x.isStartElement() || x.name() != QLatin1String("DATAPACKET"))
        return xmlFail(QStringLiteral("根元素不是 DATAPACKET"));

    bool haveMeta = false, haveRows = false;
    while (skipToElement(x) && x.isStartElement()) {
        if (x.name() == QLatin1String("METADATA") && !haveMeta && !haveRows) {
            haveMeta = true;
            while (skipToElement(x) && x.isStartElement()) {
                if (x.name() == QLatin1String("FIELDS")) {
                    while (skipToElement(x) && x.isStartElement()) {
                        if (x.name() != QLatin1String("FIELD"))
                            return xmlFail(QStringLiteral("FIELDS 中出现 %1").arg(x.name().toString()));
                        MemColumn col;
                        QString attr, detail;
                        if (!readField(x.attributes(), &col, &attr, &detail))
                            return xmlFail(detail);
                        if (attrNames.contains(attr))
                            return xmlFail(QStringLiteral("字段 %1 重复").arg(attr));
                        attrNames.append(attr);
                        table.addColumn(col.name, col.type, col.size, col.decimals);
                        if (!skipToElement(x) || !x.isEndElement())   // </FIELD>
                            return xmlFail(QStringLiteral("FIELD 元素不完整"));
                    }
                    if (x.hasError() || !x.isEndElement())
                        return xmlFail(QStringLiteral("FIELDS 元素不完整"));
                } else if (x.name() == QLatin1String("PARAMS")) {
                    x.skipCurrentElement();
                    if (x.hasError())
                        return xmlFail(QString());
                } else {
                    return xmlFail(QStringLiteral("METADATA 中出现 %1").arg(x.name().toString()));
                }
            }
            if (x.hasError() || !x.isEndElement())
                return xmlFail(QStringLiteral("METADATA 元素不完整"));
        } else if (x.name() == QLatin1String("ROWDATA") && haveMeta && !haveRows) {
            haveRows = true;
            const int cols = table.columnCount();
            QList<QVariant> row(cols);
            int rowNo = 0;
            while (skipToElement(x) && x.isStartElement()) {
                if (x.name() != QLatin1String("ROW"))
                    return xmlFail(QStringLiteral("ROWDATA 中出现 %1").arg(x.name().toString()));
                ++rowNo;
                const QXmlStreamAttributes attrs = x.attributes();
                int hint = 0;
                for (const QXmlStreamAttribute &a : attrs) {
                    const QStringView name = a.name();
                    int c = -1;
                    if (hint < cols && attrNames[hint] == name) {
                        c = hint;
                    } else {
                        for (int k = 0; k < cols; ++k) {
                            if (attrNames[k] == name) {
                                c = k;
                                break;
                            }
                        }
                    }
                    if (c < 0)
                        continue;   // bookkeeping attributes such as RowState
                    hint = c + 1;
                    if (!parseXmlValue(table.column(c).type, a.value(), &row[c]))
                        return xmlFail(QStringLiteral("第 %1 条记录的字段 %2 的值 \"%3\" 无效")
                                           .arg(rowNo).arg(table.column(c).name, a.value().left(40).toString()));
                }
                table.appendRawRow(row.data());
                for (QVariant &v : row)
                    v = QVariant();
                if (!skipToElement(x) || !x.isEndElement())   // </ROW>
                    return xmlFail(QStringLiteral("ROW 元素不完整"));
            }
            if (x.hasError() || !x.isEndElement())
                return xmlFail(QStringLiteral("ROWDATA 元素不完整"));
        } else {
            return xmlFail(QStringLiteral("DATAPACKET 中出现 %1").arg(x.name().toString()));
        }
    }
    if (x.hasError() || !x.isEndElement() || x.name() != QLatin1String("DATAPACKET"))
        return xmlFail(QStringLiteral("DATAPACKET 元素不完整"));
    if (!haveMeta || !haveRows)
        return xmlFail(QStringLiteral("缺少 METADATA 或 ROWDATA"));
    // Nothing but whitespace, comments or processing instructions may follow.
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement || (t == QXmlStreamReader::Characters && !x.isWhitespace()))
            return xmlFail(QStringLiteral("DATAPACKET 之后还有内容"));
    }
    if (x.hasError())
        return xmlFail(QString());
    table.first();
    *out = std::move(table);
    return true;
}

// ============================================================================ bytes

namespace {

class ByteWriter {
public:
    explicit ByteWriter(QByteArray &out) : m_out(out) {}
    template<typename T> void put(T v)
    {
        char buf[sizeof(T)];
        qToBigEndian(v, buf);
        m_out.append(buf, sizeof(T));
    }
    void putDouble(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        put<quint64>(bits);
    }
    void putBytes(const QByteArray &b)
    {
        put<quint32>(quint32(b.size()));
        m_out.append(b);
    }

private:
    QByteArray &m_out;
};

// Reads big-endian values. The checked reads refuse to run past the end; the unchecked
// ones serve a row whose fixed-size parts are known to fit (see RowDecoder).
class ByteReader {
public:
    explicit ByteReader(const QByteArray &in) : m_p(in.constData()), m_end(in.constData() + in.size()) {}
    qsizetype remaining() const { return m_end - m_p; }
    template<typename T> bool get(T *v)
    {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        *v = qFromBigEndian<T>(m_p);
        m_p += sizeof(T);
        return true;
    }
    template<typename T> T getUnchecked()
    {
        const T v = qFromBigEndian<T>(m_p);
        m_p += sizeof(T);
        return v;
    }
    template<bool Checked, typename T> bool read(T *v)
    {
        if constexpr (Checked)
            return get(v);
        *v = getUnchecked<T>();
        return true;
    }
    // A 32-bit length and that many bytes, which stay in the packet.
    template<bool Checked> bool getChunk(const char **data, quint32 *size)
    {
        quint32 n;
        if (!read<Checked>(&n) || qsizetype(n) > remaining())
            return false;
        *data = m_p;
        *size = n;
        m_p += n;
        return true;
    }
    bool getUtf8(QString *s)
    {
        const char *data;
        quint32 n;
        if (!getChunk<true>(&data, &n))
            return false;
        *s = QString::fromUtf8(data, qsizetype(n));
        return true;
    }

private:
    const char *m_p;
    const char *m_end;
};

void writeCell(ByteWriter &w, FieldType type, const QVariant &v)
{
    switch (type) {
    case FieldType::String:
    case FieldType::TextBlob: w.putBytes(v.toString().toUtf8()); break;
    case FieldType::SmallInt: w.put<qint16>(qint16(v.toInt())); break;
    case FieldType::Integer: w.put<qint32>(qint32(v.toInt())); break;
    case FieldType::BigInt: w.put<qint64>(v.toLongLong()); break;
    case FieldType::Fixed: w.put<qint64>(v.value<Currency>().raw()); break;
    case FieldType::Double: w.putDouble(v.toDouble()); break;
    case FieldType::Date: w.put<qint64>(v.toDate().toJulianDay()); break;
    case FieldType::Time: w.put<qint32>(v.toTime().msecsSinceStartOfDay()); break;
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        w.put<qint64>(dt.date().toJulianDay());
        w.put<qint32>(dt.time().msecsSinceStartOfDay());
        break;
    }
    case FieldType::BinaryBlob: w.putBytes(v.toByteArray()); break;
    }
}

// Bytes a cell of the type takes besides its flag, counting only the length of a text.
int fixedCellSize(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt: return 2;
    case FieldType::Integer: return 4;
    case FieldType::Time: return 4;
    case FieldType::DateTime: return 12;
    case FieldType::String:
    case FieldType::TextBlob:
    case FieldType::BinaryBlob: return 4;
    case FieldType::BigInt:
    case FieldType::Fixed:
    case FieldType::Double:
    case FieldType::Date: return 8;
    }
    return 0;
}

QVariant prototypeOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::TextBlob: return QString();
    case FieldType::SmallInt:
    case FieldType::Integer: return int(0);
    case FieldType::BigInt: return qlonglong(0);
    case FieldType::Fixed: return QVariant::fromValue(Currency());
    case FieldType::Double: return 0.0;
    case FieldType::Date: return QDate();
    case FieldType::Time: return QTime();
    case FieldType::DateTime: return QDateTime();
    case FieldType::BinaryBlob: return QByteArray();
    }
    return QVariant();
}

// Equal byte runs; rejects most unequal short texts without a library call.
bool sameBytes(const char *a, const char *b, quint32 n)
{
    if (n >= 8) {
        quint64 x, y;
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        if (x != y)
            return false;
        return std::memcmp(a, b, n - 8) == 0;
    }
    for (quint32 i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// UTF-8 to a string of exactly the right size in two short loops. Handles the texts
// lists hold (ASCII and the rest of the BMP); anything else (four-byte sequences,
// malformed bytes, byte-order marks, noncharacters) goes to QString::fromUtf8, which
// then decides. Both give the same string for what this accepts.
QString textFromUtf8(const char *data, quint32 n)
{
    const auto *s = reinterpret_cast<const uchar *>(data);
    qsizetype units = 0;
    for (quint32 i = 0; i < n; ++i)
        units += (s[i] & 0xC0) != 0x80;
    if (units == 0)
        return QString::fromUtf8(data, qsizetype(n));
    QString out(units, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    char16_t *const dEnd = d + units;
    const uchar *const end = s + n;
    while (s < end) {
        const uchar b = *s;
        if (b < 0x80) {
            *d++ = b;
            ++s;
        } else if (b >= 0xC2 && b <= 0xDF && end - s >= 2 && (s[1] & 0xC0) == 0x80) {
            *d++ = char16_t(((b & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if (b >= 0xE0 && b <= 0xEF && end - s >= 3 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
            const char16_t c = char16_t(((b & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFEFF
                || c >= 0xFFFE)
                return QString::fromUtf8(data, qsizetype(n));
            *d++ = c;
            s += 3;
        } else {
            return QString::fromUtf8(data, qsizetype(n));
        }
        if (d > dEnd)   // cannot happen for valid input; guards the counting above
            return QString::fromUtf8(data, qsizetype(n));
    }
    if (d != dEnd)
        return QString::fromUtf8(data, qsizetype(n));
    return out;
}

// Decodes rows straight into the table's storage. A new row starts as a copy of a row
// of prototypes, one value of each column's type (every stored type fits inside the
// variant, so that allocates nothing); each value is then moved into its cell in
// place, with no temporary variants, and a null cell is cleared. A text equal to the
// one last decoded in its column shares that string, as lists repeat names.
// Bounds: while the rest of the packet holds at least the fixed-size parts of the rest
// of the row (flags, numbers, text lengths), those are read without checks. Text bytes
// are always checked; text that leaves too little for the rest of the row switches the
// row to checked reads.
class RowDecoder {
public:
    explicit RowDecoder(const MemTable &table) : m_cols(table.columnCount())
    {
        m_columns.reserve(m_cols);
        for (int c = 0; c < m_cols; ++c) {
            const FieldType type = table.column(c).type;
            m_columns.append(Column{type});
            m_prototypeRow.append(prototypeOf(type));
        }
        // m_fixedTail[c]: fixed-size bytes of columns c.. to the end of a row.
        m_fixedTail.resize(m_cols + 1);
        for (int c = m_cols - 1; c >= 0; --c)
            m_fixedTail[c] = m_fixedTail[c + 1] + 1 + fixedCellSize(m_columns[c].type);
    }

    // Appends row `index` to the table. On failure *badColumn is the 0-based column of
    // a bad value, or -1 when the row ran short of bytes at a flag.
    bool decode(ByteReader &r, quint32 index, MemTable &table, int *badColumn)
    {
        QVariant *row = table.appendRawRowCopy(m_prototypeRow);
        return r.remaining() >= m_fixedTail[0] ? decodeRow<false>(r, index, row, 0, badColumn)
                                               : decodeRow<true>(r, index, row, 0, badColumn);
    }

private:
    struct Column {
        FieldType type;
        // The text last decoded in this column: its bytes in the packet and its row.
        const char *lastText = nullptr;
        quint32 lastTextSize = 0;
        quint32 lastTextRow = 0;
    };

    template<typename T> static void store(QVariant *cell, T &&value)
    {
        cell->setValue(std::forward<T>(value));   // same type, not shared: assigns in place
    }

    template<bool Checked> bool decodeRow(ByteReader &r, quint32 index, QVariant *row, int first, int *badColumn)
    {
        for (int c = first; c < m_cols; ++c) {
            quint8 flag = 0;
            if (!r.read<Checked>(&flag) || flag > 1) {
                *badColumn = -1;
                return false;
            }
            if (flag == 0)
                row[c].clear();
            else if (!decodeCell<Checked>(r, index, row, c)) {
                *badColumn = c;
                return false;
            }
            if constexpr (!Checked) {
                if (r.remaining() < m_fixedTail[c + 1])
                    return decodeRow<true>(r, index, row, c + 1, badColumn);
            }
        }
        return true;
    }

    template<bool Checked> bool decodeCell(ByteReader &r, quint32 index, QVariant *row, int c)
    {
        Column &col = m_columns[c];
        QVariant *cell = row + c;
        switch (col.type) {
        case FieldType::String:
        case FieldType::TextBlob: {
            const char *data;
            quint32 n;
            if (!r.getChunk<Checked>(&data, &n))
                return false;
            if (col.lastText && n == col.lastTextSize && sameBytes(data, col.lastText, n)) {
                // Rows lie one after another in the storage, this row included.
                *cell = row[c - qsizetype(index - col.lastTextRow) * m_cols];
            } else {
                store(cell, textFromUtf8(data, n));
                col.lastText = data;
                col.lastTextSize = n;
                col.lastTextRow = index;
            }
            return true;
        }
        case FieldType::SmallInt: {
            qint16 x;
            if (!r.read<Checked>(&x))
                return false;
            store(cell, int(x));
            return true;
        }
        case FieldType::Integer: {
            qint32 x;
            if (!r.read<Checked>(&x))
                return false;
            store(cell, int(x));
            return true;
        }
        case FieldType::BigInt: {
            qint64 x;
            if (!r.read<Checked>(&x))
                return false;
            store(cell, qlonglong(x));
            return true;
        }
        case FieldType::Fixed: {
            qint64 x;
            if (!r.read<Checked>(&x))
                return false;
            store(cell, Currency::fromRaw(x));
            return true;
        }
        case FieldType::Double: {
            quint64 bits;
            if (!r.read<Checked>(&bits))
                return false;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            store(cell, d);
            return true;
        }
        case FieldType::Date: {
            QDate d;
            if (!readDate<Checked>(r, &d))
                return false;
            store(cell, d);
            return true;
        }
        case FieldType::Time: {
            QTime t;
            if (!readTime<Checked>(r, &t))
                return false;
            store(cell, t);
            return true;
        }
        case FieldType::DateTime: {
            QDate d;
            QTime t;
            if (!readDate<Checked>(r, &d) || !readTime<Checked>(r, &t))
                return false;
            store(cell, wallClock(d, t));
            return true;
        }
        case FieldType::BinaryBlob: {
            const char *data;
            quint32 n;
            if (!r.getChunk<Checked>(&data, &n))
                return false;
            store(cell, QByteArray(data, qsizetype(n)));
            return true;
        }
        }
        return false;
    }

    template<bool Checked> static bool readTime(ByteReader &r, QTime *t)
    {
        qint32 ms;
        if (!r.read<Checked>(&ms) || ms < 0 || ms >= 86400000)
            return false;
        *t = QTime::fromMSecsSinceStartOfDay(ms);
        return true;
    }

    // Dates the database can hold (isStorableDate()), as a range of julian days that
    // costs no calendar arithmetic.
    template<bool Checked> static bool readDate(ByteReader &r, QDate *d)
    {
        static const qint64 first = QDate(1, 1, 1).toJulianDay();
        static const qint64 last = QDate(9999, 12, 31).toJulianDay();
        qint64 jd;
        if (!r.read<Checked>(&jd) || jd < first || jd > last)
            return false;
        *d = QDate::fromJulianDay(jd);
        return true;
    }

    const int m_cols;
    QList<Column> m_columns;
    QList<QVariant> m_prototypeRow;
    QList<qsizetype> m_fixedTail;
};

} // namespace

QByteArray toBytes(const MemTable &table)
{
    QByteArray out;
    const int cols = table.columnCount();
    const int rows = table.rowCount();
    out.reserve(64 + cols * 32 + qsizetype(rows) * cols * 10);
    ByteWriter w(out);
    w.put<quint32>(ByteMagic);
    w.put<quint16>(ByteVersion);
    w.put<quint32>(quint32(cols));
    for (int c = 0; c < cols; ++c) {
        const MemColumn &col = table.column(c);
        w.putBytes(col.name.toUtf8());
        w.put<quint8>(quint8(col.type));
        w.put<qint32>(col.size);
        w.put<qint32>(col.decimals);
    }
    w.put<quint32>(quint32(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QVariant &v = table.value(r, c);
            if (!v.isValid()) {
                w.put<quint8>(0);
                continue;
            }
            w.put<quint8>(1);
            writeCell(w, table.column(c).type, v);
        }
    }
    return out;
}

bool fromBytes(const QByteArray &bytes, MemTable *out, QString *error)
{
    ByteReader r(bytes);
    quint32 magic = 0;
    quint16 version = 0;
    if (!r.get(&magic) || magic != ByteMagic)
        return fail(error, QStringLiteral("不是数据包"));
    if (!r.get(&version) || version != ByteVersion)
        return fail(error, QStringLiteral("版本 %1 不受支持").arg(version));
    quint32 cols = 0;
    // A column takes at least 13 bytes; a larger count cannot be honest.
    if (!r.get(&cols) || qsizetype(cols) * 13 > r.remaining())
        return fail(error, QStringLiteral("列数无效"));
    MemTable table;
    for (quint32 c = 0; c < cols; ++c) {
        QString name;
        quint8 type = 0;
        qint32 size = 0, decimals = 0;
        if (!r.getUtf8(&name) || !r.get(&type) || !r.get(&size) || !r.get(&decimals))
            return fail(error, QStringLiteral("第 %1 列的定义不完整").arg(c + 1));
        if (type >= FieldTypeCount || size < 0 || decimals < 0 || decimals > Currency::MaxDecimals)
            return fail(error, QStringLiteral("第 %1 列的类型无效").arg(c + 1));
        table.addColumn(name, FieldType(type), size, decimals);
    }
    quint32 rows = 0;
    // Every cell takes at least its flag byte.
    if (!r.get(&rows) || (cols > 0 && qsizetype(rows) * cols > r.remaining())
        || (cols == 0 && rows != 0) || rows > quint32(std::numeric_limits<int>::max()))
        return fail(error, QStringLiteral("记录数无效"));
    table.reserveRows(int(rows));
    RowDecoder decoder(table);
    for (quint32 i = 0; i < rows; ++i) {
        int badColumn = -1;
        if (!decoder.decode(r, i, table, &badColumn)) {
            if (badColumn < 0)
                return fail(error, QStringLiteral("第 %1 条记录不完整").arg(i + 1));
            return fail(error, QStringLiteral("第 %1 条记录第 %2 列的值无效").arg(i + 1).arg(badColumn + 1));
        }
    }
    if (r.remaining() != 0)
        return fail(error, QStringLiteral("数据包末尾有多余的字节"));
    table.first();
    *out = std::move(table);
    return true;
}

bool fromVariant(const QVariant &packet, MemTable *out, QString *error)
{
    if (packet.typeId() == QMetaType::QByteArray)
        return fromBytes(packet.toByteArray(), out, error);
    if (packet.typeId() == QMetaType::QString)
        return fromXml(packet.toString(), out, error);
    return fail(error, QStringLiteral("不是数据包"));
}

bool appendPacket(MemTable &table, const QVariant &packet, QString *error)
{
    MemTable more;
    if (!fromVariant(packet, &more, error))
        return false;
    return table.appendTable(more, error);
}

} // namespace DataPacket

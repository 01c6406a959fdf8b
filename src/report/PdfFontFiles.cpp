#include "PdfFontFiles.h"
#include "PdfFonts.h"

#include <QFile>
#include <QRegularExpression>

namespace report {

namespace {

// A font program larger than this is not one we wrote.
constexpr qint64 MaxFontProgram = qint64(256) << 20;

// The cross-reference table and trailer of a PDF with one classic xref section.
struct Xref {
    QMap<int, qint64> offsets;     // object number -> offset of "n 0 obj"
    qint64 at = -1;                // offset of "xref"
    QByteArray size, root, info;   // trailer entries as written
    bool valid() const { return at >= 0 && !size.isEmpty() && !root.isEmpty(); }
};

QByteArray captured(const QByteArray &text, const char *pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

Xref readXref(const QByteArray &pdf)
{
    Xref x;
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return x;
    bool ok = false;
    const qint64 at = pdf.mid(start + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || at < 0 || at >= start || pdf.mid(at, 4) != "xref")
        return x;
    qint64 pos = at + 4;
    static const QRegularExpression section(QStringLiteral("^\\s*(\\d+) (\\d+)\\s"));
    for (;;) {
        const QRegularExpressionMatch m = section.match(QString::fromLatin1(pdf.mid(pos, 40)));
        if (!m.hasMatch())
            break;
        const int first = m.captured(1).toInt();
        const int count = m.captured(2).toInt();
        pos += m.capturedLength(0);
        while (pos < pdf.size() && (pdf[pos] == ' ' || pdf[pos] == '\r' || pdf[pos] == '\n'))
            ++pos;
        if (count < 0 || pos + qint64(count) * 20 > start)
            return x;
        for (int i = 0; i < count; ++i, pos += 20) {
            const QByteArray entry = pdf.mid(pos, 18);   // "oooooooooo ggggg n"
            if (entry.at(17) == 'n' && entry.mid(11, 5) == "00000")
                x.offsets.insert(first + i, entry.left(10).toLongLong());
        }
    }
    const QByteArray trailer = pdf.mid(pos, start - pos);
    if (!trailer.trimmed().startsWith("trailer") || trailer.contains("/Prev") || trailer.contains("/Encrypt"))
        return x;
    x.size = captured(trailer, "/Size\\s+(\\d+)");
    x.root = captured(trailer, "/Root\\s+(\\d+\\s+\\d+\\s+R)");
    x.info = captured(trailer, "/Info\\s+(\\d+\\s+\\d+\\s+R)");
    x.at = at;
    return x;
}

// The dictionary of object n up to its stream or end, and where its stream's
// bytes begin (-1: none).
struct Object {
    QByteArray dict;
    qint64 stream = -1;
};

Object objectAt(const QByteArray &pdf, const Xref &x, int n)
{
    const qint64 at = x.offsets.value(n, -1);
    const QByteArray head = QByteArray::number(n) + " 0 obj";
    if (at < 0 || at >= x.at || !pdf.mid(at, head.size()).startsWith(head))
        return {};
    const QByteArray text = pdf.mid(at + head.size(), 4096);
    const qsizetype end = text.indexOf("endobj"), stream = text.indexOf("stream");
    Object o;
    if (stream >= 0 && (end < 0 || stream < end)) {
        o.dict = text.left(stream);
        qint64 data = at + head.size() + stream + 6;
        if (pdf.mid(data, 2) == "\r\n")
            data += 2;
        else if (pdf.mid(data, 1) == "\n")
            ++data;
        o.stream = data;
    } else {
        o.dict = end >= 0 ? text.left(end) : QByteArray();
    }
    return o;
}

// A stream's length: a number or a reference to an object holding one.
qint64 streamLength(const QByteArray &pdf, const Xref &x, const QByteArray &dict)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/Length\\s+(\\d+)(\\s+0\\s+R)?")).match(QString::fromLatin1(dict));
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    qint64 n = m.captured(1).toLongLong(&ok);
    if (ok && m.hasCaptured(2) && !m.captured(2).isEmpty())
        n = objectAt(pdf, x, int(n)).dict.trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

QByteArray fontProgram(const QByteArray &pdf, const Xref &x, int n)
{
    const Object o = objectAt(pdf, x, n);
    const qint64 length = streamLength(pdf, x, o.dict);
    if (o.stream < 0 || length < 0 || o.stream + length > x.at)
        return {};
    const QByteArray data = pdf.mid(o.stream, length);
    if (!o.dict.contains("/Filter"))
        return data;
    bool ok = false;
    const qint64 size = captured(o.dict, "/Length1\\s+(\\d+)").toLongLong(&ok);
    if (!o.dict.contains("/FlateDecode") || o.dict.contains("/DecodeParms") || !ok || size <= 0
        || size > MaxFontProgram)
        return {};
    // qUncompress wants the expected size in front, as qCompress writes it.
    QByteArray z(4, '\0');
    for (int k = 0; k < 4; ++k)
        z[k] = char(size >> (24 - 8 * k) & 0xff);
    const QByteArray font = qUncompress(z + data);
    return font.size() == size ? font : QByteArray();
}

}   // namespace

QMap<int, QByteArray> embeddedTrueTypeFonts(const QByteArray &pdf)
{
    QMap<int, QByteArray> fonts;
    const Xref x = readXref(pdf);
    if (!x.valid())
        return fonts;
    static const QRegularExpression fontFile(QStringLiteral("/FontFile2\\s+(\\d+)\\s+0\\s+R"));
    for (auto it = x.offsets.cbegin(); it != x.offsets.cend(); ++it) {
        const Object o = objectAt(pdf, x, it.key());
        if (o.stream >= 0 || !o.dict.contains("/FontDescriptor"))
            continue;
        const QRegularExpressionMatch m = fontFile.match(QString::fromLatin1(o.dict));
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        const QByteArray font = fontProgram(pdf, x, n);
        if (font.isEmpty())
            return {};   // a font we cannot read: leave the whole file alone
        fonts.insert(n, font);
    }
    return fonts;
}

QByteArray withFontPrograms(const QByteArray &pdf, const QMap<int, QByteArray> &fonts)
{
    const Xref x = readXref(pdf);
    if (!x.valid())
        return {};
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    QMap<int, qint64> at;
    for (auto it = fonts.cbegin(); it != fonts.cend(); ++it) {
        const QByteArray z = qCompress(it.value()).mid(4);   // a zlib stream, as FlateDecode reads it
        at.insert(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n<<\n/Length1 " + QByteArray::number(it.value().size())
            + "\n/Length " + QByteArray::number(z.size()) + "\n/Filter /FlateDecode\n>>\nstream\n" + z
            + "\nendstream\nendobj\n";
    }
    const qint64 xrefAt = out.size();
    out += "xref\n";
    for (auto it = at.cbegin(); it != at.cend(); ++it)
        out += QByteArray::number(it.key()) + " 1\n" + QByteArray::number(it.value()).rightJustified(10, '0')
            + " 00000 n \n";
    out += "trailer\n<<\n/Size " + x.size + "\n/Root " + x.root + "\n";
    if (!x.info.isEmpty())
        out += "/Info " + x.info + "\n";
    out += "/Prev " + QByteArray::number(x.at) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

bool fontsWithoutPostScriptNames(const QString &path, QString *error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取 %1").arg(path);
        return false;
    }
    const QByteArray pdf = in.readAll();
    in.close();
    QMap<int, QByteArray> fonts = embeddedTrueTypeFonts(pdf);
    for (auto it = fonts.begin(); it != fonts.end();) {
        const QByteArray unnamed = withoutPostScriptName(it.value());
        if (unnamed == it.value())
            it = fonts.erase(it);
        else
            *it++ = unnamed;
    }
    if (fonts.isEmpty())
        return true;
    // The update goes after the bytes that are there: nothing is rewritten.
    const QByteArray update = withFontPrograms(pdf, fonts).mid(pdf.size());
    QFile out(path);
    if (update.isEmpty() || !out.open(QIODevice::Append) || out.write(update) != update.size() || !out.flush()) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    return true;
}

}   // namespace report

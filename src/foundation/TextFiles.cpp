#include "TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace {

// Owns one iconv descriptor.
class Iconv {
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as possible. Returns 0 when all input was used, otherwise
    // the errno that stopped it (EILSEQ, EINVAL); the input pointer then stands at
    // the offending bytes.
    int convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        while (inLeft > 0) {
            const qsizetype used = out.size();
            out.resize(used + qsizetype(inLeft) * 4 + 16);
            char *dst = out.data() + used;
            size_t outLeft = size_t(out.size() - used);
            char *src = const_cast<char *>(in);
            const size_t r = iconv(m_cd, &src, &inLeft, &dst, &outLeft);
            const int err = errno;
            in = src;
            out.resize(out.size() - qsizetype(outLeft));
            if (r != size_t(-1))
                continue;
            if (err != E2BIG)
                return err;
        }
        return 0;
    }

private:
    iconv_t m_cd;
};

QString decodeGb18030(const QByteArray &bytes)
{
    Iconv cd("UTF-8", "GB18030");
    if (!cd.valid())
        return QString::fromLatin1(bytes);
    QByteArray utf8;
    const char *in = bytes.constData();
    size_t left = size_t(bytes.size());
    static const QByteArray replacement = QString(QChar::ReplacementCharacter).toUtf8();
    while (left > 0) {
        if (cd.convert(in, left, utf8) == 0)
            break;
        // Not GB18030 either (or cut off at the end): mark it and go on with the next byte.
        utf8 += replacement;
        ++in;
        --left;
        cd.reset();
    }
    return QString::fromUtf8(utf8);
}

// Length of the UTF-8 sequence that starts with the given byte (1 for stray bytes).
int utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QString readTextFile(const QString &path, bool *exists)
{
    QFile file(path);
    const bool there = QFileInfo::exists(path);
    if (exists)
        *exists = there;
    if (!there || !file.open(QIODevice::ReadOnly))
        return {};
    return decodeTextBytes(file.readAll());
}

QString decodeTextBytes(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeGb18030(bytes);
}

QStringList splitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

bool writeTextFile(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray toGbk(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    Iconv cd("CP936", "UTF-8");
    if (!cd.valid())
        return utf8;
    QByteArray out;
    const char *in = utf8.constData();
    size_t left = size_t(utf8.size());
    while (left > 0) {
        if (cd.convert(in, left, out) == 0)
            break;
        // One character GBK has no code for: "?" in its place, as the platform does.
        out += '?';
        const size_t skip = qMin(size_t(utf8SequenceLength(uchar(*in))), left);
        in += skip;
        left -= skip;
        cd.reset();
    }
    return out;
}

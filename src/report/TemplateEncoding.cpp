#include "TemplateEncoding.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace report {

namespace {

// The encoding a byte order mark or the zero bytes around the first '<' give.
QString unicodeForm(const QByteArray &b)
{
    auto starts = [&](std::initializer_list<unsigned char> sig) {
        if (b.size() < qsizetype(sig.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : sig)
            if (static_cast<unsigned char>(b.at(i++)) != c)
                return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        return QStringLiteral("UTF-8");
    if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00}))
        return QStringLiteral("UTF-32LE");
    if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C}))
        return QStringLiteral("UTF-32BE");
    if (starts({0xFF, 0xFE}) || starts({0x3C, 0x00}))
        return QStringLiteral("UTF-16LE");
    if (starts({0xFE, 0xFF}) || starts({0x00, 0x3C}))
        return QStringLiteral("UTF-16BE");
    return {};
}

// The encoding named in an XML declaration written in ASCII.
QString declaredEncoding(const QByteArray &b)
{
    if (!b.startsWith("<?xml"))
        return {};
    const qsizetype end = b.indexOf("?>");
    if (end < 0 || end > 1000)
        return {};
    static const QRegularExpression re(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(b.left(end)));
    return m.hasMatch() ? m.captured(2).trimmed() : QString();
}

bool isUtf8(const QString &name)
{
    return name.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

// Code pages that keep ASCII as it is and never use a line feed inside a
// character, so the markup reads the same and errors can be found by line.
bool isLegacyCodePage(const QString &name)
{
    static const QRegularExpression re(
        QStringLiteral("^(us-ascii|ascii|iso-8859-([1-9]|1[0-6])|latin-?1|(windows-|cp)(874|125[0-8]|932|936|949|950)"
                       "|gb2312|gbk|gb18030|big5|big5-hkscs|shift[_-]jis|sjis|euc-jp|euc-kr|koi8-[ru])$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

bool decodeStrictly(const QByteArray &bytes, const QString &encoding, QString *text)
{
    QStringDecoder dec(encoding.toLatin1().constData());
    if (!dec.isValid())
        return false;
    *text = dec.decode(bytes);
    return !dec.hasError();
}

// The first line (from 1) that does not decode, or 0 when none can be named.
int firstBadLine(const QByteArray &bytes, const QString &encoding)
{
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString ignored;
        if (!decodeStrictly(lines[i], encoding, &ignored))
            return int(i + 1);
    }
    return 0;
}

// The line (from 1) of the first half of a surrogate pair that stands alone, 0
// when there is none. The XML reader lets these through, but nothing can write
// them: a file holding one would not save.
int loneSurrogateLine(const QString &text)
{
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n'))
            ++line;
        else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return line;
    }
    return 0;
}

}  // namespace

bool decodeTemplateBytes(const QByteArray &bytes, QString *text, QString *error, QString *note)
{
    const QString declared = declaredEncoding(bytes);
    QString encoding = unicodeForm(bytes);
    const bool asciiCompatible = encoding.isEmpty() || encoding == QLatin1String("UTF-8");
    if (asciiCompatible && !declared.isEmpty()) {
        if (declared.startsWith(QLatin1String("utf-16"), Qt::CaseInsensitive)
            || declared.startsWith(QLatin1String("utf-32"), Qt::CaseInsensitive)
            || declared.compare(QLatin1String("ucs-2"), Qt::CaseInsensitive) == 0) {
            *error = QStringLiteral("第 1 行：模板声明的编码是 %1，但文件内容不是这种编码").arg(declared);
            return false;
        }
        if (encoding.isEmpty() && !isUtf8(declared)) {
            if (!isLegacyCodePage(declared)) {
                *error = QStringLiteral("第 1 行：模板的编码 %1 不受支持，请以 UTF-8 保存模板").arg(declared);
                return false;
            }
            encoding = declared;
        }
    }
    const bool utf8Assumed = encoding.isEmpty();
    if (encoding.isEmpty())
        encoding = QStringLiteral("UTF-8");
    if (utf8Assumed && !decodeStrictly(bytes, encoding, text)
        && decodeStrictly(bytes, QStringLiteral("GB18030"), text)) {
        if (note)
            *note = (declared.isEmpty() ? QStringLiteral("模板没有声明编码，内容也不是 UTF-8")
                                        : QStringLiteral("模板声明的编码 %1 与内容不符").arg(declared))
                + QStringLiteral("，已按 GB18030（GBK）读取；保存时改为 UTF-8");
        encoding = QStringLiteral("GB18030");
    } else if (!decodeStrictly(bytes, encoding, text)) {
        if (!QStringDecoder(encoding.toLatin1().constData()).isValid()) {
            *error = QStringLiteral("第 1 行：模板的编码 %1 不受支持，请以 UTF-8 保存模板").arg(encoding);
            return false;
        }
        const int line = asciiCompatible ? firstBadLine(bytes, encoding) : 0;
        *error = (line > 0 ? QStringLiteral("第 %1 行：").arg(line) : QString())
               + QStringLiteral("模板不是有效的 %1 文本").arg(encoding);
        return false;
    }
    if (const int line = loneSurrogateLine(*text)) {
        *error = QStringLiteral("第 %1 行：模板不是有效的 %2 文本（有不成对的代理项）").arg(line).arg(encoding);
        return false;
    }
    return true;
}

}  // namespace report

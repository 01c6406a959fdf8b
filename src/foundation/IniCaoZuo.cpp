#include "IniCaoZuo.h"

#include "FileCache.h"
#include "My_WenBenCuLi.h"
#include "TextFiles.h"

namespace {

// One line of a settings file, as the profile functions see it.
struct IniLine {
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    QString name;   // section name or key, trimmed
    QString value;  // key value, trimmed and unquoted
};

IniLine parseLine(const QString &raw)
{
    IniLine line;
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.startsWith(u';'))
        return line;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) {
            line.kind = IniLine::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return line;
    line.kind = IniLine::Key;
    line.name = text.left(eq).trimmed();
    QString value = text.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first header line of the section, or -1.
qsizetype findSection(const QStringList &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const IniLine l = parseLine(lines.at(i));
        if (l.kind == IniLine::Section && sameName(l.name, section))
            return i;
    }
    return -1;
}

// One past the last line belonging to the section that starts at header.
qsizetype sectionEnd(const QStringList &lines, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < lines.size() && parseLine(lines.at(i)).kind != IniLine::Section)
        ++i;
    return i;
}

bool parseInt(const QString &text, int &out)
{
    bool ok = false;
    if (text.size() > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X')) {
        const QString digits = text.mid(2);
        if (digits.size() > 8)
            return false;
        for (QChar c : digits) {
            if (!(c >= u'0' && c <= u'9') && !QStringLiteral("abcdefABCDEF").contains(c))
                return false;
        }
        const uint v = digits.toUInt(&ok, 16);
        if (!ok)
            return false;
        out = int(v);
        return true;
    }
    const int v = text.toInt(&ok, 10);
    if (!ok)
        return false;
    out = v;
    return true;
}

} // namespace

namespace {

std::shared_ptr<const IniDocument::Content> parseIni(const QByteArray &bytes, bool exists)
{
    auto content = std::make_shared<IniDocument::Content>();
    content->exists = exists;
    const QStringList lines = splitTextLines(decodeTextBytes(bytes));
    IniDocument::Section *current = nullptr;  // null outside a section and inside a repeated one
    for (const QString &raw : lines) {
        const IniLine l = parseLine(raw);
        if (l.kind == IniLine::Section) {
            const QString folded = l.name.toCaseFolded();
            if (content->index.contains(folded)) {
                current = nullptr;
            } else {
                content->index.insert(folded, content->sections.size());
                content->sections.append(IniDocument::Section{l.name, {}, {}});
                current = &content->sections.last();
            }
        } else if (l.kind == IniLine::Key && current) {
            const QString folded = l.name.toCaseFolded();
            if (!current->index.contains(folded)) {
                current->index.insert(folded, current->pairs.size());
                current->pairs.append({l.name, l.value});
            }
        }
    }
    return content;
}

ParsedFileCache<IniDocument::Content> &iniCache()
{
    static ParsedFileCache<IniDocument::Content> cache(parseIni);
    return cache;
}

} // namespace

IniDocument::IniDocument(const QString &fileName) : m_content(iniCache().get(fileName)) {}

const IniDocument::Section *IniDocument::find(const QString &name) const
{
    const auto it = m_content->index.constFind(name.toCaseFolded());
    return it == m_content->index.constEnd() ? nullptr : &m_content->sections.at(*it);
}

QString IniDocument::readStr(const QString &key, const QString &section, const QString &def, bool *found) const
{
    if (found)
        *found = false;
    const Section *s = find(section);
    if (!s)
        return def;
    const auto it = s->index.constFind(key.toCaseFolded());
    if (it == s->index.constEnd())
        return def;
    if (found)
        *found = true;
    return s->pairs.at(*it).second;
}

int IniDocument::readInt(const QString &key, const QString &section, int def) const
{
    bool found = false;
    const QString text = readStr(key, section, QString(), &found);
    int value = 0;
    return found && parseInt(text, value) ? value : def;
}

bool IniDocument::readBool(const QString &key, const QString &section, bool def) const
{
    return readInt(key, section, def ? 1 : 0) != 0;
}

void IniDocument::readStrArr(const QString &key, const QString &section, TStrArr_kv &out,
                             const TStrArr_kv &def) const
{
    out = def;
    const QString joined = def.join(u',');
    const QString value = readStr(key, section, joined).trimmed();
    if (value != joined)
        SplitStr(value, QStringLiteral(","), out);
}

QStringList IniDocument::sections() const
{
    QStringList names;
    for (const Section &s : m_content->sections)
        names << s.name;
    return names;
}

QList<QPair<QString, QString>> IniDocument::section(const QString &name) const
{
    const Section *s = find(name);
    return s ? s->pairs : QList<QPair<QString, QString>>();
}

QString IniReadStr(const QString &key, const QString &section, const QString &fileName, const QString &def)
{
    return IniDocument(fileName).readStr(key, section, def);
}

int IniReadInt(const QString &key, const QString &section, const QString &fileName, int def)
{
    return IniDocument(fileName).readInt(key, section, def);
}

bool IniReadBool(const QString &key, const QString &section, const QString &fileName, bool def)
{
    return IniDocument(fileName).readBool(key, section, def);
}

void IniReadStrArr(const QString &key, const QString &section, const QString &fileName, TStrArr_kv &out,
                   const TStrArr_kv &def)
{
    IniDocument(fileName).readStrArr(key, section, out, def);
}

bool IniWriteStr(const QString &key, const QString &section, const QString &value, const QString &fileName)
{
    QString flat = value;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(u'\r', u' ');
    flat.replace(u'\n', u' ');

    QStringList lines = splitTextLines(readTextFile(fileName));
    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        lines << QStringLiteral("[%1]").arg(section) << key + u'=' + flat;
        return writeTextFile(fileName, lines);
    }
    const qsizetype end = sectionEnd(lines, header);
    qsizetype lastContent = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        const IniLine l = parseLine(lines.at(i));
        if (l.kind == IniLine::Key && sameName(l.name, key)) {
            // Keep the key as the file spells it.
            const QString stored = lines.at(i).left(lines.at(i).indexOf(u'=')).trimmed();
            lines[i] = stored + u'=' + flat;
            return writeTextFile(fileName, lines);
        }
        if (!lines.at(i).trimmed().isEmpty())
            lastContent = i;
    }
    lines.insert(lastContent + 1, key + u'=' + flat);
    return writeTextFile(fileName, lines);
}

bool IniWriteInt(const QString &key, const QString &section, int value, const QString &fileName)
{
    return IniWriteStr(key, section, QString::number(value), fileName);
}

bool IniWriteBool(const QString &key, const QString &section, bool value, const QString &fileName)
{
    return IniWriteStr(key, section, value ? QStringLiteral("1") : QStringLiteral("0"), fileName);
}

QStringList IniReadSections(const QString &fileName)
{
    return IniDocument(fileName).sections();
}

QList<QPair<QString, QString>> IniReadSection(const QString &section, const QString &fileName)
{
    return IniDocument(fileName).section(section);
}

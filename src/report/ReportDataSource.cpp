#include "ReportDataSource.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace report {

int ReportDataSource::fieldIndex(const QString &aliasOrName) const
{
    const int n = fieldCount();
    for (int i = 0; i < n; ++i)
        if (fieldAlias(i).compare(aliasOrName, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < n; ++i)
        if (fieldName(i).compare(aliasOrName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

MemoryDataSet::MemoryDataSet(QString userName, QStringList fields)
    : m_userName(std::move(userName)), m_fields(std::move(fields))
{
}

QString MemoryDataSet::fieldAlias(int field) const
{
    const QString alias = m_aliases.value(field);
    return alias.isEmpty() ? fieldName(field) : alias;
}

QVariant MemoryDataSet::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(field);
}

void MemoryDataSet::setAlias(const QString &field, const QString &alias)
{
    const int i = m_fields.indexOf(field);
    if (i < 0)
        return;
    while (m_aliases.size() < m_fields.size())
        m_aliases << QString();
    m_aliases[i] = alias;
}

void MemoryDataSet::setAliases(const QStringList &lines)
{
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            setAlias(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

namespace {

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        if (gb.isValid())
            text = gb.decode(bytes);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// One record of CSV at pos; quoted fields may hold commas, quotes ("") and line ends.
QStringList csvRecord(const QString &text, qsizetype &pos)
{
    QStringList fields;
    QString cur;
    bool quoted = false;
    const qsizetype n = text.size();
    while (pos < n) {
        QChar c = text.at(pos++);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (pos < n && text.at(pos) == QLatin1Char('"')) {
                    cur += c;
                    ++pos;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << cur;
            cur.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && pos < n && text.at(pos) == QLatin1Char('\n'))
                ++pos;
            break;
        } else {
            cur += c;
        }
    }
    fields << cur;
    return fields;
}

QVariant packetValue(const QString &type, const QString &text)
{
    if (type == QLatin1String("i1") || type == QLatin1String("i2") || type == QLatin1String("i4")
        || type == QLatin1String("i8") || type == QLatin1String("ui1") || type == QLatin1String("ui2")
        || type == QLatin1String("ui4"))
        return text.toLongLong();
    if (type == QLatin1String("r8") || type == QLatin1String("fixed") || type == QLatin1String("fixedFMT"))
        return text.toDouble();
    if (type == QLatin1String("boolean"))
        return text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    if (type == QLatin1String("date"))
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (type == QLatin1String("dateTime") || type == QLatin1String("SQLdateTime")) {
        QDateTime dt = QDateTime::fromString(text.left(17), QStringLiteral("yyyyMMddTHH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd")), QTime(0, 0));
        return dt;
    }
    return text;
}

}  // namespace

bool MemoryDataSet::loadCsv(MemoryDataSet &into, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开 %1：%2").arg(path, f.errorString());
        return false;
    }
    const QString text = decodeText(f.readAll());
    qsizetype pos = 0;
    QStringList header = csvRecord(text, pos);
    if (header.isEmpty() || header.first().trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("%1：第一行没有字段名").arg(path);
        return false;
    }
    for (QString &h : header)
        h = h.trimmed();
    into.setFields(header);
    into.clearRows();
    while (pos < text.size()) {
        QStringList rec = csvRecord(text, pos);
        if (rec.size() == 1 && rec.first().isEmpty())
            continue;
        QVariantList row;
        for (int i = 0; i < header.size(); ++i)
            row << rec.value(i);
        into.appendRow(row);
    }
    return true;
}

bool MemoryDataSet::loadDataPacket(MemoryDataSet &into, const QByteArray &xml, QString *error)
{
    QXmlStreamReader x(xml);
    QStringList fields;
    QStringList types;
    into.clearRows();
    bool sawPacket = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"DATAPACKET")
            sawPacket = true;
        else if (x.name() == u"FIELD") {
            fields << x.attributes().value(QStringLiteral("attrname")).toString();
            types << x.attributes().value(QStringLiteral("fieldtype")).toString();
        } else if (x.name() == u"ROW") {
            const auto a = x.attributes();
            QVariantList row;
            for (int i = 0; i < fields.size(); ++i)
                row << (a.hasAttribute(fields[i]) ? packetValue(types[i], a.value(fields[i]).toString()) : QVariant());
            into.appendRow(row);
        }
    }
    if (x.hasError() || !sawPacket) {
        if (error)
            *error = x.hasError() ? QStringLiteral("数据包第 %1 行：%2").arg(x.lineNumber()).arg(x.errorString())
                                  : QStringLiteral("不是数据包（缺少 DATAPACKET）");
        return false;
    }
    into.setFields(fields);
    return true;
}

bool MemoryDataSet::loadFile(MemoryDataSet &into, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开 %1：%2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.trimmed().startsWith('<'))
        return loadDataPacket(into, bytes, error);
    f.close();
    return loadCsv(into, path, error);
}

}  // namespace report

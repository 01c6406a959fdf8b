#include "MemTableDataSet.h"

#include "Currency.h"

QString MemTableDataSet::fieldName(int field) const
{
    return field >= 0 && field < m_table.columnCount() ? m_table.column(field).name : QString();
}

QString MemTableDataSet::fieldAlias(int field) const
{
    const QString name = fieldName(field);
    return m_alias.value(name.toUpper(), name);
}

QVariant MemTableDataSet::value(int row, int field) const
{
    if (row < 0 || row >= m_table.rowCount() || field < 0 || field >= m_table.columnCount())
        return {};
    return engineValue(m_table.value(row, field));
}

QVariant MemTableDataSet::engineValue(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toDouble();
    return v;
}

void MemTableDataSet::setAliases(const QStringList &lines)
{
    m_aliasLines = lines;
    m_alias.clear();
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            m_alias.insert(line.left(eq).trimmed().toUpper(), line.mid(eq + 1));
    }
}

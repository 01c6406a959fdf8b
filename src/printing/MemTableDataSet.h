#pragma once
// An in-memory table as a data set of the report engine: a user name, the table's
// fields with aliases ("field=alias" lines), its rows. Exact amounts reach the
// engine as numbers it can sum and format.
#include "MemTable.h"
#include "ReportDataSource.h"

#include <QHash>
#include <QStringList>

class MemTableDataSet : public report::ReportDataSource {
public:
    explicit MemTableDataSet(QString userName = {}) : m_userName(std::move(userName)) {}

    QString userName() const override { return m_userName; }
    int fieldCount() const override { return m_table.columnCount(); }
    QString fieldName(int field) const override;
    QString fieldAlias(int field) const override;
    int rowCount() const override { return m_table.rowCount(); }
    QVariant value(int row, int field) const override;

    void setUserName(const QString &name) { m_userName = name; }
    void setTable(const MemTable &table) { m_table = table; }
    const MemTable &table() const { return m_table; }
    MemTable &table() { return m_table; }
    // Replaces the aliases; fields without a line keep their name.
    void setAliases(const QStringList &lines);
    QStringList aliases() const { return m_aliasLines; }
    // A cell as the engine takes it: exact amounts as numbers.
    static QVariant engineValue(const QVariant &cell);

private:
    QString m_userName;
    MemTable m_table;
    QStringList m_aliasLines;
    QHash<QString, QString> m_alias;   // field name in upper case -> alias
};

#pragma once
// What the engine reads data through: a named table of rows with fields that
// templates address by alias or by field name. The printing layer adapts the
// program's in-memory tables to it; MemoryDataSet serves tools and tests.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // The name templates use for the data set ("主表", "从表", ...).
    virtual QString userName() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    // The field's alias; the field name when it has none.
    virtual QString fieldAlias(int field) const { return fieldName(field); }
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // Index of the field with this alias or, failing that, this name (case
    // ignored); -1 when there is none.
    int fieldIndex(const QString &aliasOrName) const;
};

class MemoryDataSet : public ReportDataSource {
public:
    explicit MemoryDataSet(QString userName = {}, QStringList fields = {});

    QString userName() const override { return m_userName; }
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields.value(field); }
    QString fieldAlias(int field) const override;
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;

    void setUserName(const QString &name) { m_userName = name; }
    void setFields(const QStringList &fields) { m_fields = fields; }
    // Lines of "field=alias"; fields without a line keep their name.
    void setAliases(const QStringList &lines);
    void setAlias(const QString &field, const QString &alias);
    void appendRow(const QVariantList &values) { m_rows << values; }
    void clearRows() { m_rows.clear(); }

    // A CSV file in UTF-8: first line field names, values as texts.
    static bool loadCsv(MemoryDataSet &into, const QString &path, QString *error);
    // A client-dataset XML data packet (DATAPACKET/METADATA/ROWDATA).
    static bool loadDataPacket(MemoryDataSet &into, const QByteArray &xml, QString *error);
    // By content: a packet when it starts with '<', CSV otherwise.
    static bool loadFile(MemoryDataSet &into, const QString &path, QString *error);

private:
    QString m_userName;
    QStringList m_fields;
    QStringList m_aliases;
    QList<QVariantList> m_rows;
};

}  // namespace report

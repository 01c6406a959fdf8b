#pragma once
// A table model over an in-memory table. It reads the table's cells directly; the
// table itself is shared with whoever set it (copy-on-write), so handing a table to
// the model costs nothing. Edits through the model go into the model's copy.
#include "MemTable.h"

#include <QAbstractTableModel>

class MemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemTableModel(QObject *parent = nullptr);

    void setTable(const MemTable &table);
    const MemTable &table() const { return m_table; }
    // For edits made directly on the table: call refresh() afterwards.
    MemTable &table() { return m_table; }
    void refresh();

    // Display text of a stored value: Fixed in its shortest exact form, dates ISO,
    // timestamps "yyyy-MM-dd hh:mm:ss", binary blobs as "(BLOB)".
    static QString displayText(const QVariant &value, FieldType type);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    MemTable m_table;
};

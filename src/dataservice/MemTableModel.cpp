#include "MemTableModel.h"

MemTableModel::MemTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void MemTableModel::setTable(const MemTable &table)
{
    beginResetModel();
    m_table = table;
    endResetModel();
}

void MemTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

QString MemTableModel::displayText(const QVariant &value, FieldType type)
{
    if (!value.isValid())
        return QString();
    switch (type) {
    case FieldType::Fixed: return value.value<Currency>().toString();
    case FieldType::Double: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Date: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case FieldType::DateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case FieldType::BinaryBlob: return QStringLiteral("(BLOB)");
    default: return value.toString();
    }
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QVariant &v = m_table.value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, m_table.column(index.column()).type);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole: {
        const FieldType t = m_table.column(index.column()).type;
        const bool numeric = t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::BigInt
                          || t == FieldType::Fixed || t == FieldType::Double;
        return QVariant::fromValue(Qt::Alignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return QVariant();
    }
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_table.columnCount() ? m_table.column(section).name : QVariant();
    return section + 1;
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (!m_table.setValue(index.row(), index.column(), value))
        return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool MemTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row > m_table.rowCount() || m_table.columnCount() == 0)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_table.insertRow(row);
    endInsertRows();
    return true;
}

bool MemTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > m_table.rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_table.deleteRow(row);
    endRemoveRows();
    return true;
}

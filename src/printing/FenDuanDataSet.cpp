#include "FenDuanDataSet.h"

#include <limits>

FenDuanDataSet::FenDuanDataSet(const QString &userName, qint64 rows, DuQu read)
    : MemTableDataSet(userName), m_rows(int(qBound(qint64(0), rows, qint64(std::numeric_limits<int>::max())))),
      m_read(std::move(read))
{}

int FenDuanDataSet::fieldCount() const
{
    if (!m_started)   // every part has the same fields
        reach(0);
    return m_current.columnCount();
}

QString FenDuanDataSet::fieldName(int field) const
{
    if (!m_started)
        reach(0);
    return field >= 0 && field < m_current.columnCount() ? m_current.column(field).name : QString();
}

bool FenDuanDataSet::reach(int row) const
{
    if (m_started && row >= m_beforeStart && row < m_start + m_current.rowCount())
        return true;
    if (!m_started || row < m_beforeStart) {   // (again) from the first part
        m_before = m_current = MemTable();
        m_beforeStart = m_start = 0;
        m_started = true;
        m_ended = !m_read(true, m_current);
        if (m_ended)
            m_current = MemTable();
    }
    while (!m_ended && row >= m_start + m_current.rowCount()) {
        MemTable next;
        if (!m_read(false, next) || next.rowCount() == 0) {
            m_ended = true;
            break;
        }
        m_beforeStart = m_start;
        m_start += m_current.rowCount();
        m_before = std::exchange(m_current, next);
    }
    return row >= m_beforeStart && row < m_start + m_current.rowCount();
}

QVariant FenDuanDataSet::value(int row, int field) const
{
    if (row < 0 || row >= m_rows || !reach(row) || field < 0 || field >= m_current.columnCount())
        return {};
    return engineValue(row >= m_start ? m_current.value(row - m_start, field)
                                      : m_before.value(row - m_beforeStart, field));
}

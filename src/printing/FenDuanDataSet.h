#pragma once
// A data set of the report engine whose rows are read part by part while the engine
// walks them (a whole statement printed straight to the printer): it holds the part of
// the current row and the one before it (a footer looks back at its last row), reads
// on when the engine moves past them, and from the first part again when the engine
// starts over (the counting pass, then the printing one). Memory: two parts, whatever
// the number of rows. The rows are expected to number `rows` (the statement's count);
// past the last one read there are no values.
#include "MemTableDataSet.h"

#include <functional>

class FenDuanDataSet : public MemTableDataSet {
public:
    // The next part into part (the first one when fromStart); false: none left, the
    // read failed or was cancelled.
    using DuQu = std::function<bool(bool fromStart, MemTable &part)>;

    FenDuanDataSet(const QString &userName, qint64 rows, DuQu read);

    int rowCount() const override { return m_rows; }
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;

private:
    // Makes row one of the held parts; false when the parts ended before it.
    bool reach(int row) const;

    int m_rows;
    DuQu m_read;
    // the engine's reads are const: the parts held change under them
    mutable MemTable m_before, m_current;
    mutable int m_beforeStart = 0, m_start = 0;   // the rows the two parts start at
    mutable bool m_started = false;               // the first part was read
    mutable bool m_ended = false;                 // no part after the current one
};

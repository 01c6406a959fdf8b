#include "MyStringGrid2.h"

#include <QMouseEvent>

TMyStringGrid2::TMyStringGrid2(QWidget *parent) : TMyStringGrid(parent)
{
    m_aligns = QList<TAlignment>(columnCount(), taLeftJustify);
}

void TMyStringGrid2::setXuHaoLieBiaoTi(const QString &title)
{
    m_xuHaoTitle = title;
    setCells(0, 0, title);
}

void TMyStringGrid2::setColCount(int count)
{
    TMyStringGrid::setColCount(count);
    m_aligns.resize(columnCount(), taLeftJustify);
    if (columnCount() > 0)
        setCells(0, 0, m_xuHaoTitle);
}

TAlignment TMyStringGrid2::ColAlign(int col) const
{
    if (col < 0 || col >= m_aligns.size())
        return m_aligns.value(0, taLeftJustify);
    return m_aligns[col];
}

void TMyStringGrid2::setColAlign(int col, TAlignment align)
{
    if (col < 0 || col >= m_aligns.size())
        return;
    m_aligns[col] = align;
    viewport()->update();
}

void TMyStringGrid2::DelContent()
{
    for (int r = 1; r < RowCount(); ++r) {
        for (int c = 1; c < ColCount(); ++c)
            setCells(c, r, QString());
    }
}

QString TMyStringGrid2::DisplayText(int col, int row) const
{
    if (col == 0)
        return row == 0 ? m_xuHaoTitle : QString::number(row);
    return Cells(col, row);
}

Qt::Alignment TMyStringGrid2::CellAlignment(int col, int row) const
{
    if (col == 0 || row == 0)
        return Qt::AlignHCenter;
    switch (ColAlign(col)) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

bool TMyStringGrid2::isEditableCell(int col, int row) const
{
    return col > 0 && TMyStringGrid::isEditableCell(col, row);
}

void TMyStringGrid2::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && isFixedCol(at.column())) {
        event->accept();
        return;
    }
    TMyStringGrid::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags TMyStringGrid2::selectionCommand(const QModelIndex &index,
                                                                     const QEvent *event) const
{
    if (index.isValid() && isFixedCol(index.column()))
        return QItemSelectionModel::NoUpdate;
    return TMyStringGrid::selectionCommand(index, event);
}

QModelIndex TMyStringGrid2::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Tab runs through the data columns row by row and wraps from the last cell to
    // the first; no row is added.
    if (cursorAction != MoveNext && cursorAction != MovePrevious) {
        // Arrows and Home stop at the first data column.
        const QModelIndex to = TMyStringGrid::moveCursor(cursorAction, modifiers);
        return to.isValid() && isFixedCol(to.column()) ? model()->index(to.row(), 1) : to;
    }
    const int rows = rowCount();
    const int cols = columnCount();
    if (rows == 0 || cols < 2)
        return currentIndex();
    int r = qMax(0, currentRow());
    int c = qMax(1, currentColumn());
    if (cursorAction == MoveNext) {
        if (++c >= cols) {
            c = 1;
            r = (r + 1) % rows;
        }
    } else {
        if (--c < 1) {
            c = cols - 1;
            r = (r - 1 + rows) % rows;
        }
    }
    return model()->index(r, c);
}

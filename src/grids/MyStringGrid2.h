#pragma once
// The line-entry grid: a string grid whose column 0 shows the row number, with a
// stored alignment per column, Tab navigation that wraps around, and DelContent.
#include "ColInfo.h"
#include "MyStringGrid.h"

class TMyStringGrid2 : public TMyStringGrid {
    Q_OBJECT
public:
    explicit TMyStringGrid2(QWidget *parent = nullptr);

    QString XuHaoLieBiaoTi() const { return m_xuHaoTitle; }
    void setXuHaoLieBiaoTi(const QString &title);

    void setColCount(int count) override;
    // Alignment of a column; a column outside the grid answers column 0's alignment,
    // and setting one outside the grid is ignored.
    TAlignment ColAlign(int col) const;
    void setColAlign(int col, TAlignment align);

    // Empties rows 1.. and columns 1..; titles and column 0 stay.
    void DelContent();

    // The text drawn in a cell: the row number in column 0, otherwise the cell.
    QString DisplayText(int col, int row) const override;
    Qt::Alignment CellAlignment(int col, int row) const override;
    // Column 0, the row numbers, is a fixed column.
    bool isFixedCol(int col) const override { return col == 0; }

protected:
    // Clicks on the fixed column select nothing.
    void mousePressEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    bool isEditableCell(int col, int row) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    QString m_xuHaoTitle;
    QList<TAlignment> m_aligns;
};

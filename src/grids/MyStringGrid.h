#pragma once
// A grid of text cells in the manner of a classic string grid: row 0 holds the
// titles (shown as the column header), rows 1.. the data. Its in-place editor can
// offer an ellipsis button or a pick list, chosen per cell by the owner.
#include <QStringList>
#include <QTableWidget>
#include <functional>

class QLineEdit;
class QListWidget;
class QToolButton;

enum TEditStyle { esSimple, esEllipsis, esPickList };

// The in-place editor: an edit box with, depending on the style, a button that
// either reports a click (ellipsis) or drops down the pick list.
class TInplaceEditListMy : public QWidget {
    Q_OBJECT
public:
    explicit TInplaceEditListMy(QWidget *parent = nullptr);

    void setEditStyle(TEditStyle style);
    TEditStyle editStyle() const { return m_style; }
    // Button width in pixels; 0 or less: the width of a vertical scroll bar.
    void setButtonWidth(int width);
    int buttonWidth() const;
    // Greatest number of rows the pick list shows; 0 or less: no limit.
    void setDropDownRows(int rows) { m_dropDownRows = rows; }
    int dropDownRows() const { return m_dropDownRows; }
    void setPickItems(const QStringList &items);
    QStringList pickItems() const { return m_items; }

    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    QListWidget *pickList() const { return m_list; }

    void dropDown();
    void closeUp(bool accept);
    bool isDroppedDown() const;

signals:
    void editButtonClicked();
    void pickListRequested();
    // The text changed through the pick list: the cell takes it at once.
    void commitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stepPickItem();
    void layoutParts();

    QLineEdit *m_edit;
    QToolButton *m_button;
    QListWidget *m_list;
    TEditStyle m_style = esSimple;
    int m_buttonWidth = 0;
    int m_dropDownRows = 0;
    QStringList m_items;
};

class TMyStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TMyStringGrid(QWidget *parent = nullptr);

    // Counts include the title row.
    int RowCount() const { return rowCount() + 1; }
    void setRowCount_(int count);
    int ColCount() const { return columnCount(); }
    virtual void setColCount(int count);
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    QStringList Rows(int row) const;
    int ColWidths(int col) const { return columnWidth(col); }
    void setColWidths(int col, int width) { setColumnWidth(col, width); }
    // The current cell; Row() counts the title row (first data row = 1).
    int Col() const { return currentColumn(); }
    int Row() const { return currentRow() + 1; }
    void setCurrentCell_(int col, int row) { setCurrentCell(row - 1, col); }

    // Whether cells can be edited (the owner switches it per cell).
    void setGoEditing(bool on);
    bool goEditing() const { return m_goEditing; }

    void setButtonWidth(int width);
    int ButtonWidth() const { return m_buttonWidth; }
    void setDropDownRows(int rows);
    int DropDownRows() const { return m_dropDownRows; }

    // Lookups by widget coordinates; a point on no cell gives the last column or row.
    int GetColByCX(int x) const;
    int GetRowByCY(int y) const;
    void GetCellByCoordinate(int x, int y, int &row, int &col) const;

    std::function<void(TMyStringGrid *grid, int ACol, int ARow)> OnEditButtonClick;
    std::function<void(int ACol, int ARow, QStringList &Items)> OnGetPickListitems;
    std::function<void(int ACol, int ARow, TEditStyle &EditStyle)> OnGetEditStyle;

    // The open in-place editor, if any.
    TInplaceEditListMy *InplaceEditor() const { return m_editor; }
    // Asks the owner for the style of a cell (esSimple without a handler).
    TEditStyle editStyleOf(int col, int row) const;

    // Rows are inserted before / removed at a data row (1..RowCount-1).
    void InsertRow(int row);
    void DeleteRow(int row);

    // What a cell shows and how; the line-entry grid numbers its rows.
    virtual QString DisplayText(int col, int row) const { return Cells(col, row); }
    virtual Qt::Alignment CellAlignment(int col, int row) const;
    // A fixed cell is drawn like a title and can be neither selected nor edited.
    virtual bool isFixedCol(int) const { return false; }

protected:
    friend class KvCellEditorDelegate;
    virtual bool isEditableCell(int col, int row) const;
    void editorCreated(TInplaceEditListMy *editor);
    void editorGone(TInplaceEditListMy *editor);

private:
    TInplaceEditListMy *m_editor = nullptr;
    bool m_goEditing = false;
    int m_buttonWidth = 0;
    int m_dropDownRows = 8;
};

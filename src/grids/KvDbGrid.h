#pragma once
// The data grid of every list, statistics and reconciliation window: a read-only
// table view over an in-memory table, with columns chosen from a column set,
// clickable titles, a footer row, frozen leading columns, check-box columns, a row
// indicator and export to a spreadsheet file.
//
// Columns are addressed by their position as the user sees it (0 = leftmost),
// hidden columns included; the user may drag titles to reorder columns.
#include "ColInfo.h"
#include "MemTable.h"
#include "XlsxStream.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QWidget>

class QTableView;
class QHeaderView;
class KvGridFooter;

struct KvGridColumn {
    QString caption;
    QString field;
    int width = 80;
    int align = taLeftJustify;   // a TAlignment value; anything else draws left
    bool visible = true;
    bool checkBox = false;       // shows "1" checked, "0" unchecked
};

// How a display format turns a stored value into text; see FormatDisplayValue.
struct KvDisplayFormat {
    enum Kind { None, Decimal, Date, DateTime } kind = None;
    int decimals = 0;
    static KvDisplayFormat parse(const QString &format);
};

// Text of a value under a display format ("0.00", "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss").
QString FormatDisplayValue(const QVariant &value, FieldType type, const KvDisplayFormat &format);
// What a footer shows for a sum beyond what a Currency holds.
QString FooterOutOfRange();

// What the spreadsheet export takes from a grid once: the visible columns in their
// order with their display formats, and the sheet's columns (titles without sort
// arrows, widths, the decimals of numbers shown with a decimal format).
struct KvXlsxPlan {
    struct Column {
        QString field;
        KvDisplayFormat format;
        bool checkBox = false;
    };
    QList<Column> columns;
    QList<report::XlsxColumn> sheet;
};

class KvGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KvGridModel(QObject *parent = nullptr);

    void setTable(const MemTable &table);
    // Rows of the same columns added at the end, without resetting the view.
    bool appendTable(const MemTable &more);
    // The first row of a packet written by field name into row (-1: a new row at the
    // end); fields the table lacks are skipped. The view keeps its scroll position and
    // current row. Returns the row, -1 when row is out of range.
    int mergeRow(const MemTable &packet, int row);
    bool removeTableRow(int row);
    const MemTable &table() const { return m_table; }
    void setColumns(const QList<KvGridColumn> &columns);
    const QList<KvGridColumn> &columns() const { return m_columns; }
    void setCaption(int logical, const QString &caption);
    void setDisplayFormats(const QHash<QString, QString> &formats);
    // The row the indicator marks.
    void setCurrentRowMark(int row);
    int currentRowMark() const { return m_currentRow; }

    // Data column of a grid column, -1 when the table has no such field.
    int tableColumn(int logical) const { return m_map.value(logical, -1); }
    QString cellText(int row, int logical) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void remap();

    MemTable m_table;
    QList<KvGridColumn> m_columns;
    QList<int> m_map;                       // grid column -> table column
    QList<KvDisplayFormat> m_formats;       // per grid column
    QHash<QString, QString> m_formatTexts;  // lower-case field -> format text
    int m_currentRow = -1;
};

class TKvDbGrid : public QWidget {
    Q_OBJECT
public:
    explicit TKvDbGrid(QWidget *parent = nullptr);
    ~TKvDbGrid() override;

    // Columns.
    void clearColumns();
    void addColumn(const KvGridColumn &column);
    int columnCount() const;
    KvGridColumn column(int position) const;   // current caption and width
    QString columnField(int position) const;
    int positionOfField(const QString &field) const;   // ignoring case; -1 if absent
    int columnWidth(int position) const;
    void setColumnWidth(int position, int width);
    bool isColumnVisible(int position) const;
    // Moves a column as a drag of its title would.
    void moveColumn(int from, int to);
    QString titleCaption(int position) const;
    void setTitleCaption(int position, const QString &caption);
    // Strips "↑"/"↓" from every title, then marks the sorted columns of the set.
    // Lists mark ascending with "↑"; the reconciliation statements use the reverse.
    void SetSortArrows(const TCols_kv &cols, bool upMeansAscending = true);

    // Titles report clicks (titleClicked) only while this is on.
    void setTitleButtons(bool on);
    bool titleButtons() const { return m_titleButtons; }
    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozen; }

    // Data. The table is shared, not copied.
    void setData(const MemTable &table);
    // Rows of the same columns added at the end; the scroll position and the current
    // row stay. False when the columns differ.
    bool appendData(const MemTable &more);
    // A changed or added record merged into the rows (see KvGridModel::mergeRow), or
    // one taken out, without resetting the view.
    int mergeRow(const MemTable &packet, int row);
    bool removeRow(int row);
    const MemTable &data() const;
    int rowCount() const;
    void setDisplayFormat(const QString &field, const QString &format);
    void clearDisplayFormats();
    QString cellText(int row, int position) const;
    int currentRow() const;
    void setCurrentRow(int row);

    // Footer row.
    void setFooterVisible(bool on);
    bool footerVisible() const;
    void clearFooters();
    void setFooterSum(const QString &field);
    void setFooterText(const QString &field, const QString &text);
    // A total known beforehand (a result read in parts), shown as its sum would be.
    void setFooterTotal(const QString &field, const Currency &total);
    QString footerText(int position) const;

    // Export of every row, visible columns in their order, titles without sort
    // arrows, numbers and dates as shown. False with a message on failure.
    bool exportToXlsx(const QString &fileName, QString *error = nullptr) const;
    // The same in parts, for a result too large to hold: the plan once, then the rows
    // of tables with the grid's fields (batches of its statement) as the grid shows
    // them. False with the writer's message once the sheet refuses a row.
    KvXlsxPlan xlsxPlan() const;
    static bool writeXlsxRows(report::XlsxStream &x, const KvXlsxPlan &plan, const MemTable &rows, QString *error);
    // The export's file name: asked through the dialog seam, ".xlsx" made sure,
    // overwriting confirmed; empty when the user gave up.
    static QString askExcelFileName(QWidget *parent);
    // The user-facing export: refuses an empty grid, asks for the file name through
    // the dialog seam, asks before overwriting, reports a failure. True when written.
    bool SaveExcel(QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }
    QTableView *frozenView() const { return m_frozenView; }
    KvGridModel *model() const { return m_model; }

signals:
    void titleClicked(const QString &field, int position);
    void contextMenuRequested(const QPoint &globalPos);
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);
    // The last row came into view or became current: a result read in parts reads on.
    void reachedEnd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class KvGridFooter;
    int logical(int position) const;
    void layoutFrozen();
    void syncFrozenColumns();
    void invalidateFooter();
    void computeFooter() const;

    KvGridModel *m_model;
    QTableView *m_view;
    QTableView *m_frozenView;
    KvGridFooter *m_footer;
    int m_frozen = 0;
    bool m_titleButtons = true;
    QHash<QString, QString> m_formats;        // lower-case field -> display format
    struct Footer {
        bool sum = false;
        QString text;
        bool fixed = false;   // sum holds a total given beforehand
        Currency total;
    };
    QHash<QString, Footer> m_footers;         // lower-case field -> footer
    mutable QList<QString> m_footerCache;     // per logical column
    mutable bool m_footerValid = false;
};

/*
 * Exposes each grid's table view and footer row to assistive technology through a Qt accessibility
 * factory. The factory picks the view and the footer by object name, and only when their parent
 * widget is a TKvDbGrid; it then builds a TableAccessible or a FooterAccessible. Those create one
 * interface per cell only when asked, register it with QAccessible and cache its id by position. A
 * cell stores only its row and its visible column, and reads its text, title and check state from
 * the grid on every call, so hidden columns never appear. Install must run before the widgets are
 * first queried; AnnounceCurrent raises a focus event for the current cell.
 */
#include "KvGridAccessible.h"

#include "Currency.h"
#include "KvDbGrid.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

// Object names the factory matches: the grid's view and footer get these interfaces only while
// they carry these names.
const char *const KvGridAccessible::ViewName = "KvGridView";
const char *const KvGridAccessible::FooterName = "KvGridFooter";

namespace {

// The view and the footer are direct children of the grid. Any other parent gives null, which the
// factory and every cell treat as "no grid".
TKvDbGrid *gridOf(const QWidget *part)
{
    return part ? qobject_cast<TKvDbGrid *>(part->parentWidget()) : nullptr;
}

// Positions of the columns the user sees, left to right.
QList<int> visiblePositions(const TKvDbGrid *grid)
{
    QList<int> out;
    for (int p = 0; grid && p < grid->columnCount(); ++p) {
        if (grid->isColumnVisible(p))
            out << p;
    }
    return out;
}

// The part's own accessible name wins; otherwise the grid's name is used, and the result is empty
// when neither is set. The part must not be null.
QString gridName(const QWidget *part)
{
    if (!part->accessibleName().isEmpty())
        return part->accessibleName();
    const TKvDbGrid *grid = gridOf(part);
    return grid ? grid->accessibleName() : QString();
}

// One cell of the table, or a column title when row is -1. It holds only where it
// stands: its text is read from the grid each time, so it never shows an old value.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Row -1 is the title row. The column is an index among visible columns, not a grid position.
    CellAccessible(QTableView *view, int row, int column) : m_view(view), m_row(row), m_column(column) {}

    // The cell stops being valid once the grid is gone, or once the rows or visible columns shrink
    // below it. The title row's -1 always passes the row test.
    bool isValid() const override
    {
        const TKvDbGrid *grid = gridOf(m_view);
        return grid && m_row < grid->rowCount() && m_column < visiblePositions(grid).size();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        const TKvDbGrid *grid = gridOf(m_view);
        // The position is worked out again on each call, so a column hidden or shown after the
        // cell was made changes which grid column it reads.
        const int pos = position();
        if (!grid || pos < 0)
            return QString();
        if (t == QAccessible::Name) {
            if (m_row < 0)
                return grid->titleCaption(pos);
            const KvGridColumn c = grid->column(pos);
            if (c.checkBox)   // shown as a box, read as the state it shows
                return grid->cellText(m_row, pos).trimmed() == QLatin1String("1") ? QStringLiteral("是")
                                                                                  : QStringLiteral("否");
            return grid->cellText(m_row, pos);
        }
        if (t == QAccessible::Description && m_row >= 0)
            return grid->titleCaption(pos);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!m_view || position() < 0)
            return QRect();
        // The position counts hidden columns, as the header's visual index does. The header turns
        // it into the logical section, because the user may have dragged titles into a new order.
        const int logical = m_view->horizontalHeader()->logicalIndex(position());
        QHeaderView *h = m_view->horizontalHeader();
        // A title's rect comes from the section's place in the header viewport and the header's
        // height, then is mapped to screen coordinates.
        if (m_row < 0) {
            const QRect r(h->sectionViewportPosition(logical), 0, h->sectionSize(logical), h->height());
            return QRect(h->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        const QRect r = m_view->visualRect(m_view->model()->index(m_row, logical));
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // Title cells get only readOnly, and they are never marked offscreen.
        if (m_row >= 0) {
            s.selectable = true;
            s.selected = isSelected();
            s.focusable = true;
            // Only the row is compared, so every cell of the current row reports focused while the
            // view has focus.
            s.focused = m_view && m_view->hasFocus() && m_view->currentIndex().row() == m_row;
            const TKvDbGrid *grid = gridOf(m_view);
            if (grid && grid->column(position()).checkBox) {
                s.checkable = true;
                // The check state uses the same "1" test as the spoken text in text().
                s.checked = grid->cellText(m_row, position()).trimmed() == QLatin1String("1");
            }
        }
        const QRect visible = m_view ? QRect(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size())
                                     : QRect();
        // A data cell is offscreen when its screen rect misses the viewport's screen rect.
        s.offscreen = m_row >= 0 && !visible.intersects(rect());
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    bool isSelected() const override
    {
        // Selection is by whole rows: a cell counts as selected exactly when its row is.
        return m_row >= 0 && m_view && m_view->selectionModel()
            && m_view->selectionModel()->isRowSelected(m_row, QModelIndex());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    int position() const
    {
        const QList<int> shown = visiblePositions(gridOf(m_view));
        return m_column < shown.size() ? shown[m_column] : -1;
    }

    QPointer<QTableView> m_view;
    int m_row;
    int m_column;
};

// The grid's table: visible columns only, titles first, then the rows.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // The interface is created with the Table role; its children are the CellAccessible objects
    // made by cell().
    explicit TableAccessible(QTableView *view) : QAccessibleWidget(view, QAccessible::Table) {}
    // Unregisters every cell interface this table has made.
    ~TableAccessible() override { dropCells(); }

    QTableView *view() const { return static_cast<QTableView *>(widget()); }
    TKvDbGrid *grid() const { return gridOf(view()); }
    int columns() const { return int(visiblePositions(grid()).size()); }
    int rows() const { return grid() ? grid()->rowCount() : 0; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return gridName(view());
        return QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // One title row plus the data rows, each as wide as the visible columns. Example: 3 visible
    // columns and 10 rows give 33 children.
    int childCount() const override { return columns() * (rows() + 1); }
    QAccessibleInterface *child(int index) const override
    {
        const int cols = columns();
        if (index < 0 || cols == 0 || index >= childCount())
            return nullptr;
        // Children run row by row with the title row first. Example: index 4 with 3 columns gives
        // row 4/3-1 = 0 and column 4%3 = 1.
        return cell(index / cols - 1, index % cols);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A cell's parent is the interface queried for this same view, so comparing pointers finds
        // the cells of this table.
        if (!child || child->parent() != this)
            return -1;
        const auto *c = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        // This inverts child(): row 0, column 1 with 3 columns gives (0+1)*3+1 = 4.
        return c ? (c->rowIndex() + 1) * columns() + c->columnIndex() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // A screen point is mapped into the viewport; points outside it, the titles included, hit
        // nothing.
        const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(inViewport);
        if (!index.isValid() || !view()->viewport()->rect().contains(inViewport))
            return nullptr;
        // The model column goes to its visual index and then to its index among visible columns; a
        // hidden column gives -1 and so no cell.
        const int column = visiblePositions(grid()).indexOf(view()->horizontalHeader()->visualIndex(index.column()));
        return column < 0 ? nullptr : cell(index.row(), column);
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        if (!current.isValid())
            return nullptr;
        const int column = visiblePositions(grid()).indexOf(view()->horizontalHeader()->visualIndex(current.column()));
        // When the current column is hidden, the first visible column stands in. With no visible
        // columns, cell() returns null.
        return cell(current.row(), qMax(0, column));
    }

    // The cell at row (-1: the title row) and visible column.
    QAccessibleInterface *cell(int row, int column) const
    {
        // Rows range from -1 (titles) to rows()-1, and columns from 0 to columns()-1.
        if (row < -1 || row >= rows() || column < 0 || column >= columns())
            return nullptr;
        // The key packs row+1 into the high 32 bits and the column into the low 32 bits; the +1
        // makes the title row 0. Example: row 2, column 5 gives (3<<32)|5.
        const quint64 key = (quint64(quint32(row + 1)) << 32) | quint32(column);
        // A missing key yields id 0, which is skipped. A cached id is reused only while
        // QAccessible still resolves it; otherwise a new cell is registered and replaces the
        // entry.
        if (const auto id = m_cells.value(key)) {
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id))
                return iface;
        }
        auto *iface = new CellAccessible(view(), row, column);
        m_cells.insert(key, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    // Table interface.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override { return cell(row, column); }
    // Selection is by rows, so the count is the selected rows times the visible columns.
    int selectedCellCount() const override { return selectedRowCount() * columns(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> out;
        for (int row : selectedRows()) {
            for (int c = 0; c < columns(); ++c)
                out << cell(row, c);
        }
        return out;
    }
    QString columnDescription(int column) const override
    {
        const QList<int> shown = visiblePositions(grid());
        return column >= 0 && column < shown.size() ? grid()->titleCaption(shown[column]) : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return columns(); }
    int rowCount() const override { return rows(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> out;
        if (view()->selectionModel()) {
            // The selection model's selectedRows lists only rows that are fully selected. Sorting
            // returns them in ascending order.
            for (const QModelIndex &i : view()->selectionModel()->selectedRows())
                out << i.row();
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // Selecting moves the grid's current row, which goes through the grid's own handling. The
    // result is true for any row in range.
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rows())
            return false;
        grid()->setCurrentRow(row);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cells are read live, so a change only lets go of the cells made so far.
    void modelChange(QAccessibleTableModelChangeEvent *) override { dropCells(); }

private:
    // Const so that the const destructor path and modelChange can clear the mutable cache.
    // Deleting each interface unregisters it before the map is emptied.
    void dropCells() const
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }
    mutable QHash<quint64, QAccessible::Id> m_cells;
};

// The title row has no header. For a data cell, parent() is the TableAccessible the factory made
// for this view, which is what the cast relies on.
QList<QAccessibleInterface *> CellAccessible::columnHeaderCells() const
{
    if (m_row < 0)
        return {};
    auto *table = static_cast<TableAccessible *>(parent());
    return {table->cell(-1, m_column)};
}

// One total of the footer: its text, and the title of the column it stands under.
class FooterCellAccessible : public QAccessibleInterface {
public:
    // The column is an index among visible columns, mapped to a grid position on each call.
    FooterCellAccessible(QWidget *footer, int column) : m_footer(footer), m_column(column) {}

    // The cell stops being valid once the footer is gone or the visible columns drop below its
    // index.
    bool isValid() const override { return m_footer && position() >= 0; }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_footer); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const TKvDbGrid *grid = gridOf(m_footer);
        const int pos = position();
        if (!grid || pos < 0)
            return QString();
        if (t == QAccessible::Name)
            return grid->footerText(pos);
        if (t == QAccessible::Description)
            return grid->titleCaption(pos);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    // Each footer cell reports the whole footer's rect, not the width of its own column.
    QRect rect() const override { return m_footer ? QRect(m_footer->mapToGlobal(QPoint()), m_footer->size()) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // The invisible state follows the footer widget's visibility at the moment it is asked.
        s.invisible = !m_footer || !m_footer->isVisible();
        return s;
    }
    int column() const { return m_column; }

private:
    int position() const
    {
        const QList<int> shown = visiblePositions(gridOf(m_footer));
        return m_column < shown.size() ? shown[m_column] : -1;
    }
    QPointer<QWidget> m_footer;
    int m_column;
};

// The footer row: one child per visible column, named by the text it shows.
class FooterAccessible : public QAccessibleWidget {
public:
    explicit FooterAccessible(QWidget *footer) : QAccessibleWidget(footer, QAccessible::Footer) {}
    // Cells stay cached by visible column index until this interface is destroyed. Because they
    // read live and check isValid, an index beyond the current columns simply turns invalid.
    ~FooterAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    int columns() const { return int(visiblePositions(gridOf(widget())).size()); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // The name is the grid's name followed by the total label, or the label alone when the
            // grid has no name.
            const QString grid = gridName(widget());
            return grid.isEmpty() ? QStringLiteral("合计") : grid + QStringLiteral("合计");
        }
        if (t == QAccessible::Description) {   // the whole row in one reading
            QStringList parts;
            const TKvDbGrid *grid = gridOf(widget());
            for (int pos : visiblePositions(grid)) {
                const QString text = grid->footerText(pos);
                if (text.isEmpty())
                    continue;
                // a figure is read with the title it stands under, a label ("合计") alone
                const bool figure = Currency::parse(text).has_value();
                // Example: for a column titled "Amount", a footer text that Currency::parse
                // accepts is read as "Amount" plus a space and the text. The parts are joined with
                // a full-width comma.
                parts << (figure ? grid->titleCaption(pos) + u' ' + text : text);
            }
            return parts.join(QStringLiteral("，"));
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return columns(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= columns())
            return nullptr;
        // Footer cells are made on first request, like table cells, and are reused while their
        // registered id still resolves.
        if (const auto id = m_cells.value(index)) {
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id))
                return iface;
        }
        auto *iface = new FooterCellAccessible(widget(), index);
        m_cells.insert(index, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A linear search over the cells made so far; a cell never requested is not found and
        // gives -1.
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

private:
    mutable QHash<int, QAccessible::Id> m_cells;
};

// The class name is ignored: the object name and a TKvDbGrid parent decide. A widget with the view
// name that is not a QTableView falls through and gets null.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !gridOf(widget))
        return nullptr;
    if (object->objectName() == QLatin1String(KvGridAccessible::ViewName))
        if (auto *view = qobject_cast<QTableView *>(widget))
            return new TableAccessible(view);
    if (object->objectName() == QLatin1String(KvGridAccessible::FooterName))
        return new FooterAccessible(widget);
    return nullptr;
}

} // namespace

void KvGridAccessible::Install()
{
    // The initializer of a function-local static runs once, so repeated calls to Install install
    // the factory only once per process.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void KvGridAccessible::AnnounceCurrent(QTableView *view)
{
    // Nothing is sent while no accessibility client is active or the view lacks focus.
    if (!QAccessible::isActive() || !view->hasFocus())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *current = table ? table->focusChild() : nullptr;
    if (!current)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    // The event names the current cell by its child index, computed the same way as child().
    event.setChild(table->indexOfChild(current));
    QAccessible::updateAccessibility(&event);
}

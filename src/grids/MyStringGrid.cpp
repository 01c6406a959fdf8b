#include "MyStringGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QToolButton>

// ---------------------------------------------------------------------------
// In-place editor

TInplaceEditListMy::TInplaceEditListMy(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_list(new QListWidget(this))
{
    m_edit->setFrame(false);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    m_list->setWindowFlags(Qt::Popup);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->hide();

    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_style == esEllipsis)
            emit editButtonClicked();
        else if (m_style == esPickList)
            isDroppedDown() ? closeUp(false) : dropDown();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { closeUp(true); });
    // The open list holds the keyboard: Enter takes its item, Escape closes it unchanged.
    m_list->installEventFilter(this);
}

void TInplaceEditListMy::setEditStyle(TEditStyle style)
{
    m_style = style;
    m_button->setVisible(style != esSimple);
    m_button->setText(style == esEllipsis ? QStringLiteral("…") : QString());
    m_button->setArrowType(style == esPickList ? Qt::DownArrow : Qt::NoArrow);
    layoutParts();
}

void TInplaceEditListMy::setButtonWidth(int width)
{
    m_buttonWidth = width;
    layoutParts();
}

int TInplaceEditListMy::buttonWidth() const
{
    return m_buttonWidth > 0 ? m_buttonWidth : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TInplaceEditListMy::setPickItems(const QStringList &items) { m_items = items; }
QString TInplaceEditListMy::text() const { return m_edit->text(); }
void TInplaceEditListMy::setText(const QString &text) { m_edit->setText(text); }
bool TInplaceEditListMy::isDroppedDown() const { return m_list->isVisible(); }

void TInplaceEditListMy::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void TInplaceEditListMy::layoutParts()
{
    const int bw = m_style == esSimple ? 0 : qMin(buttonWidth(), width());
    m_edit->setGeometry(0, 0, width() - bw, height());
    m_button->setGeometry(width() - bw, 0, bw, height());
}

void TInplaceEditListMy::dropDown()
{
    emit pickListRequested();
    m_list->clear();
    m_list->addItems(m_items);
    const int n = int(m_items.size());
    const int rowHeight = n > 0 ? m_list->sizeHintForRow(0) : m_edit->fontMetrics().height();
    const int rows = (m_dropDownRows > 0 && n >= m_dropDownRows) ? m_dropDownRows : n;
    int width = this->width();
    if (n > 0)
        width = qMax(width, m_list->sizeHintForColumn(0) + 4
                                + (rows < n ? m_list->verticalScrollBar()->sizeHint().width() : 0));
    const int height = qMax(1, rows) * rowHeight + 4;
    m_list->setCurrentRow(-1);
    if (!m_edit->text().isEmpty()) {
        const qsizetype i = m_items.indexOf(m_edit->text());
        if (i >= 0)
            m_list->setCurrentRow(int(i));
    }
    QPoint pos = mapToGlobal(QPoint(0, this->height()));
    const QScreen *screen = this->screen();
    if (screen && pos.y() + height > screen->availableGeometry().bottom())
        pos = mapToGlobal(QPoint(0, -height));
    m_list->setGeometry(pos.x(), pos.y(), width, height);
    m_list->show();
}

void TInplaceEditListMy::closeUp(bool accept)
{
    if (accept && m_list->currentItem()) {
        m_edit->setText(m_list->currentItem()->text());
        emit commitRequested();
    }
    m_list->hide();
}

void TInplaceEditListMy::stepPickItem()
{
    emit pickListRequested();
    if (m_items.isEmpty())
        return;
    const qsizetype i = m_items.indexOf(m_edit->text());
    m_edit->setText(m_items[(i + 1) % m_items.size()]);
    emit commitRequested();
}

bool TInplaceEditListMy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            closeUp(true);
            return true;
        case Qt::Key_Escape:
            closeUp(false);
            return true;
        default: break;
        }
    }
    if (watched == m_edit) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (m_style == esEllipsis) {
                emit editButtonClicked();
                return true;
            }
            if (m_style == esPickList) {
                stepPickItem();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & Qt::ControlModifier) && m_style == esEllipsis) {
                emit editButtonClicked();
                return true;
            }
            if (m_style == esPickList && key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
                dropDown();
                return true;
            }
            // Keys that end the edit go to the editor as a whole, where the grid's
            // delegate commits and closes it.
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                QCoreApplication::sendEvent(this, event);
                return true;
            default: break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Cell drawing and editing

class KvCellEditorDelegate : public QStyledItemDelegate {
public:
    explicit KvCellEditorDelegate(TMyStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = m_grid->DisplayText(index.column(), index.row() + 1);
        if (m_grid->isFixedCol(index.column())) {
            paintFixed(painter, option, index, text);
            return;
        }
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        painter->save();
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
        const Qt::Alignment a = m_grid->CellAlignment(index.column(), index.row() + 1);
        // Two pixels from the edge for flush text; centred text keeps the whole cell.
        const QRect r = (a & Qt::AlignHCenter) ? option.rect : option.rect.adjusted(2, 0, -2, 0);
        painter->drawText(r, int(a | Qt::AlignVCenter), text);
        painter->restore();
    }

    // A fixed cell looks like a title: the header's face and frame, never selected.
    void paintFixed(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const QString &text) const
    {
        QStyleOptionHeader header;
        header.initFrom(m_grid);
        header.rect = option.rect;
        header.state = QStyle::State_Enabled | QStyle::State_Raised;
        header.text = text;
        header.textAlignment = m_grid->CellAlignment(index.column(), index.row() + 1) | Qt::AlignVCenter;
        QStyle *style = m_grid->style();
        style->drawControl(QStyle::CE_Header, &header, painter, m_grid);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int col = index.column();
        const int row = index.row() + 1;
        if (!m_grid->isEditableCell(col, row))
            return nullptr;
        auto *editor = new TInplaceEditListMy(parent);
        editor->setFont(m_grid->font());
        if (m_grid->ButtonWidth() > 0)
            editor->setButtonWidth(m_grid->ButtonWidth());
        if (m_grid->DropDownRows() > 0)
            editor->setDropDownRows(m_grid->DropDownRows());
        editor->setEditStyle(m_grid->editStyleOf(col, row));
        TMyStringGrid *grid = m_grid;
        QObject::connect(editor, &TInplaceEditListMy::editButtonClicked, grid, [grid] {
            if (grid->OnEditButtonClick)
                grid->OnEditButtonClick(grid, grid->Col(), grid->Row());
        });
        QObject::connect(editor, &TInplaceEditListMy::pickListRequested, grid, [grid, editor] {
            QStringList items;
            if (grid->OnGetPickListitems)
                grid->OnGetPickListitems(grid->Col(), grid->Row(), items);
            editor->setPickItems(items);
        });
        auto *self = const_cast<KvCellEditorDelegate *>(this);
        QObject::connect(editor, &TInplaceEditListMy::commitRequested, self,
                         [self, editor] { emit self->commitData(editor); });
        m_grid->editorCreated(editor);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<TInplaceEditListMy *>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<TInplaceEditListMy *>(editor)->text();
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = static_cast<TInplaceEditListMy *>(editor);
        e->closeUp(false);
        m_grid->editorGone(e);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    TMyStringGrid *m_grid;
};

// ---------------------------------------------------------------------------
// The grid

TMyStringGrid::TMyStringGrid(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(5);
    QTableWidget::setRowCount(4);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(64);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setItemDelegate(new KvCellEditorDelegate(this));
    setGoEditing(false);
}

void TMyStringGrid::setRowCount_(int count) { QTableWidget::setRowCount(qMax(0, count - 1)); }
void TMyStringGrid::setColCount(int count) { setColumnCount(qMax(0, count)); }

QString TMyStringGrid::Cells(int col, int row) const
{
    if (row == 0) {
        const QTableWidgetItem *h = horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem *i = item(row - 1, col);
    return i ? i->text() : QString();
}

void TMyStringGrid::setCells(int col, int row, const QString &text)
{
    if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount())
        return;
    if (row == 0) {
        QTableWidgetItem *h = horizontalHeaderItem(col);
        if (!h)
            setHorizontalHeaderItem(col, h = new QTableWidgetItem);
        h->setText(text);
        return;
    }
    QTableWidgetItem *i = item(row - 1, col);
    if (!i)
        setItem(row - 1, col, i = new QTableWidgetItem);
    i->setText(text);
}

QStringList TMyStringGrid::Rows(int row) const
{
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << Cells(c, row);
    return cells;
}

void TMyStringGrid::setGoEditing(bool on)
{
    m_goEditing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
}

void TMyStringGrid::setButtonWidth(int width)
{
    m_buttonWidth = width;
    if (m_editor)
        m_editor->setButtonWidth(width);
}

void TMyStringGrid::setDropDownRows(int rows)
{
    m_dropDownRows = rows;
    if (m_editor)
        m_editor->setDropDownRows(rows);
}

int TMyStringGrid::GetColByCX(int x) const
{
    const int c = columnAt(x - viewport()->x());
    return c < 0 ? columnCount() - 1 : c;
}

int TMyStringGrid::GetRowByCY(int y) const
{
    if (y >= 0 && y < viewport()->y())
        return 0;
    const int r = rowAt(y - viewport()->y());
    return r < 0 ? RowCount() - 1 : r + 1;
}

void TMyStringGrid::GetCellByCoordinate(int x, int y, int &row, int &col) const
{
    row = GetRowByCY(y);
    col = GetColByCX(x);
}

TEditStyle TMyStringGrid::editStyleOf(int col, int row) const
{
    TEditStyle style = esSimple;
    if (OnGetEditStyle)
        OnGetEditStyle(col, row, style);
    return style;
}

void TMyStringGrid::InsertRow(int row)
{
    if (row >= 1 && row <= RowCount())
        insertRow(row - 1);
}

void TMyStringGrid::DeleteRow(int row)
{
    if (row >= 1 && row < RowCount())
        removeRow(row - 1);
}

Qt::Alignment TMyStringGrid::CellAlignment(int, int) const { return Qt::AlignLeft; }

bool TMyStringGrid::isEditableCell(int, int) const { return m_goEditing; }

void TMyStringGrid::editorCreated(TInplaceEditListMy *editor) { m_editor = editor; }

void TMyStringGrid::editorGone(TInplaceEditListMy *editor)
{
    if (m_editor == editor)
        m_editor = nullptr;
}

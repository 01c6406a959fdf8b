#include "KvDbGrid.h"

#include "KvGridAccessible.h"
#include "MemTableModel.h"
#include "My_DlgBox.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "XlsxStream.h"

// ---------------------------------------------------------------------------
// Display formats

KvDisplayFormat KvDisplayFormat::parse(const QString &format)
{
    KvDisplayFormat f;
    const QString lower = format.trimmed().toLower();
    if (lower.startsWith(QLatin1String("0."))) {
        f.kind = Decimal;
        f.decimals = int(lower.mid(2).count(u'0'));
    } else if (lower == QLatin1String("0")) {
        f.kind = Decimal;
    } else if (lower == QLatin1String("yyyy-mm-dd")) {
        f.kind = Date;
    } else if (lower == QLatin1String("yyyy-mm-dd hh:nn:ss")) {
        f.kind = DateTime;
    }
    return f;
}

namespace {

QString decimalText(Currency c, int decimals)
{
    return c.toString(qBound(0, decimals, Currency::MaxDecimals));
}

bool isNumericType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::BigInt || t == FieldType::Fixed
        || t == FieldType::Double;
}

bool fromResult(CurrencyResult c, Currency *out)
{
    if (c)
        *out = *c;
    return c.has_value();
}

// A value as a number, for sums and export; false when it is none (or one a Currency
// cannot hold).
bool numericValue(const QVariant &v, FieldType type, Currency *out)
{
    if (!v.isValid())
        return false;
    switch (type) {
    case FieldType::Fixed: *out = v.value<Currency>(); return true;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
        return fromResult(Currency::fromWhole(v.toLongLong()), out);
    case FieldType::Double:
        return fromResult(Currency::fromDouble(v.toDouble()), out);
    case FieldType::String:
    case FieldType::TextBlob: {
        const auto c = Currency::parse(v.toString());
        if (!c)
            return false;
        *out = *c;
        return true;
    }
    default: return false;
    }
}

Qt::Alignment qtAlign(int align)
{
    switch (align) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString withoutArrows(QString caption)
{
    caption.remove(u'↑');
    caption.remove(u'↓');
    return caption;
}

bool isChecked(const QVariant &v)
{
    return v.isValid() && v.toString().trimmed() == QLatin1String("1");
}

} // namespace

QString FooterOutOfRange()
{
    return QStringLiteral("超出范围");
}

QString FormatDisplayValue(const QVariant &value, FieldType type, const KvDisplayFormat &format)
{
    if (!value.isValid())
        return QString();
    switch (format.kind) {
    case KvDisplayFormat::Decimal: {
        Currency c;
        if (type == FieldType::Double) {
            return QString::number(value.toDouble(), 'f', format.decimals);
        }
        if (numericValue(value, type, &c))
            return decimalText(c, format.decimals);
        break;
    }
    case KvDisplayFormat::Date:
        if (type == FieldType::Date || type == FieldType::DateTime)
            return (type == FieldType::Date ? value.toDate() : value.toDateTime().date())
                .toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case KvDisplayFormat::DateTime:
        if (type == FieldType::DateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (type == FieldType::Date)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        break;
    case KvDisplayFormat::None: break;
    }
    return MemTableModel::displayText(value, type);
}

// ---------------------------------------------------------------------------
// Model

KvGridModel::KvGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void KvGridModel::setCurrentRowMark(int row)
{
    const int old = m_currentRow;
    m_currentRow = row;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}

void KvGridModel::setTable(const MemTable &table)
{
    m_currentRow = -1;
    beginResetModel();
    m_table = table;
    remap();
    endResetModel();
}

bool KvGridModel::appendTable(const MemTable &more)
{
    if (more.rowCount() == 0)
        return m_table.sameColumns(more) || m_table.columnCount() == 0;
    if (!m_table.sameColumns(more))
        return false;
    const int first = m_table.rowCount();
    beginInsertRows(QModelIndex(), first, first + more.rowCount() - 1);
    m_table.appendTable(more);
    endInsertRows();
    return true;
}

int KvGridModel::mergeRow(const MemTable &packet, int row)
{
    if (packet.rowCount() == 0 || row >= m_table.rowCount())
        return -1;
    const bool added = row < 0;
    if (added) {
        row = m_table.rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_table.appendRow();
    }
    for (int c = 0; c < m_table.columnCount(); ++c) {
        const int pc = packet.indexOf(m_table.column(c).name);
        if (pc >= 0)
            m_table.setValue(row, c, packet.value(0, pc));
    }
    if (added)
        endInsertRows();
    else
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return row;
}

bool KvGridModel::removeTableRow(int row)
{
    if (row < 0 || row >= m_table.rowCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_table.deleteRow(row);
    if (m_currentRow == row)
        m_currentRow = -1;
    else if (m_currentRow > row)
        --m_currentRow;
    endRemoveRows();
    return true;
}

void KvGridModel::setColumns(const QList<KvGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    remap();
    endResetModel();
}

void KvGridModel::setCaption(int logical, const QString &caption)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].caption = caption;
    emit headerDataChanged(Qt::Horizontal, logical, logical);
}

void KvGridModel::setDisplayFormats(const QHash<QString, QString> &formats)
{
    m_formatTexts = formats;
    remap();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void KvGridModel::remap()
{
    m_map.clear();
    m_formats.clear();
    for (const KvGridColumn &c : std::as_const(m_columns)) {
        m_map << m_table.indexOf(c.field);
        m_formats << KvDisplayFormat::parse(m_formatTexts.value(c.field.toLower()));
    }
}

QString KvGridModel::cellText(int row, int logical) const
{
    const int tc = tableColumn(logical);
    if (tc < 0 || row < 0 || row >= m_table.rowCount())
        return QString();
    return FormatDisplayValue(m_table.value(row, tc), m_table.column(tc).type, m_formats[logical]);
}

int KvGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int KvGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant KvGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int col = index.column();
    const KvGridColumn &c = m_columns[col];
    switch (role) {
    case Qt::DisplayRole:
        return c.checkBox ? QVariant() : QVariant(cellText(index.row(), col));
    case Qt::CheckStateRole: {
        if (!c.checkBox)
            return QVariant();
        const int tc = tableColumn(col);
        const QVariant v = tc < 0 ? QVariant() : m_table.value(index.row(), tc);
        return isChecked(v) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(qtAlign(c.align));
    default:
        return QVariant();
    }
}

QVariant KvGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns[section].caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant();
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section == m_currentRow ? QStringLiteral("▶") : QString();
    return QVariant();
}

Qt::ItemFlags KvGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_columns[index.column()].checkBox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// ---------------------------------------------------------------------------
// Parts of the widget

namespace {

// Draws check boxes centred in their cell.
class KvGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant check = index.data(Qt::CheckStateRole);
        if (!check.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        QStyleOptionButton box;
        const QRect ind = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, opt.widget);
        box.rect = QRect(option.rect.x() + (option.rect.width() - ind.width()) / 2,
                         option.rect.y() + (option.rect.height() - ind.height()) / 2, ind.width(), ind.height());
        box.state = QStyle::State_Enabled
                  | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
    }
};

// The row indicator: a narrow vertical header; the model marks the current row.
class KvRowIndicator : public QHeaderView {
public:
    explicit KvRowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultAlignment(Qt::AlignCenter);
        setFixedWidth(14);
    }
};

} // namespace

// The footer row under the grid, aligned with the columns above it.
class KvGridFooter : public QWidget {
public:
    explicit KvGridFooter(TKvDbGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QTableView *view = m_grid->m_view;
        QHeaderView *h = view->horizontalHeader();
        const int left = view->frameWidth() + view->verticalHeader()->width();
        int frozenWidth = 0;
        for (int pos = 0; pos < m_grid->m_frozen && pos < h->count(); ++pos)
            frozenWidth += h->sectionSize(h->logicalIndex(pos));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int pos = 0; pos < h->count(); ++pos) {
            const int logical = h->logicalIndex(pos);
            if (h->isSectionHidden(logical))
                continue;
            const bool frozen = pos < m_grid->m_frozen;
            const int x = left + (frozen ? h->sectionPosition(logical) : h->sectionViewportPosition(logical));
            const QRect cell(x, 1, h->sectionSize(logical), height() - 1);
            p.save();
            if (!frozen)
                p.setClipRect(QRect(left + frozenWidth, 0, width(), height()));
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->footerText(pos);
            if (!text.isEmpty()) {
                p.setPen(palette().color(QPalette::ButtonText));
                const KvGridColumn col = m_grid->m_model->columns()[logical];
                const bool isSum = m_grid->m_footers.value(col.field.toLower()).sum;
                p.drawText(cell.adjusted(2, 0, -2, 0), isSum ? qtAlign(col.align) : Qt::AlignCenter, text);
            }
            p.restore();
        }
    }

private:
    TKvDbGrid *m_grid;
};

// ---------------------------------------------------------------------------
// The grid

TKvDbGrid::TKvDbGrid(QWidget *parent)
    : QWidget(parent), m_model(new KvGridModel(this)), m_view(new QTableView(this)), m_frozenView(nullptr),
      m_footer(nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    m_footer = new KvGridFooter(this);
    m_footer->setVisible(false);
    layout->addWidget(m_footer);
    KvGridAccessible::Install();
    m_view->setObjectName(QLatin1String(KvGridAccessible::ViewName));
    m_footer->setObjectName(QLatin1String(KvGridAccessible::FooterName));

    auto *indicator = new KvRowIndicator(m_view);
    m_view->setVerticalHeader(indicator);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new KvGridDelegate(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setWordWrap(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    indicator->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    QHeaderView *h = m_view->horizontalHeader();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setMinimumSectionSize(8);
    h->setSectionResizeMode(QHeaderView::Interactive);

    // The frozen part: a second view over the same model and selection, laid over
    // the left edge of the main view, showing only the leading columns.
    m_frozenView = new QTableView(m_view);
    m_frozenView->setModel(m_model);
    m_frozenView->setSelectionModel(m_view->selectionModel());
    m_frozenView->setItemDelegate(new KvGridDelegate(m_frozenView));
    m_frozenView->setFocusPolicy(Qt::NoFocus);
    // The frozen part never scrolls sideways, also not when the shared current
    // cell moves to a column it hides.
    m_frozenView->setAutoScroll(false);
    connect(m_frozenView->horizontalScrollBar(), &QAbstractSlider::valueChanged, m_frozenView,
            [this](int v) { if (v != 0) m_frozenView->horizontalScrollBar()->setValue(0); });
    m_frozenView->verticalHeader()->hide();
    m_frozenView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozenView->verticalHeader()->setDefaultSectionSize(indicator->defaultSectionSize());
    m_frozenView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozenView->horizontalHeader()->setSectionsClickable(true);
    m_frozenView->horizontalHeader()->setHighlightSections(false);
    m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_frozenView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_frozenView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozenView->setAlternatingRowColors(true);
    m_frozenView->setWordWrap(false);
    m_frozenView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_frozenView->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    m_frozenView->hide();
    m_view->viewport()->installEventFilter(this);

    connect(m_frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozenView->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(h, &QHeaderView::sectionResized, this, [this](int logicalIndex, int, int newSize) {
        if (newSize > 0)
            m_frozenView->setColumnWidth(logicalIndex, newSize);
        layoutFrozen();
        m_footer->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this] { syncFrozenColumns(); });
    connect(m_view->horizontalScrollBar(), &QAbstractSlider::valueChanged, m_footer,
            qOverload<>(&QWidget::update));

    auto clicked = [this](int logicalIndex) {
        if (!m_titleButtons)
            return;
        const int pos = m_view->horizontalHeader()->visualIndex(logicalIndex);
        emit titleClicked(m_model->columns().value(logicalIndex).field, pos);
    };
    connect(h, &QHeaderView::sectionClicked, this, clicked);
    connect(m_frozenView->horizontalHeader(), &QHeaderView::sectionClicked, this, clicked);

    auto menu = [this](QAbstractItemView *v) {
        return [this, v](const QPoint &pos) { emit contextMenuRequested(v->viewport()->mapToGlobal(pos)); };
    };
    connect(m_view, &QWidget::customContextMenuRequested, this, menu(m_view));
    connect(m_frozenView, &QWidget::customContextMenuRequested, this, menu(m_frozenView));
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { emit rowDoubleClicked(i.row()); });
    connect(m_frozenView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowDoubleClicked(i.row()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                const int row = current.isValid() ? current.row() : -1;
                m_model->setCurrentRowMark(row);
                emit currentRowChanged(row);
                if (row >= 0 && row == m_model->rowCount() - 1)
                    emit reachedEnd();
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { KvGridAccessible::AnnounceCurrent(m_view); });
    connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        if (value > 0 && value == m_view->verticalScrollBar()->maximum())
            emit reachedEnd();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { invalidateFooter(); });
}

TKvDbGrid::~TKvDbGrid() = default;

int TKvDbGrid::logical(int position) const
{
    if (position < 0 || position >= columnCount())
        return -1;
    return m_view->horizontalHeader()->logicalIndex(position);
}

void TKvDbGrid::clearColumns()
{
    m_model->setColumns({});
    syncFrozenColumns();
}

void TKvDbGrid::addColumn(const KvGridColumn &column)
{
    // The view's own section order is reset so that new columns follow the existing
    // ones in the order they were added.
    QList<KvGridColumn> cols;
    for (int p = 0; p < columnCount(); ++p)
        cols << this->column(p);
    cols << column;
    m_model->setColumns(cols);
    QHeaderView *h = m_view->horizontalHeader();
    for (int i = 0; i < cols.size(); ++i) {
        const int v = h->visualIndex(i);
        if (v != i)
            h->moveSection(v, i);
        m_view->setColumnWidth(i, qMax(0, cols[i].width));
        m_view->setColumnHidden(i, !cols[i].visible);
    }
    syncFrozenColumns();
}

int TKvDbGrid::columnCount() const { return m_model->columnCount(); }

KvGridColumn TKvDbGrid::column(int position) const
{
    const int l = logical(position);
    if (l < 0)
        return {};
    KvGridColumn c = m_model->columns()[l];
    c.width = columnWidth(position);
    return c;
}

QString TKvDbGrid::columnField(int position) const
{
    const int l = logical(position);
    return l < 0 ? QString() : m_model->columns()[l].field;
}

int TKvDbGrid::positionOfField(const QString &field) const
{
    for (int p = 0; p < columnCount(); ++p) {
        if (columnField(p).compare(field, Qt::CaseInsensitive) == 0)
            return p;
    }
    return -1;
}

int TKvDbGrid::columnWidth(int position) const
{
    const int l = logical(position);
    if (l < 0)
        return 0;
    // A hidden section reports no size; its width lives on in the column record.
    if (m_view->isColumnHidden(l))
        return m_model->columns()[l].width;
    return m_view->columnWidth(l);
}

void TKvDbGrid::setColumnWidth(int position, int width)
{
    const int l = logical(position);
    if (l >= 0)
        m_view->setColumnWidth(l, width);
}

bool TKvDbGrid::isColumnVisible(int position) const
{
    const int l = logical(position);
    return l >= 0 && !m_view->isColumnHidden(l);
}

void TKvDbGrid::moveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= columnCount() || to >= columnCount())
        return;
    m_view->horizontalHeader()->moveSection(from, to);
}

QString TKvDbGrid::titleCaption(int position) const
{
    const int l = logical(position);
    return l < 0 ? QString() : m_model->columns()[l].caption;
}

void TKvDbGrid::setTitleCaption(int position, const QString &caption)
{
    m_model->setCaption(logical(position), caption);
}

void TKvDbGrid::SetSortArrows(const TCols_kv &cols, bool upMeansAscending)
{
    auto arrow = [upMeansAscending](const QString &direction) {
        const bool asc = direction.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0;
        return QString(asc == upMeansAscending ? u'↑' : u'↓');
    };
    for (int p = 0; p < columnCount(); ++p) {
        const QString field = columnField(p);
        QString caption = withoutArrows(titleCaption(p));
        if (cols.SortType == SingleFieldSort) {
            if (field == cols.SortField)
                caption += arrow(cols.SortValue);
        } else if (cols.SortType == MuiltFieldSort) {
            const qsizetype i = cols.SortFields.indexOf(field);
            if (i >= 0)
                caption += arrow(cols.SortValues.value(i));
        }
        setTitleCaption(p, caption);
    }
}

void TKvDbGrid::setTitleButtons(bool on)
{
    m_titleButtons = on;
    m_view->horizontalHeader()->setSectionsClickable(on);
    m_frozenView->horizontalHeader()->setSectionsClickable(on);
}

void TKvDbGrid::setFrozenColumns(int count)
{
    m_frozen = qMax(0, count);
    syncFrozenColumns();
}

void TKvDbGrid::syncFrozenColumns()
{
    QHeaderView *h = m_view->horizontalHeader();
    QHeaderView *fh = m_frozenView->horizontalHeader();
    for (int pos = 0; pos < h->count(); ++pos) {
        const int l = h->logicalIndex(pos);
        const int fv = fh->visualIndex(l);
        if (fv != pos && fv >= 0)
            fh->moveSection(fv, pos);
    }
    int shown = 0;
    for (int pos = 0; pos < h->count(); ++pos) {
        const int l = h->logicalIndex(pos);
        const bool inFrozen = pos < m_frozen && !h->isSectionHidden(l);
        m_frozenView->setColumnHidden(l, !inFrozen);
        if (inFrozen) {
            m_frozenView->setColumnWidth(l, h->sectionSize(l));
            ++shown;
        }
    }
    m_frozenView->setVisible(shown > 0);
    layoutFrozen();
    m_footer->update();
}

void TKvDbGrid::layoutFrozen()
{
    if (!m_frozenView->isVisible() && m_frozen == 0)
        return;
    QHeaderView *h = m_view->horizontalHeader();
    int width = 0;
    for (int pos = 0; pos < m_frozen && pos < h->count(); ++pos) {
        const int l = h->logicalIndex(pos);
        if (!h->isSectionHidden(l))
            width += h->sectionSize(l);
    }
    m_frozenView->horizontalHeader()->setFixedHeight(h->height());
    m_frozenView->setGeometry(m_view->verticalHeader()->width() + m_view->frameWidth(), m_view->frameWidth(),
                              width, m_view->viewport()->height() + h->height());
}

void TKvDbGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrozen();
}

bool TKvDbGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The view's viewport gets its size only after our own resize; follow it.
    if (watched == m_view->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        layoutFrozen();
    return QWidget::eventFilter(watched, event);
}

void TKvDbGrid::setData(const MemTable &table)
{
    m_model->setTable(table);
    layoutFrozen();
}

bool TKvDbGrid::appendData(const MemTable &more)
{
    if (!m_model->appendTable(more))
        return false;
    invalidateFooter();
    return true;
}

int TKvDbGrid::mergeRow(const MemTable &packet, int row)
{
    const int merged = m_model->mergeRow(packet, row);
    invalidateFooter();
    return merged;
}

bool TKvDbGrid::removeRow(int row)
{
    if (!m_model->removeTableRow(row))
        return false;
    invalidateFooter();
    return true;
}

const MemTable &TKvDbGrid::data() const { return m_model->table(); }
int TKvDbGrid::rowCount() const { return m_model->rowCount(); }

void TKvDbGrid::setDisplayFormat(const QString &field, const QString &format)
{
    m_formats.insert(field.toLower(), format);
    m_model->setDisplayFormats(m_formats);
    invalidateFooter();
}

void TKvDbGrid::clearDisplayFormats()
{
    m_formats.clear();
    m_model->setDisplayFormats(m_formats);
    invalidateFooter();
}

QString TKvDbGrid::cellText(int row, int position) const
{
    const int l = logical(position);
    if (l < 0)
        return QString();
    if (m_model->columns()[l].checkBox) {
        const int tc = m_model->tableColumn(l);
        return tc < 0 ? QString() : m_model->table().value(row, tc).toString();
    }
    return m_model->cellText(row, l);
}

int TKvDbGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TKvDbGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    int col = 0;
    for (int p = 0; p < columnCount(); ++p) {
        if (isColumnVisible(p)) {
            col = logical(p);
            break;
        }
    }
    m_view->setCurrentIndex(m_model->index(row, col));
}

// ---------------------------------------------------------------------------
// Footer

void TKvDbGrid::setFooterVisible(bool on) { m_footer->setVisible(on); }
bool TKvDbGrid::footerVisible() const { return !m_footer->isHidden(); }

void TKvDbGrid::clearFooters()
{
    m_footers.clear();
    invalidateFooter();
}

void TKvDbGrid::setFooterSum(const QString &field)
{
    m_footers[field.toLower()] = Footer{true, QString()};
    invalidateFooter();
}

void TKvDbGrid::setFooterText(const QString &field, const QString &text)
{
    m_footers[field.toLower()] = Footer{false, text};
    invalidateFooter();
}

void TKvDbGrid::setFooterTotal(const QString &field, const Currency &total)
{
    m_footers[field.toLower()] = Footer{true, QString(), true, total};
    invalidateFooter();
}

void TKvDbGrid::invalidateFooter()
{
    m_footerValid = false;
    if (m_footer) {
        m_footer->update();
        if (QAccessible::isActive()) {
            QAccessibleEvent event(m_footer, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void TKvDbGrid::computeFooter() const
{
    const QList<KvGridColumn> &cols = m_model->columns();
    const MemTable &t = m_model->table();
    m_footerCache = QList<QString>(cols.size());
    for (int l = 0; l < cols.size(); ++l) {
        const auto it = m_footers.constFind(cols[l].field.toLower());
        if (it == m_footers.cend())
            continue;
        if (!it->sum) {
            m_footerCache[l] = it->text;
            continue;
        }
        const int tc = m_model->tableColumn(l);
        if (tc < 0)
            continue;
        const FieldType type = t.column(tc).type;
        Currency sum = it->total;
        bool inRange = true;
        for (int r = 0; inRange && !it->fixed && r < t.rowCount(); ++r) {
            Currency c;
            if (numericValue(t.value(r, tc), type, &c))
                inRange = sum.add(c);
        }
        const KvDisplayFormat f = KvDisplayFormat::parse(m_formats.value(cols[l].field.toLower()));
        // a sum that no Currency can hold is named as such, never shown wrapped or clipped
        if (!inRange)
            m_footerCache[l] = FooterOutOfRange();
        else
            m_footerCache[l] = f.kind == KvDisplayFormat::Decimal ? decimalText(sum, f.decimals) : sum.toString();
    }
    m_footerValid = true;
}

QString TKvDbGrid::footerText(int position) const
{
    const int l = logical(position);
    if (l < 0)
        return QString();
    if (!m_footerValid || m_footerCache.size() != columnCount())
        computeFooter();
    return m_footerCache.value(l);
}

// ---------------------------------------------------------------------------
// Export

KvXlsxPlan TKvDbGrid::xlsxPlan() const
{
    KvXlsxPlan plan;
    const MemTable &t = m_model->table();
    for (int pos = 0; pos < columnCount(); ++pos) {
        const int l = logical(pos);
        if (m_view->isColumnHidden(l))
            continue;
        const KvGridColumn &col = m_model->columns()[l];
        const int tc = m_model->tableColumn(l);
        KvXlsxPlan::Column c{col.field, KvDisplayFormat::parse(m_formats.value(col.field.toLower())), col.checkBox};
        const bool decimal = !c.checkBox && tc >= 0 && isNumericType(t.column(tc).type)
                             && c.format.kind == KvDisplayFormat::Decimal;
        plan.columns << c;
        plan.sheet << report::XlsxColumn{withoutArrows(col.caption), qMax(2.0, columnWidth(pos) / 7.0),
                                         decimal ? c.format.decimals : -1};
    }
    return plan;
}

namespace {

// A date the sheet shows as "yyyy-MM-dd" (the grid's text), in the years whose ISO
// text is that; invalid otherwise.
QDate plainDate(const QVariant &v, FieldType type, const KvXlsxPlan::Column &c)
{
    if (type != FieldType::Date || c.checkBox
        || (c.format.kind != KvDisplayFormat::None && c.format.kind != KvDisplayFormat::Date))
        return QDate();
    const QDate day = v.toDate();
    return day.year() >= 1 && day.year() <= 9999 ? day : QDate();
}

}   // namespace

bool TKvDbGrid::writeXlsxRows(report::XlsxStream &x, const KvXlsxPlan &plan, const MemTable &rows, QString *error)
{
    struct Source {
        int column;
        FieldType type;
    };
    QList<Source> sources;
    for (const KvXlsxPlan::Column &c : plan.columns) {
        const int i = rows.indexOf(c.field);
        sources << Source{i, i >= 0 ? rows.column(i).type : FieldType::String};
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        x.beginRow();
        for (int i = 0; i < plan.columns.size(); ++i) {
            const KvXlsxPlan::Column &c = plan.columns[i];
            const Source &src = sources[i];
            const QVariant &v = src.column >= 0 ? rows.value(r, src.column) : QVariant();
            Currency num;
            if (!v.isValid())
                x.addEmpty();
            else if (!c.checkBox && (plan.sheet[i].decimals >= 0 || c.format.kind == KvDisplayFormat::None)
                     && isNumericType(src.type) && numericValue(v, src.type, &num))
                x.addNumber(src.type == FieldType::Double ? v.toDouble() : num.toDouble());
            else if (const QDate day = plainDate(v, src.type, c); day.isValid())
                x.addText(day.toString(Qt::ISODate));   // as the grid shows it, without a pattern to read per cell
            else
                x.addText(c.checkBox ? v.toString() : FormatDisplayValue(v, src.type, c.format));
        }
        if (!x.endRow(error))
            return false;
    }
    return true;
}

bool TKvDbGrid::exportToXlsx(const QString &fileName, QString *error) const
{
    const KvXlsxPlan plan = xlsxPlan();
    report::XlsxStream x;
    return x.open(fileName, plan.sheet, error) && writeXlsxRows(x, plan, m_model->table(), error) && x.finish(error);
}

QString TKvDbGrid::askExcelFileName(QWidget *parent)
{
    QString name = dialogs().saveFileName(parent, QString(), QString(), QStringLiteral("Excel文件(*.xlsx)"));
    if (name.isEmpty())
        return QString();
    const QFileInfo info(name);
    name = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xlsx");
    if (QFileInfo::exists(name) && AskYesNo(QStringLiteral("目标文件已存在，确认覆盖目标文件吗？")) != Answer::Yes)
        return QString();
    return name;
}

bool TKvDbGrid::SaveExcel(QWidget *parent)
{
    if (rowCount() == 0) {
        ShowPrompt(QStringLiteral("当前没有可供操作的记录！"));
        return false;
    }
    const QString name = askExcelFileName(parent);
    if (name.isEmpty())
        return false;
    QString error;
    if (!exportToXlsx(name, &error)) {
        ShowPrompt(error);
        return false;
    }
    return true;
}

/*
 * Shared machinery for list windows: one or more TKvDbGrid grids, each with column defaults and a
 * column file, plus paging through Fy, sorting, a search bar and the merging of single changed
 * rows. Grids are registered with AddListGrid before the first show. Grid 0 is the main list that
 * paging, status, current-row and merge methods act on. Columns are built once at the first
 * FormShow and saved back at FormClose. m_merging is raised while a page or a row is put into grid
 * 0 and lowered once the current row has been chosen.
 */
#include "LieBiaoBase.h"

#include "AppInfo.h"
#include "AppState.h"
#include "ColInfoGrid.h"
#include "IniCaoZuo.h"
#include "KvClasses.h"
#include "KvDbGrid.h"
#include "LieSouSuo.h"
#include "My_DlgBox.h"
#include "PaiXuSeZhi.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

TFrmLieBiaoBase::TFrmLieBiaoBase(QWidget *parent) : TFrmBase(parent) {}

// The returned index is what ColumnFile and ShowTable take. The grid's columns stay empty until
// the first FormShow builds them.
int TFrmLieBiaoBase::AddListGrid(TKvDbGrid *grid, ColumnDefaults defaults, const QString &fileSuffix, bool plain)
{
    m_grids.push_back(ListGrid{grid, std::move(defaults), fileSuffix, plain, TCols_kv()});
    return int(m_grids.size()) - 1;
}

QString TFrmLieBiaoBase::ColumnFile(int grid) const
{
    // Plain concatenation: fConfigPath "cfg/", sName "Orders" and suffix ".col" give
    // "cfg/Orders.col". A separator has to end fConfigPath, or the names run together.
    return fConfigPath + sName + m_grids.at(size_t(grid)).fileSuffix;
}

void TFrmLieBiaoBase::ShowTable(int grid, const MemTable &table)
{
    ListGrid &g = m_grids.at(size_t(grid));
    g.grid->setData(table);
    // Formatting is applied again after every new data set.
    FormatCds(g.cols, g.grid);
}

void TFrmLieBiaoBase::FormShow()
{
    TFrmBase::FormShow();
    // A child window is shown again at every tab switch; its columns, and the sort
    // the user clicked since, must survive that.
    if (m_columnsBuilt)
        return;
    m_columnsBuilt = true;
    // Defaults are laid down first and the file is read over them. The columns are then ordered by
    // SetSortByXh and put into the grid.
    for (size_t i = 0; i < m_grids.size(); ++i) {
        ListGrid &g = m_grids[i];
        g.cols = TCols_kv();
        if (g.defaults)
            g.defaults(g.cols);
        g.cols.SetFromFile(ColumnFile(int(i)));
        g.cols.SetSortByXh();
        FillDbgrdCol(g.cols, g.grid, g.plain);
    }
    // Runs once, after every grid has its columns.
    ListOpened();
}

bool TFrmLieBiaoBase::SaveColumnSets()
{
    bool ok = true;
    for (size_t i = 0; i < m_grids.size(); ++i) {
        ListGrid &g = m_grids[i];
        SetColSortandWidthFromDbGrd(g.cols, g.grid);
        // The save comes before "&& ok", so every grid is saved even after an earlier one fails.
        ok = g.cols.SaveToFile(ColumnFile(int(i))) && ok;
    }
    return ok;
}

void TFrmLieBiaoBase::FormClose()
{
    // A failed save is reported, but the window still closes.
    if (!SaveColumnSets())
        CloseWriteFailed(QStringLiteral("column files of ") + sName);
    TFrmBase::FormClose();
}

void TFrmLieBiaoBase::ReapplyColumnDefaults()
{
    for (ListGrid &g : m_grids) {
        // Rebuilds the defaults, for example after the system-settings command. The user's sort
        // settings and FSuoDinLieSu are carried over from the current columns.
        TCols_kv fresh;
        if (g.defaults)
            g.defaults(fresh);
        // The user's sort stays; widths and order come from the grid, whose columns
        // are left as they are.
        fresh.SortType = g.cols.SortType;
        fresh.SortField = g.cols.SortField;
        fresh.SortValue = g.cols.SortValue;
        fresh.SortFields = g.cols.SortFields;
        fresh.SortValues = g.cols.SortValues;
        fresh.FSuoDinLieSu = g.cols.FSuoDinLieSu;
        // Widths and column order are read back from the grid into the fresh set.
        SetColSortandWidthFromDbGrd(fresh, g.grid);
        g.cols = fresh;
        FormatCds(g.cols, g.grid);
    }
}

void TFrmLieBiaoBase::ExecuteCmd(const TCommandInfo &cmd)
{
    if (cmd.MessageID == Cmd::XiTonSeZhi)
        ReapplyColumnDefaults();
}

void TFrmLieBiaoBase::ReadRecordInAPage()
{
    if (fIniFile.isEmpty())
        return;
    // TFenYe::DefaultRecordInAPage is used when the file has no entry. Without a settings file, Fy
    // keeps its own value.
    Fy.SetRecordInAPage(IniReadInt(QStringLiteral("fRecordInAPage"), sName, fIniFile, TFenYe::DefaultRecordInAPage));
}

void TFrmLieBiaoBase::pageMove(const QString &refusal)
{
    // An empty refusal means Fy accepted the move, so the page is loaded. Otherwise the refusal is
    // shown and nothing is reloaded.
    if (!refusal.isEmpty()) {
        ShowPrompt(refusal);
        return;
    }
    LoadPage();
}

void TFrmLieBiaoBase::PriorPage()
{
    pageMove(Fy.GoPrior());
}

void TFrmLieBiaoBase::NextPage()
{
    pageMove(Fy.GoNext());
}

void TFrmLieBiaoBase::FirstPage()
{
    pageMove(Fy.GoFirst());
}

void TFrmLieBiaoBase::LastPage()
{
    pageMove(Fy.GoLast());
}

void TFrmLieBiaoBase::GoToPage()
{
    QString typed;
    // A cancelled prompt changes nothing.
    if (!InputPrompt(TFenYe::GoToPrompt(), typed))
        return;
    pageMove(Fy.GoTo(typed));
}

void TFrmLieBiaoBase::ChangeRecordInAPage()
{
    // The prompt opens showing the current page size.
    QString typed = QString::number(Fy.RecordInAPage());
    if (!InputPrompt(TFenYe::RecordInAPagePrompt(), typed))
        return;
    const QString refusal = Fy.ChangeRecordInAPage(typed);
    // The size is stored only when Fy accepted it. pageMove then reloads or shows the refusal.
    if (refusal.isEmpty() && !fIniFile.isEmpty())
        IniWriteInt(QStringLiteral("fRecordInAPage"), sName, Fy.RecordInAPage(), fIniFile);
    pageMove(refusal);
}

void TFrmLieBiaoBase::ShowPageStatus(QLabel *label, int rowsOnPage) const
{
    // The label shows the HTML form, and screen readers get the plain form.
    label->setText(Fy.StatusHtml(rowsOnPage));
    label->setAccessibleDescription(Fy.StatusText(rowsOnPage));
}

QLabel *TFrmLieBiaoBase::AddPageStatus(QBoxLayout *layout, QWidget *parent, const QString &name)
{
    m_pageStatus = new QLabel(parent);
    m_pageStatus->setAccessibleName(name);
    layout->addWidget(m_pageStatus, 1);
    return m_pageStatus;
}

void TFrmLieBiaoBase::RefreshPageStatus()
{
    // Does nothing until AddPageStatus has made the label. The row count comes from grid 0.
    if (m_pageStatus)
        ShowPageStatus(m_pageStatus, m_grids.at(0).grid->rowCount());
}

void TFrmLieBiaoBase::ShowListPage(const MemTable &page, const QString &key, const QVariant &keep)
{
    TKvDbGrid *grid = m_grids.at(0).grid;
    m_merging = true;   // the current row is set once, below
    ShowTable(0, page);
    grid->SetSortArrows(Lbzd());
    RefreshPageStatus();
    if (page.rowCount() > 0) {
        // With no kept value, or a kept value not found under key, the first row becomes current.
        // For example, keep "A7" found at index 3 selects row 3.
        const int kept = keep.toString().isEmpty() ? -1 : page.findRow(key, keep);
        grid->setCurrentRow(kept < 0 ? 0 : kept);
    }
    m_merging = false;
}

// --- the shared chrome

QPushButton *TFrmLieBiaoBase::ListButton(QLayout *layout, QWidget *parent, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    // Keeps these buttons from becoming the dialog's default, so Enter, such as in the search
    // edit, does not press them.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

void TFrmLieBiaoBase::AddButtons(QLayout *layout, QWidget *parent, const Commands &commands)
{
    // Each caption is UTF-8 text, and each entry's callable is run on this window when clicked.
    for (const auto &[text, run] : commands)
        connect(ListButton(layout, parent, QString::fromUtf8(text)), &QPushButton::clicked, this, run);
}

void TFrmLieBiaoBase::AddMenuItems(QMenu *menu, const Commands &commands)
{
    for (const auto &[text, run] : commands)
        connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, this, run);
}

QPushButton *TFrmLieBiaoBase::MenuButton(QLayout *layout, QWidget *parent, const QString &text, QMenu *menu)
{
    QPushButton *b = ListButton(layout, parent, text);
    // The menu opens just below the button's bottom-left corner.
    connect(b, &QPushButton::clicked, this, [b, menu] { menu->popup(b->mapToGlobal(QPoint(0, b->height()))); });
    return b;
}

QMenu *TFrmLieBiaoBase::AddListMenu(TKvDbGrid *grid, const Commands &items)
{
    // A further call makes a new menu, and every grid connected so far then pops up the newest
    // one.
    ListMenu = new QMenu(this);
    AddMenuItems(ListMenu, items);
    connect(grid, &TKvDbGrid::contextMenuRequested, this, [this](const QPoint &p) { ListMenu->popup(p); });
    return ListMenu;
}

QBoxLayout *TFrmLieBiaoBase::AddRightSide(QSplitter *split, QWidget **right, QVBoxLayout **column)
{
    *right = new QWidget(split);
    *column = new QVBoxLayout(*right);
    (*column)->setContentsMargins(0, 0, 0, 0);
    // *right and *column receive the new widget and its margin-free vertical layout. The returned
    // horizontal row is added at the top of that column.
    auto *pages = new QHBoxLayout;
    (*column)->addLayout(pages);
    return pages;
}

QToolButton *TFrmLieBiaoBase::AddLeftToggle(QLayout *layout, QWidget *parent, QWidget *left, int fixedWidth)
{
    auto *toggle = new QToolButton(parent);
    toggle->setText(QStringLiteral("<"));
    if (fixedWidth > 0)
        toggle->setFixedWidth(fixedWidth);
    layout->addWidget(toggle);
    // The caption follows the panel: "<" while the left panel is visible, ">" while it is hidden.
    connect(toggle, &QToolButton::clicked, this, [left, toggle] {
        left->setVisible(!left->isVisible());
        toggle->setText(left->isVisible() ? QStringLiteral("<") : QStringLiteral(">"));
    });
    return toggle;
}

void TFrmLieBiaoBase::AddPageButtons(QLayout *layout, QWidget *parent)
{
    // Captions and slots of the six paging buttons, in the order they are laid out.
    const std::pair<const char *, void (TFrmLieBiaoBase::*)()> buttons[] = {
        {"上一页", &TFrmLieBiaoBase::PriorPage},  {"下一页", &TFrmLieBiaoBase::NextPage},
        {"到首页", &TFrmLieBiaoBase::FirstPage},  {"到尾页", &TFrmLieBiaoBase::LastPage},
        {"到指定页", &TFrmLieBiaoBase::GoToPage}, {"修改每页记录数", &TFrmLieBiaoBase::ChangeRecordInAPage},
    };
    for (const auto &[text, run] : buttons)
        connect(ListButton(layout, parent, QString::fromUtf8(text)), &QPushButton::clicked, this, run);
}

QPushButton *TFrmLieBiaoBase::AddSortButton(QLayout *layout, QWidget *parent)
{
    BtnPaiXu = ListButton(layout, parent, QStringLiteral("单列排序"));
    connect(BtnPaiXu, &QPushButton::clicked, this, &TFrmLieBiaoBase::SortSettings);
    return BtnPaiXu;
}

void TFrmLieBiaoBase::ShowSortMode()
{
    // BtnPaiXu is null until AddSortButton has run.
    if (BtnPaiXu)
        BtnPaiXu->setText(SortModeCaption(Lbzd()));
}

void TFrmLieBiaoBase::SortSettings()
{
    // The page reloads only when the dialog reports a change, but the caption is refreshed either
    // way.
    if (RunSortDialog(this, Lbzd()))
        LoadPage();
    ShowSortMode();
}

void TFrmLieBiaoBase::TitleClicked(const QString &field)
{
    // Reloads only when TitleClickReload reports that the sort changed.
    if (TitleClickReload(Lbzd(), field))
        LoadPage();
}

void TFrmLieBiaoBase::AddSearchBar(QBoxLayout *bar)
{
    Cbb1 = new QComboBox(this);
    Cbb1->setAccessibleName(QStringLiteral("查找字段"));
    Cbb2 = new QComboBox(this);
    Cbb2->setAccessibleName(QStringLiteral("查找条件"));
    Edt1 = new QLineEdit(this);
    Edt1->setAccessibleName(QStringLiteral("查找内容"));
    // Hidden at first. searchFieldChanged swaps it with Edt1 for date and date-time fields.
    Dtp1 = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    Dtp1->setAccessibleName(QStringLiteral("查找日期"));
    Dtp1->setCalendarPopup(true);
    Dtp1->hide();
    bar->addWidget(Cbb1);
    bar->addWidget(Cbb2);
    bar->addWidget(Edt1);
    bar->addWidget(Dtp1);
    // The button and Enter in Edt1 both run SearchNow.
    connect(ListButton(bar, this, QStringLiteral("查找")), &QPushButton::clicked, this, [this] { SearchNow(); });
    connect(Edt1, &QLineEdit::returnPressed, this, [this] { SearchNow(); });
    connect(Cbb1, &QComboBox::currentTextChanged, this, &TFrmLieBiaoBase::searchFieldChanged);
}

void TFrmLieBiaoBase::LoadSearchFields()
{
    // The flag blocks searchFieldChanged while the combo is cleared and refilled, so it runs only
    // once at the end, for the final field.
    m_loadingSearchFields = true;
    Cbb1->clear();
    // Columns shown as lxsBiYin are not offered as search fields.
    for (const TColInfo_kv &c : Lbzd().ColInfos)
        if (c.XSFS != lxsBiYin)
            Cbb1->addItem(c.CxXsm);
    // Restores the last chosen field by its text. An unknown or missing text selects the first
    // entry.
    const int stored = Cbb1->findText(IniReadStr(QStringLiteral("Cbb1Text"), sName, fIniFile, QString()));
    Cbb1->setCurrentIndex(stored < 0 ? 0 : stored);
    m_loadingSearchFields = false;
    searchFieldChanged();
}

void TFrmLieBiaoBase::searchFieldChanged()
{
    const int i = Lbzd().IndexOfCxXsm(Cbb1->currentText());
    // Also returns when the text names no column, for example while Cbb1 is empty.
    if (i < 0 || m_loadingSearchFields)
        return;
    const TColInfo_kv &col = Lbzd().ColInfos.at(i);
    const QStringList offered = SearchConditions(col.Sjlx);
    Cbb2->clear();
    // With no conditions for the type, Cbb2 stays empty and the editors keep their previous state.
    if (offered.isEmpty()) {
        ShowPrompt(UnknownSearchTypeMessage());
        return;
    }
    Cbb2->addItems(offered);
    Cbb2->setCurrentIndex(DefaultSearchCondition(col.Sjlx));
    // Date and date-time fields use the date editor. sjlxLj fields leave the text edit disabled,
    // and the display format drops the time for sjlxRq.
    const bool date = col.Sjlx == sjlxRq || col.Sjlx == sjlxRqsj;
    Dtp1->setVisible(date);
    Edt1->setVisible(!date);
    Edt1->setEnabled(col.Sjlx != sjlxLj);
    Dtp1->setDisplayFormat(col.Sjlx == sjlxRq ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Returns nullopt when the field is unknown or the builder refuses, after showing the refusal.
// *column is set only on success and points into Lbzd().ColInfos.
std::optional<QString> TFrmLieBiaoBase::ReadSearch(const SearchBuilder &build, const TColInfo_kv **column)
{
    const int i = Lbzd().IndexOfCxXsm(Cbb1->currentText());
    if (i < 0)
        return std::nullopt;
    const TColInfo_kv &col = Lbzd().ColInfos.at(i);
    const TSouSuoTiaoJian r = build(col, Cbb2->currentText(), Edt1->text(), Dtp1->dateTime());
    if (!r.refusal.isEmpty()) {
        ShowPrompt(r.refusal);
        return std::nullopt;
    }
    if (column)
        *column = &col;
    return r.where;
}

void TFrmLieBiaoBase::RestoreLeftWidth(QSplitter *split, int fallback, int minimum)
{
    int w = IniReadInt(QStringLiteral("PnlLeftWidth"), sName, fIniFile, fallback);
    // Only when minimum is positive: a stored width below it, or one leaving under 100 pixels of
    // the window, is replaced by fallback. For example, a window 800 wide rejects 750. qMax keeps
    // the width positive.
    if (minimum > 0 && (w < minimum || w > width() - 100))
        w = fallback;
    w = qMax(1, w);
    // Sizes that do not add up to the splitter's own width are scaled to it: on the
    // first showing its layout may not have run yet, so it is run now and the right
    // side takes exactly what the splitter has beyond the kept width.
    if (layout())
        layout()->activate();
    // Example: an 800-wide splitter with two widgets and 5-pixel handles gives room 795, so a kept
    // width of 200 gives sizes {200, 595}.
    const int room = split->width() - split->handleWidth() * (split->count() - 1);
    split->setSizes({w, qMax(1, room - w)});
}

bool TFrmLieBiaoBase::SaveListSettings(const QWidget *left)
{
    // Each write is attempted even after an earlier one fails, and the result is false if any
    // failed.
    bool ok = true;
    // shown to the user, not on screen now: a dialog is already hidden when it closes
    if (left && left->isVisibleTo(this))
        ok = IniWriteInt(QStringLiteral("PnlLeftWidth"), sName, left->width(), fIniFile) && ok;
    ok = IniWriteInt(QStringLiteral("fRecordInAPage"), sName, Fy.RecordInAPage(), fIniFile) && ok;
    // Without a search bar, Cbb1 is null and an empty text is stored.
    ok = IniWriteStr(QStringLiteral("Cbb1Text"), sName, Cbb1 ? Cbb1->currentText() : QString(), fIniFile) && ok;
    return ok;
}

// --- the current row and change commands

bool TFrmLieBiaoBase::NeedRow(const QString &prompt)
{
    const TKvDbGrid *grid = m_grids.at(0).grid;
    // There must be rows, and one of them must be current.
    if (grid->rowCount() > 0 && grid->currentRow() >= 0)
        return true;
    ShowPrompt(prompt);
    return false;
}

QVariant TFrmLieBiaoBase::CurrentValue(const QString &field) const
{
    const TKvDbGrid *grid = m_grids.at(0).grid;
    const MemTable &t = grid->data();
    const int row = grid->currentRow();
    const int col = t.indexOf(field);
    // An empty QVariant means there is no current row or the field is not in the data.
    if (row < 0 || row >= t.rowCount() || col < 0)
        return {};
    return t.value(row, col);
}

bool TFrmLieBiaoBase::Allowed(Qx qx, const QString &refusal)
{
    if (CurrentUser.GetQuanXian(qx))
        return true;
    ShowPrompt(refusal);
    return false;
}

const MemTable *TFrmLieBiaoBase::FirstRows(const ChangeView &change, qint64 errorNumber)
{
    // A read error is logged, but any rows that came back are still used. Null means there is no
    // first result or it is empty.
    if (!change.readable())
        LogError(change.error(), AppInfo.LogFile, errorNumber);
    return change.has(0) && change.rows(0).rowCount() > 0 ? &change.rows(0) : nullptr;
}

namespace {
// The row of the key's value becomes current; without a value, the first row when
// firstWhenNone.
void selectKept(TKvDbGrid *grid, const QString &key, const QVariant &value, bool firstWhenNone)
{
    // A null variant and an empty string both count as no value.
    const bool none = value.toString().isEmpty();
    const int row = none ? (firstWhenNone && grid->rowCount() > 0 ? 0 : -1) : grid->data().findRow(key, value);
    if (row >= 0)
        grid->setCurrentRow(row);
}
}   // namespace

TFrmLieBiaoBase::HeBing
TFrmLieBiaoBase::MergeListRow(const MemTable &rows, const QString &key, bool added, bool follow,
                              const std::function<std::optional<bool>(const QVariant &)> &inList)
{
    TKvDbGrid *grid = m_grids.at(0).grid;
    const int pKey = rows.indexOf(key);
    // Nothing is merged when there is no changed row or when either table lacks the key column.
    if (rows.rowCount() == 0 || pKey < 0 || grid->data().indexOf(key) < 0)
        return HeBing::Wu;
    const QVariant value = rows.value(0, pKey);
    // -1 when the row is not on this page.
    const int target = grid->data().findRow(key, value);
    if (added == (target >= 0))
        return HeBing::Wu;   // an addition shown already, or a change of a row on another page
    // A nullopt answer from inList leaves the list alone; with no inList, every row counts as
    // belonging. A row that does not belong and is not shown is ignored, which covers additions
    // outside the condition.
    const std::optional<bool> belongs = inList ? inList(value) : std::optional<bool>(true);
    if (!belongs || (!*belongs && target < 0))
        return HeBing::Wu;
    // With follow, the changed row becomes current; otherwise the current row is kept by its key.
    QVariant keep = follow ? value : CurrentValue(key);
    m_merging = true;
    HeBing done = added ? HeBing::TianJia : HeBing::XiuGai;
    if (*belongs) {
        // For an addition, target is -1 here.
        grid->mergeRow(rows, target);
    } else {
        // Only a row that meets the list's condition is shown.
        grid->removeRow(target);
        // When the removed row was the one to keep, selectKept falls back to the first row.
        if (keep.toString() == value.toString())
            keep = QVariant();
        done = HeBing::QuChu;
    }
    selectKept(grid, key, keep, true);
    m_merging = false;
    return done;
}

int TFrmLieBiaoBase::RemoveListRow(const QString &key, const QVariant &value)
{
    TKvDbGrid *grid = m_grids.at(0).grid;
    const int row = grid->data().findRow(key, value);
    if (row < 0)
        return -1;
    const QVariant before = CurrentValue(key);
    m_merging = true;
    grid->removeRow(row);
    // If another row was current, it is found again by key, since its index may have shifted. If
    // the removed row was current, the same index stays current, clamped: removing index 4 of 5
    // rows selects index 3. The return value is the removed index, or -1 when the value was not
    // shown.
    if (before.toString() != value.toString())
        selectKept(grid, key, before, false);
    else if (grid->rowCount() > 0)
        grid->setCurrentRow(qMin(row, grid->rowCount() - 1));
    m_merging = false;
    return row;
}

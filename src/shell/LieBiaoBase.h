#pragma once
// The base of every list window (basic-data lists, note management, statements,
// statistics, the choosers): data grids over in-memory tables with their column sets
// and column files, and the paging state of a paged list. A concrete window registers
// its grids with their default column sets and loads its pages; the base does the
// rest of the column-set lifecycle: default set, column file, building the grid's
// columns on showing, reading widths and order back and writing the file on closing,
// and the settings change (1138) that brings new decimals to the display formats.
#include "BaseForm.h"
#include "ChangeView.h"
#include "ColInfo.h"
#include "FenYe.h"
#include "LieSouSuo.h"
#include "MemTable.h"

#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class QToolButton;
class TKvDbGrid;

class TFrmLieBiaoBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmLieBiaoBase(QWidget *parent = nullptr);

    // Fills a column set with its default columns (one of the DefaultColInfos routines).
    using ColumnDefaults = std::function<void(TCols_kv &)>;

    // Registers a grid: its column set starts from defaults, and its column file is
    // fConfigPath + sName + fileSuffix ("dg1.db" for the first grid by custom).
    // plain: no title buttons, check boxes or frozen columns. Returns the grid's number.
    int AddListGrid(TKvDbGrid *grid, ColumnDefaults defaults, const QString &fileSuffix, bool plain = false);
    TCols_kv &Lbzd(int grid = 0) { return m_grids.at(size_t(grid)).cols; }
    const TCols_kv &Lbzd(int grid = 0) const { return m_grids.at(size_t(grid)).cols; }
    QString ColumnFile(int grid = 0) const;
    // Shows a table in a grid with the display formats of its column set.
    void ShowTable(int grid, const MemTable &table);

    // Reads widths and order back from every grid and writes the column files (also
    // done on closing). False when a file could not be written.
    bool SaveColumnSets();
    // The settings changed: widths and order are read back, each set is replaced by
    // its default set (which takes the new decimals) with those widths and order, and
    // the display formats are applied again. The grids' columns are not rebuilt.
    void ReapplyColumnDefaults();

    // Paging of the list; the concrete window loads pages with Fy.RowsClause().
    TFenYe Fy;
    // Reads "fRecordInAPage" of section sName from fIniFile (default 50).
    void ReadRecordInAPage();
    // The page buttons: refusals are shown; a move loads the page (LoadPage).
    void PriorPage();
    void NextPage();
    void FirstPage();
    void LastPage();
    void GoToPage();
    void ChangeRecordInAPage();
    // Shows the paging status ("共1条. 50条/页…") in a label; the same words, without
    // the bold marks, go to its accessible description, since a screen reader reads
    // the label's name ("分页信息") and not its rich text.
    void ShowPageStatus(QLabel *label, int rowsOnPage) const;
    // The status label of a management list, in a layout, under the name a screen
    // reader says; RefreshPageStatus shows the first grid's page in it.
    QLabel *AddPageStatus(QBoxLayout *layout, QWidget *parent, const QString &name);
    void RefreshPageStatus();
    // A page in the first grid with the sort arrows of its set and its status: the
    // row of key's value keep current when it is there, the first otherwise.
    void ShowListPage(const MemTable &page, const QString &key = QString(), const QVariant &keep = QVariant());

    void ExecuteCmd(const TCommandInfo &cmd) override;

    // --- the chrome the management lists share, over the first grid

    // A push button that Enter does not press, added to a layout.
    static QPushButton *ListButton(QLayout *layout, QWidget *parent, const QString &text);
    // A table of commands by their captions: buttons of a bar, or items of a menu.
    using Commands = QList<std::pair<const char *, std::function<void()>>>;
    void AddButtons(QLayout *layout, QWidget *parent, const Commands &commands);
    void AddMenuItems(QMenu *menu, const Commands &commands);
    // A list button that pops its menu up below itself.
    QPushButton *MenuButton(QLayout *layout, QWidget *parent, const QString &text, QMenu *menu);
    // The context menu of a list's grid, from its commands.
    QMenu *AddListMenu(TKvDbGrid *grid, const Commands &items);
    QMenu *ListMenu = nullptr;
    // The right side of a management window's splitter: a widget with a margin-less
    // column (into column) whose first row, returned, takes the page bar.
    QBoxLayout *AddRightSide(QSplitter *split, QWidget **right, QVBoxLayout **column);
    // The narrow "<" / ">" button that hides the left panel to give the list the width
    // (of a fixed width when given: set before the layout takes it, so that the panel
    // widths restored on showing count with it).
    QToolButton *AddLeftToggle(QLayout *layout, QWidget *parent, QWidget *left, int fixedWidth = 0);
    // "上一页", "下一页", "到首页", "到尾页", "到指定页", "修改每页记录数".
    void AddPageButtons(QLayout *layout, QWidget *parent);
    // The sort-mode button ("单列排序" / "多列排序"): the sort dialog, then the page again.
    QPushButton *AddSortButton(QLayout *layout, QWidget *parent);
    void ShowSortMode();
    void SortSettings();
    // A title click: the sort rule of the lists, then the page again.
    void TitleClicked(const QString &field);
    // The search bar: field, condition, text (or date) and "查找", which runs SearchNow.
    void AddSearchBar(QBoxLayout *bar);
    virtual void SearchNow() {}
    // The bar read through a family's condition builder (the field's column, the
    // condition, the text, the date): the condition, or nothing when no field is
    // chosen or once the builder's refusal is shown. column: the field's column.
    using SearchBuilder = std::function<TSouSuoTiaoJian(const TColInfo_kv &col, const QString &condition,
                                                        const QString &text, const QDateTime &picked)>;
    std::optional<QString> ReadSearch(const SearchBuilder &build, const TColInfo_kv **column = nullptr);
    QComboBox *Cbb1 = nullptr;       // search field
    QComboBox *Cbb2 = nullptr;       // search condition
    QLineEdit *Edt1 = nullptr;       // search text
    QDateTimeEdit *Dtp1 = nullptr;   // search date
    QPushButton *BtnPaiXu = nullptr;

    // --- the current row of the first grid
    // There is one; otherwise the prompt is shown.
    bool NeedRow(const QString &prompt);
    QVariant CurrentValue(const QString &field) const;
    // The operator holds qx; otherwise the refusal is shown.
    static bool Allowed(Qx qx, const QString &refusal);

    // --- a change command's row merged into the first grid's page, through its model
    // The rows of a change command's first packet; null when it brings none. A packet
    // that could not be read is logged under errorNumber.
    static const MemTable *FirstRows(const ChangeView &change, qint64 errorNumber);
    enum class HeBing { Wu, TianJia, XiuGai, QuChu };
    // The first of rows by its key field: an added row goes to the end (one shown
    // already: nothing), a changed one replaces the row of its key (not on this page:
    // nothing). inList says whether the row belongs to the list (nullopt: it cannot
    // tell, nothing happens); one that does not is taken out. The row current before
    // stays current, the merged one when follow; without either, the first.
    HeBing MergeListRow(const MemTable &rows, const QString &key, bool added, bool follow,
                        const std::function<std::optional<bool>(const QVariant &)> &inList = {});
    // Takes out the row of the key's value: the current row stays, or the one after it
    // takes its place (the last row when it was the last). The row it was; -1 when the
    // value is not on this page.
    int RemoveListRow(const QString &key, const QVariant &value);

protected:
    // Rows are being merged or shown: a window that reads what belongs to its current
    // row waits for the end.
    bool m_merging = false;
    // The search fields: the first grid's columns but the always hidden, the one kept
    // as "Cbb1Text" chosen (the first when none), its conditions offered.
    void LoadSearchFields();
    // Writes what a list keeps between openings: the left panel's width (when the user
    // has it shown), the records per page, the search field. False when a write failed.
    bool SaveListSettings(const QWidget *left);
    // Gives the left panel of the splitter the width the list kept, fallback when none;
    // with a minimum, a width below it or leaving the list less than 100 pixels takes
    // the fallback.
    void RestoreLeftWidth(QSplitter *split, int fallback, int minimum = 0);

    // The first showing, after the grids' columns are built: what a list does once
    // (a tab switch shows it again as the user left it).
    virtual void ListOpened() {}
    bool Opened() const { return m_columnsBuilt; }
    // Loads the current page (Fy.CurrentPage()); lists without paging ignore it.
    virtual void LoadPage() {}
    // Builds every registered grid's columns from its column file (once: a child
    // window is shown again at every tab switch).
    void FormShow() override;
    void FormClose() override;
    // What closing could not write (a column file, a setting); the window says so.
    virtual void CloseWriteFailed(const QString &detail) { Q_UNUSED(detail); }

private:
    struct ListGrid {
        TKvDbGrid *grid;
        ColumnDefaults defaults;
        QString fileSuffix;
        bool plain;
        TCols_kv cols;
    };
    std::vector<ListGrid> m_grids;
    bool m_columnsBuilt = false;
    bool m_loadingSearchFields = false;
    QLabel *m_pageStatus = nullptr;
    void pageMove(const QString &refusal);
    void searchFieldChanged();
};

#pragma once
// The basic-data management window: a category tree on the left, a paged, sortable,
// searchable list of the selected category's records on the right. One class serves
// partners, employees and products; each kind is a row of the configuration table.
// It runs as a tab of the main window or as a modal chooser (HadSelect).
#include "JiBenZiLiaoPeiZhi.h"
#include "LieBiaoBase.h"
#include "XianShiFangShi.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKvDbGrid;

class TFrmJiBenZiLiaoGuanLiBase : public TFrmLieBiaoBase {
    Q_OBJECT
public:
    TFrmJiBenZiLiaoGuanLiBase(const TJiBenZiLiaoPeiZhi &row, QWidget *parent = nullptr);

    const TJiBenZiLiaoPeiZhi &Pz;
    bool HadSelect = false;

    void ChuShiZhi() override;
    void ExecuteCmd(const TCommandInfo &cmd) override;

    // The list's data; the chooser's caller reads the chosen record from it.
    const MemTable &ClientDataSetZb() const;
    int CurrentRow() const;

    // The user's operations (toolbar, context menus, keys).
    void SearchNow() override;
    void CloseSearch();
    void AddCategory(bool sibling);
    void RenameCategory();
    void DeleteCategory();
    void DeleteRecord();
    void ChooseRecord();
    // View, add, copy-add or change through the kind's edit form.
    void OpenXinXi(XianShiFangShi mode);
    // "保存Excel": the list as a spreadsheet, when the operator may export.
    void SaveExcel();
    // "Excel导入": the import window, when the operator may add records.
    void ImportExcel();
    void Refresh();
    // "设置": the column dialog.
    void ColumnSettings();
    bool SearchShown() const;

    // Controls, by what the user sees.
    QTreeWidget *Tv1 = nullptr;
    TKvDbGrid *DbGrd1 = nullptr;
    QCheckBox *ChkZiFenLei = nullptr;
    QPushButton *BtnGuanBiCaZhao = nullptr;
    QPushButton *BtnXuanZe = nullptr;
    QLabel *LblZhuangTai = nullptr;   // status line
    QMenu *TreeMenu = nullptr;

    // Rows a page of the whole table may skip before it is placed from the in-memory
    // index (a test lowers it to reach the deep pages of a small table).
    qint64 DeepPageFrom;

protected:
    void ListOpened() override;
    void FormClose() override;
    void LoadPage() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void firstLoad();
    void buildTree(const MemTable &categories);
    QTreeWidgetItem *rootNode() const;
    void SetSql();
    void onNodeSelected();
    // Loads the current page; false (the previous page stays) when the read failed.
    bool DbGrd1Fill();
    // The search's statements from its parameters, again whenever the list may have
    // changed: the keys the index finds are those of the moment.
    void planSearch();
    bool readCount();
    QString pageSql() const;
    void showList(const MemTable &page);
    QString currentId() const;
    void applyRecordCommand(const ChangeView &change);
    void applyCategoryCommand(const ChangeView &change);

    QString fCdsDbgrd1Sql;
    QString fCdsDbGrd1CountSql;
    // The paging holds the count of the current statements; false: count again.
    bool m_countKnown = false;
    int m_memoryCount = 0;       // the count when fCdsDbGrd1CountSql is empty
    bool m_wholeTable = false;   // the root is listed: no condition
    struct {
        bool active = false;
        bool containing = false;   // "包含" on a text field
        QString field, text, where;
    } m_search;
    bool m_selecting = false;   // selection made by the window itself, not the user
};

// Runs the management window of a kind as a chooser, owned by parent: the chosen
// record's values of the fields asked for, in their order; empty when nothing was
// chosen.
QVariantList XuanZeZiLiao(JbzlLei lei, const QStringList &fields, QWidget *parent);
// The same chooser for a caller that takes the fields its own columns show: the
// chooser's page, the chosen row of it (-1: nothing chosen) and the page's column set.
struct TXuanZeJiLu {
    MemTable list;
    int row = -1;
    TCols_kv lbzd;
};
TXuanZeJiLu XuanZeZiLiao(JbzlLei lei, QWidget *parent);

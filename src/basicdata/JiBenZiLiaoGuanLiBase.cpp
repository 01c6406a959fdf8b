/*
 * Implements the shared management window for partners, employees and products, driven by one
 * configuration row `Pz`: a category tree on the left and a paged record grid on the right.
 * Selecting a node, or toggling "包含子分类", rebuilds the list and count SQL in `SetSql` and reads a
 * page through `DbGrd1Fill`. A search replaces those SQL strings through `planSearch` and shows a
 * search node in the tree. `m_countKnown` decides whether a page read also counts, `m_wholeTable`
 * lets `pageSql` position deep pages by the in-memory index, and `m_selecting` mutes the tree and
 * checkbox handlers while code moves the current node. Category and record edits go to the data
 * service with a change command, which `ExecuteCmd` applies to the tree and grid of every open
 * window; opened modally, the window acts as a record chooser.
 */
#include "JiBenZiLiaoGuanLiBase.h"

#include "AppInfo.h"
#include "AppState.h"
#include "ColInfoSet.h"
#include "DialogSeam.h"
#include "ExcelImport.h"
#include "FenLeiShu.h"
#include "IniCaoZuo.h"
#include "JiBenZiLiaoKuaiSu.h"
#include "JiBenZiLiaoSql.h"
#include "JiBenZiLiaoXinXiBase.h"
#include "KvDbGrid.h"
#include "LieSouSuo.h"
#include "My_DlgBox.h"
#include "SouSuoJieDian.h"
#include "SuJuMuKuai.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Error numbers for `FirstRows` when a command's packet is unusable and for `LogError` when the
// tree has no node for a command's category.
constexpr qint64 kErrBadPacket = 201010052128;
constexpr qint64 kErrTreeUpdate = 201010060932;
using namespace FenLeiShu;
// Longest category name: the rename prompt limits input to it, and the trimmed result is cut to it
// again.
constexpr int kMaxCategoryName = 10;

QString noPermission(Qx index)
{
    return QStringLiteral("当前用户没有“") + QuanXianMinCen(index) + QStringLiteral("”权限！");
}

QString cellOf(const MemTable &t, int row, const char *field)
{
    // A field the table lacks gives an empty string, so a packet without LBMC or LBBH yields an
    // empty name or code instead of reading column -1.
    const int c = t.indexOf(QLatin1String(field));
    return c < 0 ? QString() : t.value(row, c).toString();
}

}   // namespace

// `AddListGrid` needs `DbGrd1`, so it must follow `buildUi`. `DeepPageFrom` is copied once here
// and passed to `PositionedPageSql` on every positioned page.
TFrmJiBenZiLiaoGuanLiBase::TFrmJiBenZiLiaoGuanLiBase(const TJiBenZiLiaoPeiZhi &row, QWidget *parent)
    : TFrmLieBiaoBase(parent), Pz(row), DeepPageFrom(JbzlKuaiSu::DeepPageFrom)
{
    setWindowTitle(QString::fromUtf8(row.Caption));
    buildUi();
    AddListGrid(DbGrd1, row.LbzdSetPro, QStringLiteral("_db1.db"));
}

void TFrmJiBenZiLiaoGuanLiBase::buildUi()
{
    auto *main = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    main->addLayout(bar);

    TreeMenu = new QMenu(this);
    QAction *sibling = TreeMenu->addAction(QStringLiteral("新建同级分类"));
    QAction *child = TreeMenu->addAction(QStringLiteral("新建下级分类"));
    QAction *rename = TreeMenu->addAction(QStringLiteral("修改分类名称"));
    QAction *remove = TreeMenu->addAction(QStringLiteral("删除选中分类"));
    connect(sibling, &QAction::triggered, this, [this] { AddCategory(true); });
    connect(child, &QAction::triggered, this, [this] { AddCategory(false); });
    connect(rename, &QAction::triggered, this, &TFrmJiBenZiLiaoGuanLiBase::RenameCategory);
    connect(remove, &QAction::triggered, this, &TFrmJiBenZiLiaoGuanLiBase::DeleteCategory);
    // The menu offers what the operator may do; the operations check again.
    connect(TreeMenu, &QMenu::aboutToShow, this, [this, sibling, child, rename, remove] {
        sibling->setEnabled(CurrentUser.GetQuanXian(Pz.FlTjQx));
        child->setEnabled(CurrentUser.GetQuanXian(Pz.FlTjQx));
        rename->setEnabled(CurrentUser.GetQuanXian(Pz.FlXgQx));
        remove->setEnabled(CurrentUser.GetQuanXian(Pz.ZlScQx));
    });

    MenuButton(bar, this, QStringLiteral("分类操作"), TreeMenu);
    const Commands tools = {
        {"查看", [this] { OpenXinXi(XianShiFangShi::ChaKan); }},
        {"添加", [this] { OpenXinXi(XianShiFangShi::TianJia); }},
        {"刷新", [this] { Refresh(); }},
        {"修改", [this] { OpenXinXi(XianShiFangShi::XiuGai); }},
        {"删除", [this] { DeleteRecord(); }},
        {"设置", [this] { ColumnSettings(); }},
        {"保存Excel", [this] { SaveExcel(); }},
        {"Excel导入", [this] { ImportExcel(); }},
    };
    AddButtons(bar, this, tools);

    AddSearchBar(bar);
    BtnGuanBiCaZhao = ListButton(bar, this, QStringLiteral("关闭查找"));
    BtnGuanBiCaZhao->hide();
    connect(BtnGuanBiCaZhao, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::CloseSearch);
    BtnXuanZe = ListButton(bar, this, QStringLiteral("选择"));
    BtnXuanZe->hide();
    connect(BtnXuanZe, &QPushButton::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::ChooseRecord);
    bar->addStretch();

    auto *split = new QSplitter(this);
    split->setObjectName(QStringLiteral("Splitter1"));
    main->addWidget(split, 1);
    auto *left = new QWidget(split);
    left->setObjectName(QStringLiteral("PnlLeft"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Tv1 = new QTreeWidget(left);
    Tv1->setHeaderHidden(true);
    Tv1->setAccessibleName(QStringLiteral("分类"));
    Tv1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Tv1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { TreeMenu->popup(Tv1->viewport()->mapToGlobal(p)); });
    connect(Tv1, &QTreeWidget::currentItemChanged, this, &TFrmJiBenZiLiaoGuanLiBase::onNodeSelected);
    ChkZiFenLei = new QCheckBox(QStringLiteral("包含子分类"), left);
    // The toggle is ignored while `ListOpened` restores it from the ini file (`m_selecting`) and
    // while a search is shown, so neither starts a reload.
    connect(ChkZiFenLei, &QCheckBox::toggled, this, [this] {
        if (m_selecting || SearchShown())
            return;
        SetSql();
        LoadPage();
    });
    leftLayout->addWidget(Tv1);
    leftLayout->addWidget(ChkZiFenLei);

    QWidget *right = nullptr;
    QVBoxLayout *rightLayout = nullptr;
    QBoxLayout *pages = AddRightSide(split, &right, &rightLayout);
    AddPageButtons(pages, right);
    AddSortButton(pages, right)->setToolTip(QStringLiteral("排序方式设置"));
    LblZhuangTai = AddPageStatus(pages, right, QStringLiteral("状态"));
    auto *gridRow = new QHBoxLayout;
    rightLayout->addLayout(gridRow, 1);
    // The narrow button beside the tree hides it to give the list the whole width.
    AddLeftToggle(gridRow, right, left, 12);
    DbGrd1 = new TKvDbGrid(right);
    DbGrd1->setAccessibleName(QStringLiteral("列表"));
    gridRow->addWidget(DbGrd1, 1);
    // Odd records white, even ones the lightest grey, black text; the selection keeps
    // the system highlight.
    QPalette rows = DbGrd1->view()->palette();
    rows.setColor(QPalette::Base, Qt::white);
    rows.setColor(QPalette::AlternateBase, QColor(249, 249, 249));
    rows.setColor(QPalette::Text, Qt::black);
    DbGrd1->view()->setPalette(rows);
    DbGrd1->view()->setAlternatingRowColors(true);
    connect(DbGrd1, &TKvDbGrid::titleClicked, this, &TFrmLieBiaoBase::TitleClicked);
    // Double-click chooses the row when the window is a modal chooser, otherwise it opens the
    // record for viewing.
    connect(DbGrd1, &TKvDbGrid::rowDoubleClicked, this, [this] {
        if (fIsShowModal)
            ChooseRecord();
        else
            OpenXinXi(XianShiFangShi::ChaKan);
    });
    const Commands items = {
        {"空白添加", [this] { OpenXinXi(XianShiFangShi::TianJia); }},
        {"复制添加", [this] { OpenXinXi(XianShiFangShi::FuZhiTianJia); }},
        {"查看记录", [this] { OpenXinXi(XianShiFangShi::ChaKan); }},
        {"修改记录", [this] { OpenXinXi(XianShiFangShi::XiuGai); }},
        {"删除记录", [this] { DeleteRecord(); }},
    };
    AddListMenu(DbGrd1, items);
    // The filter lets `eventFilter` turn Enter on the grid into a choice in chooser mode.
    DbGrd1->view()->installEventFilter(this);
    split->setStretchFactor(1, 1);
    resize(900, 560);
}

void TFrmJiBenZiLiaoGuanLiBase::ChuShiZhi()
{
    // `sName`, the name the ini settings are kept under, depends on modality, so `ChuShiZhi` must
    // run after `fIsShowModal` is set, as `XuanZeZiLiao` does. `BtnXuanZe` shows only in chooser
    // mode.
    sName = Pz.sName(fIsShowModal);
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
    BtnXuanZe->setVisible(fIsShowModal);
}

void TFrmJiBenZiLiaoGuanLiBase::ListOpened()
{
    ReadRecordInAPage();
    if (auto *split = findChild<QSplitter *>(QStringLiteral("Splitter1")))
        RestoreLeftWidth(split, 180);
    ShowSortMode();
    // `m_selecting` keeps the restored checkbox state (default checked) from triggering a load
    // before the tree exists.
    m_selecting = true;
    ChkZiFenLei->setChecked(IniReadBool(QStringLiteral("ChkZiFenLei"), sName, fIniFile, true));
    m_selecting = false;
    LoadSearchFields();
    Fy.SetCurrentPage(1);
    if (Edt1->isVisible())
        Edt1->setFocus();
    // The 1 ms timer lets the window show before `firstLoad`'s combined read.
    QTimer::singleShot(1, this, &TFrmJiBenZiLiaoGuanLiBase::firstLoad);
}

void TFrmJiBenZiLiaoGuanLiBase::firstLoad()
{
    QList<MemTable> tables;
    // The three results are the first page (0), the record count (1) and the categories (2), read
    // in one round trip. Any other number of tables closes the window.
    const QStringList sqls = JbzlSql::FirstLoadSqls(Pz, Lbzd().GetSql(), Lbzd().GetOrderBy(), Fy.RecordInAPage());
    if (!Dm1 || !Dm1->dmGetTables(sqls, tables, Qx::WuXu) || tables.size() != 3) {
        close();
        return;
    }
    buildTree(tables.at(2));
    m_selecting = true;
    // The root becomes current under `m_selecting`, so `onNodeSelected` does not start its own
    // load. `SetSql` then clears `m_countKnown` and resets the page, which is why the count from
    // table 1 is stored after it.
    if (!Tv1->currentItem())
        Tv1->setCurrentItem(rootNode());
    m_selecting = false;
    SetSql();
    Fy.SetRecordCount(tables.at(1).rowCount() ? tables.at(1).value(0, 0).toInt() : 0);
    m_countKnown = true;
    showList(tables.at(0));
}

void TFrmJiBenZiLiaoGuanLiBase::buildTree(const MemTable &categories)
{
    // A rebuild changes the current item; `m_selecting` keeps that from reloading the list.
    m_selecting = true;
    Build(Tv1, categories);
    m_selecting = false;
}

QTreeWidgetItem *TFrmJiBenZiLiaoGuanLiBase::rootNode() const
{
    // The root is the first top-level item; null before the first build.
    return Tv1->topLevelItemCount() ? Tv1->topLevelItem(0) : nullptr;
}

bool TFrmJiBenZiLiaoGuanLiBase::SearchShown() const
{
    return SouSuoJieDian::Shown(Tv1);
}

void TFrmJiBenZiLiaoGuanLiBase::SetSql()
{
    QTreeWidgetItem *node = Tv1->currentItem();
    // No node, the root or the search node give no category filter. A category passes its codes
    // with the checkbox to `CategoryCondition`, which decides whether sub-categories count.
    const bool root = !node || KindOf(node) != CategoryNode;
    const QString cond = JbzlSql::CategoryCondition(root, root ? QStringList() : CodesBelow(node),
                                                    ChkZiFenLei->isChecked());
    fCdsDbgrd1Sql = JbzlSql::ListSql(Lbzd().GetSql(), Pz.ZlSt(), cond);
    fCdsDbGrd1CountSql = JbzlSql::CountSql(Pz.ZlSt(), cond);
    // An empty condition means the whole table, the case in which `pageSql` may place pages by the
    // in-memory index.
    m_wholeTable = cond.isEmpty();
    // A new selection ends any search. The search node is dropped under `m_selecting`, because its
    // removal moves the current item and would otherwise re-enter `onNodeSelected`. The list then
    // restarts at page 1 with a fresh count.
    m_search.active = false;
    m_selecting = true;
    SouSuoJieDian::Drop(Tv1);
    m_selecting = false;
    BtnGuanBiCaZhao->hide();
    Fy.SetCurrentPage(1);
    m_countKnown = false;
}

void TFrmJiBenZiLiaoGuanLiBase::onNodeSelected()
{
    // Moving onto the search node does not reload, since that node stands for the search results
    // already shown.
    if (m_selecting || !Tv1->currentItem() || KindOf(Tv1->currentItem()) == SearchNode)
        return;
    SetSql();
    LoadPage();
}

void TFrmJiBenZiLiaoGuanLiBase::LoadPage()
{
    DbGrd1Fill();
}

bool TFrmJiBenZiLiaoGuanLiBase::DbGrd1Fill()
{
    // Nothing is read before the first `SetSql` or search has built a query.
    if (!Dm1 || (fCdsDbgrd1Sql.isEmpty() && !m_search.active))
        return false;
    // The count stays as read until the list changes (another category or search,
    // "刷新", a change command on these tables): counting 100 000 records again for
    // every page turned or title clicked would cost more than reading the page.
    if (!m_countKnown && m_search.active)
        planSearch();
    if (!m_countKnown && fCdsDbGrd1CountSql.isEmpty()) {
        Fy.SetRecordCount(m_memoryCount);
        m_countKnown = true;
    }
    // A deep page of the whole table is placed by the count, so that comes first.
    if (!m_countKnown && m_wholeTable && Fy.CurrentPage() > 1 && !readCount())
        return false;
    QStringList sqls;
    // An unknown count is read first in the same round trip as the page, so the page is always
    // `tables.last()`.
    const bool count = !m_countKnown;
    if (count)
        sqls << fCdsDbGrd1CountSql;
    sqls << pageSql();
    QList<MemTable> tables;
    // A failed load leaves the previous page; the data service has shown the error.
    if (!Dm1->dmGetTables(sqls, tables, Qx::WuXu) || tables.size() != sqls.size())
        return false;
    if (count) {
        Fy.SetRecordCount(tables.at(0).rowCount() ? tables.at(0).value(0, 0).toInt() : 0);
        m_countKnown = true;
    } else {
        Fy.SetRecordCount(Fy.RecordCount());   // records per page may have changed
    }
    showList(tables.last());
    return true;
}

bool TFrmJiBenZiLiaoGuanLiBase::readCount()
{
    QList<MemTable> tables;
    if (!Dm1->dmGetTables({fCdsDbGrd1CountSql}, tables, Qx::WuXu) || tables.size() != 1)
        return false;
    Fy.SetRecordCount(tables.at(0).rowCount() ? tables.at(0).value(0, 0).toInt() : 0);
    m_countKnown = true;
    return true;
}

QString TFrmJiBenZiLiaoGuanLiBase::pageSql() const
{
    // "rows m to n" makes the database fetch and skip every row before m, and a
    // search's rows may lie far apart along the sort: sorted by name, the in-memory
    // index tells where the page starts (the whole table, or a search it counted).
    const bool counted = m_search.active && fCdsDbGrd1CountSql.isEmpty();
    // Positioning needs a known count and a configured `SouSuo` index. For example, page 3 at 50
    // records per page starts at record (3 - 1) × 50 + 1 = 101. An empty result from
    // `PositionedPageSql` falls back to the ordinary rows clause.
    if ((m_wholeTable || counted) && m_countKnown && Pz.SouSuo) {
        const qint64 first = qint64(Fy.CurrentPage() - 1) * Fy.RecordInAPage() + 1;
        const JbzlKuaiSu::PageSubset subset = counted
            ? JbzlKuaiSu::PageSubset{m_search.field, m_search.text, m_search.where}
            : JbzlKuaiSu::PageSubset{};
        const QString positioned = JbzlKuaiSu::PositionedPageSql(&Pz.SouSuo(), Lbzd(), Lbzd().GetSql(), Pz.ZlSt(),
                                                                 subset, first, Fy.RecordInAPage(), Fy.RecordCount(),
                                                                 DeepPageFrom);
        if (!positioned.isEmpty())
            return positioned;
    }
    return JbzlSql::PageSql(fCdsDbgrd1Sql, Lbzd().GetOrderBy(), Fy.RowsClause());
}

void TFrmJiBenZiLiaoGuanLiBase::planSearch()
{
    // A containing search is answered through the in-memory index and may bring its own list SQL,
    // count SQL and count. Every other search counts and lists in SQL with its where clause.
    if (m_search.containing) {
        const JbzlKuaiSu::SearchSqls s = JbzlKuaiSu::ContainingSearch(Pz.SouSuo ? &Pz.SouSuo() : nullptr,
                                                                      Lbzd().GetSql(), Pz.ZlSt(), m_search.field,
                                                                      m_search.text, m_search.where);
        fCdsDbgrd1Sql = s.listSql;
        fCdsDbGrd1CountSql = s.countSql;
        m_memoryCount = s.count;
        return;
    }
    fCdsDbGrd1CountSql = JbzlSql::SearchCountSql(Pz.ZlSt(), m_search.where);
    fCdsDbgrd1Sql = JbzlSql::SearchListSql(Lbzd().GetSql(), Pz.ZlSt(), m_search.where);
}

void TFrmJiBenZiLiaoGuanLiBase::showList(const MemTable &page)
{
    ShowListPage(page);
    // Focus moves to the grid only when the page has rows, so an empty result keeps the focus
    // where it was.
    if (page.rowCount() > 0)
        DbGrd1->view()->setFocus();
}

const MemTable &TFrmJiBenZiLiaoGuanLiBase::ClientDataSetZb() const
{
    return DbGrd1->data();
}

int TFrmJiBenZiLiaoGuanLiBase::CurrentRow() const
{
    return DbGrd1->currentRow();
}

void TFrmJiBenZiLiaoGuanLiBase::Refresh()
{
    // "刷新" drops the count, so the page read recounts, then rereads the current page.
    m_countKnown = false;
    LoadPage();
}

void TFrmJiBenZiLiaoGuanLiBase::ColumnSettings()
{
    if (RunColumnDialog(this, Lbzd(), DbGrd1))
        DbGrd1->SetSortArrows(Lbzd());
}

// --- search

void TFrmJiBenZiLiaoGuanLiBase::SearchNow()
{
    const TColInfo_kv *col = nullptr;
    // `ReadSearch` builds the where clause from the chosen column's field name and type and the
    // entered text or picked date, and sets `col`. Nothing returned means no search runs.
    const std::optional<QString> where = ReadSearch(
        [](const TColInfo_kv &c, const QString &condition, const QString &text, const QDateTime &picked) {
            return JbzlSql::SearchCondition(c.DbZdm, c.Sjlx, condition, text, picked);
        },
        &col);
    if (!where)
        return;
    m_search.active = true;
    // Only a text column with the first of the text conditions goes the containing, in-memory path
    // in `planSearch`.
    m_search.containing = col->Sjlx == sjlxWb && Cbb2->currentText() == SearchConditions(sjlxWb).at(0);
    m_search.field = col->DbZdm;
    m_search.text = Edt1->text();
    m_search.where = *where;
    // A search is never the whole table, so `pageSql` positions only through the search's counted
    // subset.
    m_wholeTable = false;
    Fy.SetCurrentPage(1);
    m_countKnown = false;
    m_selecting = true;
    // The search node is shown under `m_selecting`, so becoming current does not reload the list.
    SouSuoJieDian::Show(Tv1);
    m_selecting = false;
    // The close-search button appears only when the first page of results loaded.
    if (DbGrd1Fill())
        BtnGuanBiCaZhao->show();
}

void TFrmJiBenZiLiaoGuanLiBase::CloseSearch()
{
    // Making the root current goes through `onNodeSelected`, whose `SetSql` drops the search node
    // and reloads the whole list.
    Tv1->setCurrentItem(rootNode());
    BtnGuanBiCaZhao->hide();
}

// --- categories

void TFrmJiBenZiLiaoGuanLiBase::AddCategory(bool sibling)
{
    // The node appears when the change command comes back, in every open window.
    QTreeWidgetItem *node = Tv1->currentItem() ? Tv1->currentItem() : rootNode();
    QString code, notice;
    // With nothing current the add starts from the root. The category table `FlSt` is the one
    // changed.
    if (FenLeiShu::AddCategory(node, sibling, Pz.FlSt(), Pz.FlTjQx, handle(), &code, &notice))
        ShowSaved(QStringLiteral("分类添加成功！"), notice);
}

void TFrmJiBenZiLiaoGuanLiBase::RenameCategory()
{
    if (!Allowed(Pz.FlXgQx, noPermission(Pz.FlXgQx)))
        return;
    QTreeWidgetItem *node = Tv1->currentItem();
    if (!node || KindOf(node) != CategoryNode) {
        ShowPrompt(QStringLiteral("此为系统分类，不可修改！"));
        return;
    }
    QString name = node->text(0);
    // A cancelled prompt, an empty name after trimming or an unchanged name writes nothing.
    if (!InputPrompt(QStringLiteral("请输入新分类名："), name, QChar(), kMaxCategoryName))
        return;
    name = name.trimmed().left(kMaxCategoryName);
    if (name.isEmpty() || name == node->text(0))
        return;
    const QString code = CodeOf(node);
    QString reStr;
    // The update runs with a read-back of the row, and the change command names the category code
    // first and the table second, as `applyCategoryCommand` expects. `reStr` returns the failure
    // text or the service's notice.
    if (!Dm1->dmExcSql({JbzlSql::RenameCategorySql(Pz.FlSt(), code, name)}, {JbzlSql::CategoryRowSql(Pz.FlSt(), code)},
                       reStr, TCommandInfo{Cmd::FenLeiXiuGai, code, Pz.FlSt(), {}, handle()}, Pz.FlXgQx)) {
        ShowPrompt(JbzlSql::RenameCategoryFailure(reStr));
        return;
    }
    ShowSaved(QStringLiteral("分类修改成功！"), reStr);
}

void TFrmJiBenZiLiaoGuanLiBase::DeleteCategory()
{
    if (!Allowed(Pz.ZlScQx, noPermission(Pz.ZlScQx)))
        return;
    // With nothing current the delete applies to the root, the most sweeping case, which asks its
    // own question.
    QTreeWidgetItem *node = Tv1->currentItem() ? Tv1->currentItem() : rootNode();
    const int kind = KindOf(node);
    // The search node stands for a result list, not for the tree: deleting "all" from
    // it would wipe every category and record the user never meant to touch.
    if (kind == SearchNode) {
        ShowPrompt(QStringLiteral("此为查找结果，不可删除分类！"));
        return;
    }
    QStringList sqls;
    TCommandInfo cmd;
    if (kind == RootNode) {
        if (AskYesNo(QStringLiteral("此为根分类，此操作将删除所有资料，请谨慎操作！")) == Answer::No)
            return;
        // Deleting from the root clears the category table and the record table, with a command
        // naming only the category table.
        sqls = JbzlSql::DeleteAllSqls(Pz.FlSt(), Pz.ZlSt());
        cmd = TCommandInfo{Cmd::GenFenLeiQingKong, Pz.FlSt(), QString(), {}, handle()};
    } else {
        if (AskYesNo(QStringLiteral("执行此操作将删除所选中的分类、其子分类及对应分类下的所有资料，请谨慎操作！！！"))
            == Answer::No)
            return;
        // A single category's delete is sent with its code first and the table second; receiving
        // windows remove its node.
        sqls = {JbzlSql::DeleteCategorySql(Pz.FlSt(), CodeOf(node))};
        cmd = TCommandInfo{Cmd::FenLeiSanCu, CodeOf(node), Pz.FlSt(), {}, handle()};
    }
    QString reStr;
    if (!Dm1->dmExcSql(sqls, {}, reStr, cmd, Pz.ZlScQx)) {
        ShowPrompt(JbzlSql::DeleteCategoryFailure(reStr));
        return;
    }
    ShowSaved(QStringLiteral("分类删除成功！"), reStr);
}

// --- records

void TFrmJiBenZiLiaoGuanLiBase::DeleteRecord()
{
    // A current row is needed before the right is checked, and each failure shows its own message.
    if (!NeedRow(QStringLiteral("当前没有记录供操作！"))
        || !Allowed(Pz.ZlScQx, JbzlSql::NoPermission(Pz, QStringLiteral("删除"))))
        return;
    if (AskYesNo(QStringLiteral("此操作将彻底删除本记录！")) == Answer::No)
        return;
    const QString id = currentId();
    QString reStr;
    // The command names the record table and then the ID; receivers drop the grid row with that
    // ID.
    if (!Dm1->dmExcSql({JbzlSql::DeleteRecordSql(Pz.ZlSt(), id)}, {}, reStr,
                       TCommandInfo{Cmd::JiLuSanCu, Pz.ZlSt(), id, {}, handle()}, Pz.ZlScQx)) {
        ShowPrompt(JbzlSql::DeleteRecordFailure(reStr));
        return;
    }
    ShowSaved(QStringLiteral("删除成功！"), reStr);
}

QString TFrmJiBenZiLiaoGuanLiBase::currentId() const
{
    return CurrentValue(QStringLiteral("ID")).toString();
}

void TFrmJiBenZiLiaoGuanLiBase::OpenXinXi(XianShiFangShi mode)
{
    using enum XianShiFangShi;
    // A blank add needs no current row; copy-add, view and edit do. Both add modes check the add
    // right, and edit checks the edit right.
    const bool adding = mode == TianJia || mode == FuZhiTianJia;
    if (mode != TianJia
        && !NeedRow(mode == FuZhiTianJia ? QStringLiteral("当前没有记录供复制！")
                                         : QStringLiteral("当前没有记录供操作！")))
        return;
    if ((adding && !Allowed(Pz.ZlTjQx, JbzlSql::NoPermission(Pz, QStringLiteral("添加"))))
        || (mode == XiuGai && !Allowed(Pz.ZlXgQx, JbzlSql::NoPermission(Pz, QStringLiteral("修改")))))
        return;
    // The form runs modally on the stack. `CmdFormHwnd` makes its change commands name this
    // window, which `change.from(handle())` recognises.
    TFrmJiBenZiLiaoXinXiBase form(Pz, this);
    form.DanJuXianShiFangShi = mode;
    form.CmdFormHwnd = handle();
    form.fIsShowModal = true;
    if (mode != TianJia)
        form.IDValue = currentId();
    QTreeWidgetItem *node = Tv1->currentItem();
    // An add from a category node files the new record under that category and shows its path.
    if (adding && node && KindOf(node) == CategoryNode) {
        form.CurentLbbh = CodeOf(node);
        form.CurentLbPath = JbzlSql::CategoryPath(NamesFromRoot(node));
    } else if (adding) {   // the root or the search node: the record goes to the root
        form.CurentLbPath = JbzlSql::CategoryPath(NamesFromRoot(rootNode()));
    }
    form.ChuShiZhi();
    dialogs().execModal(&form);
}

void TFrmJiBenZiLiaoGuanLiBase::SaveExcel()
{
    // Export needs the export right `ZlDCQx`.
    if (Allowed(Pz.ZlDCQx, noPermission(Pz.ZlDCQx)))
        DbGrd1->SaveExcel(this);
}

void TFrmJiBenZiLiaoGuanLiBase::ImportExcel()
{
    if (!Allowed(Pz.ZlTjQx, JbzlSql::NoPermission(Pz, QStringLiteral("添加"))))
        return;
    TFrmExcelImport dlg(this);
    dlg.Lbzd = &Lbzd();
    dlg.TbName = Pz.ZlSt();
    dlg.StName = Pz.ZlSt();
    dlg.CmdFormHwnd = handle();
    dlg.ChuShiZhi();
    dialogs().execModal(&dlg);
    // No window follows an import's change command: the list shows what came in at once.
    if (dlg.ImportedCount() > 0)
        Refresh();
}

void TFrmJiBenZiLiaoGuanLiBase::ChooseRecord()
{
    if (!NeedRow(QStringLiteral("没有可供选择的记录！")))
        return;
    // `HadSelect` is set before `accept`, and `XuanZeZiLiao` reads the grid's current row after
    // the dialog closes.
    HadSelect = true;
    accept();
}

bool TFrmJiBenZiLiaoGuanLiBase::eventFilter(QObject *watched, QEvent *event)
{
    // Only in chooser mode, and only on the grid view, does Return or Enter choose; returning true
    // keeps the key from the grid.
    if (fIsShowModal && watched == DbGrd1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseRecord();
            return true;
        }
    }
    return TFrmLieBiaoBase::eventFilter(watched, event);
}

// --- change commands

void TFrmJiBenZiLiaoGuanLiBase::ExecuteCmd(const TCommandInfo &cmd)
{
    // The base handles the command first, then this window updates only for commands on its own
    // two tables.
    TFrmLieBiaoBase::ExecuteCmd(cmd);
    const ChangeView change(cmd);
    switch (change.kind()) {
    case Cmd::FenLeiTianJia:
    case Cmd::FenLeiXiuGai:
    case Cmd::FenLeiSanCu:
        // `keyIs` tests the second name, the table, since category commands name the code first.
        if (change.keyIs(Pz.FlSt())) {
            m_countKnown = false;   // a deleted category takes its records along
            applyCategoryCommand(change);
        }
        return;
    case Cmd::GenFenLeiQingKong:
        if (!change.isTable(Pz.FlSt()))
            return;
        // An empty table leaves only the root, which is selected silently before one explicit
        // reload of the now empty list.
        buildTree(MemTable());
        m_selecting = true;
        Tv1->setCurrentItem(rootNode());
        m_selecting = false;
        SetSql();
        LoadPage();
        return;
    case Cmd::JiLuTianJia:
    case Cmd::JiLuXiuGai:
    case Cmd::JiLuSanCu:
        if (change.isTable(Pz.ZlSt())) {
            m_countKnown = false;   // the next page read counts again (a change may move a record)
            applyRecordCommand(change);
        }
        return;
    case Cmd::ExcelDaoRu:
        // An import only marks the count stale here; the importing window refreshes itself.
        if (change.isTable(Pz.ZlSt()))
            m_countKnown = false;
        return;
    default:
        return;
    }
}

// Applied also while the tree panel is folded away: it shows the same tree again
// when it opens. A category command names the category first, its table second.
void TFrmJiBenZiLiaoGuanLiBase::applyCategoryCommand(const ChangeView &change)
{
    // For category commands the code arrives in the first name, which `table()` returns.
    const QString code = change.table();
    if (change.kind() == Cmd::FenLeiSanCu) {
        // Deleting a null pointer does nothing, so an unknown code is ignored, and deleting an
        // item also removes its child nodes.
        delete NodeOfCode(Tv1, code);   // the tree selects another node, which reloads the list
        return;
    }
    const MemTable *row = FirstRows(change, kErrBadPacket);
    if (!row)
        return;
    const bool added = change.kind() == Cmd::FenLeiTianJia;
    QTreeWidgetItem *node = NodeOfCode(Tv1, code);
    if (!node) {
        LogError(QStringLiteral("no node of category ") + code, AppInfo.LogFile, kErrTreeUpdate);
        ShowPrompt(added ? QStringLiteral("有新分类加入，但在更新分类树时出错！")
                         : QStringLiteral("有分类被修改，但在更新分类树时出错！"));
        return;
    }
    if (!added) {
        // A rename only changes the node's text; the node keeps its code and children.
        node->setText(0, cellOf(*row, 0, "LBMC"));
        return;
    }
    node->addChild(NewCategoryNode(cellOf(*row, 0, "LBMC"), cellOf(*row, 0, "LBBH")));
    // Only the window that sent the command expands the parent, so other windows keep their tree
    // folded as it was.
    if (change.from(handle()))
        node->setExpanded(true);
}

void TFrmJiBenZiLiaoGuanLiBase::applyRecordCommand(const ChangeView &change)
{
    if (change.kind() == Cmd::JiLuSanCu) {
        // `RemoveListRow` gives a negative result when the record is not on the shown page, and
        // then the status is left alone.
        if (RemoveListRow(QStringLiteral("ID"), change.key()) >= 0)
            RefreshPageStatus();
        return;
    }
    const MemTable *rows = FirstRows(change, kErrBadPacket);
    // a search shows what it found: a new record waits for the next search
    if (!rows || (change.kind() == Cmd::JiLuTianJia && SearchShown()))
        return;
    // Every field copied by name; one the list lacks or cannot take is skipped.
    if (MergeListRow(*rows, QStringLiteral("ID"), change.kind() == Cmd::JiLuTianJia, change.from(handle()))
        != HeBing::Wu)
        RefreshPageStatus();
}

void TFrmJiBenZiLiaoGuanLiBase::FormClose()
{
    // Settings are saved only when `ChuShiZhi` gave the window an ini file.
    if (!fIniFile.isEmpty()) {
        SaveListSettings(findChild<QWidget *>(QStringLiteral("PnlLeft")));
        IniWriteBool(QStringLiteral("ChkZiFenLei"), sName, ChkZiFenLei->isChecked(), fIniFile);
    }
    TFrmLieBiaoBase::FormClose();
}

TXuanZeJiLu XuanZeZiLiao(JbzlLei lei, QWidget *parent)
{
    TFrmJiBenZiLiaoGuanLiBase chooser(JbzlPeiZhi(lei), parent);
    chooser.fIsShowModal = true;
    chooser.ChuShiZhi();
    dialogs().execModal(&chooser);
    // A negative row means the grid had no current row, which returns an empty result like a
    // cancel.
    const int row = chooser.CurrentRow();
    if (!chooser.HadSelect || row < 0)
        return {};
    return {chooser.ClientDataSetZb(), row, chooser.Lbzd()};
}

QVariantList XuanZeZiLiao(JbzlLei lei, const QStringList &fields, QWidget *parent)
{
    const TXuanZeJiLu chosen = XuanZeZiLiao(lei, parent);
    if (chosen.row < 0)
        return {};
    QVariantList values;
    // The values come back in the order of `fields`, one per requested name, read from the chosen
    // row.
    for (const QString &f : fields)
        values << chosen.list.value(chosen.row, f);
    return values;
}

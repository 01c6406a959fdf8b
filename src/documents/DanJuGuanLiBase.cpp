#include "DanJuGuanLiBase.h"

#include "AppInfo.h"
#include "AppState.h"
#include "ColInfoSet.h"
#include "DanJuCaoZuo.h"
#include "DanJuDaYin.h"
#include "DanJuGuanLiMianBan.h"
#include "DanJuGuanLiMinXi.h"
#include "DanJuGuanLiYe.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "SuJuMuKuai.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qint64 kErrMerge = 201103041323;
// Closing could not write a setting or a column file: logged under this number, and
// the box names the close site.
constexpr qint64 kErrCloseWrite = 33333;

}   // namespace

TFrmDanJuGuanLiBase::TFrmDanJuGuanLiBase(const TDanJuGuanLiPeiZhi &row, QWidget *parent)
    : TFrmLieBiaoBase(parent), Pz(row)
{
    setWindowTitle(QString::fromUtf8(row.Caption));
    buildUi();
    AddListGrid(DbGrd1, row.ZbzdSetPro, QStringLiteral("_db1.db"));
    AddListGrid(DbGrd2, row.CbzdSetPro, QStringLiteral("_db2.db"));
}

// --- building the window

void TFrmDanJuGuanLiBase::buildUi()
{
    auto *main = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    main->addLayout(bar);
    const Commands tools = {
        {"查看", [this] { ChaKan(); }},
        {"添加", [this] { TianJia(); }},
        {"修改", [this] { XiuGai(); }},
        {"刷新", [this] { ShuaXin(); }},
        {"删除", [this] { ShanChu(); }},
        {"审核", [this] { ShenHe(true); }},
        {"反审", [this] { ShenHe(false); }},
        {"批量结账", [this] { PiLiangJieZang(); }},
        {"收款", [this] { XiuGaiJinE(DjglSql::JinEXiang::ShouKuan); }},
        {"打印", [this] { DaYin(); }},
    };
    AddButtons(bar, this, tools);
    SetMenu = new QMenu(this);
    const Commands columns = {
        {"主表列显示设置", [this] { ColumnSettings(0); }},
        {"明细列显示设置", [this] { ColumnSettings(1); }},
    };
    AddMenuItems(SetMenu, columns);
    MenuButton(bar, this, QStringLiteral("设置"), SetMenu);
    bar->addStretch();
    AddSearchBar(bar);

    m_mainSplit = new QSplitter(this);
    main->addWidget(m_mainSplit, 1);
    MianBan = new TFraDanJuMianBan(Pz, this);
    PnlLeft = MianBan;
    connect(MianBan, &TFraDanJuMianBan::changed, this, &TFrmDanJuGuanLiBase::panelChanged);
    m_mainSplit->addWidget(PnlLeft);

    QWidget *right = nullptr;
    QVBoxLayout *rightLayout = nullptr;
    QBoxLayout *pages = AddRightSide(m_mainSplit, &right, &rightLayout);
    AddLeftToggle(pages, right, PnlLeft)->setAccessibleName(QStringLiteral("收起左侧"));
    AddPageButtons(pages, right);
    REdt1 = AddPageStatus(pages, right, QStringLiteral("分页信息"));
    AddSortButton(pages, right);

    m_rightSplit = new QSplitter(Qt::Vertical, right);
    rightLayout->addWidget(m_rightSplit, 1);
    DbGrd1 = new TKvDbGrid(m_rightSplit);
    DbGrd1->setAccessibleName(QStringLiteral("单据列表"));
    m_minXi = new TFraDanJuMinXi(m_rightSplit);
    DbGrd2 = m_minXi->DbGrd2;
    BtnCb = m_minXi->BtnCb;
    connect(m_minXi, &TFraDanJuMinXi::unfolded, this, &TFrmDanJuGuanLiBase::loadLines);
    m_rightSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 1);

    connect(DbGrd1, &TKvDbGrid::titleClicked, this, &TFrmLieBiaoBase::TitleClicked);
    connect(DbGrd1, &TKvDbGrid::currentRowChanged, this, &TFrmDanJuGuanLiBase::onCurrentRowChanged);
    connect(DbGrd1, &TKvDbGrid::rowDoubleClicked, this, &TFrmDanJuGuanLiBase::ChaKan);
    const Commands items = {
        {"查看单据", [this] { ChaKan(); }},
        {"打印单据", [this] { DaYin(); }},
        {"添加单据", [this] { TianJia(); }},
        {"修改单据", [this] { XiuGai(); }},
        {"删除单据", [this] { ShanChu(); }},
        {"审核单据", [this] { ShenHe(true); }},
        {"反审单据", [this] { ShenHe(false); }},
        {"修改已收金额", [this] { XiuGaiJinE(DjglSql::JinEXiang::ShouKuan); }},
        {"修改优惠金额", [this] { XiuGaiJinE(DjglSql::JinEXiang::YouHui); }},
        {"批量结账", [this] { PiLiangJieZang(); }},
    };
    AddListMenu(DbGrd1, items);
    resize(1024, 600);
}

void TFrmDanJuGuanLiBase::ChuShiZhi()
{
    sName = Pz.name();
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
}

// --- opening

void TFrmDanJuGuanLiBase::ListOpened()
{
    ReadRecordInAPage();
    if (!fIniFile.isEmpty()) {
        RestoreLeftWidth(m_mainSplit, TFraDanJuMianBan::kMinLeft, TFraDanJuMianBan::kMinLeft);
        m_minXi->Restore(m_rightSplit, sName, fIniFile);
    }
    ShowSortMode();
    LoadSearchFields();
    Edt1->setFocus();
    // The tree and the first page load once the window is on screen.
    QTimer::singleShot(0, this, &TFrmDanJuGuanLiBase::firstLoad);
}

void TFrmDanJuGuanLiBase::firstLoad()
{
    // The root stands for every date: its condition needs no years, which come with
    // the first page's count (one statement less over a slow link).
    MianBan->FillTree(QDate(), QDate());
    SetSqlTiaoJian();
    if (!DbGrd1Fill(true)) {
        close();
        return;
    }
    m_treeReady = true;
}

// --- condition

void TFrmDanJuGuanLiBase::SetSqlTiaoJian()
{
    MianBan->DropSearchNode();
    m_list = DjglSql::PanelLieBiao(Pz, MianBan->Read());
    m_countKnown = false;
    Fy.SetCurrentPage(1);
}

bool TFrmDanJuGuanLiBase::SearchShown() const
{
    return MianBan->SearchShown();
}

void TFrmDanJuGuanLiBase::SetCaKanFangShi(bool keHu, const std::optional<DjglSql::TCaKanFangShi> &x)
{
    MianBan->SetCaKanFangShi(keHu, x);
}

void TFrmDanJuGuanLiBase::panelChanged()
{
    if (!m_treeReady)
        return;
    SetSqlTiaoJian();
    DbGrd1Fill();
}

// --- search

void TFrmDanJuGuanLiBase::SearchNow()
{
    const std::optional<QString> where = ReadSearch(
        [this](const TColInfo_kv &col, const QString &condition, const QString &text, const QDateTime &picked) {
            return DjglSql::SearchWhere(Pz, col, condition, text, picked);
        });
    if (!where)
        return;
    m_list = DjglSql::SearchLieBiao(Pz, *where, m_list.panel);
    m_countKnown = false;
    Fy.SetCurrentPage(1);
    MianBan->ShowSearchNode();
    DbGrd1Fill();
}

// --- loading

bool TFrmDanJuGuanLiBase::DbGrd1Fill(bool withTree)
{
    DjglSql::TYe page;
    const DjglSql::TYeWeiZhi at{.page = Fy.CurrentPage(),
                                .recordInAPage = Fy.RecordInAPage(),
                                .known = m_countKnown ? Fy.RecordCount() : -1,
                                .directSkip = fDirectSkip,
                                .dateRange = withTree};
    if (!Dm1 || !DjglSql::ReadPage(*Dm1, Pz, Zbzd(), m_list, at, &page))
        return false;
    if (withTree)
        MianBan->FillTree(page.newest, page.oldest);
    Fy.SetRecordCount(int(page.records));
    m_countKnown = true;
    showPage(page.rows, currentLsh());
    return true;
}

void TFrmDanJuGuanLiBase::showPage(const MemTable &page, const QString &keepLsh)
{
    ShowListPage(page, QStringLiteral("LSH"), keepLsh);
    loadLines();
}

const MemTable &TFrmDanJuGuanLiBase::ClientDataSetZb() const
{
    return DbGrd1->data();
}

const MemTable &TFrmDanJuGuanLiBase::ClientDataSetCb() const
{
    return DbGrd2->data();
}

void TFrmDanJuGuanLiBase::onCurrentRowChanged()
{
    if (m_merging)
        return;
    loadLines();
}

void TFrmDanJuGuanLiBase::loadLines()
{
    if (!m_minXi->LinesShown())
        return;
    const QString lsh = currentLsh();
    if (lsh.isEmpty() || Pz.cSt().isEmpty()) {
        MemTable empty = DbGrd2->data();
        empty.clearRows();
        ShowTable(1, empty);
        SetHeJiRow();
        return;
    }
    MemTable lines;
    if (!DjglSql::ReadLines(*Dm1, Pz, Cbzd(), lsh, &lines)) {
        ShowPrompt(QStringLiteral("取得单据详情时出错！"));
        return;
    }
    ShowTable(1, lines);
    SetHeJiRow();
}

void TFrmDanJuGuanLiBase::ToggleLines()
{
    m_minXi->Toggle();
}

// --- sorting and columns

void TFrmDanJuGuanLiBase::ColumnSettings(int grid)
{
    TKvDbGrid *g = grid == 0 ? DbGrd1 : DbGrd2;
    if (!RunColumnDialog(this, Lbzd(grid), g, grid == 1))
        return;
    if (grid == 0)
        DbGrd1->SetSortArrows(Zbzd());
    else
        SetHeJiRow();
}

void TFrmDanJuGuanLiBase::ShuaXin()
{
    DbGrd1Fill();
}

// --- commands on the current note

QString TFrmDanJuGuanLiBase::currentLsh() const
{
    return CurrentValue(QStringLiteral("LSH")).toString();
}

bool TFrmDanJuGuanLiBase::needRow()
{
    return NeedRow(QStringLiteral("当前没有可供操作的记录！"));
}

bool TFrmDanJuGuanLiBase::allowed(Qx qx, const QString &action)
{
    return Allowed(qx, DjglSql::NoPermission(Pz, action));
}

void TFrmDanJuGuanLiBase::openXinXi(XianShiFangShi mode, const QString &lsh)
{
    const TDanJuXinXiOpener open = DanJuXinXiOpener(Pz);
    if (!open) {
        ShowPrompt(QStringLiteral("单据录入窗口暂不可用，无法打开单据！"));
        return;
    }
    open(Pz, mode, lsh, handle(), this);
}

void TFrmDanJuGuanLiBase::ChaKan()
{
    if (needRow())
        openXinXi(XianShiFangShi::ChaKan, currentLsh());
}

void TFrmDanJuGuanLiBase::TianJia()
{
    if (allowed(Pz.DjTjQx, QStringLiteral("添加")))
        openXinXi(XianShiFangShi::TianJia, QString());
}

void TFrmDanJuGuanLiBase::XiuGai()
{
    if (!needRow() || !allowed(Pz.DjXgQx, QStringLiteral("修改")))
        return;
    if (CurrentValue(QStringLiteral("YSH")).toInt() != 0) {
        ShowPrompt(QStringLiteral("单据已审核，如需修改请先反审本单！"));
        return;
    }
    openXinXi(XianShiFangShi::XiuGai, currentLsh());
}

void TFrmDanJuGuanLiBase::ShanChu()
{
    if (needRow() && allowed(Pz.DjScQx, QStringLiteral("删除")))
        DanJuCaoZuo::ShanChu(Pz, currentLsh(), handle());
}

void TFrmDanJuGuanLiBase::ShenHe(bool audit)
{
    if (needRow() && allowed(audit ? Pz.DjShQx : Pz.DjFsQx, audit ? QStringLiteral("审核") : QStringLiteral("反审")))
        DanJuCaoZuo::ShenHe(Pz, Zbzd(), currentLsh(), audit, handle());
}

void TFrmDanJuGuanLiBase::XiuGaiJinE(DjglSql::JinEXiang xiang)
{
    const DjglSql::TJinEXiuGai &row = DjglSql::JinEXiuGaiPeiZhi(xiang);
    if (needRow() && allowed(Pz.*row.quanXian, QString::fromUtf8(row.quanXianMin)))
        DanJuCaoZuo::XiuGaiJinE(
            Pz, Zbzd(), xiang, [this](const QString &f) { return CurrentValue(f); }, handle());
}

void TFrmDanJuGuanLiBase::DaYin()
{
    if (needRow())
        DaYinDanJu(Pz, Zbzd(), Cbzd(), currentLsh(), DjglSql::NoPermission(Pz, QStringLiteral("打印")), this);
}

void TFrmDanJuGuanLiBase::PiLiangJieZang()
{
    DanJuCaoZuo::PiLiangJieZang(Pz, handle(), this);
}

// --- change commands

void TFrmDanJuGuanLiBase::ExecuteCmd(const TCommandInfo &cmd)
{
    TFrmLieBiaoBase::ExecuteCmd(cmd);
    const ChangeView change(cmd);
    if (!change.isTable(Pz.zSt()) || !m_treeReady)
        return;
    switch (change.kind()) {
    case Cmd::JiLuTianJia:
    case Cmd::JiLuXiuGai:
        mergeRow(change);
        break;
    case Cmd::JiLuSanCu:
        removeRow(change);
        break;
    case Cmd::PiLiangJieZang:
        DbGrd1Fill();   // a settlement: the page again, the current note kept
        break;
    default:
        break;
    }
}

void TFrmDanJuGuanLiBase::mergeRow(const ChangeView &change)
{
    const MemTable *rows = FirstRows(change, kErrMerge);
    if (!rows)
        return;
    const int pYwrq = rows->indexOf(QStringLiteral("YWRQ"));
    if (pYwrq >= 0)
        MianBan->EnsureYear(rows->value(0, pYwrq).toDate());
    const HeBing done = MergeListRow(
        *rows, QStringLiteral("LSH"), change.kind() == Cmd::JiLuTianJia, change.from(handle()),
        [this](const QVariant &lsh) { return DjglSql::InLieBiao(*Dm1, Pz, m_list, lsh.toString()); });
    if (done == HeBing::Wu)
        return;
    if (done != HeBing::XiuGai)
        Fy.SetRecordCount(Fy.RecordCount() + (done == HeBing::TianJia ? 1 : -1));
    RefreshPageStatus();
    loadLines();
}

void TFrmDanJuGuanLiBase::removeRow(const ChangeView &change)
{
    if (RemoveListRow(QStringLiteral("LSH"), change.key()) < 0) {
        // Not on this page: whether it was counted in the list is known only to the
        // database, so the page and its count are read again.
        DbGrd1Fill();
        return;
    }
    Fy.SetRecordCount(Fy.RecordCount() - 1);
    RefreshPageStatus();
    loadLines();
}

// --- closing

void TFrmDanJuGuanLiBase::FormClose()
{
    if (!fIniFile.isEmpty() && Opened()) {
        const bool lines = m_minXi->Save(sName, fIniFile);
        const bool ok = SaveListSettings(PnlLeft) && lines;
        if (!ok)
            CloseWriteFailed(QStringLiteral("settings of ") + sName + QStringLiteral(" in ") + fIniFile);
    }
    TFrmLieBiaoBase::FormClose();
}

void TFrmDanJuGuanLiBase::CloseWriteFailed(const QString &detail)
{
    LogError(detail, AppInfo.LogFile, kErrCloseWrite);
    if (m_closeErrorShown)   // a dialog passes its close twice: one box is enough
        return;
    m_closeErrorShown = true;
    ShowPrompt(QStringLiteral("窗口关闭时出错，请将此错误报告给我们。错误号：201010140742"));
}

#include "DanJuGuanLiBase.h"

#include "AppInfo.h"
#include "AppState.h"
#include "ColInfoSet.h"
#include "DanJuCaoZuo.h"
#include "DanJuDaYin.h"
#include "DanJuGuanLiMianBan.h"
#include "DanJuGuanLiYe.h"
#include "IniCaoZuo.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "SuJuMuKuai.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qint64 kErrMerge = 201103041323;
// Closing could not write a setting or a column file: logged under this number, and
// the box names the close site.
constexpr qint64 kErrCloseWrite = 33333;
constexpr int kMinLeft = TFraDanJuMianBan::kMinLeft;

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
    AddButtons(bar, this,
               {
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
               });
    SetMenu = new QMenu(this);
    AddMenuItems(SetMenu, {{"主表列显示设置", [this] { ColumnSettings(0); }}, {"明细列显示设置", [this] {
                                                                                   ColumnSettings(1);
                                                                               }}});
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
    REdt1 = new QLabel(right);
    REdt1->setAccessibleName(QStringLiteral("分页信息"));
    pages->addWidget(REdt1, 1);
    AddSortButton(pages, right);

    m_rightSplit = new QSplitter(Qt::Vertical, right);
    rightLayout->addWidget(m_rightSplit, 1);
    DbGrd1 = new TKvDbGrid(m_rightSplit);
    DbGrd1->setAccessibleName(QStringLiteral("单据列表"));
    auto *lower = new QWidget(m_rightSplit);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    BtnCb = new QPushButton(QStringLiteral("∨"), lower);
    BtnCb->setAutoDefault(false);
    BtnCb->setAccessibleName(QStringLiteral("明细显示"));
    BtnCb->setFixedHeight(14);
    lowerLayout->addWidget(BtnCb, 0, Qt::AlignHCenter);
    DbGrd2 = new TKvDbGrid(lower);
    DbGrd2->setAccessibleName(QStringLiteral("单据明细"));
    DbGrd2->setMinimumHeight(49);
    DbGrd2->setFooterVisible(true);
    DbGrd2->setTitleButtons(false);
    lowerLayout->addWidget(DbGrd2, 1);
    connect(BtnCb, &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::ToggleLines);
    m_rightSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 1);

    connect(DbGrd1, &TKvDbGrid::titleClicked, this, &TFrmLieBiaoBase::TitleClicked);
    connect(DbGrd1, &TKvDbGrid::currentRowChanged, this, &TFrmDanJuGuanLiBase::onCurrentRowChanged);
    connect(DbGrd1, &TKvDbGrid::rowDoubleClicked, this, &TFrmDanJuGuanLiBase::ChaKan);
    ListMenu = new QMenu(this);
    AddMenuItems(ListMenu,
                 {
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
                 });
    connect(DbGrd1, &TKvDbGrid::contextMenuRequested, this, [this](const QPoint &p) { ListMenu->popup(p); });
    resize(1024, 600);
}

void TFrmDanJuGuanLiBase::ChuShiZhi()
{
    sName = Pz.name();
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
}

// --- opening

void TFrmDanJuGuanLiBase::FormShow()
{
    TFrmLieBiaoBase::FormShow();
    if (m_opened)
        return;
    m_opened = true;
    ReadRecordInAPage();
    if (!fIniFile.isEmpty()) {
        int w = IniReadInt(QStringLiteral("PnlLeftWidth"), sName, fIniFile, kMinLeft);
        if (w < kMinLeft || w > width() - 100)
            w = kMinLeft;
        m_mainSplit->setSizes({w, qMax(1, width() - w)});
        const bool linesShown = IniReadBool(QStringLiteral("DbGrdCbVisible"), sName, fIniFile, true);
        const int h = IniReadInt(QStringLiteral("DbGrdCbHeight"), sName, fIniFile, 400);
        m_rightSplit->setSizes({qMax(1, m_rightSplit->height() - h), h});
        if (!linesShown)
            ToggleLines();
    }
    ShowSortMode();
    LoadSearchFields();
    Edt1->setFocus();
    // The tree and the first page load once the window is on screen.
    QTimer::singleShot(0, this, &TFrmDanJuGuanLiBase::firstLoad);
}

void TFrmDanJuGuanLiBase::firstLoad()
{
    if (!FillLeft()) {
        close();
        return;
    }
    MianBan->SelectRoot();
    SetSqlTiaoJian();
    if (!DbGrd1Fill()) {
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

bool TFrmDanJuGuanLiBase::FillLeft()
{
    return MianBan->FillTree();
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
    const int i = Zbzd().IndexOfCxXsm(Cbb1->currentText());
    if (i < 0)
        return;
    const DjglSql::SearchResult r = DjglSql::SearchWhere(Pz, Zbzd().ColInfos.at(i), Cbb2->currentText(), Edt1->text(),
                                                         Dtp1->dateTime());
    if (!r.refusal.isEmpty()) {
        ShowPrompt(r.refusal);
        return;
    }
    m_list = DjglSql::SearchLieBiao(Pz, r.where, m_list.panel);
    m_countKnown = false;
    Fy.SetCurrentPage(1);
    MianBan->ShowSearchNode();
    DbGrd1Fill();
}

// --- loading

bool TFrmDanJuGuanLiBase::DbGrd1Fill()
{
    DjglSql::TYe page;
    const DjglSql::TYeWeiZhi at{.page = Fy.CurrentPage(),
                                .recordInAPage = Fy.RecordInAPage(),
                                .known = m_countKnown ? Fy.RecordCount() : -1,
                                .directSkip = fDirectSkip};
    if (!Dm1 || !DjglSql::ReadPage(*Dm1, Pz, Zbzd(), m_list, at, &page))
        return false;
    Fy.SetRecordCount(int(page.records));
    m_countKnown = true;
    showPage(page.rows, currentLsh());
    return true;
}

void TFrmDanJuGuanLiBase::showPage(const MemTable &page, const QString &keepLsh)
{
    m_merging = true;
    ShowTable(0, page);
    DbGrd1->SetSortArrows(Zbzd());
    m_merging = false;
    refreshStatus();
    if (page.rowCount() == 0) {
        loadLines();
        return;
    }
    const int keep = keepLsh.isEmpty() ? -1 : page.findRow(QStringLiteral("LSH"), keepLsh);
    m_merging = true;   // the lines are read once, below
    DbGrd1->setCurrentRow(keep < 0 ? 0 : keep);
    m_merging = false;
    loadLines();
}

void TFrmDanJuGuanLiBase::refreshStatus()
{
    ShowPageStatus(REdt1, DbGrd1->rowCount());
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
    if (!DbGrd2->isVisibleTo(this))
        return;
    const QString lsh = currentLsh();
    if (lsh.isEmpty() || Pz.cSt().isEmpty()) {
        MemTable empty = DbGrd2->data();
        empty.clearRows();
        ShowTable(1, empty);
        SetHeJiRow();
        return;
    }
    QList<MemTable> tables;
    if (!Dm1->dmGetTables({DjglSql::LinesSql(Pz, Cbzd(), lsh)}, tables, Qx::WuXu) || tables.size() != 1) {
        ShowPrompt(QStringLiteral("取得单据详情时出错！"));
        return;
    }
    ShowTable(1, tables.first());
    SetHeJiRow();
}

void TFrmDanJuGuanLiBase::ToggleLines()
{
    auto *lower = DbGrd2->parentWidget();
    const bool show = !DbGrd2->isVisibleTo(this);
    DbGrd2->setVisible(show);
    BtnCb->setText(show ? QStringLiteral("∨") : QStringLiteral("∧"));
    lower->setMaximumHeight(show ? QWIDGETSIZE_MAX : BtnCb->height() + 2);
    if (show)
        loadLines();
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
    if (cmd.MessageID != Cmd::JiLuTianJia && cmd.MessageID != Cmd::JiLuXiuGai && cmd.MessageID != Cmd::JiLuSanCu
        && cmd.MessageID != Cmd::PiLiangJieZang)
        return;
    if (cmd.Par1.toString().compare(Pz.zSt(), Qt::CaseInsensitive) != 0 || !m_treeReady)
        return;
    switch (cmd.MessageID) {
    case Cmd::JiLuTianJia:
    case Cmd::JiLuXiuGai:
        mergeRow(cmd);
        break;
    case Cmd::JiLuSanCu:
        removeRow(cmd);
        break;
    default:
        DbGrd1Fill();   // a settlement: the page again, the current note kept
        break;
    }
}

void TFrmDanJuGuanLiBase::mergeRow(const TCommandInfo &cmd)
{
    const ChangeView change(cmd);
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
    refreshStatus();
    loadLines();
}

void TFrmDanJuGuanLiBase::removeRow(const TCommandInfo &cmd)
{
    if (RemoveListRow(QStringLiteral("LSH"), ChangeView(cmd).key()) < 0) {
        // Not on this page: whether it was counted in the list is known only to the
        // database, so the page and its count are read again.
        DbGrd1Fill();
        return;
    }
    Fy.SetRecordCount(Fy.RecordCount() - 1);
    refreshStatus();
    loadLines();
}

// --- closing

void TFrmDanJuGuanLiBase::FormClose()
{
    if (!fIniFile.isEmpty() && m_opened) {
        const bool linesShown = DbGrd2->isVisibleTo(this);
        bool ok = IniWriteBool(QStringLiteral("DbGrdCbVisible"), sName, linesShown, fIniFile);
        if (linesShown)
            ok = IniWriteInt(QStringLiteral("DbGrdCbHeight"), sName, DbGrd2->parentWidget()->height(), fIniFile) && ok;
        ok = SaveListSettings(PnlLeft) && ok;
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

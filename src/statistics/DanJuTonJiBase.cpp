#include "DanJuTonJiBase.h"

#include "AppState.h"
#include "ColInfoSet.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "PaiXuSeZhi.h"

#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {
ChaKanDanJuFn &chaKanDanJu()
{
    static ChaKanDanJuFn open;
    return open;
}
}   // namespace

void SetChaKanDanJu(ChaKanDanJuFn open)
{
    chaKanDanJu() = std::move(open);
}

TFrmDanJuTonJiBase::TFrmDanJuTonJiBase(const TDuiZangPeiZhi &row, QWidget *parent)
    : TFrmTonJiBase(QString::fromUtf8(row.caption), parent), Pz(row)
{
    setObjectName(QString::fromLatin1(row.className).mid(1));
    SetResultArea(DbGrd1);
    connect(Tb->addAction(QStringLiteral("查看单据")), &QAction::triggered, this, &TFrmDanJuTonJiBase::ChaKanDanJu);
    connect(Tb->addAction(QStringLiteral("置列显示")), &QAction::triggered, this, &TFrmDanJuTonJiBase::ZhiLieXianShi);
    connect(Tb->addAction(QStringLiteral("打印报表")), &QAction::triggered, this, &TFrmDanJuTonJiBase::DaYinBaoBiao);
    connect(Tb->addAction(QStringLiteral("保存Excel")), &QAction::triggered, this, &TFrmDanJuTonJiBase::BaoCunExcel);
    auto *spacer = new QWidget(Tb);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Tb->addWidget(spacer);
    BtnPaiXu = new QToolButton(Tb);
    BtnPaiXu->setToolTip(QStringLiteral("排序方式设置"));
    Tb->addWidget(BtnPaiXu);
    connect(BtnPaiXu, &QToolButton::clicked, this, &TFrmDanJuTonJiBase::PaiXuFangShi);
    connect(DbGrd1, &TKvDbGrid::titleClicked, this, [this](const QString &field) { onTitleClicked(field); });
    connect(DbGrd1, &TKvDbGrid::rowDoubleClicked, this, &TFrmDanJuTonJiBase::ChaKanDanJu);
    Panel->YinCangMianBan(unsigned(row.hiddenPanel));
}

void TFrmDanJuTonJiBase::ChuShiZhi()
{
    sName = QString::fromLatin1(Pz.sName);
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
    StName = QString::fromLatin1(Pz.stName);
    TonJiQx = Qx::SenChenDuiZangDan;
    DanJuMuBanName = QString::fromLatin1(Pz.mblx);
    DanJuDaYinClass = QString::fromLatin1(Pz.printWindow);
    AddListGrid(DbGrd1, Pz.zbzdSet, QStringLiteral("_db1.db"));
    ChuShiTiaoJianJiLu();
}

void TFrmDanJuTonJiBase::FormShow()
{
    TFrmTonJiBase::FormShow();
    showSortMode();
}

bool TFrmDanJuTonJiBase::SetSqlTiaoJian(const TTonJiTiaoJian &c)
{
    QString error;
    const QString where = TonJi::SqlTiaoJian(c, Pz.whereStart, &error);
    if (where.isEmpty()) {
        ShowPrompt(error);
        return false;
    }
    fSqlTiaoJian = where;
    TonJi::FillTiaoJianJiLu(CdsTonJiTiaoJian, c, true, QString());
    return true;
}

bool TFrmDanJuTonJiBase::OpenDb()
{
    if (!RunQuery(DuiZangSql(Pz, Lbzd(), fSqlTiaoJian)))
        return false;
    DbGrd1->SetSortArrows(Lbzd(), false);
    return true;
}

void TFrmDanJuTonJiBase::SetJieGuoCap()
{
    SheZhiHeJi(Pz.sumFields);
}

void TFrmDanJuTonJiBase::onTitleClicked(const QString &field)
{
    if (DbGrd1->rowCount() == 0)
        return;
    if (TitleClickReload(Lbzd(), field))
        OpenDb();
}

void TFrmDanJuTonJiBase::showSortMode()
{
    BtnPaiXu->setText(SortModeCaption(Lbzd()));
}

void TFrmDanJuTonJiBase::PaiXuFangShi()
{
    if (RunSortDialog(this, Lbzd()) && !fSqlTiaoJian.isEmpty())
        OpenDb();
    showSortMode();
}

void TFrmDanJuTonJiBase::ZhiLieXianShi()
{
    Lbzd().SetColSortandWidthFromDbGrd(DbGrd1);
    TFrmColInfoSet dlg(this);
    dlg.Lbzd = &Lbzd();
    dlg.ShowType = Xs;
    if (!dlg.Execute())
        return;
    Lbzd().FillDbgrdCol(DbGrd1);
    Lbzd().FormatCds(DbGrd1);
    DbGrd1->SetSortArrows(Lbzd(), false);
    SetJieGuoCap();
}

void TFrmDanJuTonJiBase::ChaKanDanJu()
{
    const int row = DbGrd1->currentRow();
    if (DbGrd1->rowCount() == 0 || row < 0) {
        ShowPrompt(QStringLiteral("当前没有可供操作的记录！"));
        return;
    }
    if (!chaKanDanJu()) {
        ShowPrompt(QStringLiteral("查看单据暂不可用：送货单录入窗口尚未接入。"));
        return;
    }
    chaKanDanJu()(DbGrd1->data().value(row, QStringLiteral("lsh")).toString(), this);
}

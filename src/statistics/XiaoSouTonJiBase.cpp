#include "XiaoSouTonJiBase.h"

#include "AppState.h"
#include "IniCaoZuo.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "SuJuMuKuai.h"
#include "TonJiTuBiao.h"

#include <QComboBox>
#include <QTabWidget>
#include <QToolBar>

TFrmXiaoSouTonJiBase::TFrmXiaoSouTonJiBase(const TXiaoSouPeiZhi &row, QWidget *parent)
    : TFrmTonJiBase(QString::fromUtf8(row.caption), parent), Pz(row)
{
    setObjectName(QString::fromLatin1(row.className).mid(1));
    PgcJieGuo = new QTabWidget(this);
    TuBiao = new TFraTonJiTuBiao(JiaZuPeiZhi(row.family).series, PgcJieGuo);
    PgcJieGuo->addTab(TuBiao, QStringLiteral("折线图"));
    PgcJieGuo->addTab(DbGrd1, QStringLiteral("报表"));
    SetResultArea(PgcJieGuo);
    connect(Tb->addAction(QStringLiteral("打印报表")), &QAction::triggered, this, &TFrmXiaoSouTonJiBase::DaYinBaoBiao);
    connect(Tb->addAction(QStringLiteral("保存Excel")), &QAction::triggered, this, &TFrmXiaoSouTonJiBase::BaoCunExcel);
    Panel->YinCangMianBan(YinCangMianBan(row));
    Panel->SetRiQiLei(row.riQi, QString::fromUtf8(row.firstShortcut), row.snapOnChange);
}

void TFrmXiaoSouTonJiBase::ChuShiZhi()
{
    sName = QString::fromLatin1(Pz.sName);
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
    TonJiQx = Qx::XiaoSouQingKuangTonJi;
    DanJuMuBanName = QString::fromLatin1(Pz.mblx);
    DanJuDaYin = Pz.printWindow;
    // the view's own order: titles take no clicks and carry no arrows
    AddListGrid(DbGrd1, Pz.zbzdSet, QStringLiteral("_db1.db"), true);
    ChuShiTiaoJianJiLu();
}

void TFrmXiaoSouTonJiBase::FormShow()
{
    TFrmTonJiBase::FormShow();
    if (m_colorsRead || fIniFile.isEmpty())
        return;
    m_colorsRead = true;
    for (int i = 0; i < TuBiao->xiLieCount(); ++i) {
        const TTuBiaoXiLie &s = TuBiao->peiZhi(i);
        TuBiao->SheZhiYanSe(
            i, IniReadStr(QString::fromLatin1(s.colorBox), sName, fIniFile, QString::fromLatin1(s.defaultColor)));
    }
}

void TFrmXiaoSouTonJiBase::FormClose()
{
    if (!fIniFile.isEmpty())
        for (int i = 0; i < TuBiao->xiLieCount(); ++i)
            IniWriteStr(QString::fromLatin1(TuBiao->peiZhi(i).colorBox), sName, TuBiao->YanSe(i), fIniFile);
    TFrmTonJiBase::FormClose();
}

bool TFrmXiaoSouTonJiBase::SetSqlTiaoJian(const TTonJiTiaoJian &c)
{
    QString error;
    const QString where = TonJi::SqlTiaoJian(c, TonJi::WhereKaiTou::RiQiXian, &error);
    if (where.isEmpty()) {
        ShowPrompt(error);
        return false;
    }
    fSqlTiaoJian = where;
    m_tiaoJian = c;
    fCaXunTiaoJian = TonJi::CaXunTiaoJian(c);
    TonJi::FillTiaoJianJiLu(CdsTonJiTiaoJian, c, false, fCaXunTiaoJian);
    return true;
}

bool TFrmXiaoSouTonJiBase::OpenDb()
{
    if (XuYaoHeBing(Pz, m_tiaoJian) && Dm1)
        Dm1->dmHeBingTonJi();
    return RunQuery(XiaoSouSql(Pz, m_tiaoJian));
}

void TFrmXiaoSouTonJiBase::SetJieGuoCap()
{
    SheZhiHeJi(JiaZuPeiZhi(Pz.family).sumFields);
    TuBiao->BangDing(DbGrd1->data());
    PgcJieGuo->setFocus();
}

TFrmXiaoSouTonJiBase *XiaoSouTonJiChuangKou(const TXiaoSouPeiZhi &row, QWidget *parent)
{
    return new TFrmXiaoSouTonJiBase(row, parent);
}

#include "BaoBiaoDaYinBase.h"

#include "SonHuoDanDaYin.h"

TFrmBaoBiaoDaYinBase::TFrmBaoBiaoDaYinBase(const BaoBiaoDaYinPeiZhi &row, QWidget *parent)
    : TFrmDaYinBase(parent), m_row(row), m_zb(QString::fromUtf8(row.resultName))
{
    // the form name: the class name without its leading T
    setObjectName(QString::fromLatin1(row.className).mid(1));
    setWindowTitle(QString::fromUtf8(row.caption));
    ChuangJian();
}

void TFrmBaoBiaoDaYinBase::FuChuZhi()
{
    ZbzdSetPro = m_row.zbzdSet;
}

void TFrmBaoBiaoDaYinBase::SheZhiSuJuJi()
{
    ZbzdSetPro(Zbzd);
    m_zb.setAliases(FieldAliases(Zbzd));
    engine().addDataSet(&m_zb);
    QStringList aliases;
    for (const TiaoJianZiDuan &f : TiaoJianZiDuanOf(m_row))
        aliases << QString::fromUtf8(f.field) + u'=' + QString::fromUtf8(f.alias);
    m_tj.setTable(TiaoJianBiao(m_row));
    m_tj.setAliases(aliases);
    engine().addDataSet(&m_tj);
}

std::unique_ptr<TFrmDaYinBase> DaYinChuangKouFor(const QString &mblx, QWidget *parent)
{
    for (const MuBanLeiXinInfo &type : MuBanLeiXinBiao()) {
        if (mblx != QLatin1String(type.mblx))
            continue;
        if (!type.printWindow)
            return std::make_unique<TFrmSonHuoDanDaYin>(parent);
        return std::make_unique<TFrmBaoBiaoDaYinBase>(*type.printWindow, parent);
    }
    return nullptr;
}

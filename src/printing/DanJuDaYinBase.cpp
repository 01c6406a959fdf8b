#include "DanJuDaYinBase.h"

#include "DaYinPeiZhi.h"
#include "DataPacket.h"
#include "IniCaoZuo.h"
#include "My_DlgBox.h"

#include <QLabel>
#include <QSpinBox>
#include <QToolBar>

TFrmDanJuDaYinBase::TFrmDanJuDaYinBase(QWidget *parent) : TFrmDaYinBase(parent)
{
    setWindowTitle(QStringLiteral("单据打印"));
    auto *label = new QLabel(QStringLiteral("最少条目数"), this);
    m_minRows = new QSpinBox(this);
    m_minRows->setRange(MinNumLow, MinNumHigh);
    m_minRows->setValue(MinNumDefault);
    m_minRows->setAccessibleName(label->text());
    label->setBuddy(m_minRows);
    toolBar()->addSeparator();
    toolBar()->addWidget(label);
    toolBar()->addWidget(m_minRows);
    MemTable kh;
    kh.addColumn(QStringLiteral("xh"), FieldType::Integer);
    m_kh.setTable(kh);
    m_kh.setAliases({QStringLiteral("xh=序号")});
}

void TFrmDanJuDaYinBase::SheZhiSuJuJi()
{
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    m_zb.setAliases(FieldAliases(Zbzd));
    engine().addDataSet(&m_zb);
    if (HasConBiao) {
        if (CbzdSetPro)
            CbzdSetPro(Cbzd);
        m_cb.setAliases(FieldAliases(Cbzd));
        engine().addDataSet(&m_cb);
    }
    engine().addDataSet(&m_kh);
}

void TFrmDanJuDaYinBase::FrxAddFunction()
{
    TFrmDaYinBase::FrxAddFunction();
    if (HasConBiao)
        ZhuCeMingXiHanShu(engine().functions());
}

QVariant TFrmDanJuDaYinBase::FrxRpt1UserFunction(const QString &MethodName, const QVariantList &Params)
{
    TFrmDaYinBase::FrxRpt1UserFunction(MethodName, Params);
    if (MethodName.compare(QStringLiteral("f细项记录数"), Qt::CaseInsensitive) == 0)
        fFunResult = m_cb.rowCount();
    else if (MethodName.compare(QStringLiteral("f最少打印行"), Qt::CaseInsensitive) == 0)
        fFunResult = m_minRows->value();
    return fFunResult;
}

void TFrmDanJuDaYinBase::SetZhuBiao(const MemTable &header)
{
    m_zb.setTable(header);
}

void TFrmDanJuDaYinBase::SetConBiao(const MemTable &lines)
{
    m_cb.setTable(lines);
}

bool TFrmDanJuDaYinBase::SetZhuBiaoPacket(const QVariant &packet)
{
    MemTable t;
    if (!DataPacket::fromVariant(packet, &t))
        return false;
    SetZhuBiao(t);
    return true;
}

bool TFrmDanJuDaYinBase::SetConBiaoPacket(const QVariant &packet)
{
    MemTable t;
    if (!DataPacket::fromVariant(packet, &t))
        return false;
    SetConBiao(t);
    return true;
}

void TFrmDanJuDaYinBase::readMinRows()
{
    m_minRows->setValue(IniReadInt(MinNumKey(MuBanLeiXin, MuBanMin), objectName(), fIniFile, MinNumDefault));
}

void TFrmDanJuDaYinBase::buKonhang()
{
    MemTable kh = m_kh.table();
    kh.clearRows();
    for (int xh : KonHangXuHao(HasConBiao ? m_cb.rowCount() : 0, m_minRows->value()))
        kh.appendRow({xh});
    m_kh.setTable(kh);
}

bool TFrmDanJuDaYinBase::SetZhi()
{
    readMinRows();
    buKonhang();
    return true;
}

void TFrmDanJuDaYinBase::ChongXian()
{
    buKonhang();
    ShowReport();
}

void TFrmDanJuDaYinBase::FormShow()
{
    readMinRows();
    buKonhang();
    if (!HasConBiao)
        engine().removeDataSet(QStringLiteral("从表"));
    TFrmDaYinBase::FormShow();
}

void TFrmDanJuDaYinBase::FormClose()
{
    IniWriteInt(MinNumKey(MuBanLeiXin, MuBanMin), objectName(), m_minRows->value(), fIniFile);
    TFrmDaYinBase::FormClose();
}

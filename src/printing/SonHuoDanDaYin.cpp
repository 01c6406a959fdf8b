/*
 * Delivery-note print window: names and titles itself, calls ChuangJian, and FuChuZhi gives the
 * base its header and line field sets, with lines.
 */
#include "SonHuoDanDaYin.h"

TFrmSonHuoDanDaYin::TFrmSonHuoDanDaYin(QWidget *parent) : TFrmDanJuDaYinBase(parent)
{
    setObjectName(QStringLiteral("FrmSonHuoDanDaYin"));
    setWindowTitle(QStringLiteral("送货单打印"));
    ChuangJian();
}

void TFrmSonHuoDanDaYin::FuChuZhi()
{
    ZbzdSetPro = SonHuoDanZbzdSet;
    CbzdSetPro = SonHuoDanCbzdSet;
    HasConBiao = true;
}

#include "SonHuoDanGuanLi.h"

#include "DanJuGuanLiSql.h"
#include "KvDbGrid.h"
#include "ZuCuangKou.h"

TFrmSonHuoDanGuanLi::TFrmSonHuoDanGuanLi(QWidget *parent) : TFrmDanJuGuanLiBase(SonHuoDanGuanLiPeiZhi(), parent) {}

void TFrmSonHuoDanGuanLi::SetHeJiRow()
{
    DbGrd2->clearFooters();
    bool textPlaced = false;
    for (int p = 0; p < DbGrd2->columnCount(); ++p) {
        const QString field = DbGrd2->columnField(p);
        const QString lower = field.toLower();
        if (lower == QLatin1String("sl") || lower == QLatin1String("je"))
            DbGrd2->setFooterSum(field);
        else if (!textPlaced && DbGrd2->isColumnVisible(p)) {
            DbGrd2->setFooterText(field, QStringLiteral("合计"));
            textPlaced = true;
        }
    }
}

void RegisterDanJuGuanLiMenu()
{
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::SonHuoDanJuGuanLi,
                                     [](QWidget *p) -> TFrmBase * { return new TFrmSonHuoDanGuanLi(p); });
    // notes changed on other workstations reach the lists as this one's own changes
    SetRiZhiFanYi(SonHuoDanGuanLiPeiZhi().zTb(), DjglSql::RiZhiDuFa(SonHuoDanGuanLiPeiZhi()));
}

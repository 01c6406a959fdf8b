#include "TonJiChuangKou.h"

#include "SonHuoDanJuDuiZang.h"
#include "SonHuoMinXiDuiZang.h"
#include "XiaoSouTonJiBase.h"
#include "ZuCuangKou.h"

QString TonJiCaiDanJian(const QString &menu, const QString &item)
{
    return menu + u'/' + item;
}

void RegisterTonJiMenu()
{
    const QString dz = QStringLiteral("送货对账");
    TFrmZuCuangKou::setWindowFactory(TonJiCaiDanJian(dz, QStringLiteral("送货明细对账")),
                                     [](QWidget *p) -> TFrmBase * { return new TFrmSonHuoMinXiTonJi(p); });
    TFrmZuCuangKou::setWindowFactory(TonJiCaiDanJian(dz, QStringLiteral("送货单据对账")),
                                     [](QWidget *p) -> TFrmBase * { return new TFrmSonHuoDanJuTonJi(p); });
    for (const TXiaoSouPeiZhi &row : XiaoSouBiao()) {
        const TXiaoSouPeiZhi *r = &row;
        TFrmZuCuangKou::setWindowFactory(TonJiCaiDanJian(QString::fromUtf8(row.menu), QString::fromUtf8(row.menuItem)),
                                         [r](QWidget *p) -> TFrmBase * { return XiaoSouTonJiChuangKou(*r, p); });
    }
}

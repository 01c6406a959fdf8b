#include "TonJiChuangKou.h"

#include "DanJuTonJiBase.h"
#include "XiaoSouTonJiBase.h"
#include "ZuCuangKou.h"

QString TonJiCaiDanJian(const QString &menu, const QString &item)
{
    return menu + u'/' + item;
}

void RegisterTonJiMenu()
{
    for (const TDuiZangPeiZhi &row : DuiZangBiao()) {
        const TDuiZangPeiZhi *r = &row;
        TFrmZuCuangKou::setWindowFactory(TonJiCaiDanJian(QStringLiteral("送货对账"), QString::fromUtf8(row.menuItem)),
                                         [r](QWidget *p) -> TFrmBase * { return new TFrmDanJuTonJiBase(*r, p); });
    }
    for (const TXiaoSouPeiZhi &row : XiaoSouBiao()) {
        const TXiaoSouPeiZhi *r = &row;
        TFrmZuCuangKou::setWindowFactory(TonJiCaiDanJian(QString::fromUtf8(row.menu), QString::fromUtf8(row.menuItem)),
                                         [r](QWidget *p) -> TFrmBase * { return XiaoSouTonJiChuangKou(*r, p); });
    }
}

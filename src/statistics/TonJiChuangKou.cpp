#include "TonJiChuangKou.h"

#include "DanJuTonJiBase.h"
#include "XiaoSouTonJiBase.h"
#include "ZuCuangKou.h"

void RegisterTonJiMenu()
{
    for (const TDuiZangPeiZhi &row : DuiZangBiao()) {
        const TDuiZangPeiZhi *r = &row;
        TFrmZuCuangKou::setWindowFactory(row.menuItem,
                                         [r](QWidget *p) -> TFrmBase * { return new TFrmDanJuTonJiBase(*r, p); });
    }
    for (const TXiaoSouPeiZhi &row : XiaoSouBiao()) {
        const TXiaoSouPeiZhi *r = &row;
        TFrmZuCuangKou::setWindowFactory(row.menuItem,
                                         [r](QWidget *p) -> TFrmBase * { return XiaoSouTonJiChuangKou(*r, p); });
    }
}

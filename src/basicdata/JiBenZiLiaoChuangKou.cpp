#include "JiBenZiLiaoChuangKou.h"

#include "ZuCuangKou.h"

void RegisterJiBenZiLiaoMenu()
{
    TFrmZuCuangKou::setWindowFactory(QStringLiteral("商品资料管理"),
                                     [](QWidget *p) -> TFrmBase * { return new TFrmSangPinZiLiaoGuanLi(p); });
    TFrmZuCuangKou::setWindowFactory(QStringLiteral("客户资料管理"),
                                     [](QWidget *p) -> TFrmBase * { return new TFrmWangLaiDanWeiGuanLi(p); });
    TFrmZuCuangKou::setWindowFactory(QStringLiteral("员工资料管理"),
                                     [](QWidget *p) -> TFrmBase * { return new TFrmYuanGonZiLiaoGuanLi(p); });
}

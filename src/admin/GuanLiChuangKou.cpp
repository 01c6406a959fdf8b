#include "GuanLiChuangKou.h"

#include "BianHaoBuiZe.h"
#include "CaoZuoYuanGuanLi.h"
#include "PuTonSeZhi.h"
#include "XiTonSeZhi.h"
#include "ZuCuangKou.h"

void RegisterGuanLiMenu()
{
    TFrmZuCuangKou::setWindowFactory(QStringLiteral("相关设置/系统设置"),
                                     [](QWidget *p) { return new TFrmXiTonSeZhi(p); });
    TFrmZuCuangKou::setWindowFactory(QStringLiteral("相关设置/杂项设置"),
                                     [](QWidget *p) { return new TFrmPuTonSeZhi(p); });
    TFrmZuCuangKou::setWindowFactory(QStringLiteral("操作员管理"),
                                     [](QWidget *p) { return new TFrmCaoZuoYuanGuanLi(p); });
    TFrmZuCuangKou::setWindowFactory(QStringLiteral("单据编号规则设置"),
                                     [](QWidget *p) { return new TFrmBianHaoBuiZe(p); });
}

/*
 * Registers, with the main window's frame, one factory per administration menu item that builds
 * that item's dialog on the given parent. It then passes the operator table's log settings to
 * SetRiZhiFanYi.
 */
#include "GuanLiChuangKou.h"

#include "BianHaoBuiZe.h"
#include "CaoZuoYuanGuanLi.h"
#include "CaoZuoYuanSql.h"
#include "PuTonSeZhi.h"
#include "XiTonSeZhi.h"
#include "ZuCuangKou.h"

void RegisterGuanLiMenu()
{
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::XiTonSeZhi, [](QWidget *p) { return new TFrmXiTonSeZhi(p); });
    // The ZaXiangSeZhi item (杂项设置) opens TFrmPuTonSeZhi.
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::ZaXiangSeZhi, [](QWidget *p) { return new TFrmPuTonSeZhi(p); });
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::CaoZuoYuanGuanLi,
                                     [](QWidget *p) { return new TFrmCaoZuoYuanGuanLi(p); });
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::BianHaoGuiZeSeZhi,
                                     [](QWidget *p) { return new TFrmBianHaoBuiZe(p); });
    // operators made or removed on other workstations reach the open operator window
    SetRiZhiFanYi(CaoZuoYuanSql::RiZhiBiao, CaoZuoYuanSql::RiZhiDuFa());
}

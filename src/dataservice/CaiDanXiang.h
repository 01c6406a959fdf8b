#pragma once
// The windows the main menu and the graphic menu open, by name. A library above the
// shell registers its window under one of these; the menus, the graphic menu's
// buttons and the statistics rows name the same window by the same id, so a caption
// is written once, where the user reads it.
enum class CaiDanXiang {
    Wu,   // a command or separator: no window
    // 系统维护
    XiTonSeZhi,          // 相关设置/系统设置
    ZaXiangSeZhi,        // 相关设置/杂项设置
    CaoZuoYuanGuanLi,    // 操作员管理
    BianHaoGuiZeSeZhi,   // 单据编号规则设置
    // 业务管理
    SonHuoDanJuGuanLi,     // 送货单据管理
    SangPinZiLiaoGuanLi,   // 商品资料管理
    KeHuZiLiaoGuanLi,      // 客户资料管理
    YuanGongZiLiaoGuanLi,  // 员工资料管理
    // 送货对账
    SonHuoMinXiDuiZang,   // 送货明细对账
    SonHuoDanJuDuiZang,   // 送货单据对账
    // 整体统计
    ZenTiRi, ZenTiYue, ZenTiNian, ZenTiKeHu, ZenTiJinSouRen,
    // 明细统计
    MinXiRi, MinXiYue, MinXiNian, MinXiKeHu, MinXiJinSouRen, MinXiSangPin,
    // new records from the graphic menu, outside the main menu
    XinZengKeHu, XinZengSangPin, XinZengYuanGong, XinZengSonHuoDan,
};

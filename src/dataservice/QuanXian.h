#pragma once
// The permission catalogue: 44 fixed positions of an operator's permission text.
// Position 1 and 44 only mark the ends; position 2 ("无需") is what plain reads pass.
#include <QString>

// A position of the permission text (from 1). Windows name the permission they
// need by these names; the numbers are the catalogue's and never change, since
// stored permission texts depend on them.
enum class Qx : int {
    Qi = 1,                        // 起 (start marker)
    WuXu = 2,                      // 无需: no permission needed
    XiTonSeZhi = 3,                // 系统设置
    CaoZuoYuanGuanLi = 4,          // 操作员管理
    BianHaoGuiZeSeZhi = 5,         // 编号规则设置
    SuJuBeiFen = 6,                // 数据备份
    SuJuHuiFu = 7,                 // 数据恢复
    SonHuoDanTianJia = 8,          // 送货单添加
    SonHuoDanXiuGai = 9,           // 送货单修改
    SonHuoDanSanCu = 10,           // 送货单删除
    SonHuoDanSenHe = 11,           // 送货单审核
    SonHuoDanFanSen = 12,          // 送货单反审
    SonHuoDanDaYin = 13,           // 送货单打印
    SonHuoDanZuoFei = 14,          // 送货单作废
    SonHuoDanHuiFu = 15,           // 送货单恢复
    SonHuoDanSouKuan = 16,         // 送货单收款
    SonHuoDanYouHui = 17,          // 送货单优惠
    SonHuoDanPiLiangJieZang = 18,  // 送货单批量结账
    SangPinFenLeiTianJia = 19,     // 商品分类添加
    SangPinFenLeiXiuGai = 20,      // 商品分类修改
    SangPinTianJia = 21,           // 商品添加
    SangPinXiuGai = 22,            // 商品修改
    SangPinSanCu = 23,             // 商品删除
    SangPinZiLiaoDaoChu = 24,      // 商品资料导出
    WangLaiDanWeiFenLeiTianJia = 25, // 往来单位分类添加
    WangLaiDanWeiFenLeiXiuGai = 26,  // 往来单位分类修改
    WangLaiDanWeiTianJia = 27,     // 往来单位添加
    WangLaiDanWeiXiuGai = 28,      // 往来单位修改
    WangLaiDanWeiSanCu = 29,       // 往来单位删除
    WangLaiDanWeiZiLiaoDaoChu = 30, // 往来单位资料导出
    YuanGongFenLeiTianJia = 31,    // 员工分类添加
    YuanGongFenLeiXiuGai = 32,     // 员工分类修改
    YuanGongTianJia = 33,          // 员工添加
    YuanGongXiuGai = 34,           // 员工修改
    YuanGongSanCu = 35,            // 员工删除
    YuanGongZiLiaoDaoChu = 36,     // 员工资料导出
    SenChenDuiZangDan = 37,        // 生成对账单
    XiaoSouQingKuangTonJi = 38,    // 销售情况统计
    DaYinMuBanGuanLi = 39,         // 打印模板管理
    QingChuSuoYouSuJu = 40,        // 清除所有数据
    LunTanFaTie = 41,              // 论坛发贴 (kept only so later positions keep their meaning)
    LunTanHuiTie = 42,             // 论坛回贴
    LunTanSanTie = 43,             // 论坛删贴
    Zhi = 44,                      // 止 (end marker)
};

inline constexpr int kQuanXianCount = int(Qx::Zhi);

// Catalogue name of a position 1..44; empty outside.
QString QuanXianMinCen(Qx index);
// Position of a catalogue name; an invalid position (0) when unknown.
Qx QuanXianIndex(const QString &name);
// Whether a permission text grants a position: 0 and above 44 never, WuXu always,
// otherwise the character at that position (from 1) must be "1".
bool QuanXianGranted(const QString &quanXian, Qx index);

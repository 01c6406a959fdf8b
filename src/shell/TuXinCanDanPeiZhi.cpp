#include "TuXinCanDanPeiZhi.h"

namespace {

using K = TTuXinAnNiu;
using T = TxTuBiao;
constexpr QPoint kSide(-1, -1);

constexpr const char *kFenQu[] = {"系统维护", "业务管理", "送货对账", "整体统计", "明细统计"};

constexpr TTuXinAnNiu kAnNiu[] = {
    // system: the settings first, then numbering and operators
    {0, "系统设置", K::MenuItem, "系统维护", "相关设置/系统设置", Qx::WuXu, nullptr, T::Gear, {0, 0}, nullptr},
    {0, "编号规则设置", K::MenuItem, "系统维护", "单据编号规则设置", Qx::WuXu, nullptr, T::Numbers, {1, 0}, nullptr},
    {0, "操作员管理", K::MenuItem, "系统维护", "操作员管理", Qx::WuXu, nullptr, T::People, {2, 0}, nullptr},
    {0, "杂项设置", K::MenuItem, "系统维护", "相关设置/杂项设置", Qx::WuXu, nullptr, T::Sliders, {0, 1}, nullptr},
    // business: customers, products and employees flow into the delivery note
    {1, "新增客户", K::NewRecord, nullptr, "新增客户", Qx::WangLaiDanWeiTianJia, nullptr, T::Customer, {0, 0}, nullptr},
    {1, "新增商品", K::NewRecord, nullptr, "新增商品", Qx::SangPinTianJia, nullptr, T::Product, {0, 1}, nullptr},
    {1, "新增员工", K::NewRecord, nullptr, "新增员工", Qx::YuanGongTianJia, nullptr, T::Employee, {0, 2}, nullptr},
    {1, "新增送货单", K::NewNote, nullptr, "新增送货单", Qx::SonHuoDanTianJia, "ShdXxSname", T::Note, {1, 1}, nullptr},
    {1, "送货单管理", K::MenuItem, "业务管理", "送货单据管理", Qx::WuXu, nullptr, T::List, kSide, "历史单据管理"},
    {1, "送货单据对账单", K::MenuItem, "送货对账", "送货单据对账", Qx::WuXu, nullptr, T::Statement, kSide, "往来对账"},
    {1, "送货明细对账单", K::MenuItem, "送货对账", "送货明细对账", Qx::WuXu, nullptr, T::Statement, kSide, "往来对账"},
    {1, "员工资料管理", K::MenuItem, "业务管理", "员工资料管理", Qx::WuXu, nullptr, T::Employee, kSide, "基础资料管理"},
    {1, "客户资料管理", K::MenuItem, "业务管理", "客户资料管理", Qx::WuXu, nullptr, T::Customer, kSide, "基础资料管理"},
    {1, "商品资料管理", K::MenuItem, "业务管理", "商品资料管理", Qx::WuXu, nullptr, T::Product, kSide, "基础资料管理"},
    // statements
    {2, "送货明细对账", K::MenuItem, "送货对账", "送货明细对账", Qx::WuXu, nullptr, T::List, {0, 0}, nullptr},
    {2, "送货单据对账", K::MenuItem, "送货对账", "送货单据对账", Qx::WuXu, nullptr, T::Statement, {1, 0}, nullptr},
    // overall statistics: day, month, year along the top, by partner and handler below
    {3, "按日统计", K::MenuItem, "整体统计", "日报表", Qx::WuXu, nullptr, T::Day, {0, 0}, nullptr},
    {3, "按月统计", K::MenuItem, "整体统计", "月报表", Qx::WuXu, nullptr, T::Month, {1, 0}, nullptr},
    {3, "按年统计", K::MenuItem, "整体统计", "年报表", Qx::WuXu, nullptr, T::Year, {2, 0}, nullptr},
    {3, "按客户统计", K::MenuItem, "整体统计", "客户报表", Qx::WuXu, nullptr, T::Customer, {0, 1}, nullptr},
    {3, "按经手人统计", K::MenuItem, "整体统计", "经手人报表", Qx::WuXu, nullptr, T::Employee, {1, 1}, nullptr},
    // detail statistics: the same with products
    {4, "按日统计", K::MenuItem, "明细统计", "日报表", Qx::WuXu, nullptr, T::Day, {0, 0}, nullptr},
    {4, "按月统计", K::MenuItem, "明细统计", "月报表", Qx::WuXu, nullptr, T::Month, {1, 0}, nullptr},
    {4, "按年统计", K::MenuItem, "明细统计", "年报表", Qx::WuXu, nullptr, T::Year, {2, 0}, nullptr},
    {4, "按客户统计", K::MenuItem, "明细统计", "客户报表", Qx::WuXu, nullptr, T::Customer, {0, 1}, nullptr},
    {4, "按商品统计", K::MenuItem, "明细统计", "商品报表", Qx::WuXu, nullptr, T::Product, {1, 1}, nullptr},
    {4, "按经手人统计", K::MenuItem, "明细统计", "经手人报表", Qx::WuXu, nullptr, T::Employee, {2, 1}, nullptr},
};

constexpr TTuXinJianTou kJianTou[] = {
    {0, {0, 0}, {1, 0}}, {0, {1, 0}, {2, 0}}, {0, {0, 0}, {0, 1}},
    {1, {0, 0}, {1, 1}}, {1, {0, 1}, {1, 1}}, {1, {0, 2}, {1, 1}},
    {2, {0, 0}, {1, 0}},
    {3, {0, 0}, {1, 0}}, {3, {1, 0}, {2, 0}}, {3, {0, 0}, {0, 1}}, {3, {0, 1}, {1, 1}},
    {4, {0, 0}, {1, 0}}, {4, {1, 0}, {2, 0}}, {4, {0, 0}, {0, 1}}, {4, {0, 1}, {1, 1}}, {4, {1, 1}, {2, 1}},
};

}   // namespace

std::span<const char *const> TuXinFenQu()
{
    return kFenQu;
}

std::span<const TTuXinAnNiu> TuXinAnNiu()
{
    return kAnNiu;
}

std::span<const TTuXinJianTou> TuXinJianTou()
{
    return kJianTou;
}

/*
 * Holds the graphic menu as constant arrays with static storage and hands them out as spans. Each
 * button row gives its page, a chart cell or the side-panel marker, and what it opens. Arrow rows
 * join two cells of one page by the same coordinates, so moving a button means updating every
 * arrow row that names its old cell.
 */
#include "TuXinCanDanPeiZhi.h"

namespace {

using K = TTuXinAnNiu;
using T = TxTuBiao;
using C = CaiDanXiang;
// Cell value that puts a button in the side panel instead of the chart; the window tests only x()
// < 0. Such rows carry a group caption, and rows sharing a caption share one group box.
constexpr QPoint kSide(-1, -1);

// Page i in the button and arrow rows is entry i here; the window builds its five pages from these
// five entries.
constexpr const char *kFenQu[] = {"系统维护", "业务管理", "送货对账", "整体统计", "明细统计"};

// Side-panel rows keep their listed order: groups appear in the order of their first row, so
// 历史单据管理 comes before 往来对账 and 基础资料管理. A window may appear on more than one page, as the two
// statements do on page 1's side panel and page 2's chart. Captions repeat across pages 3 and 4,
// so lookups must match the page too. Only NewRecord and NewNote rows set a permission; run()
// never reads it for MenuItem rows.
constexpr TTuXinAnNiu kAnNiu[] = {
    // system: the settings first, then numbering and operators
    {.page = 0, .caption = "系统设置", .kind = K::MenuItem, .window = C::XiTonSeZhi, .tuBiao = T::Gear, .cell = {0, 0}},
    {.page = 0,
     .caption = "编号规则设置",
     .kind = K::MenuItem,
     .window = C::BianHaoGuiZeSeZhi,
     .tuBiao = T::Numbers,
     .cell = {1, 0}},
    {.page = 0,
     .caption = "操作员管理",
     .kind = K::MenuItem,
     .window = C::CaoZuoYuanGuanLi,
     .tuBiao = T::People,
     .cell = {2, 0}},
    {.page = 0,
     .caption = "杂项设置",
     .kind = K::MenuItem,
     .window = C::ZaXiangSeZhi,
     .tuBiao = T::Sliders,
     .cell = {0, 1}},
    // business: customers, products and employees flow into the delivery note
    {.page = 1,
     .caption = "新增客户",
     .kind = K::NewRecord,
     .window = C::XinZengKeHu,
     .permission = Qx::WangLaiDanWeiTianJia,
     .tuBiao = T::Customer,
     .cell = {0, 0}},
    {.page = 1,
     .caption = "新增商品",
     .kind = K::NewRecord,
     .window = C::XinZengSangPin,
     .permission = Qx::SangPinTianJia,
     .tuBiao = T::Product,
     .cell = {0, 1}},
    {.page = 1,
     .caption = "新增员工",
     .kind = K::NewRecord,
     .window = C::XinZengYuanGong,
     .permission = Qx::YuanGongTianJia,
     .tuBiao = T::Employee,
     .cell = {0, 2}},
    {.page = 1,
     .caption = "新增送货单",
     .kind = K::NewNote,
     .window = C::XinZengSonHuoDan,
     .permission = Qx::SonHuoDanTianJia,
     .tuBiao = T::Note,
     .cell = {1, 1}},
    {.page = 1,
     .caption = "送货单管理",
     .kind = K::MenuItem,
     .window = C::SonHuoDanJuGuanLi,
     .tuBiao = T::List,
     .cell = kSide,
     .group = "历史单据管理"},
    {.page = 1,
     .caption = "送货单据对账单",
     .kind = K::MenuItem,
     .window = C::SonHuoDanJuDuiZang,
     .tuBiao = T::Statement,
     .cell = kSide,
     .group = "往来对账"},
    {.page = 1,
     .caption = "送货明细对账单",
     .kind = K::MenuItem,
     .window = C::SonHuoMinXiDuiZang,
     .tuBiao = T::Statement,
     .cell = kSide,
     .group = "往来对账"},
    {.page = 1,
     .caption = "员工资料管理",
     .kind = K::MenuItem,
     .window = C::YuanGongZiLiaoGuanLi,
     .tuBiao = T::Employee,
     .cell = kSide,
     .group = "基础资料管理"},
    {.page = 1,
     .caption = "客户资料管理",
     .kind = K::MenuItem,
     .window = C::KeHuZiLiaoGuanLi,
     .tuBiao = T::Customer,
     .cell = kSide,
     .group = "基础资料管理"},
    {.page = 1,
     .caption = "商品资料管理",
     .kind = K::MenuItem,
     .window = C::SangPinZiLiaoGuanLi,
     .tuBiao = T::Product,
     .cell = kSide,
     .group = "基础资料管理"},
    // statements
    {.page = 2,
     .caption = "送货明细对账",
     .kind = K::MenuItem,
     .window = C::SonHuoMinXiDuiZang,
     .tuBiao = T::List,
     .cell = {0, 0}},
    {.page = 2,
     .caption = "送货单据对账",
     .kind = K::MenuItem,
     .window = C::SonHuoDanJuDuiZang,
     .tuBiao = T::Statement,
     .cell = {1, 0}},
    // overall statistics: day, month, year along the top, by partner and handler below
    {.page = 3, .caption = "按日统计", .kind = K::MenuItem, .window = C::ZenTiRi, .tuBiao = T::Day, .cell = {0, 0}},
    {.page = 3, .caption = "按月统计", .kind = K::MenuItem, .window = C::ZenTiYue, .tuBiao = T::Month, .cell = {1, 0}},
    {.page = 3, .caption = "按年统计", .kind = K::MenuItem, .window = C::ZenTiNian, .tuBiao = T::Year, .cell = {2, 0}},
    {.page = 3,
     .caption = "按客户统计",
     .kind = K::MenuItem,
     .window = C::ZenTiKeHu,
     .tuBiao = T::Customer,
     .cell = {0, 1}},
    {.page = 3,
     .caption = "按经手人统计",
     .kind = K::MenuItem,
     .window = C::ZenTiJinSouRen,
     .tuBiao = T::Employee,
     .cell = {1, 1}},
    // detail statistics: the same with products
    {.page = 4, .caption = "按日统计", .kind = K::MenuItem, .window = C::MinXiRi, .tuBiao = T::Day, .cell = {0, 0}},
    {.page = 4, .caption = "按月统计", .kind = K::MenuItem, .window = C::MinXiYue, .tuBiao = T::Month, .cell = {1, 0}},
    {.page = 4, .caption = "按年统计", .kind = K::MenuItem, .window = C::MinXiNian, .tuBiao = T::Year, .cell = {2, 0}},
    {.page = 4,
     .caption = "按客户统计",
     .kind = K::MenuItem,
     .window = C::MinXiKeHu,
     .tuBiao = T::Customer,
     .cell = {0, 1}},
    {.page = 4,
     .caption = "按商品统计",
     .kind = K::MenuItem,
     .window = C::MinXiSangPin,
     .tuBiao = T::Product,
     .cell = {1, 1}},
    {.page = 4,
     .caption = "按经手人统计",
     .kind = K::MenuItem,
     .window = C::MinXiJinSouRen,
     .tuBiao = T::Employee,
     .cell = {2, 1}},
};

// Each row is {page, from cell, to cell}, drawn between the two cell centres. On page 1, for
// example, {1, {0, 2}, {1, 1}} runs from 新增员工 at column 0, row 2 to 新增送货单 at column 1, row 1, and
// together with the rows from {0, 0} and {0, 1} shows three kinds of record feeding the note.
constexpr TTuXinJianTou kJianTou[] = {
    {0, {0, 0}, {1, 0}}, {0, {1, 0}, {2, 0}}, {0, {0, 0}, {0, 1}},
    {1, {0, 0}, {1, 1}}, {1, {0, 1}, {1, 1}}, {1, {0, 2}, {1, 1}},
    {2, {0, 0}, {1, 0}},
    {3, {0, 0}, {1, 0}}, {3, {1, 0}, {2, 0}}, {3, {0, 0}, {0, 1}}, {3, {0, 1}, {1, 1}},
    {4, {0, 0}, {1, 0}}, {4, {1, 0}, {2, 0}}, {4, {0, 0}, {0, 1}}, {4, {0, 1}, {1, 1}}, {4, {1, 1}, {2, 1}},
};

}   // namespace

// The spans cover static arrays that live for the whole run, so the row addresses the window keeps
// stay valid.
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

#include "QuanXian.h"

#include <array>

namespace {
constexpr std::array<const char *, kQuanXianCount> kNames = {
    "起", "无需", "系统设置", "操作员管理", "编号规则设置", "数据备份", "数据恢复",
    "送货单添加", "送货单修改", "送货单删除", "送货单审核", "送货单反审", "送货单打印",
    "送货单作废", "送货单恢复", "送货单收款", "送货单优惠", "送货单批量结账", "商品分类添加",
    "商品分类修改", "商品添加", "商品修改", "商品删除", "商品资料导出", "往来单位分类添加",
    "往来单位分类修改", "往来单位添加", "往来单位修改", "往来单位删除", "往来单位资料导出",
    "员工分类添加", "员工分类修改", "员工添加", "员工修改", "员工删除", "员工资料导出",
    "生成对账单", "销售情况统计", "打印模板管理", "清除所有数据", "论坛发贴", "论坛回贴",
    "论坛删贴", "止"};

bool inCatalogue(Qx index)
{
    return int(index) >= 1 && int(index) <= kQuanXianCount;
}
} // namespace

QString QuanXianMinCen(Qx index)
{
    return inCatalogue(index) ? QString::fromUtf8(kNames[int(index) - 1]) : QString();
}

Qx QuanXianIndex(const QString &name)
{
    for (int i = 0; i < kQuanXianCount; ++i)
        if (name == QString::fromUtf8(kNames[i]))
            return Qx(i + 1);
    return Qx(0);
}

bool QuanXianGranted(const QString &quanXian, Qx index)
{
    if (!inCatalogue(index))
        return false;
    if (index == Qx::WuXu)
        return true;
    const int pos = int(index);
    return quanXian.size() >= pos && quanXian.at(pos - 1) == u'1';
}

#include "JiBenZiLiaoPeiZhi.h"

#include "ZiLiaoSouSuo.h"

namespace {

const TJiBenZiLiaoPeiZhi kRows[] = {
    {JbzlLei::WangLaiDanWei,
     "客户资料管理",
     "WldwGlSname",
     "WldwXzSname",
     &WangLaiDanWeiLbzdSet,
     "wldwzl",
     "wldwfl",
     Qx::WangLaiDanWeiFenLeiTianJia,
     Qx::WangLaiDanWeiFenLeiXiuGai,
     Qx::WangLaiDanWeiTianJia,
     Qx::WangLaiDanWeiXiuGai,
     Qx::WangLaiDanWeiSanCu,
     Qx::WangLaiDanWeiZiLiaoDaoChu,
     "往来单位",
     "客户资料信息",
     "WldwXxSname",
     "fun_wldwxq",
     "dwmc",
     "单位名称不能为空！",
     &TZiLiaoSouSuo::WangLaiDanWei},
    {JbzlLei::YuanGon,
     "员工资料管理",
     "YgzlGlSname",
     "YgzlXzSname",
     &YuanGonLbzdSet,
     "ygzl",
     "ygfl",
     Qx::YuanGongFenLeiTianJia,
     Qx::YuanGongFenLeiXiuGai,
     Qx::YuanGongTianJia,
     Qx::YuanGongXiuGai,
     Qx::YuanGongSanCu,
     Qx::YuanGongZiLiaoDaoChu,
     "员工资料",
     "员工资料",
     "YgzlXxSname",
     "fun_ygxxxq",
     "ygxm",
     "员工姓名不能为空！",
     nullptr},
    {JbzlLei::SangPin,
     "商品资料管理",
     "SpzlGlSname",
     "SpZlXzSname",
     &SangPinLbzdSet,
     "spzl",
     "spfl",
     Qx::SangPinFenLeiTianJia,
     Qx::SangPinFenLeiXiuGai,
     Qx::SangPinTianJia,
     Qx::SangPinXiuGai,
     Qx::SangPinSanCu,
     Qx::SangPinZiLiaoDaoChu,
     "商品资料",
     "商品资料信息",
     "SpZlXxSname",
     "fun_spxq",
     "spmc",
     "商品名称不能为空！",
     &TZiLiaoSouSuo::SangPin},
};

}   // namespace

const TJiBenZiLiaoPeiZhi &JbzlPeiZhi(JbzlLei lei)
{
    for (const TJiBenZiLiaoPeiZhi &row : kRows)
        if (row.Lei == lei)
            return row;
    return kRows[0];
}

const TJiBenZiLiaoPeiZhi *JbzlPeiZhiOfTable(const QString &table)
{
    for (const TJiBenZiLiaoPeiZhi &row : kRows)
        if (table.compare(QLatin1String(row.ZlTb), Qt::CaseInsensitive) == 0
            || table.compare(QLatin1String(row.FlTb), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

#include "DanJuGuanLiPeiZhi.h"

#include <QHash>

namespace {

// The columns of shdzbst beyond those of shdzb, as the view computes them.
const TZbStLie kShdzbstLie[] = {
    {"BDYS", "(coalesce(shdzb.djje, 0) - coalesce(shdzb.yhje, 0))"},
    {"YJYE", "(coalesce(shdzb.djje, 0) - coalesce(shdzb.yhje, 0) - coalesce(shdzb.yjje, 0))"},
    {"YJQ",
     "(case when coalesce(shdzb.yjje, 0) >= coalesce(shdzb.djje, 0) - coalesce(shdzb.yhje, 0) then 1 else 0 "
     "end)"},
    {"WLDWID", "(select w.id from wldwzl w where w.dwmc = shdzb.wldw)"},
    {"WLDWLBBH", "(select w.lbbh from wldwzl w where w.dwmc = shdzb.wldw)"},
    {"JSRID", "(select y.id from ygzl y where y.ygxm = shdzb.jsr)"},
    {"JSRLBBH", "(select y.lbbh from ygzl y where y.ygxm = shdzb.jsr)"},
    {nullptr, nullptr},
};

const TDanJuGuanLiPeiZhi kSonHuoDan = {
    .Caption = "送货单据管理",
    .sName = "ShdGlSname",
    .ZbzdSetPro = &SonHuoDanZbzdSet,
    .CbzdSetPro = &SonHuoDanCbzdSet,
    .ZTb = "shdzb",
    .ZSt = "shdzbst",
    .CTb = "shdcb",
    .CSt = "shdcb",
    .DjTjQx = Qx::SonHuoDanTianJia,
    .DjXgQx = Qx::SonHuoDanXiuGai,
    .DjScQx = Qx::SonHuoDanSanCu,
    .DjShQx = Qx::SonHuoDanSenHe,
    .DjFsQx = Qx::SonHuoDanFanSen,
    .DjDyQx = Qx::SonHuoDanDaYin,
    .DjSkQx = Qx::SonHuoDanSouKuan,
    .DjYhQx = Qx::SonHuoDanYouHui,
    .DjPljzQx = Qx::SonHuoDanPiLiangJieZang,
    .DanJuMuBanName = "ShdMb",
    .DanJuXinXiSname = "ShdXxSname",
    .WldwSsTsSname = "ShdWldwSsts",
    .SpSsTsSname = "ShdSpSsts",
    .QuanXianQianZui = "",
    .ZStLie = kShdzbstLie,
    .WeiYiLie = "LSH,DJBH",
    .JsTb = "shdzbjs",
    .JeTb = "shdzbje",
};

}   // namespace

const TDanJuGuanLiPeiZhi &SonHuoDanGuanLiPeiZhi()
{
    return kSonHuoDan;
}

namespace {
QHash<const TDanJuGuanLiPeiZhi *, TDanJuXinXiOpener> &openers()
{
    static QHash<const TDanJuGuanLiPeiZhi *, TDanJuXinXiOpener> all;
    return all;
}
}   // namespace

void SetDanJuXinXiOpener(const TDanJuGuanLiPeiZhi &pz, TDanJuXinXiOpener opener)
{
    openers().insert(&pz, std::move(opener));
}

TDanJuXinXiOpener DanJuXinXiOpener(const TDanJuGuanLiPeiZhi &pz)
{
    return openers().value(&pz);
}

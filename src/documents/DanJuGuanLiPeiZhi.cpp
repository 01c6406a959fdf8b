#include "DanJuGuanLiPeiZhi.h"

#include "SonHuoDanDaYin.h"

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

TFrmDanJuDaYinBase *newSonHuoDanDaYin(QWidget *parent)
{
    return new TFrmSonHuoDanDaYin(parent);
}

const TDanJuGuanLiPeiZhi kSonHuoDan = {
    "送货单据管理",
    "ShdGlSname",
    &SonHuoDanZbzdSet,
    &SonHuoDanCbzdSet,
    "shdzb",
    "shdzbst",
    "shdcb",
    "shdcb",
    Qx::SonHuoDanTianJia,
    Qx::SonHuoDanXiuGai,
    Qx::SonHuoDanSanCu,
    Qx::SonHuoDanSenHe,
    Qx::SonHuoDanFanSen,
    Qx::SonHuoDanDaYin,
    Qx::SonHuoDanSouKuan,
    Qx::SonHuoDanYouHui,
    Qx::SonHuoDanPiLiangJieZang,
    "ShdMb",
    "ShdXxSname",
    &newSonHuoDanDaYin,
    "",
    kShdzbstLie,
    "LSH,DJBH",
    "shdzbjs",
    "shdzbje",
};

}   // namespace

const TDanJuGuanLiPeiZhi &SonHuoDanGuanLiPeiZhi()
{
    return kSonHuoDan;
}

namespace {
QHash<QString, TDanJuXinXiOpener> &openers()
{
    static QHash<QString, TDanJuXinXiOpener> all;
    return all;
}
}   // namespace

void SetDanJuXinXiOpener(const QString &xinXiSname, TDanJuXinXiOpener opener)
{
    openers().insert(xinXiSname.toLower(), std::move(opener));
}

TDanJuXinXiOpener DanJuXinXiOpener(const QString &xinXiSname)
{
    return openers().value(xinXiSname.toLower());
}

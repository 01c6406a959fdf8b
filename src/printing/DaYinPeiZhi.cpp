#include "DaYinPeiZhi.h"

#include "Currency.h"
#include "DanJuGuanLiPeiZhi.h"
#include "My_WenBenCuLi.h"

#include <array>

using enum TiaoJianZu;

namespace {
constexpr unsigned kAll = tjRiQi | tjZuangTai | tjWangLai | tjJinSouRen | tjSangPin | tjZonTiaoJian;
}

namespace BaoBiaoDaYin {
const BaoBiaoDaYinPeiZhi SonHuoMinXiDuiZang{.className = "TFrmSonHuoMinXiDuiZangDaYin",
                                            .caption = "送货明细打印",
                                            .zbzdSet = SonHuoMinXiZbzdSet,
                                            .groups = tjRiQi | tjZuangTai | tjWangLai | tjJinSouRen | tjSangPin,
                                            .resultName = "明细表"};
const BaoBiaoDaYinPeiZhi SonHuoDanJuDuiZang{.className = "TFrmSonHuoDanJuDuiZangDaYin",
                                            .caption = "送货单对账打印",
                                            .zbzdSet = SonHuoDanZbzdSet,
                                            .groups = tjRiQi | tjZuangTai | tjWangLai | tjJinSouRen,
                                            .resultName = "主表"};
const BaoBiaoDaYinPeiZhi XiaoSouMinXiAnRiQi{.className = "TFrmxiaoSouMinXitonJiDaYinAnRiQi",
                                            .caption = "销售明细情况报表打印",
                                            .zbzdSet = XiaoSouMinXiAnRiQiZbzdSet,
                                            .groups = kAll,
                                            .resultName = "主表"};
const BaoBiaoDaYinPeiZhi XiaoSouMinXiAnKeHu{.className = "TFrmXiaoSouMinXiTonJiAnKehuDaYin",
                                            .caption = "销售明细情况客户报表",
                                            .zbzdSet = XiaoSouMinXiAnKeHuZbzdSet,
                                            .groups = kAll & ~tjWangLai,
                                            .resultName = "主表"};
const BaoBiaoDaYinPeiZhi XiaoSouMinXiAnJinSouRen{.className = "TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen",
                                                 .caption = "销售明细情况报表打印",
                                                 .zbzdSet = XiaoSouMinXiAnJinSouRenZbzdSet,
                                                 .groups = kAll & ~tjJinSouRen,
                                                 .resultName = "主表"};
const BaoBiaoDaYinPeiZhi XiaoSouMinXiAnSangPin{.className = "TFrmXiaoSouMinXiTonJiDaYinAnSangPin",
                                               .caption = "销售明细情况报表打印",
                                               .zbzdSet = XiaoSouMinXiAnSangPinZbzdSet,
                                               .groups = kAll & ~tjSangPin,
                                               .resultName = "主表"};
const BaoBiaoDaYinPeiZhi XiaoSouZenTiAnRiQi{.className = "TFrmxiaoSouZenTitonJiDaYinAnRiQi",
                                            .caption = "销售整体情况报表打印",
                                            .zbzdSet = XiaoSouZenTiAnRiQiZbzdSet,
                                            .groups = tjRiQi | tjZuangTai | tjWangLai | tjJinSouRen | tjZonTiaoJian,
                                            .resultName = "主表",
                                            .oddPartnerAliases = true};
const BaoBiaoDaYinPeiZhi XiaoSouZenTiAnKeHu{.className = "TFrmXiaoSouZenTitonJiDaYinAnKeHu",
                                            .caption = "销售整体情况报表打印",
                                            .zbzdSet = XiaoSouZenTiAnKeHuZbzdSet,
                                            .groups = tjRiQi | tjZuangTai | tjJinSouRen | tjZonTiaoJian,
                                            .resultName = "主表"};
const BaoBiaoDaYinPeiZhi XiaoSouZenTiAnJinSouRen{.className = "TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen",
                                                 .caption = "销售整体情况报表打印",
                                                 .zbzdSet = XiaoSouZenTiAnJinSouRenZbzdSet,
                                                 .groups = tjRiQi | tjZuangTai | tjWangLai | tjZonTiaoJian,
                                                 .resultName = "主表",
                                                 .oddPartnerAliases = true};
}   // namespace BaoBiaoDaYin

namespace {

constexpr std::array<TiaoJianZiDuan, 19> kTiaoJian{{
    {"QiRi", FieldType::Date, 0, "起日", tjRiQi},
    {"ZhiRi", FieldType::Date, 0, "止日", tjRiQi},
    {"ZangKuanZuangTai", FieldType::String, 6, "账款状态", tjZuangTai},
    {"SenHeZuangTai", FieldType::String, 6, "审核状态", tjZuangTai},
    {"WangLaiDanWeiMinGx", FieldType::String, 10, "往来单位名称条件方式", tjWangLai},
    {"WangLaiDanWeiMin", FieldType::String, 200, "往来单位名称", tjWangLai},
    {"WangLaiDanWeiFenLei", FieldType::String, 500, "往来单位分类", tjWangLai},
    {"WangLaiDanWeiHanZiLei", FieldType::SmallInt, 0, "往来单位分类统计含子类", tjWangLai},
    {"JinSouRenMin", FieldType::String, 20, "经手人名", tjJinSouRen},
    {"JinSouRenMinGx", FieldType::String, 10, "经手人名条件方式", tjJinSouRen},
    {"JinSouRenFenLei", FieldType::String, 200, "经手人分类", tjJinSouRen},
    {"JinSouRenHanZiLei", FieldType::SmallInt, 0, "经手人分类统计含子类", tjJinSouRen},
    {"PinMin", FieldType::String, 200, "商品名称", tjSangPin},
    {"PinMinGx", FieldType::String, 10, "商品名称条件方式", tjSangPin},
    {"XinHao", FieldType::String, 100, "商品型号", tjSangPin},
    {"XinHaoGx", FieldType::String, 10, "商品型号条件方式", tjSangPin},
    {"SangPinFenLei", FieldType::String, 500, "商品分类", tjSangPin},
    {"SangPinHanZiLei", FieldType::SmallInt, 0, "商品分类统计含子类", tjSangPin},
    {"ZonTiaoJian", FieldType::String, 1024, "统计条件", tjZonTiaoJian},
}};

const std::array<const BaoBiaoDaYinPeiZhi *, 9> kBaoBiao{
    &BaoBiaoDaYin::SonHuoMinXiDuiZang, &BaoBiaoDaYin::SonHuoDanJuDuiZang,      &BaoBiaoDaYin::XiaoSouMinXiAnRiQi,
    &BaoBiaoDaYin::XiaoSouMinXiAnKeHu, &BaoBiaoDaYin::XiaoSouMinXiAnJinSouRen, &BaoBiaoDaYin::XiaoSouMinXiAnSangPin,
    &BaoBiaoDaYin::XiaoSouZenTiAnRiQi, &BaoBiaoDaYin::XiaoSouZenTiAnKeHu,      &BaoBiaoDaYin::XiaoSouZenTiAnJinSouRen,
};

// The delivery note's type is its row's; no row here: the note's own print window
// serves it. The note row is constant-initialised, so reading it here is safe at any
// point of the start.
const std::array<MuBanLeiXinInfo, 14> kLeiXin{{
    {.mblx = SonHuoDanGuanLiPeiZhi().DanJuMuBanName, .printout = "送货单", .printWindow = nullptr},
    {.mblx = "ShMxTjMb", .printout = "送货明细对账单", .printWindow = &BaoBiaoDaYin::SonHuoMinXiDuiZang},
    {.mblx = "ShdjTjMb", .printout = "送货单对账单", .printWindow = &BaoBiaoDaYin::SonHuoDanJuDuiZang},
    {.mblx = "XsMxtjAnRMb", .printout = "销售明细按日", .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnRiQi},
    {.mblx = "XsMxtjAnYMb", .printout = "销售明细按月", .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnRiQi},
    {.mblx = "XsMxtjAnNMb", .printout = "销售明细按年", .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnRiQi},
    {.mblx = "XsMxtjAnKhMb", .printout = "销售明细按客户", .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnKeHu},
    {.mblx = "XsMxtjAnJsrMb", .printout = "销售明细按经手人", .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnJinSouRen},
    {.mblx = "XsMxtjAnSpMb", .printout = "销售明细按商品", .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnSangPin},
    {.mblx = "XstjAnRMb", .printout = "销售整体按日", .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnRiQi},
    {.mblx = "XstjAnYMb", .printout = "销售整体按月", .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnRiQi},
    {.mblx = "XstjAnNMb", .printout = "销售整体按年", .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnRiQi},
    {.mblx = "XstjAnKhMb", .printout = "销售整体按客户", .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnKeHu},
    {.mblx = "XstjAnJsrMb", .printout = "销售整体按经手人", .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnJinSouRen},
}};

// A number handed in by the engine: exact when it is a Currency or a decimal text.
std::optional<Currency> amountOf(const QVariant &v)
{
    if (v.canConvert<Currency>() && v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    if (v.metaType().id() == QMetaType::QString)
        return Currency::parse(v.toString().trimmed());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Currency::fromDouble(d);
}

}   // namespace

std::span<const BaoBiaoDaYinPeiZhi *const> BaoBiaoDaYinBiao()
{
    return kBaoBiao;
}

const BaoBiaoDaYinPeiZhi *BaoBiaoDaYinPeiZhiOf(const QString &className)
{
    for (const BaoBiaoDaYinPeiZhi *row : kBaoBiao)
        if (className == QLatin1String(row->className))
            return row;
    return nullptr;
}

std::span<const MuBanLeiXinInfo> MuBanLeiXinBiao()
{
    return kLeiXin;
}

QList<TiaoJianZiDuan> TiaoJianZiDuanOf(const BaoBiaoDaYinPeiZhi &row)
{
    QList<TiaoJianZiDuan> fields;
    for (TiaoJianZiDuan f : kTiaoJian) {
        if (!(row.groups & f.group))
            continue;
        if (row.oddPartnerAliases && qstrcmp(f.field, "WangLaiDanWeiFenLei") == 0)
            f.alias = "往来单单位分类";
        else if (row.oddPartnerAliases && qstrcmp(f.field, "WangLaiDanWeiHanZiLei") == 0)
            f.alias = "往来单位含子类";
        fields << f;
    }
    return fields;
}

MemTable TiaoJianBiao(const BaoBiaoDaYinPeiZhi &row)
{
    MemTable t;
    for (const TiaoJianZiDuan &f : TiaoJianZiDuanOf(row))
        t.addColumn(QString::fromUtf8(f.field), f.type, f.size);
    return t;
}

QStringList FieldAliases(const TCols_kv &cols)
{
    QStringList aliases;
    for (const TColInfo_kv &c : cols.ColInfos)
        if (c.XSFS != lxsBiYin)
            aliases << c.DbZdm + u'=' + c.CxXsm;
    return aliases;
}

QList<int> KonHangXuHao(int lineCount, int minRows)
{
    QList<int> rows;
    for (int xh = std::max(lineCount, 0) + 1; xh <= minRows; ++xh)
        rows << xh;
    return rows;
}

QString MinNumKey(const QString &mblx, const QString &mbm)
{
    return mblx + mbm + QStringLiteral("MinNum");
}

void ZhuCeJiChuHanShu(report::ReportFunctions &functions)
{
    const QString cat = QString::fromUtf8(HanShuLeiBie);
    functions.add(cat, QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                  QStringLiteral("数字到大写金额"));
    // The function hands back a text; its declaration says so, so the designer
    // lists what a template actually gets.
    functions.add(cat, QStringLiteral("function f单个整数转中文数(xx: Integer): string;"),
                  QStringLiteral("单个阿拉伯数字转为中文数字"));
}

void ZhuCeMingXiHanShu(report::ReportFunctions &functions)
{
    const QString cat = QString::fromUtf8(HanShuLeiBie);
    functions.add(cat, QStringLiteral("function f细项记录数(): Integer;"), QStringLiteral("当前单据明细记录数"));
    functions.add(cat, QStringLiteral("function f最少打印行(): Integer;"),
                  QStringLiteral("欲打印最少行数(不足则用空行补上)"));
}

std::optional<QVariant> JiChuHanShuZhi(const QString &name, const QVariantList &params)
{
    const QVariant arg = params.value(0);
    if (name.compare(QStringLiteral("f数字转大写金额"), Qt::CaseInsensitive) == 0) {
        const std::optional<Currency> amount = amountOf(arg);
        return QVariant(amount ? JinEDaXie(*amount) : QString());
    }
    if (name.compare(QStringLiteral("f单个整数转中文数"), Qt::CaseInsensitive) == 0)
        return QVariant(ShuZiDaXie(arg.toInt()));
    return std::nullopt;
}

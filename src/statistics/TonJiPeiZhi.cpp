#include "TonJiPeiZhi.h"

#include "SqlQuote.h"

#include <array>
#include <functional>

namespace {

using TonJi::RiQiLei;
using TonJi::WhereKaiTou;

constexpr std::array<const char *, 2> kMxSum{"sl", "je"};
constexpr std::array<const char *, 6> kDjSum{"djje", "yhje", "bdys", "yjje", "yf", "yjye"};

const std::array<TDuiZangPeiZhi, 2> kDuiZang{{
    {.className = "TFrmSonHuoMinXiTonJi",
     .caption = "送货明细对账",
     .sName = "ShMxTjSname",
     .stName = "shdMxSt",
     .zbzdSet = SonHuoMinXiZbzdSet,
     .mblx = "ShMxTjMb",
     .printWindow = &BaoBiaoDaYin::SonHuoMinXiDuiZang,
     .whereStart = WhereKaiTou::RiQiXian,
     .hiddenPanel = tjZuangTai,
     .sumFields = kMxSum,
     .menuItem = CaiDanXiang::SonHuoMinXiDuiZang,
     .moRenPaiXu = " order by ywrq asc, lsh asc, xh asc"},
    {.className = "TFrmSonHuoDanJuTonJi",
     .caption = "送货单据对账",
     .sName = "ShdjTjSname",
     .stName = "shdzbst",
     .zbzdSet = SonHuoDanZbzdSet,
     .mblx = "ShdjTjMb",
     .printWindow = &BaoBiaoDaYin::SonHuoDanJuDuiZang,
     .whereStart = WhereKaiTou::YouXiaoXian,
     .hiddenPanel = tjSangPin,
     .sumFields = kDjSum,
     .menuItem = CaiDanXiang::SonHuoDanJuDuiZang,
     .moRenPaiXu = " order by ywrq asc, lsh asc"},
}};

constexpr std::array<const char *, 2> kMinXiSum{"zsl", "zje"};
constexpr std::array<const char *, 6> kZenTiSum{"djze", "yhze", "yinsze", "yisze", "yszye", "yfze"};

constexpr std::array<TTuBiaoXiLie, 3> kMinXiSeries{{
    {"总数量", "zsl", "ColorBoxZonSuLiang", "clRed"},
    {"均价", "pjj", "ColorBoxJunJia", "clGreen"},
    {"总金额", "zje", "ColorBoxZonJinE", "clYellow"},
}};
constexpr std::array<TTuBiaoXiLie, 6> kZenTiSeries{{
    {"单据总额", "djze", "ColorBoxDanJuZonE", "clRed"},
    {"优惠总额", "yhze", "ColorBoxYouHuiZonE", "clGreen"},
    {"应收总额", "yinsze", "ColorBoxYinSouZonE", "clYellow"},
    {"已收总额", "yisze", "ColorBoxYiSouZonE", "clBlue"},
    {"应收总余额", "yszye", "ColorBoxYinSouZonYuE", "clMaroon"},
    {"运费总额", "yfze", "ColorBoxYunFeiZonE", "clPurple"},
}};

// A group whose quantities sum to zero has no average price: nullif turns the
// division into NULL (an empty cell) instead of failing the whole statement.
const TXiaoSouJiaZu kMinXi{
    .baseCaption = "销售明细情况统计基础窗口",
    .view = "shdmxtj",   // shdmxst with the notes leading (schema/data/0006_statistics_views.sql)
    .measures = "sum(sl) zsl, sum(je) / nullif(sum(sl), 0) pjj, sum(je) zje",
    .dayMeasures = "sum(sl) zsl, sum(je) zje",
    .sumOfDays = "sum(zsl) zsl, sum(zje) / nullif(sum(zsl), 0) pjj, sum(zje) zje",
    .hiddenPanel = tjZuangTai,
    .sumFields = kMinXiSum,
    .series = kMinXiSeries,
};
const TXiaoSouJiaZu kZenTi{
    .baseCaption = "销售整体情况统计基础窗口",
    .view = "shdzbst",
    .measures = "sum(djje) djze, sum(yhje) yhze, sum(bdys) yinsze, sum(yjje) yisze, sum(yjye) YSZYE, sum(yf) yfze",
    .dayMeasures = "sum(djje) djze, sum(yhje) yhze, sum(bdys) yinsze, sum(yjje) yisze, sum(yjye) YSZYE, sum(yf) yfze",
    .sumOfDays = "sum(djze) djze, sum(yhze) yhze, sum(yinsze) yinsze, sum(yisze) yisze, sum(YSZYE) YSZYE, "
                 "sum(yfze) yfze",
    .hiddenPanel = tjSangPin,
    .sumFields = kZenTiSum,
    .series = kZenTiSeries,
};

#define RQ_YUE                                                                                                         \
    "cast(extract(year from ywrq) as varchar(4)) || '年' || cast(extract(month from ywrq) as varchar(2)) || '月'"
#define RQ_NIAN "cast(extract(year from ywrq) as varchar(4)) || '年'"
#define GO_YUE                                                                                                         \
    " group by extract(year from ywrq), extract(month from ywrq) order by extract(year from ywrq), extract(month "     \
    "from "                                                                                                            \
    "ywrq) asc"
#define GO_NIAN " group by extract(year from ywrq) order by extract(year from ywrq) asc"

// Notes totalled per customer or handler: the engine would walk the notes in name
// order through the foreign key's index, fetching every note of the range at random;
// taking the range by the date index and sorting the names is a third faster.
#define ZT_SORT "plan sort (shdzbst z index (ix_shdzb_ywrq))"

constexpr XiaoSouJiaZu MX = XiaoSouJiaZu::MinXi;
constexpr XiaoSouJiaZu ZT = XiaoSouJiaZu::ZenTi;

const std::array<TXiaoSouPeiZhi, 11> kXiaoSou{{
    {.className = "TFrmXiaoSouMinXiTonJiAnRi",
     .caption = "销售明细情况日报表",
     .sName = "XsMxtjAnRSName",
     .mblx = "XsMxtjAnRMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnRiQi,
     .family = MX,
     .rq = "ywrq",
     .groupOrder = " group by ywrq order by ywrq asc",
     .extraHidden = 0,
     .zbzdSet = XiaoSouMinXiAnRiQiZbzdSet,
     .riQi = RiQiLei::Ri,
     .firstShortcut = "前1月",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::MinXiRi},
    {.className = "TFrmXiaoSouMinXiTonJiAnYue",
     .caption = "销售明细情况月报表",
     .sName = "XsMxtjAnYSName",
     .mblx = "XsMxtjAnYMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnRiQi,
     .family = MX,
     .rq = RQ_YUE,
     .groupOrder = GO_YUE,
     .extraHidden = 0,
     .zbzdSet = XiaoSouMinXiAnRiQiZbzdSet,
     .riQi = RiQiLei::Yue,
     .firstShortcut = "今年",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::MinXiYue},
    {.className = "TFrmXiaoSouMinXiTonJiAnNian",
     .caption = "销售明细情况年报表",
     .sName = "XsMxtjAnNSName",
     .mblx = "XsMxtjAnNMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnRiQi,
     .family = MX,
     .rq = RQ_NIAN,
     .groupOrder = GO_NIAN,
     .extraHidden = 0,
     .zbzdSet = XiaoSouMinXiAnRiQiZbzdSet,
     .riQi = RiQiLei::Nian,
     .firstShortcut = "近3年",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::MinXiNian},
    {.className = "TFrmXiaoSouMinxiTonJiAnKeHu",
     .caption = "销售明细情况客户报表",
     .sName = "XsMxtjAnKhSName",
     .mblx = "XsMxtjAnKhMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnKeHu,
     .family = MX,
     .rq = "wldw",
     .groupOrder = " group by wldw order by wldw asc",
     .extraHidden = tjWangLai,
     .zbzdSet = XiaoSouMinXiAnKeHuZbzdSet,
     .riQi = RiQiLei::Ri,
     .firstShortcut = "前1月",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::MinXiKeHu},
    {.className = "TFrmXiaoSouMinxiTonJiAnJinSouRen",
     .caption = "销售明细情况经手人报表",
     .sName = "XsMxtjAnJsrSName",
     .mblx = "XsMxtjAnJsrMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnJinSouRen,
     .family = MX,
     .rq = "jsr",
     .groupOrder = " group by jsr order by jsr asc",
     .extraHidden = 0,
     .zbzdSet = XiaoSouMinXiAnJinSouRenZbzdSet,
     .riQi = RiQiLei::Ri,
     .firstShortcut = "前1月",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::MinXiJinSouRen},
    // A product without a model keeps its name in the label: the model counts as empty.
    {.className = "TFrmXiaoSouMinxiTonJiAnSangPin",
     .caption = "销售明细统计商品报表",
     .sName = "XsMxtjAnSpSName",
     .mblx = "XsMxtjAnSpMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouMinXiAnSangPin,
     .family = MX,
     .rq = "spmc || ' ' || coalesce(xhgg, '')",
     .groupOrder = " group by spmc, xhgg order by spmc asc, xhgg asc",
     .extraHidden = tjSangPin,
     .zbzdSet = XiaoSouMinXiAnSangPinZbzdSet,
     .riQi = RiQiLei::Ri,
     .firstShortcut = "前1月",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::MinXiSangPin},
    {.className = "TFrmXiaoSouZenTiTonJiAnRi",
     .caption = "销售整体情况日报表",
     .sName = "XstjAnRSName",
     .mblx = "XstjAnRMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnRiQi,
     .family = ZT,
     .rq = "ywrq",
     .groupOrder = " group by ywrq order by ywrq asc",
     .extraHidden = 0,
     .zbzdSet = XiaoSouZenTiAnRiQiZbzdSet,
     .riQi = RiQiLei::Ri,
     .firstShortcut = "前1月",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::ZenTiRi},
    {.className = "TFrmXiaoSouZenTiTonJiAnYue",
     .caption = "销售整体情况月报表",
     .sName = "XstjAnYSName",
     .mblx = "XstjAnYMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnRiQi,
     .family = ZT,
     .rq = RQ_YUE,
     .groupOrder = GO_YUE,
     .extraHidden = 0,
     .zbzdSet = XiaoSouZenTiAnRiQiZbzdSet,
     .riQi = RiQiLei::Yue,
     .firstShortcut = "近6月",
     .snapOnChange = true,
     .menuItem = CaiDanXiang::ZenTiYue},
    {.className = "TFrmXiaoSouZenTiTonJiAnNian",
     .caption = "销售整体情况年报表",
     .sName = "XstjAnNSName",
     .mblx = "XstjAnNMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnRiQi,
     .family = ZT,
     .rq = RQ_NIAN,
     .groupOrder = GO_NIAN,
     .extraHidden = 0,
     .zbzdSet = XiaoSouZenTiAnRiQiZbzdSet,
     .riQi = RiQiLei::Nian,
     .firstShortcut = "近3年",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::ZenTiNian},
    {.className = "TFrmXiaoSouZenTiTonJiAnKeHu",
     .caption = "销售整体情况客户报表",
     .sName = "XstjAnKhSName",
     .mblx = "XstjAnKhMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnKeHu,
     .family = ZT,
     .rq = "wldw",
     .groupOrder = " group by wldw " ZT_SORT " order by wldw asc",
     .extraHidden = tjWangLai,
     .zbzdSet = XiaoSouZenTiAnKeHuZbzdSet,
     .riQi = RiQiLei::Ri,
     .firstShortcut = "前1月",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::ZenTiKeHu},
    {.className = "TFrmXiaoSouZenTiTonJiAnJinSouRen",
     .caption = "销售整体情况经手人报表",
     .sName = "XstjAnJsrSName",
     .mblx = "XstjAnJsrMb",
     .printWindow = &BaoBiaoDaYin::XiaoSouZenTiAnJinSouRen,
     .family = ZT,
     .rq = "jsr",
     .groupOrder = " group by jsr " ZT_SORT " order by jsr asc",
     .extraHidden = tjJinSouRen,
     .zbzdSet = XiaoSouZenTiAnJinSouRenZbzdSet,
     .riQi = RiQiLei::Ri,
     .firstShortcut = "前1月",
     .snapOnChange = false,
     .menuItem = CaiDanXiang::ZenTiJinSouRen},
}};

}   // namespace

std::span<const TDuiZangPeiZhi> DuiZangBiao()
{
    return kDuiZang;
}

const TDuiZangPeiZhi &DuiZangPeiZhi(const char *className)
{
    for (const TDuiZangPeiZhi &row : kDuiZang)
        if (qstrcmp(row.className, className) == 0)
            return row;
    qFatal("no reconciliation statement %s", className);
}

QString DuiZangSql(const TDuiZangPeiZhi &row, const TCols_kv &cols, const QString &where)
{
    QString order = cols.GetOrderBy();
    if (order.trimmed() == QLatin1String("order by"))
        order = QString::fromLatin1(row.moRenPaiXu);
    return cols.GetSql() + QStringLiteral(" from ") + QString::fromLatin1(row.stName) + u' ' + where + order;
}

namespace {

// The whole months of a range: from its first day that starts a month to its last
// day that ends one. Empty (first > last) when the range holds no whole month.
struct WholeMonths {
    QDate first;
    QDate last;
};
WholeMonths wholeMonthsOf(const QDate &from, const QDate &to)
{
    const QDate first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate last = to.day() == to.daysInMonth() ? to : QDate(to.year(), to.month(), 1).addDays(-1);
    return {first, last};
}

bool isLineStatement(const TDuiZangPeiZhi &row)
{
    return row.whereStart == TonJi::WhereKaiTou::RiQiXian;
}

bool productCondition(const TTonJiTiaoJian &c)
{
    return c.sangPinShown && c.sangPin.on;
}

// A product condition naming one product name: its lines are found through the lines'
// (spmc, xhgg) index, however few of the range's notes hold one.
bool oneProductName(const TTonJiTiaoJian &c)
{
    const TSangPinTiaoJian &s = c.sangPin;
    return productCondition(c) && s.byProduct && s.pinMinOn && s.pinMinRelation == QStringLiteral("等于");
}

// A model condition without a name: the model month totals answer it.
bool modelAlone(const TTonJiTiaoJian &c)
{
    const TSangPinTiaoJian &s = c.sangPin;
    return productCondition(c) && s.byProduct && s.xinHaoOn && !s.pinMinOn;
}

// The lines of one product name lead, each note found by its key: left to itself the
// engine may walk the notes of a customer or of the range and look into each one's
// lines.
constexpr const char *kLinesOfName = "join (shdmxst c index (ix_shdcb_spmc_xhgg), shdmxst z index (pk_shdzb))";

bool holdsWholeMonth(const TTonJiTiaoJian &c)
{
    const WholeMonths m = wholeMonthsOf(c.qiRi, c.zhiRi);
    return m.first <= m.last;
}

// A customer or handler condition: the day and product totals know neither.
bool byWho(const TTonJiTiaoJian &c)
{
    return (c.wangLaiShown && c.wangLai.on) || (c.jinSouRenShown && c.jinSouRen.on);
}

// Whether the product month totals can answer: they know no customer or handler,
// and the range must hold a whole month.
bool monthTotalsServe(const TTonJiTiaoJian &c)
{
    return !byWho(c) && holdsWholeMonth(c);
}

// Where a range's whole months and the days around them are read: the month totals
// (ywrq the month's first day) and the rows of single days, each with the expression
// that counts what makes a group (lines or notes).
struct MonthsAndDays {
    const char *months;
    const char *monthCount;
    const char *days;
    const char *dayCount;
};
constexpr MonthsAndDays kProductMonths{"shdtjspst", "sum(hs)", "shdmxtj", "count(*)"};
// a model alone: the model month totals (0023_model_month_totals.sql); a product
// category: the category month totals (0024_category_month_totals.sql)
constexpr MonthsAndDays kModelMonths{"shdtjxhst", "sum(hs)", "shdmxtj", "count(*)"};
constexpr MonthsAndDays kCategoryMonths{"shdtjlbst", "sum(hs)", "shdmxtj", "count(*)"};
// the customer and handler month totals (0017_customer_month_totals.sql): of lines
// with each note's line totals for the days, of notes with the notes
constexpr MonthsAndDays kCustomerMonthLines{"shdtjkhst", "sum(hs)", "shdmxhz", "sum(hs)"};
constexpr MonthsAndDays kCustomerMonthNotes{"shdtjkhst", "sum(ds)", "shdzbst", "count(*)"};
// without a customer condition the handler month totals (0022_day_and_handler_totals.sql):
// a row per month, handler and state, however many customers
constexpr MonthsAndDays kHandlerMonthLines{"shdtjjsst", "sum(hs)", "shdmxhz", "sum(hs)"};
constexpr MonthsAndDays kHandlerMonthNotes{"shdtjjsst", "sum(ds)", "shdzbst", "count(*)"};

// The month totals for a range's whole months, of lines or of notes: per handler while
// no customer condition asks for the customer's; byCustomer: the view groups
// by the customer itself.
MonthsAndDays monthTotalsFor(const TTonJiTiaoJian &c, bool lines, bool byCustomer = false)
{
    if (byCustomer || (c.wangLaiShown && c.wangLai.on))
        return lines ? kCustomerMonthLines : kCustomerMonthNotes;
    return lines ? kHandlerMonthLines : kHandlerMonthNotes;
}

// A range read from month totals: its whole months from the totals, the days before
// and after them from the rows of days, joined by "union all". Each part is made by
// part(source, the expression counting its lines or notes, its WHERE clause).
using PartFn = std::function<QString(const QString &source, const QString &count, const QString &where)>;
QString monthsAndDays(const TTonJiTiaoJian &c, const MonthsAndDays &from, const PartFn &part)
{
    const WholeMonths m = wholeMonthsOf(c.qiRi, c.zhiRi);
    auto over = [&](const char *source, const char *count, const QDate &first, const QDate &last) {
        TTonJiTiaoJian p = c;
        p.qiRi = first;
        p.zhiRi = last;
        return part(QLatin1String(source), QLatin1String(count), TonJi::SqlTiaoJian(p, TonJi::WhereKaiTou::RiQiXian));
    };
    QString parts = over(from.months, from.monthCount, m.first, QDate(m.last.year(), m.last.month(), 1));
    if (c.qiRi < m.first)
        parts += QStringLiteral(" union all ") + over(from.days, from.dayCount, c.qiRi, m.first.addDays(-1));
    if (m.last < c.zhiRi)
        parts += QStringLiteral(" union all ") + over(from.days, from.dayCount, m.last.addDays(1), c.zhiRi);
    return parts;
}

}   // namespace

DuiZangPiCi DuiZangPiCiOf(const TCols_kv &cols)
{
    const QString order = cols.GetOrderBy().simplified().toLower();
    if (order == QLatin1String("order by"))
        return DuiZangPiCi::RiQi;
    if (order == QLatin1String("order by lsh desc"))
        return DuiZangPiCi::LshJiang;
    if (order == QLatin1String("order by lsh asc") || order == QLatin1String("order by lsh"))
        return DuiZangPiCi::LshSheng;
    return DuiZangPiCi::Wu;
}

QString DuiZangHeJiSql(const TDuiZangPeiZhi &row, const TTonJiTiaoJian &c)
{
    const QString where = TonJi::SqlTiaoJian(c, row.whereStart);
    QString sums;
    for (const char *f : row.sumFields)
        sums += QStringLiteral(", sum(%1) %1").arg(QLatin1String(f));
    // neither a product nor a customer or handler condition: the totals per day
    if (!productCondition(c) && !byWho(c))
        return QStringLiteral("select coalesce(sum(") + (isLineStatement(row) ? "hs" : "ds") + QStringLiteral("), 0) n")
            + sums + QStringLiteral(" from shdtjrqst") + where;
    // without a product condition, the totals per month, customer and handler of the
    // whole months and the notes (or their line totals) of the days around them
    if (!productCondition(c) && holdsWholeMonth(c)) {
        const MonthsAndDays from = monthTotalsFor(c, isLineStatement(row));
        const QString parts = monthsAndDays(c, from, [&](const QString &source, const QString &count, const QString &w) {
            return QStringLiteral("select ") + count + QStringLiteral(" n") + sums + QStringLiteral(" from ") + source + w;
        });
        QString outer;
        for (const char *f : row.sumFields)
            outer += QStringLiteral(", sum(%1) %1").arg(QLatin1String(f));
        return QStringLiteral("select coalesce(sum(n), 0) n") + outer + QStringLiteral(" from (") + parts
            + QStringLiteral(") t");
    }
    if (!isLineStatement(row))
        return QStringLiteral("select count(*) n") + sums + QStringLiteral(" from shdzbst") + where;
    if (!productCondition(c))
        return QStringLiteral("select sum(hs) n") + sums + QStringLiteral(" from shdmxhz") + where
            + QStringLiteral(" and hs > 0");
    // a product condition alone: the month totals of the products, the model or the
    // category for the whole months and the lines of the days around them
    if (!monthTotalsServe(c)) {
        if (oneProductName(c))
            return QStringLiteral("select count(*) n") + sums + QStringLiteral(" from shdmxst") + where
                + QStringLiteral(" plan ") + QLatin1String(kLinesOfName);
        return QStringLiteral("select count(*) n") + sums + QStringLiteral(" from shdmxtj") + where;
    }
    const MonthsAndDays &months = modelAlone(c) ? kModelMonths : c.sangPin.byProduct ? kProductMonths : kCategoryMonths;
    const QString parts = monthsAndDays(c, months,
                                        [](const QString &source, const QString &lineCount, const QString &w) {
                                            return QStringLiteral("select ") + lineCount
                                                + QStringLiteral(" n, sum(sl) sl, sum(je) je from ") + source + w;
                                        });
    return QStringLiteral("select sum(n) n") + sums + QStringLiteral(" from (") + parts + QStringLiteral(") t");
}

// In date order the notes walk IX_SHDZB_YWRQ_LSH: a batch after the first starts at
// the last note's day, then past its key. By serial key they walk the key's index
// from the last key on. Under one product name the notes of its lines come instead,
// sorted: walking the notes would look into the lines of every note of the range to
// find a product sold a few times a year.
QString DuiZangJianSql(const TDuiZangPeiZhi &row, DuiZangPiCi order, const TTonJiTiaoJian &c, const QDate &afterDay,
                       const QString &afterLsh, int n, bool nthOnly)
{
    const bool linesLead = isLineStatement(row) && oneProductName(c);
    TTonJiTiaoJian notes = c;
    if (!linesLead)
        notes.sangPinShown = false;
    // the last note's day as the range's first: the engine starts the index walk at
    // one lower bound only, and this one is the closer
    const bool more = !afterLsh.isEmpty();
    if (more && order == DuiZangPiCi::RiQi && afterDay.isValid() && afterDay > notes.qiRi)
        notes.qiRi = afterDay;
    const QString k = linesLead ? QString() : QStringLiteral("k.");
    QString sql = linesLead ? QStringLiteral("select distinct lsh, ywrq from shdmxst")
                            : QStringLiteral("select k.lsh, k.ywrq from shdzbst k");
    sql += TonJi::SqlTiaoJian(notes, row.whereStart);
    if (isLineStatement(row) && productCondition(c) && !linesLead) {
        // a note comes when one of its lines meets the product condition
        TTonJiTiaoJian lines = c;
        lines.wangLaiShown = false;
        lines.jinSouRenShown = false;
        sql += QStringLiteral(" and exists (select 1 from shdmxst m")
            + TonJi::SqlTiaoJian(lines, TonJi::WhereKaiTou::RiQiXian) + QStringLiteral(" and m.lsh = k.lsh)");
    }
    QString orderBy;
    switch (order) {
    case DuiZangPiCi::LshJiang:
        if (more)
            sql += QStringLiteral(" and %1lsh < ").arg(k) + QuotedStr(afterLsh);
        orderBy = QStringLiteral(" order by %1lsh desc").arg(k);
        break;
    case DuiZangPiCi::LshSheng:
        if (more)
            sql += QStringLiteral(" and %1lsh > ").arg(k) + QuotedStr(afterLsh);
        orderBy = QStringLiteral(" order by %1lsh asc").arg(k);
        break;
    default:
        if (more)
            sql += QStringLiteral(" and (%1ywrq > %2 or %1lsh > %3)")
                       .arg(k, TonJi::SqlRiQi(afterDay), QuotedStr(afterLsh));
        orderBy = QStringLiteral(" order by %1ywrq asc, %1lsh asc").arg(k);
    }
    if (linesLead)
        sql += QStringLiteral(" plan sort (") + QLatin1String(kLinesOfName) + u')';
    return sql + orderBy + QStringLiteral(" rows %1 to %2").arg(nthOnly ? n : 1).arg(n);
}

// A statement sorted by serial key alone leaves the lines of a note in no order;
// read in batches they come by line number.
QString DuiZangPiCiSql(const TDuiZangPeiZhi &row, const TCols_kv &cols, const TTonJiTiaoJian &c,
                       const QStringList &keys)
{
    // no notes: the grid still wants the columns. "1 = 0" would not stop the engine
    // walking the conditions' indexes (a customer's notes: most of a second); no key is
    // null, and the key's index says so at once.
    const QString in = keys.isEmpty() ? QStringLiteral(" and lsh is null")
                                      : QStringLiteral(" and lsh in (") + QuotedList(keys) + u')';
    QString order = QString::fromLatin1(row.moRenPaiXu);
    if (DuiZangPiCiOf(cols) != DuiZangPiCi::RiQi)
        order = cols.GetOrderBy() + (isLineStatement(row) ? QStringLiteral(", xh asc") : QString());
    // The notes of a batch are found by their keys: left to itself the engine walks the
    // date index (or the order's) through every note of the range (2.5 s against 18 ms).
    const QString plan = isLineStatement(row) || keys.isEmpty()
        ? QString()
        : QStringLiteral(" plan sort (shdzbst z index (pk_shdzb))");
    return cols.GetSql() + QStringLiteral(" from ") + QString::fromLatin1(row.stName) + u' '
        + TonJi::SqlTiaoJian(c, row.whereStart) + in + plan + order;
}

const TXiaoSouJiaZu &JiaZuPeiZhi(XiaoSouJiaZu family)
{
    return family == XiaoSouJiaZu::MinXi ? kMinXi : kZenTi;
}

std::span<const TXiaoSouPeiZhi> XiaoSouBiao()
{
    return kXiaoSou;
}

const TXiaoSouPeiZhi &XiaoSouPeiZhi(const char *className)
{
    for (const TXiaoSouPeiZhi &row : kXiaoSou)
        if (qstrcmp(row.className, className) == 0)
            return row;
    qFatal("no statistics view %s", className);
}

unsigned YinCangMianBan(const TXiaoSouPeiZhi &row)
{
    return unsigned(JiaZuPeiZhi(row.family).hiddenPanel) | row.extraHidden;
}

namespace {

bool isProductView(const TXiaoSouPeiZhi &row)
{
    return QByteArray(row.rq).startsWith("spmc");
}

QString fromSource(const TXiaoSouPeiZhi &row, const QString &source, const QString &where)
{
    const TXiaoSouJiaZu &f = JiaZuPeiZhi(row.family);
    const QString head = QStringLiteral("select ") + QString::fromUtf8(row.rq) + QStringLiteral(" rq, ");
    const QString view = source + u' ' + where;
    if (row.riQi == TonJi::RiQiLei::Ri)
        return head + QString::fromLatin1(f.measures) + QStringLiteral(" from ") + view
            + QString::fromLatin1(row.groupOrder);
    return head + QString::fromLatin1(f.sumOfDays) + QStringLiteral(" from (select ywrq, ")
        + QString::fromLatin1(f.dayMeasures) + QStringLiteral(" from ") + view + QStringLiteral(" group by ywrq) d")
        + QString::fromLatin1(row.groupOrder);
}

// A range of products in the view's order: after `after`, up to and including
// `upTo`, each bound when valid. xhgg is the model's expression (the lines may hold
// no model where the month totals hold an empty one). The plain bound on spmc lets
// an index walk start and stop there.
QString productRange(const TPiCiJian &after, const TPiCiJian &upTo, const QString &xhgg)
{
    QString sql;
    if (after.valid())
        sql += QStringLiteral(" and spmc >= %1 and (spmc > %1 or %2 > %3)")
                   .arg(QuotedStr(after.zhu), xhgg, QuotedStr(after.ci));
    if (upTo.valid())
        sql += QStringLiteral(" and spmc <= %1 and (spmc < %1 or %2 <= %3)")
                   .arg(QuotedStr(upTo.zhu), xhgg, QuotedStr(upTo.ci));
    return sql;
}

// A range of customers in the view's order, as productRange; the notes without a
// customer come first (NULL sorts first), so they belong to the first batch.
QString customerRange(const TPiCiJian &after, const TPiCiJian &upTo)
{
    QString sql;
    if (after.valid())
        sql += after.null ? QStringLiteral(" and wldw is not null")
                          : QStringLiteral(" and wldw > ") + QuotedStr(after.zhu);
    if (upTo.valid()) {
        if (upTo.null)
            sql += QStringLiteral(" and wldw is null");
        else if (after.valid())
            sql += QStringLiteral(" and wldw <= ") + QuotedStr(upTo.zhu);
        else
            sql += QStringLiteral(" and (wldw is null or wldw <= %1)").arg(QuotedStr(upTo.zhu));
    }
    return sql;
}

// The product view from the month totals of the whole months and the lines of the
// days before and after them, of the products in (after, upTo] (neither valid: all).
// A product whose lines are all gone may keep total rows of no lines until the next
// fold: they are left out by their line count.
QString productFromMonths(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const TPiCiJian &after = {},
                          const TPiCiJian &upTo = {})
{
    const bool batch = after.valid() || upTo.valid();
    const QString parts = monthsAndDays(
        c, kProductMonths, [&](const QString &source, const QString &lineCount, const QString &w) {
            const bool months = source == QLatin1String(kProductMonths.months);
            QString range;
            if (batch)
                range = productRange(after, upTo,
                                     months ? QStringLiteral("xhgg") : QStringLiteral("coalesce(xhgg, '')"));
            // a batch's products by the name index: the walk covers them alone; the
            // whole range's by the date index and a sort (a walk in name order would
            // fetch every total row of the range at random)
            QString plan;
            if (months)
                plan = batch ? QStringLiteral(" plan (shdtjspst t index (ix_shdtjsp_sp))")
                             : QStringLiteral(" plan (shdtjspst t index (ix_shdtjsp_ny))");
            return QStringLiteral("select spmc, xhgg, ") + lineCount
                + QStringLiteral(" hs, sum(sl) zsl, sum(je) zje from ") + source + w + range
                + QStringLiteral(" group by spmc, xhgg") + plan;
        });
    return QStringLiteral("select ") + QString::fromUtf8(row.rq)
        + QStringLiteral(" rq, sum(zsl) zsl, sum(zje) / nullif(sum(zsl), 0) pjj, sum(zje) zje from (") + parts
        + QStringLiteral(") t group by spmc, xhgg having sum(hs) > 0 order by spmc asc, xhgg asc");
}

// A view by day, month or year.
bool isDateView(const TXiaoSouPeiZhi &row)
{
    return row.riQi != TonJi::RiQiLei::Ri || QByteArray(row.rq) == "ywrq";
}

// A view's grouping text split before its order, for a "having" between them.
struct GroupAndOrder {
    QString group;
    QString order;
};
GroupAndOrder splitGroupOrder(const TXiaoSouPeiZhi &row)
{
    const QString own = QLatin1String(row.groupOrder);
    const qsizetype at = own.indexOf(QLatin1String(" order by "));
    return {own.left(at), own.mid(at)};
}

// A view by day, month or year from the day totals: a day, month or year without a
// note (the overall family) or without a line (the detail family) is no group, nor
// one whose change rows sum to nothing until the next fold.
QString fromDays(const TXiaoSouPeiZhi &row, const QString &where)
{
    const bool detail = row.family == XiaoSouJiaZu::MinXi;
    const GroupAndOrder g = splitGroupOrder(row);
    return QStringLiteral("select ") + QString::fromUtf8(row.rq) + QStringLiteral(" rq, ")
        + QLatin1String(JiaZuPeiZhi(row.family).measures) + QStringLiteral(" from shdtjrqst") + where + g.group
        + QStringLiteral(" having sum(") + (detail ? "hs" : "ds") + QStringLiteral(") > 0") + g.order;
}

// The column a view's rows are grouped by in the customer and handler month totals
// (shdtjkhst): the customer, the handler, or for the month and year views the day
// (there the month's first), which the view's own grouping then takes by month or
// year. Null for the views those totals cannot answer (by day, by product).
const char *monthKeyOf(const TXiaoSouPeiZhi &row)
{
    const QByteArray rq(row.rq);
    if (rq == "wldw" || rq == "jsr")
        return row.rq;
    return row.riQi == TonJi::RiQiLei::Ri ? nullptr : "ywrq";
}

// A view's groups from the customer (or handler) month totals of the whole months and
// the notes (overall) or the notes' line totals (detail) of the days before and after
// them. A group whose notes or lines are all gone may keep total or change rows that
// sum to nothing until the next fold: it is left out by its count.
QString fromCustomerMonths(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const TPiCiJian &after = {},
                           const TPiCiJian &upTo = {})
{
    // a batch of customers (XiaoSouPiCiSql)
    const QString range = after.valid() || upTo.valid() ? customerRange(after, upTo) : QString();
    const bool detail = row.family == XiaoSouJiaZu::MinXi;
    const TXiaoSouJiaZu &f = JiaZuPeiZhi(row.family);
    const QString key = QLatin1String(monthKeyOf(row));
    const MonthsAndDays from = monthTotalsFor(c, detail, key == QLatin1String("wldw"));
    const QString parts = monthsAndDays(c, from, [&](const QString &source, const QString &count, const QString &w) {
        // a note without lines has no line to count (as XiaoSouSql's note totals)
        const QString lines = source == QLatin1String("shdmxhz") ? QStringLiteral(" and hs > 0") : QString();
        // the notes of a few days by customer or handler: left to itself the engine walks
        // every note in name order through the foreign key's index
        QString plan = source == QLatin1String("shdzbst") && key != QLatin1String("ywrq") ? QStringLiteral(" " ZT_SORT)
                                                                                          : QString();
        // the month totals by customer: a batch's customers by their index, the whole
        // range's by the date index and a sort (as the products)
        if (source == QLatin1String("shdtjkhst") && key == QLatin1String("wldw"))
            plan = range.isEmpty() ? QStringLiteral(" plan (shdtjkhst t index (ix_shdtjkh_ny))")
                                   : QStringLiteral(" plan (shdtjkhst t index (ix_shdtjkh_wldw))");
        return QStringLiteral("select ") + key + QStringLiteral(", ") + count + QStringLiteral(" n, ")
            + QLatin1String(f.dayMeasures) + QStringLiteral(" from ") + source + w + lines + range
            + QStringLiteral(" group by ") + key + plan;
    });
    // the view's grouping with the count's condition before its order
    QString group = QStringLiteral(" group by ") + key;
    QString order = QStringLiteral(" order by ") + key + QStringLiteral(" asc");
    if (key == QLatin1String("ywrq")) {
        const GroupAndOrder g = splitGroupOrder(row);
        group = g.group;
        order = g.order;
    }
    return QStringLiteral("select ") + QString::fromUtf8(row.rq) + QStringLiteral(" rq, ") + QLatin1String(f.sumOfDays)
        + QStringLiteral(" from (") + parts + QStringLiteral(") t") + group + QStringLiteral(" having sum(n) > 0")
        + order;
}

}   // namespace

XiaoSouLaiYuan LaiYuanOf(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c)
{
    if (isProductView(row))
        return monthTotalsServe(c) ? XiaoSouLaiYuan::SangPinYue : XiaoSouLaiYuan::MinXiHang;
    const bool detail = row.family == XiaoSouJiaZu::MinXi;
    if (detail && productCondition(c))
        return XiaoSouLaiYuan::MinXiHang;
    if (isDateView(row) && !byWho(c))
        return XiaoSouLaiYuan::RiHeJi;
    if (monthKeyOf(row) && holdsWholeMonth(c))
        return XiaoSouLaiYuan::KeHuYue;
    return detail ? XiaoSouLaiYuan::DanJuHeJi : XiaoSouLaiYuan::DanJu;
}

QString XiaoSouSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, QString *error)
{
    const QString where = TonJi::SqlTiaoJian(c, TonJi::WhereKaiTou::RiQiXian, error);
    if (where.isEmpty())
        return QString();
    switch (LaiYuanOf(row, c)) {
    case XiaoSouLaiYuan::DanJu:
    case XiaoSouLaiYuan::MinXiHang:
        return fromSource(row, QString::fromLatin1(JiaZuPeiZhi(row.family).view), where);
    case XiaoSouLaiYuan::DanJuHeJi:
        // a note without lines has no line to count
        return fromSource(row, QStringLiteral("shdmxhz"), where + QStringLiteral(" and hs > 0"));
    case XiaoSouLaiYuan::SangPinYue:
        return productFromMonths(row, c);
    case XiaoSouLaiYuan::KeHuYue:
        return fromCustomerMonths(row, c);
    case XiaoSouLaiYuan::RiHeJi:
        return fromDays(row, where);
    }
    return QString();
}

bool XuYaoHeBing(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c)
{
    return LaiYuanOf(row, c) == XiaoSouLaiYuan::SangPinYue;
}

bool XiaoSouFenPi(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c)
{
    const XiaoSouLaiYuan from = LaiYuanOf(row, c);
    if (isProductView(row))
        return from == XiaoSouLaiYuan::SangPinYue;
    // by customer: the totals row from the day totals, which know no handler
    return QByteArray(row.rq) == "wldw" && from == XiaoSouLaiYuan::KeHuYue && !byWho(c);
}

QString XiaoSouHeJiSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c)
{
    // the family's measures over the day totals, named as the view's summed columns
    const bool detail = row.family == XiaoSouJiaZu::MinXi;
    const QString sums = detail ? QStringLiteral("coalesce(sum(sl), 0) zsl, coalesce(sum(je), 0) zje")
                                : QStringLiteral("coalesce(sum(djje), 0) djze, coalesce(sum(yhje), 0) yhze, "
                                                 "coalesce(sum(bdys), 0) yinsze, coalesce(sum(yjje), 0) yisze, "
                                                 "coalesce(sum(yjye), 0) yszye, coalesce(sum(yf), 0) yfze");
    return QStringLiteral("select ") + sums + QStringLiteral(" from shdtjrqst")
        + TonJi::SqlTiaoJian(c, TonJi::WhereKaiTou::RiQiXian);
}

TPiCiJian PiCiJianOf(const MemTable &end)
{
    if (end.rowCount() == 0)
        return {};
    const QVariant zhu = end.value(0, 0);
    return {zhu.toString(), end.columnCount() > 1 ? end.value(0, 1).toString() : QString(), true, zhu.isNull()};
}

// The groups are walked in their order through an index on them (IX_SHDTJSP_SP,
// IX_SHDTJKH_WLDW), the records of the range's months picked from the date index's
// bitmap: the walk stops at the n-th group instead of grouping every group of the
// range.
QString XiaoSouPiCiJieSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const TPiCiJian &after, int n)
{
    const WholeMonths m = wholeMonthsOf(c.qiRi, c.zhiRi);
    TTonJiTiaoJian months = c;
    months.qiRi = m.first;
    months.zhiRi = QDate(m.last.year(), m.last.month(), 1);
    const QString where = TonJi::SqlTiaoJian(months, TonJi::WhereKaiTou::RiQiXian);
    if (isProductView(row))
        return QStringLiteral("select spmc, xhgg from shdtjspst") + where
            + productRange(after, {}, QStringLiteral("xhgg"))
            + QStringLiteral(" group by spmc, xhgg plan (shdtjspst t order ix_shdtjsp_sp index (ix_shdtjsp_ny)) "
                             "order by spmc, xhgg rows %1 to %1")
                  .arg(n);
    return QStringLiteral("select wldw from shdtjkhst") + where + customerRange(after, {})
        + QStringLiteral(" group by wldw plan (shdtjkhst t order ix_shdtjkh_wldw index (ix_shdtjkh_ny)) "
                         "order by wldw rows %1 to %1")
              .arg(n);
}

QString XiaoSouPiCiSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const TPiCiJian &after,
                       const TPiCiJian &upTo)
{
    return isProductView(row) ? productFromMonths(row, c, after, upTo) : fromCustomerMonths(row, c, after, upTo);
}

void SheZhiYinCang(TTonJiTiaoJian &c, unsigned hiddenPanels)
{
    c.statusShown = !(hiddenPanels & tjZuangTai);
    c.wangLaiShown = !(hiddenPanels & tjWangLai);
    c.jinSouRenShown = !(hiddenPanels & tjJinSouRen);
    c.sangPinShown = !(hiddenPanels & tjSangPin);
}

#include "DanJuGuanLiSql.h"

#include "JiBenZiLiaoSql.h"
#include "SqlPlaceholders.h"
#include "SqlQuote.h"

#include <QRegularExpression>

namespace DjglSql {

namespace {

// The header column of a view-mode group, the basic-data table it names and that
// table's name field.
struct GroupColumns {
    const char *field;
    const char *table;
    const char *nameField;
};
constexpr GroupColumns kKeHu{"wldw", "wldwzl", "dwmc"};
constexpr GroupColumns kJinSouRen{"jsr", "ygzl", "ygxm"};

QString groupWhere(const TDanJuGuanLiPeiZhi &pz, const GroupColumns &g, const TCaKanFangShi &c)
{
    const QString field = pz.zTb() + u'.' + QLatin1String(g.field);
    if (c.AnMinCen)
        return u'(' + field + QStringLiteral(" = ") + QuotedStr(c.MinCen) + u')';
    // The view's category column comes from the partner (employee) of the note: a note
    // is in a category when its partner is filed there.
    const QString codes = c.HanZiFenLei && !c.FlQuan.isEmpty() ? QStringLiteral(" in(") + c.FlQuan + u')'
                                                               : QStringLiteral(" = ") + QuotedStr(c.Lbbh);
    return u'(' + field + QStringLiteral(" in (select ") + QLatin1String(g.nameField) + QStringLiteral(" from ")
        + QLatin1String(g.table) + QStringLiteral(" where lbbh") + codes + QStringLiteral("))");
}

QString dateWhere(const TDanJuGuanLiPeiZhi &pz, const TRiQi &d)
{
    // A range on the date itself, so that the date index serves it.
    QDate from, to;
    if (d.Kind == RiQiJieDian::Nian) {
        from = QDate(d.Nian, 1, 1);
        to = from.addYears(1);
    } else if (d.Kind == RiQiJieDian::Yue) {
        from = QDate(d.Nian, d.Yue, 1);
        to = from.addMonths(1);
    }
    if (!from.isValid())
        return QString();
    const QString field = pz.zTb() + QStringLiteral(".ywrq");
    return u'(' + field + QStringLiteral(" >= ") + DateLiteral(from) + QStringLiteral(" and ") + field
        + QStringLiteral(" < ") + DateLiteral(to) + u')';
}

struct SortKey {
    QString field;
    bool desc;
};

bool isDesc(const QString &v)
{
    return v.trimmed().compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
}

// The sort of the set, ended by the serial key so that every row has one place
// (pages read from either end then meet exactly).
QList<SortKey> sortKeys(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &cols)
{
    QList<SortKey> keys;
    if (cols.SortType == MuiltFieldSort) {
        for (int i = 0; i < cols.SortFields.size(); ++i)
            keys.append({cols.SortFields.at(i), i < cols.SortValues.size() && isDesc(cols.SortValues.at(i))});
    } else if (!cols.SortField.isEmpty()) {
        keys.append({cols.SortField, isDesc(cols.SortValue)});
    }
    // A unique field already gives every row one place; adding lsh after it would only
    // keep the field's own index from serving the sort.
    const QStringList unique = QString::fromLatin1(pz.WeiYiLie).split(u',', Qt::SkipEmptyParts);
    bool placed = false;
    for (const SortKey &k : keys)
        placed = placed || unique.contains(k.field, Qt::CaseInsensitive);
    if (!placed)
        keys.append({QStringLiteral("LSH"), keys.isEmpty() ? true : keys.last().desc});
    return keys;
}

QString orderBy(const TDanJuGuanLiPeiZhi *pz, const QList<SortKey> &keys, bool reversed)
{
    QStringList parts;
    for (const SortKey &k : keys) {
        const bool desc = k.desc != reversed;
        parts << (pz ? BaseExpr(*pz, k.field) : k.field) + (desc ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    }
    return QStringLiteral(" order by ") + parts.join(u',');
}

const QString kLimitOutOfRange = QStringLiteral("本单的金额超出允许范围，无法计算！");

QString amount(Currency v, int decimals)
{
    // the text rounds the same way, without a step that could leave the range
    return v.toString(qBound(0, decimals, Currency::MaxDecimals));
}

std::optional<Currency> typedAmount(const QString &typed, int decimals)
{
    const auto v = Currency::parse(typed.trimmed());
    if (!v || !v->inMoneyRange())
        return std::nullopt;
    return v->rounded(qBound(0, decimals, Currency::MaxDecimals));
}

QString jieZangWhere(const TDanJuGuanLiPeiZhi &pz, const TJieZang &j)
{
    Q_UNUSED(pz);
    QStringList conds;
    if (j.AnBianHao) {
        const QStringList numbers = BianHaoList(j.BianHao);
        if (numbers.isEmpty())
            return QString();
        conds << QStringLiteral("djbh in(") + QuotedList(numbers) + u')';
    } else {
        if (j.KeHu)
            conds << QStringLiteral("wldw = ") + QuotedStr(j.KeHuMin);
        if (j.JinSouRen)
            conds << QStringLiteral("jsr = ") + QuotedStr(j.JinSouRenMin);
        conds << QStringLiteral("ywrq >= ") + DateLiteral(j.Qi) + QStringLiteral(" and ywrq <= ") + DateLiteral(j.Zhi);
    }
    conds << QStringLiteral("yx = 1 and yjje < djje - yhje");
    return QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
}

}   // namespace

QString DateLiteral(const QDate &d)
{
    return QuotedStr(QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day()));
}

QString BaseExpr(const TDanJuGuanLiPeiZhi &pz, const QString &field)
{
    for (const TZbStLie *c = pz.ZStLie; c && c->Field; ++c)
        if (field.compare(QLatin1String(c->Field), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c->Expr);
    return pz.zTb() + u'.' + field;
}

QString Where(const QString &where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" where ") + where;
}

namespace {

// The category codes of a view-mode choice as an SQL condition on lbbh.
QString categoryCodes(const TCaKanFangShi &c)
{
    return c.HanZiFenLei && !c.FlQuan.isEmpty() ? QStringLiteral(" in(") + c.FlQuan + u')'
                                                : QStringLiteral(" = ") + QuotedStr(c.Lbbh);
}

// The panel's conditions; with joins, the categories are left to joins (joinsOut).
QStringList panelConds(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p, QString *joinsOut)
{
    QStringList conds;
    if (p.ShenHe)
        conds << QStringLiteral("(") + pz.zTb() + QStringLiteral(".ysh")
                + (p.YiShenHe ? QStringLiteral(" = 1)") : QStringLiteral(" = 0)"));
    if (p.ZhangKuan)
        conds << u'(' + BaseExpr(pz, QStringLiteral("yjq"))
                + (p.YiJieQing ? QStringLiteral(" = 1)") : QStringLiteral(" = 0)"));
    const auto group = [&](bool on, const GroupColumns &g, const TCaKanFangShi &c, const char *alias) {
        if (!on)
            return;
        if (joinsOut && !c.AnMinCen) {
            // A name is unique among partners (employees): the join keeps one row per note.
            const QString a = QLatin1String(alias);
            *joinsOut += QStringLiteral(" join ") + QLatin1String(g.table) + u' ' + a + QStringLiteral(" on ") + a
                + u'.' + QLatin1String(g.nameField) + QStringLiteral(" = ") + pz.zTb() + u'.' + QLatin1String(g.field)
                + QStringLiteral(" and ") + a + QStringLiteral(".lbbh") + categoryCodes(c);
            return;
        }
        conds << groupWhere(pz, g, c);
    };
    group(p.KeHu, kKeHu, p.KeHuXz, "kh");
    group(p.JinSouRen, kJinSouRen, p.JsrXz, "jr");
    const QString date = dateWhere(pz, p.RiQi);
    if (!date.isEmpty())
        conds << date;
    return conds;
}

}   // namespace

QString PanelWhere(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p)
{
    return panelConds(pz, p, nullptr).join(QStringLiteral(" and "));
}

QString PanelCountSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p)
{
    // Counting notes of a category from the partners filed there reads those
    // partners' notes through the customer index instead of testing every note.
    QString joins;
    const QString where = panelConds(pz, p, &joins).join(QStringLiteral(" and "));
    return QStringLiteral("select count(*) as jls from ") + pz.zTb() + joins + Where(where);
}

SearchResult SearchWhere(const TDanJuGuanLiPeiZhi &pz, const TColInfo_kv &col, const QString &condition,
                         const QString &text, const QDateTime &picked)
{
    const JbzlSql::SearchResult r = JbzlSql::SearchCondition(BaseExpr(pz, col.DbZdm), col.Sjlx, condition, text,
                                                             picked);
    return {r.where, r.refusal};
}

TYeChuang PageWindow(int page, int recordInAPage, qint64 recordCount)
{
    TYeChuang w;
    const qint64 size = qMax(1, recordInAPage);
    w.First = qint64(qMax(1, page) - 1) * size + 1;
    w.Last = qint64(qMax(1, page)) * size;
    if (recordCount < 0 || w.First > recordCount)
        return w;
    const qint64 last = qMin(w.Last, recordCount);
    // Past the middle the reversed sort reaches the page with fewer rows skipped.
    if (w.First - 1 > recordCount - last) {
        w.Reversed = true;
        const qint64 first = recordCount - last + 1;
        w.Last = recordCount - w.First + 1;
        w.First = first;
    }
    return w;
}

QString CountSql(const TDanJuGuanLiPeiZhi &pz, const QString &where)
{
    return QStringLiteral("select count(*) as jls from ") + pz.zTb() + Where(where);
}

namespace {

QString monthRange(const TRiQi &d)
{
    if (d.Kind == RiQiJieDian::Nian)
        return QStringLiteral(" where ny >= %1 and ny <= %2").arg(d.Nian * 100 + 1).arg(d.Nian * 100 + 12);
    if (d.Kind == RiQiJieDian::Yue)
        return QStringLiteral(" where ny = %1").arg(d.Nian * 100 + d.Yue);
    return QString();
}

}   // namespace

QString KeptCountExpr(const TMianBan &p)
{
    if (p.KeHu || p.JinSouRen)
        return QString();
    const QString audited = p.YiShenHe ? QStringLiteral("shsl") : QStringLiteral("wshsl");
    const QString auditedSettled = p.YiShenHe ? QStringLiteral("shjqsl") : QStringLiteral("wshjqsl");
    if (p.ShenHe && p.ZhangKuan)
        return p.YiJieQing ? auditedSettled : audited + QStringLiteral(" - ") + auditedSettled;
    if (p.ShenHe)
        return audited;
    if (p.ZhangKuan)
        return p.YiJieQing ? QStringLiteral("jqsl") : QStringLiteral("sl - jqsl");
    return QStringLiteral("sl");
}

QString KeptCountSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p)
{
    return QStringLiteral("select coalesce(sum(") + KeptCountExpr(p) + QStringLiteral("), 0) as jls from ")
        + QString::fromLatin1(pz.JsTb) + monthRange(p.RiQi);
}

bool SortsByOnly(const TCols_kv &zbzd, const QString &field, bool *desc)
{
    QString sorted, dir;
    if (zbzd.SortType == MuiltFieldSort) {
        if (zbzd.SortFields.size() != 1)
            return false;
        sorted = zbzd.SortFields.first();
        dir = zbzd.SortValues.value(0);
    } else {
        sorted = zbzd.SortField;
        dir = zbzd.SortValue;
    }
    *desc = isDesc(dir);
    return sorted.compare(field, Qt::CaseInsensitive) == 0;
}

bool SortsBySerialOnly(const TCols_kv &zbzd, bool *desc)
{
    return SortsByOnly(zbzd, QStringLiteral("LSH"), desc);
}

namespace {

// The kept counts of the panel's notes per key (lr: serial-key day, ny: month), in
// direction desc.
QString keptCountsSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p, const char *key, bool desc)
{
    const QString k = QLatin1String(key);
    return QStringLiteral("select ") + k + QStringLiteral(", sum(") + KeptCountExpr(p) + QStringLiteral(") as sl from ")
        + QString::fromLatin1(pz.JsTb) + monthRange(p.RiQi) + QStringLiteral(" group by ") + k
        + QStringLiteral(" order by ") + k + (desc ? QStringLiteral(" desc") : QStringLiteral(" asc"));
}

// The row of counts (column 1) holding the window's first row, with the number of
// rows the rows before it count; -1 when the counts end before the window.
int rowOfFirst(const MemTable &counts, const TYeChuang &w, qint64 *before)
{
    *before = 0;
    for (int r = 0; r < counts.rowCount(); ++r) {
        const qint64 n = counts.value(r, 1).toLongLong();
        if (w.First <= *before + n)
            return r;
        *before += n;
    }
    return -1;
}

// The window counted from the row that holds its first row.
bool startWindowAfter(TYeChuang &w, qint64 before)
{
    w.First -= before;
    w.Last -= before;
    return true;
}

}   // namespace

QString DayCountsSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p, bool desc)
{
    return keptCountsSql(pz, p, "lr", desc);
}

bool NarrowToDay(const MemTable &dayCounts, bool desc, TYeChuang &w, QString *bound)
{
    qint64 before = 0;
    const int r = rowOfFirst(dayCounts, w, &before);
    if (r < 0)
        return false;
    const QString day = dayCounts.value(r, 0).toString();
    // Serial keys are digits, so every key of the day sorts below day + "~".
    *bound = desc ? QStringLiteral("shdzb.lsh < ") + QuotedStr(day + u'~') : QStringLiteral("shdzb.lsh >= ") + QuotedStr(day);
    return startWindowAfter(w, before);
}

QString MonthCountsSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p, bool desc)
{
    return keptCountsSql(pz, p, "ny", desc);
}

bool NarrowToMonth(const MemTable &monthCounts, bool desc, TYeChuang &w, QString *bound)
{
    const auto undated = [&](int r) { return monthCounts.value(r, 0).toInt() == 0; };
    for (int r = 0; desc && r < monthCounts.rowCount(); ++r)
        if (undated(r) && monthCounts.value(r, 1).toLongLong() > 0)
            return false;
    qint64 before = 0;
    const int r = rowOfFirst(monthCounts, w, &before);
    if (r < 0 || undated(r))
        return false;
    const int ny = monthCounts.value(r, 0).toInt();
    const QDate month(ny / 100, ny % 100, 1);
    *bound = desc ? QStringLiteral("shdzb.ywrq < ") + DateLiteral(month.addMonths(1))
                  : QStringLiteral("shdzb.ywrq >= ") + DateLiteral(month);
    return startWindowAfter(w, before);
}

QString AmountCountsSql(const TDanJuGuanLiPeiZhi &pz, bool desc)
{
    // Ordered by the amount itself, not by its text; a band's total and change rows
    // summed (schema/data/0018_note_count_changes.sql).
    return QStringLiteral("select cast(b.qj as varchar(40)) as qj, sum(b.sl) as sl from ")
        + QString::fromLatin1(pz.JeTb) + QStringLiteral(" b group by b.qj having sum(b.sl) <> 0 order by b.qj")
        + (desc ? QStringLiteral(" desc") : QStringLiteral(" asc"));
}

bool NarrowToAmount(const MemTable &amountCounts, bool desc, qint64 total, TYeChuang &w, QString *bound)
{
    qint64 counted = 0;
    for (int r = 0; r < amountCounts.rowCount(); ++r)
        counted += amountCounts.value(r, 1).toLongLong();
    if (counted != total)
        return false;
    // A band holds the amounts from its own up to the next band's: lowest first the
    // list starts at the band's amount, highest first below the amount of the band
    // before it.
    qint64 before = 0;
    const int r = rowOfFirst(amountCounts, w, &before);
    if (r < 0 || before == 0)
        return false;
    const QString amount = amountCounts.value(desc ? r - 1 : r, 0).toString().trimmed();
    if (!Currency::parse(amount))
        return false;
    *bound = desc ? QStringLiteral("shdzb.djje < ") + amount : QStringLiteral("shdzb.djje >= ") + amount;
    return startWindowAfter(w, before);
}

TYeQiDian YeQiDianOf(const TCols_kv &zbzd, bool *desc)
{
    if (SortsBySerialOnly(zbzd, desc))
        return TYeQiDian::LiuShuiHao;
    if (SortsByOnly(zbzd, QStringLiteral("YWRQ"), desc))
        return TYeQiDian::RiQi;
    if (SortsByOnly(zbzd, QStringLiteral("DJJE"), desc))
        return TYeQiDian::JinE;
    return TYeQiDian::None;
}

QString YeQiDianSql(const TDanJuGuanLiPeiZhi &pz, TYeQiDian by, const TMianBan &p, bool desc)
{
    switch (by) {
    case TYeQiDian::LiuShuiHao: return DayCountsSql(pz, p, desc);
    case TYeQiDian::RiQi: return MonthCountsSql(pz, p, desc);
    case TYeQiDian::JinE: return AmountCountsSql(pz, desc);
    case TYeQiDian::None: break;
    }
    return QString();
}

TYeJiHua PagePlan(int page, int recordInAPage, qint64 recordCount, bool kept, const TMianBan &panel,
                  const TCols_kv &zbzd, qint64 directSkip)
{
    TYeJiHua plan;
    plan.w = PageWindow(page, recordInAPage, recordCount);
    const bool all = kept && panel.RiQi.Kind == RiQiJieDian::SuoYou && !panel.ShenHe && !panel.ZhangKuan;
    const bool deep = plan.w.First - 1 > directSkip;
    bool desc = true;
    const TYeQiDian by = YeQiDianOf(zbzd, &desc);
    const bool fromKept = by == TYeQiDian::JinE ? all && deep && recordCount >= 0
                                                : kept && (deep || !all) && by != TYeQiDian::None;
    if (fromKept) {
        plan.by = by;
        plan.readDesc = desc != plan.w.Reversed;
    }
    return plan;
}

bool PageNeedsReread(int page, int recordInAPage, qint64 known, qint64 records)
{
    return records != known
        && (PageWindow(page, recordInAPage, known).Reversed || PageWindow(page, recordInAPage, records).Reversed);
}

bool NarrowTo(TYeQiDian by, const MemTable &counts, bool desc, qint64 total, TYeChuang &w, QString *bound)
{
    switch (by) {
    case TYeQiDian::LiuShuiHao: return NarrowToDay(counts, desc, w, bound);
    case TYeQiDian::RiQi: return NarrowToMonth(counts, desc, w, bound);
    case TYeQiDian::JinE: return NarrowToAmount(counts, desc, total, w, bound);
    case TYeQiDian::None: break;
    }
    return false;
}

QString PageSql(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const QString &where, const TYeChuang &w)
{
    QStringList list;
    bool hasLsh = false;
    for (const TColInfo_kv &c : zbzd.ColInfos) {
        list << BaseExpr(pz, c.DbZdm) + QStringLiteral(" as ") + c.DbZdm;
        hasLsh = hasLsh || c.DbZdm.compare(QLatin1String("lsh"), Qt::CaseInsensitive) == 0;
    }
    if (!hasLsh)
        list << BaseExpr(pz, QStringLiteral("LSH")) + QStringLiteral(" as LSH");
    const QList<SortKey> keys = sortKeys(pz, zbzd);
    const QString inner = QStringLiteral("select ") + list.join(u',') + QStringLiteral(" from ") + pz.zTb()
        + Where(where) + orderBy(&pz, keys, w.Reversed) + QStringLiteral(" rows ") + QString::number(w.First)
        + QStringLiteral(" to ") + QString::number(w.Last);
    return QStringLiteral("select * from (") + inner + u')' + orderBy(nullptr, keys, false);
}

QString MatchSql(const TDanJuGuanLiPeiZhi &pz, const QString &where, const QString &lsh)
{
    QString cond = pz.zTb() + QStringLiteral(".lsh = ") + QuotedStr(lsh);
    if (!where.isEmpty())
        cond += QStringLiteral(" and (") + where + u')';
    return QStringLiteral("select count(*) as jls from ") + pz.zTb() + QStringLiteral(" where ") + cond;
}

namespace {
QString rowSqlOf(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const QString &key)
{
    return zbzd.GetSql() + QStringLiteral(" from ") + pz.zSt() + QStringLiteral(" where lsh = ") + key;
}
}   // namespace

QString RowSql(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const QString &lsh)
{
    return rowSqlOf(pz, zbzd, QuotedStr(lsh));
}

QString NewRowSql(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd)
{
    return rowSqlOf(pz, zbzd, kLshPlaceholder);
}

QString LinesSql(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &cbzd, const QString &lsh)
{
    return cbzd.GetSql() + QStringLiteral(" from ") + pz.cSt() + QStringLiteral(" where lsh = ") + QuotedStr(lsh)
        + QStringLiteral(" order by xh");
}

QString LinesSqlBound(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &cbzd)
{
    return cbzd.GetSql() + QStringLiteral(" from ") + pz.cSt() + QStringLiteral(" where lsh = ? order by xh");
}

namespace {
QString dateRangeColumns(const TDanJuGuanLiPeiZhi &pz)
{
    // Each end read from its end of the date index: max() and min() together would
    // read every note.
    const QString valid = QStringLiteral(" from ") + pz.zTb()
        + QStringLiteral(" where yx = 1 and ywrq is not null order by ywrq");
    return QStringLiteral("(select first 1 ywrq") + valid + QStringLiteral(" desc) as maxVar, (select first 1 ywrq")
        + valid + QStringLiteral(" asc) as MinVar");
}
}   // namespace

QString DateRangeSql(const TDanJuGuanLiPeiZhi &pz)
{
    return QStringLiteral("select ") + dateRangeColumns(pz) + QStringLiteral(" from rdb$database");
}

QString CountAndDateRangeSql(const TDanJuGuanLiPeiZhi &pz, const QString &countSql)
{
    return QStringLiteral("select (") + countSql + QStringLiteral(") as jls, ") + dateRangeColumns(pz)
        + QStringLiteral(" from rdb$database");
}

QList<int> TreeYears(const QDate &maxVar, const QDate &minVar, const QDate &today)
{
    int newest = maxVar.isValid() ? maxVar.year() : today.year();
    newest = qMax(newest, today.year());
    int oldest = minVar.isValid() ? minVar.year() : newest;
    if (!maxVar.isValid() || oldest < 1900)
        oldest = newest;
    QList<int> years;
    for (int y = newest; y >= oldest; --y)
        years << y;
    return years;
}

const TJinEXiuGai &JinEXiuGaiPeiZhi(JinEXiang xiang)
{
    static const TJinEXiuGai rows[] = {
        {.xiang = JinEXiang::ShouKuan,
         .quanXian = &TDanJuGuanLiPeiZhi::DjSkQx,
         .quanXianMin = "收款",
         .moRenZiDuan = "BDYS",
         .tiShiQian = "当前单据应收金额为：",
         .tiShiHou = " 请输入已收金额！",
         .lie = "yjje",
         .mingCheng = "已收金额"},
        {.xiang = JinEXiang::YouHui,
         .quanXian = &TDanJuGuanLiPeiZhi::DjYhQx,
         .quanXianMin = "优惠金额修改",
         .moRenZiDuan = "YJYE",
         .tiShiQian = "当前单据应收余额为：",
         .tiShiHou = " 请输入优惠金额！",
         .lie = "yhje",
         .mingCheng = "优惠金额"},
    };
    return rows[xiang == JinEXiang::ShouKuan ? 0 : 1];
}

QString AmountSql(const TDanJuGuanLiPeiZhi &pz, JinEXiang xiang, const QString &lsh, Currency value, int decimals)
{
    return QStringLiteral("update ") + pz.zTb() + QStringLiteral(" set ")
        + QLatin1String(JinEXiuGaiPeiZhi(xiang).lie) + QStringLiteral(" = ") + amount(value, decimals)
        + QStringLiteral(" where lsh = ") + QuotedStr(lsh);
}

AmountResult CheckAmount(JinEXiang xiang, const QString &typed, int decimals, Currency djje, Currency yhje)
{
    const auto v = typedAmount(typed, decimals);
    if (!v)
        return {Currency(), QStringLiteral("请输入正确的数字类型！"), QString()};
    const QString name = QString::fromUtf8(JinEXiuGaiPeiZhi(xiang).mingCheng);
    const QString confirm = QStringLiteral("，确定要保存吗？");
    if (v->isNegative())
        return {*v, QString(), name + QStringLiteral("为负数：") + amount(*v, decimals) + confirm};
    const bool payment = xiang == JinEXiang::ShouKuan;
    const CurrencyResult bound = payment ? djje - yhje : CurrencyResult(djje);
    if (!bound)
        return {*v, kLimitOutOfRange, QString()};
    if (*v > *bound)
        return {*v, QString(),
                name + QStringLiteral("大于") + (payment ? QStringLiteral("本单应收金额：") : QStringLiteral("单据金额："))
                    + amount(*bound, decimals) + confirm};
    return {*v, QString(), QString()};
}

QStringList BianHaoList(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QString JieZangSql(const TDanJuGuanLiPeiZhi &pz, const TJieZang &j)
{
    const QString where = jieZangWhere(pz, j);
    if (where.isEmpty())
        return QString();
    // The notes' change to settled is added to the kept counts per month and day in
    // one statement before the update (a change row per month and day), and the
    // update's trigger is told so through a transaction context: counting each note
    // from its trigger would write two change rows per note. One block, so the
    // context never outlives it.
    const QString js = QString::fromLatin1(pz.JsTb);
    const QString flag = QStringLiteral("rdb$set_context('USER_TRANSACTION', '") + js.toUpper()
        + QStringLiteral("_JQ', ");
    return QStringLiteral("execute block as declare r integer; begin r = ") + flag + QStringLiteral("'1'); ")
        + QStringLiteral("insert into ") + js
        + QStringLiteral(" (ny, lr, sl, shsl, wshsl, jqsl, shjqsl, wshjqsl, hb) "
                         "select coalesce(extract(year from ywrq) * 100 + extract(month from ywrq), 0), left(lsh, 8), "
                         "0, 0, 0, count(*), sum(iif(ysh = 1, 1, 0)), sum(iif(ysh = 0, 1, 0)), 0 from ")
        + pz.zTb() + where + QStringLiteral(" group by 1, 2; update ") + pz.zTb()
        + QStringLiteral(" set yjje = djje - yhje") + where + QStringLiteral("; r = ") + flag
        + QStringLiteral("null); end");
}

QString JieZangCountSql(const TDanJuGuanLiPeiZhi &pz, const TJieZang &j)
{
    const QString where = jieZangWhere(pz, j);
    if (where.isEmpty())
        return QString();
    return QStringLiteral("select count(*) as jls from ") + pz.zTb() + where;
}

QString NoPermission(const TDanJuGuanLiPeiZhi &pz, const QString &action)
{
    return QStringLiteral("当前用户没有“") + QString::fromUtf8(pz.QuanXianQianZui) + action + QStringLiteral("”权限！");
}

TRiZhiDuFa RiZhiDuFa(const TDanJuGuanLiPeiZhi &pz)
{
    return JiLuDuFa(
        pz.zSt(),
        [&pz](const QString &lsh) {
            TCols_kv zbzd;
            if (pz.ZbzdSetPro)
                pz.ZbzdSetPro(zbzd);
            return RowSql(pz, zbzd, lsh);
        },
        TCommandInfo{Cmd::PiLiangJieZang, pz.zSt(), QString(), {}, 0, {}});
}

}   // namespace DjglSql

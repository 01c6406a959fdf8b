/*
 * Reads a list's pages, a note's lines and whether a note belongs to a list, through the data
 * module's dmGetTables, using statements from DanJuGuanLiSql. A list comes from the panel or from
 * a search, and carries its condition, its count statement and whether the kept counts count it.
 * ReadPage plans the page from the count known before, then reads the count and the page together
 * in one call. It reads the page again with the new count when the count moved under a page
 * counted from the bottom. Every reader gives false, or no value, when a read fails or returns an
 * unexpected number of tables or rows.
 */
#include "DanJuGuanLiYe.h"

#include "SuJuMuKuai.h"

namespace DjglSql {

TLieBiao PanelLieBiao(const TDanJuGuanLiPeiZhi &pz, const TMianBan &panel)
{
    // kept holds only when KeptCountExpr finds a column for the panel, so a panel naming a
    // customer or handler counts the header table instead.
    return {.where = PanelWhere(pz, panel),
            .countSql = PanelCountSql(pz, panel),
            .kept = !KeptCountExpr(panel).isEmpty(),
            .panel = panel};
}

TLieBiao SearchLieBiao(const TDanJuGuanLiPeiZhi &pz, const QString &where, const TMianBan &panel)
{
    // A search is never kept: the kept counts do not split by search text.
    return {.where = where, .countSql = CountSql(pz, where), .kept = false, .panel = panel};
}

QString LieBiaoCountSql(const TDanJuGuanLiPeiZhi &pz, const TLieBiao &list)
{
    return list.kept ? KeptCountSql(pz, list.panel) : list.countSql;
}

namespace {

// The page query for a list of the given count; false when reading the kept counts
// failed.
bool pageSql(TDm1 &dm, const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const TLieBiao &list, const TYeWeiZhi &at,
             qint64 recordCount, QString *sql)
{
    TYeJiHua plan = PagePlan(at.page, at.recordInAPage, recordCount, list.kept, list.panel, zbzd, at.directSkip);
    QString where = list.where;
    if (plan.by != TYeQiDian::None) {
        QList<MemTable> counts;
        if (!dm.dmGetTables({YeQiDianSql(pz, plan.by, list.panel, plan.readDesc)}, counts, Qx::WuXu)
            || counts.size() != 1)
            return false;
        QString bound;
        // When NarrowTo refuses, the window and condition stay as PagePlan made them, and the page
        // skips its rows directly; otherwise the day, month or amount bound is ANDed onto the
        // list's condition.
        if (NarrowTo(plan.by, counts.first(), plan.readDesc, recordCount, plan.w, &bound))
            where = where.isEmpty() ? bound : where + QStringLiteral(" and ") + bound;
    }
    *sql = PageSql(pz, zbzd, where, plan.w);
    return true;
}

}   // namespace

bool ReadPage(TDm1 &dm, const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const TLieBiao &list, const TYeWeiZhi &at,
              TYe *out)
{
    QString page;
    QList<MemTable> tables;
    // The page is planned with at.known, the count from before this read, so that the count and
    // the page can be fetched in one call.
    const QString count = at.dateRange ? CountAndDateRangeSql(pz, LieBiaoCountSql(pz, list))
                                       : LieBiaoCountSql(pz, list);
    if (!pageSql(dm, pz, zbzd, list, at, at.known, &page) || !dm.dmGetTables({count, page}, tables, Qx::WuXu)
        || tables.size() != 2)
        return false;
    const MemTable &counted = tables.at(0);
    // A count with no row reads as 0 records; the date range is taken only from exactly one row.
    out->records = counted.rowCount() ? counted.value(0, 0).toLongLong() : 0;
    if (at.dateRange && counted.rowCount() == 1) {
        out->newest = counted.value(0, 1).toDate();
        out->oldest = counted.value(0, 2).toDate();
    }
    out->rows = tables.at(1);
    // For example, a page counted from the bottom of 1000 rows lands on different rows once the
    // count is 1003, so it is planned and read again with the new count.
    if (!PageNeedsReread(at.page, at.recordInAPage, at.known, out->records))
        return true;
    QList<MemTable> again;
    if (!pageSql(dm, pz, zbzd, list, at, out->records, &page) || !dm.dmGetTables({page}, again, Qx::WuXu)
        || again.size() != 1)
        return false;
    out->rows = again.first();
    return true;
}

bool ReadLines(TDm1 &dm, const TDanJuGuanLiPeiZhi &pz, const TCols_kv &cbzd, const QString &lsh, MemTable *out)
{
    QList<MemTable> tables;
    // the key bound: the pane reads note after note with one prepared statement
    if (!dm.dmGetTables({LinesSqlBound(pz, cbzd)}, tables, Qx::WuXu, {{lsh}}) || tables.size() != 1)
        return false;
    *out = tables.first();
    return true;
}

std::optional<bool> InLieBiao(TDm1 &dm, const TDanJuGuanLiPeiZhi &pz, const TLieBiao &list, const QString &lsh)
{
    QList<MemTable> tables;
    // A count other than one row gives no answer rather than false, so a failed check is not taken
    // for "not in the list".
    if (!dm.dmGetTables({MatchSql(pz, list.where, lsh)}, tables, Qx::WuXu) || tables.size() != 1
        || tables.first().rowCount() != 1)
        return std::nullopt;
    return tables.first().value(0, 0).toInt() > 0;
}

}   // namespace DjglSql

#pragma once
// Every count and total the triggers keep beside the notes (shdzbjs, shdzbje, shdtjdj,
// shdtjsp, shdtjxh, shdtjlb, shdtjkh, shdtjrq, shdtjjs, shdjg), read as the windows read them (change and total rows
// summed per key), against plain aggregates over shdzb and shdcb. For tests that
// change notes in every way, one writer or several at once.
#include "FbConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace KeptTotals {

// A row of an open query, its values joined by "|".
inline QString joinedRow(const QSqlQuery &q, int columns)
{
    QStringList values;
    for (int i = 0; i < columns; ++i)
        values << q.value(i).toString();
    return values.join(u'|');
}

// The rows of a query, each as its values joined by "|"; "<error …>" when it fails.
inline QStringList rowsOf(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return {QStringLiteral("<error ") + sqlErrorText(q.lastError()) + u'>'};
    // the driver reads the columns' descriptions from the catalogue at every record()
    const int columns = q.record().count();
    QStringList rows;
    while (q.next())
        rows << joinedRow(q, columns);
    return rows;
}

struct Pair {
    const char *name;
    const char *kept;
    const char *plain;
};

// The yjq of the header view, over shdzb z.
#define KEPT_TOTALS_YJQ "iif(coalesce(z.yjje, 0) >= coalesce(z.djje, 0) - coalesce(z.yhje, 0), 1, 0)"

inline constexpr Pair kPairs[] = {
    {"note counts per month and serial-key day",
     "select ny, lr, sum(sl), sum(shsl), sum(wshsl), sum(jqsl), sum(shjqsl), sum(wshjqsl) from shdzbjs "
     "group by ny, lr having sum(sl) <> 0 or sum(shsl) <> 0 or sum(wshsl) <> 0 or sum(jqsl) <> 0 "
     "or sum(shjqsl) <> 0 or sum(wshjqsl) <> 0 order by ny, lr",
     "select coalesce(extract(year from z.ywrq) * 100 + extract(month from z.ywrq), 0), left(z.lsh, 8), count(*), "
     "sum(iif(z.ysh = 1, 1, 0)), sum(iif(z.ysh = 0, 1, 0)), sum(" KEPT_TOTALS_YJQ "), "
     "sum(iif(z.ysh = 1, " KEPT_TOTALS_YJQ ", 0)), sum(iif(z.ysh = 0, " KEPT_TOTALS_YJQ ", 0)) "
     "from shdzb z group by 1, 2 order by 1, 2"},
    {"each note's row",
     "select lsh, ywrq, wldw, jsr, yx, ysh, djje, yhje, yjje, yf, hs, sl, je from shdtjdj order by lsh",
     "select z.lsh, z.ywrq, z.wldw, z.jsr, z.yx, z.ysh, z.djje, z.yhje, z.yjje, z.yf, count(c.xh), "
     "coalesce(sum(c.sl), 0), coalesce(sum(c.je), 0) from shdzb z left join shdcb c on c.lsh = z.lsh "
     "group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 order by 1"},
    {"product totals per month",
     "select ny, spmc, xhgg, sum(hs), sum(sl), sum(je) from shdtjsp group by 1, 2, 3 having sum(hs) <> 0 "
     "order by 1, 2, 3",
     "select dateadd(1 - extract(day from z.ywrq) day to z.ywrq), c.spmc, c.xhgg, count(*), sum(c.sl), sum(c.je) "
     "from shdzb z join shdcb c on c.lsh = z.lsh where z.yx = 1 and z.ywrq is not null "
     "group by 1, 2, 3 order by 1, 2, 3"},
    {"model totals per month",
     "select ny, xhgg, sum(hs), sum(sl), sum(je) from shdtjxh group by 1, 2 having sum(hs) <> 0 order by 1, 2",
     "select dateadd(1 - extract(day from z.ywrq) day to z.ywrq), c.xhgg, count(*), sum(c.sl), sum(c.je) "
     "from shdzb z join shdcb c on c.lsh = z.lsh where z.yx = 1 and z.ywrq is not null "
     "group by 1, 2 order by 1, 2"},
    {"category totals per month",
     "select ny, lbbh, sum(hs), sum(sl), sum(je) from shdtjlb group by 1, 2 having sum(hs) <> 0 order by 1, 2",
     "select dateadd(1 - extract(day from z.ywrq) day to z.ywrq), p.lbbh, count(*), sum(c.sl), sum(c.je) "
     "from shdzb z join shdcb c on c.lsh = z.lsh join spzl p on p.spmc = c.spmc and p.xhgg = c.xhgg "
     "where z.yx = 1 and z.ywrq is not null and p.lbbh is not null group by 1, 2 order by 1, 2"},
    {"totals per month, customer, handler and state",
     "select ny, wldw, jsr, ysh, yjq, sum(ds), sum(hs), sum(sl), sum(je), sum(djje), sum(yhje), sum(yjje), sum(yf) "
     "from shdtjkh group by 1, 2, 3, 4, 5 having sum(ds) <> 0 order by 1, 2, 3, 4, 5",
     "select dateadd(1 - extract(day from z.ywrq) day to z.ywrq), z.wldw, z.jsr, z.ysh, " KEPT_TOTALS_YJQ ", "
     "count(*), sum(coalesce(c.hs, 0)), sum(coalesce(c.sl, 0)), sum(coalesce(c.je, 0)), sum(coalesce(z.djje, 0)), "
     "sum(coalesce(z.yhje, 0)), sum(coalesce(z.yjje, 0)), sum(coalesce(z.yf, 0)) from shdzb z "
     "left join (select lsh, count(*) hs, sum(sl) sl, sum(je) je from shdcb group by lsh) c on c.lsh = z.lsh "
     "where z.yx = 1 and z.ywrq is not null group by 1, 2, 3, 4, 5 order by 1, 2, 3, 4, 5"},
    {"totals per month, handler and state",
     "select ny, jsr, ysh, yjq, sum(ds), sum(hs), sum(sl), sum(je), sum(djje), sum(yhje), sum(yjje), sum(yf) "
     "from shdtjjs group by 1, 2, 3, 4 having sum(ds) <> 0 order by 1, 2, 3, 4",
     "select dateadd(1 - extract(day from z.ywrq) day to z.ywrq), z.jsr, z.ysh, " KEPT_TOTALS_YJQ ", "
     "count(*), sum(coalesce(c.hs, 0)), sum(coalesce(c.sl, 0)), sum(coalesce(c.je, 0)), sum(coalesce(z.djje, 0)), "
     "sum(coalesce(z.yhje, 0)), sum(coalesce(z.yjje, 0)), sum(coalesce(z.yf, 0)) from shdzb z "
     "left join (select lsh, count(*) hs, sum(sl) sl, sum(je) je from shdcb group by lsh) c on c.lsh = z.lsh "
     "where z.yx = 1 and z.ywrq is not null group by 1, 2, 3, 4 order by 1, 2, 3, 4"},
    {"totals per day and state",
     "select rq, ysh, yjq, sum(ds), sum(hs), sum(sl), sum(je), sum(djje), sum(yhje), sum(yjje), sum(yf) "
     "from shdtjrq group by 1, 2, 3 having sum(ds) <> 0 order by 1, 2, 3",
     "select z.ywrq, z.ysh, " KEPT_TOTALS_YJQ ", count(*), sum(coalesce(c.hs, 0)), sum(coalesce(c.sl, 0)), "
     "sum(coalesce(c.je, 0)), sum(coalesce(z.djje, 0)), sum(coalesce(z.yhje, 0)), sum(coalesce(z.yjje, 0)), "
     "sum(coalesce(z.yf, 0)) from shdzb z "
     "left join (select lsh, count(*) hs, sum(sl) sl, sum(je) je from shdcb group by lsh) c on c.lsh = z.lsh "
     "where z.yx = 1 and z.ywrq is not null group by 1, 2, 3 order by 1, 2, 3"},
    {"the lines' prices", "select lsh, xh, spmc, xhgg, wldw, ywrq, dj from shdjg order by lsh, xh",
     "select c.lsh, c.xh, c.spmc, c.xhgg, z.wldw, z.ywrq, c.dj from shdcb c join shdzb z on z.lsh = c.lsh "
     "order by 1, 2"},
};

#undef KEPT_TOTALS_YJQ

// The amount bands: their counts as kept, then counted again from the notes by the
// same band rule (shdzbje_add) inside a transaction that is rolled back.
inline QString amountBandsMismatch(QSqlDatabase db)
{
    const QString bands = QStringLiteral("select qj, sum(sl) from shdzbje group by qj having sum(sl) <> 0 order by qj");
    const QStringList kept = rowsOf(db, bands);
    if (!db.transaction())
        return QStringLiteral("amount bands: no transaction");
    QSqlQuery q(db);
    QStringList counted;
    if (q.exec(QStringLiteral("delete from shdzbje"))
        && q.exec(QStringLiteral("execute block as declare je numeric(18,4); declare n integer; begin "
                                 "for select djje, count(*) from shdzb group by djje into :je, :n do "
                                 "execute procedure shdzbje_add(:je, :n); end")))
        counted = rowsOf(db, bands);
    else
        counted = {sqlErrorText(q.lastError())};
    db.rollback();
    return kept == counted
        ? QString()
        : QStringLiteral("amount bands: kept %1, counted %2").arg(kept.join(u','), counted.join(u','));
}

// Where a pair's kept and plain rows first differ; empty when they all equal. Both
// are walked side by side, so books of millions of lines are compared without
// holding their rows.
inline QString firstDifference(QSqlDatabase db, const Pair &p)
{
    QSqlQuery kept(db), plain(db);
    kept.setForwardOnly(true);
    plain.setForwardOnly(true);
    for (QSqlQuery *q : {&kept, &plain})
        if (!q->exec(QString::fromLatin1(q == &kept ? p.kept : p.plain)))
            return QStringLiteral("%1: <error %2>").arg(QLatin1String(p.name), sqlErrorText(q->lastError()));
    // the driver reads the columns' descriptions from the catalogue at every record()
    const int keptColumns = kept.record().count();
    const int plainColumns = plain.record().count();
    for (qint64 row = 0;; ++row) {
        const bool k = kept.next();
        const bool l = plain.next();
        if (!k && !l) {
            // a fetch that failed ends a walk as its last row would
            for (const QSqlQuery *q : {&kept, &plain})
                if (q->lastError().isValid())
                    return QStringLiteral("%1: <error %2>").arg(QLatin1String(p.name), sqlErrorText(q->lastError()));
            return QString();
        }
        const QString a = k ? joinedRow(kept, keptColumns) : QStringLiteral("<no row>");
        const QString b = l ? joinedRow(plain, plainColumns) : QStringLiteral("<no row>");
        if (a != b)
            return QStringLiteral("%1: row %2 kept \"%3\", plain \"%4\"").arg(QLatin1String(p.name)).arg(row).arg(a, b);
    }
}

// What differs, one text per kept table; empty when everything equals.
inline QStringList mismatches(QSqlDatabase db)
{
    QStringList out;
    for (const Pair &p : kPairs)
        if (const QString differ = firstDifference(db, p); !differ.isEmpty())
            out << differ;
    if (const QString bands = amountBandsMismatch(db); !bands.isEmpty())
        out << bands;
    return out;
}

}   // namespace KeptTotals

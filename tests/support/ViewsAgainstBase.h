#pragma once
// A statistics view's rows and a statement's totals against aggregates written here
// over the base tables (shdzb z, shdcb c and the basic data), for the tests on small
// books and the benchmark's check on large ones. `base` conditions are written over
// those aliases (w: the customer, y: the handler, p: the product).
#include "Currency.h"
#include "MemTable.h"
#include "TonJiPeiZhi.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

inline Currency curOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    return Currency::fromDouble(v.toDouble()).value();
}

namespace ViewsAgainstBase {

// The grouping of a view over the base tables: the key columns and the label
// and order made of them here.
struct Grouping {
    QString keys;
    std::function<QString(const QVariantList &)> label;
    std::function<QString(const QVariantList &)> order;
};

inline Grouping groupingOf(const TXiaoSouPeiZhi &row)
{
    const QByteArray rq(row.rq);
    auto text = [](const QVariantList &k) { return k.value(0).toString(); };
    if (rq == "ywrq")
        return {QStringLiteral("z.ywrq"), [](const QVariantList &k) { return k[0].toDate().toString(Qt::ISODate); },
                [](const QVariantList &k) { return k[0].toDate().toString(Qt::ISODate); }};
    if (rq == "wldw")
        return {QStringLiteral("z.wldw"), text, text};
    if (rq == "jsr")
        return {QStringLiteral("z.jsr"), text, text};
    if (rq.startsWith("spmc"))
        return {QStringLiteral("c.spmc, c.xhgg"),
                [](const QVariantList &k) { return k[0].toString() + u' ' + k[1].toString(); },
                [](const QVariantList &k) { return k[0].toString() + QChar(0) + k[1].toString(); }};
    if (rq.contains("month"))
        return {QStringLiteral("extract(year from z.ywrq), extract(month from z.ywrq)"),
                [](const QVariantList &k) { return QStringLiteral("%1年%2月").arg(k[0].toInt()).arg(k[1].toInt()); },
                [](const QVariantList &k) {
                    return QStringLiteral("%1-%2").arg(k[0].toInt()).arg(k[1].toInt(), 2, 10, QLatin1Char('0'));
                }};
    return {QStringLiteral("extract(year from z.ywrq)"),
            [](const QVariantList &k) { return QStringLiteral("%1年").arg(k[0].toInt()); },
            [](const QVariantList &k) { return QString::number(k[0].toInt()); }};
}

inline QString rangeOf(const TTonJiTiaoJian &c)
{
    return QStringLiteral("z.yx = 1 and z.ywrq between '%1' and '%2'")
        .arg(c.qiRi.toString(Qt::ISODate), c.zhiRi.toString(Qt::ISODate));
}

// The basic data a condition reads (w, y, p), joined to the notes and lines: joined
// always, they cost three lookups a line on books of millions.
inline QString joinsFor(const QString &where, bool lines)
{
    auto reads = [&](const char *alias) {
        return where.contains(QRegularExpression(QStringLiteral("\\b%1\\.").arg(QLatin1String(alias))));
    };
    QString joins;
    if (reads("w"))
        joins += QStringLiteral(" left join wldwzl w on w.dwmc = z.wldw");
    if (reads("y"))
        joins += QStringLiteral(" left join ygzl y on y.ygxm = z.jsr");
    if (lines && reads("p"))
        joins += QStringLiteral(" left join spzl p on p.spmc = c.spmc and p.xhgg = c.xhgg");
    return joins;
}

// The conditions over the base tables: the range and the panel's condition (base).
inline QString baseWhere(const TTonJiTiaoJian &c, const QString &base)
{
    return rangeOf(c) + (base.isEmpty() ? QString() : QStringLiteral(" and ") + base);
}

// The notes (lines: with their lines) under where, joined to the basic data it reads.
inline QString baseFrom(bool lines, const QString &where)
{
    return (lines ? QStringLiteral(" from shdcb c join shdzb z on z.lsh = c.lsh") : QStringLiteral(" from shdzb z"))
        + joinsFor(where, lines) + QStringLiteral(" where ") + where;
}

// A statement's row count and footer sums over the base tables, then extra columns:
// the line statement's sl and je, the note statement's djje, yhje, bdys, yjje, yf, yjye.
inline QString statementBaseSql(bool lines, const QString &where, const QString &extra = QString())
{
    return (lines ? QStringLiteral("select count(*), sum(c.sl), sum(c.je)")
                  : QStringLiteral("select count(*), sum(z.djje), sum(z.yhje), sum(z.djje - z.yhje), sum(z.yjje), "
                                   "sum(z.yf), sum(z.djje - z.yhje - z.yjje)"))
        + extra + baseFrom(lines, where);
}

// A view's rows over the base tables, grouped by groupingOf's keys.
inline QString viewBaseSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const QString &baseCondition)
{
    const QString keys = groupingOf(row).keys;
    const bool detail = row.family == XiaoSouJiaZu::MinXi;
    const QString sums = detail ? QStringLiteral(", sum(c.sl), sum(c.je)")
                                : QStringLiteral(", sum(z.djje), sum(z.yhje), sum(z.djje - z.yhje), sum(z.yjje), "
                                                 "sum(z.djje - z.yhje - z.yjje), sum(z.yf)");
    return QStringLiteral("select ") + keys + sums + baseFrom(detail, baseWhere(c, baseCondition))
        + QStringLiteral(" group by ") + keys;
}

// A row the view should show, made from a row of viewBaseSql.
struct Row {
    QString order;
    QString label;
    QList<Currency> values;
    bool hasAverage = true;
    Currency average;
};

inline QList<Row> wantedRows(const TXiaoSouPeiZhi &row, const MemTable &base)
{
    const bool detail = row.family == XiaoSouJiaZu::MinXi;
    const Grouping g = groupingOf(row);
    const int keyCount = int(g.keys.count(u',')) + 1;
    QList<Row> want;
    want.reserve(base.rowCount());
    for (int r = 0; r < base.rowCount(); ++r) {
        QVariantList keys;
        for (int i = 0; i < keyCount; ++i)
            keys << base.value(r, i);
        Row w{g.order(keys), g.label(keys), {}, true, Currency()};
        for (int i = keyCount; i < base.columnCount(); ++i)
            w.values << curOf(base.value(r, i));
        if (detail) {
            w.hasAverage = !w.values[0].isZero();
            if (w.hasAverage)
                w.average = Currency::fromDouble(w.values[1].toDouble() / w.values[0].toDouble()).value();
        }
        want << w;
    }
    std::sort(want.begin(), want.end(), [](const Row &a, const Row &b) { return a.order < b.order; });
    return want;
}

// What differs between the view's rows (got) and the rows over the base tables (base,
// from viewBaseSql): the first difference, or empty when all rows equal.
inline QString viewMismatch(const TXiaoSouPeiZhi &row, const MemTable &got, const MemTable &base)
{
    if (got.columnCount() == 0 || base.columnCount() == 0)
        return QStringLiteral("the view or its aggregate could not be read");
    const QList<Row> want = wantedRows(row, base);
    if (got.rowCount() != want.size())
        return QStringLiteral("%1 rows, %2 over the base tables").arg(got.rowCount()).arg(want.size());
    const bool detail = row.family == XiaoSouJiaZu::MinXi;
    const QStringList fields = detail ? QStringList{"zsl", "zje"}
                                      : QStringList{"djze", "yhze", "yinsze", "yisze", "yszye", "yfze"};
    for (int r = 0; r < want.size(); ++r) {
        const QVariant rq = got.value(r, QStringLiteral("rq"));
        const QString label = rq.metaType().id() == QMetaType::QDate ? rq.toDate().toString(Qt::ISODate)
                                                                     : rq.toString();
        if (label != want[r].label)
            return QStringLiteral("row %1: \"%2\", over the base tables \"%3\"").arg(r).arg(label, want[r].label);
        for (int f = 0; f < fields.size(); ++f) {
            const Currency v = curOf(got.value(r, fields[f]));
            if (v != want[r].values[f])
                return QStringLiteral("row %1 (%2) %3: %4, over the base tables %5")
                    .arg(r)
                    .arg(label, fields[f], v.toString(), want[r].values[f].toString());
        }
        if (!detail)
            continue;
        const QVariant pjj = got.value(r, QStringLiteral("pjj"));
        if (pjj.isNull() == want[r].hasAverage)
            return QStringLiteral("row %1 (%2): an average %3").arg(r).arg(label, pjj.isNull() ? "missing" : "given");
        if (want[r].hasAverage && qAbs(curOf(pjj).toDouble() - want[r].average.toDouble()) >= 0.0002)
            return QStringLiteral("row %1 (%2): average %3, over the base tables %4")
                .arg(r)
                .arg(label, curOf(pjj).toString(), want[r].average.toString());
    }
    return QString();
}

// What differs between a statement's totals row (got, from DuiZangHeJiSql) and its
// count and sums over the base tables (base, from statementBaseSql); empty when equal.
inline QString statementTotalsMismatch(const TDuiZangPeiZhi &row, const MemTable &got, const MemTable &base)
{
    if (got.columnCount() == 0 || base.rowCount() != 1)
        return QStringLiteral("the totals or their aggregate could not be read");
    if (got.value(0, QStringLiteral("n")).toInt() != base.value(0, 0).toInt())
        return QStringLiteral("%1 rows, %2 over the base tables")
            .arg(got.value(0, QStringLiteral("n")).toInt())
            .arg(base.value(0, 0).toInt());
    for (int f = 0; f < int(row.sumFields.size()); ++f) {
        const Currency v = curOf(got.value(0, QString::fromLatin1(row.sumFields[f])));
        const Currency w = curOf(base.value(0, f + 1));
        if (v != w)
            return QStringLiteral("%1: %2, over the base tables %3")
                .arg(QLatin1String(row.sumFields[f]), v.toString(), w.toString());
    }
    return QString();
}

}   // namespace ViewsAgainstBase

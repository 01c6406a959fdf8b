#include "SonHuoDanSql.h"

#include "JiBenZiLiaoXinXiSql.h"
#include "JiSuanJinE.h"
#include "SqlPlaceholders.h"
#include "SqlQuote.h"

#include <QHash>

namespace ShdSql {

namespace {

QString money(Currency v, int A)
{
    return JinE::GeShi(v, A);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A cell as the literal of its column's type: texts and dates quoted, numbers parsed
// and written in the C locale (a cell that is no number writes 0).
QString cellLiteral(const TColInfo_kv &c, const QString &cell)
{
    switch (c.Sjlx) {
    case sjlxXs:
    case sjlxZs:
    case sjlxLj: {
        const Currency v = JinE::DuShu(cell);
        if (c.Sjlx == sjlxXs && c.XSWS >= 0)
            return JinE::GeShi(v, c.XSWS);
        // the whole-number text rounds as rounded(0) would, without a step that can overflow
        return c.Sjlx == sjlxXs ? v.toString() : v.toString(0);
    }
    default:
        return QuotedStr(cell);
    }
}

}   // namespace

QString ChangDuJuJue(const TShdZhuBiao &zb, const TShdMingXi &mx)
{
    // The columns of shdzb; the employee, partner and product a save may record hold
    // at least as much (ygxm 50, wldwzl.dwmc 100, lxr 50, lxdz 200).
    const struct {
        const char *caption;
        int maxLength;
        const QString &text;
    } header[] = {
        {"单据编号", 50, zb.djbh},  {"经手人", 50, zb.jsr},    {"客户名称", 100, zb.wldw}, {"订单号", 50, zb.ddh},
        {"收货地址", 200, zb.dfdz}, {"收货人", 50, zb.dflxr},  {"收货电话", 50, zb.dfdh},  {"承运单位", 100, zb.cydw},
        {"承运人", 50, zb.cyr},     {"承运电话", 50, zb.cydh}, {"运单号", 50, zb.ydhm},    {"发票号码", 50, zb.fphm},
        {"备注", 500, zb.bz},
    };
    for (const auto &f : header) {
        const QString refusal = JbzlXxSql::ChangDuJuJue(QString::fromUtf8(f.caption), f.maxLength, f.text);
        if (!refusal.isEmpty())
            return refusal;
    }
    // the text columns of shdcb by field name
    const auto lineLength = [](const QString &field) {
        static const QHash<QString, int> lengths{{QStringLiteral("SPMC"), 100},
                                                 {QStringLiteral("XHGG"), 100},
                                                 {QStringLiteral("DW"), 20},
                                                 {QStringLiteral("BZ"), 500}};
        return lengths.value(field.toUpper());
    };
    for (int r = 0; r < mx.rows.size(); ++r) {
        const QStringList &cells = mx.rows.at(r);
        if (mx.spmcColumn < 0 || cells.value(mx.spmcColumn).isEmpty())
            continue;   // a row without a product name is not written
        for (int c = 0; c < mx.columns.size() && c < cells.size(); ++c) {
            const TColInfo_kv &col = mx.columns.at(c);
            if (col.Sjlx != sjlxWb)
                continue;
            const QString refusal = JbzlXxSql::ChangDuJuJue(col.CxXsm, lineLength(col.DbZdm), cells.at(c));
            if (!refusal.isEmpty())
                return QStringLiteral("第%1行").arg(r + 1) + refusal;
        }
    }
    return QString();
}

QString RiQi(const QDate &d)
{
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

QString MingXiChaRu(const QList<TColInfo_kv> &columns, const QStringList &cells, const QString &lshValue, int xh)
{
    QStringList names;
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) {
        names << columns.at(i).DbZdm;
        values << cellLiteral(columns.at(i), i < cells.size() ? cells.at(i) : QString());
    }
    return QStringLiteral("insert into ") + QLatin1String(CbTable) + QStringLiteral("(lsh, xh, ") + names.join(u',')
        + QStringLiteral(") values (") + lshValue + u',' + QString::number(xh) + u',' + values.join(u',') + u')';
}

QStringList SetSaveSql(bool adding, const TShdZhuBiao &zb, const TShdMingXi &mx, const QString &lsh, const QString &lry,
                       int A)
{
    QStringList out;
    if (adding) {
        const QStringList values{kLshPlaceholder,
                                 kDjbhPlaceholder,
                                 QuotedStr(zb.ddh),
                                 QuotedStr(zb.wldw),
                                 QuotedStr(zb.dflxr),
                                 QuotedStr(zb.dfdh),
                                 QuotedStr(zb.dfdz),
                                 QuotedStr(zb.jsr),
                                 QuotedStr(zb.cydw),
                                 QuotedStr(zb.cyr),
                                 QuotedStr(zb.cydh),
                                 QuotedStr(zb.ydhm),
                                 money(zb.yf, A),
                                 money(zb.djje, A),
                                 money(zb.yjje, A),
                                 money(zb.yhje, A),
                                 QuotedStr(zb.fphm),
                                 QuotedStr(RiQi(zb.ywrq)),
                                 QStringLiteral("current_timestamp"),
                                 QuotedStr(lry),
                                 QuotedStr(zb.bz),
                                 flag(zb.wldwxx),
                                 flag(zb.wlxx),
                                 QStringLiteral("1")};
        out << QStringLiteral("insert into ") + QLatin1String(ZbTable)
                + QStringLiteral("(lsh, djbh, ddh, wldw, dflxr, dfdh, dfdz, jsr, cydw, cyr, cydh, ydhm, yf, djje, "
                                 "yjje, yhje, fphm, ywrq, lrsj, lry, bz, wldwxx, wlxx, yx) values (")
                + values.join(u',') + u')';
    } else {
        const QList<QPair<const char *, QString>> sets{
            {"ddh", QuotedStr(zb.ddh)},         {"wldw", QuotedStr(zb.wldw)}, {"dflxr", QuotedStr(zb.dflxr)},
            {"dfdh", QuotedStr(zb.dfdh)},       {"dfdz", QuotedStr(zb.dfdz)}, {"jsr", QuotedStr(zb.jsr)},
            {"cydw", QuotedStr(zb.cydw)},       {"cyr", QuotedStr(zb.cyr)},   {"cydh", QuotedStr(zb.cydh)},
            {"ydhm", QuotedStr(zb.ydhm)},       {"yf", money(zb.yf, A)},      {"djje", money(zb.djje, A)},
            {"yjje", money(zb.yjje, A)},        {"yhje", money(zb.yhje, A)},  {"fphm", QuotedStr(zb.fphm)},
            {"ywrq", QuotedStr(RiQi(zb.ywrq))}, {"wldwxx", flag(zb.wldwxx)},  {"wlxx", flag(zb.wlxx)}};
        QString sql = QStringLiteral("update ") + QLatin1String(ZbTable) + QStringLiteral(" set  djbh = ")
            + QuotedStr(zb.djbh);
        for (const auto &[column, value] : sets)
            sql += QStringLiteral(", ") + QLatin1String(column) + QStringLiteral(" = ") + value;
        sql += QStringLiteral(", lrsj = current_timestamp, lry = ") + QuotedStr(lry) + QStringLiteral(", bz = ")
            + QuotedStr(zb.bz) + QStringLiteral(" where lsh = ") + QuotedStr(lsh);
        out << sql;
        out << QStringLiteral("delete from ") + QLatin1String(CbTable) + QStringLiteral(" where lsh = ")
                + QuotedStr(lsh);
    }
    const QString lshValue = adding ? kLshPlaceholder : QuotedStr(lsh);
    int xh = 0;
    for (const QStringList &row : mx.rows) {
        if (mx.spmcColumn < 0 || mx.spmcColumn >= row.size() || row.at(mx.spmcColumn).trimmed().isEmpty())
            continue;
        out << MingXiChaRu(mx.columns, row, lshValue, ++xh);
    }
    return out;
}

QString LastPriceSql(const QString &spmc, const QString &xhgg, const QString &wldw)
{
    // shdjg holds each line's price with its note's date, customer and key; the
    // order names every segment of its descending index, so the engine walks the
    // index from the product's newest line and stops at the first: the same few page
    // reads for a product of three lines and one of a hundred thousand.
    QString sql = QStringLiteral("select first 1 dj from shdjg where spmc = ") + QuotedStr(spmc)
        + QStringLiteral(" and xhgg = ") + QuotedStr(xhgg);
    if (wldw.isEmpty())
        return sql + QStringLiteral(" order by spmc desc, xhgg desc, ywrq desc, lsh desc, xh desc");
    return sql + QStringLiteral(" and wldw = ") + QuotedStr(wldw)
        + QStringLiteral(" order by spmc desc, xhgg desc, wldw desc, ywrq desc, lsh desc, xh desc");
}

QString CanKaoJiaSql(const QString &spmc, const QString &xhgg, const QString &wldw)
{
    // The newest business date of the product's lines comes from shdjg's descending
    // index as the last price's does (LastPriceSql); only that day's lines are then
    // sorted by note number and line, so a product of a hundred thousand lines costs
    // what one of three does.
    const auto product = [&](const QString &t) {
        return t + QStringLiteral(".spmc = ") + QuotedStr(spmc) + QStringLiteral(" and ") + t
            + QStringLiteral(".xhgg = ") + QuotedStr(xhgg)
            + (wldw.isEmpty() ? QString() : QStringLiteral(" and ") + t + QStringLiteral(".wldw = ") + QuotedStr(wldw));
    };
    const QString newest = QStringLiteral("(select first 1 k.ywrq from shdjg k where ") + product(QStringLiteral("k"))
        + QStringLiteral(" order by k.spmc desc, k.xhgg desc, ")
        + (wldw.isEmpty() ? QString() : QStringLiteral("k.wldw desc, "))
        + QStringLiteral("k.ywrq desc, k.lsh desc, k.xh desc)");
    return QStringLiteral("select first 1 j.dj from shdjg j join shdzb z on z.lsh = j.lsh where ")
        + product(QStringLiteral("j")) + QStringLiteral(" and j.ywrq is not distinct from ") + newest
        + QStringLiteral(" order by z.djbh desc, j.xh desc");
}

}   // namespace ShdSql

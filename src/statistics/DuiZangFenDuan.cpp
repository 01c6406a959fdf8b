#include "DuiZangFenDuan.h"

#include "SqlQuote.h"

#include <algorithm>
#include <numeric>

namespace TonJi {

namespace {

bool isLines(const TDuiZangPeiZhi &row)
{
    return row.whereStart == WhereKaiTou::RiQiXian;
}

bool hasColumn(const TCols_kv &cols, const char *name)
{
    return std::any_of(cols.ColInfos.begin(), cols.ColInfos.end(), [name](const TColInfo_kv &c) {
        return c.DbZdm.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

// Lines in date order with the notes walked through their index: the engine sorts
// nothing, and a note's lines, which come together in the order they are stored, are
// put in their numbers' order here (they need their key and number for that).
bool notesWalked(const TDuiZangPeiZhi &row, const TCols_kv &cols, DuiZangPiCi order)
{
    return isLines(row) && order == DuiZangPiCi::RiQi && hasColumn(cols, "lsh") && hasColumn(cols, "xh");
}

// The rows of each note (a run of one key) by line number, nulls first as the
// engine sorts them; the part itself when they already are.
MemTable linesByNumber(const MemTable &part)
{
    const int lsh = part.indexOf(QStringLiteral("lsh")), xh = part.indexOf(QStringLiteral("xh"));
    const auto before = [&](int a, int b) {
        const QVariant &x = part.value(a, xh), &y = part.value(b, xh);
        return !y.isNull() && (x.isNull() || x.toLongLong() < y.toLongLong());
    };
    QList<int> order(part.rowCount());
    std::iota(order.begin(), order.end(), 0);
    bool moved = false;
    for (int from = 0; from < part.rowCount();) {
        int to = from + 1;
        while (to < part.rowCount() && part.value(to, lsh) == part.value(from, lsh))
            ++to;
        if (!std::is_sorted(order.begin() + from, order.begin() + to, before)) {
            std::stable_sort(order.begin() + from, order.begin() + to, before);
            moved = true;
        }
        from = to;
    }
    if (!moved)
        return part;
    MemTable sorted;
    for (const MemColumn &c : part.columns())
        sorted.addColumn(c.name, c.type, c.size, c.decimals);
    sorted.reserveRows(part.rowCount());
    for (int r : order) {
        const QVariant *cells = part.rowCells(r);
        sorted.appendRawRowCopy(QList<QVariant>(cells, cells + part.columnCount()));
    }
    return sorted;
}

}   // namespace

QString DuiZangDuanSql(const TDuiZangPeiZhi &row, const TCols_kv &cols, DuiZangPiCi order, const TTonJiTiaoJian &c,
                       const QString &afterLsh, const QString &toLsh)
{
    QString sql = SqlTiaoJian(c, row.whereStart);
    const bool down = order == DuiZangPiCi::LshJiang;
    if (!afterLsh.isEmpty())
        sql += QStringLiteral(" and lsh ") + (down ? u'<' : u'>') + u' ' + QuotedStr(afterLsh);
    if (!toLsh.isEmpty())
        sql += QStringLiteral(" and lsh ") + (down ? QStringLiteral(">=") : QStringLiteral("<=")) + u' '
            + QuotedStr(toLsh);
    const QString orderBy = notesWalked(row, cols, order) ? QStringLiteral(" order by ywrq asc, lsh asc")
        : order == DuiZangPiCi::RiQi                      ? QString::fromLatin1(row.moRenPaiXu)
                                     : cols.GetOrderBy() + (isLines(row) ? QStringLiteral(", xh asc") : QString());
    // the lines with their notes leading (shdmxtj, the same columns): a part's notes
    // come through the date or key index and their lines through the note's key
    const QString view = isLines(row) ? QStringLiteral("shdmxtj") : QString::fromLatin1(row.stName);
    return cols.GetSql() + QStringLiteral(" from ") + view + u' ' + sql + orderBy;
}

FenDuanJieGuo DuiZangQuanBu(const TDuiZangPeiZhi &row, const TCols_kv &cols, DuiZangPiCi order, const TTonJiTiaoJian &c,
                            int notes, const DuQuFn &read, const NaQuFn &take)
{
    const int n = qMax(1, notes);
    TTonJiTiaoJian part = c;   // in date order: the days not read yet
    QString lastLsh;           // by serial key: the last note read
    for (;;) {
        if (order == DuiZangPiCi::RiQi && part.qiRi > c.zhiRi)
            return FenDuanJieGuo::Done;
        MemTable end;
        if (!read(DuiZangJianSql(row, order, part, QDate(), lastLsh, n, true), end))
            return FenDuanJieGuo::Failed;
        const bool last = end.rowCount() == 0;
        QString sql;
        if (order == DuiZangPiCi::RiQi) {
            TTonJiTiaoJian days = part;
            if (!last)
                days.zhiRi = end.value(0, 1).toDate();
            sql = DuiZangDuanSql(row, cols, order, days, QString(), QString());
            part.qiRi = days.zhiRi.addDays(1);
        } else {
            const QString to = last ? QString() : end.value(0, 0).toString();
            sql = DuiZangDuanSql(row, cols, order, c, lastLsh, to);
            lastLsh = to;
        }
        MemTable rows;
        if (!read(sql, rows))
            return FenDuanJieGuo::Failed;
        if (rows.rowCount() > 0 && !take(notesWalked(row, cols, order) ? linesByNumber(rows) : rows))
            return FenDuanJieGuo::Stopped;
        if (last)
            return FenDuanJieGuo::Done;
    }
}

}   // namespace TonJi

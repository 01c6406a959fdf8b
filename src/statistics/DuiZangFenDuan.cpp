#include "DuiZangFenDuan.h"

#include "SqlQuote.h"

namespace TonJi {

namespace {

bool isLines(const TDuiZangPeiZhi &row)
{
    return row.whereStart == WhereKaiTou::RiQiXian;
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
    const QString orderBy = order == DuiZangPiCi::RiQi
        ? QString::fromLatin1(row.moRenPaiXu)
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
        if (rows.rowCount() > 0 && !take(rows))
            return FenDuanJieGuo::Stopped;
        if (last)
            return FenDuanJieGuo::Done;
    }
}

}   // namespace TonJi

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

DuiZangFenDuanDu::DuiZangFenDuanDu(const TDuiZangPeiZhi &row, const TCols_kv &cols, DuiZangPiCi order,
                                   const TTonJiTiaoJian &c, int notes, DuQuFn read)
    : m_row(row), m_cols(cols), m_order(order), m_c(c), m_notes(qMax(1, notes)), m_read(std::move(read)), m_part(c)
{}

void DuiZangFenDuanDu::restart()
{
    m_part = m_c;
    m_lastLsh.clear();
    m_end = false;
}

DuiZangFenDuanDu::Step DuiZangFenDuanDu::next(MemTable &part)
{
    for (;;) {
        if (m_end || (m_order == DuiZangPiCi::RiQi && m_part.qiRi > m_c.zhiRi))
            return Step::End;
        MemTable end;
        if (!m_read(DuiZangJianSql(m_row, m_order, m_part, QDate(), m_lastLsh, m_notes, true), end))
            return Step::Failed;
        m_end = end.rowCount() == 0;
        QString sql;
        if (m_order == DuiZangPiCi::RiQi) {
            TTonJiTiaoJian days = m_part;
            if (!m_end)
                days.zhiRi = end.value(0, 1).toDate();
            sql = DuiZangDuanSql(m_row, m_cols, m_order, days, QString(), QString());
            m_part.qiRi = days.zhiRi.addDays(1);
        } else {
            const QString to = m_end ? QString() : end.value(0, 0).toString();
            sql = DuiZangDuanSql(m_row, m_cols, m_order, m_c, m_lastLsh, to);
            m_lastLsh = to;
        }
        MemTable rows;
        if (!m_read(sql, rows))
            return Step::Failed;
        if (rows.rowCount() > 0) {
            part = notesWalked(m_row, m_cols, m_order) ? linesByNumber(rows) : rows;
            return Step::Part;
        }
    }
}

FenDuanJieGuo DuiZangQuanBu(const TDuiZangPeiZhi &row, const TCols_kv &cols, DuiZangPiCi order, const TTonJiTiaoJian &c,
                            int notes, const DuQuFn &read, const NaQuFn &take)
{
    DuiZangFenDuanDu parts(row, cols, order, c, notes, read);
    MemTable part;
    for (;;) {
        switch (parts.next(part)) {
        case DuiZangFenDuanDu::Step::End:
            return FenDuanJieGuo::Done;
        case DuiZangFenDuanDu::Step::Failed:
            return FenDuanJieGuo::Failed;
        case DuiZangFenDuanDu::Step::Part:
            if (!take(part))
                return FenDuanJieGuo::Stopped;
        }
    }
}

}   // namespace TonJi

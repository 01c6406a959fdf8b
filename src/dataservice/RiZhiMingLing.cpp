#include "RiZhiMingLing.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace {
struct Registry {
    QMutex lock;
    QHash<QString, TRiZhiDuFa> byTable;
};

Registry &registry()
{
    static Registry r;
    return r;
}

TRiZhiDuFa duFaOf(const QString &table)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    return r.byTable.value(table.toLower());
}
}   // namespace

TRiZhiDuFa JiLuDuFa(const QString &view, const std::function<QString(const QString &key)> &rowSql,
                    const TCommandInfo &many)
{
    TRiZhiDuFa duFa;
    duFa.one = [view, rowSql](const TRiZhiHang &row) -> std::optional<TRiZhiMingLing> {
        TRiZhiMingLing ml;
        ml.cmd.Par1 = view;
        if (row.op == u'D') {
            ml.cmd.MessageID = Cmd::JiLuSanCu;
            ml.cmd.Par2 = row.key;
            return ml;
        }
        ml.cmd.MessageID = row.op == u'I' ? Cmd::JiLuTianJia : Cmd::JiLuXiuGai;
        ml.syncSqls << rowSql(row.key);
        return ml;
    };
    duFa.many = [many] { return many; };
    return duFa;
}

void SetRiZhiFanYi(const QString &table, const TRiZhiDuFa &duFa)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    if (duFa.one)
        r.byTable.insert(table.toLower(), duFa);
    else
        r.byTable.remove(table.toLower());
}

QList<TRiZhiMingLing> RiZhiFanYi(const QList<TRiZhiHang> &rows)
{
    const QList<TRiZhiHang> folded = HeBingRiZhi(rows);
    QHash<QString, int> perTable;
    for (const TRiZhiHang &r : folded)
        ++perTable[r.tbl.toLower()];
    QList<TRiZhiMingLing> out;
    QSet<QString> wholeTableSent;
    for (const TRiZhiHang &r : folded) {
        const QString table = r.tbl.toLower();
        const TRiZhiDuFa duFa = duFaOf(table);
        if (!duFa.one)
            continue;
        if (duFa.many && perTable.value(table) > ManyRiZhiRows) {
            if (!wholeTableSent.contains(table))
                out << TRiZhiMingLing{duFa.many(), {}};
            wholeTableSent.insert(table);
            continue;
        }
        if (std::optional<TRiZhiMingLing> ml = duFa.one(r))
            out << *ml;
    }
    return out;
}

QList<TCommandInfo> RiZhiChongDu()
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    QList<TCommandInfo> out;
    for (const TRiZhiDuFa &duFa : std::as_const(r.byTable))
        if (duFa.many)
            out << duFa.many();
    return out;
}

QList<TRiZhiHang> HeBingRiZhi(const QList<TRiZhiHang> &rows)
{
    QList<TRiZhiHang> out;   // the last row of each key
    QList<QChar> firstOp;    // the kind of its first row
    QHash<QString, qsizetype> at;
    for (const TRiZhiHang &r : rows) {
        const QString k = r.tbl.toLower() + QChar(0) + r.key;
        const auto found = at.constFind(k);
        if (found == at.constEnd()) {
            at.insert(k, out.size());
            out << r;
            firstOp << r.op;
        } else {
            out[*found] = r;
        }
    }
    QList<TRiZhiHang> told;
    for (qsizetype i = 0; i < out.size(); ++i) {
        TRiZhiHang r = out.at(i);
        const bool existedBefore = firstOp.at(i) != u'I';
        const bool existsNow = r.op != u'D';
        if (!existedBefore && !existsNow)
            continue;   // made and deleted again: nothing to tell
        r.op = !existedBefore ? u'I' : existsNow ? u'U' : u'D';
        told << r;
    }
    return told;
}

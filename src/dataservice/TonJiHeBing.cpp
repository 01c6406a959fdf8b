#include "TonJiHeBing.h"

#include "FbConnection.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace TonJiHeBing {

namespace {

struct Fold {
    const char *table;
    const char *procedure;
    const char *changeIndex;   // the index on hb the procedure walks
    bool statistics;           // totals of the statistics views (not the note list's counts)
};
// The product totals first: the product view sums their change rows.
constexpr Fold kFolds[] = {
    {"shdtjsp", "shdtjsp_hb_pian", "ix_shdtjsp_hb", true},  {"shdtjxh", "shdtjxh_hb_pian", "ix_shdtjxh_hb", true},
    {"shdtjlb", "shdtjlb_hb_pian", "ix_shdtjlb_hb", true},  {"shdtjkh", "shdtjkh_hb_pian", "ix_shdtjkh_hb", true},
    {"shdtjrq", "shdtjrq_hb_pian", "ix_shdtjrq_hb", true},  {"shdtjjs", "shdtjjs_hb_pian", "ix_shdtjjs_hb", true},
    {"shdzbjs", "shdzbjs_hb_pian", "ix_shdzbjs_hb", false}, {"shdzbje", "shdzbje_hb_pian", "ix_shdzbje_hb", false}};

// One table's part of the slice: folded rows, or -1 with *error set.
int foldOne(QSqlDatabase db, const char *procedure, int rows, int ms, bool *more, QString *error)
{
    QSqlQuery q(db);
    // a refused prepare (no right to run the fold) must say so, not fail later as a
    // parameter mismatch with no text
    if (!q.prepare(QStringLiteral("execute procedure %1(?, ?)").arg(QLatin1String(procedure)))) {
        *error = sqlErrorText(q.lastError());
        return -1;
    }
    q.addBindValue(rows > 0 ? QVariant(rows) : QVariant(QMetaType::fromType<int>()));
    q.addBindValue(ms > 0 ? QVariant(ms) : QVariant(QMetaType::fromType<int>()));
    if (!q.exec() || !q.next()) {
        *error = sqlErrorText(q.lastError());
        return -1;
    }
    if (q.value(1).toInt() != 0)
        *more = true;
    return q.value(0).toInt();
}

}   // namespace

int YiPian(QSqlDatabase db, int rows, int ms, QString *error, bool *more, qint64 *foldMs)
{
    if (!db.transaction()) {
        *error = sqlErrorText(db.lastError());
        return -1;
    }
    int folded = 0;
    bool left = false;
    QElapsedTimer clock;
    clock.start();
    for (const Fold &f : kFolds) {
        const qint64 spent = clock.elapsed();
        const bool outOfRows = rows > 0 && folded >= rows;
        const bool outOfTime = ms > 0 && folded > 0 && spent >= ms;
        if (outOfRows || outOfTime) {
            // the tables not reached wait for the next slice
            left = true;
            break;
        }
        const int n = foldOne(db, f.procedure, rows > 0 ? rows - folded : 0,
                              ms > 0 ? int(qMax<qint64>(1, ms - spent)) : 0, &left, error);
        if (n < 0) {
            folded = -1;
            break;
        }
        folded += n;
        // a table that stopped at a bound ends the slice (the engine's clock and this
        // one need not agree on when the time is up); the next tables wait for a slice
        // that finds it empty
        if (left)
            break;
    }
    if (foldMs)
        *foldMs = clock.elapsed();
    if (more)
        *more = left;
    if (folded >= 0 && db.commit())
        return folded;
    if (folded >= 0)
        *error = sqlErrorText(db.lastError());
    db.rollback();
    return -1;
}

bool SaoChu(QSqlDatabase db, QString *error)
{
    // Each table in a short transaction of its own; the walk stops at the first change
    // row still waiting.
    for (const Fold &f : kFolds) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString sql = QStringLiteral("select first 1 hb from %1 where hb = 0 plan (%1 order %2) order by hb")
                                .arg(QLatin1String(f.table), QLatin1String(f.changeIndex));
        if (!q.exec(sql)) {
            *error = sqlErrorText(q.lastError());
            return false;
        }
        while (q.next()) {
        }
    }
    return true;
}

void PianChiCun::record(int folded, qint64 wallMs, bool more)
{
    if (folded <= 0 || (!more && wallMs <= TargetMs))
        return;
    const qint64 pace = qint64(folded) * TargetMs / qMax<qint64>(1, wallMs);
    m_rows = int(qBound(qint64(qMax(1, m_rows / 4)), pace, qint64(qMin(SliceRows, m_rows + m_rows / 2 + 1))));
}

bool DuHeBingBiao(const QString &sql)
{
    for (const Fold &f : kFolds)
        if (sql.contains(QLatin1String(f.table), Qt::CaseInsensitive))
            return true;
    return false;
}

bool DuTonJiBiao(const QString &sql)
{
    for (const Fold &f : kFolds)
        if (f.statistics && sql.contains(QLatin1String(f.table), Qt::CaseInsensitive))
            return true;
    return false;
}

}   // namespace TonJiHeBing

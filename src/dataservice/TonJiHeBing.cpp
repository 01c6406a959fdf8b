#include "TonJiHeBing.h"

#include "FbConnection.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace TonJiHeBing {

namespace {

struct Fold {
    const char *table;
    const char *procedure;
};
// The product totals first: the product view's reads fold a slice themselves.
constexpr Fold kFolds[] = {{"shdtjsp", "shdtjsp_hb_pian"},
                           {"shdtjkh", "shdtjkh_hb_pian"},
                           {"shdzbjs", "shdzbjs_hb_pian"},
                           {"shdzbje", "shdzbje_hb_pian"}};

// One table's part of the slice: folded rows, or -1 with *error set.
int foldOne(QSqlDatabase db, const char *procedure, int rows, int ms, bool *more, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("execute procedure %1(?, ?)").arg(QLatin1String(procedure)));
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

bool DuHeBingBiao(const QString &sql)
{
    for (const Fold &f : kFolds)
        if (sql.contains(QLatin1String(f.table), Qt::CaseInsensitive))
            return true;
    return false;
}

}   // namespace TonJiHeBing

#include "TonJiHeBing.h"

#include "FbConnection.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>

namespace TonJiHeBing {

int YiPian(QSqlDatabase db, int rows, QString *error, qint64 *foldMs)
{
    if (!db.transaction()) {
        *error = sqlErrorText(db.lastError());
        return -1;
    }
    int folded = -1;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("execute procedure shdtjsp_hb_pian(?)"));
        q.addBindValue(rows);
        QElapsedTimer clock;
        clock.start();
        if (q.exec() && q.next())
            folded = q.value(0).toInt();
        else
            *error = sqlErrorText(q.lastError());
        if (foldMs)
            *foldMs = clock.elapsed();
    }
    if (folded >= 0 && db.commit())
        return folded;
    if (folded >= 0)
        *error = sqlErrorText(db.lastError());
    db.rollback();
    return -1;
}

int XiaYiPian(int rows, qint64 elapsedMs)
{
    if (elapsedMs > TargetMs + TargetMs / 2)
        return std::max(MinRows, rows / 2);
    if (elapsedMs < TargetMs / 2)
        return std::min(MaxRows, rows * 2);
    return rows;
}

}   // namespace TonJiHeBing

#include "TonJiHeBing.h"

#include "FbConnection.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace TonJiHeBing {

int YiPian(QSqlDatabase db, int rows, int ms, QString *error, bool *more, qint64 *foldMs)
{
    if (!db.transaction()) {
        *error = sqlErrorText(db.lastError());
        return -1;
    }
    int folded = -1;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("execute procedure shdtjsp_hb_pian(?, ?)"));
        q.addBindValue(rows);
        q.addBindValue(ms > 0 ? QVariant(ms) : QVariant(QMetaType::fromType<int>()));
        QElapsedTimer clock;
        clock.start();
        if (q.exec() && q.next()) {
            folded = q.value(0).toInt();
            if (more)
                *more = q.value(1).toInt() != 0;
        } else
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

}   // namespace TonJiHeBing

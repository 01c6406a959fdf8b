#include "FbPlan.h"

#include "FbConnection.h"

#include <QSqlQuery>
#include <QSqlResult>

#include <ibase.h>
#include <vector>

QString StatementPlan(QSqlDatabase db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *error = sqlErrorText(q.lastError());
        return {};
    }
    // the driver's statement handle (QIBASE hands it out as a copy of the handle)
    const QVariant handle = q.result()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_stmt_handle))) {
        *error = QStringLiteral("the driver gives no statement handle");
        return {};
    }
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle *>(handle.constData());
    const char items[] = {isc_info_sql_get_plan};
    for (short size = 4096;; size = short(size * 2)) {
        std::vector<char> buffer(size_t(size), 0);
        ISC_STATUS_ARRAY status;
        if (isc_dsql_sql_info(status, &stmt, sizeof(items), items, size, buffer.data())) {
            char text[512];
            const ISC_STATUS *s = status;
            while (fb_interpret(text, sizeof(text), &s))
                *error += QString::fromUtf8(text) + u' ';
            return {};
        }
        if (buffer[0] == isc_info_truncated && size < 16384)
            continue;
        if (buffer[0] != isc_info_sql_get_plan) {
            *error = QStringLiteral("the engine gives no plan");
            return {};
        }
        const int length = int(isc_vax_integer(buffer.data() + 1, 2));
        return QString::fromUtf8(buffer.data() + 3, qMin(length, size - 3)).trimmed();
    }
}

#include "SuoYinTongJi.h"

#include "FbConnection.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSqlQuery>

#include <cstdlib>

namespace SuoYinTongJi {

bool GuoShi(std::optional<qint64> then, qint64 now, bool unmeasured)
{
    if (!then || (unmeasured && now > 0))
        return now > 0;
    return std::llabs(now - *then) >= std::max(MinChange, *then / 5);
}

namespace {

// An identifier as the engine stores it (upper case, no quotes needed) quoted for a
// statement: the names come from the system tables, not from a user.
QString quotedName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

struct Indexes {
    QStringList names;
    bool unmeasured = false;   // one has selectivity 0
};

// The user tables (no views, no system tables) with their active indexes.
bool indexesByTable(QSqlDatabase db, QMap<QString, Indexes> *out, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select trim(i.rdb$relation_name), trim(i.rdb$index_name), "
                               "coalesce(i.rdb$statistics, 0) from rdb$indices i "
                               "join rdb$relations r on r.rdb$relation_name = i.rdb$relation_name "
                               "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null "
                               "and coalesce(i.rdb$index_inactive, 0) = 0 order by 1, 2"))) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    while (q.next()) {
        Indexes &table = (*out)[q.value(0).toString()];
        table.names.append(q.value(1).toString());
        table.unmeasured = table.unmeasured || q.value(2).toDouble() == 0;
    }
    return true;
}

bool remembered(QSqlDatabase db, QMap<QString, qint64> *out, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select bm, hs from sytj"))) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    while (q.next())
        out->insert(q.value(0).toString(), q.value(1).toLongLong());
    return true;
}

bool run(QSqlDatabase db, const QString &sql, QString *error, QSqlQuery *result = nullptr)
{
    QSqlQuery own(db);
    QSqlQuery &q = result ? *result : own;
    q.setForwardOnly(true);
    if (q.exec(sql))
        return true;
    *error = sqlErrorText(q.lastError()) + QStringLiteral(" ML:") + sql;
    return false;
}

// Measures the indexes of one table and remembers its rows, committed together.
bool measure(QSqlDatabase db, const QString &table, const QStringList &indexes, qint64 rows, QString *error)
{
    if (!db.transaction()) {
        *error = sqlErrorText(db.lastError());
        return false;
    }
    bool ok = true;
    for (const QString &index : indexes)
        ok = ok && run(db, QStringLiteral("set statistics index ") + quotedName(index), error);
    if (ok) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update or insert into sytj (bm, hs, sj) values (?, ?, current_timestamp) "
                                 "matching (bm)"));
        q.addBindValue(table);
        q.addBindValue(rows);
        ok = q.exec();
        if (!ok)
            *error = sqlErrorText(q.lastError());
    }
    if (ok && db.commit())
        return true;
    if (ok)
        *error = sqlErrorText(db.lastError());
    db.rollback();
    return false;
}

}   // namespace

BaoGao GengXin(QSqlDatabase db, qint64 budgetMs, const std::atomic<bool> *stop)
{
    BaoGao report;
    QElapsedTimer clock;
    clock.start();
    QMap<QString, Indexes> tables;
    QMap<QString, qint64> then;
    if (!indexesByTable(db, &tables, &report.error) || !remembered(db, &then, &report.error)) {
        report.complete = false;
        return report;
    }
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        if ((stop && *stop) || clock.elapsed() > budgetMs) {
            report.complete = false;
            return report;
        }
        QSqlQuery count(db);
        if (!run(db, QStringLiteral("select count(*) from ") + quotedName(it.key()), &report.error, &count)
            || !count.next()) {
            report.complete = false;
            return report;
        }
        const qint64 now = count.value(0).toLongLong();
        count.finish();
        ++report.tables;
        const auto known = then.constFind(it.key());
        if (!GuoShi(known == then.cend() ? std::nullopt : std::optional<qint64>(*known), now, it->unmeasured))
            continue;
        if (!measure(db, it.key(), it->names, now, &report.error)) {
            report.complete = false;
            return report;
        }
        report.measured.append(it.key());
    }
    return report;
}

}   // namespace SuoYinTongJi

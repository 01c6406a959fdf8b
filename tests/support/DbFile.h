#pragma once
// One statement on a database file through a connection of its own, for tests that
// prepare or inspect a database the program under test does not hold open.
#include "FbConnection.h"

#include <QSqlQuery>
#include <QString>

inline bool execOnDbFile(const QString &dbFile, const QString &sql)
{
    FbConnection con;
    if (!con.open(dbFile))
        return false;
    QSqlQuery q(con.database());
    return q.exec(sql);
}

#pragma once
// The plan the engine chooses for a statement, read through the connection the
// program uses (prepared, not run), as isql prints it with SET PLAN ON: "PLAN ...",
// one line per plan (a view's subqueries first, the statement's own last).
#include <QSqlDatabase>
#include <QString>

QString StatementPlan(QSqlDatabase db, const QString &sql, QString *error);

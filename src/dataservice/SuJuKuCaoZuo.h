#pragma once
// Database routines below the data service: numbering rules and the login check.
#include "BianHaoGuiZe.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Reads the rule of a view from bhgz; no row (or several) gives the default rule.
// A failed query is logged (201003162138) and gives false.
bool GetBianHaoGuiZe(QSqlDatabase &con, const QString &viewName, TBianHaoGuiZeInfo &rule);
// The next number for today (by the clock seam); empty when a lookup failed (logged, 20100316).
void GetNewBianHao(QSqlDatabase &con, const TBianHaoGuiZeInfo &rule, const QString &viewName, QString &number);

// Login check: the operator (variant form of TUser; name and digest used) must exist
// exactly once with kdl = 1 and its stored digest (empty or null = empty password)
// must match. On success the variant form receives ID, Name, Pass and QuanXian.
// Messages: "此用户不存在！", "用户密码错误！", "用户验证失败！" (query failed, logged 201101241450).
bool YongHuYanZen(QSqlDatabase &con, QVariant &userOle, QString &message);

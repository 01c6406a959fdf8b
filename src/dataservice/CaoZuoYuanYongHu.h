#pragma once
// The database users of operators in the networked edition: each operator of an
// account set logs in to the server as a user of their own, with their own password
// (SRP). Here: the user's name, the password the server keeps, and the statements
// that make, change and remove a user together with the role and grants its
// permission text calls for. Operator management runs them beside the employee row,
// in one transaction (TDm1::dmCaoZuoYuanYongHu).
#include "SchemaUpgrade.h"

#include <QString>
#include <QStringList>

namespace CaoZuoYuanYongHu {

// "S_" and the first 24 hex digits (upper case, as the server keeps a name) of the
// MD5 of "<account-set folder>/<employee id>": the same person in two account sets
// has two users, and renaming the employee never renames the user.
QString YongHuMin(const QString &ztDir, const QString &employeeId);
// Whether a text is such a name (nothing else goes into the statements unquoted).
bool ShiYongHuMin(const QString &user);

// The password the server keeps for a typed one. The server refuses an empty
// password, and an operator's password is empty until set ("默认密码为空"): that one
// stands as a fixed text.
QString FuWuQiMiMa(const QString &password);
inline const QString KongMiMa = QStringLiteral("shdgl-empty-password");

QString ChuangJian(const QString &user, const QString &password);
QString ShanChu(const QString &user);
QString XiuGaiMiMa(const QString &user, const QString &password);
// One's own password, which any user may change.
QString XiuGaiZiJiMiMa(const QString &password);

// What an operator's permission text gives their user in the account set's data.mdb
// (with the server's user administration) or dymb.mdb: the operator role, the
// statistics objects while "生成对账单" or "销售情况统计" is held, the template
// changes while "打印模板管理" is, and the administration of users and grants while
// "操作员管理" is. Granting what is held and revoking what is not, so the same
// statements bring any earlier state up to the text.
QStringList ShouQuan(SchemaKind kind, const QString &user, const QString &qx);
// Every grant of one database to the user taken back, whoever made it (run by the
// administrator); the user and its place on the server stay as they are.
QString CheHuiQuanBu(const QString &user);

// The objects only the statistics permissions read (schema/data: shd_tongji_dx).
const QStringList &TongJiDuiXiang();

}   // namespace CaoZuoYuanYongHu

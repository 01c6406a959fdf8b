#pragma once
// The statements of the operator dialogs. Names go in quoted; the digest of a
// password is made here so no window forgets to hash.
#include "RiZhiMingLing.h"

#include <QString>
#include <QStringList>

namespace CaoZuoYuanSql {
QString LieBiao();                                      // the operators, by name
QString TianJia(const QString &ygxm);                   // make an employee an operator
QString TianJiaTonBu(const QString &ygxm);              // what the 1139 command carries
QString SanCu(const QString &ygxm);                     // the employee stays, without login
QString MiMa(const QString &ygxm, const QString &password);
QString QuanXian(const QString &ygxm, const QString &qx);
QString DuQu(const QString &ygxm);                      // one operator, for the editor

// The networked edition: each step on an operator is also a step on their database
// user (CaoZuoYuanYongHu.h), in the same transaction as the employee row; the
// statements on data.mdb, and the grants in the template database dymb.mdb.
struct YongHuBuZhou {
    QStringList data;
    QStringList dymb;
};
QString YuanGong(const QString &id);   // id, ygxm, qx and database user of an employee
QString YongHu(const QString &ygxm);   // the same of an operator, by name
// A new operator's user, with the empty password (the row's digest goes with it) and
// the grants of the permission text the row holds.
YongHuBuZhou TianJiaYongHu(const QString &ztDir, const QString &id, const QString &qx);
YongHuBuZhou SanCuYongHu(const QString &ygxm, const QString &user);
YongHuBuZhou MiMaYongHu(const QString &ygxm, const QString &user, const QString &password);
YongHuBuZhou QuanXianYongHu(const QString &ygxm, const QString &user, const QString &qx);
// An operator's user with a password of its own, made by the administrator: a new
// account set's operators, and a restored one's that have no user of its folder.
QStringList ShouCiYongHu(const QString &ztDir, const QString &id, const QString &ygxm, const QString &qx,
                         const QString &password);
// The rows of ygdbyh of employees who are no operators (restored books may hold such
// rows naming another account set's users, which deleting this one would drop).
QString WuZhuYongHu();
// One's own password: the row and the server's, on the operator's own attachment.
QStringList ZiJiMiMa(const QString &ygxm, const QString &password);

// The journal's operator rows (table RiZhiBiao, keyed by the name): a name that became
// an operator's is 1139 with the row 1139 carries here, one that stopped being one 1141.
inline const QString RiZhiBiao = QStringLiteral("czy");
TRiZhiDuFa RiZhiDuFa();
}

// Error numbers the operator dialogs log under.
namespace CaoZuoYuanErr {
inline constexpr qint64 TianJia = 201102181442;
inline constexpr qint64 SanCuHuoMiMa = 201005120737;
}

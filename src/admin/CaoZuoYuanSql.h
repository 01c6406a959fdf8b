#pragma once
// The statements of the operator dialogs. Names go in quoted; the digest of a
// password is made here so no window forgets to hash.
#include <QString>

namespace CaoZuoYuanSql {
QString LieBiao();                                      // the operators, by name
QString TianJia(const QString &ygxm);                   // make an employee an operator
QString TianJiaTonBu(const QString &ygxm);              // what the 1139 command carries
QString SanCu(const QString &ygxm);                     // the employee stays, without login
QString MiMa(const QString &ygxm, const QString &password);
QString QuanXian(const QString &ygxm, const QString &qx);
QString DuQu(const QString &ygxm);                      // one operator, for the editor
}

// Error numbers the operator dialogs log under.
namespace CaoZuoYuanErr {
inline constexpr qint64 TianJia = 201102181442;
inline constexpr qint64 SanCuHuoMiMa = 201005120737;
}

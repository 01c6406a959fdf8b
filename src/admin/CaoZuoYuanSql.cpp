#include "CaoZuoYuanSql.h"

#include "Md5Routines.h"
#include "SqlQuote.h"

namespace CaoZuoYuanSql {

QString LieBiao()
{
    return QStringLiteral("select ygxm from ygzl where kdl = 1 order by ygxm asc");
}

QString TianJia(const QString &ygxm)
{
    return QStringLiteral("Update ygzl set kdl = 1 where ygxm = ") + QuotedStr(ygxm);
}

QString TianJiaTonBu(const QString &ygxm)
{
    return QStringLiteral("select ygxm, mm, qx from ygzl where ygxm = ") + QuotedStr(ygxm);
}

QString SanCu(const QString &ygxm)
{
    return QStringLiteral("Update ygzl set kdl = 0 where ygxm = ") + QuotedStr(ygxm);
}

QString MiMa(const QString &ygxm, const QString &password)
{
    return QStringLiteral("update ygzl set mm = ") + QuotedStr(StrToMd5(password)) + QStringLiteral(" where ygxm = ")
        + QuotedStr(ygxm);
}

QString QuanXian(const QString &ygxm, const QString &qx)
{
    return QStringLiteral("update ygzl set qx = ") + QuotedStr(qx) + QStringLiteral(" where ygxm = ") + QuotedStr(ygxm);
}

QString DuQu(const QString &ygxm)
{
    return QStringLiteral("select * from ygzl where kdl = 1 and ygxm = ") + QuotedStr(ygxm);
}

}   // namespace CaoZuoYuanSql

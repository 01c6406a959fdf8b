#include "SuJuKuCaoZuo.h"

#include "AppInfo.h"
#include "Clock.h"
#include "KvClasses.h"
#include "Md5Routines.h"
#include "My_DlgBox.h"
#include "SqlQuote.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
constexpr qint64 kErrRule = 201003162138;
constexpr qint64 kErrNumber = 20100316;
constexpr qint64 kErrLogin = 201101241450;
} // namespace

bool GetBianHaoGuiZe(QSqlDatabase &con, const QString &viewName, TBianHaoGuiZeInfo &rule)
{
    const QString sql = QStringLiteral("select * from bhgz where stm = ") + QuotedStr(viewName);
    QSqlQuery q(con);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        LogError(q.lastError().text(), AppInfo.LogFile, kErrRule);
        return false;
    }
    int rows = 0;
    QString stm, qz, bhw;
    while (q.next()) {
        if (++rows == 1) {
            stm = q.value(QStringLiteral("stm")).toString();
            qz = q.value(QStringLiteral("qz")).toString();
            bhw = q.value(QStringLiteral("bhw")).toString();
        }
    }
    rule = rows == 1 ? DecodeBianHaoGuiZe(stm, qz, bhw) : DefaultBianHaoGuiZe(viewName);
    return true;
}

void GetNewBianHao(QSqlDatabase &con, const TBianHaoGuiZeInfo &rule, const QString &viewName, QString &number)
{
    number.clear();
    const QString head = BianHaoHead(rule, Now().date());
    QSqlQuery q(con);
    q.setForwardOnly(true);
    const QString latestSql = LatestBianHaoSql(viewName, head, rule.Sun);
    if (!q.exec(latestSql)) {
        LogError(q.lastError().text() + QStringLiteral(" sql:") + latestSql, AppInfo.LogFile, kErrNumber);
        return;
    }
    QString latest;
    if (q.next())
        latest = q.value(0).toString();
    q.finish();

    QStringList longer;
    const qint64 serial = latest.isEmpty() ? 1 : BianHaoSerial(latest, head) + 1;
    if (QString::number(serial).size() > rule.Sun) {
        const QString longerSql = LongerBianHaoSql(viewName, head, rule.Sun);
        if (!q.exec(longerSql)) {
            LogError(q.lastError().text() + QStringLiteral(" sql:") + longerSql, AppInfo.LogFile, kErrNumber);
            return;
        }
        while (q.next())
            longer << q.value(0).toString();
    }
    number = NextBianHao(head, rule.Sun, latest, longer);
}

bool YongHuYanZen(QSqlDatabase &con, QVariant &userOle, QString &message)
{
    TUser user;
    user.FromOle(userOle);
    const QString sql = QStringLiteral("select ID, ygxm, mm, Qx from ygzl where kdl = 1 and ygxm = ")
        + QuotedStr(user.Name);
    QSqlQuery q(con);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        message = QStringLiteral("用户验证失败！");
        LogError(q.lastError().text() + QStringLiteral(" Sql:") + sql, AppInfo.LogFile, kErrLogin);
        return false;
    }
    int rows = 0;
    QString id, mm, qx;
    while (q.next()) {
        // The database ignores trailing blanks when comparing texts; the operator's
        // name must match as typed, so "默认员工 " is nobody.
        if (q.value(1).toString() != user.Name)
            continue;
        if (++rows == 1) {
            id = q.value(0).toString();
            mm = q.value(2).toString();
            qx = q.value(3).toString();
        }
    }
    if (rows != 1) {
        message = QStringLiteral("此用户不存在！");
        return false;
    }
    if (mm.isEmpty())
        mm = StrToMd5(QString());
    if (user.Pass != mm) {
        message = QStringLiteral("用户密码错误！");
        return false;
    }
    user.ID = id;
    user.QuanXian = qx;
    userOle = user.ToOle();
    return true;
}

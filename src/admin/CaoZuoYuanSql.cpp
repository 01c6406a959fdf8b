/*
 * Builds the operator statements as text, quoting every name and value with QuotedStr and hashing
 * passwords with StrToMd5. An operator is an ygzl row with kdl = 1; removing one sets kdl to 0 and
 * keeps the employee. The networked builders wrap a row statement in a YongHuBuZhou that also
 * creates, grants, changes or drops the database user, and keep only the row statement when
 * ShiYongHuMin rejects the stored user name. RiZhiDuFa turns the journal's operator rows into add
 * and remove commands.
 */
#include "CaoZuoYuanSql.h"

#include "CaoZuoYuanYongHu.h"
#include "FbConnection.h"
#include "Md5Routines.h"
#include "SqlQuote.h"

namespace CaoZuoYuanSql {

QString LieBiao()
{
    // Only employees with kdl = 1, sorted by name.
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

QString YuanGong(const QString &id)
{
    // The left join still returns the employee when ygdbyh has no row for them, with dbyh null.
    return QStringLiteral("select y.id, y.ygxm, y.qx, d.dbyh from ygzl y left join ygdbyh d on d.id = y.id "
                          "where y.id = ")
        + QuotedStr(id);
}

QString YongHu(const QString &ygxm)
{
    return QStringLiteral("select y.id, y.ygxm, y.qx, d.dbyh from ygzl y left join ygdbyh d on d.id = y.id "
                          "where y.kdl = 1 and y.ygxm = ")
        + QuotedStr(ygxm);
}

namespace {
// Every grant of a permission text revoked, the operator role too.
QStringList revokeAll(SchemaKind kind, const QString &user)
{
    QStringList sqls = CaoZuoYuanYongHu::ShouQuan(kind, user, QString());
    // The list ShouQuan gives for an empty text, with its first statement replaced by revoking the
    // operator role.
    sqls.first() = QStringLiteral("revoke %1 from user %2").arg(FbConnection::OperatorRole, user);
    return sqls;
}
}   // namespace

YongHuBuZhou TianJiaYongHu(const QString &ztDir, const QString &id, const QString &qx)
{
    const QString user = CaoZuoYuanYongHu::YongHuMin(ztDir, id);
    YongHuBuZhou step;
    // a user left over from an earlier time as operator takes the new password
    step.data << QStringLiteral("create or alter user %1 password %2 using plugin Srp")
                     .arg(user, QuotedStr(CaoZuoYuanYongHu::FuWuQiMiMa(QString())));
    step.data << CaoZuoYuanYongHu::ShouQuan(SchemaKind::Data, user, qx);
    // The row's digest is cleared, matching the user's empty password.
    step.data << QStringLiteral("update ygzl set kdl = 1, mm = null where id = ") + QuotedStr(id);
    // Matching on id keeps one ygdbyh row per employee.
    step.data << QStringLiteral("update or insert into ygdbyh (id, dbyh) values (%1, %2) matching (id)")
                     .arg(QuotedStr(id), QuotedStr(user));
    step.dymb = CaoZuoYuanYongHu::ShouQuan(SchemaKind::Dymb, user, qx);
    return step;
}

YongHuBuZhou SanCuYongHu(const QString &ygxm, const QString &user)
{
    YongHuBuZhou step;
    step.data << SanCu(ygxm);
    // Without a user name of this form, only the row is changed.
    if (!CaoZuoYuanYongHu::ShiYongHuMin(user))
        return step;
    // The mapping row goes first, then the revokes, then the user itself.
    step.data << QStringLiteral("delete from ygdbyh where dbyh = ") + QuotedStr(user);
    step.data << revokeAll(SchemaKind::Data, user) << CaoZuoYuanYongHu::ShanChu(user);
    step.dymb = revokeAll(SchemaKind::Dymb, user);
    return step;
}

YongHuBuZhou MiMaYongHu(const QString &ygxm, const QString &user, const QString &password)
{
    YongHuBuZhou step;
    step.data << MiMa(ygxm, password);
    if (CaoZuoYuanYongHu::ShiYongHuMin(user))
        step.data << CaoZuoYuanYongHu::XiuGaiMiMa(user, password);
    return step;
}

YongHuBuZhou QuanXianYongHu(const QString &ygxm, const QString &user, const QString &qx)
{
    YongHuBuZhou step;
    step.data << QuanXian(ygxm, qx);
    if (!CaoZuoYuanYongHu::ShiYongHuMin(user))
        return step;
    step.data << CaoZuoYuanYongHu::ShouQuan(SchemaKind::Data, user, qx);
    step.dymb = CaoZuoYuanYongHu::ShouQuan(SchemaKind::Dymb, user, qx);
    return step;
}

QStringList ShouCiYongHu(const QString &ztDir, const QString &id, const QString &ygxm, const QString &qx,
                         const QString &password)
{
    const QString user = CaoZuoYuanYongHu::YongHuMin(ztDir, id);
    // The user is made with the empty password, then MiMaYongHu sets the new one on the row and on
    // the user.
    return TianJiaYongHu(ztDir, id, qx).data + MiMaYongHu(ygxm, user, password).data;
}

QString WuZhuYongHu()
{
    // Keeps only the rows of employees who are still operators.
    return QStringLiteral("delete from ygdbyh where id not in (select id from ygzl where kdl = 1)");
}

QStringList ZiJiMiMa(const QString &ygxm, const QString &password)
{
    return {MiMa(ygxm, password), CaoZuoYuanYongHu::XiuGaiZiJiMiMa(password)};
}

TRiZhiDuFa RiZhiDuFa()
{
    TRiZhiDuFa duFa;
    duFa.one = [](const TRiZhiHang &row) -> std::optional<TRiZhiMingLing> {
        // removed and made again within one reading (folded to 'U'): the list holds it already
        if (row.op == u'U')
            return std::nullopt;
        TRiZhiMingLing ml;
        ml.cmd.Par1 = row.key;
        // Any operation other than 'U' or 'D' reads as an addition.
        if (row.op == u'D') {
            ml.cmd.MessageID = Cmd::CaoZuoYuanSanCu;
            return ml;
        }
        ml.cmd.MessageID = Cmd::CaoZuoYuanTianJia;
        ml.syncSqls << TianJiaTonBu(row.key);
        return ml;
    };
    return duFa;
}

}   // namespace CaoZuoYuanSql

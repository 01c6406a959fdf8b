#include "CaoZuoYuanYongHu.h"

#include "FbConnection.h"
#include "QuanXian.h"
#include "SqlQuote.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace CaoZuoYuanYongHu {

QString YongHuMin(const QString &ztDir, const QString &employeeId)
{
    const QByteArray digest =
        QCryptographicHash::hash((ztDir + u'/' + employeeId).toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    return QStringLiteral("S_") + QString::fromLatin1(digest.left(24));
}

bool ShiYongHuMin(const QString &user)
{
    static const QRegularExpression name(QStringLiteral("^S_[0-9A-F]{24}$"));
    return name.match(user).hasMatch();
}

QString FuWuQiMiMa(const QString &password)
{
    return password.isEmpty() ? KongMiMa : password;
}

QString ChuangJian(const QString &user, const QString &password)
{
    Q_ASSERT(ShiYongHuMin(user));
    return QStringLiteral("create user %1 password %2 using plugin Srp").arg(user, QuotedStr(FuWuQiMiMa(password)));
}

QString ShanChu(const QString &user)
{
    Q_ASSERT(ShiYongHuMin(user));
    return QStringLiteral("drop user %1 using plugin Srp").arg(user);
}

QString XiuGaiMiMa(const QString &user, const QString &password)
{
    Q_ASSERT(ShiYongHuMin(user));
    return QStringLiteral("alter user %1 set password %2 using plugin Srp").arg(user, QuotedStr(FuWuQiMiMa(password)));
}

QString XiuGaiZiJiMiMa(const QString &password)
{
    return QStringLiteral("alter current user set password %1 using plugin Srp").arg(QuotedStr(FuWuQiMiMa(password)));
}

const QStringList &TongJiDuiXiang()
{
    static const QStringList objects{
        QStringLiteral("SHDTJDJ"),   QStringLiteral("SHDTJSP"), QStringLiteral("SHDMXTJ"),   QStringLiteral("SHDMXHZ"),
        QStringLiteral("SHDTJSPST"), QStringLiteral("SHDTJKH"), QStringLiteral("SHDTJKHST"), QStringLiteral("SHDTJRQ"),
        QStringLiteral("SHDTJRQST"), QStringLiteral("SHDTJJS"), QStringLiteral("SHDTJJSST"),
        QStringLiteral("SHDTJXH"),   QStringLiteral("SHDTJXHST"), QStringLiteral("SHDTJLB"),
        QStringLiteral("SHDTJLBST")};
    return objects;
}

namespace {
QString grantOrRevoke(bool grant, const QString &what, const QString &user)
{
    return grant ? QStringLiteral("grant %1 to user %2").arg(what, user)
                 : QStringLiteral("revoke %1 from user %2").arg(what, user);
}
}   // namespace

QStringList ShouQuan(SchemaKind kind, const QString &user, const QString &qx)
{
    Q_ASSERT(ShiYongHuMin(user));
    const bool admin = QuanXianGranted(qx, Qx::CaoZuoYuanGuanLi);
    QStringList sqls{QStringLiteral("grant %1 to user %2").arg(FbConnection::OperatorRole, user),
                     grantOrRevoke(admin, FbConnection::AdminRole, user)};
    switch (kind) {
    case SchemaKind::Data: {
        const bool tongJi = QuanXianGranted(qx, Qx::SenChenDuiZangDan)
            || QuanXianGranted(qx, Qx::XiaoSouQingKuangTonJi);
        for (const QString &object : TongJiDuiXiang())
            sqls << grantOrRevoke(tongJi, QStringLiteral("select on ") + object, user);
        // the server's user administration lives in its security database
        sqls << QStringLiteral("alter user %1 %2 admin role")
                    .arg(user, admin ? QStringLiteral("grant") : QStringLiteral("revoke"));
        break;
    }
    case SchemaKind::Dymb:
        sqls << grantOrRevoke(QuanXianGranted(qx, Qx::DaYinMuBanGuanLi),
                              QStringLiteral("insert, update, delete on dymb"), user);
        break;
    case SchemaKind::Main:
        break;
    }
    return sqls;
}

QString CheHuiQuanBu(const QString &user)
{
    Q_ASSERT(ShiYongHuMin(user));
    return QStringLiteral("revoke all on all from user %1").arg(user);
}

}   // namespace CaoZuoYuanYongHu

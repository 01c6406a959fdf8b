#include "MuBanCunChu.h"

#include "AppInfo.h"
#include "AppState.h"
#include "DataPacket.h"
#include "FbConnection.h"
#include "MuBanTongBu.h"
#include "My_DlgBox.h"
#include "QuanXian.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "WriteTransaction.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

namespace {
constexpr qint64 kErrFetch = 201104141011;
constexpr qint64 kErrWrite = 201104141016;
const QString kFetchFailed = QStringLiteral("在取得打印模板时出错！");
}   // namespace

namespace MuBanSql {

QString list(const QString &mblx)
{
    return QStringLiteral("select mbm from dymb where mblx = ") + QuotedStr(mblx) + QStringLiteral(" order by mbm asc");
}

QString fetch(const QString &mblx, const QString &mbm)
{
    return QStringLiteral("select * from dymb where mblx = ") + QuotedStr(mblx) + QStringLiteral(" and mbm = ")
        + QuotedStr(mbm);
}

QString insert(const QString &mblx, const QString &mbm)
{
    return QStringLiteral("insert into dymb(mblx, mbm, mb) values (") + QuotedStr(mblx) + u',' + QuotedStr(mbm)
        + QStringLiteral(", :mbb)");
}

QString rename(const QString &mblx, const QString &oldName, const QString &newName)
{
    return QStringLiteral("update dymb set mbm = ") + QuotedStr(newName) + QStringLiteral(" where mblx = ")
        + QuotedStr(mblx) + QStringLiteral(" and mbm = ") + QuotedStr(oldName);
}

QString remove(const QString &mblx, const QString &mbm)
{
    return QStringLiteral("delete from dymb where mblx = ") + QuotedStr(mblx) + QStringLiteral(" and mbm = ")
        + QuotedStr(mbm);
}

}   // namespace MuBanSql

QString MuBanDaoRuMin(const QString &filePath, const QStringList &existing)
{
    QString base = QFileInfo(filePath).fileName();
    const QString suffix = QFileInfo(filePath).suffix();
    if (!suffix.isEmpty())
        base.remove(u'.' + suffix);
    QString name = base;
    for (int n = 1; existing.contains(name); ++n)
        name = base + u'(' + QString::number(n) + u')';
    return name;
}

QString MuBanGaiMinJuJue(const QString &newName, const QString &oldName, const QStringList &existing)
{
    if (newName.trimmed().isEmpty())
        return QStringLiteral("模板名不能为空！");
    if (newName != oldName && existing.contains(newName))
        return QStringLiteral("已有同名模板！");
    return {};
}

QString MuBanTempFile()
{
    return ZtInfo.Path + QStringLiteral("temp.fr3");
}

bool GetDyMb(QSqlDatabase db, const QString &mblx, const QString &mbm, const QString &toFile)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    MemTable result;
    QString error;
    if (!q.exec(MuBanSql::fetch(mblx, mbm)) || !fetchQueryResult(q, &result, &error)) {
        ShowError(kFetchFailed, error.isEmpty() ? sqlErrorText(q.lastError()) : error, AppInfo.LogFile, kErrFetch);
        return false;
    }
    if (result.rowCount() != 1) {
        ShowPrompt(QStringLiteral("打印模板不存在！"));
        return false;
    }
    QSaveFile file(toFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.value(0, QStringLiteral("mb")).toByteArray()) < 0
        || !file.commit()) {
        ShowError(kFetchFailed, file.errorString() + QStringLiteral(" ") + toFile, AppInfo.LogFile, kErrWrite);
        return false;
    }
    return true;
}

bool ReadMuBanList(QSqlDatabase db, const QString &mblx, QStringList *names, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(MuBanSql::list(mblx))) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    while (q.next())
        names->append(q.value(0).toString());
    return true;
}

bool ExecMuBanSql(QSqlDatabase db, const QString &sql, const QByteArray *mb, QString *error)
{
    WriteTransaction transaction(db);
    if (!transaction.isActive()) {
        *error = transaction.errorText();
        return false;
    }
    {
        QSqlQuery q(db);
        bool ok = q.prepare(sql);
        if (ok && mb)
            q.bindValue(QStringLiteral(":mbb"), *mb);
        ok = ok && q.exec();
        if (ok && q.numRowsAffected() == 0 && !sql.startsWith(QLatin1String("insert"))) {
            // a rename, delete or update that finds no row has changed nothing
            *error = QStringLiteral("模板不存在");
            return false;
        }
        if (!ok) {
            *error = sqlErrorText(q.lastError());
            return false;
        }
    }   // the statement is finished before the commit
    if (transaction.commit())
        return true;
    *error = transaction.errorText();
    return false;
}

QVariant MuBanPacket(const QByteArray &mb)
{
    MemTable t;
    t.addColumn(QStringLiteral("mb"), FieldType::BinaryBlob);
    t.appendRow({mb});
    return DataPacket::toBytes(t);
}

MuBanBaoCunJieGuo BaoCunMuBan(bool daoRu, const QString &mblx, const QString &mbm, const QByteArray &mb, QString *error)
{
    const QString intent = MuBanTongBu::YiXiangWenJian(ZtInfo.Path);
    // an earlier save that could not be finished goes first: one intent at a time
    if (!MuBanTongBu::WanCheng(Dm1->SqlCon1(), Dm1->SqlConXiangGuanSeZhi(), intent, error))
        return MuBanBaoCunJieGuo::BenDiShiBai;
    if (!MuBanTongBu::XieYiXiang(intent, mblx, mbm, mb, error))
        return MuBanBaoCunJieGuo::ZhuKuShiBai;
    const bool saved = daoRu ? Dm1->dmMbJr(mblx, mbm, *error, Qx::DaYinMuBanGuanLi, MuBanPacket(mb))
                             : Dm1->dmMbXg(mblx, mbm, *error, Qx::DaYinMuBanGuanLi, MuBanPacket(mb));
    if (!saved) {
        MuBanTongBu::QingYiXiang(intent);
        return MuBanBaoCunJieGuo::ZhuKuShiBai;
    }
    MuBanTongBu::JieFeng();
    // the same step that finishes a save cut off by a kill: one path for both
    if (!MuBanTongBu::WanCheng(Dm1->SqlCon1(), Dm1->SqlConXiangGuanSeZhi(), intent, error))
        return MuBanBaoCunJieGuo::BenDiShiBai;
    return MuBanBaoCunJieGuo::ChengGong;
}

bool MuBanGuanLiQuanXian()
{
    QString message;
    if (Dm1 && Dm1->QuanXianYanZen(message, CurrentUser.ToOle(), Qx::DaYinMuBanGuanLi))
        return true;
    if (Dm1 && !message.isEmpty() && !message.startsWith(QStringLiteral("该操作需要")))
        ShowPrompt(message);
    else
        ShowPrompt(QStringLiteral("此操作需要：") + QuanXianMinCen(Qx::DaYinMuBanGuanLi) + QStringLiteral(" 权限！"));
    return false;
}

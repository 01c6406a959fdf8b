#include "MuBanHuanCun.h"

#include "FbConnection.h"
#include "SqlQuote.h"
#include "WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

namespace MuBanHuanCun {

namespace {

constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = kOwnerFile | QFile::ExeOwner;

JieGuo failed(BuZhou step, const QString &error)
{
    JieGuo r;
    r.step = step;
    // a connection that is gone gives the driver no words of the database
    r.error = !error.isEmpty()     ? error
        : step == BuZhou::QingKong ? QStringLiteral("不能建立本机模板库")
                                   : QStringLiteral("不能从服务器读取模板（连接已断开）");
    return r;
}

// An empty template database of this version, private to the user, at path.
bool makeEmptyCopy(const QString &emptyDymb, const QString &path, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kOwnerFolder)) {
        *error = QStringLiteral("不能建立文件夹 ") + folder;
        return false;
    }
    QFile::remove(path);
    QFile from(emptyDymb);
    if (!from.copy(path) || !QFile::setPermissions(path, kOwnerFile)) {
        *error = from.errorString() + u' ' + emptyDymb + QStringLiteral(" -> ") + path;
        QFile::remove(path);
        return false;
    }
    return true;
}

// Every server row inserted into the copy, in one transaction after the shipped rows
// went. Reads one template at a time: a server with large templates never holds more
// than one in memory.
JieGuo copyRows(QSqlDatabase server, QSqlDatabase local)
{
    WriteTransaction transaction(local);
    if (!transaction.isActive() || !transaction.exec(QStringLiteral("delete from dymb")))
        return failed(BuZhou::QingKong, transaction.errorText());
    QSqlQuery read(server);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("select mblx, mbm, mb from dymb")))
        return failed(BuZhou::ChaRu, sqlErrorText(read.lastError()));
    JieGuo r;
    while (read.next()) {
        const QString mblx = read.value(0).toString();
        const QString mbm = read.value(1).toString();
        QSqlQuery write(transaction.database());
        const bool ok = write.prepare(QStringLiteral("insert into dymb(mblx, mbm, mb) values (%1,%2, :mbb)")
                                          .arg(QuotedStr(mblx), QuotedStr(mbm)))
            && (write.bindValue(QStringLiteral(":mbb"), read.value(2).toByteArray()), write.exec());
        if (!ok)
            return failed(BuZhou::ChaRu, sqlErrorText(write.lastError()) + QStringLiteral(" 模板：") + mbm);
        ++r.count;
    }
    if (read.lastError().isValid())
        return failed(BuZhou::ChaRu, sqlErrorText(read.lastError()));
    read.finish();
    if (!transaction.commit())
        return failed(BuZhou::ChaRu, transaction.errorText());
    r.ok = true;
    return r;
}

}   // namespace

qint64 errorNo(BuZhou step)
{
    return step == BuZhou::QingKong ? ErrQingKong : ErrChaRu;
}

QString WenJian(const QString &ztPath)
{
    return ztPath + QStringLiteral("dymb.mdb");
}

JieGuo QuHui(QSqlDatabase server, const QString &emptyDymb, const QString &cacheFile)
{
    const QString fresh = cacheFile + QStringLiteral(".new");
    QString error;
    if (!makeEmptyCopy(emptyDymb, fresh, &error))
        return failed(BuZhou::QingKong, error);
    JieGuo r;
    {
        FbConnection local;
        if (!local.openLocal(fresh)) {
            QFile::remove(fresh);
            return failed(BuZhou::QingKong, local.errorText());
        }
        r = copyRows(server, local.database());
        local.close();
    }
    if (!r.ok) {
        QFile::remove(fresh);
        return r;
    }
    // rename(2) replaces the old cache in one step; an open attachment of another
    // instance keeps reading the old file until it closes
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(cacheFile).constData()) != 0) {
        QFile::remove(fresh);
        return failed(BuZhou::ChaRu, QStringLiteral("不能替换本机模板库 ") + cacheFile);
    }
    return r;
}

}   // namespace MuBanHuanCun

#include "MuBanTongBu.h"

#include "FbConnection.h"
#include "WriteTransaction.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace MuBanTongBu {

namespace {

std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}

QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}

// The file whole under its name or not at all, even across a crash of the machine:
// a temporary file (owner only) forced to disk, renamed, and the folder forced too.
bool writeDurably(const QString &file, const QByteArray &bytes, QString *error)
{
    const QByteArray path = QFile::encodeName(file);
    const QByteArray temp = path + ".tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("无法写入") + file;
        return false;
    }
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.constData(), path.constData()) != 0) {
        ::unlink(temp.constData());
        *error = QStringLiteral("无法写入") + file;
        return false;
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool copyToLocal(QSqlDatabase dymb, const QString &mblx, const QString &mbm, const QByteArray &mb, QString *error)
{
    WriteTransaction transaction(dymb);
    if (!transaction.isActive()) {
        *error = transaction.errorText();
        return false;
    }
    {
        QSqlQuery q(dymb);
        bool ok = q.prepare(QStringLiteral("update or insert into dymb (mblx, mbm, mb) values (:mblx, :mbm, :mbb) "
                                           "matching (mblx, mbm)"));
        if (ok) {
            q.bindValue(QStringLiteral(":mblx"), mblx);
            q.bindValue(QStringLiteral(":mbm"), mbm);
            q.bindValue(QStringLiteral(":mbb"), mb);
            ok = q.exec();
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

}   // namespace

QString YiXiangWenJian(const QString &ztPath)
{
    return ztPath + QStringLiteral("dymb.mdb.save");
}

bool XieYiXiang(const QString &file, const QString &mblx, const QString &mbm, const QByteArray &mb, QString *error)
{
    const QJsonObject o{
        {QStringLiteral("mblx"), mblx}, {QStringLiteral("mbm"), mbm}, {QStringLiteral("md5"), md5Of(mb)}};
    return writeDurably(file, QJsonDocument(o).toJson(QJsonDocument::Compact), error);
}

void QingYiXiang(const QString &file)
{
    QFile::remove(file);
}

bool WanCheng(QSqlDatabase data, QSqlDatabase dymb, const QString &file, QString *error)
{
    QFile f(file);
    if (!f.exists())
        return true;
    // an intent is a few hundred bytes; anything larger is not one of ours
    const QByteArray text = f.open(QIODevice::ReadOnly) ? f.read(64 * 1024) : QByteArray();
    f.close();
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    const QString mblx = o.value(QStringLiteral("mblx")).toString();
    const QString mbm = o.value(QStringLiteral("mbm")).toString();
    const QString md5 = o.value(QStringLiteral("md5")).toString();
    if (mblx.isEmpty() || md5.isEmpty()) {
        // written under a temporary name and renamed, an intent is whole: this file is
        // not one, and no save can be finished from it
        *error = QStringLiteral("模板保存记录无法读取：") + file;
        QingYiXiang(file);
        return false;
    }
    QSqlQuery q(data);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select mb from dymb where mblx = :mblx and mbm = :mbm"))) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    q.bindValue(QStringLiteral(":mblx"), mblx);
    q.bindValue(QStringLiteral(":mbm"), mbm);
    if (!q.exec()) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    const bool committed = q.next() && md5Of(q.value(0).toByteArray()) == md5;
    const QByteArray mb = committed ? q.value(0).toByteArray() : QByteArray();
    q.finish();
    if (committed && !copyToLocal(dymb, mblx, mbm, mb, error))
        return false;
    QingYiXiang(file);
    return true;
}

void SetJieFengHook(std::function<void()> h)
{
    hook() = std::move(h);
}

void JieFeng()
{
    if (hook())
        hook()();
}

}   // namespace MuBanTongBu

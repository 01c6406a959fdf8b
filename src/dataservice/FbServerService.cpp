#include "FbServerService.h"

#include "FbServiceReply.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <firebird/Interface.h>
#include <ibase.h>
#include <unistd.h>
#include <vector>

using namespace Firebird;

bool FbFailed(IStatus *status)
{
    return (status->getState() & IStatus::STATE_ERRORS) != 0;
}

QString FbStatusText(IUtil *util, IStatus *status)
{
    char text[2048];
    util->formatStatus(text, sizeof text, status);
    return QString::fromUtf8(text).trimmed();
}

FbService::FbService() : m_master(fb_get_master_interface()), m_status(new CheckStatusWrapper(m_master->getStatus())) {}

FbService::~FbService()
{
    if (m_service) {
        CheckStatusWrapper st(m_master->getStatus());
        m_service->detach(&st);
        if (FbFailed(&st))
            m_service->release();
        st.dispose();
    }
    m_status->dispose();
}

bool FbService::attach(const FbServerLogin &login)
{
    IUtil *util = m_master->getUtilInterface();
    IXpbBuilder *spb = util->getXpbBuilder(m_status.get(), IXpbBuilder::SPB_ATTACH, nullptr, 0);
    if (FbFailed(m_status.get()))
        return fail(QStringLiteral("服务参数错误"));
    spb->insertString(m_status.get(), isc_spb_user_name, login.user.toUtf8().constData());
    spb->insertString(m_status.get(), isc_spb_password, login.password.toUtf8().constData());
    // without a server the embedded engine's own service manager
    const QByteArray name = FbAttachName(login.server, QStringLiteral("service_mgr")).toUtf8();
    m_service = m_master->getDispatcher()->attachServiceManager(
        m_status.get(), name.constData(), spb->getBufferLength(m_status.get()), spb->getBuffer(m_status.get()));
    spb->dispose();
    if (FbFailed(m_status.get())) {
        m_service = nullptr;
        return fail(QStringLiteral("不能连接到数据库服务"));
    }
    return true;
}

bool FbService::start(const std::function<void(IXpbBuilder *, CheckStatusWrapper *)> &addAction)
{
    IXpbBuilder *spb = m_master->getUtilInterface()->getXpbBuilder(m_status.get(), IXpbBuilder::SPB_START, nullptr, 0);
    addAction(spb, m_status.get());
    if (FbFailed(m_status.get())) {
        spb->dispose();
        return fail(QStringLiteral("服务参数错误"));
    }
    m_service->start(m_status.get(), spb->getBufferLength(m_status.get()), spb->getBuffer(m_status.get()));
    spb->dispose();
    return !FbFailed(m_status.get()) || fail(QStringLiteral("服务不能启动"));
}

bool FbService::query(const std::vector<unsigned char> &send, const std::vector<unsigned char> &wanted,
                      FbServiceReply *reply)
{
    m_service->query(m_status.get(), unsigned(send.size()), send.empty() ? nullptr : send.data(),
                     unsigned(wanted.size()), wanted.data(), unsigned(m_buf.size()), m_buf.data());
    if (FbFailed(m_status.get()))
        return fail(QStringLiteral("读取服务输出失败"));
    *reply = ParseFbServiceReply(m_buf.data(), qsizetype(m_buf.size()));
    if (reply->bad) {
        m_error = QStringLiteral("数据库服务返回了无法识别的信息");
        return false;
    }
    return true;
}

bool FbService::fail(const QString &where)
{
    m_error = FbStatusText(m_master->getUtilInterface(), m_status.get());
    if (m_error.isEmpty())
        m_error = where;
    return false;
}

namespace {

// What a database attachment needs from a login.
IXpbBuilder *dpbOf(IMaster *master, CheckStatusWrapper *st, const FbServerLogin &login)
{
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(st, isc_dpb_user_name, login.user.toUtf8().constData());
    dpb->insertString(st, isc_dpb_password, login.password.toUtf8().constData());
    return dpb;
}

// Attaches serverDb and either detaches again or drops it.
bool attachDatabase(const FbServerLogin &login, const QString &serverDb, bool drop, QString *error)
{
    IMaster *master = fb_get_master_interface();
    CheckStatusWrapper st(master->getStatus());
    IXpbBuilder *dpb = dpbOf(master, &st, login);
    const QByteArray name = FbAttachName(login.server, serverDb).toUtf8();
    IAttachment *att = FbFailed(&st) ? nullptr
                                     : master->getDispatcher()->attachDatabase(
                                         &st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    if (att) {
        if (drop)
            att->dropDatabase(&st);
        else
            att->detach(&st);
        if (FbFailed(&st))
            att->release();
    }
    const bool ok = att && !FbFailed(&st);
    if (!ok && error)
        *error = FbStatusText(master->getUtilInterface(), &st);
    dpb->dispose();
    st.dispose();
    return ok;
}

}   // namespace

bool FbServerDatabaseExists(const FbServerLogin &login, const QString &serverDb, QString *error)
{
    return attachDatabase(login, serverDb, false, error);
}

bool FbServerDrop(const FbServerLogin &login, const QString &serverDb, QString *error)
{
    return attachDatabase(login, serverDb, true, error);
}

bool FbServerBackup(const FbServerLogin &login, const QString &serverDb, const QString &localFile,
                    const FbStreamProgress &progress, QString *error)
{
    const QString part = localFile + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        *error = QStringLiteral("不能写入文件：") + part + u' ' + out.errorString();
        return false;
    }
    const auto discard = [&](const QString &why) {
        out.close();
        QFile::remove(part);
        *error = why;
        return false;
    };
    FbService service;
    const QByteArray db = serverDb.toUtf8();
    if (!service.attach(login) || !service.start([&](IXpbBuilder *spb, CheckStatusWrapper *st) {
            spb->insertTag(st, isc_action_svc_backup);
            spb->insertString(st, isc_spb_dbname, db.constData());
            // the backup comes back through the service's output, not into a server file
            spb->insertString(st, isc_spb_bkp_file, "stdout");
        }))
        return discard(service.errorText());
    qint64 written = 0;
    const std::vector<unsigned char> wanted{isc_info_svc_to_eof};
    for (;;) {
        FbServiceReply reply;
        if (!service.query({}, wanted, &reply))
            return discard(service.errorText());
        if (!reply.data.isEmpty() && out.write(reply.data) != reply.data.size())
            return discard(QStringLiteral("不能写入文件：") + part + u' ' + out.errorString());
        written += reply.data.size();
        if (progress && progress(written, -1))
            return discard(QStringLiteral("备份已取消。"));
        if (reply.ended())
            break;
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return discard(QStringLiteral("不能写入文件：") + part);
    out.close();
    if (written == 0)
        return discard(QStringLiteral("服务器没有送来备份数据"));
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(localFile).constData()) != 0) {
        QFile::remove(part);
        *error = QStringLiteral("不能替换文件：") + localFile;
        return false;
    }
    return true;
}

namespace {

// The restore's conversation: the service asks for the backup's bytes (stdin) and
// reports its lines; the bytes go in the next query's send items, never more than
// asked for.
bool streamRestore(FbService &service, QFile &in, const FbStreamProgress &progress, bool *complete, QString *error)
{
    const std::vector<unsigned char> wanted{isc_info_svc_stdin, isc_info_svc_line};
    std::vector<unsigned char> send;
    qint64 sent = 0;
    // A stop ends the file early rather than the conversation: a service left waiting
    // for bytes would hold the half-made database on the server.
    bool stopping = false;
    for (;;) {
        FbServiceReply reply;
        if (!service.query(send, wanted, &reply)) {
            *error = service.errorText();
            return false;
        }
        send.clear();
        for (const QByteArray &line : std::as_const(reply.lines))
            if (line.contains("finishing, closing, and going home"))
                *complete = true;
        if (reply.stdinWanted > 0) {
            // two length bytes per item: at most 64 KiB less a little in one go
            const qint64 n = qMin<qint64>(reply.stdinWanted, 60 * 1024);
            const QByteArray chunk = stopping ? QByteArray() : in.read(n);
            if (chunk.isNull() && in.error() != QFileDevice::NoError) {
                *error = in.errorString();
                stopping = true;
            }
            // an empty item tells the service the file has ended
            send = {isc_info_svc_line, static_cast<unsigned char>(chunk.size() & 0xff),
                    static_cast<unsigned char>((chunk.size() >> 8) & 0xff)};
            send.insert(send.end(), chunk.begin(), chunk.end());
            sent += chunk.size();
            if (!stopping && progress && progress(sent, in.size())) {
                *error = QStringLiteral("恢复已取消。");
                stopping = true;
            }
            continue;
        }
        if (reply.ended()) {
            if (stopping)
                *complete = false;
            return !stopping;
        }
    }
}

}   // namespace

bool FbServerRestore(const FbServerLogin &login, const QString &localFile, const QString &serverDb, int pageSize,
                     const FbStreamProgress &progress, QString *error)
{
    QFile in(localFile);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能读取备份文件：") + localFile + u' ' + in.errorString();
        return false;
    }
    // only a new database: an account set's database is never restored over in place
    if (FbServerDatabaseExists(login, serverDb)) {
        *error = QStringLiteral("服务器上已有数据库：") + serverDb;
        return false;
    }
    bool started = false;
    bool complete = false;
    bool ok = false;
    {
        FbService service;
        const QByteArray db = serverDb.toUtf8();
        started = service.attach(login) && service.start([&](IXpbBuilder *spb, CheckStatusWrapper *st) {
            spb->insertTag(st, isc_action_svc_restore);
            spb->insertString(st, isc_spb_bkp_file, "stdin");
            spb->insertString(st, isc_spb_dbname, db.constData());
            spb->insertInt(st, isc_spb_options, isc_spb_res_create);
            spb->insertInt(st, isc_spb_res_page_size, pageSize);
            spb->insertTag(st, isc_spb_verbose);
        });
        if (!started)
            *error = service.errorText();
        else if (streamRestore(service, in, progress, &complete, error)) {
            ok = complete;
            if (!complete)
                *error = QStringLiteral("恢复没有完成：备份文件不完整或已损坏。");
        }
    }   // the service is detached here: a restore cut off ends on the server
    if (ok)
        return true;
    if (started) {
        // what the cut-off restore made goes; the server may still be closing it
        for (int i = 0; i < 50 && FbServerDatabaseExists(login, serverDb); ++i) {
            if (FbServerDrop(login, serverDb, nullptr))
                break;
            QThread::msleep(100);
        }
    }
    return false;
}

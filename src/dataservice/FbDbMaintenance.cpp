#include "FbDbMaintenance.h"
#include "FbServerService.h"

#include "FbConnection.h"

#include <QDir>
#include <QFile>

#include <firebird/Interface.h>
#include <ibase.h>

using namespace Firebird;

namespace {

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

// Reads the clusters of a database information buffer: item, two-byte length, value.
bool decodeHeader(const unsigned char *p, const unsigned char *end, FbHeaderInfo *info)
{
    while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (item == isc_info_truncated || p + 2 > end)
            return false;
        const short len = short(isc_portable_integer(p, 2));
        p += 2;
        if (len < 0 || p + len > end)
            return false;
        const qint64 value = isc_portable_integer(p, len);
        p += len;
        switch (item) {
        case isc_info_oldest_transaction: info->oldestInteresting = value; break;
        case isc_info_oldest_active: info->oldestActive = value; break;
        case isc_info_oldest_snapshot: info->oldestSnapshot = value; break;
        case isc_info_next_transaction: info->nextTransaction = value; break;
        case isc_info_sweep_interval: info->sweepInterval = value; break;
        case isc_info_page_size: info->pageSize = value; break;
        default: return false;
        }
    }
    return true;
}

} // namespace

bool FbReadHeader(const QString &dbPath, FbHeaderInfo *info, QString *error)
{
    IMaster *master = fb_get_master_interface();
    IUtil *util = master->getUtilInterface();
    CheckStatusWrapper status(master->getStatus());
    IXpbBuilder *dpb = nullptr;
    IAttachment *att = nullptr;
    bool ok = false;
    const QByteArray path = pathBytes(dbPath);
    do {
        dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, FbConnection::UserName.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, FbConnection::Password.toUtf8().constData());
        if (FbFailed(&status))
            break;
        att = master->getDispatcher()->attachDatabase(&status, path.constData(), dpb->getBufferLength(&status),
                                                      dpb->getBuffer(&status));
        if (FbFailed(&status)) {
            att = nullptr;
            break;
        }
        ITransaction *tra = att->startTransaction(&status, 0, nullptr);
        if (FbFailed(&status))
            break;
        tra->commit(&status);   // releases the transaction when it succeeds
        if (FbFailed(&status)) {
            tra->release();
            break;
        }
        const unsigned char items[] = {isc_info_oldest_transaction, isc_info_oldest_active,
                                       isc_info_oldest_snapshot,    isc_info_next_transaction,
                                       isc_info_sweep_interval,     isc_info_page_size,
                                       isc_info_end};
        unsigned char buf[256];
        att->getInfo(&status, sizeof items, items, sizeof buf, buf);
        if (FbFailed(&status))
            break;
        *info = FbHeaderInfo();
        ok = decodeHeader(buf, buf + sizeof buf, info);
        if (!ok)
            *error = QStringLiteral("数据库头信息无法识别");
    } while (false);
    if (!ok && error->isEmpty())
        *error = FbStatusText(util, &status);
    if (att) {
        CheckStatusWrapper detachStatus(master->getStatus());
        att->detach(&detachStatus);
        if (FbFailed(&detachStatus))
            att->release();
        detachStatus.dispose();
    }
    if (dpb)
        dpb->dispose();
    status.dispose();
    return ok;
}

bool FbSetSweepInterval(const QString &dbPath, int interval, QString *error)
{
    const QByteArray db = pathBytes(dbPath);
    return FbRunService(
        [&](IXpbBuilder *spb, CheckStatusWrapper *st) {
            spb->insertTag(st, isc_action_svc_properties);
            spb->insertString(st, isc_spb_dbname, db.constData());
            spb->insertInt(st, isc_spb_prp_sweep_interval, interval);
        },
        {}, error);
}

FbValidation FbValidateFull(const QString &dbPath, const FbServiceLineFn &onLine)
{
    const QByteArray db = pathBytes(dbPath);
    FbValidation result;
    QString error;
    const bool clean = FbRunService(
        [&](IXpbBuilder *spb, CheckStatusWrapper *st) {
            spb->insertTag(st, isc_action_svc_repair);
            spb->insertString(st, isc_spb_dbname, db.constData());
            spb->insertInt(st, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
        },
        [&](const QString &line) {
            result.findings << line.trimmed();
            if (onLine)
                onLine(line);
        },
        &error);
    // The service ends a validation that found something with its summary as the
    // status of the last query ("Summary of validation errors" and one line per kind
    // of error or warning); any other failure means it did not run.
    if (clean) {
        result.ran = true;
    } else if (error.contains(QLatin1String("Summary of validation errors"))) {
        result.ran = true;
        for (QString line : error.split(u'\n', Qt::SkipEmptyParts)) {
            line = line.trimmed();
            if (line.startsWith(u'-'))
                line = line.mid(1).trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1String("Summary of validation errors"))) {
                result.findings << line;
                if (onLine)
                    onLine(line);
            }
        }
        if (result.findings.isEmpty())
            result.findings << error;
    } else {
        result.error = error;
    }
    return result;
}

/*
 * Converts the operator record to and from a four-element list, keeps the change-command queue
 * behind one mutex, and runs a query whose whole result lands in a MemTable. Commands join at the
 * tail through AddCommand and are read at the head with FirstCommand, then removed with
 * DelFirstCommand. Every member that touches the list takes fCmdLock, while the two static
 * conversions touch no shared state. TMyDataSet::Open always starts from Close, so the table, the
 * active flag and the error describe only the latest statement or packet.
 */
#include "KvClasses.h"

#include "DataPacket.h"
#include "FbConnection.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

// ------------------------------------------------------------------ TUser

QVariant TUser::ToOle() const
{
    return QVariantList{ID, Name, Pass, QuanXian};
}

bool TUser::FromOle(const QVariant &ole)
{
    // A QStringList is accepted too; toList turns it into a list of string variants.
    if (ole.typeId() != QMetaType::QVariantList && ole.typeId() != QMetaType::QStringList)
        return false;
    const QVariantList l = ole.toList();
    // Elements past the fourth are ignored; on false no field has been written.
    if (l.size() < 4)
        return false;
    ID = l.at(0).toString();
    Name = l.at(1).toString();
    Pass = l.at(2).toString();
    QuanXian = l.at(3).toString();
    return true;
}

// ------------------------------------------------------------------ TCommandList

void TCommandList::AddCommand(const TCommandInfo &cmd)
{
    QMutexLocker lock(&fCmdLock);
    CommandListInfo.append(cmd);
}

void TCommandList::AddCommand(Cmd messageId, const QVariant &par1, const QVariant &par2, const QVariant &neiRon)
{
    TCommandInfo cmd;
    cmd.MessageID = messageId;
    cmd.Par1 = par1;
    cmd.Par2 = par2;
    cmd.NeiRon = neiRon;
    // Goes through the other overload, so the lock is taken in one place.
    AddCommand(cmd);
}

void TCommandList::DelFirstCommand()
{
    QMutexLocker lock(&fCmdLock);
    if (!CommandListInfo.isEmpty())
        CommandListInfo.removeFirst();
}

int TCommandList::CmdCount() const
{
    QMutexLocker lock(&fCmdLock);
    return int(CommandListInfo.size());
}

bool TCommandList::FirstCommand(TCommandInfo *cmd) const
{
    QMutexLocker lock(&fCmdLock);
    if (CommandListInfo.isEmpty())
        return false;
    *cmd = CommandListInfo.first();
    return true;
}

QVariant TCommandList::CmdInfoToOle(const TCommandInfo &cmd)
{
    // The handle travels as quint64, so the same value comes back whatever the pointer width.
    return QVariantList{int(cmd.MessageID), cmd.Par1, cmd.Par2, cmd.NeiRon, QVariant::fromValue<quint64>(cmd.CtrlFormHandle)};
}

TCommandInfo TCommandList::CmdInfoFromOle(const QVariant &ole)
{
    TCommandInfo cmd;
    // Set before the checks, so each early return gives a command with MessageID -1.
    cmd.MessageID = Cmd::Invalid;
    if (ole.typeId() != QMetaType::QVariantList)
        return cmd;
    const QVariantList l = ole.toList();
    if (l.size() != 5)
        return cmd;
    bool ok = false;
    const int id = l.at(0).toInt(&ok);
    // A first element that is not a number gives Invalid; any other integer is cast as it is, so
    // 1134 becomes JiLuTianJia.
    cmd.MessageID = ok ? Cmd(id) : Cmd::Invalid;
    cmd.Par1 = l.at(1);
    cmd.Par2 = l.at(2);
    cmd.NeiRon = l.at(3);
    // A missing or non-numeric handle converts to 0, which means no window.
    cmd.CtrlFormHandle = quintptr(l.at(4).toULongLong());
    return cmd;
}

bool TCommandList::ToOlle(int inx, QVariant *ole, QString *error) const
{
    QMutexLocker lock(&fCmdLock);
    // The bound is checked under the same lock as the read, so the list cannot shrink between the
    // check and the copy.
    if (inx < 0 || inx >= CommandListInfo.size()) {
        if (error)
            *error = QStringLiteral("Inx Is Biger than Count");
        return false;
    }
    *ole = CmdInfoToOle(CommandListInfo.at(inx));
    return true;
}

// ------------------------------------------------------------------ TMyDataSet

TMyDataSet::TMyDataSet(const QSqlDatabase &con) : fCon(con) {}

bool TMyDataSet::Open(QString *error)
{
    // Clearing first means a failed Open never leaves the previous statement's rows behind.
    Close();
    QSqlQuery q(fCon);
    q.setForwardOnly(true);
    bool ok = q.exec(fCommandText);
    if (ok) {
        QString fetchError;
        ok = fetchQueryResult(q, &fCds, &fetchError);
        if (!ok)
            fError = fetchError;
    } else {
        fError = sqlErrorText(q.lastError());
        // Falls back to a fixed text when the driver supplies no message.
        if (fError.isEmpty())
            fError = QStringLiteral("SQL 语句执行失败");
    }
    if (!ok) {
        fCds.clear();
        if (error)
            *error = fError;
        return false;
    }
    fActive = true;
    return true;
}

void TMyDataSet::Close()
{
    fCds.clear();
    fActive = false;
    fError.clear();
}

QString TMyDataSet::XmlData() const
{
    return DataPacket::toXml(fCds);
}

bool TMyDataSet::setXmlData(const QString &xml, QString *error)
{
    MemTable t;
    // The packet is parsed into a temporary, so a bad packet leaves fCds and fActive untouched.
    if (!DataPacket::fromXml(xml, &t, error))
        return false;
    fCds = std::move(t);
    fActive = true;
    return true;
}

QByteArray TMyDataSet::Data() const
{
    return DataPacket::toBytes(fCds);
}

bool TMyDataSet::setData(const QByteArray &bytes, QString *error)
{
    MemTable t;
    if (!DataPacket::fromBytes(bytes, &t, error))
        return false;
    fCds = std::move(t);
    fActive = true;
    return true;
}

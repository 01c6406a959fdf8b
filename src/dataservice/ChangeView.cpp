#include "ChangeView.h"

#include "DataPacket.h"

namespace {
bool absent(const QVariant &packet)
{
    return packet.isNull() || (packet.typeId() == QMetaType::QString && packet.toString().isEmpty());
}
}   // namespace

std::shared_ptr<const ChangeRows> DecodeChangeRows(const QVariant &neiRon)
{
    auto rows = std::make_shared<ChangeRows>();
    for (const QVariant &packet : neiRon.toList()) {
        MemTable t;
        QString error;
        const bool read = !absent(packet) && DataPacket::fromVariant(packet, &t, &error);
        if (!read && !absent(packet) && rows->readable) {
            rows->readable = false;
            rows->error = error;
        }
        rows->tables.append(read ? t : MemTable());
        rows->read.append(read);
    }
    return rows;
}

ChangeView::ChangeView(const TCommandInfo &cmd) : m_cmd(cmd), m_rows(cmd.Rows ? cmd.Rows : DecodeChangeRows(cmd.NeiRon))
{}

bool ChangeView::isTable(const QString &name) const
{
    return table().compare(name, Qt::CaseInsensitive) == 0;
}

bool ChangeView::keyIs(const QString &name) const
{
    return key().compare(name, Qt::CaseInsensitive) == 0;
}

const MemTable &ChangeView::rows(int i) const
{
    static const MemTable none;
    return i >= 0 && i < m_rows->tables.size() ? m_rows->tables.at(i) : none;
}

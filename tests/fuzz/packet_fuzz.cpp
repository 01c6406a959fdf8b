// Feeds arbitrary bytes to both packet readers. Whatever a reader accepts must write
// out and read back to the same packet.
#include "DataPacket.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define check(cond)                                                              \
    do {                                                                         \
        if (!(cond)) {                                                           \
            std::fprintf(stderr, "packet_fuzz: failed at line %d: %s (%s)\n",    \
                         __LINE__, #cond, qPrintable(error));                    \
            std::abort();                                                        \
        }                                                                        \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;

    MemTable fromBytes;
    if (DataPacket::fromBytes(bytes, &fromBytes, &error)) {
        const QByteArray again = DataPacket::toBytes(fromBytes);
        MemTable back;
        check(DataPacket::fromBytes(again, &back, &error));
        check(DataPacket::toBytes(back) == again);
        // The XML form of anything the byte reader accepts must read back too.
        MemTable viaXml;
        check(DataPacket::fromXml(DataPacket::toXml(fromBytes), &viaXml, &error));
        check(viaXml.rowCount() == fromBytes.rowCount() && viaXml.columnCount() == fromBytes.columnCount());
    } else {
        check(error.startsWith(QStringLiteral("数据包格式错误")));
    }

    MemTable fromXml;
    const QString xml = QString::fromUtf8(bytes);
    if (DataPacket::fromXml(xml, &fromXml, &error)) {
        const QString again = DataPacket::toXml(fromXml);
        MemTable back;
        check(DataPacket::fromXml(again, &back, &error));
        check(DataPacket::toXml(back) == again);
        MemTable viaBytes;
        check(DataPacket::fromBytes(DataPacket::toBytes(fromXml), &viaBytes, &error));
        check(DataPacket::toXml(viaBytes) == again);
    } else {
        check(error.startsWith(QStringLiteral("数据包格式错误")));
    }
    return 0;
}

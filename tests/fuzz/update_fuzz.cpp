// Feeds arbitrary bytes to the update package reader, the version text reader and
// the signature check: any input must give an answer, never a crash or an overrun.
// A package that unpacks must unpack to exactly the length its header names.
#include "ShengJiBao.h"

#include <QtEndian>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    qint64 version = 0;
    ShengJi::JieXiBanBen(bytes, version);
    QByteArray executable;
    if (ShengJi::JieBao(bytes, executable)) {
        const quint32 length = quint32(qFromLittleEndian<quint64>(bytes.constData()));
        if (quint32(executable.size()) != length)
            std::abort();
    }
    ShengJi::YanQian(bytes, bytes.left(64), bytes.left(32));
    return 0;
}

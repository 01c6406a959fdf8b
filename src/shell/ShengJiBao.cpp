#include "ShengJiBao.h"

#include <QFile>
#include <QtEndian>
#include <sodium.h>
#include <zlib.h>

namespace ShengJi {

namespace {

constexpr int kHeaderSize = 8;

// The public half of the key the update packages are signed with (tools/shdsign).
constexpr unsigned char kGongYao[crypto_sign_PUBLICKEYBYTES] = {
#include "ShengJiGongYao.inc"
};

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}   // namespace

bool JieXiBanBen(const QByteArray &body, qint64 &version)
{
    const QByteArray text = body.trimmed();
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (ok)
        version = v;
    return ok;
}

QByteArray DaBao(const QByteArray &executable)
{
    uLongf size = compressBound(uLong(executable.size()));
    QByteArray out(kHeaderSize + int(size), Qt::Uninitialized);
    qToLittleEndian<quint64>(quint64(executable.size()), out.data());
    if (compress2(reinterpret_cast<Bytef *>(out.data() + kHeaderSize), &size,
                  reinterpret_cast<const Bytef *>(executable.constData()), uLong(executable.size()), 9)
        != Z_OK)
        return {};
    out.resize(kHeaderSize + int(size));
    return out;
}

bool JieBao(const QByteArray &package, QByteArray &executable)
{
    if (package.size() <= kHeaderSize)
        return false;
    // only the low 32 bits of the length count
    const quint32 length = quint32(qFromLittleEndian<quint64>(package.constData()));
    // deflate shrinks at most about 1032 : 1, so a longer claim is a damaged header
    // and must not make us allocate what it claims
    const qint64 streamSize = package.size() - kHeaderSize;
    if (length == 0 || qint64(length) > streamSize * 1032 + 64)
        return false;
    QByteArray out(int(length), Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(package.constData() + kHeaderSize));
    zs.avail_in = uInt(package.size() - kHeaderSize);
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = length;
    int rc = Z_OK;
    while (zs.avail_out > 0 && rc == Z_OK)
        rc = inflate(&zs, Z_NO_FLUSH);
    const bool whole = zs.avail_out == 0 && (rc == Z_OK || rc == Z_STREAM_END);
    inflateEnd(&zs);
    if (!whole)
        return false;
    executable = out;
    return true;
}

QByteArray GongYao()
{
    return QByteArray(reinterpret_cast<const char *>(kGongYao), sizeof kGongYao);
}

bool YanQian(const QByteArray &package, const QByteArray &signature, const QByteArray &publicKey)
{
    if (!sodiumReady() || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(package.constData()),
                                       quint64(package.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

QByteArray QianMin(const QByteArray &package, const QByteArray &secretKey)
{
    if (!sodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(package.constData()), quint64(package.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return sig;
}

void XinMiYao(QByteArray &publicKey, QByteArray &secretKey)
{
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    if (!sodiumReady()) {
        publicKey.clear();
        secretKey.clear();
        return;
    }
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
}

TiHuanJieGuo TiHuan(const QString &exe, const QString &newExe, const QString &oldExe, const RenameFn &rename)
{
    const RenameFn move = rename ? rename : [](const QString &from, const QString &to) {
        return QFile::rename(from, to);
    };
    QFile::setPermissions(newExe, QFile::permissions(exe));
    QFile::remove(oldExe);   // the previous update's program; not reported when it stays
    if (!move(exe, oldExe))
        return TiHuanJieGuo::JiuWenJianWeiYiDong;
    if (move(newExe, exe))
        return TiHuanJieGuo::Ok;
    return move(oldExe, exe) ? TiHuanJieGuo::XinWenJianWeiFangRu : TiHuanJieGuo::JiuWenJianWeiHuiFu;
}

}   // namespace ShengJi

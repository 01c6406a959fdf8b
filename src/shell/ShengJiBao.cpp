/*
 * Builds, checks and installs update packages. DaBao and JieBao wrap an executable as an 8-byte
 * length followed by a zlib stream. YanQian, QianMin and XinMiYao wrap libsodium detached
 * signatures, with the library initialised once on first use. TiHuan swaps the program file only
 * after it has durably written a record holding the new file's SHA-256. WanChengTiHuan, run at the
 * next start, compares that hash with exe to finish or drop a swap that was interrupted.
 */
#include "ShengJiBao.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <sodium.h>
#include <zlib.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ShengJi {

namespace {

constexpr int kHeaderSize = 8;

// The public half of the key the update packages are signed with (tools/shdsign).
constexpr unsigned char kGongYao[crypto_sign_PUBLICKEYBYTES] = {
#include "ShengJiGongYao.inc"
};

bool sodiumReady()
{
    // sodium_init returns 0 or 1 on success and -1 on failure. The static caches this result for
    // every later call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}   // namespace

bool JieXiBanBen(const QByteArray &body, qint64 &version)
{
    // Surrounding blanks are trimmed first. Then any sign, inner space or other non-digit is
    // refused. A run of digits too long for qint64 fails toLongLong and leaves version untouched.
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
    // compressBound gives the worst-case size. The buffer is cut to the real size after
    // compression at level 9, and an empty result means compression failed.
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
    // The package needs at least one stream byte after the 8-byte header.
    if (package.size() <= kHeaderSize)
        return false;
    // only the low 32 bits of the length count
    const quint32 length = quint32(qFromLittleEndian<quint64>(package.constData()));
    // deflate shrinks at most about 1032 : 1, so a longer claim is a damaged header
    // and must not make us allocate what it claims
    const qint64 streamSize = package.size() - kHeaderSize;
    // For example, a 10-byte stream allows claims of up to 10*1032+64 = 10384 bytes.
    if (length == 0 || qint64(length) > streamSize * 1032 + 64)
        return false;
    // The output is sized to the claimed length. A stream that ends early leaves avail_out above 0
    // and is rejected: a claim of 1000 bytes that inflates to 900 gives Z_STREAM_END with 100
    // bytes left.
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
    // The sizes are checked first because libsodium reads fixed-length buffers from these
    // pointers.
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
    // If libsodium cannot start, both keys come back empty.
    if (!sodiumReady()) {
        publicKey.clear();
        secretKey.clear();
        return;
    }
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
}

namespace {

QByteArray path8(const QString &path)
{
    return QFile::encodeName(path);
}

// The digest is returned as hex. It is empty when the file cannot be read, and writeRecord then
// refuses to write.
QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    return hash.result().toHex();
}

// A file's data reaches the disk before a rename makes it the program.
bool syncFile(const QString &path)
{
    const int fd = ::open(path8(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolderOf(const QString &path)
{
    // The folder is synced so that creations and renames inside it survive a crash.
    const int fd = ::open(path8(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool writeRecord(const QString &record, const QByteArray &digest)
{
    QSaveFile f(record);
    // QSaveFile writes to a temporary file and renames it on commit, so the record is never left
    // half-written.
    return !digest.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(digest) == digest.size() && f.commit();
}

bool renameOver(const QString &from, const QString &to)
{
    return ::rename(path8(from).constData(), path8(to).constData()) == 0;
}

}   // namespace

QString TiHuanJiLu(const QString &exe)
{
    return QFileInfo(exe).absolutePath() + QStringLiteral("/app.swap");
}

TiHuanJieGuo TiHuan(const QString &exe, const QString &newExe, const QString &oldExe, const TiHuanHook &hook)
{
    // Without a hook, every step goes ahead.
    const auto step = [&hook](TiHuanBu s) { return !hook || hook(s); };
    const QString record = TiHuanJiLu(exe);
    QFile::setPermissions(newExe, QFile::permissions(exe));
    // The new file reaches the disk before the record names its hash. A failure here has moved
    // nothing yet.
    if (!syncFile(newExe) || !step(TiHuanBu::JiLu) || !writeRecord(record, sha256Of(newExe)))
        return TiHuanJieGuo::JiuWenJianWeiYiDong;
    syncFolderOf(exe);
    // Removing oldExe first frees the name; link fails when its target exists.
    QFile::remove(oldExe);   // the previous update's program; not reported when it stays
    const bool linked = step(TiHuanBu::BaoLiuJiu) && ::link(path8(exe).constData(), path8(oldExe).constData()) == 0;
    if (linked) {
        // On failure, the link and the record are undone, and exe still holds the old program.
        if (!step(TiHuanBu::FangRuXin) || !renameOver(newExe, exe)) {
            QFile::remove(oldExe);
            QFile::remove(record);
            return TiHuanJieGuo::XinWenJianWeiFangRu;
        }
    } else {
        // RENAME_EXCHANGE leaves the new program under exe and the old one under newExe.
        if (!step(TiHuanBu::FangRuXin)
            || ::renameat2(AT_FDCWD, path8(newExe).constData(), AT_FDCWD, path8(exe).constData(), RENAME_EXCHANGE)
                != 0) {
            QFile::remove(record);
            return TiHuanJieGuo::JiuWenJianWeiYiDong;
        }
        syncFolderOf(exe);
        // Left where it is, the old program is moved on by the next start.
        if (!step(TiHuanBu::YiKaiJiu) || !renameOver(newExe, oldExe))
            return TiHuanJieGuo::Ok;
    }
    syncFolderOf(exe);
    // The record goes last. If it stays, the next start finishes the swap harmlessly.
    if (step(TiHuanBu::QingLi))
        QFile::remove(record);
    return TiHuanJieGuo::Ok;
}

TiHuanHuiFu WanChengTiHuan(const QString &exe, const QString &newExe, const QString &oldExe)
{
    const QString record = TiHuanJiLu(exe);
    QFile f(record);
    if (!f.open(QIODevice::ReadOnly))
        return TiHuanHuiFu::WuXu;
    const QByteArray digest = f.readAll().trimmed();
    f.close();
    // A hash that differs means the swap never reached exe.
    if (digest.isEmpty() || sha256Of(exe) != digest) {
        // The old program is still in place; the unpacked new one stays as newExe
        // until the next update overwrites it.
        QFile::remove(record);
        return TiHuanHuiFu::CheXiao;
    }
    // After an exchange the old program may still lie under newExe.
    if (QFileInfo::exists(newExe) && sha256Of(newExe) != digest) {
        QFile::remove(oldExe);
        renameOver(newExe, oldExe);
    }
    syncFolderOf(exe);
    QFile::remove(record);
    return TiHuanHuiFu::WanCheng;
}

}   // namespace ShengJi

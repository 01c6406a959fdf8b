#pragma once
// The update package and what is done with it, without widgets: the version text,
// the package format (8 bytes little-endian unpacked length, then a zlib stream),
// the detached Ed25519 signature published next to the package, and the swap of
// the program file that never leaves the installation without a program.
#include <QByteArray>
#include <QString>
#include <functional>

namespace ShengJi {

// This build's version number: twelve decimal digits, larger is newer.
inline constexpr qint64 AppVer = 201112031011;

// The server's version text (the whole response body, blanks around allowed) as a
// number; false when it is not a decimal number.
bool JieXiBanBen(const QByteArray &body, qint64 &version);

// The package of an executable; what JieBao turns back into it.
QByteArray DaBao(const QByteArray &executable);
// The executable inside a package; false for a damaged or truncated package.
bool JieBao(const QByteArray &package, QByteArray &executable);

// The public key the program trusts (32 bytes).
QByteArray GongYao();
// Whether signature is a valid detached signature of package under publicKey.
bool YanQian(const QByteArray &package, const QByteArray &signature, const QByteArray &publicKey);
// A detached signature of package with a 64-byte secret key (for the signing tool
// and tests); empty when the key is not one.
QByteArray QianMin(const QByteArray &package, const QByteArray &secretKey);
// A fresh key pair (public 32 bytes, secret 64 bytes).
void XinMiYao(QByteArray &publicKey, QByteArray &secretKey);

enum class TiHuanJieGuo {
    Ok,
    JiuWenJianWeiYiDong,   // the running program could not be moved aside: nothing changed
    XinWenJianWeiFangRu,   // the new program could not take its place: the old one is back
    JiuWenJianWeiHuiFu,    // ... and the old one could not be moved back either
};
using RenameFn = std::function<bool(const QString &from, const QString &to)>;
// Moves exe to oldExe and newExe to exe. When the second move fails the first is
// undone, so exe always names a program unless both undo and move fail. The new
// program takes over the running program's permissions (it must stay executable).
TiHuanJieGuo TiHuan(const QString &exe, const QString &newExe, const QString &oldExe, const RenameFn &rename = {});

}   // namespace ShengJi

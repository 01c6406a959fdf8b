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
    JiuWenJianWeiYiDong,   // the running program could not be kept or moved: nothing changed
    XinWenJianWeiFangRu,   // the new program could not take its place: the old one is still there
};
// The steps of a swap, in order. The old program is kept under oldExe by a hard
// link and the new one renamed over exe (one atomic step); where hard links are
// refused, exe and newExe exchange their files (renameat2 RENAME_EXCHANGE, also
// atomic) and the old program then moves on to oldExe.
enum class TiHuanBu {
    JiLu,        // the record of the swap is written beside exe
    BaoLiuJiu,   // oldExe: a hard link to the old program
    FangRuXin,   // newExe renamed over exe, or the two exchanged
    YiKaiJiu,    // after an exchange: the old program from newExe to oldExe
    QingLi,      // the record goes
};
// Called before each step; false makes the step fail as a refused file operation
// would. Tests stop or fail a swap at a step with it.
using TiHuanHook = std::function<bool(TiHuanBu step)>;

// The record of a swap under way: the new program's SHA-256, beside exe.
QString TiHuanJiLu(const QString &exe);

// Puts newExe in the place of exe and keeps the old program as oldExe. exe names a
// whole program at every moment, also when the process dies between two steps;
// the next start then finishes or undoes the swap (WanChengTiHuan). The new
// program takes over the running program's permissions (it must stay executable).
TiHuanJieGuo TiHuan(const QString &exe, const QString &newExe, const QString &oldExe, const TiHuanHook &hook = {});

enum class TiHuanHuiFu {
    WuXu,       // no swap was under way
    WanCheng,   // the new program was in place: the old one moved to oldExe, the record removed
    CheXiao,    // the old program was still in place: the swap is dropped
};
// At start: finishes a swap the record shows was stopped after the new program
// took its place, or drops one stopped before.
TiHuanHuiFu WanChengTiHuan(const QString &exe, const QString &newExe, const QString &oldExe);

}   // namespace ShengJi

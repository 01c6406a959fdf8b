#pragma once
// Account-set administration as the user runs it: the management password, creating
// and deleting account sets, changing the management password, backing up and
// restoring the current account set. These flows ask questions and open forms; the
// data service underneath (TDm1, SuJuKuCaoZuo) only reads and writes.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDm1;

namespace ZangTaoGuanLi {
inline constexpr qint64 ErrGuanLiMiMa = 201011111719;
inline constexpr qint64 ErrZtListCreate = 201105100812;
inline constexpr qint64 ErrSanCuZangTao = 201011111812;
inline constexpr qint64 ErrXiuGaiMiMa = 201011120109;
inline constexpr qint64 ErrBackup = 201110280827;
inline constexpr qint64 ErrRestore = 201110280852;
}

// The refusal of a new account set whose name or folder a row of the list (ztm, ztdir)
// already has, compared without regard to case, names first; empty when both are free.
QString ZangTaoZhanYong(const QList<QStringList> &rows, const QString &name, const QString &folder);

// What the new-account-set form was given, once the list's refusals passed.
struct XinZangTao {
    QString name;
    QString folder;
    QString remark;
};
// The new-account-set form through the dialog seam; nothing when it was cancelled or
// a name or folder of the list (rows of ztm, ztdir) refused it (the refusal shown).
std::optional<XinZangTao> XinZangTaoBiaoDan(const QList<QStringList> &taken);

// Asks for the management password ("请输入管理密码(默认密码为“123”)："); yes when
// it equals the single row of ztglmm exactly.
bool ZangTaoGuanLiMiMaYanZen(TDm1 &dm);
// Management password, the new-account-set form, checks against the list, a copy
// of defzt initialised with ZangTaoChuShiHua, and the row in ztlb.
bool dmXinJianZangTao(TDm1 &dm);
// Management password, the question, then the row of ztm leaves ztlb (its folder
// goes with the next orphan-folder sweep).
bool dmSanCuZangTao(TDm1 &dm, const QString &ztm);
// Management password, the new password twice; an empty one is accepted.
bool dmXiuGaiGuanLiMiMa(TDm1 &dm);
// Backs up the current account set (permission "数据备份").
void Ztbf(TDm1 &dm);
// Restores the current account set (permission "数据恢复"). On success the close
// question is switched off and the data service's closeRequested() asks the main
// window to close; otherwise the account set stays (or is again) connected.
void ZtHf(TDm1 &dm);

// The backup file the user chooses (save dialog, ".KvBak" added, question before
// overwriting an existing file, which must be writable); empty when cancelled or
// refused, message then says so (empty when a box was already shown).
QString ChooseBackupFile(const QString &dirName, QString &message);
// The two questions and the backup file of a restore; empty as above.
QString ChooseRestoreFile(const QString &ztm, QString &message);

// Backs the account-set database up to a file the user chooses (save dialog, question
// before overwriting; the old file stays until the new one is complete, ZtBackupFile.h).
// The service's lines show in a progress window while it runs.
// False when cancelled or failed; message then says so in words (empty when a box
// was already shown). Failures are logged with ErrBackup.
bool BackupZtDb(const QString &dbPath, const QString &dirName, QString &message);

// Restores the account set's data.mdb from a backup file the user chooses, after two
// questions. The restore goes into a temporary file beside data.mdb, which is then
// opened and checked; only then closeConnections runs (every attachment to data.mdb
// must be gone after it) and the temporary file replaces data.mdb. A failed or
// cancelled restore leaves data.mdb as it was: message says why (empty when a box was
// already shown), failures are logged with ErrRestore.
bool RestoreZtDb(const QString &ztm, const QString &dirName, QString &message,
                 const std::function<void()> &closeConnections);

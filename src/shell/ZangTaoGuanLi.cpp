/*
 * Manages account sets in the standalone edition and hands the networked edition to ZangTaoFuWuQi.
 * Each entry point first checks either the management password kept in main.mdb or the user's
 * permission. Creating an account set copies the template folder and adds a row to ztlb; deleting
 * one removes only that row. Backup and restore share file pickers that report a cancellation
 * through their message argument. A restore builds the new database in a private work folder,
 * checks or upgrades it, copies the old file's permissions and closes the connections. Only then
 * does it rename the new file over data.mdb, so every earlier failure leaves the old database
 * untouched.
 */
#include "ZangTaoGuanLi.h"

#include "AppInfo.h"
#include "AppState.h"
#include "My_DlgBox.h"
#include "QuanXian.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "WangLuoBan.h"
#include "ZangTaoFuWuQi.h"
#include "ZangTaoXinXi.h"
#include "ZtBackupFile.h"
#include "ZtFuWuJinDu.h"
#include "ZtHuiFuJianCha.h"
#include "ZtShengJi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <filesystem>

namespace {

// One statement on main.mdb: the success text shown, or the failure with its number.
bool writeZangTaoLieBiao(TDm1 &dm, const QString &sql, const QString &done, const QString &failed, qint64 errorNo)
{
    // Nothing is executed when the list database cannot be made available.
    if (!dm.ensureZangTaoLieBiao())
        return false;
    QString error;
    if (!dm.execOnZangTaoLieBiao(sql, &error)) {
        ShowError(failed, error, AppInfo.LogFile, errorNo);
        return false;
    }
    ShowPrompt(done);
    return true;
}

} // namespace

// Names are checked before folders, both without regard to case, so "Abc" clashes with an existing
// "ABC". The first clash found is returned as the refusal text. An empty result means the name and
// folder are free. A row with missing columns compares as an empty string.
QString ZangTaoZhanYong(const QList<QStringList> &rows, const QString &name, const QString &folder)
{
    for (const QStringList &row : rows)
        if (row.value(0).compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("已存在名为：") + name + QStringLiteral(" 的账套！");
    for (const QStringList &row : rows)
        if (row.value(1).compare(folder, Qt::CaseInsensitive) == 0)
            return QStringLiteral("文件夹：") + folder + QStringLiteral(" 已被其他账套占用！");
    return {};
}

std::optional<XinZangTao> XinZangTaoBiaoDan(const QList<QStringList> &taken)
{
    TFrmZangTaoXinXi form;
    dialogs().execModal(&form);
    // HadSave stays false when the form is closed without saving; that counts as cancelled and
    // shows nothing.
    if (!form.HadSave)
        return std::nullopt;
    XinZangTao typed{form.Edtztm->text(), form.EdtZtwjj->text(), form.EdtBeiZu->text()};
    const QString refusal = ZangTaoZhanYong(taken, typed.name, typed.folder);
    if (!refusal.isEmpty()) {
        ShowPrompt(refusal);
        return std::nullopt;
    }
    return typed;
}

// Exactly one row in ZTGLMM is required. With none or several, the answer is false and no message
// is shown. The typed text is compared exactly, without trimming.
bool ZangTaoGuanLiMiMaYanZen(TDm1 &dm)
{
    QString typed;
    if (!InputPrompt(QStringLiteral("请输入管理密码(默认密码为“123”)："), typed, u'*'))
        return false;
    if (!dm.ensureZangTaoLieBiao())
        return false;
    MemTable rows;
    QString error;
    if (!dm.readZangTaoLieBiao(QStringLiteral("select * from ZTGLMM"), rows, &error)) {
        ShowError(QStringLiteral("验证管理密码时出错！"), error, AppInfo.LogFile, ZangTaoGuanLi::ErrGuanLiMiMa);
        return false;
    }
    if (rows.rowCount() != 1)
        return false;
    if (typed == rows.value(0, QStringLiteral("mm")).toString())
        return true;
    ShowPrompt(QStringLiteral("输入密码错误！"));
    return false;
}

bool dmXinJianZangTao(TDm1 &dm)
{
    // The networked edition never asks for the management password; it uses the server
    // administrator's password instead.
    if (FuWuQi.WangLuoBan())
        return ZangTaoFuWuQi::XinJian(dm);
    if (!ZangTaoGuanLiMiMaYanZen(dm))
        return false;
    if (!dm.ensureZangTaoLieBiao())
        return false;
    MemTable rows;
    QString error;
    if (!dm.readZangTaoLieBiao(QStringLiteral("select * from ztlb"), rows, &error)) {
        ShowError(QStringLiteral("取得账套列表时失败！"), error, AppInfo.LogFile, ZangTaoGuanLi::ErrZtListCreate);
        return false;
    }

    // Only the name and folder of each row are handed on, matching the two columns ZangTaoZhanYong
    // reads.
    QList<QStringList> taken;
    for (int r = 0; r < rows.rowCount(); ++r)
        taken.append(
            {rows.value(r, QStringLiteral("ztm")).toString(), rows.value(r, QStringLiteral("ztdir")).toString()});
    const std::optional<XinZangTao> form = XinZangTaoBiaoDan(taken);
    if (!form)
        return false;
    const QString &name = form->name;
    const QString &folder = form->folder;
    const QString &remark = form->remark;

    const QString path = AppInfo.DataPath + folder;
    // A folder left by a failed creation or a deleted account set: an empty one is
    // removed; one that holds files stays, and the copy below replaces the
    // template's files in it.
    if (QFileInfo(path).isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        && !QDir().rmdir(path))
        ShowPrompt(QStringLiteral("账套文件夹被占用！"));
    // The template folder defzt is copied. Files already in a leftover folder are replaced by the
    // template's.
    if (!CopyZtFolder(AppInfo.AppPath + QStringLiteral("defzt"), path)) {
        ShowPrompt(QStringLiteral("创建账套数据库失败！"));
        return false;
    }
    if (!InitZangTaoDb(path + QStringLiteral("/data.mdb")))
        return false;

    // The row is written last, so a failed copy or initialisation leaves no entry in the list.
    const QString sql = QStringLiteral("insert into ztlb(ztm, ztdir, bz, jlrq) values (") + QuotedStr(name) + u','
        + QuotedStr(folder) + u',' + QuotedStr(remark) + QStringLiteral(",current_timestamp)");
    if (!dm.execOnZangTaoLieBiao(sql, &error)) {
        LogError(error + QStringLiteral(" sql:") + sql, AppInfo.LogFile, ZangTaoGuanLi::ErrZtListCreate);
        ShowPrompt(QStringLiteral("创建失败！"));
        return false;
    }
    ShowPrompt(QStringLiteral("创建成功！"));
    return true;
}

bool dmSanCuZangTao(TDm1 &dm, const QString &ztm)
{
    if (FuWuQi.WangLuoBan())
        return ZangTaoFuWuQi::SanCu(dm, ztm);
    if (!ZangTaoGuanLiMiMaYanZen(dm))
        return false;
    if (AskYesNo(QStringLiteral("此操作将会彻底删除所选择账套的一切数据，且不可撤消，请谨慎操作！！")) == Answer::No)
        return false;
    // Only the list row goes; the folder and its data.mdb stay. This is why creation has to cope
    // with a folder that already exists.
    return writeZangTaoLieBiao(dm, QStringLiteral("delete from ztlb where ztm = ") + QuotedStr(ztm),
                               QStringLiteral("删除账套成功！"), QStringLiteral("删除账套失败！"), ZangTaoGuanLi::ErrSanCuZangTao);
}

bool dmXiuGaiGuanLiMiMa(TDm1 &dm)
{
    if (!ZangTaoGuanLiMiMaYanZen(dm))
        return false;
    QString first;
    QString second;
    if (!InputPrompt(QStringLiteral("请输入新的密码："), first, u'*'))
        return false;
    if (!InputPrompt(QStringLiteral("请再次确认您的新密码："), second, u'*'))
        return false;
    // Surrounding spaces are dropped from both entries before they are compared and stored.
    first = first.trimmed();
    second = second.trimmed();
    if (first != second) {
        ShowPrompt(QStringLiteral("您两次输入的密码不一致!"));
        return false;
    }
    // The update has no where clause, so it sets every row of ztglmm. The check above only ever
    // accepts a table with one row.
    return writeZangTaoLieBiao(dm, QStringLiteral("update ztglmm set mm = ") + QuotedStr(first),
                               QStringLiteral("密码修改成功！"), QStringLiteral("密码修改失败！"), ZangTaoGuanLi::ErrXiuGaiMiMa);
}

void Ztbf(TDm1 &dm)
{
    QString gate;
    // The permission is checked before the edition is chosen, so both editions require it.
    if (!dm.QuanXianYanZen(gate, CurrentUser.ToOle(), Qx::SuJuBeiFen)) {
        ShowPrompt(QStringLiteral("当前用户没有“") + QuanXianMinCen(Qx::SuJuBeiFen) + QStringLiteral("”权限！"));
        return;
    }
    if (FuWuQi.WangLuoBan())
        return ZangTaoFuWuQi::BeiFen();
    QString message;
    if (BackupZtDb(AppInfo.DataPath + ZtInfo.DirName + QStringLiteral("/data.mdb"), ZtInfo.DirName, message)) {
        ShowPrompt(QStringLiteral("账套数据备份成功！"));
        return;
    }
    if (!message.isEmpty())
        ShowPrompt(message);
}

void ZtHf(TDm1 &dm)
{
    QString gate;
    if (!dm.QuanXianYanZen(gate, CurrentUser.ToOle(), Qx::SuJuHuiFu)) {
        ShowPrompt(QStringLiteral("当前用户没有“") + QuanXianMinCen(Qx::SuJuHuiFu) + QStringLiteral("”权限！"));
        return;
    }
    if (FuWuQi.WangLuoBan())
        return ZangTaoFuWuQi::HuiFu(dm);
    QString message;
    // The callback closes the connections, and RestoreZtDb calls it only after the restored file
    // has passed every check.
    const bool ok = RestoreZtDb(ZtInfo.Name, ZtInfo.DirName, message, [&dm] { dm.CloseDm(); });
    if (ok) {
        ShowPrompt(QStringLiteral("账套数据恢复成功！软件将自动关闭，请重新启动本软件！"));
        // CloseConfirm is cleared so the program closes without asking first.
        CloseConfirm = false;
        emit dm.closeRequested();
        return;
    }
    if (!message.isEmpty())
        ShowPrompt(message);
    // The old database is untouched; connect again if the connections were closed.
    if (!dm.SqlCon1().isOpen())
        dm.dmConToZtDb();
}

// --- backup and restore of an account set

namespace {

const QString kBakFilter = QStringLiteral("备份文件(.KvBak) (*.KvBak)");

// Only the last suffix is replaced: "d:/b/a.bak" becomes "d:/b/a.KvBak", and "a.x.y" becomes
// "a.x.KvBak".
QString withKvBakSuffix(const QString &fileName)
{
    const QFileInfo fi(fileName);
    return QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(".KvBak"));
}

// Runs a service with its progress window on screen, fed line by line.
bool runWithProgress(const QString &title, const std::function<bool(const FbServiceLineFn &)> &run)
{
    // The progress window's line callback goes straight to the service, which feeds it its output.
    return run(ShowFuWuJinDu(title));
}

} // namespace

QString ChooseBackupFile(const QString &dirName, QString &message)
{
    message.clear();
    const QString cancelled = QStringLiteral("账套数据备份已取消。");
    QString fileName = dialogs().saveFileName(nullptr, QStringLiteral("请输入备份文件名及备份位置"),
                                              ZtBackupFileName(dirName), kBakFilter);
    if (fileName.isEmpty()) {
        message = cancelled;
        return {};
    }
    fileName = withKvBakSuffix(fileName);
    if (QFileInfo::exists(fileName)) {
        // Declining leaves the cancellation text in message, and the caller shows it.
        if (AskYesNo(QStringLiteral("文件已存在，确认覆盖目标文件吗？")) == Answer::No) {
            message = cancelled;
            return {};
        }
        // The old file stays until the new backup is complete and renamed over it.
        QFile old(fileName);
        // The probe is only a read-write open, which fails when another program holds the file.
        // The file is closed again when old goes out of scope, and its contents are untouched.
        // This refusal is shown here and leaves message empty.
        if (!old.open(QIODevice::ReadWrite)) {
            ShowPrompt(QStringLiteral("目标文件被其他程序访问，不能被覆盖！"));
            return {};
        }
    }
    return fileName;
}

// False comes with message either empty, when the refusal was already shown, or holding the
// cancellation or failure text. Callers show message only when it is not empty.
bool BackupZtDb(const QString &dbPath, const QString &dirName, QString &message)
{
    const QString fileName = ChooseBackupFile(dirName, message);
    if (fileName.isEmpty())
        return false;
    QString error;
    const bool ok = runWithProgress(QStringLiteral("正在备份账套数据……"), [&](const FbServiceLineFn &onLine) {
        return ZtBackupToFile(dbPath, fileName, onLine, &error);
    });
    if (!ok) {
        LogError(error + QStringLiteral(" db:") + dbPath + QStringLiteral(" file:") + fileName, AppInfo.LogFile,
                 ZangTaoGuanLi::ErrBackup);
        message = QStringLiteral("账套数据备份失败！错误信息如下:") + u'\n' + error;
        return false;
    }
    return true;
}

QString ChooseRestoreFile(const QString &ztm, QString &message)
{
    message.clear();
    const QString cancelled = QStringLiteral("账套数据恢复已取消，原账套数据没有改动。");
    // There are two confirmations around the file choice, and any refusal returns the cancellation
    // text. A chosen path that is not a file is reported here and leaves message empty.
    if (AskYesNo(QStringLiteral("此操作将会完全覆盖所选择的账套数据库，此操作不可挽回，请谨慎操作！")) == Answer::No) {
        message = cancelled;
        return {};
    }
    const QString bakFile = dialogs().openFileName(nullptr, QStringLiteral("请选择备份文件"), QString(), kBakFilter);
    if (bakFile.isEmpty()) {
        message = cancelled;
        return {};
    }
    if (!QFileInfo(bakFile).isFile()) {
        ShowPrompt(QStringLiteral("备份文件不存在！"));
        return {};
    }
    if (AskYesNo(QStringLiteral("请再次确认，您要将要恢复的账套名为：") + ztm) == Answer::No) {
        message = cancelled;
        return {};
    }
    return bakFile;
}

bool RestoreZtDb(const QString &ztm, const QString &dirName, QString &message,
                 const std::function<void()> &closeConnections)
{
    const QString bakFile = ChooseRestoreFile(ztm, message);
    if (bakFile.isEmpty())
        return false;

    const QString folder = AppInfo.DataPath + dirName + u'/';
    const QString target = folder + QStringLiteral("data.mdb");
    // The restored file is made in a folder only this user can enter, and gets the
    // old file's permissions before it takes its name.
    const QString work = folder + QStringLiteral("data.mdb.restoring");
    const QString temp = work + QStringLiteral("/data.mdb");
    // Every exit before the rename goes through here. It removes the work folder, logs the backup
    // and target paths, and returns the text the caller shows.
    auto failure = [&](const QString &detail) {
        QDir(work).removeRecursively();
        LogError(detail + QStringLiteral(" file:") + bakFile + QStringLiteral(" db:") + target, AppInfo.LogFile,
                 ZangTaoGuanLi::ErrRestore);
        message = QStringLiteral("账套数据恢复失败，原账套数据没有改动！错误信息如下:") + u'\n' + detail;
        return false;
    };

    QString error;
    if (!MakePrivateFolder(work, &error))   // a leftover of an earlier attempt goes
        return failure(error);
    const bool restored = runWithProgress(QStringLiteral("正在恢复账套数据……"), [&](const FbServiceLineFn &onLine) {
        return FbServiceRestore(bakFile, temp, 16384, onLine, &error);
    });
    if (!restored)
        return failure(error);

    // The restored file must be an account set this version can use; a backup made by
    // an earlier version is upgraded before it takes the account set's place.
    if (!JianChaHuiFuDeZangTao(temp, ShengJiHuiFuDeZangTao, &error))
        return failure(error);

    // Permissions are copied only when an old file exists; a first restore keeps the new file's
    // own.
    if (QFileInfo::exists(target) && !QFile::setPermissions(temp, QFile::permissions(target)))
        return failure(QStringLiteral("不能设置恢复的数据库的权限"));
    // The connections close only now, after every check has passed, so an earlier failure leaves
    // the program connected to the old database.
    if (closeConnections)
        closeConnections();
    std::error_code ec;
    // The rename replaces the existing data.mdb in one step. If it fails, data.mdb is left as it
    // was, and ZtHf reconnects because the connections are already closed.
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec)
        return failure(QStringLiteral("不能替换账套数据库：") + QString::fromLocal8Bit(ec.message().c_str()));
    // The rename has moved the only file out, so the work folder left behind is empty.
    QDir(work).removeRecursively();
    return true;
}

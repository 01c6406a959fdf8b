#include "InstallLayout.h"

#include "WangLuoBan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString FolderPath(const QString &folder)
{
    const QString path = QDir::fromNativeSeparators(folder);
    return path.endsWith(u'/') ? path : path + u'/';
}

constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

bool privateFolder(const QString &path, QString *error)
{
    if ((!QFileInfo(path).isDir() && !QDir().mkpath(path)) || !QFile::setPermissions(path, kPrivateFolder)) {
        *error = QStringLiteral("无法建立文件夹 ") + path;
        return false;
    }
    return true;
}

// A file arrives under its name only when complete: a start cut short leaves a
// temporary copy, never a half database that the next start would take as seeded.
bool copyPrivate(const QString &from, const QString &to, QString *error)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part) || !QFile::setPermissions(part, kPrivateFile) || !QFile::rename(part, to)) {
        QFile::remove(part);
        *error = QStringLiteral("无法复制 ") + from + QStringLiteral(" 到 ") + to;
        return false;
    }
    return true;
}

bool seedTree(const QString &from, const QString &to, QString *error)
{
    if (!privateFolder(to, error))
        return false;
    const QDir src(from);
    if (!src.exists()) {
        *error = QStringLiteral("安装文件夹缺少 ") + from;
        return false;
    }
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString dst = to + u'/' + fi.fileName();
        if (fi.isDir() ? !seedTree(fi.filePath(), dst, error)
                       : !QFileInfo::exists(dst) && !copyPrivate(fi.filePath(), dst, error))
            return false;
    }
    return true;
}

}   // namespace

bool IsSystemInstall(const QString &appPath)
{
    const QString path = FolderPath(appPath);
    return QFileInfo::exists(path + QLatin1String(kSystemInstallMarker)) || !QFileInfo(path).isWritable();
}

QString UserDataFolder()
{
    return FolderPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("shdgl/");
}

QString WorkFolderFor(const QString &appPath)
{
    return IsSystemInstall(appPath) ? UserDataFolder() : FolderPath(appPath);
}

bool SeedUserData(const QString &appPath, const QString &userPath, QString *error)
{
    const QString app = FolderPath(appPath);
    const QString user = FolderPath(userPath);
    if (!privateFolder(user, error))
        return false;
    for (const char *sub : {"set", "data"}) {
        if (!seedTree(app + QLatin1String(sub), user + QLatin1String(sub), error))
            return false;
    }
    return true;
}

void FillAppInfo(TAppInfo_kv &info, const QString &appPath, const QString &workPath)
{
    FillAppInfo(info, appPath);
    if (workPath.isEmpty())
        return;
    const QString work = FolderPath(workPath);
    info.DataPath = work + QStringLiteral("data/");
    info.SetPath = work + QStringLiteral("set/");
    info.LogFile = info.SetPath + QStringLiteral("Log.txt");
    info.IniFile = info.SetPath + QStringLiteral("Set.Ini");
    // the settings that count are the work folder's: the edition with them
    FuWuQi = ReadFuWuQi(info.IniFile);
    info.Name = appTitle();
}

QString WorkPathOf(const TAppInfo_kv &info)
{
    const QString data = QStringLiteral("data/");
    return info.DataPath.endsWith(data) ? info.DataPath.chopped(data.size()) : info.AppPath;
}

bool IsSystemInstall(const TAppInfo_kv &info)
{
    return WorkPathOf(info) != info.AppPath;
}

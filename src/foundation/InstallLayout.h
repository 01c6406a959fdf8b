#pragma once
// Where the program keeps what it writes. A self-contained installation (the build's
// staged folder, or a folder the user unpacked) keeps data/ and set/ beside the
// program. A system-wide installation (a package: the folder holds the marker file,
// or the user cannot write the folder) keeps them in the user's data folder, seeded
// from the installation's own data/ and set/ at the first start.
#include "AppInfo.h"

#include <QString>

// The file a system-wide installation ships beside the program.
inline constexpr const char *kSystemInstallMarker = "system-install";

// Whether the installation in appPath is system-wide.
bool IsSystemInstall(const QString &appPath);
// The user's data folder of the program ($XDG_DATA_HOME/shdgl/), with trailing "/".
QString UserDataFolder();
// The folder that holds data/ and set/ for the installation in appPath.
QString WorkFolderFor(const QString &appPath);
// Copies data/ and set/ of the installation into userPath where a file is still
// missing, so a first start is seeded and a seed cut short is completed; what the
// user already has is never replaced. Folders get 0700 and files 0600: the books
// are the user's alone. False with *error naming what failed.
bool SeedUserData(const QString &appPath, const QString &userPath, QString *error);

// Fills info for the installation in appPath whose data/ and set/ are in workPath
// (empty: beside the program, as FillAppInfo(info, appPath) does).
void FillAppInfo(TAppInfo_kv &info, const QString &appPath, const QString &workPath);
// The folder holding info's data/ and set/ (AppPath when info is not filled yet).
QString WorkPathOf(const TAppInfo_kv &info);
// The installation of info is not the program's to write: its data lives elsewhere.
bool IsSystemInstall(const TAppInfo_kv &info);

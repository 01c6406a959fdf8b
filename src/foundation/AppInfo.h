#pragma once
// Application identity and folders. Paths end with "/".
#include <QString>

struct TAppInfo_kv {
    QString Name;
    QString AppPath;
    QString DataPath;
    QString SetPath;
    QString LogFile;
    QString IniFile;
    QString Version;
};

extern TAppInfo_kv AppInfo;

// Product title and edition as shown in the caption.
QString appTitle();
inline constexpr const char *kAppVersion = "12.10.01";

// Fills AppInfo for an installation folder (the folder of the program).
void FillAppInfo(TAppInfo_kv &info, const QString &appPath);

#include "AppInfo.h"

#include "WangLuoBan.h"

#include <QDir>

TAppInfo_kv AppInfo;

QString appTitle()
{
    return QStringLiteral("栖桐送货单管理助手_") + BanBenMin(FuWuQi);
}

void FillAppInfo(TAppInfo_kv &info, const QString &appPath)
{
    QString path = QDir::fromNativeSeparators(appPath);
    if (!path.endsWith(u'/'))
        path += u'/';
    info.AppPath = path;
    info.DataPath = path + QStringLiteral("data/");
    info.SetPath = path + QStringLiteral("set/");
    info.LogFile = info.SetPath + QStringLiteral("Log.txt");
    info.IniFile = info.SetPath + QStringLiteral("Set.Ini");
    info.Version = QString::fromLatin1(kAppVersion);
    FuWuQi = ReadFuWuQi(info.IniFile);
    info.Name = appTitle();
}

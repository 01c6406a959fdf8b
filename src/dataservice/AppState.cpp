/*
 * Holds the program-wide globals and derives the account set's paths. FuWuQi.WangLuoBan() decides
 * between the local DataPath folder and the server folder. Also fills settings from an xtsz row on
 * top of the built-in defaults.
 */
#include "AppState.h"

#include "AppInfo.h"
#include "WangLuoBan.h"

TZtInfo ZtInfo;
TXtszInfo XtszInfo = DefaultXtszInfo();
TUser CurrentUser;
bool CloseConfirm = false;

// E.g. DataPath "/data/" and dirName "zt1" give Path "/data/zt1/" and IniFile "/data/zt1/Set.Ini".
// Con is set only in the networked edition, to Folder + "/zt1/".
TZtInfo ZtInfoOf(const QString &name, const QString &dirName)
{
    TZtInfo info;
    info.Name = name;
    info.DirName = dirName;
    info.Path = AppInfo.DataPath + dirName + u'/';
    info.IniFile = info.Path + QStringLiteral("Set.Ini");
    if (FuWuQi.WangLuoBan())
        info.Con = FuWuQi.Folder + u'/' + dirName + u'/';
    return info;
}

QString ZtDbFolder(const TZtInfo &zt)
{
    return FuWuQi.WangLuoBan() ? zt.Con : zt.Path;
}

QString ZtDataDb(const TZtInfo &zt)
{
    // A Con that already names an .mdb file is used as it stands. Otherwise data.mdb is appended
    // to the folder.
    if (FuWuQi.WangLuoBan() && zt.Con.endsWith(QLatin1String(".mdb")))
        return zt.Con;
    return ZtDbFolder(zt) + QStringLiteral("data.mdb");
}

bool ZtDymbOnServer(const TZtInfo &zt)
{
    return FuWuQi.WangLuoBan() && !zt.Con.endsWith(QLatin1String(".mdb"));
}

QString ZangTaoLieBiaoDb()
{
    return FuWuQi.WangLuoBan() ? FuWuQi.Folder + QStringLiteral("/main.mdb")
                               : AppInfo.DataPath + QStringLiteral("main.mdb");
}

TXtszInfo DefaultXtszInfo()
{
    TXtszInfo x;
    x.GonSiMin = QStringLiteral("栖桐软件工作室");
    x.GonSiDiZhi = QStringLiteral("浙江省杭州市西湖区栖桐路8号");
    x.LianXiRen = QStringLiteral("客服部");
    x.DianHua = QStringLiteral("0571-88886666");
    x.CuanZen = QStringLiteral("0571-88886667");
    x.YouBian = QStringLiteral("310000");
    x.WangZan = QStringLiteral("www.qitong-soft.example");
    x.YouJian = QStringLiteral("service@qitong-soft.example");
    return x;
}

// Decimal columns that are missing or not integers keep x's current value. The switches count as
// on unless their column holds an integer other than 1. Every text column is copied as read.
void FillXtszInfo(const MemTable &xtsz, TXtszInfo &x, bool withSwitches)
{
    if (xtsz.rowCount() == 0)
        return;
    auto text = [&](const char *col) { return xtsz.value(0, QString::fromLatin1(col)).toString(); };
    auto number = [&](const char *col, int def) {
        bool ok = false;
        const int v = xtsz.value(0, QString::fromLatin1(col)).toInt(&ok);
        return ok ? v : def;
    };
    x.DanJiaXiaoSu = number("djxsw", x.DanJiaXiaoSu);
    x.SuLiangXiaoSu = number("slxsw", x.SuLiangXiaoSu);
    x.JinEXiaoSu = number("jexsw", x.JinEXiaoSu);
    x.GonSiMin = text("gsm");
    x.GonSiDiZhi = text("gsdz");
    x.LianXiRen = text("lxr");
    x.DianHua = text("dh");
    x.CuanZen = text("cz");
    x.YouBian = text("yb");
    x.WangZan = text("wz");
    x.YouJian = text("yj");
    if (withSwitches) {
        x.ZiDonJiXinSangPin = number("ZDJXSP", 1) == 1;
        x.ZiDonJiXinYuanGon = number("ZDJXYG", 1) == 1;
        x.ZiDonJiXinDanWei = number("ZDJXWLDW", 1) == 1;
    }
}

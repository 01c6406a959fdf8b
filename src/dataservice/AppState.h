#pragma once
// Program-wide records that live until the program ends: the current account set,
// its settings, the logged-in operator and the close-confirmation flag.
#include "KvClasses.h"

#include <QString>

// The current account set. Paths end with "/".
struct TZtInfo {
    QString Con;      // the networked edition: the account set's folder on the server, ending with "/"
    QString Name;     // ztm
    QString Path;     // DataPath + DirName + "/"
    QString DirName;  // ztdir
    QString IniFile;  // Path + "Set.Ini"
};

// The account set of that name in that folder under AppInfo.DataPath, with its paths
// (and in the networked edition its folder on the server: the settings and column
// files stay on the workstation).
TZtInfo ZtInfoOf(const QString &name, const QString &dirName);
// Where the account set's databases are opened: its folder, or on the server.
QString ZtDbFolder(const TZtInfo &zt);
// The account set's data.mdb: in its folder, or on the server, where the list may name
// the file itself (account sets the program made there: ZtFuWuQi.h) in Con.
QString ZtDataDb(const TZtInfo &zt);
// Whether the account set has a template database of its own on the server (an
// account set set up in a folder of its own there).
bool ZtDymbOnServer(const TZtInfo &zt);
// The account-set list database (main.mdb), here or on the server.
QString ZangTaoLieBiaoDb();

// The account set's settings (xtsz and the "sys" section of its settings file).
struct TXtszInfo {
    int DanJiaXiaoSu = 2;   // decimals of unit prices
    int SuLiangXiaoSu = 2;  // decimals of quantities
    int JinEXiaoSu = 2;     // decimals of amounts
    QString GonSiMin;
    QString GonSiDiZhi;
    QString LianXiRen;
    QString DianHua;
    QString CuanZen;
    QString YouBian;
    QString WangZan;
    QString YouJian;
    bool ZiDonJiXinSangPin = true;
    bool ZiDonJiXinYuanGon = true;
    bool ZiDonJiXinDanWei = true;
    bool QiYonShiShiTiShi = false;
    int ShiShiTiShiHs = 10;
};

// The settings used while xtsz holds no row: two decimals everywhere, the three
// automatic-recording switches on, and our own contact details as company details.
TXtszInfo DefaultXtszInfo();

// Fills the settings from the first row of "select * from xtsz": decimals and company
// details, and with withSwitches also the three automatic-recording switches. A table
// without rows changes nothing.
void FillXtszInfo(const MemTable &xtsz, TXtszInfo &x, bool withSwitches);

extern TZtInfo ZtInfo;
extern TXtszInfo XtszInfo;
extern TUser CurrentUser;
// The main window asks before closing only while this is set.
extern bool CloseConfirm;

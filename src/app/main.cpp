// The program: identity, folders and the Firebird lock folder, the main window and
// the data service. The start-up sequence (account set, login, settings) runs from
// the main window once it is shown.
#include "AppInfo.h"
#include "DanJuTonJiBase.h"
#include "GuanLiChuangKou.h"
#include "InstallLayout.h"
#include "JiBenZiLiaoChuangKou.h"
#include "My_DlgBox.h"
#include "QtDialogs.h"
#include "QuitOnSignal.h"
#include "ShengJiBao.h"
#include "SonHuoDanGuanLi.h"
#include "SonHuoDanXinXi.h"
#include "StartUp.h"
#include "SuJuMuKuai.h"
#include "TonJiChuangKou.h"
#include "ZtDbSession.h"
#include "ZtFuWuJinDu.h"
#include "ZuCuangKou.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <sys/stat.h>

namespace {

void setFirebirdLock()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString lock = WorkPathOf(AppInfo) + QStringLiteral("fblock");
    QDir().mkpath(lock);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

void loadChineseTranslations(QApplication &app)
{
    auto *qtBase = new QTranslator(&app);
    if (qtBase->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtBase);
}

// A system-wide installation keeps the user's books in the user's data folder,
// seeded from the installation at the first start; everything the program creates
// there stays the user's alone.
bool chooseFolders()
{
    const QString appPath = QCoreApplication::applicationDirPath();
    FillAppInfo(AppInfo, appPath, WorkFolderFor(appPath));
    if (!IsSystemInstall(AppInfo))
        return true;
    QString error;
    if (SeedUserData(appPath, WorkPathOf(AppInfo), &error)) {
        umask(077);
        return true;
    }
    ShowPrompt(QStringLiteral("无法建立数据文件夹 ") + WorkPathOf(AppInfo) + QStringLiteral("，程序不能启动！\n")
               + error);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallQtDialogs();
    if (!chooseFolders())
        return 1;
    SetApplicationIdentity();
    loadChineseTranslations(app);
    setFirebirdLock();
    QDir::setCurrent(AppInfo.SetPath);
    InstanceLock instanceLock;
    if (!TakeInstanceLock(instanceLock))
        return 0;
    // An update stopped between its steps is finished or dropped before anything runs.
    ShengJi::WanChengTiHuan(QCoreApplication::applicationFilePath(), AppInfo.AppPath + QStringLiteral("app.tmp"),
                            AppInfo.AppPath + QStringLiteral("app.tmp4"));

    // The checks and repairs of an account set at its start show their lines in the
    // progress window of backup and restore.
    SetZtProgressFactory(&ShowZtJinDu);
    TDm1 dm;
    Dm1 = &dm;
    RegisterJiBenZiLiaoMenu();
    RegisterGuanLiMenu();
    RegisterDanJuGuanLiMenu();
    RegisterTonJiMenu();
    RegisterSonHuoDanMenu();
    // the statements' "查看单据" shows the note in the entry window
    SetChaKanDanJu([](const QString &lsh, TFrmBase *owner) {
        OpenSonHuoDanXinXi(TFrmDanJuXinXiBase::ChaKan, lsh, owner ? owner->handle() : 0, owner);
    });
    TFrmZuCuangKou frame;
    TQuitOnSignal quitOnSignal([&frame](int) { QuitProgramOnSignal(&frame); });
    frame.setWindowTitle(AppInfo.Name + QStringLiteral(" V") + AppInfo.Version);
    frame.showMaximized();
    const int rc = app.exec();
    Dm1 = nullptr;
    return rc;
}

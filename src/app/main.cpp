// The program: identity, folders and the Firebird lock folder, the main window and
// the data service. The start-up sequence (account set, login, settings) runs from
// the main window once it is shown.
#include "AppInfo.h"
#include "DanJuTonJiBase.h"
#include "GuanLiChuangKou.h"
#include "JiBenZiLiaoChuangKou.h"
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

namespace {

void setFirebirdLock()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString lock = AppInfo.AppPath + QStringLiteral("fblock");
    QDir().mkpath(lock);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

void loadChineseTranslations(QApplication &app)
{
    auto *qtBase = new QTranslator(&app);
    if (qtBase->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtBase);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallQtDialogs();
    FillAppInfo(AppInfo, QCoreApplication::applicationDirPath());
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

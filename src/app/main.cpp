// The program: sets up identity, folders and the Firebird lock folder, then shows
// the main frame. The start-up sequence proper (account set, login, settings)
// runs from the main window once it is shown.
#include "AppInfo.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMdiArea>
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
    FillAppInfo(AppInfo, QCoreApplication::applicationDirPath());
    QApplication::setApplicationName(AppInfo.Name);
    QApplication::setApplicationDisplayName(AppInfo.Name);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);
    loadChineseTranslations(app);
    setFirebirdLock();
    QDir::setCurrent(AppInfo.SetPath);

    QMainWindow frame;
    frame.setObjectName(QStringLiteral("FrmZuCuangKou"));
    frame.setWindowTitle(AppInfo.Name + QStringLiteral(" V") + AppInfo.Version);
    auto *mdi = new QMdiArea(&frame);
    mdi->setViewMode(QMdiArea::TabbedView);
    frame.setCentralWidget(mdi);
    frame.resize(1024, 700);
    frame.showMaximized();
    return app.exec();
}

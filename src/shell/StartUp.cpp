#include "StartUp.h"

#include "AppInfo.h"
#include "InstallLayout.h"
#include "My_DlgBox.h"
#include "ZtDbSession.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>

Q_LOGGING_CATEGORY(lcStartUp, "shdgl.startup", QtWarningMsg)

QStringList InstanceLockFiles()
{
    // the folder the engine's locks go to: in a system-wide installation the user's own
    return {AppInfo.SetPath + QStringLiteral("shdgl.lock"), WorkPathOf(AppInfo) + QStringLiteral("fblock/shdgl.lock")};
}

bool TakeInstanceLock(InstanceLock &lock)
{
    lock.clear();
    for (const QString &path : InstanceLockFiles()) {
        QDir().mkpath(QFileInfo(path).path());
        auto file = std::make_unique<QLockFile>(path);
        // A lock left by a program that died is taken over (QLockFile checks its process).
        file->setStaleLockTime(0);
        if (file->tryLock(200)) {
            lock.push_back(std::move(file));
            continue;
        }
        if (file->error() == QLockFile::LockFailedError) {
            lock.clear();
            ShowPrompt(AlreadyRunningText());
            return false;
        }
        // A folder that cannot take a lock file: the other one decides. Without
        // either, the engine still refuses a second copy the database files.
        qCInfo(lcStartUp) << "no instance lock in" << path;
    }
    return true;
}

void SetApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("栖桐送货单管理助手"));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);
}

#include "StartUp.h"

#include "AppInfo.h"
#include "My_DlgBox.h"

#include <QApplication>
#include <QFont>

Q_LOGGING_CATEGORY(lcStartUp, "shdgl.startup", QtWarningMsg)

QString InstanceLockFile()
{
    return AppInfo.SetPath + QStringLiteral("shdgl.lock");
}

bool TakeInstanceLock(QLockFile &lock)
{
    // A lock left by a program that died is taken over (QLockFile checks its process).
    lock.setStaleLockTime(0);
    if (lock.tryLock(200))
        return true;
    // Only another instance holding the lock stops the start; a settings folder that
    // cannot take a lock file does not.
    if (lock.error() != QLockFile::LockFailedError)
        return true;
    ShowPrompt(QStringLiteral("本程序已在运行！请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！"));
    return false;
}

void SetApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("栖桐送货单管理助手"));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);
}

#pragma once
// What the program does before its main window: the one-instance rule and the
// start-up log category (enable with QT_LOGGING_RULES="shdgl.startup.info=true").
#include <QLockFile>
#include <QLoggingCategory>
#include <QStringList>

#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcStartUp)

// The lock files the instance holds while it runs.
using InstanceLock = std::vector<std::unique_ptr<QLockFile>>;
// Takes the installation's instance lock: a lock file in the settings folder and
// one in the installation's engine lock folder, which the engine must be able to
// write anyway, so a read-only settings folder still keeps a second copy out. When
// another running instance holds either, shows the one-instance message and
// returns false.
bool TakeInstanceLock(InstanceLock &lock);
// The lock files of the installation in AppInfo.
QStringList InstanceLockFiles();

// The program's name and screen font. The name is not set as the application's
// display name: Qt would append it to every window title, and each window's caption
// is exactly its own.
void SetApplicationIdentity();

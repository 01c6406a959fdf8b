#pragma once
// What the program does before its main window: the one-instance rule and the
// start-up log category (enable with QT_LOGGING_RULES="shdgl.startup.info=true").
#include <QLockFile>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStartUp)

// Takes the installation's instance lock (a lock file in the settings folder). When
// another running instance holds it, shows the one-instance message and returns false.
bool TakeInstanceLock(QLockFile &lock);
// The lock file of the installation in AppInfo.
QString InstanceLockFile();

// The program's name and screen font. The name is not set as the application's
// display name: Qt would append it to every window title, and each window's caption
// is exactly its own.
void SetApplicationIdentity();

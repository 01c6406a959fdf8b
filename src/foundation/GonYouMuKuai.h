#pragma once
// Folder routines and the choice helpers.
#include <QString>
#include <QStringList>

class QWidget;

// Removes the folder with everything in it, permanently and without asking. On
// failure (including a folder that is not there, or a path that is no folder) sets
// *error to "文件夹删除失败！" and returns false. owner may be null.
bool DelFolder(QWidget *owner, const QString &path, QString *error = nullptr);
// Appends path + "/" + name for every sub-folder of path (plain files are not
// listed), sorted by name. A trailing "/" or "\" of path is removed first.
void GetSubFolders(const QString &path, QStringList &list);

QString IfThenStr(bool condition, const QString &ifTrue, const QString &ifFalse);
int IfThenInt(bool condition, int ifTrue, int ifFalse);
qint64 IfThenInt64(bool condition, qint64 ifTrue, qint64 ifFalse);

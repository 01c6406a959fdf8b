#include "GonYouMuKuai.h"

#include <QDir>
#include <QFileInfo>

bool DelFolder(QWidget *owner, const QString &path, QString *error)
{
    Q_UNUSED(owner);
    const QFileInfo info(path);
    // An empty path would name the current folder, and the root is never ours to remove.
    bool ok = !path.trimmed().isEmpty() && info.isDir() && !info.isSymLink() && !QDir(path).isRoot();
    if (ok)
        ok = QDir(path).removeRecursively();
    if (!ok && error)
        *error = QStringLiteral("文件夹删除失败！");
    return ok;
}

void GetSubFolders(const QString &path, QStringList &list)
{
    QString folder = path;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (!dir.exists())
        return;
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names)
        list << folder + u'/' + name;
}

QString IfThenStr(bool condition, const QString &ifTrue, const QString &ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

int IfThenInt(bool condition, int ifTrue, int ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

qint64 IfThenInt64(bool condition, qint64 ifTrue, qint64 ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

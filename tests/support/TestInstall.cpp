/*
 * Builds a throwaway installation. The constructor copies data, set and defzt from the staged
 * folder into a temporary directory. It points FIREBIRD_LOCK at one lock folder per process and
 * fills AppInfo for the copy. The path helpers and account-set copies all work inside that folder.
 * Any failure leaves m_ok false with the reason in m_error. The temporary directory goes with the
 * object.
 */
#include "TestInstall.h"

#include "AppInfo.h"
#include "AppState.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
bool copyTree(const QString &from, const QString &to, QString *error)
{
    QDir().mkpath(to);
    // Walks from recursively and rebuilds each relative path under to, e.g. from/defzt/data.mdb
    // with to=root/defzt gives root/defzt/data.mdb. It stops at the first file that fails to copy,
    // leaving what was copied in place.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + u'/' + rel;
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
        } else if (!QFile::copy(src, dst)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(src, dst);
            return false;
        } else {
            // Owner read and write are added to the copied permissions, so read-only staged
            // databases can be written.
            QFile::setPermissions(dst, QFile::permissions(dst) | QFile::WriteOwner | QFile::ReadOwner);
        }
    }
    return true;
}
} // namespace

QString TestInstall::stageDir()
{
    return qEnvironmentVariable("SHDGL_STAGE_DIR");
}

QString TestInstall::sourceDir()
{
    return qEnvironmentVariable("SHDGL_SOURCE_DIR");
}

QString TestInstall::buildDir()
{
    return qEnvironmentVariable("SHDGL_BUILD_DIR");
}

TestInstall::TestInstall()
{
    const QString stage = stageDir();
    // A staged installation is recognised only by its defzt/data.mdb.
    if (stage.isEmpty() || !QFileInfo(stage + QStringLiteral("/defzt/data.mdb")).exists()) {
        m_error = QStringLiteral("SHDGL_STAGE_DIR does not point to a staged installation");
        return;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    const QString root = m_dir.path();
    for (const char *sub : {"data", "set", "defzt"}) {
        if (!copyTree(stage + u'/' + QLatin1String(sub), root + u'/' + QLatin1String(sub), &m_error))
            return;
    }
    // The embedded engine reads FIREBIRD_LOCK once per process: every installation of
    // one test program shares the lock folder of the first.
    static QTemporaryDir lockDir;
    // lockDir is a function-level static, so it is created once and outlives every installation
    // made later in the process.
    if (!lockDir.isValid()) {
        m_error = QStringLiteral("cannot create the lock folder");
        return;
    }
    // A FIREBIRD_LOCK already in the environment wins; only an unset one is pointed at lockDir.
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir.path()));
    FillAppInfo(AppInfo, root);
    m_ok = true;
}

QString TestInstall::path() const
{
    return m_dir.path() + u'/';
}

QString TestInstall::templateDataDb() const
{
    return path() + QStringLiteral("defzt/data.mdb");
}

QString TestInstall::templateDymbDb() const
{
    return path() + QStringLiteral("defzt/dymb.mdb");
}

QString TestInstall::mainDb() const
{
    return path() + QStringLiteral("data/main.mdb");
}

QString TestInstall::copyTemplateDataDb(const QString &name)
{
    const QString dst = path() + name;
    // QFile::copy refuses to overwrite, so the old file goes first; a failed copy returns an empty
    // string.
    QFile::remove(dst);
    if (!QFile::copy(templateDataDb(), dst))
        return {};
    QFile::setPermissions(dst, QFile::permissions(dst) | QFile::WriteOwner);
    return dst;
}

bool TestInstall::useNewZangTao(const QString &dir, const QString &name)
{
    // ZtInfo is set before copying. When the copy fails, it still names the new set, whose folder
    // may be incomplete.
    ZtInfo = ZtInfoOf(name.isEmpty() ? dir : name, dir);
    return copyTree(path() + QStringLiteral("defzt"), ZtInfo.Path, &m_error);
}

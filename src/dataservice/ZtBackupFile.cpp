#include "ZtBackupFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>

namespace {
const QString kTempSuffix = QStringLiteral(".part");

bool writeRecord(const QString &record, const QString &tempName)
{
    QSaveFile f(record);
    return f.open(QIODevice::WriteOnly) && f.write(tempName.toUtf8()) >= 0 && f.commit();
}
} // namespace

QString ZtBackupTempName(const QString &fileName)
{
    return fileName + kTempSuffix;
}

QString ZtBackupRecordPath(const QString &dbPath)
{
    return dbPath + QStringLiteral(".backup-pending");
}

bool ZtBackupToFile(const QString &dbPath, const QString &fileName, const FbServiceLineFn &onLine,
                    QString *error)
{
    const QString temp = ZtBackupTempName(fileName);
    const QString record = ZtBackupRecordPath(dbPath);
    QFile::remove(temp);
    // The record comes first: a kill at any later moment leaves it to the next start.
    if (!writeRecord(record, temp)) {
        *error = QStringLiteral("不能在账套文件夹中写入文件：") + record;
        return false;
    }
    bool ok = FbServiceBackup(dbPath, temp, onLine, error);
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(fileName).toStdString(), ec);
        if (ec) {
            *error = QStringLiteral("不能写入备份文件：") + QString::fromLocal8Bit(ec.message().c_str());
            ok = false;
        }
    }
    if (!ok)
        QFile::remove(temp);
    QFile::remove(record);
    return ok;
}

QString RemoveZtBackupLeftover(const QString &dbPath)
{
    const QString record = ZtBackupRecordPath(dbPath);
    QFile f(record);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString temp = QString::fromUtf8(f.readAll()).trimmed();
    f.close();
    QString removed;
    // Only a name this unit makes is removed, whatever the record holds.
    if (temp.endsWith(QStringLiteral(".KvBak") + kTempSuffix, Qt::CaseInsensitive) && QFileInfo(temp).isFile()
        && QFile::remove(temp))
        removed = temp;
    QFile::remove(record);
    return removed;
}

#pragma once
// A backup file that is either complete or absent under the name the user chose.
// The engine writes into a temporary file beside it, which is renamed over the
// chosen name only when the backup has finished; a backup killed halfway leaves no
// file that could pass for a good backup, and not even the temporary one: its name
// is recorded beside the database, and the next start removes it.
#include "SuJuKuCaoZuo.h"

#include <QString>

// The temporary name a backup to fileName is written under.
QString ZtBackupTempName(const QString &fileName);
// The record beside dbPath naming a backup's temporary file while it is written.
QString ZtBackupRecordPath(const QString &dbPath);

// Backs dbPath up into fileName through its temporary name. On failure nothing is
// left under either name, an earlier file named fileName is untouched, and *error
// holds the database's message.
bool ZtBackupToFile(const QString &dbPath, const QString &fileName, const FbServiceLineFn &onLine,
                    QString *error);

// Removes the temporary file a killed backup of dbPath left, and the record.
// Returns the file removed (empty when none).
QString RemoveZtBackupLeftover(const QString &dbPath);

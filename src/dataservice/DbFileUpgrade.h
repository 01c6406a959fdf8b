#pragma once
// Upgrading a database file made by an earlier version of the program, safely.
//
// First the program's own backup beside it (a .KvBak, ZtBackupFile.h), kept for the
// user; then the steps (SchemaUpgrade.h) run on a private copy of the file, which is
// checked (newest version, every table of the old file with as many rows) and only
// then renamed over the old file. A failure, a kill or a full disk at any moment
// before the rename leaves the old file exactly as it was; the rename itself is
// atomic. A record beside the file, written before the backup and removed at the
// end, lets the next start say that an upgrade was cut off and how it ended.
#include "SchemaUpgrade.h"
#include "SuJuKuCaoZuo.h"

#include <QString>
#include <QStringList>

enum class DbUpgradeOutcome {
    UpToDate,   // nothing to do
    Upgraded,
    NewerThanProgram,   // made by a newer program: must not be opened
    Unrecognised,       // holds objects that fit no version
    NotReadable,        // cannot be attached (error says why)
    Failed,             // the upgrade failed; the file is as it was
};

struct DbUpgradeReport {
    DbUpgradeOutcome outcome = DbUpgradeOutcome::UpToDate;
    int fromVersion = -1;
    int toVersion = -1;
    bool earlierAttemptCutOff = false;      // an earlier upgrade of this file did not reach its end
    bool earlierAttemptCompleted = false;   // ... but had renamed the upgraded file in place
    QStringList leftoversRemoved;           // its temporary files
    QString backupFile;                     // the backup made before this upgrade
    QString error;

    bool canOpen() const { return outcome == DbUpgradeOutcome::UpToDate || outcome == DbUpgradeOutcome::Upgraded; }
};

// The temporary copy the steps run on, and the record of an upgrade under way.
QString DbUpgradeTempPath(const QString &dbPath);
QString DbUpgradeRecordPath(const QString &dbPath);
// The backup made before upgrading from version `from`, beside the file: its base
// name, " 升级前备份 v<from> ", the date of the clock seam and ".KvBak".
QString DbUpgradeBackupPath(const QString &dbPath, int from);

// Brings dbPath to the newest version as described above; nothing may be attached to
// it. onProgress receives the whole way: the backup's lines, the copy, each statement.
DbUpgradeReport UpgradeDbFile(const QString &dbPath, SchemaKind kind, const SchemaProgressFn &onProgress);

// Brings a file that may be thrown away (a restore's temporary file) to the newest
// version in place: the steps, and for data.mdb the page cache the templates carry.
bool UpgradeDisposableDb(const QString &dbPath, SchemaKind kind, const SchemaProgressFn &onProgress, QString *error);

// What the user is told about the report, naming the database as `what`
// ("账套数据库", ...); empty when there is nothing to say.
QString DbUpgradeMessage(const DbUpgradeReport &report, const QString &what);

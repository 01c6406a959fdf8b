#pragma once
// A session of the program on an account set's data.mdb, and what its start does
// after a session that did not end cleanly.
//
// The 3.0 engine can bring a killed transaction's rows back: after a crash the
// pointer pages may call data pages "swept" that still hold the dead rows, and a
// sweep then moves the oldest interesting transaction past them, so they count as
// committed (lines twice under one key, an index that misses rows). So no account
// set is swept automatically (sweep interval 0), and a marker beside data.mdb,
// written when a session begins and removed when it ends cleanly, tells the next
// start to validate the database and, when validation finds anything or a
// transaction of the killed session lies dead below the oldest active one, to
// rebuild it through backup and restore.
//
// The same holds for every database file of the program (main.mdb, an account
// set's data.mdb and dymb.mdb). A session holds an exclusive lock (flock) on a
// lock file beside its database for as long as it lasts, so only one process
// works on a file at a time, and a marker counts as an unclean exit only when its
// owner's lock is free: a process never checks, repairs or removes the marker of
// a session that is still running elsewhere.
#include "FbDbMaintenance.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// What a long step shows and asks. The engine works on a thread of its own while
// the step waits for it; everything here is called on the thread that began the
// step: the engine's lines, the stage with the share of the whole step done, and
// about every 40 ms tick, which keeps the display live and returns true once the
// user asked to stop.
struct ZtProgress {
    ZtProgress(FbServiceLineFn onLine = {}) : line(std::move(onLine)) {}
    FbServiceLineFn line;
    std::function<void(const QString &stage, int percent)> stage;
    std::function<bool()> tick;
};

// Shows a long step: called with a title, returns what receives its progress; the
// display ends when the returned object's functions are destroyed. The shell
// installs one that shows its progress window; without one nothing is shown.
using ZtProgressFactory = std::function<ZtProgress(const QString &title)>;
void SetZtProgressFactory(const ZtProgressFactory &factory);

struct ZtStartReport {
    bool inUse = false;             // another process holds a session on the file: nothing was touched
    bool uncleanExit = false;       // the marker of an earlier session was found
    FbValidation validation;        // run only after an unclean exit
    FbHeaderInfo header;
    bool rebuilt = false;
    bool cancelled = false;         // the user stopped the check or rebuild: the file is as it was
    QString error;                  // a needed repair that failed, in words
    QStringList leftoversRemoved;   // temporary files of killed restores and backups
};

class ZtDbSession {
public:
    ZtDbSession() = default;
    ~ZtDbSession() { end(); }
    ZtDbSession(const ZtDbSession &) = delete;
    ZtDbSession &operator=(const ZtDbSession &) = delete;

    // Called before the first connection to dbPath; nothing may be attached to it.
    // Ends a session held on another database and takes the file's lock; when
    // another process holds it, returns with inUse and touches nothing. Then
    // removes leftovers of killed restores and backups, checks and repairs after an
    // unclean exit (progress through the installed factory, the outcome in a box),
    // makes sure the engine never sweeps the file on its own and writes the marker.
    // A session already held on dbPath is kept as it is.
    ZtStartReport begin(const QString &dbPath);
    // A clean end: the marker goes, unless a repair this session needed failed or
    // was cancelled.
    void end();
    QString dbPath() const { return m_dbPath; }

    static QString markerPath(const QString &dbPath);
    static QString lockPath(const QString &dbPath);

    static constexpr qint64 ErrRepair = 202612122335;

private:
    void releaseLock();

    QString m_dbPath;
    bool m_repairPending = false;
    int m_lockFd = -1;
};

// The message of a second copy of the program on files that one copy works on.
QString AlreadyRunningText();

// Rebuilds dbPath through the engine's backup and restore into a temporary file
// beside it, proves the new file (it opens, every table holds as many rows as the
// old one shows, its sweep interval is 0) and only then renames it over dbPath.
// On failure or when the user cancels (*cancelled) dbPath is left as it was, no
// temporary file stays, and *error says why.
bool RebuildZtDb(const QString &dbPath, const ZtProgress &progress, QString *error, bool *cancelled = nullptr);

// Removes what killed restores, rebuilds and backups of this database left: the
// temporary database and backup files beside it and a temporary backup file named
// by the backup's record (ZtBackupFile.h). Returns the paths removed.
QStringList RemoveZtLeftovers(const QString &dbPath);

// Rows of every table as the database shows them now; false when it cannot be read.
// A rebuild and an upgrade each check their new file against the old one with it.
bool TableRowCounts(const QString &dbPath, QMap<QString, qint64> *counts, QString *error);

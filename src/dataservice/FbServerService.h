#pragma once
// Account-set files on the networked edition's server, through the server's own
// service manager: a backup streamed from the server into a file of this workstation,
// a restore streamed from such a file into a new database on the server, and dropping
// a database. The server's administrator does these (the person who keeps the books'
// server, who types the password when asked; no workstation stores it).
//
// The same safety as the standalone edition: a backup is written under a temporary
// name and takes the file's name only when complete, so an existing backup stays until
// the new one is whole; a restore only ever creates a database that did not exist, and
// one it could not finish is dropped again.
#include "WangLuoBan.h"

#include <QString>
#include <functional>

struct FbServerLogin {
    TFuWuQi server;
    QString user;
    QString password;
};

// Called as the work goes on with the bytes moved so far (and, for a restore, the size
// of the whole file); returns true when the user asked to stop.
using FbStreamProgress = std::function<bool(qint64 done, qint64 total)>;

// The database serverDb (a path on the server) backed up into localFile (0600).
bool FbServerBackup(const FbServerLogin &login, const QString &serverDb, const QString &localFile,
                    const FbStreamProgress &progress, QString *error);

// localFile restored into serverDb, which must not exist yet. A run whose output stops
// before gbak's closing line (a cut-off backup file) is a failure.
bool FbServerRestore(const FbServerLogin &login, const QString &localFile, const QString &serverDb, int pageSize,
                     const FbStreamProgress &progress, QString *error);

// Whether serverDb can be attached by login (it exists and opens).
bool FbServerDatabaseExists(const FbServerLogin &login, const QString &serverDb, QString *error = nullptr);

// Drops serverDb; it must have no other attachment.
bool FbServerDrop(const FbServerLogin &login, const QString &serverDb, QString *error);

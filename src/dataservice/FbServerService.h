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

#include "FbServiceReply.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Firebird {
class IStatus;
class IUtil;
class IMaster;
class IService;
class IXpbBuilder;
class CheckStatusWrapper;
}   // namespace Firebird

struct FbServerLogin {
    TFuWuQi server;
    QString user;
    QString password;
};

// Whether a status holds an error, and the engine's words for it.
bool FbFailed(Firebird::IStatus *status);
QString FbStatusText(Firebird::IUtil *util, Firebird::IStatus *status);

// One attachment of a service manager (the server's, or the embedded engine's when the
// login names no server), detached when it goes. errorText() says why a step failed.
class FbService {
public:
    FbService();
    ~FbService();
    FbService(const FbService &) = delete;
    FbService &operator=(const FbService &) = delete;

    bool attach(const FbServerLogin &login);
    // Starts the action that addAction writes into the start buffer.
    bool start(const std::function<void(Firebird::IXpbBuilder *, Firebird::CheckStatusWrapper *)> &addAction);
    // One query: the items sent (may be none) and the items wanted; the reply parsed.
    bool query(const std::vector<unsigned char> &send, const std::vector<unsigned char> &wanted, FbServiceReply *reply);
    QString errorText() const { return m_error; }

private:
    bool fail(const QString &where);

    Firebird::IMaster *m_master;
    std::unique_ptr<Firebird::CheckStatusWrapper> m_status;
    Firebird::IService *m_service = nullptr;
    // a server answers a reply buffer of 64 KiB with nothing but "truncated" (its
    // lengths are two bytes): 32 KiB a query
    std::vector<unsigned char> m_buf = std::vector<unsigned char>(32 * 1024);
    QString m_error;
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

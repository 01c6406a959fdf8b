#pragma once
// Opening Firebird database files through Qt's QIBASE driver, cloning a connection,
// reading a result into an in-memory table, and telling database errors apart.
#include "MemTable.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

#include <optional>
#include <utility>

class QSqlQuery;

// One named QIBASE connection, removed from Qt's registry when this object dies.
// In the standalone edition every database file is opened by the embedded engine with
// user "sysdba", password "quiltbone"; in the networked edition (FuWuQi) on the
// server, with the login set by setServerLogin. Always the UTF8 connection character
// set.
class FbConnection {
public:
    FbConnection();
    ~FbConnection();
    FbConnection(const FbConnection &) = delete;
    FbConnection &operator=(const FbConnection &) = delete;

    // Opens the file at path (closing what was open). On failure errorText() says why.
    bool open(const QString &path);
    // Opens a file of this workstation with the embedded engine in either edition
    // (the networked edition's template cache).
    bool openLocal(const QString &path);
    // The server login of this connection's later opens, in place of the program's
    // (setServerLogin): the guest's for the lists before a login, an operator's with
    // the role RDB$ADMIN for the work on database users. Empty user: the program's.
    void setOwnLogin(const QString &user, const QString &password, const QString &role = {});
    // Opens a second, independent attachment with the same parameters as source.
    bool cloneFrom(const QSqlDatabase &source);
    void close();

    bool isOpen() const;
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }
    QString errorText() const { return m_error; }

    // The user and password of every later attachment to the server (the operator's,
    // after login). Before any login the guest, which may only list account sets and
    // operators. Not used by the standalone edition.
    // An operator logs in with the role that holds an operator's table privileges.
    static void setServerLogin(const QString &user, const QString &password, const QString &role = {});
    static QString serverUser();
    static inline const QString OperatorRole = QStringLiteral("SHDGL_OPERATOR");
    static inline const QString AdminRole = QStringLiteral("RDB$ADMIN");
    // For its lifetime, attachments opened on this thread use the given login: the
    // server administrator's, typed for one account-set step (create, restore) and
    // forgotten after it. Other threads (the upkeep, the journal) keep the operator's.
    class AdminLogin {
    public:
        AdminLogin(const QString &user, const QString &password);
        ~AdminLogin();
        AdminLogin(const AdminLogin &) = delete;
        AdminLogin &operator=(const AdminLogin &) = delete;

    private:
        std::optional<std::pair<QString, QString>> m_previous;
    };
    static inline const QString GuestName = QStringLiteral("SHDGL_GUEST");
    static inline const QString GuestPassword = QStringLiteral("shdgl-guest");

    static inline const QString UserName = QStringLiteral("sysdba");
    static inline const QString Password = QStringLiteral("quiltbone");
    static inline const QString ConnectOptions = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");

private:
    bool openPrepared(QSqlDatabase db);

    QString m_name;
    QString m_error;
    QString m_ownUser, m_ownPassword, m_ownRole;
};

// Text of a failed query or connection: the database's words, then the driver's.
QString sqlErrorText(const QSqlError &error);

// Reads every row of an executed query (use setForwardOnly(true) before exec) into
// out, mapping the QIBASE column types to the in-memory types: VARCHAR/CHAR -> String,
// SMALLINT/INTEGER/BIGINT -> integers, NUMERIC/DECIMAL -> Fixed (the driver's double
// rounded to 4 decimals at once), DOUBLE/FLOAT -> Double, DATE/TIME/TIMESTAMP, text
// BLOB -> TextBlob, other BLOB -> BinaryBlob. Returns false with the error text when
// fetching fails.
bool fetchQueryResult(QSqlQuery &query, MemTable *out, QString *error = nullptr);
// The same rows handed on in tables of at most batchRows rows (the last one may be
// shorter, none when there are no rows), so a result of millions of rows never sits
// in memory whole. take returns false to stop reading.
enum class FetchEnd { Done, Stopped, Failed };
FetchEnd fetchQueryBatches(QSqlQuery &query, int batchRows, const std::function<bool(const MemTable &)> &take,
                           QString *error = nullptr);

enum class DbErrorKind {
    ForeignKey,              // "violation of FOREIGN KEY constraint"
    UniqueKey,               // "violation of PRIMARY or UNIQUE KEY constraint"
    CtrlMemberCanNotDelete,  // the trigger that guards operators
    Other,
};
DbErrorKind classifyDbError(const QString &errorText);

// Whether a write failed only because another attachment wrote the same row at the
// same moment: it changed and committed the row while this write waited for it, or
// the two wait on each other. Done again, the write can succeed.
bool isConcurrentWriteConflict(const QString &errorText);

// Whether a statement failed because the attachment's connection to the server is
// gone (the server stopped, the network broke): nothing on it works any more.
bool isConnectionLost(const QString &errorText);

// Whether a connection failed because another process's engine holds the file.
bool isHeldByAnotherProcess(const QString &errorText);

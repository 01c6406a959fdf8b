#pragma once
// A write transaction on one connection for one scope. It begins when it is made
// and ends by commit() only; every other way out of the scope (an early return, a
// statement that failed, an exception) rolls it back in the destructor, so no path
// can leave a transaction open on the writing connection or commit half a change.
#include <QSqlDatabase>
#include <QString>

class WriteTransaction {
public:
    explicit WriteTransaction(QSqlDatabase db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    // Begun and not yet ended. False right after construction when the begin failed
    // (errorText() says why).
    bool isActive() const { return m_active; }
    // The database's words for the last failed begin, statement or commit.
    QString errorText() const { return m_error; }
    QSqlDatabase database() const { return m_db; }

    // One statement inside the transaction; false (errorText()) when it failed. A
    // failed statement leaves the transaction open: the engine has undone that
    // statement alone, and the caller decides whether the rest goes on.
    bool exec(const QString &sql);
    // The same for a statement that returns nothing (a change, an execute block), sent
    // as one request that the server prepares and runs: one exchange with a server
    // instead of the driver's two (prepare, then execute). Where the driver's handles
    // are not at hand it runs as exec().
    bool execDirect(const QString &sql);
    // False when the commit failed; the transaction is rolled back then.
    bool commit();
    void rollback();

private:
    QSqlDatabase m_db;
    QString m_error;
    bool m_active = false;
    unsigned m_handle = 0;   // the driver's transaction (FbLastStartedTransaction), 0 unknown
};

// Statements that change rows (insert, update, delete, update or insert, merge) joined
// into execute blocks of at most maxBytes of text each, in their order; any other
// statement stays on its own. Over a network each statement costs its own round trips
// (prepare, execute), a block of them the same as one. The engine undoes a block as it
// undoes a statement, and its error names the constraint and value as the statement's.
QStringList JoinedStatements(const QStringList &sqls, int maxBytes = 48 * 1024);
// Whether sql surely returns no rows: a block JoinedStatements made, or a change
// without RETURNING. Such a statement may go by WriteTransaction::execDirect.
bool ReturnsNoRows(const QString &sql);

#pragma once
// Transactions of the program's connections: read committed (the newest committed
// version of a row), waiting on locks. Qt's QIBASE driver starts every transaction
// with an empty parameter block, which the engine takes as snapshot isolation; a
// snapshot keeps showing a state that other transactions have moved past, and once
// several workstations share one server that shows stale lists and fails updates.
// The driver offers no option for it, so the program supplies the client library's
// start-transaction routine itself (FbTransactions.cpp): an empty parameter block is
// replaced by ReadCommittedTpb, any other block is passed on unchanged.
#include <QByteArray>

// isc_tpb_version3, write, read committed with record version, wait.
QByteArray ReadCommittedTpb();
// The same, read only. Firebird starts a read-only read-committed transaction as
// committed already, so one can stay open for a connection's life without holding
// back garbage collection (a write one would).
QByteArray ReadOnlyReadCommittedTpb();

// How the transactions this thread starts with the driver's empty block begin.
enum class FbStart { ReadCommitted, ReadOnly, SnapshotRead };

// While one lives, the transactions this thread starts begin as asked: FbReadOnlyStart
// as ReadOnlyReadCommittedTpb; FbSnapshotReadStart as a read-only snapshot (isc_tpb_read,
// isc_tpb_concurrency), whose statements all see the database as it was when the
// transaction started, whatever commits meanwhile.
class FbStartAs {
public:
    explicit FbStartAs(FbStart start);
    ~FbStartAs();
    FbStartAs(const FbStartAs &) = delete;
    FbStartAs &operator=(const FbStartAs &) = delete;

private:
    FbStart m_previous;
};
struct FbReadOnlyStart : FbStartAs {
    FbReadOnlyStart() : FbStartAs(FbStart::ReadOnly) {}
};
struct FbSnapshotReadStart : FbStartAs {
    FbSnapshotReadStart() : FbStartAs(FbStart::SnapshotRead) {}
};

// The transaction this thread started last through the program's routine, 0 when
// that start failed or none went through it. Right after QSqlDatabase::transaction()
// it is the driver's transaction on that connection, for the client library's calls
// the driver does not offer (WriteTransaction::execDirect).
unsigned FbLastStartedTransaction();

// True when the driver's transactions go through the program's routine (the
// executable exports it; see the dynamic list beside this file). Checked when a
// connection opens, so a program linked without it says so instead of silently
// running snapshot transactions.
bool FbReadCommittedInForce();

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

// While one lives, the transactions this thread starts are read only (ReadOnlyReadCommittedTpb).
class FbReadOnlyStart {
public:
    FbReadOnlyStart();
    ~FbReadOnlyStart();
    FbReadOnlyStart(const FbReadOnlyStart &) = delete;
    FbReadOnlyStart &operator=(const FbReadOnlyStart &) = delete;

private:
    bool m_previous;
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

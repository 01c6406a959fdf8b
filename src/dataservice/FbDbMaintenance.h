#pragma once
// Looking after a database file with the engine's own tools: the header's
// transaction counters and sweep interval (isc_database_info), the sweep interval
// set through the services API, and the full validation of the repair service.
#include "SuJuKuCaoZuo.h"

#include <QString>

struct FbHeaderInfo {
    qint64 oldestInteresting = 0;   // below it every transaction is committed
    qint64 oldestActive = 0;
    qint64 oldestSnapshot = 0;
    qint64 nextTransaction = 0;
    qint64 sweepInterval = 0;       // 0: the engine never sweeps on its own
    qint64 pageSize = 0;

    // A transaction that is neither committed nor active lies below the oldest
    // active one (a sound database keeps the two counters one apart). After a
    // crash that is the killed session's transaction, marked dead.
    bool hasDeadTransaction() const { return oldestActive - oldestInteresting > 1; }
};

// Attaches the file, starts and commits one transaction (so that the engine marks
// the transactions of a killed session dead and the counters say so) and reads the
// header. False with the database's message when the file cannot be attached.
bool FbReadHeader(const QString &dbPath, FbHeaderInfo *info, QString *error);

// Sets the header's sweep interval (isc_action_svc_properties).
bool FbSetSweepInterval(const QString &dbPath, int interval, QString *error);

// What a full validation (repair service: validate + full) found.
struct FbValidation {
    bool ran = false;          // false: the service could not run; error says why
    QStringList findings;      // the engine's summary of errors and warnings; empty when sound
    QString error;
};
// Validates the whole database; it must have no other attachment. Mends what the
// engine mends on its own (free and pointer page bookkeeping), nothing else.
FbValidation FbValidateFull(const QString &dbPath, const FbServiceLineFn &onLine);

#include "FbTransactions.h"

#include <cstdarg>
#include <dlfcn.h>
#include <ibase.h>
#include <vector>

namespace {

// The element the client library's isc_start_multiple reads per database.
struct TransactionElement {
    isc_db_handle *database;
    int tpbLength;
    const char *tpb;
};

const char kReadCommitted[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
const char kReadOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
const char kSnapshotRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};

thread_local FbStart startAs = FbStart::ReadCommitted;
thread_local isc_tr_handle lastStarted = 0;

} // namespace

QByteArray ReadCommittedTpb()
{
    return QByteArray(kReadCommitted, sizeof kReadCommitted);
}

QByteArray ReadOnlyReadCommittedTpb()
{
    return QByteArray(kReadOnly, sizeof kReadOnly);
}

FbStartAs::FbStartAs(FbStart start) : m_previous(startAs)
{
    startAs = start;
}

FbStartAs::~FbStartAs()
{
    startAs = m_previous;
}

// The driver (a plugin that binds to the first isc_start_transaction the process
// exports) lands here. The variadic call carries, per database, its handle, the
// length of its parameter block and the block.
extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                                              short count, ...)
{
    std::vector<TransactionElement> elements(count > 0 ? size_t(count) : 0, TransactionElement{nullptr, 0, nullptr});
    va_list args;
    va_start(args, count);
    for (TransactionElement &e : elements) {
        e.database = va_arg(args, isc_db_handle *);
        e.tpbLength = va_arg(args, int);
        e.tpb = va_arg(args, const char *);
        if (e.tpbLength == 0 || !e.tpb) {
            switch (startAs) {
            case FbStart::ReadCommitted:
                e.tpbLength = int(sizeof kReadCommitted);
                e.tpb = kReadCommitted;
                break;
            case FbStart::ReadOnly:
                e.tpbLength = int(sizeof kReadOnly);
                e.tpb = kReadOnly;
                break;
            case FbStart::SnapshotRead:
                e.tpbLength = int(sizeof kSnapshotRead);
                e.tpb = kSnapshotRead;
                break;
            }
        }
    }
    va_end(args);
    const ISC_STATUS failed = isc_start_multiple(status, transaction, count, elements.data());
    lastStarted = failed ? 0 : *transaction;
    return failed;
}

unsigned FbLastStartedTransaction()
{
    static_assert(sizeof(isc_tr_handle) == sizeof(unsigned));
    return lastStarted;
}

bool FbReadCommittedInForce()
{
    // Which routine the process exports is settled when it is loaded: look once.
    static const bool inForce = dlsym(RTLD_DEFAULT, "isc_start_transaction")
        == reinterpret_cast<void *>(&isc_start_transaction);
    return inForce;
}

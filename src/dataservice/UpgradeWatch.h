#pragma once
// How far one long statement of an upgrade has come while it runs.
//
// Building an index over a million lines or filling a kept table from them takes the
// engine many seconds in one call, and the call says nothing until it returns. The
// engine's monitoring tables do: read from a second attachment, MON$TABLE_STATS with
// MON$RECORD_STATS give, per table, the records the upgrading attachment has read,
// inserted, updated and deleted so far, and MON$IO_STATS the pages it has fetched and
// changed (its attachment-level counters, which grow while a statement runs and while
// its transaction commits). Against the number of records the tables a statement
// reads hold, that is an honest share of the statement's work.
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The records one attachment has read and written so far, per table (upper case
// names), and the pages it has fetched.
struct TableWork {
    qint64 reads = 0;
    qint64 inserts = 0;
    qint64 updates = 0;
    qint64 deletes = 0;
};
struct AttachmentWork {
    QMap<QString, TableWork> tables;
    qint64 fetches = 0;
    qint64 marks = 0;   // pages it has changed
};

// Row counts by table name (upper case, as TableRowCounts gives them).
using RowCounts = QMap<QString, qint64>;

// What a statement of an upgrade step is measured by while it runs.
struct StatementWork {
    // The tables it reads through, with their row counts: the table of CREATE INDEX
    // ... ON t; every table a DML statement or an EXECUTE BLOCK names, except the one
    // an INSERT writes into. Other DDL reads no records worth watching: empty.
    RowCounts tables;
    // An index is built when its transaction commits, where no statement counts the
    // records it reads: its scan is measured by the pages the attachment fetches, about
    // one per record and one per data page, and then the writing of its tree by the
    // pages it changes. A DML statement is measured by the records it reads and writes.
    bool byPages = false;
    // The table an INSERT writes into.
    QString target;

    // The work expected, in records: an index's; a DML statement's records read (each
    // table once) and about as many written again.
    qint64 expected() const;
    // A DML statement's work between two readings of the counters: the records of the
    // account set's tables read and written (the engine's own are not counted).
    qint64 readsBetween(const AttachmentWork &before, const AttachmentWork &now) const;
    qint64 writesBetween(const AttachmentWork &before, const AttachmentWork &now) const;
    qint64 doneBetween(const AttachmentWork &before, const AttachmentWork &now) const
    {
        return readsBetween(before, now) + writesBetween(before, now);
    }
};
StatementWork WorkOf(const QString &statement, const RowCounts &rows);

// The share one statement shows, reading after reading: what StatementWatch::ShareOf
// gives, never less than before. A DML statement that has stopped reading and only
// writes is giving out what it has read, sorted and grouped (a fill that totals a
// million lines into a few thousand rows): how many rows that makes is not known
// beforehand, so from there what its records leave of its share is approached by the
// rows it writes, and the bar moves on until it returns.
class StatementShare {
public:
    StatementShare() = default;
    StatementShare(const StatementWork &work, const AttachmentWork &before) : m_work(work), m_before(before) {}
    int after(const AttachmentWork &now);

private:
    StatementWork m_work;
    AttachmentWork m_before;
    int m_shown = 0;
    qint64 m_lastReads = -1;
    qint64 m_lastWrites = 0;
    bool m_givingOut = false;
    qint64 m_writesBefore = 0;   // the rows written until it began
};

// A thread with a second attachment to the database that reads the monitoring tables
// for the attachment with the given id (CURRENT_CONNECTION) while a statement runs.
class StatementWatch {
public:
    // share: the statement's share done so far, out of 1000, each time it grows.
    using ShareFn = std::function<void(int permille)>;

    StatementWatch(const QString &dbPath, qint64 attachmentId, ShareFn onShare);
    ~StatementWatch();
    StatementWatch(const StatementWatch &) = delete;
    StatementWatch &operator=(const StatementWatch &) = delete;

    // A statement starts: returns once the counters before it are known. finish()
    // returns the records it inserted, updated and deleted, per table (none when the
    // monitoring tables could not be read).
    void start(const StatementWork &work);
    QMap<QString, TableWork> finish();

    // The share of the work done between the readings, out of 1000, never 1000 itself
    // (the statement has not returned yet).
    static int ShareOf(const StatementWork &work, const AttachmentWork &before, const AttachmentWork &now);

private:
    enum class Ask { None, Start, Finish, Stop };
    void run();

    QString m_dbPath;
    qint64 m_attachment;
    ShareFn m_onShare;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    Ask m_ask = Ask::None;
    bool m_answered = false;
    bool m_watching = false;
    StatementWork m_work;      // of the running statement
    AttachmentWork m_before;   // the counters when the running statement started
    StatementShare m_share;    // its share
    bool m_beforeRead = false;
    int m_shown = 0;   // the share last reported
    QMap<QString, TableWork> m_result;
    std::thread m_thread;
};

// Reads the attachment's counters (a new snapshot each call). False when the monitoring
// tables cannot be read; the watch then just shows no share.
bool ReadAttachmentWork(QSqlDatabase monitor, qint64 attachmentId, AttachmentWork *out);

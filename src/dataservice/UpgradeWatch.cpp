#include "UpgradeWatch.h"

#include "FbConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <chrono>

namespace {

// A statement's words in upper case, without quoted texts and comments.
QStringList wordsOf(const QString &statement)
{
    static const QRegularExpression noise(QStringLiteral("'([^']|'')*'|--[^\\n]*|/\\*.*?\\*/"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_$]*"));
    const QString plain = QString(statement).replace(noise, QStringLiteral(" "));
    QStringList words;
    for (auto it = word.globalMatch(plain); it.hasNext();)
        words << it.next().captured().toUpper();
    return words;
}

// How often the counters are read while a statement runs: often enough for a bar that
// moves, rarely enough that the snapshots cost the upgrade nothing worth measuring.
constexpr std::chrono::milliseconds kPollEvery{200};

}   // namespace

StatementWork WorkOf(const QString &statement, const RowCounts &rows)
{
    const QStringList words = wordsOf(statement);
    StatementWork work;
    if (words.isEmpty())
        return work;
    auto take = [&](const QString &table) {
        if (rows.contains(table))
            work.tables.insert(table, rows.value(table));
    };
    const QString first = words.first();
    if (first == QLatin1String("CREATE")) {
        // CREATE [UNIQUE] [ASC[ENDING] | DESC[ENDING]] INDEX name ON table (...)
        const qsizetype index = words.indexOf(QStringLiteral("INDEX"));
        if (index > 0 && index <= 3 && words.value(index + 2) == QLatin1String("ON")) {
            take(words.value(index + 3));
            work.byPages = true;
        }
        return work;
    }
    static const QStringList dml = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                    QStringLiteral("MERGE"), QStringLiteral("EXECUTE")};
    if (!dml.contains(first))
        return work;
    qsizetype from = 0;
    if (first == QLatin1String("INSERT") && words.value(1) == QLatin1String("INTO")) {
        work.target = words.value(2);
        from = 3;   // the table written into is not read (unless named again below)
    }
    for (qsizetype i = from; i < words.size(); ++i)
        take(words.at(i));
    return work;
}

qint64 StatementWork::expected() const
{
    qint64 records = 0;
    for (const qint64 n : tables)
        records += n;
    return byPages ? records : 2 * records;
}

namespace {

bool enginesOwn(const QString &table)
{
    return table.startsWith(QLatin1String("RDB$")) || table.startsWith(QLatin1String("MON$"));
}

}   // namespace

qint64 StatementWork::readsBetween(const AttachmentWork &before, const AttachmentWork &now) const
{
    qint64 done = 0;
    for (auto it = now.tables.cbegin(); it != now.tables.cend(); ++it) {
        if (!enginesOwn(it.key()))
            done += it->reads - before.tables.value(it.key()).reads;
    }
    return std::max<qint64>(0, done);
}

qint64 StatementWork::writesBetween(const AttachmentWork &before, const AttachmentWork &now) const
{
    qint64 done = 0;
    for (auto it = now.tables.cbegin(); it != now.tables.cend(); ++it) {
        if (enginesOwn(it.key()))
            continue;
        const TableWork was = before.tables.value(it.key());
        done += (it->inserts - was.inserts) + (it->updates - was.updates) + (it->deletes - was.deletes);
    }
    return std::max<qint64>(0, done);
}

int StatementShare::after(const AttachmentWork &now)
{
    int share = StatementWatch::ShareOf(m_work, m_before, now);
    if (!m_work.byPages) {
        const qint64 reads = m_work.readsBetween(m_before, now);
        const qint64 writes = m_work.writesBetween(m_before, now);
        if (!m_givingOut && reads == m_lastReads && writes > m_lastWrites) {
            m_givingOut = true;
            m_writesBefore = m_lastWrites;
        }
        if (m_givingOut) {
            // half of what the records leave after a row for every twenty it read
            const double written = double(writes - m_writesBefore);
            const double half = std::max(1.0, double(m_work.expected()) / 40);
            share += int((999 - share) * written / (written + half));
        }
        m_lastReads = reads;
        m_lastWrites = writes;
    }
    m_shown = std::max(m_shown, std::min(999, share));
    return m_shown;
}

bool ReadAttachmentWork(QSqlDatabase monitor, qint64 attachmentId, AttachmentWork *out)
{
    // the snapshot lives as long as the transaction: a new one for each reading
    *out = {};
    monitor.transaction();
    QSqlQuery q(monitor);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "select trim(t.mon$table_name), r.mon$record_seq_reads + r.mon$record_idx_reads, r.mon$record_inserts, "
        "r.mon$record_updates, r.mon$record_deletes from mon$attachments a "
        "join mon$table_stats t on t.mon$stat_id = a.mon$stat_id and t.mon$stat_group = 1 "
        "join mon$record_stats r on r.mon$stat_id = t.mon$record_stat_id "
        "where a.mon$attachment_id = ?"));
    q.addBindValue(attachmentId);
    bool ok = q.exec();
    while (ok && q.next())
        out->tables.insert(
            q.value(0).toString(),
            {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong()});
    q.finish();
    QSqlQuery io(monitor);
    io.prepare(QStringLiteral("select i.mon$page_fetches, i.mon$page_marks from mon$attachments a "
                              "join mon$io_stats i on i.mon$stat_id = a.mon$stat_id "
                              "where a.mon$attachment_id = ?"));
    io.addBindValue(attachmentId);
    ok = ok && io.exec() && io.next();
    if (ok) {
        out->fetches = io.value(0).toLongLong();
        out->marks = io.value(1).toLongLong();
    }
    io.finish();
    monitor.commit();
    return ok;
}

namespace {

// An index's share: most of its time goes to the scan, about one fetch per record and
// one per data page (of ten records or more); the rest to writing the tree, whose
// number of pages is not known beforehand (about one per thousand short keys): that
// part only approaches its end.
int indexShare(const StatementWork &work, const AttachmentWork &before, const AttachmentWork &now)
{
    const double rows = double(work.expected());
    if (rows <= 0)
        return 0;
    const double scan = std::min(1.0, double(std::max<qint64>(0, now.fetches - before.fetches)) / (1.1 * rows));
    const double marks = double(std::max<qint64>(0, now.marks - before.marks));
    const double tree = marks / (marks + rows / 1000);
    return std::min(999, int(850 * scan + 150 * tree));
}

}   // namespace

int StatementWatch::ShareOf(const StatementWork &work, const AttachmentWork &before, const AttachmentWork &now)
{
    if (work.byPages)
        return indexShare(work, before, now);
    const qint64 expected = work.expected();
    if (expected <= 0)
        return 0;
    return int(std::min<qint64>(999, work.doneBetween(before, now) * 1000 / expected));
}

StatementWatch::StatementWatch(const QString &dbPath, qint64 attachmentId, ShareFn onShare)
    : m_dbPath(dbPath), m_attachment(attachmentId), m_onShare(std::move(onShare))
{
    m_thread = std::thread([this] { run(); });
}

StatementWatch::~StatementWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_ask = Ask::Stop;
    }
    m_cv.notify_all();
    m_thread.join();
}

void StatementWatch::start(const StatementWork &work)
{
    std::unique_lock lock(m_mutex);
    m_work = work;
    m_ask = Ask::Start;
    m_answered = false;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_answered; });
}

QMap<QString, TableWork> StatementWatch::finish()
{
    std::unique_lock lock(m_mutex);
    m_ask = Ask::Finish;
    m_answered = false;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_answered; });
    return m_result;
}

void StatementWatch::run()
{
    // its own attachment, opened and used on this thread only
    FbConnection con;
    const bool open = con.open(m_dbPath);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_cv.wait_for(lock, kPollEvery, [this] { return m_ask != Ask::None; });
        const Ask ask = m_ask;
        if (ask == Ask::Stop)
            break;
        if (ask == Ask::None && !m_watching)
            continue;
        lock.unlock();
        AttachmentWork now;
        const bool read = open && ReadAttachmentWork(con.database(), m_attachment, &now);
        lock.lock();
        if (ask == Ask::Start) {
            m_before = now;
            m_share = StatementShare(m_work, now);
            m_beforeRead = read;
            m_watching = true;
            m_shown = 0;
        } else if (ask == Ask::Finish) {
            m_result.clear();
            if (read && m_beforeRead) {
                for (auto it = now.tables.cbegin(); it != now.tables.cend(); ++it) {
                    const TableWork was = m_before.tables.value(it.key());
                    m_result.insert(it.key(),
                                    {it->reads - was.reads, it->inserts - was.inserts, it->updates - was.updates,
                                     it->deletes - was.deletes});
                }
            }
            m_watching = false;
        } else if (read && m_beforeRead) {
            // the share is reported under the lock: none comes after finish() returned
            const int share = m_share.after(now);
            if (share > m_shown) {
                m_shown = share;
                m_onShare(share);
            }
            continue;
        }
        if (ask != Ask::None) {
            m_ask = Ask::None;
            m_answered = true;
            m_cv.notify_all();
        }
    }
}

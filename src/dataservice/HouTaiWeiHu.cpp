#include "HouTaiWeiHu.h"

#include "AppInfo.h"
#include "FbConnection.h"
#include "My_DlgBox.h"
#include "TonJiHeBing.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace {
constexpr qint64 kErrWeiHu = 202612131705;
}

THouTaiWeiHu::THouTaiWeiHu(const QString &dbPath, const Timing &timing, const WangLuo &wangLuo, QObject *parent)
    : QObject(parent), m_dbPath(dbPath), m_timing(timing), m_wangLuo(wangLuo)
{
    // The timers fire only when the window thread has nothing else to do.
    connect(&m_foldTimer, &QTimer::timeout, this, &THouTaiWeiHu::QingQiuHeBing);
    connect(&m_statisticsTimer, &QTimer::timeout, this, &THouTaiWeiHu::QingQiuTongJi);
    connect(&m_trimTimer, &QTimer::timeout, this, &THouTaiWeiHu::QingQiuXiuJian);
    QTimer::singleShot(m_timing.startDelayMs, this, [this] {
        QingQiuTongJi();
        QingQiuHeBing();
        m_foldTimer.start(m_timing.idleFoldMs);
        m_statisticsTimer.start(m_timing.idleStatisticsMs);
        if (!m_wangLuo.user.isEmpty()) {
            QingQiuXiuJian();
            m_trimTimer.start(m_timing.idleTrimMs);
        }
    });
    m_thread = std::thread([this] { run(); });
}

THouTaiWeiHu::~THouTaiWeiHu()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void THouTaiWeiHu::QingQiuHeBing()
{
    {
        std::lock_guard lock(m_mutex);
        m_foldWanted = true;
    }
    m_wake.notify_all();
}

void THouTaiWeiHu::QingQiuTongJi()
{
    {
        std::lock_guard lock(m_mutex);
        m_statisticsWanted = true;
    }
    m_wake.notify_all();
}

void THouTaiWeiHu::QingQiuXiuJian()
{
    {
        std::lock_guard lock(m_mutex);
        m_trimWanted = true;
    }
    m_wake.notify_all();
}

THouTaiWeiHu::Stand THouTaiWeiHu::stand() const
{
    std::lock_guard lock(m_mutex);
    Stand s = m_stand;
    s.busy = m_running || m_foldWanted || m_statisticsWanted || m_trimWanted;
    return s;
}

// On a server the measuring attachment is the operator's with the role RDB$ADMIN,
// made for the pass alone; an operator who does not hold the role attaches without
// it, and the pass is left to one who does.
void THouTaiWeiHu::statisticsPass(QSqlDatabase &db)
{
    FbConnection owner;
    QSqlDatabase measuring = db;
    if (!m_wangLuo.user.isEmpty()) {
        owner.setOwnLogin(m_wangLuo.user, m_wangLuo.password, FbConnection::AdminRole);
        bool may = owner.open(m_dbPath);
        if (may) {
            QSqlQuery role(owner.database());
            may = role.exec(QStringLiteral("select trim(current_role) from rdb$database")) && role.next()
                && role.value(0).toString() == FbConnection::AdminRole;
        }
        if (!may) {
            std::lock_guard lock(m_mutex);
            ++m_stand.statisticsSkipped;
            return;
        }
        measuring = owner.database();
    }
    const SuoYinTongJi::BaoGao report = SuoYinTongJi::GengXin(measuring, m_timing.statisticsBudgetMs, &m_stop);
    if (!report.error.isEmpty())
        LogError(report.error, AppInfo.LogFile, kErrWeiHu);
    std::lock_guard lock(m_mutex);
    ++m_stand.statisticsPasses;
    m_stand.measured += report.measured;
    if (!report.error.isEmpty())
        m_stand.lastError = report.error;
}

// One slice of the journal's week (the procedure removes what every workstation read
// long ago); the next slice is asked for while a whole slice went.
void THouTaiWeiHu::trimSlice(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool ok = db.transaction() && q.prepare(QStringLiteral("select removed from shd_journal_trim(?)"));
    if (ok)
        q.addBindValue(TrimSliceRows);
    const bool done = ok && q.exec() && q.next();
    const int removed = done ? q.value(0).toInt() : 0;
    q.finish();
    const QString error = !done ? sqlErrorText(q.lastError()) : !db.commit() ? sqlErrorText(db.lastError()) : QString();
    if (!error.isEmpty()) {
        db.rollback();
        LogError(error, AppInfo.LogFile, kErrWeiHu);
    }
    std::lock_guard lock(m_mutex);
    if (!error.isEmpty()) {
        m_stand.lastError = error;   // asked again by the idle timer
        return;
    }
    m_stand.journalTrimmed += removed;
    if (removed >= TrimSliceRows)
        m_trimWanted = true;
}

// One slice, with the lock that tells a fold on another connection to give way.
// Asks for the next slice when this one stopped at a bound with change rows left.
void THouTaiWeiHu::foldSlice(QSqlDatabase &db)
{
    QString error;
    qint64 foldMs = 0;
    bool more = false;
    QElapsedTimer clock;
    int folded;
    qint64 totalMs;
    {
        std::lock_guard slice(m_sliceLock);
        clock.start();
        folded = TonJiHeBing::YiPian(db, m_chiCun.rows(), m_chiCun.foldMs(), &error, &more, &foldMs);
        totalMs = clock.elapsed();
        m_chiCun.record(folded, totalMs, more);
    }
    QString sweepError;
    if (folded > 0)
        TonJiHeBing::SaoChu(db, &sweepError);
    std::lock_guard lock(m_mutex);
    if (!sweepError.isEmpty())
        m_stand.lastError = sweepError;
    if (folded < 0) {
        // another fold held the rows: the next request tries again
        m_stand.lastError = error;
        return;
    }
    ++m_stand.slices;
    m_stand.rowsFolded += folded;
    m_stand.longestSliceMs = std::max(m_stand.longestSliceMs, foldMs);
    m_stand.longestCommitMs = std::max(m_stand.longestCommitMs, totalMs - foldMs);
    m_stand.longestWholeMs = std::max(m_stand.longestWholeMs, totalMs);
    if (more)
        m_foldWanted = true;
}

void THouTaiWeiHu::run()
{
    // attached at the first request: a session that ends before it never attaches
    FbConnection con;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_foldWanted || m_statisticsWanted || m_trimWanted; });
        if (m_stop)
            break;
        if (!con.isOpen()) {
            lock.unlock();
            const bool opened = con.open(m_dbPath);
            if (!opened)
                LogError(con.errorText(), AppInfo.LogFile, kErrWeiHu);
            lock.lock();
            if (!opened) {
                // asked again later (the idle timers), not in a loop
                m_stand.lastError = con.errorText();
                m_foldWanted = m_statisticsWanted = m_trimWanted = false;
                continue;
            }
        }
        QSqlDatabase db = con.database();
        m_running = true;
        if (m_statisticsWanted) {
            m_statisticsWanted = false;
            lock.unlock();
            statisticsPass(db);
            lock.lock();
        } else {
            const bool fold = m_foldWanted;
            // a save during the slice asks again
            (fold ? m_foldWanted : m_trimWanted) = false;
            lock.unlock();
            if (fold)
                foldSlice(db);
            else
                trimSlice(db);
            lock.lock();
            // a long fold or trim leaves the engine to the windows between its slices
            if (m_foldWanted || m_trimWanted)
                m_wake.wait_for(lock, std::chrono::milliseconds(m_timing.slicePauseMs),
                                [this] { return m_stop.load(); });
        }
        m_running = false;
    }
    lock.unlock();
    con.close();
}

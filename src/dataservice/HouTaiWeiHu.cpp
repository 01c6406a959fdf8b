#include "HouTaiWeiHu.h"

#include "AppInfo.h"
#include "FbConnection.h"
#include "My_DlgBox.h"
#include "TonJiHeBing.h"

#include <QElapsedTimer>

namespace {
constexpr qint64 kErrWeiHu = 202612131705;
}

THouTaiWeiHu::THouTaiWeiHu(const QString &dbPath, const Timing &timing, QObject *parent)
    : QObject(parent), m_dbPath(dbPath), m_timing(timing)
{
    // The timers fire only when the window thread has nothing else to do.
    connect(&m_foldTimer, &QTimer::timeout, this, &THouTaiWeiHu::QingQiuHeBing);
    connect(&m_statisticsTimer, &QTimer::timeout, this, &THouTaiWeiHu::QingQiuTongJi);
    QTimer::singleShot(m_timing.startDelayMs, this, [this] {
        QingQiuTongJi();
        QingQiuHeBing();
        m_foldTimer.start(m_timing.idleFoldMs);
        m_statisticsTimer.start(m_timing.idleStatisticsMs);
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

THouTaiWeiHu::Stand THouTaiWeiHu::stand() const
{
    std::lock_guard lock(m_mutex);
    Stand s = m_stand;
    s.busy = m_running || m_foldWanted || m_statisticsWanted;
    return s;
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
        folded = TonJiHeBing::YiPian(db, m_chiCun.rows(), m_chiCun.foldMs(), &error, &more, &foldMs, &m_foldLock);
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
    if (more)
        m_foldWanted = true;
}

void THouTaiWeiHu::run()
{
    // attached at the first request: a session that ends before it never attaches
    FbConnection con;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_foldWanted || m_statisticsWanted; });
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
                m_foldWanted = m_statisticsWanted = false;
                continue;
            }
        }
        QSqlDatabase db = con.database();
        m_running = true;
        if (m_statisticsWanted) {
            m_statisticsWanted = false;
            lock.unlock();
            const SuoYinTongJi::BaoGao report = SuoYinTongJi::GengXin(db, m_timing.statisticsBudgetMs, &m_stop);
            if (!report.error.isEmpty())
                LogError(report.error, AppInfo.LogFile, kErrWeiHu);
            lock.lock();
            ++m_stand.statisticsPasses;
            m_stand.measured += report.measured;
            if (!report.error.isEmpty())
                m_stand.lastError = report.error;
        } else {
            m_foldWanted = false;   // a save during the slice asks again
            lock.unlock();
            foldSlice(db);
            lock.lock();
            // a long fold leaves the engine to the windows between its slices
            if (m_foldWanted)
                m_wake.wait_for(lock, std::chrono::milliseconds(m_timing.slicePauseMs),
                                [this] { return m_stop.load(); });
        }
        m_running = false;
    }
    lock.unlock();
    con.close();
}

#pragma once
// The upkeep an account set needs while the program runs, done on a thread of its
// own with an attachment of its own so that no window ever waits for it: the fold of
// the product totals' change rows in short slices (TonJiHeBing.h) and the index
// statistics (SuoYinTongJi.h). The session asks for them (at its start, after saves
// and imports, and now and then while the program is idle); a request only wakes the
// thread. Nothing here touches a window.
#include "SuoYinTongJi.h"
#include "TonJiHeBing.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class THouTaiWeiHu : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int startDelayMs = 3000;      // the first pass waits for the windows to open
        int idleFoldMs = 60 * 1000;   // change rows another writer left
        int idleStatisticsMs = 20 * 60 * 1000;
        int slicePauseMs = 10;   // between two slices of a long fold
        qint64 statisticsBudgetMs = 60 * 1000;
        int idleTrimMs = 60 * 60 * 1000;   // the change journal's week (networked edition)
    };
    // The networked edition's operator. Measuring index statistics is the owner's
    // right on a server: the pass attaches with the role RDB$ADMIN, which an operator
    // with "操作员管理" holds in the account set, and is left to such an operator's
    // workstation otherwise (nothing logged). The upkeep there also trims the journal.
    struct WangLuo {
        QString user;   // empty: the standalone edition
        QString password;
    };
    // Starts the thread on the database file (an account set's data.mdb) and, after
    // the start delay, one fold and one statistics pass.
    explicit THouTaiWeiHu(const QString &dbPath, const Timing &timing, const WangLuo &wangLuo = {},
                          QObject *parent = nullptr);
    THouTaiWeiHu(const QString &dbPath, QObject *parent = nullptr) : THouTaiWeiHu(dbPath, Timing(), {}, parent) {}
    // Stops between two slices or two tables and waits for the thread.
    ~THouTaiWeiHu() override;

    void QingQiuHeBing();   // fold the change rows (after a save)
    void QingQiuTongJi();   // look at the index statistics (after an import, a restore, an upgrade)
    void QingQiuXiuJian();   // trim the change journal (networked edition)
    // Rows of the journal one trim slice removes at most.
    static constexpr int TrimSliceRows = 500;

    // Held for a whole slice: a fold on another connection of the session tries it
    // first and gives way instead of waiting for the slice's rows.
    std::mutex &sliceLock() { return m_sliceLock; }
    // The size of the next slice, learnt from the slices before; used under sliceLock.
    TonJiHeBing::PianChiCun &chiCun() { return m_chiCun; }

    // What the thread did so far, for tests and benchmarks.
    struct Stand {
        qint64 slices = 0;
        qint64 rowsFolded = 0;
        qint64 longestSliceMs = 0;    // the fold itself
        qint64 longestCommitMs = 0;   // the commit's wait for the disk after it
        qint64 longestWholeMs = 0;    // a slice with its commit, as a fold giving way waits for it
        qint64 statisticsPasses = 0;
        qint64 statisticsSkipped = 0;   // passes left to an operator who may measure
        qint64 journalTrimmed = 0;      // journal rows removed
        QStringList measured;   // tables whose indexes were measured again
        QString lastError;
        bool busy = false;   // a request is pending or running
    };
    Stand stand() const;

private:
    void run();
    void foldSlice(QSqlDatabase &db);
    void statisticsPass(QSqlDatabase &db);
    void trimSlice(QSqlDatabase &db);

    const QString m_dbPath;
    const Timing m_timing;
    const WangLuo m_wangLuo;
    QTimer m_foldTimer;
    QTimer m_statisticsTimer;
    QTimer m_trimTimer;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_foldWanted = false;
    bool m_statisticsWanted = false;
    bool m_trimWanted = false;
    bool m_running = false;
    std::atomic<bool> m_stop{false};
    Stand m_stand;
    std::mutex m_sliceLock;
    TonJiHeBing::PianChiCun m_chiCun;
    std::thread m_thread;
};

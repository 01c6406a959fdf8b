#pragma once
// A read connection of the networked edition that keeps what costs round trips to
// the server: one read-only read-committed transaction, started with the connection
// and held for its life (each statement still sees what others committed before it
// ran; the engine starts such a transaction as committed, so it holds back no garbage
// collection), and the statements run in it, kept prepared by their text. Over a
// slow link a read then costs the execution and its fetches only; without it the
// driver starts and commits a transaction around every statement and prepares it
// again each time.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <list>
#include <memory>
#include <utility>

class TChiJiuDu {
public:
    // Starts the transaction on db (open); active() says whether it did.
    explicit TChiJiuDu(QSqlDatabase db);
    ~TChiJiuDu();
    TChiJiuDu(const TChiJiuDu &) = delete;
    TChiJiuDu &operator=(const TChiJiuDu &) = delete;

    bool active() const { return m_active; }
    // The statement sql prepared in the transaction, forward only: kept from an
    // earlier call or prepared now (null with the database's words in *error). The
    // caller executes it; it stays valid until the next call.
    QSqlQuery *statement(const QString &sql, QString *error);
    int keptCount() const { return int(m_kept.size()); }
    // From ToSnapshot until FromSnapshot the statements run in a read-only snapshot
    // instead of the kept transaction, for a read whose statements must all see one
    // state. The kept statements belong to their transaction and go with it. false:
    // no transaction could be started (active() says so too).
    bool ToSnapshot();
    bool FromSnapshot();

    static constexpr int MaxKept = 48;

private:
    // Ends the running transaction and its statements, starts one as the guard says.
    template <class Start>
    bool restart();

    QSqlDatabase m_db;
    bool m_active = false;
    std::list<std::pair<QString, std::unique_ptr<QSqlQuery>>> m_kept;   // most recent first
};

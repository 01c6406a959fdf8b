#pragma once
// The change journal of the networked edition, read by a workstation: on the event
// shd_changed (posted by the server when a change commits) it reads the journal rows
// after the last one it has seen, in one statement, and hands them on. The rows say
// which table and which key changed and how; the lists refresh themselves from them
// as from the program's own change commands.
#include "ChiJiuDu.h"
#include "FbConnection.h"

#include <memory>

#include <QList>
#include <QObject>
#include <QSet>
#include <QSqlDriver>
#include <QTimer>

struct TRiZhiHang {
    qint64 id = 0;
    QString tbl;      // table
    QString key;      // the changed row's key
    QChar op;         // 'I', 'U' or 'D'
    QString byUser;   // the database user who changed it
    qint64 att = 0;   // the attachment that changed it
};

class TBianGengRiZhi : public QObject {
    Q_OBJECT
public:
    explicit TBianGengRiZhi(QObject *parent = nullptr);
    // Stops first: closing the connection runs the event loop, where a reading must
    // not meet half-destroyed members.
    ~TBianGengRiZhi() override;

    // Attaches to the account set's database on an attachment of its own, starts after
    // the journal's newest row and listens. False with the reason in *error.
    // With resumeAfter (the last row seen before the connection was lost) it goes on
    // from there, so nothing committed meanwhile is missed; when the journal's week
    // took rows after it already, it starts after the newest row and tells missed().
    bool start(const QString &dataPath, QString *error, qint64 resumeAfter = -1);
    void stop();
    bool listening() const { return m_listening; }
    static constexpr int SettleMs = 500;
    qint64 lastSeen() const { return m_last; }
    // Rows written through this attachment (the workstation's writing connection) are
    // its own changes, distributed already when they were made.
    void setOwnAttachment(qint64 att) { m_ownAtt = att; }
    // Another attachment whose rows are this workstation's own (operator management's,
    // which distributes its changes as the writing connection's do).
    void addOwnAttachment(qint64 att) { m_alsoOwn.insert(att); }
    // Reads what came since the last row seen (also called on every event).
    bool readNew(QString *error = nullptr);

    // How often a quiet listener asks the server whether it is still there: the
    // engine's event channel says nothing when the server goes away, and a
    // workstation nobody touches must still learn of it. One tiny statement, no rows.
    static constexpr int LivenessMs = 3000;

signals:
    void changed(const QList<TRiZhiHang> &rows);
    // Rows this workstation never read are gone: its windows read their lists again.
    void missed();
    // The connection to the server is gone (once; start() again after a new login).
    void connectionLost();

private:
    void onNotification(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);
    void checkAlive();
    void lost(const QString &error);

    // The statement of a reading, prepared in the connection's kept read transaction
    // (one round trip per reading instead of four); a plain one where none could start.
    QSqlQuery *statement(const QString &sql, QSqlQuery &holder, QString *error);

    FbConnection m_con;
    std::unique_ptr<TChiJiuDu> m_kept;   // on m_con
    qint64 m_last = 0;
    qint64 m_ownAtt = 0;
    QSet<qint64> m_alsoOwn;
    bool m_listening = false;
    QTimer m_alive;
};

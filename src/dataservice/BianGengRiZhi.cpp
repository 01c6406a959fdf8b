/*
 * Watches the shared change journal through a connection of its own. start() sets the last seen
 * id, subscribes to the shd_changed event and starts the liveness timer. Each notification, and
 * one read after SettleMs, fetches the journal rows above that id and emits those not from this
 * program's own attachments. checkAlive() pings the connection every LivenessMs, and a lost
 * connection stops listening and emits connectionLost() once. stop() undoes start().
 */
#include "BianGengRiZhi.h"

#include <QSqlQuery>
#include <QTimer>

namespace {
const QString kEvent = QStringLiteral("shd_changed");
}

TBianGengRiZhi::TBianGengRiZhi(QObject *parent) : QObject(parent)
{
    m_alive.setInterval(LivenessMs);
    connect(&m_alive, &QTimer::timeout, this, &TBianGengRiZhi::checkAlive);
}

TBianGengRiZhi::~TBianGengRiZhi()
{
    stop();
}

bool TBianGengRiZhi::start(const QString &dataPath, QString *error, qint64 resumeAfter)
{
    stop();
    if (!m_con.open(dataPath)) {
        *error = m_con.errorText();
        return false;
    }
    QSqlQuery q(m_con.database());
    if (!q.exec(QStringLiteral("select coalesce(max(id), 0), (select id from shd_journal_cut where k = 1) "
                               "from shd_journal"))
        || !q.next()) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    const qint64 newest = q.value(0).toLongLong();
    // A cut id above resumeAfter means rows after it are gone. E.g. resumeAfter 500 and cut 620
    // give gone, and reading starts at the newest id instead.
    const bool gone = resumeAfter >= 0 && q.value(1).toLongLong() > resumeAfter;
    m_last = resumeAfter < 0 || gone ? newest : resumeAfter;
    q.finish();
    m_kept = std::make_unique<TChiJiuDu>(m_con.database());
    if (gone)
        QTimer::singleShot(0, this, [this] { emit missed(); });
    QSqlDriver *driver = m_con.database().driver();
    // Qt::UniqueConnection keeps repeated start() calls on the same driver from connecting twice.
    connect(driver, &QSqlDriver::notification, this, &TBianGengRiZhi::onNotification, Qt::UniqueConnection);
    if (!driver->subscribeToNotification(kEvent)) {
        *error = sqlErrorText(driver->lastError());
        return false;
    }
    m_listening = true;
    m_alive.start();
    // The driver takes the engine's first answer to a subscription as its start and
    // tells nothing of it, so a change committed before that answer arrived would wait
    // for the next one: read once more when the subscription has surely settled.
    QTimer::singleShot(SettleMs, this, [this] {
        if (m_listening)
            readNew();
    });
    return true;
}

void TBianGengRiZhi::stop()
{
    m_alive.stop();
    if (m_listening && m_con.isOpen())
        m_con.database().driver()->unsubscribeFromNotification(kEvent);
    m_listening = false;
    m_kept.reset();
    m_con.close();
}

QSqlQuery *TBianGengRiZhi::statement(const QString &sql, QSqlQuery &holder, QString *error)
{
    // The kept statement object is used while active. Otherwise holder is prepared forward-only,
    // or null is returned with the error.
    if (m_kept && m_kept->active())
        return m_kept->statement(sql, error);
    holder.setForwardOnly(true);
    if (holder.prepare(sql))
        return &holder;
    *error = sqlErrorText(holder.lastError());
    return nullptr;
}

void TBianGengRiZhi::onNotification(const QString &name, QSqlDriver::NotificationSource, const QVariant &)
{
    if (name.compare(kEvent, Qt::CaseInsensitive) == 0)
        readNew();
}

void TBianGengRiZhi::checkAlive()
{
    QSqlQuery holder(m_con.database());
    QString error;
    QSqlQuery *q = statement(QStringLiteral("select 1 from rdb$database"), holder, &error);
    if (q && q->exec() && q->next()) {
        q->finish();
        return;
    }
    lost(q ? sqlErrorText(q->lastError()) : error);
}

void TBianGengRiZhi::lost(const QString &error)
{
    // Only a connection-loss error while listening acts; other failures leave listening on.
    if (!m_listening || !isConnectionLost(error))
        return;
    m_alive.stop();
    m_listening = false;
    emit connectionLost();
}

bool TBianGengRiZhi::readNew(QString *error)
{
    QSqlQuery holder(m_con.database());
    QString text;
    QSqlQuery *q = statement(
        QStringLiteral("select id, tbl, k, op, by_user, att from shd_journal where id > ? order by id"), holder, &text);
    if (q)
        q->addBindValue(m_last);
    if (!q || !q->exec()) {
        if (q)
            text = sqlErrorText(q->lastError());
        if (error)
            *error = text;
        lost(text);
        return false;
    }
    QList<TRiZhiHang> rows;
    while (q->next()) {
        TRiZhiHang r{q->value(0).toLongLong(),     q->value(1).toString().trimmed(), q->value(2).toString(),
                     q->value(3).toString().at(0), q->value(4).toString().trimmed(), q->value(5).toLongLong()};
        m_last = r.id;
        // m_last advances past every row, filtered or not, so own rows are never fetched again. An
        // m_ownAtt of 0 filters nothing by itself.
        if ((m_ownAtt == 0 || r.att != m_ownAtt) && !m_alsoOwn.contains(r.att))
            rows << r;
    }
    q->finish();
    if (!rows.isEmpty())
        emit changed(rows);
    return true;
}

/*
 * Turns the engine event posted on main.mdb into the added signal, over a connection the listener
 * owns and logs into as the guest. Signals come only after start succeeds, and stop, which the
 * destructor also runs, unsubscribes and closes.
 */
#include "ZtLbJianTing.h"

namespace {
const QString kEvent = QStringLiteral("shd_ztlb_added");
}

TZtLbJianTing::TZtLbJianTing(QObject *parent) : QObject(parent)
{
    m_con.setOwnLogin(FbConnection::GuestName, FbConnection::GuestPassword);
}

TZtLbJianTing::~TZtLbJianTing()
{
    stop();
}

bool TZtLbJianTing::start(const QString &mainPath, QString *error)
{
    // Stopping first lets start be called again, for example to move to another mainPath.
    stop();
    if (!m_con.open(mainPath)) {
        *error = m_con.errorText();
        return false;
    }
    QSqlDriver *driver = m_con.database().driver();
    // UniqueConnection keeps repeated starts from connecting the slot twice.
    connect(driver, &QSqlDriver::notification, this, &TZtLbJianTing::onNotification, Qt::UniqueConnection);
    if (!driver->subscribeToNotification(kEvent)) {
        *error = sqlErrorText(driver->lastError());
        // On a failed subscription the attachment closes, and m_listening stays false.
        m_con.close();
        return false;
    }
    m_listening = true;
    return true;
}

void TZtLbJianTing::stop()
{
    if (m_listening && m_con.isOpen())
        m_con.database().driver()->unsubscribeFromNotification(kEvent);
    m_listening = false;
    m_con.close();
}

void TZtLbJianTing::onNotification(const QString &name, QSqlDriver::NotificationSource, const QVariant &)
{
    // Event names are compared ignoring case, and nothing is emitted after stop has cleared
    // m_listening.
    if (m_listening && name.compare(kEvent, Qt::CaseInsensitive) == 0)
        emit added();
}

#include "DenLuJianShi.h"

#include <QSqlQuery>
#include <QUuid>

TDenLuJianShi::TDenLuJianShi(QObject *parent) : QObject(parent) {}

TDenLuJianShi::~TDenLuJianShi()
{
    stop();
}

bool TDenLuJianShi::start(const QString &dataPath, QString *error)
{
    stop();
    if (!m_con.open(dataPath)) {
        *error = m_con.errorText();
        return false;
    }
    QSqlDatabase db = m_con.database();
    QSqlQuery who(db);
    if (!who.exec(QStringLiteral("select trim(current_user) from rdb$database")) || !who.next()) {
        *error = sqlErrorText(who.lastError());
        return false;
    }
    m_user = who.value(0).toString();
    who.finish();
    m_event = QStringLiteral("shd_login_") + m_user;
    QSqlDriver *driver = db.driver();
    connect(driver, &QSqlDriver::notification, this, &TDenLuJianShi::onNotification, Qt::UniqueConnection);
    // listening first: a workstation that logs in right after this one is heard
    if (!driver->subscribeToNotification(m_event)) {
        *error = sqlErrorText(driver->lastError());
        return false;
    }
    m_listening = true;
    m_token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlQuery mark(db);
    mark.prepare(QStringLiteral("update or insert into shd_denglu (dbyh, token, sj) "
                                "values (current_user, ?, current_timestamp) matching (dbyh)"));
    mark.addBindValue(m_token);
    if (!mark.exec()) {
        *error = sqlErrorText(mark.lastError());
        stop();
        return false;
    }
    return true;
}

void TDenLuJianShi::stop()
{
    if (m_con.isOpen() && m_con.database().driver()->subscribedToNotifications().contains(m_event))
        m_con.database().driver()->unsubscribeFromNotification(m_event);
    m_listening = false;
    m_con.close();
}

bool TDenLuJianShi::stillHere()
{
    QSqlQuery q(m_con.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select token from shd_denglu where dbyh = current_user")))
        return true;   // a read that fails is no evidence of another login
    return !q.next() || q.value(0).toString() == m_token;
}

void TDenLuJianShi::onNotification(const QString &name, QSqlDriver::NotificationSource, const QVariant &)
{
    if (!m_listening || name != m_event || stillHere())
        return;
    // the driver subscribes again once this returns: the attachment closes afterwards
    m_listening = false;
    QMetaObject::invokeMethod(this, &TDenLuJianShi::stop, Qt::QueuedConnection);
    emit loggedInElsewhere();
}

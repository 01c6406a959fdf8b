#pragma once
// The account-set list's listener (networked edition): the trigger of ztlb posts
// shd_ztlb_added when a workstation adds an account set, and this workstation's
// chooser reads the list again (command 1128). On an attachment of its own to
// main.mdb as the guest, which may hear the event as anyone may.
#include "FbConnection.h"

#include <QObject>
#include <QSqlDriver>

class TZtLbJianTing : public QObject {
    Q_OBJECT
public:
    explicit TZtLbJianTing(QObject *parent = nullptr);
    ~TZtLbJianTing() override;

    // Attaches to the list at mainPath and listens; false with the reason in *error.
    bool start(const QString &mainPath, QString *error);
    void stop();
    bool listening() const { return m_listening; }

signals:
    void added();

private:
    void onNotification(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);

    FbConnection m_con;
    bool m_listening = false;
};

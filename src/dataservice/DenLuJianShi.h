#pragma once
// Where an operator is logged in (networked edition). A workstation that logs in
// writes a mark of its own (a random text) into shd_denglu for its database user;
// the row's trigger posts the event shd_login_<user>, and the workstation that held
// the login before reads a mark that is not its own: the operator has logged in
// elsewhere (1142, "当前操作员已在其他位置登录！").
#include "FbConnection.h"

#include <QObject>
#include <QSqlDriver>

class TDenLuJianShi : public QObject {
    Q_OBJECT
public:
    explicit TDenLuJianShi(QObject *parent = nullptr);
    ~TDenLuJianShi() override;

    // Attaches to the account set's data.mdb with the program's login, listens for
    // the user's event and then writes this workstation's mark. False with the reason.
    bool start(const QString &dataPath, QString *error);
    void stop();
    bool listening() const { return m_listening; }
    QString user() const { return m_user; }

    // Reads the mark now (also done on every event); true when it is still ours.
    bool stillHere();

signals:
    void loggedInElsewhere();

private:
    void onNotification(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);

    FbConnection m_con;
    QString m_user;
    QString m_event;
    QString m_token;
    bool m_listening = false;
};

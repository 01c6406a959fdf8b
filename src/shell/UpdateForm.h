#pragma once
// "软件在线升级": checks the update server's version number, downloads the package
// and its signature, verifies and unpacks it next to the program and swaps the
// program file. The transfers run asynchronously while the dialog stays live, so
// the same button cancels them.
#include "ShengJiBao.h"

#include <QDialog>
#include <QUrl>

class QFile;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

enum class TUpdateState { UsNone, UsCheckIngNews, UsDownLoadFile, UsUpdateFile };

class TFrmUpdateForm : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUpdateForm(QWidget *parent = nullptr);
    ~TFrmUpdateForm() override;

    TUpdateState CurrState = TUpdateState::UsNone;
    QUrl UpdateConfig;      // the version text
    QUrl UpdateFile;        // the package; its signature is UpdateFile + ".sig"
    qint64 AppVer = 0;
    bool HasUpdate = false;
    QString ExeName;        // the program file to replace (the running program)
    QByteArray PublicKey;   // the key packages must be signed with
    ShengJi::TiHuanHook SwapHook;   // called before each step of the swap (tests fail a step)

    // "检测更新" / "停止更新"; in a system-wide installation only says that updates
    // come with the package
    void BtnClick();

    QLabel *LblZhuangTai = nullptr;
    QProgressBar *Pb = nullptr;
    QPushButton *Btn = nullptr;

    // Escape or the title bar's × while work runs: a transfer is cancelled as the
    // button cancels it (after the same question) and the window closes when the
    // work has stopped; the file swap is never interrupted.
    void reject() override;

private:
    bool busy() const { return CurrState != TUpdateState::UsNone || m_working; }
    bool m_working = false;       // BtnClick's flow is on the stack
    bool m_closeWhenDone = false;

    bool CheckNews();
    bool DownLoadFile();
    bool ReplaceFile();
    // Runs a GET to its end; the body when into is null. False with the error text.
    bool get(const QUrl &url, QFile *into, QByteArray *body, QString *error, bool withProgress);

    QNetworkAccessManager *m_net = nullptr;
    QNetworkReply *m_reply = nullptr;
};

// The update server's addresses: the settings file's "Server" in section "update"
// (HTTPS by default) with the two fixed paths.
QUrl UpdateConfigUrl();
QUrl UpdateFileUrl();

// The menu's "软件在线升级": true when the program was replaced and must end.
bool RunUpdate(QWidget *parent);

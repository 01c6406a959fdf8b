/*
 * Runs the online update from one dialog: check the server's version number, download the package,
 * fetch its signature, then verify, unpack and swap the program file. BtnClick chains CheckNews,
 * DownLoadFile and ReplaceFile, and each step sets CurrState around its work. Every transfer goes
 * through get, which spins a local event loop so the dialog stays responsive. During that loop, a
 * second click or a close reaches BtnClick or reject and aborts m_reply. The abort makes get
 * return false, and the chain stops.
 */
#include "UpdateForm.h"

#include "AppInfo.h"
#include "IniCaoZuo.h"
#include "InstallLayout.h"
#include "My_DlgBox.h"
#include "ShengJiBao.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDefaultServer = QStringLiteral("https://www.qitong-soft.example");
const QString kConfigPath = QStringLiteral("/Soft/uptatedfile/shdgl/pc/vertxt.html");
const QString kFilePath = QStringLiteral("/Soft/uptatedfile/shdgl/pc/app.zip");

QUrl serverUrl(const QString &path)
{
    QString server = IniReadStr(QStringLiteral("Server"), QStringLiteral("update"), AppInfo.IniFile, kDefaultServer);
    while (server.endsWith(u'/'))
        server.chop(1);
    return QUrl(server + path);
}

}   // namespace

QUrl UpdateConfigUrl()
{
    return serverUrl(kConfigPath);
}

QUrl UpdateFileUrl()
{
    return serverUrl(kFilePath);
}

TFrmUpdateForm::TFrmUpdateForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("软件在线升级"));
    auto *header = new QLabel(QStringLiteral("    软件在线升级"));
    header->setStyleSheet(QStringLiteral("font-weight: bold; padding: 8px;"));
    LblZhuangTai = new QLabel;
    LblZhuangTai->hide();
    Pb = new QProgressBar;
    Pb->setAccessibleName(QStringLiteral("下载进度"));
    Btn = new QPushButton(QStringLiteral("检测更新"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(LblZhuangTai);
    layout->addWidget(Pb);
    layout->addWidget(Btn, 0, Qt::AlignRight);
    resize(420, 160);
    m_net = new QNetworkAccessManager(this);
    // AppVer, ExeName and PublicKey are public fields filled with the running program's values, so
    // a caller can replace them before BtnClick.
    AppVer = ShengJi::AppVer;
    ExeName = QCoreApplication::applicationFilePath();
    PublicKey = ShengJi::GongYao();
    connect(Btn, &QPushButton::clicked, this, &TFrmUpdateForm::BtnClick);
}

TFrmUpdateForm::~TFrmUpdateForm()
{
    // A transfer still running when the dialog goes is aborted, so its lambdas cannot reach the
    // widgets after they are destroyed.
    if (m_reply)
        m_reply->abort();
}

void TFrmUpdateForm::BtnClick()
{
    // Clicks arrive here while get's nested loop runs, so during a transfer the button means
    // "stop". The abort finishes the reply with an error, get returns false, and the chain in the
    // outer BtnClick call unwinds.
    if (CurrState == TUpdateState::UsCheckIngNews || CurrState == TUpdateState::UsDownLoadFile) {
        if (AskYesNo(QStringLiteral("您真的要取消本操作吗？")) == Answer::Yes && m_reply)
            m_reply->abort();
        return;
    }
    if (CurrState != TUpdateState::UsNone)
        return;   // the files are being replaced: that cannot stop halfway
    // A system-wide installation belongs to the package manager: the program never
    // replaces a file there, the next version comes with the package.
    if (IsSystemInstall(AppInfo)) {
        ShowPrompt(QStringLiteral(
            "本软件由系统软件包安装，在线升级不能替换它。\n新版本随软件包提供，请通过系统的软件更新（如 apt）升级。"));
        return;
    }
    LblZhuangTai->show();
    Btn->setText(QStringLiteral("停止更新"));
    m_working = true;
    // The && chain stops at the first step that fails or is declined. Each step has already shown
    // its own message, so nothing more is said here on false.
    const bool done = CheckNews() && DownLoadFile() && ReplaceFile();
    m_working = false;
    Btn->setText(QStringLiteral("检测更新"));
    LblZhuangTai->hide();
    if (done) {
        ShowPrompt(QStringLiteral("软件升级成功，软件将自动关闭！"));
        // HasUpdate is set only after a complete swap; RunUpdate returns it so the program can
        // end.
        HasUpdate = true;
        accept();
    } else if (m_closeWhenDone) {
        m_closeWhenDone = false;
        QDialog::reject();
    }
}

void TFrmUpdateForm::reject()
{
    // busy also counts m_working, which covers the gaps between steps when CurrState is UsNone,
    // for example while CheckNews asks whether to upgrade.
    if (!busy()) {
        QDialog::reject();
        return;
    }
    // closing would leave the work running unseen, and its questions and the swap
    // would follow in a hidden window
    if (CurrState == TUpdateState::UsCheckIngNews || CurrState == TUpdateState::UsDownLoadFile) {
        if (AskYesNo(QStringLiteral("您真的要取消本操作吗？")) == Answer::Yes && m_reply) {
            m_closeWhenDone = true;
            m_reply->abort();
        }
    }
}

bool TFrmUpdateForm::get(const QUrl &url, QFile *into, QByteArray *body, QString *error, bool withProgress)
{
    QNetworkRequest request(url);
    // Redirects are followed, but not from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_net->get(request);
    // m_reply is what the button, reject and the destructor abort.
    m_reply = reply;
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (into)
        connect(reply, &QNetworkReply::readyRead, this, [reply, into] { into->write(reply->readAll()); });
    bool started = false;
    if (withProgress) {
        connect(reply, &QNetworkReply::downloadProgress, this, [this, &started](qint64 received, qint64 total) {
            if (!started) {
                started = true;
                // An unknown size arrives as -1 and becomes a maximum of 0. The bar then shows a
                // busy indicator, and the check below skips the byte counts.
                Pb->setMaximum(int(qMax<qint64>(total, 0)));
                Pb->setValue(0);
            }
            if (Pb->maximum() > 0) {
                LblZhuangTai->setText(QStringLiteral("已下载") + QString::number(received) + QStringLiteral("bytes   / ")
                                      + QString::number(total) + QStringLiteral("bytes。 "));
                Pb->setValue(int(received));
            }
        });
    }
    // A reply that has already finished will never emit finished again, so exec would wait
    // forever.
    if (!reply->isFinished())
        loop.exec();
    // m_reply is cleared before deleteLater, so no later abort touches a reply that is being
    // deleted.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        *error = reply->errorString();
        return false;
    }
    // Data still buffered after the last readyRead is written here, so the file receives the whole
    // body.
    if (into)
        into->write(reply->readAll());
    else
        *body = reply->readAll();
    return true;
}

bool TFrmUpdateForm::CheckNews()
{
    CurrState = TUpdateState::UsCheckIngNews;
    LblZhuangTai->setText(QStringLiteral("正在检测是否有新版本。。。"));
    QByteArray body;
    QString error;
    const bool fetched = get(UpdateConfig, nullptr, &body, &error, false);
    // The state returns to UsNone before any prompt, so the questions below are not treated as a
    // cancellable transfer.
    CurrState = TUpdateState::UsNone;
    qint64 version = 0;
    // a text that is not a number is a broken answer like a failed transfer
    if (!fetched || !ShengJi::JieXiBanBen(body, version)) {
        ShowPrompt(QStringLiteral("检测新版本时失败！请确认您的电脑可以正常访问互联网"));
        return false;
    }
    // A well-formed 0 from the server means "busy" rather than "no version".
    if (version == 0) {
        ShowPrompt(QStringLiteral("服务器忙，请稍候再试！"));
        return false;
    }
    // A newer version is offered, for example server 105 against AppVer 104. An equal or older
    // version ends with "already up to date".
    if (version > AppVer)
        return AskYesNo(QStringLiteral("检测到新版本，是否升级？")) == Answer::Yes;
    ShowPrompt(QStringLiteral("当前已是最新版本！"));
    return false;
}

bool TFrmUpdateForm::DownLoadFile()
{
    QFile file(AppInfo.SetPath + QStringLiteral("app.tmp"));
    // Truncate discards any leftover from an earlier attempt.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowPrompt(QStringLiteral("出现意外错误，升级停止！") + file.errorString());
        return false;
    }
    CurrState = TUpdateState::UsDownLoadFile;
    QString error;
    QByteArray unused;
    // The flush result counts, so a disk write failure fails the download even when the transfer
    // succeeded.
    const bool ok = get(UpdateFile, &file, &unused, &error, true) && file.flush();
    file.close();
    CurrState = TUpdateState::UsNone;
    if (!ok)
        ShowPrompt(QStringLiteral("出现意外错误，升级停止！") + error);
    return ok;
}

bool TFrmUpdateForm::ReplaceFile()
{
    CurrState = TUpdateState::UsUpdateFile;
    const auto done = [this](bool ok) {
        CurrState = TUpdateState::UsNone;
        return ok;
    };
    // the package counts only with the publisher's signature: a damaged, truncated
    // or foreign package never gets near the program file
    QByteArray package, signature, executable;
    QFile downloaded(AppInfo.SetPath + QStringLiteral("app.tmp"));
    QString error;
    const bool readable = downloaded.open(QIODevice::ReadOnly);
    if (readable)
        package = downloaded.readAll();
    CurrState = TUpdateState::UsDownLoadFile;   // the signature's transfer can be cancelled
    // The signature's address is the package's with ".sig" appended. It is fetched only when the
    // downloaded file could be read.
    const bool signed_ = readable && get(QUrl(UpdateFile.toString() + QStringLiteral(".sig")), nullptr, &signature,
                                         &error, false);
    CurrState = TUpdateState::UsUpdateFile;
    // The signature is checked over the whole package before anything is unpacked. A wrong
    // signature and a package that will not unpack both end with the same message.
    if (!signed_ || !ShengJi::YanQian(package, signature, PublicKey) || !ShengJi::JieBao(package, executable)) {
        ShowPrompt(QStringLiteral("文件较验失败！"));
        return done(false);
    }
    const QString newExe = AppInfo.AppPath + QStringLiteral("app.tmp");
    QFile unpacked(newExe);
    // A short write counts as failure, so a partly written program file never reaches the swap.
    if (!unpacked.open(QIODevice::WriteOnly | QIODevice::Truncate) || unpacked.write(executable) != executable.size()
        || !unpacked.flush()) {
        ShowPrompt(QStringLiteral("文件较验失败！"));
        return done(false);
    }
    unpacked.close();
    // SwapHook is passed through and runs before each step of the swap. Only the second failure's
    // message tells the user the old program is unchanged.
    switch (ShengJi::TiHuan(ExeName, newExe, AppInfo.AppPath + QStringLiteral("app.tmp4"), SwapHook)) {
    case ShengJi::TiHuanJieGuo::Ok:
        return done(true);
    case ShengJi::TiHuanJieGuo::JiuWenJianWeiYiDong:
        ShowPrompt(QStringLiteral("文件更新失败！1"));
        break;
    case ShengJi::TiHuanJieGuo::XinWenJianWeiFangRu:
        ShowPrompt(QStringLiteral("文件更新失败！2\n原程序没有改动，软件可以继续使用。"));
        break;
    }
    return done(false);
}

// The URLs are set before the modal loop. The form lives on the stack and is gone when this
// returns.
bool RunUpdate(QWidget *parent)
{
    TFrmUpdateForm form(parent);
    form.UpdateConfig = UpdateConfigUrl();
    form.UpdateFile = UpdateFileUrl();
    dialogs().execModal(&form);
    return form.HasUpdate;
}

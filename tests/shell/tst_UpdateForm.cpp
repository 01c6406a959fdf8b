// The online update against a small HTTP server of the test's own: the version
// check's answers, a good signed package replacing the program file, damaged,
// truncated and foreign packages refused with the program untouched, cancelling a
// running download, and a failed swap that puts the old program back.
#include "AppInfo.h"
#include "ScriptedDialogs.h"
#include "ShengJiBao.h"
#include "UpdateForm.h"

#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Serves fixed bodies by path. A stalling route announces its whole length but
// sends half and keeps the connection open, like a transfer that hangs.
class TinyHttpServer : public QTcpServer {
public:
    // One route's reply: the body sent after a 200 header whose Content-Length is always the full
    // body size, even when stall holds most of it back.
    struct Route {
        QByteArray body;
        bool stall = false;
    };
    // Keyed by the path exactly as it appears in the request line, such as "/ver.html"; a path
    // missing here gets an empty 404 reply, which is how a test makes the version text or the
    // signature unavailable.
    QMap<QString, Route> routes;

    // Binds to a free port chosen by the system on the loopback address; init checks isListening
    // before any test uses the server.
    TinyHttpServer() { listen(QHostAddress::LocalHost); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

protected:
    // Each connection gets its own socket parented to the server, so sockets still open, such as a
    // stalled one, are destroyed with the server in cleanup.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        // The request may arrive over several reads; the buffer is shared through the lambda's
        // copy and grows until the blank line ending the headers has arrived.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            // The path is the second space-separated field of the request line: "GET /app.zip
            // HTTP/1.1" yields "/app.zip". A query string would stay part of it and match no
            // route.
            const QString path = QString::fromLatin1(request->split(' ').value(1));
            if (!routes.contains(path)) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            // contains has just been checked, so operator[] finds the entry here and never inserts
            // an empty one.
            const Route &r = routes[path];
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(r.body.size())
                          + "\r\nConnection: close\r\n\r\n");
            if (r.stall) {
                // two pieces apart in time (the client reports progress at most every
                // few milliseconds), then nothing more
                const QByteArray body = r.body;
                // With a 1000-byte body: bytes 0..249 now, bytes 250..499 after 100 ms, the other
                // 500 never, while the announced length stays 1000, so the client keeps waiting.
                socket->write(body.left(body.size() / 4));
                // The timer is tied to the socket, so if the socket goes first the second piece is
                // not sent; the body is captured by value, so replacing the route meanwhile does
                // not affect it.
                QTimer::singleShot(100, socket, [socket, body] { socket->write(body.mid(body.size() / 4, body.size() / 4)); });
                return;
            }
            // The whole body, then disconnect; disconnectFromHost waits for pending writes, so the
            // client receives every byte before the connection closes.
            socket->write(r.body);
            socket->disconnectFromHost();
        });
    }
};

// Content every test writes into the program file; comparing the file with it afterwards shows
// whether the update touched the program.
const QByteArray kOld = "old program build";

}   // namespace

class tst_UpdateForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void versionText_data();
    void versionText();
    void packageRoundTrip();
    void checkAnswers_data();
    void checkAnswers();
    void newerVersionReplacesProgram();
    void refusedPackages_data();
    void refusedPackages();
    void cancelDuringDownload_data();
    void cancelDuringDownload();
    void failedSwapRestoresProgram();
    void systemInstallLeavesProgramToPackage();

private:
    // Makes the version text one above ShengJi::AppVer, so the form always finds a newer version,
    // and serves the package; a null signature leaves "/app.zip.sig" unrouted, so that request
    // gets a 404.
    void publish(const QByteArray &package, const QByteArray &signature, bool stall = false);
    // Points the form at this test's server and program file and hands it the public key from
    // initTestCase; the window is shown so the visibility checks in cancelDuringDownload mean
    // something.
    std::unique_ptr<TFrmUpdateForm> makeForm();
    // Returns "<missing>" for an unreadable file, so a comparison against kOld or the new program
    // fails instead of passing on empty data.
    QByteArray fileData(const QString &path) const;

    // Made once per run; m_secret signs packages, m_public goes into every form.
    QByteArray m_public, m_secret;
    QByteArray m_newProgram;
    // Recreated by init for each test, so files one test leaves behind, such as app.tmp4, cannot
    // affect the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TinyHttpServer> m_server;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QString m_exe;
};

// The key pair and the new program body are built once and shared by all tests; the body is 20000
// numbers, each followed by a space, the same bytes on every run.
void tst_UpdateForm::initTestCase()
{
    ShengJi::XinMiYao(m_public, m_secret);
    QCOMPARE(m_public.size(), 32);
    for (int i = 0; i < 20000; ++i)
        m_newProgram += QByteArray::number(i * 7919 % 10007) + ' ';
}

void tst_UpdateForm::init()
{
    // Every AppInfo path is redirected into the fresh directory; SetPath is created here, and
    // DataPath lies under AppPath, the one setting systemInstallLeavesProgramToPackage changes.
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath(QStringLiteral("set"));
    AppInfo.AppPath = m_dir->path() + u'/';
    AppInfo.SetPath = m_dir->path() + QStringLiteral("/set/");
    AppInfo.DataPath = AppInfo.AppPath + QStringLiteral("data/");
    m_exe = AppInfo.AppPath + QStringLiteral("shdgl");
    QFile exe(m_exe);
    QVERIFY(exe.open(QIODevice::WriteOnly));
    exe.write(kOld);
    exe.close();
    // Owner execute permission is set so newerVersionReplacesProgram can check that the replaced
    // file still carries it.
    exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_server = std::make_unique<TinyHttpServer>();
    QVERIFY(m_server->isListening());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

// Dialogs go first, then the server with its sockets, then the directory the form wrote into.
void tst_UpdateForm::cleanup()
{
    m_dialogs.reset();
    m_server.reset();
    m_dir.reset();
}

void tst_UpdateForm::publish(const QByteArray &package, const QByteArray &signature, bool stall)
{
    // Aggregate initialisation: {body} leaves stall false.
    m_server->routes[QStringLiteral("/ver.html")] = {QByteArray::number(ShengJi::AppVer + 1)};
    m_server->routes[QStringLiteral("/app.zip")] = {package, stall};
    if (!signature.isNull())
        m_server->routes[QStringLiteral("/app.zip.sig")] = {signature};
}

std::unique_ptr<TFrmUpdateForm> tst_UpdateForm::makeForm()
{
    auto form = std::make_unique<TFrmUpdateForm>();
    form->UpdateConfig = m_server->url(QStringLiteral("/ver.html"));
    form->UpdateFile = m_server->url(QStringLiteral("/app.zip"));
    form->ExeName = m_exe;
    form->PublicKey = m_public;
    form->show();
    return form;
}

QByteArray tst_UpdateForm::fileData(const QString &path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void tst_UpdateForm::versionText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("version");
    QTest::newRow("plain") << QByteArray("201112031012") << true << qint64(201112031012);
    QTest::newRow("line end") << QByteArray(" 201201010000\r\n") << true << qint64(201201010000);
    // "0" parses successfully; checkAnswers shows that the form answers a parsed 0 with the busy
    // message rather than the failure message.
    QTest::newRow("zero") << QByteArray("0") << true << qint64(0);
    QTest::newRow("html page") << QByteArray("<html>busy</html>") << false << qint64(0);
    QTest::newRow("sign") << QByteArray("-5") << false << qint64(0);
    QTest::newRow("fraction") << QByteArray("2011.5") << false << qint64(0);
    // Twenty digits exceed qint64's maximum of about 9.22e18, so the value cannot be held and is
    // refused.
    QTest::newRow("too large") << QByteArray("99999999999999999999") << false << qint64(0);
    QTest::newRow("empty") << QByteArray() << false << qint64(0);
}

void tst_UpdateForm::versionText()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(qint64, version);
    // v starts at 0 and every refused row expects 0, so a failing parse must not leave a partial
    // value behind.
    qint64 v = 0;
    QCOMPARE(ShengJi::JieXiBanBen(body, v), ok);
    QCOMPARE(v, version);
}

void tst_UpdateForm::packageRoundTrip()
{
    // Packing then unpacking must return exactly the original bytes.
    const QByteArray package = ShengJi::DaBao(m_newProgram);
    QByteArray out;
    QVERIFY(ShengJi::JieBao(package, out));
    QCOMPARE(out, m_newProgram);
    // only the low 32 bits of the length count
    QByteArray high = package;
    // Altering byte 5 must leave the decoded program unchanged.
    high[5] = char(0x7f);
    QVERIFY(ShengJi::JieBao(high, out));
    QCOMPARE(out, m_newProgram);
    // a stream shorter than its length, and no stream at all, are damaged
    QVERIFY(!ShengJi::JieBao(package.left(package.size() / 2), out));
    // Keeps the first 8 bytes and replaces everything after them with 100 'x' bytes.
    QVERIFY(!ShengJi::JieBao(package.left(8) + QByteArray(100, 'x'), out));
    QVERIFY(!ShengJi::JieBao(QByteArray("abc"), out));
    // out still holds the program from the successful call at 202: the three failed calls leave it
    // as it was.
    QCOMPARE(out, m_newProgram);
}

void tst_UpdateForm::checkAnswers_data()
{
    QTest::addColumn<QByteArray>("version");   // empty: the server has no version text
    QTest::addColumn<QString>("message");
    // The rows differ only in the served version text; each must end on its message with no
    // download and the program unchanged.
    QTest::newRow("same version") << QByteArray::number(ShengJi::AppVer) << "当前已是最新版本！";
    QTest::newRow("older") << QByteArray::number(ShengJi::AppVer - 1) << "当前已是最新版本！";
    QTest::newRow("busy") << QByteArray("0") << "服务器忙，请稍候再试！";
    QTest::newRow("not a number") << QByteArray("2011x") << "检测新版本时失败！请确认您的电脑可以正常访问互联网";
    QTest::newRow("no version text") << QByteArray() << "检测新版本时失败！请确认您的电脑可以正常访问互联网";
    // Only this row reaches the upgrade question, which the queued No answers.
    QTest::newRow("newer, answered no") << QByteArray::number(ShengJi::AppVer + 1) << "检测到新版本，是否升级？";
}

void tst_UpdateForm::checkAnswers()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, message);
    // An empty version leaves "/ver.html" without a route, so the check gets a 404.
    if (!version.isEmpty())
        m_server->routes[QStringLiteral("/ver.html")] = {version};
    // The package is served in every row, so a download would succeed if started; the app.tmp
    // check below shows that none starts.
    m_server->routes[QStringLiteral("/app.zip")] = {ShengJi::DaBao(m_newProgram)};
    m_dialogs->answers.enqueue(Answer::No);
    auto form = makeForm();
    // click returns only once the check and its message are finished, so the asserts below see the
    // final state.
    form->Btn->click();
    QCOMPARE(m_dialogs->lastText(), message);
    QVERIFY(!form->HasUpdate);
    QCOMPARE(form->Btn->text(), QStringLiteral("检测更新"));
    QVERIFY(form->LblZhuangTai->isHidden());
    QVERIFY(!QFile::exists(AppInfo.SetPath + QStringLiteral("app.tmp")));   // nothing downloaded
    QCOMPARE(fileData(m_exe), kOld);
}

void tst_UpdateForm::newerVersionReplacesProgram()
{
    const QByteArray package = ShengJi::DaBao(m_newProgram);
    publish(package, ShengJi::QianMin(package, m_secret));
    m_dialogs->answers.enqueue(Answer::Yes);
    auto form = makeForm();
    form->Btn->click();
    // Exactly two messages: the question answered Yes, then success, with no failure text between
    // them.
    QCOMPARE(m_dialogs->texts(), (QStringList{QStringLiteral("检测到新版本，是否升级？"),
                                              QStringLiteral("软件升级成功，软件将自动关闭！")}));
    QVERIFY(form->HasUpdate);
    QCOMPARE(fileData(m_exe), m_newProgram);
    // The old program is kept beside the new one as app.tmp4 in AppPath.
    QCOMPARE(fileData(AppInfo.AppPath + QStringLiteral("app.tmp4")), kOld);
    QVERIFY(QFile::permissions(m_exe) & QFile::ExeOwner);
    // Progress counts bytes of the package, so at the end both maximum and value equal its size.
    QCOMPARE(form->Pb->maximum(), package.size());
    QCOMPARE(form->Pb->value(), package.size());
    QCOMPARE(form->LblZhuangTai->text(), QStringLiteral("已下载%1bytes   / %1bytes。 ").arg(package.size()));
}

void tst_UpdateForm::refusedPackages_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("truncated package") << 0;
    QTest::newRow("signed with another key") << 1;
    QTest::newRow("no signature") << 2;
    QTest::newRow("signed, but not a package") << 3;
}

void tst_UpdateForm::refusedPackages()
{
    QFETCH(int, kind);
    QByteArray package = ShengJi::DaBao(m_newProgram);
    QByteArray signature = ShengJi::QianMin(package, m_secret);
    // Kind 0: the server announces and sends the shortened length, so the transfer completes
    // normally and the refusal has to come from checking the content.
    if (kind == 0) {
        package.chop(package.size() / 3);
    } else if (kind == 1) {
        QByteArray otherPublic, otherSecret;
        ShengJi::XinMiYao(otherPublic, otherSecret);
        signature = ShengJi::QianMin(package, otherSecret);
    } else if (kind == 2) {
        // A null QByteArray makes publish skip the signature route.
        signature = QByteArray();
    } else {
        package = "not a package at all";
        // Kind 3 carries a valid signature by the right key, so only unpacking can refuse it.
        signature = ShengJi::QianMin(package, m_secret);
    }
    publish(package, signature);
    m_dialogs->answers.enqueue(Answer::Yes);
    auto form = makeForm();
    form->Btn->click();
    // All four kinds end on the same message and leave no app.tmp4, so the program file was never
    // swapped.
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("文件较验失败！"));
    QVERIFY(!form->HasUpdate);
    QCOMPARE(fileData(m_exe), kOld);
    QVERIFY(!QFile::exists(AppInfo.AppPath + QStringLiteral("app.tmp4")));
    QCOMPARE(form->CurrState, TUpdateState::UsNone);
}

void tst_UpdateForm::cancelDuringDownload_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("停止更新") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("title bar ×") << "close";
}

void tst_UpdateForm::cancelDuringDownload()
{
    QFETCH(QString, how);
    const QByteArray package = ShengJi::DaBao(m_newProgram);
    // stall is true: the package stops at half, so the form stays in its download state until
    // cancelled.
    publish(package, ShengJi::QianMin(package, m_secret), true);
    m_dialogs->answers.enqueue(Answer::Yes);   // upgrade
    // The second Yes confirms the cancel question that each of the three ways raises.
    m_dialogs->answers.enqueue(Answer::Yes);   // cancel it
    auto form = makeForm();
    // once half the package has arrived, the user presses "停止更新", Escape or ×
    QTimer poll;
    bool pressed = false;
    // The poll runs inside the event loop that form->Btn->click() keeps turning while it
    // downloads; it presses once, on the first tick after the first piece has moved the progress
    // bar.
    connect(&poll, &QTimer::timeout, form.get(), [&] {
        if (!pressed && form->CurrState == TUpdateState::UsDownLoadFile && form->Pb->value() > 0) {
            pressed = true;
            QCOMPARE(form->Btn->text(), QStringLiteral("停止更新"));
            if (how == QLatin1String("button"))
                form->Btn->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else
                form->close();
            QVERIFY(form->isVisible());   // the window stays until the transfer has stopped
        }
    });
    poll.start(10);
    // click returns only after the whole flow, cancel included, so pressed must already be true.
    form->Btn->click();
    QVERIFY(pressed);
    // Index 0 is the upgrade question, index 1 the cancel confirmation.
    QCOMPARE(m_dialogs->texts().at(1), QStringLiteral("您真的要取消本操作吗？"));
    QVERIFY2(m_dialogs->lastText().startsWith(QStringLiteral("出现意外错误，升级停止！")),
             qPrintable(m_dialogs->lastText()));
    // The message carries text beyond its fixed prefix.
    QVERIFY(m_dialogs->lastText().size() > QStringLiteral("出现意外错误，升级停止！").size());
    QVERIFY(!form->HasUpdate);
    QCOMPARE(fileData(m_exe), kOld);
    QCOMPARE(form->CurrState, TUpdateState::UsNone);
    QCOMPARE(form->isVisible(), how == QLatin1String("button"));   // closing closes once stopped
}

void tst_UpdateForm::failedSwapRestoresProgram()
{
    const QByteArray package = ShengJi::DaBao(m_newProgram);
    publish(package, ShengJi::QianMin(package, m_secret));
    m_dialogs->answers.enqueue(Answer::Yes);
    auto form = makeForm();
    // the new program cannot take the old one's place (a virus scanner holding it, say)
    form->SwapHook = [](ShengJi::TiHuanBu step) { return step != ShengJi::TiHuanBu::FangRuXin; };
    form->Btn->click();
    // Failing at FangRuXin gives a message starting with the 2 variant that also says the program
    // was not changed; the old file is back, app.tmp4 is gone and no TiHuanJiLu record remains.
    QVERIFY2(m_dialogs->lastText().startsWith(QStringLiteral("文件更新失败！2")), qPrintable(m_dialogs->lastText()));
    QVERIFY(m_dialogs->lastText().contains(QStringLiteral("原程序没有改动")));
    QCOMPARE(fileData(m_exe), kOld);
    QVERIFY(!QFile::exists(AppInfo.AppPath + QStringLiteral("app.tmp4")));
    QVERIFY(!QFile::exists(ShengJi::TiHuanJiLu(m_exe)));
    QVERIFY(!form->HasUpdate);

    // nothing can be written beside the program: nothing changes
    m_dialogs->answers.enqueue(Answer::Yes);
    // The same form is reused, so after the failure another click starts a fresh check; failing
    // every step gives the 1 variant.
    form->SwapHook = [](ShengJi::TiHuanBu) { return false; };
    form->Btn->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("文件更新失败！1"));
    QCOMPARE(fileData(m_exe), kOld);
}

void tst_UpdateForm::systemInstallLeavesProgramToPackage()
{
    // a newer, well signed package is waiting and the user would say yes to it
    const QByteArray package = ShengJi::DaBao(m_newProgram);
    publish(package, ShengJi::QianMin(package, m_secret));
    m_dialogs->answers.enqueue(Answer::Yes);
    // Listed before the form exists, to show afterwards that nothing was added to or removed from
    // AppPath.
    const QStringList before = QDir(AppInfo.AppPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    AppInfo.DataPath = m_dir->path() + QStringLiteral("/home/data/");   // data kept in the user's folder
    auto form = makeForm();
    form->Btn->click();
    // Exactly one message: the upgrade question is never asked, so the queued Yes stays unused.
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("本软件由系统软件包安装，在线升级不能替换它。\n"
                                        "新版本随软件包提供，请通过系统的软件更新（如 apt）升级。")});
    QVERIFY(!form->HasUpdate);
    QCOMPARE(form->CurrState, TUpdateState::UsNone);
    QCOMPARE(form->Btn->text(), QStringLiteral("检测更新"));
    QCOMPARE(fileData(m_exe), kOld);
    QCOMPARE(QDir(AppInfo.AppPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // SetPath stays empty, so nothing was downloaded.
    QCOMPARE(QDir(AppInfo.SetPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(tst_UpdateForm)
#include "tst_UpdateForm.moc"

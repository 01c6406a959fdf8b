#include "QuitOnSignal.h"

#include "AppState.h"
#include "StartUp.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <ibase.h>
#include <thread>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void notify(int signal)
{
    if (g_pipe[1] < 0)
        return;
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void onSignal(int signal)
{
    notify(signal);
}

// Called by the engine before it shuts itself down. A shutdown because of a signal
// is refused (non-zero) and handed to the program; any other reason (exit) goes on.
int confirmEngineShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    notify(SIGTERM);   // the engine does not say which one: all of them mean "end"
    return 1;
}

} // namespace

TQuitOnSignal::TQuitOnSignal(std::function<void(int)> quit, QObject *parent) : QObject(parent), m_quit(std::move(quit))
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TQuitOnSignal::readSignal);

    bool ok = true;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ok = ::sigaction(s, &action, nullptr) == 0 && ok;
    ISC_STATUS_ARRAY status{};
    ok = fb_shutdown_callback(status, confirmEngineShutdown, fb_shut_confirmation, nullptr) == 0 && ok;
    m_active = ok;
}

TQuitOnSignal::~TQuitOnSignal()
{
    if (!m_notifier)
        return;
    // The handlers stay (the engine may have chained behind them); they find no pipe.
    const int readEnd = g_pipe[0], writeEnd = g_pipe[1];
    g_pipe[0] = g_pipe[1] = -1;
    delete m_notifier;
    ::close(writeEnd);
    ::close(readEnd);
}

void TQuitOnSignal::readSignal()
{
    char bytes[64];
    ssize_t n = 0;
    int first = 0;
    while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        if (!first)
            first = bytes[0];
    }
    if (!first || m_fired)
        return;
    m_fired = true;
    if (m_quit)
        m_quit(first);
}

void QuitProgramOnSignal(QWidget *mainWindow, int graceMs)
{
    // Whatever happens below, the process ends in time.
    std::thread([graceMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(graceMs));
        ::_exit(0);
    }).detach();

    CloseConfirm = false;
    if (mainWindow && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        qCInfo(lcStartUp, "signal: closing the main window");
        mainWindow->close();
        QCoreApplication::quit();
        return;
    }
    qCInfo(lcStartUp, "signal: a dialog is open, ending at once");
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
    ::_exit(0);
}

#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, kill, Ctrl+C) end the program
// in order instead of being lost.
//
// Signals are turned into an event on the user-interface thread through a pipe the
// handler writes one byte to (the only safe thing a handler can do) and a socket
// notifier on its other end. The embedded Firebird engine installs handlers of its
// own for SIGINT and SIGTERM once a database is attached; they would shut the
// engine down under the program, so that every later database call fails with
// "connection shutdown" and the program never ends. The engine asks the
// application first (fb_shutdown_callback with fb_shut_confirmation): the program
// refuses a shutdown for a signal and takes the signal as its own.
#include <QObject>

#include <functional>

class QSocketNotifier;
class QWidget;

class TQuitOnSignal : public QObject {
    Q_OBJECT
public:
    // `quit` runs on the user-interface thread at the first signal; later signals
    // are not passed on. One instance at a time.
    explicit TQuitOnSignal(std::function<void(int signal)> quit, QObject *parent = nullptr);
    ~TQuitOnSignal() override;

    // False when the pipe or a handler could not be set up.
    bool isActive() const { return m_active; }

private:
    void readSignal();

    std::function<void(int)> m_quit;
    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
    bool m_fired = false;
};

// The program's answer to such a signal: no close question. With nothing modal
// open, the main window closes as usual (child windows save their settings, the
// databases are closed) and the event loop ends with 0. With a dialog or question
// open, its answer must not be made up (a closed question counts as consent), so
// the database connections are closed and the process ends at once with 0. Either
// way the process is gone within graceMs: if closing hangs, it ends there.
void QuitProgramOnSignal(QWidget *mainWindow, int graceMs = 1500);

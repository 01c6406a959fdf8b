#pragma once
// What every benchmark program shares: stopping with a message, printing one
// "name = value unit" line, timing a step and the median of runs, running a
// statement that must not fail, and a
// throw-away installation folder with its own Firebird lock folder.
#include "AppInfo.h"
#include "AppState.h"
#include "FbConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

[[noreturn]] inline void die(const QString &what)
{
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("bench");
    std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(what));
    std::exit(1);
}

inline void print(const char *name, double value, const char *unit)
{
    std::printf("%s = %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// The wall-clock milliseconds of a step.
inline double timed(const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    return double(t.nsecsElapsed()) / 1e6;
}

// The middle of the runs (the upper middle of an even count).
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The CPU time of the calling thread (the embedded engine runs a statement on the
// thread that sends it): a step's work without its waits for a processor or a disk.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The distance between the lowest and the highest run.
inline double spread(const std::vector<double> &v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

inline void run(QSqlQuery &q)
{
    if (!q.exec())
        die(sqlErrorText(q.lastError()) + QStringLiteral(" ML:") + q.lastQuery());
}

// Makes work the program folder (settings and data folders, AppInfo filled) with
// the Firebird lock folder inside it.
inline void useInstallationIn(const QTemporaryDir &work)
{
    if (!work.isValid())
        die(QStringLiteral("cannot make a temporary folder"));
    const QString lockDir = work.path() + QStringLiteral("/fblock");
    QDir().mkpath(lockDir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    FillAppInfo(AppInfo, work.path() + u'/');
    QDir().mkpath(AppInfo.SetPath);
    QDir().mkpath(AppInfo.DataPath);
}

// Makes the bench's account set "bench" the current one, its data.mdb a copy of
// source readable by the owner only; returns the copy's path.
inline QString benchAccountSet(const QString &source)
{
    ZtInfo = ZtInfoOf(QStringLiteral("bench"), QStringLiteral("bench"));
    QDir().mkpath(ZtInfo.Path);
    const QString dbPath = ZtInfo.Path + QStringLiteral("data.mdb");
    if (!QFile::copy(source, dbPath))
        die(QStringLiteral("cannot copy ") + source);
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    return dbPath;
}

// Runs an isql script with the given isql-fb program and Firebird lock folder (books
// generated once by a bench); stops the bench when it fails.
inline void runIsqlScript(const QString &isql, const QByteArray &script, const QString &lockDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockDir);
    p.setProcessEnvironment(env);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8")});
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        die(QStringLiteral("isql-fb failed: ") + QString::fromUtf8(p.readAllStandardError()));
}

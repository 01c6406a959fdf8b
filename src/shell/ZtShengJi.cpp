#include "ZtShengJi.h"

#include "AppInfo.h"
#include "AppState.h"
#include "DbFileUpgrade.h"
#include "My_DlgBox.h"
#include "ZtFuWuJinDu.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QTimer>
#include <memory>
#include <thread>

namespace {

// What the worker hands to the window.
struct Shared {
    QMutex mutex;
    QStringList lines;
    int permille = 0;
    bool done = false;
};

// Runs work on a thread of its own (it opens its own connections there) while this
// thread keeps the progress window painted; user input waits meanwhile. work gets what
// reports its progress, from any thread.
void runWithWindow(const QString &title, const std::function<void(const SchemaProgressFn &)> &work)
{
    auto shared = std::make_shared<Shared>();
    TFrmFuWuJinDu window(title);
    window.setProgress(0, 0);
    window.show();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        QStringList lines;
        int permille = 0;
        bool done = false;
        {
            QMutexLocker lock(&shared->mutex);
            lines.swap(shared->lines);
            permille = shared->permille;
            done = shared->done;
        }
        for (const QString &line : std::as_const(lines))
            window.addLine(line);
        window.setProgress(permille, int(clock.elapsed() / 1000));
        if (done)
            loop.quit();
    });
    std::thread worker([shared, &work] {
        work([&shared](int permille, const QString &line) {
            QMutexLocker lock(&shared->mutex);
            shared->permille = permille;
            if (!line.isEmpty())   // empty: only the bar moved
                shared->lines << line;
        });
        QMutexLocker lock(&shared->mutex);
        shared->done = true;
    });
    tick.start(100);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

DbUpgradeReport upgradeWithWindow(const QString &dbPath, SchemaKind kind, const QString &what)
{
    DbUpgradeReport report;
    runWithWindow(QStringLiteral("正在升级") + what + QStringLiteral("……"),
                  [&](const SchemaProgressFn &onProgress) { report = UpgradeDbFile(dbPath, kind, onProgress); });
    return report;
}

bool needsWork(const QString &dbPath, SchemaKind kind)
{
    if (QFileInfo::exists(DbUpgradeRecordPath(dbPath)))
        return true;   // an earlier upgrade to tell about
    const SchemaState state = ReadSchemaState(dbPath, kind);
    return !state.read || !state.upToDate(kind);
}

}   // namespace

bool ShengJiShuJuKu(const QString &dbPath, SchemaKind kind, const QString &what)
{
    if (!QFileInfo(dbPath).isFile() || !needsWork(dbPath, kind))
        return true;   // a missing file is reported by the connection that follows
    const DbUpgradeReport report = upgradeWithWindow(dbPath, kind, what);
    if (report.outcome == DbUpgradeOutcome::NotReadable)
        return true;   // held by another program or damaged: the connection says which
    if (!report.canOpen() || !report.error.isEmpty())
        LogError(what + QStringLiteral("升级：") + report.error + QStringLiteral(" db:") + dbPath, AppInfo.LogFile,
                 ZtShengJi::ErrShengJi);
    const QString message = DbUpgradeMessage(report, what);
    if (!message.isEmpty())
        ShowPrompt(message);
    return report.canOpen();
}

bool ShengJiHuiFuDeZangTao(const QString &dbPath, QString *error)
{
    bool upgraded = false;
    runWithWindow(QStringLiteral("正在升级恢复的账套数据……"), [&](const SchemaProgressFn &onProgress) {
        upgraded = UpgradeDisposableDb(dbPath, SchemaKind::Data, onProgress, error);
    });
    return upgraded;
}

bool ShengJiZangTaoLieBiao()
{
    return ShengJiShuJuKu(AppInfo.DataPath + SchemaFileName(SchemaKind::Main), SchemaKind::Main,
                          QStringLiteral("账套列表数据库"));
}

bool ShengJiDangQianZangTao()
{
    return ShengJiShuJuKu(ZtInfo.Path + SchemaFileName(SchemaKind::Data), SchemaKind::Data,
                          QStringLiteral("账套数据库"))
        && ShengJiShuJuKu(ZtInfo.Path + SchemaFileName(SchemaKind::Dymb), SchemaKind::Dymb,
                          QStringLiteral("打印模板数据库"));
}

// upgrade_bench: upgrading an account set of the first schema (as first landed,
// tests/fixtures/oldschema/data_v2_0e317aa.sql) holding 200 000 delivery notes and
// 1 000 000 lines (bench/statistics_bench_data.sql) to the newest version, as the
// program's start does (UpgradeDbFile: backup beside it, copy, steps, check, rename).
//
//   QT_QPA_PLATFORM=offscreen build/bench/upgrade_bench [runs]
//
// The old account set is generated once with isql-fb and kept in
// build/bench/upgrade_cache/. Prints per phase and in all the median and spread
// (lowest, highest) of the runs, the longest time without a progress report (a line or
// a move of the bar) and the longest time the bar stood still (its value out of 1000
// unchanged), and the load average when the runs started and ended (the machine may
// be shared).
#include "BenchSupport.h"
#include "DbFileUpgrade.h"

#include <cstdlib>
#include <sys/resource.h>


namespace {

QString oldBooks(const QString &lockDir)
{
    const QString cacheDir = QStringLiteral(SHDGL_BUILD_DIR "/bench/upgrade_cache");
    QDir().mkpath(cacheDir);
    const QString cached = cacheDir + QStringLiteral("/v2-200000.mdb");
    if (QFile::exists(cached))
        return cached;
    const QString making = cached + QStringLiteral(".making");
    QFile::remove(making);
    QFile schema(QStringLiteral(SHDGL_SOURCE_DIR "/tests/fixtures/oldschema/data_v2_0e317aa.sql"));
    QFile data(QStringLiteral(SHDGL_SOURCE_DIR "/bench/statistics_bench_data.sql"));
    if (!schema.open(QIODevice::ReadOnly) || !data.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read the old schema or the books"));
    const QByteArray script = "SET SQL DIALECT 3;\nSET NAMES UTF8;\nCREATE DATABASE '" + QFile::encodeName(making)
                              + "' USER 'SYSDBA' PASSWORD 'quiltbone' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
                              + schema.readAll() + "\nCOMMIT;\n" + data.readAll() + "\nCOMMIT;\n";
    std::fprintf(stderr, "upgrade_bench: generating the old books once (a few minutes)...\n");
    runIsqlScript(QStringLiteral(ISQL_FB), script, lockDir);
    if (!QFile::rename(making, cached))
        die(QStringLiteral("cannot keep the generated books"));
    return cached;
}

struct Run {
    double total = 0;      // ms
    double backup = 0;     // until the copy starts (permille 250)
    double copy = 0;       // until the steps start (350)
    double steps = 0;      // until the check (950)
    double check = 0;      // the rest
    double silence = 0;    // the longest time between two progress reports
    double still = 0;      // the longest time the bar's value did not change
    int stillAt = 0;       // ... at this value
    QString stillAfter;    // ... with this line the last one shown
    double cpu = 0;        // the process's CPU time (the embedded engine works in it)
};

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

Run upgradeOnce(const QString &books, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString db = folder + QStringLiteral("/data.mdb");
    if (!QFile::copy(books, db))
        die(QStringLiteral("cannot copy the old books"));
    Run run;
    const double cpuStart = cpuMs();
    QElapsedTimer clock;
    clock.start();
    double last = 0;
    double lastMove = 0;
    int shown = -1;
    double marks[3] = {0, 0, 0};
    QString lastLine;
    const DbUpgradeReport report = UpgradeDbFile(db, SchemaKind::Data, [&](int permille, const QString &line) {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        run.silence = std::max(run.silence, now - last);
        last = now;
        if (permille != shown) {
            if (now - lastMove > run.still) {
                run.still = now - lastMove;
                run.stillAt = shown;
                run.stillAfter = lastLine;   // the last line shown while it stood
            }
            lastMove = now;
            shown = permille;
        }
        if (!line.isEmpty())
            lastLine = line;
        const int bounds[3] = {250, 350, 950};
        for (int i = 0; i < 3; ++i) {
            if (permille >= bounds[i] && marks[i] == 0)
                marks[i] = now;
        }
    });
    run.total = double(clock.nsecsElapsed()) / 1e6;
    run.cpu = cpuMs() - cpuStart;
    if (report.outcome != DbUpgradeOutcome::Upgraded)
        die(QStringLiteral("upgrade failed: ") + report.error);
    run.silence = std::max(run.silence, run.total - last);
    run.still = std::max(run.still, run.total - lastMove);
    run.backup = marks[0];
    run.copy = marks[1] - marks[0];
    run.steps = marks[2] - marks[1];
    run.check = run.total - marks[2];
    QDir(folder).removeRecursively();
    return run;
}

void report(const char *name, const std::vector<Run> &runs, double Run::*field, bool inMs = false)
{
    std::vector<double> v;
    for (const Run &r : runs)
        v.push_back(inMs ? r.*field : r.*field / 1000);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const QByteArray base = QByteArray(name);
    const char *unit = inMs ? "ms" : "s";
    print(base + "_median", median(v), unit);
    print(base + "_lowest", *lo, unit);
    print(base + "_highest", *hi, unit);
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir work;
    useInstallationIn(work);
    const QString books = oldBooks(qEnvironmentVariable("FIREBIRD_LOCK"));
    std::vector<Run> all;
    const double loadBefore = loadAverage();
    for (int i = 0; i < runs; ++i) {
        all.push_back(upgradeOnce(books, work.path() + QStringLiteral("/zt")));
        const Run &r = all.back();
        std::fprintf(stderr,
                     "run %d: %.1f s (backup %.1f, copy %.1f, steps %.1f, check %.1f; cpu %.1f s; still %.0f ms "
                     "at %d after \"%s\"; load %.2f)\n",
                     i + 1, r.total / 1000, r.backup / 1000, r.copy / 1000, r.steps / 1000, r.check / 1000,
                     r.cpu / 1000, r.still, r.stillAt, qPrintable(r.stillAfter.simplified()), loadAverage());
    }
    print("upgrade_runs", runs, "runs");
    print("upgrade_load_before", loadBefore, "load");
    print("upgrade_load_after", loadAverage(), "load");
    report("upgrade_total", all, &Run::total);
    report("upgrade_backup", all, &Run::backup);
    report("upgrade_copy", all, &Run::copy);
    report("upgrade_steps", all, &Run::steps);
    report("upgrade_check", all, &Run::check);
    report("upgrade_longest_silence", all, &Run::silence);
    std::vector<double> still;
    for (const Run &r : all)
        still.push_back(r.still);
    print("upgrade_longest_still", median(still), "ms");
    report("upgrade_longest_still", all, &Run::still, true);
    report("upgrade_cpu", all, &Run::cpu);
    return 0;
}

// What the start of an account set costs: the clean start (leftover check, header
// read, marker) that every session now pays, and after an unclean exit the full
// validation and the rebuild through backup and restore, with the time of each of
// its stages and the longest time the progress window (a real one, offscreen) went
// without being served (repainted, its "取消" taken): the goal is under 100 ms.
// Without an argument the account set is the statistics bench's books (200 000
// notes, 1 000 000 lines; BenchBooks.h); a number generates that many notes of 10
// lines instead. The rebuild runs RUNS times (second argument, default 2): median
// and spread. Run with QT_QPA_PLATFORM=offscreen. Prints "name = value unit" lines.
#include "AppInfo.h"
#include "BenchBooks.h"
#include "BenchSupport.h"
#include "FbConnection.h"
#include "FbDbMaintenance.h"
#include "ZtDbSession.h"
#include "ZtFuWuJinDu.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int LinesPerNote = 10;

void exec(QSqlQuery &q)
{
    if (!q.exec())
        die(sqlErrorText(q.lastError()));
}

void generate(const QString &db, int notes)
{
    FbConnection con;
    if (!con.open(db))
        die(con.errorText());
    QSqlDatabase d = con.database();
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"))
        || !q.exec(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲公司', 'c')"))
        || !q.exec(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj) values ('p1', '商品', '', '个', 1)")))
        die(sqlErrorText(q.lastError()));
    d.transaction();
    QSqlQuery head(d), line(d);
    head.prepare(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, djje) values (?, ?, '甲公司', '默认员工', 10)"));
    line.prepare(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values (?, ?, '商品', '', 1, 1, 1)"));
    for (int n = 0; n < notes; ++n) {
        const QString lsh = QStringLiteral("L%1").arg(n, 8, 10, QLatin1Char('0'));
        head.bindValue(0, lsh);
        head.bindValue(1, QStringLiteral("No-%1").arg(n));
        exec(head);
        for (int x = 1; x <= LinesPerNote; ++x) {
            line.bindValue(0, lsh);
            line.bindValue(1, x);
            exec(line);
        }
    }
    d.commit();
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// A rebuild with the progress window on screen: its time, the longest gap between
// two moments the window was served, and the time of each stage.
struct RebuildRun {
    double seconds = 0;
    double longestGapMs = 0;
    std::vector<std::pair<QString, double>> stages;
};

RebuildRun rebuildWithWindow(const QString &db)
{
    RebuildRun run;
    ZtProgress window = ShowZtJinDu(QStringLiteral("正在重建账套数据库……"));
    QElapsedTimer t, sinceServed, stageTimer;
    QString stage;
    auto served = [&] {
        run.longestGapMs = std::max(run.longestGapMs, double(sinceServed.nsecsElapsed()) / 1e6);
        sinceServed.start();
    };
    ZtProgress measured([&](const QString &line) {
        window.line(line);
        served();
    });
    measured.stage = [&](const QString &name, int percent) {
        if (name != stage) {
            if (!stage.isEmpty())
                run.stages.emplace_back(stage, stageTimer.nsecsElapsed() / 1e9);
            stage = name;
            stageTimer.start();
        }
        window.stage(name, percent);
    };
    measured.tick = [&] {
        const bool cancelled = window.tick();
        served();
        return cancelled;
    };
    QString error;
    t.start();
    sinceServed.start();
    if (!RebuildZtDb(db, measured, &error))
        die(error);
    run.stages.emplace_back(stage, stageTimer.nsecsElapsed() / 1e9);
    run.seconds = t.nsecsElapsed() / 1e9;
    return run;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void printFigure(const QString &name, const std::vector<double> &values, const char *unit)
{
    print(qPrintable(name), medianOf(values), unit);
    print(qPrintable(name + QStringLiteral("_spread")),
          *std::max_element(values.begin(), values.end()) - *std::min_element(values.begin(), values.end()), unit);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int notes = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 2;
    QTemporaryDir dir;
    if (!dir.isValid())
        die(QStringLiteral("no temporary folder"));
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        QDir().mkpath(dir.path() + QStringLiteral("/fblock"));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path() + QStringLiteral("/fblock")));
    }
    FillAppInfo(AppInfo, dir.path());
    const QString db = dir.path() + QStringLiteral("/data.mdb");
    const QString source = notes > 0 ? QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb")
                                     : cachedBooks(qEnvironmentVariable("FIREBIRD_LOCK"));
    if (!QFile::copy(source, db))
        die(QStringLiteral("cannot copy ") + source);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    if (notes > 0)
        generate(db, notes);
    print("repair_notes", notes > 0 ? notes : 200000, "notes");
    print("repair_db_size", double(QFileInfo(db).size()) / 1048576.0, "MiB");

    QElapsedTimer t;
    {
        t.start();
        ZtDbSession session;
        session.begin(db);
        print("repair_clean_start", seconds(t) * 1000.0, "ms");
    }   // a clean end
    t.start();
    const FbValidation v = FbValidateFull(db, {});
    print("repair_validate_full", seconds(t), "s");
    if (!v.ran || !v.findings.isEmpty())
        die(QStringLiteral("validation: ") + v.error + v.findings.join(u';'));

    std::vector<double> total, gap;
    std::map<QString, std::vector<double>> stages;
    for (int r = 0; r < runs; ++r) {
        const RebuildRun run = rebuildWithWindow(db);
        total.push_back(run.seconds);
        gap.push_back(run.longestGapMs);
        for (const auto &[name, secs] : run.stages)
            stages[name].push_back(secs);
    }
    printFigure(QStringLiteral("repair_rebuild"), total, "s");
    printFigure(QStringLiteral("repair_rebuild_longest_unserved"), gap, "ms");
    const std::map<QString, QString> ascii{{QStringLiteral("备份数据"), QStringLiteral("backup")},
                                           {QStringLiteral("恢复数据"), QStringLiteral("restore")},
                                           {QStringLiteral("核对数据"), QStringLiteral("check")}};
    for (const auto &[name, secs] : stages)
        printFigure(QStringLiteral("repair_rebuild_stage_") + ascii.at(name), secs, "s");
    return 0;
}

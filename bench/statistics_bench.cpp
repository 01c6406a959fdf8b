// Speed of the sales statistics and the reconciliation statements on five years of
// books: 200 000 delivery notes with 1 000 000 lines, or with --large 1 000 000 notes
// with 5 000 000 lines, a catalogue of 100 000 products all sold and customers skewed
// as a real business's (bench/statistics_bench_data.sql, made by the engine itself
// through isql-fb and kept between runs in build/bench/statistics_cache/, keyed by the
// template database it was made from and the size). Each of the eleven views and both
// statements run over the whole range through the data service as the windows run
// them (first run, then the median and spread of three); then the chart of the
// largest result is bound and drawn offscreen; then 100 000 new lines arrive: the
// product view and the views by customer read at once, and the fold's slices are
// timed, by the session's upkeep thread and one by one here. Run with
// QT_QPA_PLATFORM=offscreen (--fold: the fold alone; --statements: the statements alone;
// --check: not timed, every figure against the base tables, see checkEveryFigure).
// Prints "name = value unit" lines.
//
// Where the time went, and the plans (schema/data/0006_statistics_views.sql and
// docs/statistics-plans.md): the views joined the customer, the employee and the
// product to every row although the statements read none of their columns, and
// the line view was read line by line with a key lookup of its note; the product
// view walked the (spmc, xhgg) index, fetching a million lines in random order.
#include "AppInfo.h"
#include "AppState.h"
#include "BenchBooks.h"
#include "BenchSupport.h"
#include "Md5Routines.h"
#include "HouTaiWeiHu.h"
#include "KeptTotals.h"
#include "SuJuMuKuai.h"
#include "TonJiHeBing.h"
#include "TonJiPeiZhi.h"
#include "TonJiTuBiao.h"
#include "ViewsAgainstBase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

void print(const QString &name, double value, const char *unit)
{
    std::printf("%s = %.1f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

// As the window reads: the kept totals' change rows are summed, not folded first.
int rowsOf(const QString &sql, double *ms)
{
    QList<MemTable> tables;
    *ms = timed([&] {
        if (!Dm1->dmGetTables({sql}, tables, Qx::WuXu) || tables.isEmpty())
            die(QStringLiteral("query failed: ") + sql);
    });
    return tables.first().rowCount();
}

// First run of run (it times itself and returns its rows), then the median of
// `repeats` more (none: the first run alone); prints both and the rows under
// rowsName, returns the row count.
int measureRuns(const QString &name, const std::function<int(double *)> &run, int repeats, const char *rowsName)
{
    double first = 0;
    const int rows = run(&first);
    std::vector<double> runs{first};
    if (repeats > 0)
        runs.clear();
    for (int i = 0; i < repeats; ++i) {
        double ms = 0;
        run(&ms);
        runs.push_back(ms);
    }
    print(name + QStringLiteral("_first_ms"), first, "ms");
    print(name + QStringLiteral("_ms"), median(runs), "ms");
    if (runs.size() > 1)
        print(name + QStringLiteral("_spread_ms"), spread(runs), "ms");
    print(name + QLatin1String(rowsName), rows, "rows");
    return rows;
}

int measure(const QString &name, const QString &sql, MemTable *keep = nullptr, int repeats = 3)
{
    const int rows = measureRuns(
        name, [&](double *ms) { return rowsOf(sql, ms); }, repeats, "_rows");
    if (keep) {
        QList<MemTable> t;
        Dm1->dmGetTables({sql}, t, Qx::WuXu);
        *keep = t.first();
    }
    return rows;
}

// A view read in batches (by product, by customer) as its window reads it: the totals
// row, where the first batch ends, the batch. Returns the batch's rows.
int firstBatch(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &v, double *ms)
{
    QList<MemTable> end, rows;
    *ms = timed([&] {
        if (!Dm1->dmGetTables({XiaoSouHeJiSql(row, v), XiaoSouPiCiJieSql(row, v, {}, 300)}, end, Qx::WuXu)
            || end.size() != 2)
            die(QStringLiteral("the view's totals or first batch failed"));
        if (!Dm1->dmGetTables({XiaoSouPiCiSql(row, v, {}, PiCiJianOf(end[1]))}, rows, Qx::WuXu) || rows.isEmpty())
            die(QStringLiteral("the view's first batch failed"));
    });
    return rows.first().rowCount();
}

// As measure(), for a view read in batches: its totals and first batch as the window
// shows them, then (whole: printing and export) the whole statement once.
void measureBatches(const QString &name, const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &v, int repeats, bool whole)
{
    measureRuns(
        name, [&](double *ms) { return firstBatch(row, v, ms); }, repeats, "_first_batch_rows");
    if (whole)
        measure(name + QStringLiteral("_whole"), XiaoSouSql(row, v), nullptr, 0);
}

// 100 000 new lines (20 000 notes of five lines, the last days of the books, products
// across the catalogue) in one save; the serial keys start at from.
void addLines(TDm1 &dm, int from)
{
    QString reStr;
    const QString block = QStringLiteral(
        "execute block as declare i integer = %1; declare j integer; declare lsh varchar(32); begin "
        "while (i < %2) do begin lsh = '20231231' || lpad(:i, 8, '0'); "
        "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yx) values (:lsh, 'New-' || :i, "
        "'客户' || lpad(mod(:i, 105), 6, '0'), '员工01', dateadd(-mod(:i, 20) day to date '2023-12-31'), 30, 1); "
        "j = 1; while (j <= 5) do begin insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values (:lsh, :j, "
        "'商品' || lpad(mod(:i * 5 + :j * 7919, 10000), 5, '0'), 'M' || mod(:i + :j, 10), 2, 3, 6); j = j + 1; end "
        "i = i + 1; end end")
                              .arg(from)
                              .arg(from + 20000);
    if (!dm.dmExcSql({block}, {}, reStr, TCommandInfo{}, Qx::WuXu))
        die(QStringLiteral("cannot add the new lines: ") + reStr);
    dm.commands().DelFirstCommand();
}

// The views a user opens after a busy day, right after the save, while the upkeep
// thread folds: each sums the change rows of its month totals in a snapshot of its
// own. One run each (a second would find more of them folded).
void readAfterNewLines(const TTonJiTiaoJian &c)
{
    for (const char *view : {"TFrmXiaoSouMinxiTonJiAnSangPin", "TFrmXiaoSouMinxiTonJiAnKeHu",
                             "TFrmXiaoSouZenTiTonJiAnKeHu"}) {
        const TXiaoSouPeiZhi &row = XiaoSouPeiZhi(view);
        TTonJiTiaoJian v = c;
        SheZhiYinCang(v, YinCangMianBan(row));
        const QString name = QString::fromLatin1(row.sName) + QStringLiteral("_after_100000_new_lines");
        if (XiaoSouFenPi(row, v))
            measureBatches(name, row, v, 0, false);
        else
            measure(name, XiaoSouSql(row, v), nullptr, 0);
    }
}

// FOLD_TRACE=1: each slice and sweep with the pages the database has written so far
// (a commit's time follows the pages it writes), on standard error.
void traceFold(TDm1 &dm, const char *what, double rows, double foldMs, double wholeMs)
{
    if (!qEnvironmentVariableIsSet("FOLD_TRACE"))
        return;
    QSqlQuery io(dm.SqlCon1());
    io.exec(QStringLiteral("select mon$page_writes, mon$page_reads from mon$io_stats where mon$stat_group = 0"));
    io.next();
    std::fprintf(stderr, "%s rows %g fold %g whole %.1f writes %lld reads %lld\n", what, rows, foldMs, wholeMs,
                 io.value(0).toLongLong(), io.value(1).toLongLong());
}

// Waits (at most half an hour) for the session's upkeep thread to fold every change row.
void waitForUpkeep(TDm1 &dm)
{
    QElapsedTimer since;
    since.start();
    while (dm.weiHu()->stand().busy && since.elapsed() < 1800000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const THouTaiWeiHu::Stand upkeep = dm.weiHu()->stand();
    if (upkeep.busy || !upkeep.lastError.isEmpty())
        die(QStringLiteral("the upkeep thread did not fold the change rows: ") + upkeep.lastError);
}

// The fold of 100 000 new lines' change rows: by the session's upkeep thread as the
// program runs it, then (with the upkeep held off) slice by slice here, each slice's
// fold and its commit timed.
void measureFold(TDm1 &dm)
{
    waitForUpkeep(dm);
    const THouTaiWeiHu::Stand upkeep = dm.weiHu()->stand();
    print("upkeep_fold_slices", double(upkeep.slices), "slices");
    print("upkeep_fold_rows", double(upkeep.rowsFolded), "rows");
    print("upkeep_fold_slice_longest_ms", double(upkeep.longestSliceMs), "ms");
    print("upkeep_fold_slice_commit_longest_ms", double(upkeep.longestCommitMs), "ms");
    print("upkeep_fold_slice_with_commit_longest_ms", double(upkeep.longestWholeMs), "ms");

    std::unique_lock own(dm.weiHu()->sliceLock());
    addLines(dm, 20000);
    std::vector<double> fold, whole, sweep, cpu, rowsOfSlice;
    for (bool more = true; more;) {
        QString error;
        qint64 foldMs = 0;
        const double cpu0 = threadCpuMs();
        whole.push_back(timed([&] {
            // sized as the upkeep thread sizes its slices
            TonJiHeBing::PianChiCun &size = dm.weiHu()->chiCun();
            QElapsedTimer clock;
            clock.start();
            const int folded = TonJiHeBing::YiPian(dm.SqlCon1(), size.rows(), size.foldMs(), &error, &more, &foldMs);
            if (folded < 0)
                die(error);
            size.record(folded, clock.elapsed(), more);
            rowsOfSlice.push_back(folded);
        }));
        fold.push_back(double(foldMs));
        traceFold(dm, "slice", rowsOfSlice.back(), double(foldMs), whole.back());
        cpu.push_back(threadCpuMs() - cpu0);
        // as the upkeep thread does after each slice
        sweep.push_back(timed([&] {
            if (!TonJiHeBing::SaoChu(dm.SqlCon1(), &error))
                die(error);
        }));
        traceFold(dm, "sweep", 0, 0, sweep.back());
        // and leaves the engine to others between slices as it does: back to back, a
        // slice met the engine's own garbage collection of the last one (slices of a
        // hundred rows whose commits wrote 500 pages at a million notes)
        QThread::msleep(THouTaiWeiHu::Timing().slicePauseMs);
    }
    print("fold_100000_lines_slices", double(fold.size()), "slices");
    print("fold_slice_rows_median", median(rowsOfSlice), "rows");
    const auto longest = std::max_element(whole.begin(), whole.end()) - whole.begin();
    print("fold_longest_slice_rows", rowsOfSlice[size_t(longest)], "rows");
    print("fold_longest_slice_fold_ms", fold[size_t(longest)], "ms");
    std::vector<double> sorted = whole;
    std::sort(sorted.begin(), sorted.end());
    print("fold_slice_with_commit_p99_ms", sorted[sorted.size() * 99 / 100], "ms");
    print("fold_slices_with_commit_over_50_ms",
          double(std::count_if(whole.begin(), whole.end(), [](double ms) { return ms > 50; })), "slices");
    print("fold_100000_lines_fold_and_commit_ms", std::accumulate(whole.begin(), whole.end(), 0.0), "ms");
    print("fold_slice_median_ms", median(fold), "ms");
    print("fold_slice_spread_ms", spread(fold), "ms");
    print("fold_slice_longest_ms", *std::max_element(fold.begin(), fold.end()), "ms");
    print("fold_slice_with_commit_median_ms", median(whole), "ms");
    print("fold_slice_with_commit_longest_ms", *std::max_element(whole.begin(), whole.end()), "ms");
    print("fold_slice_thread_cpu_median_ms", median(cpu), "ms");
    print("fold_slice_thread_cpu_longest_ms", *std::max_element(cpu.begin(), cpu.end()), "ms");
    print("fold_sweep_median_ms", median(sweep), "ms");
    print("fold_sweep_longest_ms", *std::max_element(sweep.begin(), sweep.end()), "ms");
}

// The figures against aggregates over the base tables (not timed): every view over the
// whole range and over a range that cuts months, both statements' totals (and the
// line statement's under a model, the note statement's for a large customer), and
// every kept total. Stops the bench at the first difference.
void checkFigures(TDm1 &dm, const TTonJiTiaoJian &whole, const QString &stage)
{
    using namespace ViewsAgainstBase;
    QElapsedTimer clock;
    clock.start();
    auto read = [&](const QString &sql) {
        QList<MemTable> t;
        if (!dm.dmGetTables({sql}, t, Qx::WuXu) || t.size() != 1)
            die(stage + QStringLiteral(": cannot read ") + sql);
        return t.first();
    };
    auto fail = [&](const QString &what, const QString &differ) {
        if (!differ.isEmpty())
            die(QStringLiteral("%1, %2: %3").arg(stage, what, differ));
    };
    TTonJiTiaoJian cut = whole;
    cut.qiRi = QDate(2020, 3, 10);
    cut.zhiRi = QDate(2022, 2, 27);
    for (const TTonJiTiaoJian &range : {whole, cut}) {
        const QString name = range.qiRi == whole.qiRi ? QStringLiteral("whole range") : QStringLiteral("cut months");
        for (const TXiaoSouPeiZhi &row : XiaoSouBiao()) {
            TTonJiTiaoJian v = range;
            SheZhiYinCang(v, YinCangMianBan(row));
            fail(QLatin1String(row.className) + u' ' + name,
                 viewMismatch(row, read(XiaoSouSql(row, v)), read(viewBaseSql(row, v, {}))));
        }
    }
    struct Statement {
        const char *className;
        const char *what;
        QString base;
        std::function<void(TTonJiTiaoJian &)> set;
    };
    const Statement statements[] = {
        {"TFrmSonHuoMinXiTonJi", "lines", {}, {}},
        {"TFrmSonHuoMinXiTonJi", "lines of model M1", QStringLiteral("c.xhgg = 'M1'"),
         [](TTonJiTiaoJian &v) {
             v.sangPin.on = true;
             v.sangPin.xinHaoOn = true;
             v.sangPin.xinHao = QStringLiteral("M1");
         }},
        {"TFrmSonHuoDanJuTonJi", "notes", {}, {}},
        {"TFrmSonHuoDanJuTonJi", "notes of a large customer", QStringLiteral("z.wldw = '客户000001'"),
         [](TTonJiTiaoJian &v) {
             v.wangLai.on = true;
             v.wangLai.name = QStringLiteral("客户000001");
         }},
    };
    for (const TTonJiTiaoJian &range : {whole, cut})
        for (const Statement &s : statements) {
            const TDuiZangPeiZhi &row = DuiZangPeiZhi(s.className);
            TTonJiTiaoJian v = range;
            SheZhiYinCang(v, row.hiddenPanel);
            if (s.set)
                s.set(v);
            const bool lines = row.whereStart == TonJi::WhereKaiTou::RiQiXian;
            fail(QLatin1String(s.what), statementTotalsMismatch(row, read(DuiZangHeJiSql(row, v)),
                                                                read(statementBaseSql(lines, baseWhere(v, s.base)))));
        }
    {
        // the plain statements see what a slice commits under them: none runs meanwhile
        std::unique_lock noSlice(dm.weiHu()->sliceLock());
        const QStringList differ = KeptTotals::mismatches(dm.SqlCon1());
        fail(QStringLiteral("kept totals"), differ.join(QStringLiteral("; ")));
    }
    print(QStringLiteral("check_") + stage + QStringLiteral("_equal_s"), clock.elapsed() / 1000.0, "s");
}

// Changes of every kind over the books, as saves, audits, settlements and the basic
// data's windows make them, in one transaction: lines changed, moved to another
// product and deleted, notes voided and restored, moved to another month, customer and
// handler, deleted, given another serial key, audited, settled, a product renamed and
// recategorised, a customer and a handler renamed.
void changeEveryKind(TDm1 &dm)
{
    const QStringList sqls = {
        "update shdcb set sl = sl + 3, je = je + 7.5 where lsh in (select lsh from shdzb where ywrq = '2021-06-15')",
        "update shdcb set spmc = '商品00001', xhgg = 'M2' where xh = 1 "
        "and lsh in (select lsh from shdzb where ywrq = '2021-06-16')",
        "delete from shdcb where xh = 2 and lsh in (select lsh from shdzb where ywrq = '2020-03-02')",
        "update shdzb set yx = 0 where ywrq = '2019-09-09'",
        "update shdzb set yx = 1 where yx = 0 and ywrq between '2019-10-01' and '2019-10-31'",
        "update shdzb set ywrq = ywrq + 40, wldw = '客户000001', jsr = '员工03' where ywrq = '2022-01-10'",
        "delete from shdzb where ywrq = '2020-11-11'",
        "update shdzb set lsh = 'X' || lsh where ywrq = '2023-02-02'",
        "update shdzb set yjje = djje - yhje, ysh = 1 where ywrq = '2022-05-05'",
        "update shdzb set ysh = 0 where ysh = 1 and ywrq = '2022-05-06'",
        "update shdzb set yjje = 1, yf = yf + 4, yhje = yhje + 0.5 where ywrq = '2022-05-07'",
        "update shdzb set yjje = djje - yhje where ywrq between '2021-01-01' and '2021-01-31' and yjje < djje - yhje",
        "update spzl set spmc = '商品改名' where spmc = '商品00002' and xhgg = 'M3'",
        "update spzl set lbbh = 'S7' where spmc = '商品00003'",
        "update wldwzl set dwmc = '客户000007改' where dwmc = '客户000007'",
        "update ygzl set ygxm = '员工05改' where ygxm = '员工05'",
    };
    QString reStr;
    if (!dm.dmExcSql(sqls, {}, reStr, TCommandInfo{}, Qx::WuXu))
        die(QStringLiteral("cannot change the books: ") + reStr);
    dm.commands().DelFirstCommand();
}

// --check: the books as made, after 100 000 new lines, after changes of every kind
// (both with their change rows waiting) and after the upkeep thread folded them. On
// the large books (a quarter of an hour a check) the books as made and the end alone.
void checkEveryFigure(TDm1 &dm, const TTonJiTiaoJian &whole, bool large)
{
    checkFigures(dm, whole, QStringLiteral("books"));
    addLines(dm, 0);
    if (!large)
        checkFigures(dm, whole, QStringLiteral("new_lines"));
    changeEveryKind(dm);
    if (!large)
        checkFigures(dm, whole, QStringLiteral("changed"));
    waitForUpkeep(dm);
    checkFigures(dm, whole, QStringLiteral("folded"));
}

// The chart of the overall view by day: six series over five years of days.
void measureChart(const MemTable &byDay)
{
    TFraTonJiTuBiao chart(JiaZuPeiZhi(XiaoSouJiaZu::ZenTi).series);
    chart.resize(1000, 600);
    chart.show();
    std::vector<double> draws;
    for (int i = 0; i < 5; ++i) {
        chart.Chk3D->setChecked(i % 2 == 1);
        draws.push_back(timed([&] {
            chart.BangDing(byDay);
            chart.view()->grab();
        }));
    }
    print(QStringLiteral("chart_points"), double(byDay.rowCount()) * chart.xiLieCount(), "points");
    print(QStringLiteral("chart_draw_ms"), median(draws), "ms");
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    useInstallationIn(work);
    const bool large = app.arguments().contains(QStringLiteral("--large"));
    const int notes = large ? LargeBooksNotes : BooksNotes;
    const QString books = cachedBooks(work.path() + QStringLiteral("/fblock"), notes);
    benchAccountSet(books);
    XtszInfo = DefaultXtszInfo();

    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);
    QList<MemTable> count;
    dm.dmGetTables({QStringLiteral("select count(*) from shdzb"), QStringLiteral("select count(*) from shdcb"),
                    QStringLiteral("select count(distinct spmc || '/' || xhgg) from shdcb")},
                   count, Qx::WuXu);
    if (count.size() != 3 || count[0].value(0, 0).toInt() != notes
        || count[1].value(0, 0).toInt() != notes * BooksLinesPerNote || count[2].value(0, 0).toInt() != 100000)
        die(QStringLiteral("the books do not hold %1 notes, their lines and every product sold").arg(notes));
    print("books_notes", notes, "notes");
    print("books_lines", double(notes) * BooksLinesPerNote, "lines");

    TTonJiTiaoJian c;
    c.qiRi = QDate(2019, 1, 1);
    c.zhiRi = QDate(2023, 12, 31);
    // --fold: the fold's slices alone (the views and statements take most of the run)
    if (app.arguments().contains(QStringLiteral("--fold"))) {
        addLines(dm, 0);
        measureFold(dm);
        Dm1 = nullptr;
        return 0;
    }
    if (app.arguments().contains(QStringLiteral("--check"))) {
        checkEveryFigure(dm, c, large);
        Dm1 = nullptr;
        return 0;
    }
    // --statements: the statements alone
    const bool statementsOnly = app.arguments().contains(QStringLiteral("--statements"));
    MemTable byDay;
    for (const TXiaoSouPeiZhi &row : statementsOnly ? std::span<const TXiaoSouPeiZhi>() : XiaoSouBiao()) {
        TTonJiTiaoJian v = c;
        SheZhiYinCang(v, YinCangMianBan(row));
        const bool keep = qstrcmp(row.className, "TFrmXiaoSouZenTiTonJiAnRi") == 0;
        if (XiaoSouFenPi(row, v)) {
            measureBatches(QString::fromLatin1(row.sName), row, v, 3, true);
            continue;
        }
        measure(QString::fromLatin1(row.sName), XiaoSouSql(row, v), keep ? &byDay : nullptr, 3);
    }
    if (!statementsOnly)
        measureChart(byDay);
    // The statements as the window shows them, read in batches of 300 notes in their
    // own order and by serial key newest first: the totals with the first batch, then
    // a batch from the middle of five years. Then each loaded whole, as printing and
    // export read them (one run).
    QList<MemTable> middle;
    dm.dmGetTables({QStringLiteral("select lsh, ywrq from shdzb order by ywrq, lsh rows %1 to %1").arg(notes / 2)},
                   middle, Qx::WuXu);
    const QString midLsh = middle.first().value(0, 0).toString();
    const QDate midDay = middle.first().value(0, 1).toDate();
    // The statements unfiltered, then under the conditions a user sets most: a model
    // (M1, a tenth of the lines), one product name (ten lines a year), a name and
    // model, a category alone (a twentieth of the products) and with its
    // subcategories (a fifth), a large customer (a tenth of the notes), a small one
    // (five notes), a handler (a twentieth).
    struct Measured {
        const TDuiZangPeiZhi &row;
        const char *suffix;
        std::function<void(TTonJiTiaoJian &)> set;   // none: no condition
    };
    auto product = [](const char *name, const char *model) {
        return [=](TTonJiTiaoJian &v) {
            v.sangPin.on = true;
            v.sangPin.pinMin = QString::fromUtf8(name ? name : "商品");   // filled in, ticked or not
            v.sangPin.pinMinOn = name != nullptr;
            v.sangPin.xinHaoOn = model != nullptr;
            v.sangPin.xinHao = QString::fromLatin1(model ? model : "");
        };
    };
    auto category = [](const char *code, const char *list) {
        return [=](TTonJiTiaoJian &v) {
            v.sangPin.on = true;
            v.sangPin.byProduct = false;
            v.sangPin.categoryCode = QString::fromLatin1(code);
            v.sangPin.categoryList = QString::fromLatin1(list);
            v.sangPin.withSub = qstrcmp(list, "") != 0;
        };
    };
    auto customer = [](const char *name) {
        return [=](TTonJiTiaoJian &v) {
            v.wangLai.on = true;
            v.wangLai.name = QString::fromUtf8(name);
        };
    };
    auto handler = [](TTonJiTiaoJian &v) {
        v.jinSouRen.on = true;
        v.jinSouRen.name = QStringLiteral("员工03");
    };
    const TDuiZangPeiZhi &lines = DuiZangBiao()[0], &notesRow = DuiZangBiao()[1];
    const QList<Measured> statements{{lines, "", {}},
                                     {lines, "_model", product(nullptr, "M1")},
                                     {lines, "_product", product("商品00001", nullptr)},
                                     {lines, "_product_model", product("商品00001", "M3")},
                                     {lines, "_category", category("S7", "")},
                                     {lines, "_category_with_sub", category("S2", "'S2','S7','S12','S17'")},
                                     {lines, "_large_customer", customer("客户000001")},
                                     {lines, "_small_customer", customer("客户005000")},
                                     {lines, "_handler", handler},
                                     {lines, "_product_of_customer", [&](TTonJiTiaoJian &v) {
                                          product("商品00001", nullptr)(v);
                                          customer("客户000001")(v);
                                      }},
                                     {notesRow, "", {}},
                                     {notesRow, "_large_customer", customer("客户000001")},
                                     {notesRow, "_small_customer", customer("客户005000")},
                                     {notesRow, "_handler", handler}};
    for (const Measured &m : statements) {
        const TDuiZangPeiZhi &row = m.row;
        TTonJiTiaoJian v = c;
        SheZhiYinCang(v, unsigned(row.hiddenPanel));
        if (m.set)
            m.set(v);
        if (const QString refused = TonJi::BeforeTonJiCheck(v); !refused.isEmpty())
            die(QStringLiteral("the window would refuse the conditions: ") + refused);
        TCols_kv cols;
        row.zbzdSet(cols);
        for (const DuiZangPiCi order : {DuiZangPiCi::RiQi, DuiZangPiCi::LshJiang}) {
            cols.SetSingleSort(order == DuiZangPiCi::LshJiang ? QStringLiteral("LSH") : QString(), QStringLiteral("desc"));
            if (DuiZangPiCiOf(cols) != order)
                die(QStringLiteral("the statement's columns do not give the order measured"));
            const QString name = QString::fromLatin1(row.sName) + QLatin1String(m.suffix)
                + (order == DuiZangPiCi::RiQi ? "_by_date" : "_by_key");
            auto batch = [&](const QDate &day, const QString &lsh, int *rows) {
                QList<MemTable> keys, lines;
                if (!dm.dmGetTables({DuiZangJianSql(row, order, v, day, lsh, 300)}, keys, Qx::WuXu))
                    die(QStringLiteral("batch keys failed"));
                QStringList lshs;
                for (int r = 0; r < keys.first().rowCount(); ++r)
                    lshs << keys.first().value(r, 0).toString();
                if (!dm.dmGetTables({DuiZangPiCiSql(row, cols, v, lshs)}, lines, Qx::WuXu))
                    die(QStringLiteral("batch rows failed"));
                *rows = lines.first().rowCount();
            };
            std::vector<double> firsts, mids;
            int rows = 0;
            for (int i = 0; i < 3; ++i) {
                firsts.push_back(timed([&] {
                    QList<MemTable> totals;
                    if (!dm.dmGetTables({DuiZangHeJiSql(row, v)}, totals, Qx::WuXu))
                        die(QStringLiteral("statement totals failed"));
                    batch(QDate(), QString(), &rows);
                }));
            }
            print(name + QStringLiteral("_totals_and_first_batch_ms"), median(firsts), "ms");
            print(name + QStringLiteral("_totals_and_first_batch_spread_ms"), spread(firsts), "ms");
            print(name + QStringLiteral("_first_batch_rows"), rows, "rows");
            for (int i = 0; i < 3; ++i)
                mids.push_back(timed([&] { batch(midDay, midLsh, &rows); }));
            print(name + QStringLiteral("_batch_from_the_middle_ms"), median(mids), "ms");
        }
        // loaded whole (printing, export) at the first size only: five million lines
        // would not fit the grid's table
        if (m.set || large)
            continue;
        row.zbzdSet(cols);
        // every note or every line of five years, loaded whole: one run is enough
        measure(QString::fromLatin1(row.sName) + QStringLiteral("_whole"),
                DuiZangSql(row, cols, TonJi::SqlTiaoJian(v, row.whereStart)), nullptr, 0);
    }

    if (!statementsOnly) {
        addLines(dm, 0);
        readAfterNewLines(c);
        measureFold(dm);
    }

    Dm1 = nullptr;
    return 0;
}

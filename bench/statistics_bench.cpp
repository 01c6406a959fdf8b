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
// QT_QPA_PLATFORM=offscreen (--fold: the fold alone; --statements: the statements alone).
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
#include "SuJuMuKuai.h"
#include "TonJiHeBing.h"
#include "TonJiPeiZhi.h"
#include "TonJiTuBiao.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

// The fold of 100 000 new lines' change rows: by the session's upkeep thread as the
// program runs it, then (with the upkeep held off) slice by slice here, each slice's
// fold and its commit timed.
void measureFold(TDm1 &dm)
{
    QElapsedTimer since;
    since.start();
    while (dm.weiHu()->stand().busy && since.elapsed() < 1800000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const THouTaiWeiHu::Stand upkeep = dm.weiHu()->stand();
    if (upkeep.busy || !upkeep.lastError.isEmpty())
        die(QStringLiteral("the upkeep thread did not fold the change rows: ") + upkeep.lastError);
    print("upkeep_fold_slices", double(upkeep.slices), "slices");
    print("upkeep_fold_rows", double(upkeep.rowsFolded), "rows");
    print("upkeep_fold_slice_longest_ms", double(upkeep.longestSliceMs), "ms");
    print("upkeep_fold_slice_commit_longest_ms", double(upkeep.longestCommitMs), "ms");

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
        cpu.push_back(threadCpuMs() - cpu0);
        // as the upkeep thread does after each slice
        sweep.push_back(timed([&] {
            if (!TonJiHeBing::SaoChu(dm.SqlCon1(), &error))
                die(error);
        }));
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

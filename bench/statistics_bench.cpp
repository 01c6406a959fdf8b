// Speed of the sales statistics and the reconciliation statements on five years of
// books: 200 000 delivery notes with 1 000 000 lines (bench/statistics_bench_data.sql,
// made by the engine itself through isql-fb and kept between runs in
// build/bench/statistics_cache/, keyed by the template database it was made from).
// Each of the eleven views and both statements run over the whole range through
// the data service as the windows run them (first run, then the median of three);
// then the chart of the largest result is bound and drawn offscreen. Run with
// QT_QPA_PLATFORM=offscreen. Prints "name = value unit" lines.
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
#include "SuJuMuKuai.h"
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
#include <vector>

namespace {

constexpr int Notes = 200000;
constexpr int Lines = 1000000;

void print(const QString &name, double value, const char *unit)
{
    std::printf("%s = %.1f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

// fold: the statement reads the product month totals, whose change rows are folded
// first, as the window does (timed with the read).
int rowsOf(const QString &sql, double *ms, bool fold = false)
{
    QList<MemTable> tables;
    *ms = timed([&] {
        if (fold)
            Dm1->dmHeBingTonJi();
        if (!Dm1->dmGetTables({sql}, tables, Qx::WuXu) || tables.isEmpty())
            die(QStringLiteral("query failed: ") + sql);
    });
    return tables.first().rowCount();
}

// First run, then the median of `repeats` more (none: the first run alone); prints
// both, returns the row count.
int measure(const QString &name, const QString &sql, MemTable *keep = nullptr, int repeats = 3, bool fold = false)
{
    double first = 0;
    const int rows = rowsOf(sql, &first, fold);
    std::vector<double> runs{first};
    if (repeats > 0)
        runs.clear();
    for (int i = 0; i < repeats; ++i) {
        double ms = 0;
        rowsOf(sql, &ms, fold);
        runs.push_back(ms);
    }
    print(name + QStringLiteral("_first_ms"), first, "ms");
    print(name + QStringLiteral("_ms"), median(runs), "ms");
    print(name + QStringLiteral("_rows"), rows, "rows");
    if (keep) {
        QList<MemTable> t;
        Dm1->dmGetTables({sql}, t, Qx::WuXu);
        *keep = t.first();
    }
    return rows;
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("cannot make a temporary folder"));
    const QString lockDir = work.path() + QStringLiteral("/fblock");
    QDir().mkpath(lockDir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));

    const QString books = cachedBooks(lockDir);
    FillAppInfo(AppInfo, work.path() + u'/');
    QDir().mkpath(AppInfo.SetPath);
    QDir().mkpath(AppInfo.DataPath);
    ZtInfo = ZtInfoOf(QStringLiteral("bench"), QStringLiteral("bench"));
    QDir().mkpath(ZtInfo.Path);
    const QString dbPath = ZtInfo.Path + QStringLiteral("data.mdb");
    if (!QFile::copy(books, dbPath))
        die(QStringLiteral("cannot copy the generated books"));
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    XtszInfo = DefaultXtszInfo();

    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);
    double ms = 0;
    if (rowsOf(QStringLiteral("select lsh from shdzb"), &ms) != Notes)
        die(QStringLiteral("the books do not hold %1 notes").arg(Notes));
    QList<MemTable> count;
    dm.dmGetTables({QStringLiteral("select count(*) from shdcb")}, count, Qx::WuXu);
    if (count.first().value(0, 0).toInt() != Lines)
        die(QStringLiteral("the books do not hold %1 lines").arg(Lines));

    TTonJiTiaoJian c;
    c.qiRi = QDate(2019, 1, 1);
    c.zhiRi = QDate(2023, 12, 31);
    MemTable byDay;
    for (const TXiaoSouPeiZhi &row : XiaoSouBiao()) {
        TTonJiTiaoJian v = c;
        SheZhiYinCang(v, YinCangMianBan(row));
        const bool keep = qstrcmp(row.className, "TFrmXiaoSouZenTiTonJiAnRi") == 0;
        measure(QString::fromLatin1(row.sName), XiaoSouSql(row, v), keep ? &byDay : nullptr, 3, XuYaoHeBing(row, v));
    }
    // A day of entry (200 notes, 1 000 lines) leaves 1 000 change rows of the product
    // month totals: the next product statistics fold them first.
    {
        QString reStr;
        const QString day = QStringLiteral(
            "execute block as declare i integer = 0; declare j integer; declare lsh varchar(32); begin "
            "while (i < 200) do begin lsh = 'D' || lpad(:i, 7, '0'); "
            "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yx) values (:lsh, 'Day-' || :i, "
            "'客户' || lpad(mod(:i, 200), 3, '0'), '员工01', date '2023-12-31', 0, 1); j = 1; "
            "while (j <= 5) do begin insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values (:lsh, :j, "
            "'商品' || lpad(mod(:i + :j * 31, 250), 3, '0'), 'M1', 2, 3, 6); j = j + 1; end i = i + 1; end end");
        if (!dm.dmExcSql({day}, {}, reStr, TCommandInfo{}, Qx::WuXu))
            die(QStringLiteral("cannot add a day of notes: ") + reStr);
        const TXiaoSouPeiZhi &row = XiaoSouPeiZhi("TFrmXiaoSouMinxiTonJiAnSangPin");
        TTonJiTiaoJian v = c;
        SheZhiYinCang(v, YinCangMianBan(row));
        measure(QStringLiteral("XsMxtjAnSp_after_1000_new_lines"), XiaoSouSql(row, v), nullptr, 0, true);
    }
    // the chart of the overall view by day: six series over five years of days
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
    // The statements as the window shows them, read in batches of 300 notes in their
    // own order and by serial key newest first: the totals with the first batch, then
    // a batch from the middle of five years. Then each loaded whole, as printing and
    // export read them (one run).
    QList<MemTable> middle;
    dm.dmGetTables({QStringLiteral("select lsh, ywrq from shdzb order by ywrq, lsh rows 100000 to 100000")}, middle,
                   Qx::WuXu);
    const QString midLsh = middle.first().value(0, 0).toString();
    const QDate midDay = middle.first().value(0, 1).toDate();
    struct Measured {
        const TDuiZangPeiZhi &row;
        const char *suffix;
        bool byModel;   // a product condition: model "M1", half the products
    };
    const QList<Measured> statements{{DuiZangBiao()[0], "", false},
                                     {DuiZangBiao()[0], "_model", true},
                                     {DuiZangBiao()[1], "", false}};
    for (const Measured &m : statements) {
        const TDuiZangPeiZhi &row = m.row;
        TTonJiTiaoJian v = c;
        SheZhiYinCang(v, unsigned(row.hiddenPanel));
        if (m.byModel) {
            v.sangPin.on = true;
            v.sangPin.xinHaoOn = true;
            v.sangPin.xinHao = QStringLiteral("M1");
        }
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
            print(name + QStringLiteral("_first_batch_rows"), rows, "rows");
            for (int i = 0; i < 3; ++i)
                mids.push_back(timed([&] { batch(midDay, midLsh, &rows); }));
            print(name + QStringLiteral("_batch_from_the_middle_ms"), median(mids), "ms");
        }
        if (m.byModel)
            continue;
        row.zbzdSet(cols);
        // every note or every line of five years, loaded whole: one run is enough
        measure(QString::fromLatin1(row.sName) + QStringLiteral("_whole"),
                DuiZangSql(row, cols, TonJi::SqlTiaoJian(v, row.whereStart)), nullptr, 0);
    }

    Dm1 = nullptr;
    return 0;
}

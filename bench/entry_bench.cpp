// Speed of the delivery note entry window on a large account set: 100 000 products,
// 20 000 partners, 5 000 earlier notes of 20 lines and 10 000 notes of ten lines of
// one product that sells a lot (100 000 lines). Measures, through the real
// window offscreen (set QT_QPA_PLATFORM=offscreen): the suggestion list refreshed for
// each keystroke of a product and a partner name (in-memory search, rows read,
// list shown), also for texts that match nothing; the automatic last price, of a
// product of a few lines and of the product of 100 000; the save of a 20-line note
// end to end (checks, existence checks, statements, write); and the fold of the
// product totals' change rows of 20 000 new lines in slices: each slice's time, and
// how late the window thread's timer gets while the upkeep thread folds.
// Each figure is the median (and the worst of the keystrokes) of several runs.
#include "AppInfo.h"
#include "AppState.h"
#include "BenchSupport.h"
#include "DanJuGuanLiSql.h"
#include "DialogSeam.h"
#include "FbConnection.h"
#include "Md5Routines.h"
#include "MyStringGrid2.h"
#include "ShiShiTiShiBase.h"
#include "SonHuoDanXinXi.h"
#include "SuJuMuKuai.h"
#include "SuoYinTongJi.h"
#include "TonJiHeBing.h"
#include "ZiLiaoSouSuo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int Products = 100000;
constexpr int Partners = 20000;
constexpr int Notes = 5000;
constexpr int LinesPerNote = 20;
constexpr int Repeats = 7;
constexpr int HotNotes = 10000;   // of ten lines of the hot product
const char *const HotProduct = "热销商品";

QString productName(int i)
{
    static const char *kinds[] = {"螺栓", "螺母", "垫圈", "扳手", "轴承", "弹簧", "铆钉", "钢板"};
    return QStringLiteral("%1%2号").arg(QString::fromUtf8(kinds[i % 8])).arg(i, 6, 10, QLatin1Char('0'));
}

QString partnerName(int i)
{
    return QStringLiteral("往来单位%1有限公司").arg(i, 5, 10, QLatin1Char('0'));
}

// Products, partners and the notes' history straight through one connection.
void fill(const QString &dbPath)
{
    FbConnection con;
    if (!con.open(dbPath))
        die(con.errorText());
    QSqlDatabase db = con.database();
    if (!db.transaction())
        die(sqlErrorText(db.lastError()));
    QSqlQuery p(db);
    p.prepare(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, jm) values (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Products; ++i) {
        p.addBindValue(QStringLiteral("p%1").arg(i));
        p.addBindValue(productName(i));
        p.addBindValue(QStringLiteral("M%1").arg(i % 53));
        p.addBindValue(QStringLiteral("个"));
        p.addBindValue(double(i % 1000) / 10.0);
        p.addBindValue(QStringLiteral("SP%1").arg(i));
        run(p);
    }
    QSqlQuery w(db);
    w.prepare(QStringLiteral("insert into wldwzl (id, dwmc, lxr, lxdh, lxdz, jm) values (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Partners; ++i) {
        w.addBindValue(QStringLiteral("w%1").arg(i));
        w.addBindValue(partnerName(i));
        w.addBindValue(QStringLiteral("联系人%1").arg(i));
        w.addBindValue(QStringLiteral("0571-%1").arg(i));
        w.addBindValue(QStringLiteral("地址%1").arg(i));
        w.addBindValue(QStringLiteral("DW%1").arg(i));
        run(w);
    }
    QSqlQuery h(db);
    h.prepare(QStringLiteral(
        "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yx) values (?, ?, ?, '默认员工', ?, 0, 1)"));
    QSqlQuery l(db);
    l.prepare(
        QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (?, ?, ?, ?, '个', ?, 1, ?)"));
    QRandomGenerator rng(7);
    for (int n = 0; n < Notes; ++n) {
        const QString lsh = QStringLiteral("2023%1").arg(n, 13, 10, QLatin1Char('0'));
        h.addBindValue(lsh);
        h.addBindValue(QStringLiteral("No-2023%1").arg(n, 6, 10, QLatin1Char('0')));
        h.addBindValue(partnerName(int(rng.bounded(Partners))));
        h.addBindValue(QDate(2023, 1, 1).addDays(n / 20));
        run(h);
        for (int x = 1; x <= LinesPerNote; ++x) {
            const int i = int(rng.bounded(Products));
            const double price = 1 + rng.bounded(10000) / 100.0;
            l.addBindValue(lsh);
            l.addBindValue(x);
            l.addBindValue(productName(i));
            l.addBindValue(QStringLiteral("M%1").arg(i % 53));
            l.addBindValue(price);
            l.addBindValue(price);
            run(l);
        }
    }
    if (!db.commit())
        die(sqlErrorText(db.lastError()));
    QSqlQuery hot(db);
    hot.prepare(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj) values ('hot', ?, 'HOT', '个', 10)"));
    hot.addBindValue(QString::fromUtf8(HotProduct));
    run(hot);
    // the hot product's notes made by the engine: ten lines each, one customer in 200
    if (!hot.exec(
            QStringLiteral(
                "execute block as declare i integer = 0; declare j integer; declare k varchar(32); begin "
                "while (i < %1) do begin k = '2022' || lpad(:i, 13, '0'); "
                "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yx) values (:k, 'No-2022' || lpad(:i, 6, '0'), "
                "'往来单位' || lpad(mod(:i, 200) * 100, 5, '0') || '有限公司', '默认员工', "
                "dateadd(:i / 10 day to date '2020-01-01'), 0, 1); "
                "j = 1; while (j <= 10) do begin "
                "insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (:k, :j, '%2', 'HOT', '个', "
                "10 + mod(:i * 10 + :j, 89) / 10.0, 1, 10); j = j + 1; end "
                "i = i + 1; end end")
                .arg(HotNotes)
                .arg(QString::fromUtf8(HotProduct))))
        die(sqlErrorText(hot.lastError()));
    // as an earlier session leaves it: totals folded, indexes measured
    if (!hot.exec(QStringLiteral("execute procedure shdtjsp_hb")))
        die(sqlErrorText(hot.lastError()));
    const SuoYinTongJi::BaoGao measured = SuoYinTongJi::GengXin(db, 600000);
    if (!measured.error.isEmpty())
        die(measured.error);
}

double worst(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

// The engine runs inside the process (embedded), so the process's CPU time is the
// work of a step without the waits for the disk and for other processes: on a busy
// machine the wall-clock figures grow, these do not.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::vector<double> g_cpu;   // CPU time of the last timed steps

double timedWithCpu(const std::function<void()> &step)
{
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    step();
    g_cpu.push_back(cpuMs() - cpu0);
    return double(t.nsecsElapsed()) / 1e6;
}

// Boxes are answered silently ("保存成功！" after every save).
class QuietDialogs : public DialogSeam {
public:
    void message(const QString &, const QString &text, MessageIcon) override { last = text; }
    Answer question(const QString &, const QString &) override { return Answer::No; }
    bool inputText(const QString &, QString &, QChar, int) override { return false; }
    int execModal(QDialog *) override { return 0; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
    QString last;
};

// Every keystroke of the texts: the frame's whole refresh (search, rows, list).
std::vector<double> keystrokes(TFraShiShiTiShiBase *frame, const QStringList &texts, int *rows = nullptr)
{
    std::vector<double> times;
    for (const QString &text : texts) {
        for (int k = 1; k <= text.size(); ++k) {
            times.push_back(timedWithCpu([&] {
                if (!frame->ShiShiTiShi(text.left(k)))
                    die(QStringLiteral("the suggestion failed"));
            }));
            if (rows)
                *rows = frame->Cds1().rowCount();
        }
    }
    return times;
}

// 20 000 new lines (2 000 notes of ten random products), their change rows folded
// in slices as the upkeep thread folds them (at most SliceMs each), twice: driven
// here to time each slice,
// then by the session's upkeep thread while a 5 ms timer on this thread measures how
// late it fires.
void measureFold(TDm1 &dm)
{
    const auto addLines = [&](int from) {
        QString reStr;
        TCommandInfo none;
        const QString block = QStringLiteral(
            "execute block as declare i integer = %1; declare j integer; declare k varchar(32); begin "
            "while (i < %2) do begin k = '2024' || lpad(:i, 13, '0'); "
            "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yx) values (:k, 'No-2024' || lpad(:i, 6, '0'), "
            "'往来单位00001有限公司', '默认员工', dateadd(mod(:i, 300) day to date '2024-01-01'), 0, 1); "
            "j = 1; while (j <= 10) do begin "
            "insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (:k, :j, "
            "(select spmc from spzl where id = 'p' || mod(:i * 37 + :j * 7919, %3)), "
            "(select xhgg from spzl where id = 'p' || mod(:i * 37 + :j * 7919, %3)), '个', 1, 1, 1); "
            "j = j + 1; end i = i + 1; end end");
        if (!dm.dmExcSql({block.arg(from).arg(from + 2000).arg(Products)}, {}, reStr, none, Qx::WuXu))
            die(QStringLiteral("the lines were refused: ") + reStr);
        dm.commands().DelFirstCommand();
    };
    // the upkeep thread waits for its own requests: this one is folded here first
    std::unique_lock own(dm.weiHu()->sliceLock());
    addLines(0);
    std::vector<double> fold, commit, sliceCpu;
    for (bool more = true; more;) {
        QString error;
        qint64 foldMs = 0;
        const double cpu0 = threadCpuMs();
        const double total = timed([&] {
            if (TonJiHeBing::YiPian(dm.SqlCon1(), TonJiHeBing::SliceRows, TonJiHeBing::SliceMs, &error, &more, &foldMs)
                < 0)
                die(error);
        });
        sliceCpu.push_back(threadCpuMs() - cpu0);
        fold.push_back(double(foldMs));
        commit.push_back(total - double(foldMs));
    }
    print("fold_20000_lines_slices", double(fold.size()), "slices");
    print("fold_slice_median_ms", median(fold), "ms");
    print("fold_slice_spread_ms", spread(fold), "ms");
    print("fold_slice_longest_ms", *std::max_element(fold.begin(), fold.end()), "ms");
    print("fold_slice_commit_median_ms", median(commit), "ms");
    // the engine folds on this thread: its CPU time is the slice's work without the
    // waits for a processor and for the disk
    print("fold_slice_thread_cpu_median_ms", median(sliceCpu), "ms");
    print("fold_slice_thread_cpu_longest_ms", *std::max_element(sliceCpu.begin(), sliceCpu.end()), "ms");
    own.unlock();

    // the same through the upkeep thread, with the window thread's lateness
    const THouTaiWeiHu::Stand before = dm.weiHu()->stand();
    addLines(2000);
    QElapsedTimer since;
    since.start();
    double latest = 0;
    QTimer tick;
    QElapsedTimer gap;
    gap.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        latest = std::max(latest, double(gap.nsecsElapsed()) / 1e6 - 5);
        gap.restart();
    });
    tick.start(5);
    while (dm.weiHu()->stand().busy && since.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const THouTaiWeiHu::Stand after = dm.weiHu()->stand();
    if (after.busy || after.rowsFolded - before.rowsFolded < 20000)
        die(QStringLiteral("the upkeep thread did not fold the change rows: ") + after.lastError);
    print("upkeep_fold_20000_lines_ms", double(since.elapsed()), "ms");
    print("upkeep_fold_slices", double(after.slices - before.slices), "slices");
    print("upkeep_fold_slice_longest_ms", double(after.longestSliceMs), "ms");
    print("upkeep_fold_slice_with_commit_longest_ms", double(after.longestWholeMs), "ms");
    print("window_timer_latest_during_fold_ms", latest, "ms");
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QuietDialogs quiet;
    setDialogSeam(&quiet);
    QTemporaryDir work;
    useInstallationIn(work);
    const QString dbPath = benchAccountSet(QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb"));
    fill(dbPath);
    XtszInfo = DefaultXtszInfo();
    XtszInfo.QiYonShiShiTiShi = true;

    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);

    TFrmSonHuoDanXinXi w;
    w.DanJuXianShiFangShi = TFrmDanJuXinXiBase::TianJia;
    w.ChuShiZhi();
    w.show();
    while (!w.loaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    w.chkAfterSaveAdd->setChecked(true);

    // Reading the names into the searches, once per account set: the window does it
    // right after it has loaded its note; read again here to measure it.
    QCoreApplication::processEvents();
    QStringList noIds;
    TZiLiaoSouSuo::SangPin().Invalidate();
    print("search_load_products_ms", timedWithCpu([&] { TZiLiaoSouSuo::SangPin().Find(QString(), 0, noIds); }), "ms");
    TZiLiaoSouSuo::WangLaiDanWei().Invalidate();
    print("search_load_partners_ms", timedWithCpu([&] { TZiLiaoSouSuo::WangLaiDanWei().Find(QString(), 0, noIds); }), "ms");
    print("suggest_first_keystroke_ms", timedWithCpu([&] { w.SpSsTs->ShiShiTiShi(QStringLiteral("螺")); }), "ms");

    int rows = 0;
    g_cpu.clear();
    std::vector<double> products = keystrokes(
        w.SpSsTs, {QStringLiteral("螺栓000123号"), QStringLiteral("sp4711"), QStringLiteral("m52")}, &rows);
    if (rows == 0)
        die(QStringLiteral("no product was suggested"));
    print("suggest_product_keystroke_median_ms", median(products), "ms");
    print("suggest_product_keystroke_worst_ms", worst(products), "ms");
    print("suggest_product_keystroke_cpu_median_ms", median(g_cpu), "ms");
    std::vector<double> none = keystrokes(w.SpSsTs, {QStringLiteral("不存在的商品"), QStringLiteral("qqqqqq")}, &rows);
    if (rows != 0)
        die(QStringLiteral("a product matched a text that matches nothing"));
    print("suggest_product_no_match_median_ms", median(none), "ms");
    print("suggest_product_no_match_worst_ms", worst(none), "ms");
    std::vector<double> partners = keystrokes(w.WldwSsTs, {QStringLiteral("往来单位01234"), QStringLiteral("dw19999")});
    print("suggest_partner_keystroke_median_ms", median(partners), "ms");
    print("suggest_partner_keystroke_worst_ms", worst(partners), "ms");
    std::vector<double> partnersNone = keystrokes(w.WldwSsTs, {QStringLiteral("无此单位"), QStringLiteral("zzzzzz")});
    print("suggest_partner_no_match_worst_ms", worst(partnersNone), "ms");

    // the last price of a product sold before, to anybody and to one customer
    const int cName = w.colOf(QStringLiteral("商品名称"));
    const int cModel = w.colOf(QStringLiteral("型号规格"));
    const int cPrice = w.colOf(QStringLiteral("单价"));
    const int cQty = w.colOf(QStringLiteral("数量"));
    {
        // finished at once: a query left open keeps its transaction, and the engine
        // keeps every row version deleted since for it (the fold below would walk them)
        QSqlQuery sold(dm.SqlCon1());
        if (!sold.exec(QStringLiteral("select first 1 spmc, xhgg, wldw from shdmxst order by lsh")) || !sold.next())
            die(QStringLiteral("no line to price"));
        w.StrGrd1->setCells(cName, 1, sold.value(0).toString());
        w.StrGrd1->setCells(cModel, 1, sold.value(1).toString());
        w.EdtWangLaiDanWei->setText(sold.value(2).toString());
    }
    g_cpu.clear();
    std::vector<double> last, lastCustomer;
    for (int r = 0; r < Repeats * 3; ++r) {
        w.CbbZiDonDanJia->setCurrentIndex(2);
        last.push_back(timedWithCpu([&] { w.GetLastJiaGe(1); }));
        w.CbbZiDonDanJia->setCurrentIndex(3);
        lastCustomer.push_back(timedWithCpu([&] { w.GetLastJiaGe(1); }));
    }
    print("last_price_ms", median(last), "ms");
    print("last_price_customer_ms", median(lastCustomer), "ms");
    print("last_price_cpu_median_ms", median(g_cpu), "ms");

    // the product of 100 000 lines, to anybody and to a customer who bought it
    w.StrGrd1->setCells(cName, 1, QString::fromUtf8(HotProduct));
    w.StrGrd1->setCells(cModel, 1, QStringLiteral("HOT"));
    w.EdtWangLaiDanWei->setText(partnerName(700));
    // The engine runs the statement on this thread: its CPU time is the read's work
    // without the waits for a processor on a loaded machine (the upkeep thread's
    // statistics pass may run meanwhile and is not counted).
    std::vector<double> hotLast, hotCustomer, hotCpu;
    Currency got;
    for (int r = 0; r < Repeats * 3; ++r) {
        w.CbbZiDonDanJia->setCurrentIndex(2);
        const double cpu0 = threadCpuMs();
        hotLast.push_back(timed([&] { got = w.GetLastJiaGe(1); }));
        hotCpu.push_back(threadCpuMs() - cpu0);
        w.CbbZiDonDanJia->setCurrentIndex(3);
        hotCustomer.push_back(timed([&] { w.GetLastJiaGe(1); }));
    }
    // the newest of its lines: note 9 999, line 10
    if (got != Currency::fromRaw(100000 + ((9999 * 10 + 10) % 89) * 1000))
        die(QStringLiteral("the last price of the hot product is ") + got.toString());
    print("last_price_100k_lines_ms", median(hotLast), "ms");
    print("last_price_100k_lines_spread_ms", spread(hotLast), "ms");
    print("last_price_100k_lines_thread_cpu_ms", median(hotCpu), "ms");
    print("last_price_100k_lines_thread_cpu_spread_ms", spread(hotCpu), "ms");
    print("last_price_100k_lines_customer_ms", median(hotCustomer), "ms");
    print("last_price_100k_lines_customer_spread_ms", spread(hotCustomer), "ms");

    // The floor under any save: one write transaction through the data service (the
    // commit waits for the disk: forced writes).
    std::vector<double> floor;
    for (int r = 0; r < Repeats; ++r) {
        TCommandInfo none;
        floor.push_back(timedWithCpu([&] {
            if (!dm.dmExcSql({QStringLiteral("update bhgz set qz = qz")}, {}, reStr, none, Qx::WuXu))
                die(QStringLiteral("the write failed: ") + reStr);
        }));
        dm.commands().DelFirstCommand();
    }
    print("write_transaction_floor_ms", median(floor), "ms");

    // 20-line notes saved end to end as "保存" does it
    w.CbbZiDonDanJia->setCurrentIndex(1);
    std::vector<double> saves;
    std::vector<double> saveCpu;
    QRandomGenerator rng(11);
    for (int r = 0; r < Repeats; ++r) {
        w.EdtWangLaiDanWei->setText(partnerName(int(rng.bounded(Partners))));
        w.StrGrd1->setRowCount_(21);
        for (int x = 1; x <= 20; ++x) {
            const int i = int(rng.bounded(Products));
            w.StrGrd1->setCells(cName, x, productName(i));
            w.StrGrd1->setCells(cModel, x, QStringLiteral("M%1").arg(i % 53));
            w.StrGrd1->setCells(cPrice, x, QStringLiteral("12.5"));
            w.StrGrd1->setCells(cQty, x, QString::number(x));
        }
        quiet.last.clear();
        if (qEnvironmentVariableIsSet("ENTRY_BENCH_PARTS")) {
            print("part_check_ms", timedWithCpu([&] { w.BeforeSaveCheck(); }), "ms");
            QStringList sqls, sync;
            w.SetSaveSql(sqls);
            sync = {DjglSql::NewRowSql(w.Pz, w.Zbzd)};
            TCommandInfo cmd;
            QString lsh;
            print("part_dmDjbcA_ms", timedWithCpu([&] {
                      dm.dmDjbcA(sqls, sync, Qx::SonHuoDanTianJia, cmd, QStringLiteral("Shdzbst"), reStr, lsh);
                  }),
                  "ms");
            print("part_dmDjbcA_header_only_ms", timedWithCpu([&] {
                      dm.dmDjbcA(sqls.mid(0, 1), sync, Qx::SonHuoDanTianJia, cmd, QStringLiteral("Shdzbst"), reStr,
                                 lsh);
                  }),
                  "ms");
            print("part_write_ms", timedWithCpu([&] { w.SaveToDb(); }), "ms");
            print("part_next_number_ms", timedWithCpu([&] { Dm1->dmGetNewBianHao(QStringLiteral("Shdzbst")); }), "ms");
            continue;
        }
        g_cpu.clear();
        saves.push_back(timedWithCpu([&] { w.btn1Click(); }));
        saveCpu.push_back(g_cpu.back());
        if (quiet.last != QStringLiteral("保存成功！"))
            die(QStringLiteral("the save said: ") + quiet.last);
    }
    if (!saves.empty()) {
        print("save_20_line_note_ms", median(saves), "ms");
        print("save_20_line_note_cpu_ms", median(saveCpu), "ms");
    }
    w.close();
    measureFold(dm);
    Dm1 = nullptr;
    return 0;
}

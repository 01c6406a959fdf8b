// Speed of the delivery note management window on a large account set: 200 000 notes
// of 200 customers and 20 handlers over five years with 1 000 000 lines. Measures,
// through the real window offscreen (set QT_QPA_PLATFORM=offscreen), the opening
// (date tree, count, first page, lines of the first note), the last page, a page in
// the middle, a month of the date tree, a customer filter, a sort by amount and the
// lines of one note; the audited notes (count and first page), a page in the middle
// of them, of the sort by amount and of the sort by date, and the last page of one
// customer; each the median of several runs; and a batch settlement of 10 000 notes
// (wall clock and the process's CPU time, which tells a busy machine apart).
// Prints "name = value unit" lines.
//
// The generated account set is kept in $SHDGL_BENCH_CACHE (default
// /tmp/shdgl_management_bench) under a name tied to the template database, so a run
// after an unchanged build does not generate it again.
#include "DanJuGuanLiMianBan.h"
#include "AppInfo.h"
#include "AppState.h"
#include "BenchSupport.h"
#include "DanJuGuanLiSql.h"
#include "FbConnection.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "SonHuoDanGuanLi.h"
#include "SuJuMuKuai.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int Notes = 200000;
constexpr int LinesPerNote = 5;
constexpr int Repeats = 5;

// Partners, employees and products, then the notes with their lines, each in one
// block run inside the engine (a row-by-row insert from here takes far longer).
const char *const kBasic = R"(execute block as
declare i integer = 0;
begin
  insert into wldwfl(lbbh, lbmc, flbh, cc) values ('c0', '客户类0', null, 1);
  while (i < 10) do begin
    insert into wldwfl(lbbh, lbmc, flbh, cc) values ('c' || (:i + 1), '客户类' || (:i + 1), 'c0', 2);
    i = i + 1;
  end
  i = 0;
  while (i < 200) do begin
    insert into wldwzl(id, dwmc, lbbh) values ('w' || :i, '客户' || :i, 'c' || (mod(:i, 10) + 1));
    i = i + 1;
  end
  i = 0;
  while (i < 20) do begin
    insert into ygzl(id, ygxm, kdl) values ('y' || :i, '经手人' || :i, 0);
    i = i + 1;
  end
  i = 0;
  while (i < 500) do begin
    insert into spzl(id, spmc, xhgg, dw, dj) values ('s' || :i, '商品' || :i, 'M' || :i, '只', 10);
    i = i + 1;
  end
end)";

const char *const kNotes = R"(execute block as
declare i integer = 0;
declare j integer;
declare d date;
declare l varchar(32);
declare amt numeric(18,4);
begin
  while (i < %1) do begin
    d = dateadd(day, :i * 1826 / %1, date '2021-01-01');
    l = replace(cast(:d as varchar(10)), '-', '') || lpad(:i, 9, '0');
    amt = 5 * (mod(:i * 7919, 1000) + 1);
    insert into shdzb(lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yx, ysh, lry)
      values (:l, 'No-' || lpad(:i, 8, '0'), '客户' || mod(:i * 31, 200), '经手人' || mod(:i, 20), :d,
              :amt, iif(mod(:i, 3) = 0, :amt, 0), 0, iif(mod(:i, 97) = 0, 0, 1), mod(:i, 2), '默认员工');
    j = 1;
    while (j <= %2) do begin
      insert into shdcb(lsh, xh, spmc, xhgg, dw, dj, sl, je)
        values (:l, :j, '商品' || mod(:i + :j * 13, 500), 'M' || mod(:i + :j * 13, 500), '只', 10, :amt / 50,
                :amt / 5);
      j = j + 1;
    end
    i = i + 1;
  end
end)";

void generate(const QString &dbPath)
{
    FbConnection con;
    if (!con.open(dbPath))
        die(con.errorText());
    QSqlDatabase db = con.database();
    for (const QString &sql : {QString::fromUtf8(kBasic), QString::fromUtf8(kNotes).arg(Notes).arg(LinesPerNote)}) {
        if (!db.transaction())
            die(sqlErrorText(db.lastError()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            die(sqlErrorText(q.lastError()));
        if (!db.commit())
            die(sqlErrorText(db.lastError()));
    }
}

// The cached account set for this template database, generated when missing.
QString cachedDatabase()
{
    const QString stage = QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb");
    const QFileInfo info(stage);
    if (!info.exists())
        die(QStringLiteral("no template account set at ") + stage);
    QString dir = qEnvironmentVariable("SHDGL_BENCH_CACHE");
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp/shdgl_management_bench");
    QDir().mkpath(dir);
    const QString cached = dir
        + QStringLiteral("/notes-%1-%2.mdb").arg(info.size()).arg(info.lastModified().toSecsSinceEpoch());
    if (QFile::exists(cached))
        return cached;
    const QString part = cached + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(stage, part))
        die(QStringLiteral("cannot copy the template account set"));
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    QElapsedTimer t;
    t.start();
    generate(part);
    print("generate_s", double(t.elapsed()) / 1000.0, "s");
    if (!QFile::rename(part, cached))
        die(QStringLiteral("cannot keep the generated account set"));
    return cached;
}

QTreeWidgetItem *monthNode(QTreeWidget *tree, int year, int month)
{
    const auto found = tree->findItems(QStringLiteral("%1年").arg(year), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first()->child(month - 1);
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    useInstallationIn(work);
    const QString dbPath = benchAccountSet(cachedDatabase());
    XtszInfo = DefaultXtszInfo();

    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);

    std::vector<double> open, last, middle, month, customer, customerLast, amount, lines;
    std::vector<double> state, stateMiddle, amountMiddle, dateMiddle;
    const auto middlePage = [](TFrmSonHuoDanGuanLi &w, int r) {
        w.Fy.GoTo(QString::number(w.Fy.PagesCount() / 2 - r));
        w.DbGrd1Fill();
    };
    for (int r = 0; r < Repeats; ++r) {
        TFrmSonHuoDanGuanLi w;
        w.ChuShiZhi();
        open.push_back(timed([&] {
            w.show();
            while (w.ClientDataSetZb().rowCount() == 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }));
        if (w.Fy.RecordCount() != Notes)
            die(QStringLiteral("the window counts %1 notes").arg(w.Fy.RecordCount()));
        last.push_back(timed([&] {
            w.Fy.GoLast();
            w.DbGrd1Fill();
        }));
        if (w.ClientDataSetZb().rowCount() != 50)
            die(QStringLiteral("the last page shows %1 notes").arg(w.ClientDataSetZb().rowCount()));
        middle.push_back(timed([&] {
            w.Fy.GoTo(QString::number(w.Fy.PagesCount() / 2 - r));
            w.DbGrd1Fill();
        }));
        lines.push_back(timed([&] { w.DbGrd1->setCurrentRow(10 + r); }));
        if (w.ClientDataSetCb().rowCount() != LinesPerNote)
            die(QStringLiteral("a note shows %1 lines").arg(w.ClientDataSetCb().rowCount()));
        QTreeWidgetItem *m = monthNode(w.MianBan->Tv1, 2023, 3 + r);
        month.push_back(timed([&] { w.MianBan->Tv1->setCurrentItem(m); }));
        w.MianBan->Tv1->setCurrentItem(w.MianBan->Tv1->topLevelItem(0));
        DjglSql::TCaKanFangShi who;
        who.MinCen = QStringLiteral("客户%1").arg(17 + r);
        customer.push_back(timed([&] { w.SetCaKanFangShi(true, who); }));
        if (w.Fy.RecordCount() != Notes / 200)
            die(QStringLiteral("a customer has %1 notes").arg(w.Fy.RecordCount()));
        customerLast.push_back(timed([&] {
            w.Fy.GoLast();
            w.DbGrd1Fill();
        }));
        w.SetCaKanFangShi(true, std::nullopt);
        state.push_back(timed([&] { w.MianBan->ChkShenHe->click(); }));
        if (w.Fy.RecordCount() != Notes / 2)
            die(QStringLiteral("%1 notes audited").arg(w.Fy.RecordCount()));
        stateMiddle.push_back(timed([&] { middlePage(w, r); }));
        w.MianBan->ChkShenHe->click();
        const int col = w.DbGrd1->positionOfField(QStringLiteral("DJJE"));
        amount.push_back(timed([&] { emit w.DbGrd1->titleClicked(QStringLiteral("DJJE"), col); }));
        amountMiddle.push_back(timed([&] { middlePage(w, r); }));
        emit w.DbGrd1->titleClicked(QStringLiteral("YWRQ"), w.DbGrd1->positionOfField(QStringLiteral("YWRQ")));
        dateMiddle.push_back(timed([&] { middlePage(w, r); }));
        if (w.ClientDataSetZb().rowCount() != 50)
            die(QStringLiteral("a page by date shows %1 notes").arg(w.ClientDataSetZb().rowCount()));
        w.close();
        // each run starts from the default sort again
        QFile::remove(w.ColumnFile(0));
    }
    print("open_first_page_ms", median(open), "ms");
    print("last_page_ms", median(last), "ms");
    print("middle_page_ms", median(middle), "ms");
    print("month_node_ms", median(month), "ms");
    print("customer_filter_ms", median(customer), "ms");
    print("customer_last_page_ms", median(customerLast), "ms");
    print("audited_filter_ms", median(state), "ms");
    print("audited_middle_page_ms", median(stateMiddle), "ms");
    print("sort_by_amount_ms", median(amount), "ms");
    print("amount_middle_page_ms", median(amountMiddle), "ms");
    print("date_middle_page_ms", median(dateMiddle), "ms");
    print("lines_of_one_note_ms", median(lines), "ms");

    // A settlement of about 10 000 notes, as the window sends it.
    const TDanJuGuanLiPeiZhi &pz = SonHuoDanGuanLiPeiZhi();
    DjglSql::TJieZang j;
    j.Qi = QDate(2022, 1, 1);
    j.Zhi = j.Qi.addDays(136);
    QList<MemTable> count;
    if (!dm.dmGetTables({DjglSql::JieZangCountSql(pz, j)}, count, Qx::WuXu))
        die(QStringLiteral("count of the settlement failed"));
    const qint64 settled = count.first().value(0, 0).toLongLong();
    TCommandInfo cmd;
    cmd.MessageID = Cmd::PiLiangJieZang;
    cmd.Par1 = pz.zSt();
    bool ok = false;
    const std::clock_t cpu = std::clock();
    const double ms = timed([&] { ok = dm.dmExcSql({DjglSql::JieZangSql(pz, j)}, {}, reStr, cmd, pz.DjPljzQx); });
    const double cpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
    if (!ok)
        die(QStringLiteral("settlement failed: ") + reStr);
    // the kept counts followed the settlement exactly
    DjglSql::TMianBan unsettled;
    unsettled.ZhangKuan = true;
    unsettled.YiJieQing = false;
    QList<MemTable> after;
    if (!dm.dmGetTables(
            {DjglSql::KeptCountSql(pz, unsettled), QStringLiteral("select count(*) from shdzbst where yjq = 0")}, after,
            Qx::WuXu)
        || after.at(0).value(0, 0).toLongLong() != after.at(1).value(0, 0).toLongLong())
        die(QStringLiteral("the kept counts of unsettled notes are wrong after the settlement"));
    print("settlement_notes", double(settled), "notes");
    print("settlement_ms", ms, "ms");
    print("settlement_cpu_ms", cpuMs, "ms");
    Dm1 = nullptr;
    return 0;
}

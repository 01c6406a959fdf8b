// The networked edition's interactive actions over a Firebird server: a private server
// (scripts/fb-server.sh) on the loopback, reached directly and through a relay that adds
// 20 ms of round trip (10 ms each way, DelayRelay.h: a branch office over a VPN). For
// each action it prints the median and the spread (slowest - fastest) of RUNS runs and
// the round trips the action made.
//
//   QT_QPA_PLATFORM=offscreen RUNS=5 NOTES=5000 build/bench/network_bench
//
// Actions: the note list's first page and the next page, a note saved (number, note,
// three lines, its list row read back), the save's echo (from the commit until the
// workstation has read its own journal rows, which the engine's event brings: time
// nobody waits for, but its round trips are the save's), the product suggestion list
// loaded, and a sales statistics view generated; and "A to B", a note saved on one workstation until
// another's open note list shows it (the engine's event reaches B on a connection of
// its own, beside the relay: only B's reading of the journal and the row is delayed).
//
// The round trips of an action are the client library's calls on the main thread that
// waited for the server (FbCallTrace.h); TRACE=1 lists them per call and statement,
// TRACE=2 also as they happen, with their time.
#include "AppInfo.h"
#include "AppState.h"
#include "BenchSupport.h"
#include "CaoZuoYuanSql.h"
#include "DanJuGuanLiSql.h"
#include "DelayRelay.h"
#include "FbCallTrace.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "SonHuoDanGuanLi.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "TonJiPeiZhi.h"
#include "WangLuoBan.h"
#include "XiaoSouTonJiBase.h"
#include "ZiLiaoSouSuo.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

struct Server {
    QString dir;
    int port = 0;
    QString folder;
    QString password;
};

Server startServer()
{
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral(SHDGL_SOURCE_DIR "/scripts/fb-server.sh"), QStringLiteral("start")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        die(QStringLiteral("the private server did not start: ") + QString::fromUtf8(p.readAllStandardError()));
    Server s;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = line.section(u' ', 1).section(u'=', 0, 0), value = line.section(u'=', 1);
        if (name == u"SHDGL_TEST_FB_DIR")
            s.dir = value;
        else if (name == u"SHDGL_TEST_FB_PORT")
            s.port = value.toInt();
        else if (name == u"SHDGL_TEST_FB_FOLDER")
            s.folder = value;
        else if (name == u"SHDGL_TEST_FB_ADMIN_PASSWORD")
            s.password = value;
    }
    return s;
}

void stopServer(const Server &s)
{
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral(SHDGL_SOURCE_DIR "/scripts/fb-server.sh"), QStringLiteral("stop"), s.dir});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        std::fprintf(stderr, "network_bench: the private server %s was not stopped: %s\n", qPrintable(s.dir),
                     p.readAllStandardError().constData());
}

QStringList noteSql(const QString &customer, int lines)
{
    QStringList sqls{QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yx, lry) values "
                                    "(||L|S|H||, ||D|J|B|H||, %1, '甲', current_date, %2, 0, 0, 1, '默认员工')")
                         .arg(QuotedStr(customer))
                         .arg(lines * 3)};
    for (int i = 1; i <= lines; ++i)
        sqls << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                               "(||L|S|H||, %1, '商品%1', '', '只', 3, 1, 3)")
                    .arg(i);
    return sqls;
}

// The books and their operator as the server's administrator sets them up: the
// default operator with every permission and the database user operator management
// gives a new operator (empty password), a handler, products, partners and notes.
void seed(int notes)
{
    const QString all(44, u'1');
    QStringList sqls{QStringLiteral("update ygzl set qx = '%1' where id = '001'").arg(all),
                     QStringLiteral("insert into ygzl (id, ygxm, kdl, qx) values ('002', '乙员工', 1, '%1')").arg(all)};
    for (const QString &id : {QStringLiteral("001"), QStringLiteral("002")})
        sqls += CaoZuoYuanSql::TianJiaYongHu(ZtInfo.DirName, id, all).data;
    sqls
        << QStringLiteral(
               "execute block as declare i integer = 0; declare k varchar(32); begin "
               "insert into ygzl (id, ygxm, kdl) values ('y1', '甲', 0); "
               "while (i < 500) do begin i = i + 1; "
               "  insert into spzl (id, spmc, xhgg, dw, dj) values ('s' || :i, '商品' || :i, '', '只', 3); "
               "  if (i <= 100) then insert into wldwzl (id, dwmc) values ('w' || :i, '客户' || :i); end "
               "i = 0; "
               "while (i < %1) do begin i = i + 1; k = lpad(i, 17, '0'); "
               "  insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yx, lry) values "
               "    (:k, 'B' || :k, '客户' || (mod(:i, 100) + 1), '甲', dateadd(-mod(:i, 300) day to current_date), "
               "     9, 0, 0, 1, '默认员工'); "
               "  insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (:k, 1, '商品' || (mod(:i, 500) + 1), "
               "    '', '只', 3, 3, 9); end end")
               .arg(notes);
    FbConnection admin;
    if (!admin.open(ZtDataDb(ZtInfo)))
        die(QStringLiteral("the account set did not open: ") + admin.errorText());
    for (const QString &sql : std::as_const(sqls)) {
        QSqlQuery q(admin.database());
        if (!q.exec(sql))
            die(QStringLiteral("the books could not be made: ") + sqlErrorText(q.lastError()));
    }
}

void logIn(TDm1 &dm, const QString &name = QStringLiteral("默认员工"))
{
    QString reStr;
    if (!dm.dmDenLuYanZen(name, StrToMd5(QString()), reStr, QString()))
        die(QStringLiteral("login failed: ") + reStr);
}

// Runs the event loop until done() or the deadline; false at the deadline.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.hasExpired(ms))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A note saved on workstation A (another operator, its own attachments) until B's
// open note list shows it, nobody touching B: from the moment A's commit returns.
void measureAToB(const QString &prefix, int runs)
{
    // B logs in last: the program's operator (CurrentUser) is B's
    TDm1 a;
    logIn(a, QStringLiteral("乙员工"));
    TDm1 b;
    Dm1 = &b;
    logIn(b);
    if (!b.riZhi() || !b.riZhi()->listening())
        die(QStringLiteral("B does not listen to the journal"));
    int heard = 0;
    QObject::connect(b.riZhi(), &TBianGengRiZhi::changed,
                     [&heard](const QList<TRiZhiHang> &rows) { heard += rows.size(); });
    {
        TFrmSonHuoDanGuanLi list;
        list.ChuShiZhi();
        list.show();
        if (!waitFor([&] { return list.ClientDataSetZb().rowCount() > 0; }, 10000))
            die(QStringLiteral("B's list did not open"));
        // B has listened for a while, as a workstation does
        waitFor([] { return false; }, TBianGengRiZhi::SettleMs + 100);
        std::vector<double> ms;
        for (int r = 0; r < runs; ++r) {
            QString lsh, reStr;
            if (!a.dmDjbcA(noteSql(QStringLiteral("客户9"), 1), {}, Qx::SonHuoDanTianJia, TCommandInfo(),
                           SonHuoDanGuanLiPeiZhi().zSt(), reStr, lsh))
                die(QStringLiteral("A's save failed: ") + reStr);
            QElapsedTimer t;
            t.start();
            if (!waitFor([&] { return list.ClientDataSetZb().findRow(QStringLiteral("LSH"), lsh) >= 0; }, 5000))
                die(QStringLiteral("A's note did not reach B's list within 5 s (journal rows heard: %1)").arg(heard));
            ms.push_back(t.nsecsElapsed() / 1e6);
            waitFor([] { return false; }, 400);   // the commands of this note are handed out
        }
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        print(qPrintable(prefix + QStringLiteral("a_to_b_median_ms")), median(ms), "ms");
        print(qPrintable(prefix + QStringLiteral("a_to_b_spread_ms")), *hi - *lo, "ms");
    }
    Dm1 = nullptr;
}

struct Figures {
    std::vector<double> ms;
    std::vector<long> trips;
};

void report(const QString &prefix, const char *action, const Figures &f)
{
    const auto [lo, hi] = std::minmax_element(f.ms.begin(), f.ms.end());
    std::vector<double> trips(f.trips.begin(), f.trips.end());
    print(qPrintable(prefix + QLatin1String(action) + QStringLiteral("_median_ms")), median(f.ms), "ms");
    print(qPrintable(prefix + QLatin1String(action) + QStringLiteral("_spread_ms")), *hi - *lo, "ms");
    print(qPrintable(prefix + QLatin1String(action) + QStringLiteral("_round_trips")), median(trips), "trips");
}

void measureOver(DelayRelay &relay, const QString &prefix, int runs)
{
    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    logIn(dm);
    Figures open, next, save, echo, suggest, stats;
    const bool trace = qEnvironmentVariableIntValue("TRACE") != 0;
    int run = 0;
    const auto step = [&](Figures &f, const char *name, const std::function<void()> &action) {
        FbCallTrace::start([&relay] { return relay.roundTrips(); });
        f.ms.push_back(timed(action));
        f.trips.push_back(FbCallTrace::waits());
        if (trace && run == runs - 1)
            FbCallTrace::report(qPrintable(prefix + QLatin1String(name)));
        FbCallTrace::stop();
    };
    TCols_kv zb;
    SonHuoDanGuanLiPeiZhi().ZbzdSetPro(zb);
    const QStringList sync{DjglSql::NewRowSql(SonHuoDanGuanLiPeiZhi(), zb)};
    for (; run < runs; ++run) {
        {
            TFrmSonHuoDanGuanLi w;
            w.ChuShiZhi();
            step(open, "page_first", [&] {
                w.show();
                while (w.ClientDataSetZb().rowCount() == 0)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            });
            step(next, "page_next", [&] {
                w.Fy.GoNext();
                w.DbGrd1Fill();
            });
            if (w.ClientDataSetZb().rowCount() == 0)
                die(QStringLiteral("the next page is empty"));
        }
        const qint64 seen = dm.riZhi()->lastSeen();
        step(save, "save", [&] {
            QString lsh;
            TCommandInfo cmd;
            cmd.MessageID = Cmd::JiLuTianJia;
            cmd.Par1 = SonHuoDanGuanLiPeiZhi().zSt();
            if (!dm.dmDjbcA(noteSql(QStringLiteral("客户7"), 3), sync, Qx::SonHuoDanTianJia, cmd,
                            SonHuoDanGuanLiPeiZhi().zSt(), reStr, lsh))
                die(QStringLiteral("the save failed: ") + reStr);
        });
        // The engine's event brings the save back: the workstation reads its own journal
        // rows once the event comes, in the background, and hands nothing out. Counted
        // here, so that it does not land in whichever action runs the event loop next.
        step(echo, "save_echo", [&] {
            if (!waitFor([&] { return dm.riZhi()->lastSeen() > seen; }, 5000))
                die(QStringLiteral("the save's journal rows did not come back"));
        });
        dm.DistributeOneCommand();
        step(suggest, "suggestion_load", [&] {
            QStringList ids;
            TZiLiaoSouSuo::SangPin().Invalidate();
            if (!TZiLiaoSouSuo::SangPin().Find(QString(), 0, ids))
                die(QStringLiteral("the suggestion list did not load"));
        });
        {
            std::unique_ptr<TFrmXiaoSouTonJiBase> w(
                XiaoSouTonJiChuangKou(XiaoSouPeiZhi("TFrmXiaoSouZenTiTonJiAnKeHu")));
            w->ChuShiZhi();
            w->show();
            w->Panel->dtpQ->setDate(QDate::currentDate().addMonths(-1));
            w->Panel->dtpZ->setDate(QDate::currentDate());
            step(stats, "statistics", [&] {
                if (!w->ShenChengBaoBiao())
                    die(QStringLiteral("the statistics failed"));
            });
        }
    }
    report(prefix, "page_first", open);
    report(prefix, "page_next", next);
    report(prefix, "save", save);
    report(prefix, "save_echo", echo);
    report(prefix, "suggestion_load", suggest);
    report(prefix, "statistics", stats);
    Dm1 = nullptr;
}

}   // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = qMax(3, qEnvironmentVariableIntValue("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 5);
    const int notes = qEnvironmentVariableIntValue("NOTES") ? qEnvironmentVariableIntValue("NOTES") : 5000;
    QTemporaryDir work;
    useInstallationIn(work);
    XtszInfo = DefaultXtszInfo();
    RegisterDanJuGuanLiMenu();   // with it, how other workstations' note rows become commands
    const Server server = startServer();
    FuWuQi.Host = QStringLiteral("127.0.0.1");
    FuWuQi.Port = server.port;
    FuWuQi.Folder = server.folder;
    FbConnection::setServerLogin(QStringLiteral("SYSDBA"), server.password);
    const QString folder = server.folder + QStringLiteral("/bench/");
    QDir().mkpath(folder);
    if (!QFile::copy(QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb"), folder + QStringLiteral("data.mdb"))) {
        stopServer(server);
        die(QStringLiteral("the account set could not be put on the server"));
    }
    QFile::setPermissions(folder + QStringLiteral("data.mdb"), QFile::ReadOwner | QFile::WriteOwner);
    ZtInfo = ZtInfoOf(QStringLiteral("bench"), QStringLiteral("bench"));
    ZtInfo.Path = folder;
    ZtInfo.IniFile = work.path() + QStringLiteral("/Set.Ini");
    seed(notes);
    print("notes", notes, "notes");
    for (const int oneWayMs : {0, 10}) {
        DelayRelay relay(server.port, std::chrono::milliseconds(oneWayMs));
        FuWuQi.Port = relay.port();
        measureOver(relay, QStringLiteral("net_rtt%1ms_").arg(2 * oneWayMs), runs);
        measureAToB(QStringLiteral("net_rtt%1ms_").arg(2 * oneWayMs), runs);
    }
    stopServer(server);
    return 0;
}

// The networked edition's interactive actions over a Firebird server: a private server
// (scripts/fb-server.sh) on the loopback, reached directly and through a relay that adds
// 20 ms of round trip (10 ms each way, DelayRelay.h: a branch office over a VPN). For
// each action it prints the median and the spread (slowest - fastest) of RUNS runs and
// the round trips the action made (counted at the relay).
//
//   QT_QPA_PLATFORM=offscreen RUNS=5 NOTES=5000 build/bench/network_bench
//
// Actions: the note list's first page and the next page, a note saved (number, note,
// three lines, its list row read back), the product suggestion list loaded, and a
// sales statistics view generated.
#include "AppInfo.h"
#include "AppState.h"
#include "BenchSupport.h"
#include "DanJuGuanLiSql.h"
#include "DelayRelay.h"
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
#include <QProcess>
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

void seed(TDm1 &dm, int notes)
{
    QString reStr;
    const QString books =
        QStringLiteral("execute block as declare i integer = 0; declare k varchar(32); begin "
                       "insert into ygzl (id, ygxm, kdl) values ('y1', '甲', 0); "
                       "while (i < 500) do begin i = i + 1; "
                       "  insert into spzl (id, spmc, xhgg, dw, dj) values ('s' || :i, '商品' || :i, '', '只', 3); "
                       "  if (i <= 100) then insert into wldwzl (id, dwmc) values ('w' || :i, '客户' || :i); end "
                       "i = 0; "
                       "while (i < %1) do begin i = i + 1; k = lpad(i, 17, '0'); "
                       "  insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yx, lry) values "
                       "    (:k, 'B' || :k, '客户' || (mod(:i, 100) + 1), '甲', dateadd(-mod(:i, 300) day to "
                       "current_date), 9, 0, 0, 1, "
                       "     '默认员工'); "
                       "  insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (:k, 1, '商品' || (mod(:i, "
                       "500) + 1), '', "
                       "    '只', 3, 3, 9); end end")
            .arg(notes);
    if (!dm.dmExcSql({books}, {}, reStr, TCommandInfo(), Qx::WuXu))
        die(QStringLiteral("the books could not be made: ") + reStr);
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
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);
    Figures open, next, save, suggest, stats;
    const auto step = [&](Figures &f, const std::function<void()> &action) {
        const long before = relay.roundTrips();
        f.ms.push_back(timed(action));
        f.trips.push_back(relay.roundTrips() - before);
    };
    TCols_kv zb;
    SonHuoDanGuanLiPeiZhi().ZbzdSetPro(zb);
    const QStringList sync{DjglSql::NewRowSql(SonHuoDanGuanLiPeiZhi(), zb)};
    for (int r = 0; r < runs; ++r) {
        {
            TFrmSonHuoDanGuanLi w;
            w.ChuShiZhi();
            step(open, [&] {
                w.show();
                while (w.ClientDataSetZb().rowCount() == 0)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            });
            step(next, [&] {
                w.Fy.GoNext();
                w.DbGrd1Fill();
            });
            if (w.ClientDataSetZb().rowCount() == 0)
                die(QStringLiteral("the next page is empty"));
        }
        step(save, [&] {
            QString lsh;
            TCommandInfo cmd;
            cmd.MessageID = Cmd::JiLuTianJia;
            cmd.Par1 = SonHuoDanGuanLiPeiZhi().zSt();
            if (!dm.dmDjbcA(noteSql(QStringLiteral("客户7"), 3), sync, Qx::SonHuoDanTianJia, cmd,
                            SonHuoDanGuanLiPeiZhi().zSt(), reStr, lsh))
                die(QStringLiteral("the save failed: ") + reStr);
        });
        dm.DistributeOneCommand();
        step(suggest, [&] {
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
            step(stats, [&] {
                if (!w->ShenChengBaoBiao())
                    die(QStringLiteral("the statistics failed"));
            });
        }
    }
    report(prefix, "page_first", open);
    report(prefix, "page_next", next);
    report(prefix, "save", save);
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
    {
        TDm1 dm;
        QString reStr;
        if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
            die(QStringLiteral("login failed: ") + reStr);
        seed(dm, notes);
    }
    print("notes", notes, "notes");
    for (const int oneWayMs : {0, 10}) {
        DelayRelay relay(server.port, std::chrono::milliseconds(oneWayMs));
        FuWuQi.Port = relay.port();
        measureOver(relay, QStringLiteral("net_rtt%1ms_").arg(2 * oneWayMs), runs);
    }
    stopServer(server);
    return 0;
}

// Workstations of the networked edition on one Firebird server (the private server of
// scripts/fb-server.sh): what one saves reaches the open windows of another without
// any action there. Without a server the test is skipped, unless
// SHDGL_REQUIRE_FBSERVER says the run must have one.
#include "AppState.h"
#include "BianHaoGuiZe.h"
#include "CaoZuoYuanSql.h"
#include "ChangeView.h"
#include "DanJuGuanLiSql.h"
#include "FenLeiShu.h"
#include "JiBenZiLiaoChuangKou.h"
#include "JiBenZiLiaoSql.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "ScriptedDialogs.h"
#include "SonHuoDanGuanLi.h"
#include "SonHuoDanXinXi.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "TestFbServer.h"
#include "TestInstall.h"
#include "TonJiPeiZhi.h"
#include "XiTonSeZhiSql.h"
#include "XiaoSouTonJiBase.h"
#include "ZuCuangKou.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A workstation: a data service of its own, logged in to the account set.
// A workstation logged in as an operator of its own (its own database user, with the
// empty password operator management gives a new operator).
std::unique_ptr<TDm1> workstation(const QString &operatorName, QString *why)
{
    auto dm = std::make_unique<TDm1>();
    if (!dm->dmDenLuYanZen(operatorName, StrToMd5(QString()), *why, QString()))
        return {};
    return dm;
}

// The two operators of the test, every permission, each with the database user
// operator management would make: statements run as the server's administrator.
bool addOperators(QString *why)
{
    const QString all(44, u'1');
    QStringList sqls{QStringLiteral("update ygzl set qx = '%1' where id = '001'").arg(all),
                     QStringLiteral("insert into ygzl (id, ygxm, kdl, qx) values ('002', '乙员工', 1, '%1')").arg(all)};
    for (const char *id : {"001", "002"})
        sqls += CaoZuoYuanSql::TianJiaYongHu(ZtInfo.DirName, QString::fromLatin1(id), all).data;
    FbConnection admin;
    if (!admin.open(ZtDataDb(ZtInfo))) {
        *why = admin.errorText();
        return false;
    }
    return ExecEachCommitted(admin.database(), sqls, why);
}

// Saves a note of one line as the entry window does; its serial key, or empty.
QString saveNote(TDm1 &dm, const QString &customer, const QDate &day, const QString &amount, QString *why)
{
    const QStringList sqls{
        QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yx, lry) values "
                       "(||L|S|H||, ||D|J|B|H||, %1, '甲', '%2', %3, 0, 0, 1, '默认员工')")
            .arg(QuotedStr(customer), day.toString(QStringLiteral("yyyy-M-d")), amount),
        QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                       "(||L|S|H||, 1, '螺栓', '', '只', %1, 1, %1)")
            .arg(amount)};
    QString lsh;
    if (!dm.dmDjbcA(sqls, {}, Qx::SonHuoDanTianJia, TCommandInfo(), QStringLiteral("Shdzbst"), *why, lsh))
        return {};
    return lsh;
}

// The notes the change commands this process hands out name as added (1134).
struct NotesHeard : TCmdReceiver {
    QStringList added;
    void ExecuteCmd(const TCommandInfo &cmd) override
    {
        const ChangeView change(cmd);
        if (change.kind() != Cmd::JiLuTianJia || !change.isTable(QStringLiteral("shdzbst")) || !change.has(0))
            return;
        const MemTable &rows = change.rows(0);
        for (int i = 0; i < rows.rowCount(); ++i)
            added << rows.value(i, QStringLiteral("LSH")).toString();
    }
};

}   // namespace

class tst_WangLuoGongZuoZhan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void aNoteSavedOnAReachesBsOpenWindows();
    void concurrentSavesGetDistinctNumbers();
    void anEditMeetsAnotherWorkstationsChange_data();
    void anEditMeetsAnotherWorkstationsChange();
    void theServerGoesAwayAndComesBack();
    void categoriesAndSettingsReachB();
    void permissionsChangedElsewhereReachTheOperator();
    void aPermissionTakenElsewhereHoldsAtOnce();

private:
    void twoWorkstations(const TestFbServer &fb, const QString &dir);
    TestFbServer m_fb;
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TDm1> m_a, m_b;   // b is the program's data service (Dm1)
    int m_n = 0;
};

void tst_WangLuoGongZuoZhan::initTestCase()
{
    m_fb.start(QStringLiteral("tst_WangLuoGongZuoZhan"));
    SKIP_WITHOUT_FBSERVER(m_fb);
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    m_fb.loginAsAdmin();
    RegisterDanJuGuanLiMenu();
    RegisterJiBenZiLiaoMenu();
}

void tst_WangLuoGongZuoZhan::cleanupTestCase()
{
    TestFbServer::leave();
}

void tst_WangLuoGongZuoZhan::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    twoWorkstations(m_fb, QStringLiteral("wl%1").arg(++m_n));
}

// Account set dir on fb's server with two operators, a workstation logged in as each
// (B the program's Dm1, listening), and the partners, the handler and the product the
// notes name.
void tst_WangLuoGongZuoZhan::twoWorkstations(const TestFbServer &fb, const QString &dir)
{
    QString why;
    QVERIFY2(fb.putZangTao(m_install->templateDataDb(), dir, &why), qPrintable(why));
    XtszInfo = DefaultXtszInfo();
    fb.loginAsAdmin();   // the administrator sets the operators up
    QVERIFY2(addOperators(&why), qPrintable(why));
    m_a = workstation(QStringLiteral("默认员工"), &why);
    QVERIFY2(m_a, qPrintable(why));
    m_b = workstation(QStringLiteral("乙员工"), &why);
    QVERIFY2(m_b, qPrintable(why));
    Dm1 = m_b.get();
    QVERIFY(m_b->riZhi() && m_b->riZhi()->listening());
    QString reStr;
    QStringList basics{QStringLiteral("insert into ygzl (id, ygxm, kdl) values ('y1', '甲', 0)"),
                       QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj) values ('s1', '螺栓', '', '只', 1)")};
    int i = 0;
    for (const char *name : {"老客户", "网络客户", "本机客户"})
        basics << QStringLiteral("insert into wldwzl (id, dwmc) values ('w%1', '%2')")
                      .arg(++i)
                      .arg(QString::fromUtf8(name));
    QVERIFY2(m_a->dmExcSql(basics, {}, reStr, TCommandInfo(), Qx::WuXu), qPrintable(reStr));
}

void tst_WangLuoGongZuoZhan::cleanup()
{
    Dm1 = nullptr;
    m_b.reset();
    m_a.reset();
    m_dialogs.reset();
}

// B has the note list and a customer statistics open; a note saved on A shows in
// both within a second, nobody touching B; a note deleted on A leaves B's list.
void tst_WangLuoGongZuoZhan::aNoteSavedOnAReachesBsOpenWindows()
{
    const QDate today = QDate::currentDate();
    QString why;
    const QString first = saveNote(*m_a, QStringLiteral("老客户"), today, QStringLiteral("10"), &why);
    QVERIFY2(!first.isEmpty(), qPrintable(why));

    TFrmSonHuoDanGuanLi list;
    list.ChuShiZhi();
    list.show();
    QTRY_COMPARE(list.ClientDataSetZb().rowCount(), 1);
    std::unique_ptr<TFrmXiaoSouTonJiBase> stats(XiaoSouTonJiChuangKou(XiaoSouPeiZhi("TFrmXiaoSouZenTiTonJiAnKeHu")));
    stats->ChuShiZhi();
    stats->show();
    stats->Panel->dtpQ->setDate(today.addDays(-1));
    stats->Panel->dtpZ->setDate(today.addDays(1));
    QVERIFY(stats->ShenChengBaoBiao());
    QCOMPARE(stats->DbGrd1->rowCount(), 1);
    QList<TRiZhiHang> heard;
    connect(m_b->riZhi(), &TBianGengRiZhi::changed, this, [&heard](const QList<TRiZhiHang> &rows) { heard += rows; });

    // B has listened for a while, as a workstation does
    QTest::qWait(TBianGengRiZhi::SettleMs + 100);
    QElapsedTimer t;
    t.start();
    const QString lsh = saveNote(*m_a, QStringLiteral("网络客户"), today, QStringLiteral("25.5"), &why);
    QVERIFY2(!lsh.isEmpty(), qPrintable(why));
    const qint64 saved = t.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(list.ClientDataSetZb().findRow(QStringLiteral("LSH"), lsh) >= 0, 1000);
    const qint64 inList = t.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(stats->DbGrd1->data().findRow(QStringLiteral("RQ"), QStringLiteral("网络客户")) >= 0,
                             1000);
    const qint64 inStats = t.elapsed();
    qInfo("saved on A in %lld ms; on B in the list after %lld ms, in the statistics after %lld ms", saved, inList,
          inStats);
    QVERIFY(inStats < 1000);
    const MemTable &row = list.ClientDataSetZb();
    QCOMPARE(row.value(row.findRow(QStringLiteral("LSH"), lsh), QStringLiteral("WLDW")).toString(),
             QStringLiteral("网络客户"));
    QCOMPARE(list.Fy.RecordCount(), 2);

    // deleted on A: gone from B's list
    QString reStr;
    QVERIFY2(m_a->dmDjSc(Qx::SonHuoDanSanCu, reStr, TCommandInfo(), QStringLiteral("shdzb"), lsh), qPrintable(reStr));
    QTRY_VERIFY_WITH_TIMEOUT(list.ClientDataSetZb().findRow(QStringLiteral("LSH"), lsh) < 0, 1000);
    QCOMPARE(list.Fy.RecordCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(stats->DbGrd1->data().findRow(QStringLiteral("RQ"), QStringLiteral("网络客户")) < 0, 1000);

    // B's own save went out as B's own command when it was made: its journal row is
    // not handed on a second time
    heard.clear();
    const QString own = saveNote(*m_b, QStringLiteral("本机客户"), today, QStringLiteral("3"), &why);
    QVERIFY2(!own.isEmpty(), qPrintable(why));
    QTest::qWait(300);
    QVERIFY(std::none_of(heard.cbegin(), heard.cend(), [&](const TRiZhiHang &r) { return r.key == own; }));
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
}

// Four workstations, each on a thread with its own attachments, save fifty notes
// each at the same moment: every note is saved, with its own number of the rule, the
// numbers run without a gap, and the kept counts and totals equal what the notes and
// lines add up to.
void tst_WangLuoGongZuoZhan::concurrentSavesGetDistinctNumbers()
{
    constexpr int stations = 4, perStation = 50;
    const QDate today = QDate::currentDate();
    std::atomic<int> failed{0};
    QStringList failures;
    QMutex failuresLock;
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<QThread>> threads;
    for (int s = 0; s < stations; ++s) {
        threads.emplace_back(QThread::create([&, s] {
            TDm1 dm;
            if (!dm.dmConToZtDb()) {
                failed += perStation;
                return;
            }
            for (int i = 0; i < perStation; ++i) {
                QString why;
                const QString customer = i % 2 ? QStringLiteral("老客户") : QStringLiteral("网络客户");
                if (saveNote(dm, customer, today, QString::number(s + 1), &why).isEmpty()) {
                    ++failed;
                    QMutexLocker locker(&failuresLock);
                    failures << why;
                }
            }
        }));
        threads.back()->start();
    }
    for (auto &th : threads)
        QVERIFY(th->wait(QDeadlineTimer(240000)));
    qInfo("%d notes from %d workstations saved in %lld ms", stations * perStation, stations, qint64(t.elapsed()));
    QVERIFY2(failed == 0, qPrintable(failures.join(u'|')));

    QList<MemTable> got;
    QVERIFY(m_b->dmGetTables({QStringLiteral("select djbh from shdzb order by djbh")}, got, Qx::WuXu));
    TBianHaoGuiZeInfo rule;
    QSqlDatabase con = m_b->SqlCon1();
    QVERIFY(GetBianHaoGuiZe(con, QStringLiteral("Shdzbst"), rule));
    const QString head = BianHaoHead(rule, today);
    QStringList numbers, expected;
    for (int r = 0; r < got.first().rowCount(); ++r)
        numbers << got.first().value(r, 0).toString();
    for (int n = 1; n <= stations * perStation; ++n)
        expected << ComposeBianHao(head, rule.Sun, n);
    QCOMPARE(numbers, expected);

    // the kept counts and totals, against the notes and lines themselves
    const QStringList pairs{
        QStringLiteral("select (select sum(sl) from shdzbjs), (select count(*) from shdzb) from rdb$database"),
        QStringLiteral("select (select sum(wshsl) from shdzbjs), (select count(*) from shdzb where ysh = 0) "
                       "from rdb$database"),
        QStringLiteral("select (select sum(sl) from shdzbje), (select count(*) from shdzb) from rdb$database"),
        QStringLiteral("select (select sum(je) from shdtjdj), (select sum(je) from shdcb) from rdb$database"),
        QStringLiteral("select (select sum(je) from shdtjsp), (select sum(je) from shdcb) from rdb$database"),
        QStringLiteral("select (select sum(hs) from shdtjsp), (select count(*) from shdcb) from rdb$database")};
    QVERIFY(m_b->dmGetTables(pairs, got, Qx::WuXu));
    for (int i = 0; i < pairs.size(); ++i)
        QVERIFY2(got.at(i).value(0, 0).toString() == got.at(i).value(0, 1).toString(),
                 qPrintable(pairs.at(i) + QStringLiteral(": ") + got.at(i).value(0, 0).toString() + u' '
                            + got.at(i).value(0, 1).toString()));
}

void tst_WangLuoGongZuoZhan::anEditMeetsAnotherWorkstationsChange_data()
{
    QTest::addColumn<bool>("stillWriting");   // A's change is committed only while B saves
    QTest::newRow("changed and committed") << false;
    QTest::newRow("being written") << true;
}

// B edits a note that A changed since B opened it (or is writing at that moment): B is
// told so, nothing of B's is written over A's change, and B's window stays open with
// what B typed. Without a change in between, B's edit is saved.
void tst_WangLuoGongZuoZhan::anEditMeetsAnotherWorkstationsChange()
{
    QFETCH(bool, stillWriting);
    QString why;
    const QString lsh = saveNote(*m_a, QStringLiteral("老客户"), QDate::currentDate(), QStringLiteral("8"), &why);
    QVERIFY2(!lsh.isEmpty(), qPrintable(why));
    const auto edit = [&] {
        auto w = std::make_unique<TFrmSonHuoDanXinXi>();
        w->DanJuXianShiFangShi = XianShiFangShi::XiuGai;
        w->fLSH = lsh;
        w->ChuShiZhi();
        w->show();
        return w;
    };
    std::unique_ptr<TFrmSonHuoDanXinXi> w = edit();
    QTRY_VERIFY(w->loaded());
    w->EdtBeiZu->setText(QStringLiteral("B 的备注"));

    std::unique_ptr<QThread> writer;
    std::atomic<bool> writing{false};
    const QString change = QStringLiteral("update shdzb set bz = 'A 的备注' where lsh = ") + QuotedStr(lsh);
    if (!stillWriting) {
        QString reStr;
        QVERIFY2(m_a->dmExcSql({change}, {}, reStr, TCommandInfo(), Qx::WuXu), qPrintable(reStr));
    } else {
        // A's transaction holds the note while B saves, and commits a moment later
        writer.reset(QThread::create([&] {
            FbConnection con;
            if (!con.open(ZtInfo.Path + QStringLiteral("data.mdb")))
                return;
            QSqlDatabase db = con.database();
            db.transaction();
            QSqlQuery q(db);
            writing = q.exec(change);
            QThread::msleep(400);
            db.commit();
        }));
        writer->start();
        QTRY_VERIFY(writing);
    }
    m_dialogs->clear();
    const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
    const auto save = std::find_if(buttons.cbegin(), buttons.cend(),
                                   [](QPushButton *b) { return b->text() == QStringLiteral("保存"); });
    QVERIFY(save != buttons.cend());
    (*save)->click();
    if (writer)
        QVERIFY(writer->wait(10000));
    QCOMPARE(m_dialogs->texts(), QStringList{TDm1::BeiXiuGaiText});
    QVERIFY(w->isVisible());
    QCOMPARE(w->EdtBeiZu->text(), QStringLiteral("B 的备注"));
    QList<MemTable> got;
    QVERIFY(m_b->dmGetTables({QStringLiteral("select bz from shdzb where lsh = ") + QuotedStr(lsh)}, got, Qx::WuXu));
    QCOMPARE(got.first().value(0, 0).toString(), QStringLiteral("A 的备注"));

    // opened again, B's edit goes through
    w.reset();
    w = edit();
    QTRY_VERIFY(w->loaded());
    w->EdtBeiZu->setText(QStringLiteral("B 的备注"));
    m_dialogs->clear();
    const QList<QPushButton *> again = w->findChildren<QPushButton *>();
    for (QPushButton *b : again)
        if (b->text() == QStringLiteral("保存"))
            b->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(m_b->dmGetTables({QStringLiteral("select bz from shdzb where lsh = ") + QuotedStr(lsh)}, got, Qx::WuXu));
    QCOMPARE(got.first().value(0, 0).toString(), QStringLiteral("B 的备注"));
}

namespace {
// scripts/fb-server.sh with a subcommand; its standard output, none when it failed.
std::optional<QString> fbServerScript(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("bash"),
            QStringList{TestInstall::sourceDir() + QStringLiteral("/scripts/fb-server.sh")} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A server of the test's own, which it may stop and start again.
struct OwnServer {
    TestFbServer fb;
    QString dir;
    // The fixture reads the server the script names from the environment, which
    // then names the shared server again.
    bool start()
    {
        const QString out = fbServerScript({QStringLiteral("start")}).value_or(QString());
        QList<std::pair<QByteArray, QByteArray>> shared;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QString assignment = line.section(u' ', 1);
            const QByteArray name = assignment.section(u'=', 0, 0).toUtf8();
            shared.append({name, qgetenv(name.constData())});
            qputenv(name.constData(), assignment.section(u'=', 1).toUtf8());
        }
        dir = qEnvironmentVariable("SHDGL_TEST_FB_DIR");
        const bool started = !out.isEmpty() && fb.start(QStringLiteral("tst_WangLuoGongZuoZhan"));
        for (const auto &[name, value] : std::as_const(shared))
            qputenv(name.constData(), value);
        return started;
    }
    ~OwnServer()
    {
        if (dir.isEmpty())
            return;
        fb.cleanup();
        fbServerScript({QStringLiteral("stop"), dir});
    }
};
}   // namespace

// The server stops: every workstation learns it without doing anything (1129), the
// frame says "到服务器的连接被断开！" and asks for the login again; the server comes
// back, the new login connects, nothing committed is lost and the workstations go on
// (their saves, and the journal between them).
void tst_WangLuoGongZuoZhan::theServerGoesAwayAndComesBack()
{
    OwnServer own;
    QVERIFY2(own.start(), "a server of the test's own did not start");
    // the workstations of init() belong to the shared server: these are the own server's
    cleanup();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    const auto back = qScopeGuard([this] { m_fb.loginAsAdmin(); });
    twoWorkstations(own.fb, QStringLiteral("away"));
    if (QTest::currentTestFailed())
        return;
    QString why;
    QString reStr;
    QVERIFY2(!saveNote(*m_a, QStringLiteral("老客户"), QDate::currentDate(), QStringLiteral("7"), &why).isEmpty(),
             qPrintable(why));

    TFrmZuCuangKou frame;
    frame.autoStart = false;
    int logins = 0;
    // while B is away, another workstation saves a note: B's windows learn of it after
    // the new login, as of any other
    const QString meanwhile = QStringLiteral("20990101000000001");
    NotesHeard notesOnB;
    frame.login = [&](QWidget *) {
        ++logins;
        QString reStr;
        if (!fbServerScript({QStringLiteral("up"), own.dir}))
            return false;
        {
            const FbConnection::AdminLogin asAdmin(QStringLiteral("SYSDBA"), own.fb.admin());
            FbConnection other;
            QSqlQuery q(other.open(ZtDataDb(ZtInfo)) ? other.database() : QSqlDatabase());
            if (!q.exec(QStringLiteral("insert into shdzb (lsh, djbh, ywrq, yx) values ('%1', 'No-away', "
                                       "current_date, 1)")
                            .arg(meanwhile)))
                return false;
        }
        return Dm1->dmDenLuYanZen(QStringLiteral("乙员工"), StrToMd5(QString()), reStr);
    };
    QSignalSpy lostA(m_a.get(), &TDm1::lianJieDuanKai), lostB(m_b.get(), &TDm1::lianJieDuanKai);
    QVERIFY(fbServerScript({QStringLiteral("down"), own.dir}));
    QElapsedTimer t;
    t.start();
    QTRY_VERIFY_WITH_TIMEOUT(lostA.count() == 1 && lostB.count() == 1, 3 * TBianGengRiZhi::LivenessMs + 2000);
    qInfo("both workstations knew of the lost server %lld ms after it had stopped", qint64(t.elapsed()));
    QTRY_VERIFY(logins > 0);
    QVERIFY(m_dialogs->texts().contains(TFrmZuCuangKou::LianJieDuanKaiText));
    for (const QString &text : m_dialogs->texts())
        QCOMPARE(text, TFrmZuCuangKou::LianJieDuanKaiText);   // no other error box
    QVERIFY(frame.isEnabled());

    // after the new login: what was committed is there, the workstation saves again
    QTRY_VERIFY(m_b->riZhi() && m_b->riZhi()->listening());
    QList<MemTable> got;
    QVERIFY(m_b->dmGetTables({QStringLiteral("select count(*) from shdzb")}, got, Qx::WuXu));
    QCOMPARE(got.first().value(0, 0).toInt(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(notesOnB.added.contains(meanwhile), 2000);
    QVERIFY(m_a->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));
    QList<TRiZhiHang> heard;
    connect(m_a->riZhi(), &TBianGengRiZhi::changed, this, [&heard](const QList<TRiZhiHang> &rows) { heard += rows; });
    QTest::qWait(TBianGengRiZhi::SettleMs + 100);
    const QString lsh = saveNote(*m_b, QStringLiteral("老客户"), QDate::currentDate(), QStringLiteral("9"), &why);
    QVERIFY2(!lsh.isEmpty(), qPrintable(why));
    QTRY_VERIFY(std::any_of(heard.cbegin(), heard.cend(), [&](const TRiZhiHang &r) { return r.key == lsh; }));
    cleanup();
}

// A category added, renamed and deleted on A changes the tree of B's open product
// list as A's own tree changes; settings saved on A apply on B.
void tst_WangLuoGongZuoZhan::categoriesAndSettingsReachB()
{
    TFrmSangPinZiLiaoGuanLi products;
    products.ChuShiZhi();
    products.show();
    QTest::qWait(TBianGengRiZhi::SettleMs + 100);
    const QString table = JbzlPeiZhi(JbzlLei::SangPin).FlSt();
    const auto onA = [this](const QStringList &sqls) {
        QString reStr;
        return m_a->dmExcSql(sqls, {}, reStr, TCommandInfo(), Qx::WuXu) ? QString() : reStr;
    };
    const auto node = [&products](const char *code) {
        return FenLeiShu::NodeOfCode(products.Tv1, QString::fromLatin1(code));
    };
    QString why = onA(
        {JbzlSql::AddCategorySql(table, QStringLiteral("c1"), QStringLiteral("五金"), QString(), 1),
         JbzlSql::AddCategorySql(table, QStringLiteral("c2"), QStringLiteral("螺丝"), QStringLiteral("c1"), 2)});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(node("c2") != nullptr, 1000);
    QCOMPARE(node("c2")->parent(), node("c1"));
    QCOMPARE(node("c1")->text(0), QStringLiteral("五金"));

    why = onA({QStringLiteral("update %1 set lbmc = '五金件' where lbbh = 'c1'").arg(table)});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QTRY_COMPARE_WITH_TIMEOUT(node("c1")->text(0), QStringLiteral("五金件"), 1000);
    why = onA({QStringLiteral("delete from %1 where lbbh = 'c2'").arg(table)});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(node("c2") == nullptr, 1000);
    QVERIFY(node("c1") != nullptr);

    QCOMPARE(XtszInfo.JinEXiaoSu, 2);
    TXtszInfo saved = XtszInfo;
    saved.JinEXiaoSu = 4;
    why = onA(XiTonSeZhiSql::BaoCun(saved));   // as the settings window saves
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QTRY_COMPARE_WITH_TIMEOUT(XtszInfo.JinEXiaoSu, 4, 1000);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
}

// Operator management on another workstation takes a permission from B's operator:
// B's own gate learns it at once (1140), as the server does.
void tst_WangLuoGongZuoZhan::permissionsChangedElsewhereReachTheOperator()
{
    QCOMPARE(CurrentUser.Name, QStringLiteral("乙员工"));
    QVERIFY(CurrentUser.GetQuanXian(Qx::SonHuoDanSanCu));
    QTest::qWait(TBianGengRiZhi::SettleMs + 100);
    QString without(44, u'1');
    without[int(Qx::SonHuoDanSanCu) - 1] = u'0';
    {
        const FbConnection::AdminLogin asAdmin(QStringLiteral("SYSDBA"), m_fb.admin());
        FbConnection other;
        QVERIFY2(other.open(ZtDataDb(ZtInfo)), qPrintable(other.errorText()));
        QSqlQuery q(other.database());
        QVERIFY2(q.exec(QStringLiteral("update ygzl set qx = '%1' where id = '002'").arg(without)),
                 qPrintable(sqlErrorText(q.lastError())));
    }
    QTRY_COMPARE_WITH_TIMEOUT(CurrentUser.QuanXian, without, 1000);
    QVERIFY(!CurrentUser.GetQuanXian(Qx::SonHuoDanSanCu));
}

// B's reads reuse the operator row its check read a moment ago; a change of that row on
// A reaches B through the journal and is honoured at B's next read, not after the
// reuse runs out.
void tst_WangLuoGongZuoZhan::aPermissionTakenElsewhereHoldsAtOnce()
{
    QList<MemTable> got;
    const QStringList sqls{QStringLiteral("select 1 from rdb$database")};
    QElapsedTimer sinceChecked;
    QVERIFY(m_b->dmGetTables(sqls, got, Qx::SonHuoDanSanCu));
    sinceChecked.start();
    QString reStr;
    QVERIFY2(m_a->dmExcSql({QStringLiteral("update ygzl set qx = '%1' where id = '002'").arg(QString(44, u'0'))}, {},
                           reStr, TCommandInfo(), Qx::WuXu),
             qPrintable(reStr));
    QTRY_VERIFY_WITH_TIMEOUT(!m_b->dmGetTables(sqls, got, Qx::SonHuoDanSanCu), TDm1::GateFreshMs);
    QVERIFY2(sinceChecked.elapsed() < TDm1::GateFreshMs, qPrintable(QString::number(sinceChecked.elapsed())));
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    // what needs no permission still reads
    QVERIFY(m_b->dmGetTables(sqls, got, Qx::WuXu));
}

QTEST_MAIN(tst_WangLuoGongZuoZhan)
#include "tst_WangLuoGongZuoZhan.moc"

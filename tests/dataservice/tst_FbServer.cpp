// The databases on a Firebird server, as the networked edition opens them: the
// schema steps run there, and two workstations share what each commits. Runs against
// the private server of scripts/fb-server.sh (the test command starts it); without
// one the test is skipped, unless SHDGL_REQUIRE_FBSERVER says the run must have it.
#include "BianGengRiZhi.h"
#include "CaoZuoYuanYongHu.h"
#include "FbConnection.h"
#include "HouTaiWeiHu.h"
#include "SchemaUpgrade.h"
#include "TestFbServer.h"
#include "WangLuoBan.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

class tst_FbServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void schemaStepsRunOnTheServer_data();
    void schemaStepsRunOnTheServer();
    void twoWorkstationsShareTheBooks();
    void serverRefusesWhatThePermissionsLack_data();
    void serverRefusesWhatThePermissionsLack();
    void otherWorkstationsHearOfACommit();
    void operatorsTouchTheJournalOnlyThroughItsProcedures_data();
    void operatorsTouchTheJournalOnlyThroughItsProcedures();
    void journalKeepsAWeek();
    void indexStatisticsAreMeasuredByAnOperatorWhoMay();

private:
    bool permissionsAccountSet(QString *why);
    // Gives the two operators of the permission cases their texts and the grants
    // operator management gives for them.
    bool givePermissions(const QString &yes, const QString &no, QString *why);
    QString scalar(const QString &file, const QString &sql);

    TestFbServer m_fb;
    const QString m_permFile = QStringLiteral("permissions.mdb");
    const QString m_permDymb = QStringLiteral("permissions_dymb.mdb");
    const QString m_yes = CaoZuoYuanYongHu::YongHuMin(QStringLiteral("perm"), QStringLiteral("Y1"));
    const QString m_no = CaoZuoYuanYongHu::YongHuMin(QStringLiteral("perm"), QStringLiteral("Y2"));
    bool m_permissionsReady = false;
};

void tst_FbServer::initTestCase()
{
    m_fb.start(QStringLiteral("tst_FbServer"));
    SKIP_WITHOUT_FBSERVER(m_fb);
    m_fb.loginAsAdmin();
}

void tst_FbServer::cleanupTestCase()
{
    TestFbServer::leave();
}

void tst_FbServer::schemaStepsRunOnTheServer_data()
{
    QTest::addColumn<SchemaKind>("kind");
    QTest::newRow("main.mdb") << SchemaKind::Main;
    QTest::newRow("data.mdb") << SchemaKind::Data;
    QTest::newRow("dymb.mdb") << SchemaKind::Dymb;
}

void tst_FbServer::schemaStepsRunOnTheServer()
{
    QFETCH(SchemaKind, kind);
    const QString file = QStringLiteral("steps_") + SchemaFileName(kind);
    QString why;
    QVERIFY2(m_fb.createEmpty(file, &why), qPrintable(why));
    int lastPermille = -1;
    QVERIFY2(RunSchemaSteps(
                 m_fb.onServer(file), kind, [&](int permille, const QString &) { lastPermille = permille; }, &why),
             qPrintable(why));
    QCOMPARE(lastPermille, 1000);
    const SchemaState state = ReadSchemaState(m_fb.onServer(file), kind);
    QVERIFY2(state.upToDate(kind), qPrintable(state.error));
}

void tst_FbServer::twoWorkstationsShareTheBooks()
{
    QString why;
    QVERIFY2(m_fb.createNew(QStringLiteral("share.mdb"), SchemaKind::Main, &why), qPrintable(why));
    FbConnection a, b;
    QVERIFY2(a.open(m_fb.onServer(QStringLiteral("share.mdb"))), qPrintable(a.errorText()));
    QVERIFY2(b.open(m_fb.onServer(QStringLiteral("share.mdb"))), qPrintable(b.errorText()));
    // both attachments came over the wire, authenticated by SRP and encrypted
    QSqlQuery how(a.database());
    QVERIFY(how.exec(QStringLiteral("select mon$remote_protocol, mon$auth_method, "
                                    "rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from mon$attachments "
                                    "where mon$attachment_id = current_connection")));
    QVERIFY(how.next());
    QCOMPARE(how.value(0).toString().trimmed(), QStringLiteral("TCPv4"));
    QCOMPARE(how.value(1).toString().trimmed(), QStringLiteral("Srp"));
    QCOMPARE(how.value(2).toString(), QStringLiteral("TRUE"));
    // what one workstation commits, the other reads
    QSqlQuery write(a.database());
    QVERIFY2(write.exec(QStringLiteral("insert into ztlb (ztm, ztdir) values ('网络账套', 'net1')")),
             qPrintable(sqlErrorText(write.lastError())));
    QSqlQuery read(b.database());
    QVERIFY(read.exec(QStringLiteral("select ztm from ztlb where ztdir = 'net1'")));
    QVERIFY(read.next());
    QCOMPARE(read.value(0).toString(), QStringLiteral("网络账套"));
}

void tst_FbServer::serverRefusesWhatThePermissionsLack_data()
{
    QTest::addColumn<int>("position");   // the permission the statement needs
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<int>>("alternatives");   // other permissions that allow it as well
    QTest::addColumn<bool>("templates");            // on the template database dymb.mdb
    QTest::addColumn<QString>("refusal");           // the server's words
    const QString trigger = QStringLiteral("SHD_NO_PERMISSION");   // with "没有权限：" and the permission
    const QString grant = QStringLiteral("no permission for");     // a privilege the user lacks
    const QString note = QStringLiteral("insert into shdzb (lsh, djbh, ywrq, ysh) values ('N9', 'No-9', '2024-03-05', 0)");
    QTest::newRow("送货单添加") << 8 << note << QList<int>{} << false << trigger;
    QTest::newRow("送货单删除") << 10 << QStringLiteral("delete from shdzb where lsh = 'A1'") << QList<int>{} << false
                                << trigger;
    QTest::newRow("送货单审核") << 11 << QStringLiteral("update shdzb set ysh = 1 where lsh = 'A1'") << QList<int>{}
                                << false << trigger;
    QTest::newRow("送货单收款") << 16 << QStringLiteral("update shdzb set yjje = 5 where lsh = 'S1'") << QList<int>{18}
                                << false << trigger;   // a settlement receives too
    QTest::newRow("送货单优惠") << 17 << QStringLiteral("update shdzb set yhje = 1 where lsh = 'S1'") << QList<int>{}
                                << false << trigger;
    QTest::newRow("商品资料删除") << 23 << QStringLiteral("delete from spzl where id = 'P1'") << QList<int>{} << false
                                  << trigger;
    QTest::newRow("往来单位资料删除") << 29 << QStringLiteral("delete from wldwzl where id = 'W1'") << QList<int>{}
                                      << false << trigger;
    QTest::newRow("操作员管理") << 4 << QStringLiteral("update ygzl set qx = '1' where id = 'E1'") << QList<int>{}
                                << false << trigger;
    QTest::newRow("系统设置") << 3 << QStringLiteral("update xtsz set djxsw = 3") << QList<int>{} << false << trigger;
    QTest::newRow("单据编号规则设置") << 5 << QStringLiteral("delete from bhgz") << QList<int>{} << false << trigger;
    // reading: the statistics and statements read the kept totals and their views
    QTest::newRow("销售情况统计: 商品合计")
        << 38 << QStringLiteral("select count(*) from shdtjsp") << QList<int>{37} << false << grant;
    QTest::newRow("销售情况统计: 明细视图")
        << 38 << QStringLiteral("select count(*) from shdmxtj") << QList<int>{37} << false << grant;
    QTest::newRow("打印模板管理: dymb.mdb")
        << 39 << QStringLiteral("update dymb set mb = null where mblx = 'ShdMb'") << QList<int>{} << true << grant;
    QTest::newRow("打印模板管理: 母版") << 39 << QStringLiteral("delete from dymb where mblx = 'ShdMb'") << QList<int>{}
                                        << false << trigger;
}

// The account set of the permission cases, made once: its data.mdb and dymb.mdb and
// two operators with database users of their own, each granted the operator role.
// Each case gives them their permission texts and the grants operator management
// gives for them; the texts and grants decide the rest.
bool tst_FbServer::permissionsAccountSet(QString *why)
{
    if (m_permissionsReady)
        return true;
    if (!m_fb.createNew(m_permFile, SchemaKind::Data, why) || !m_fb.createNew(m_permDymb, SchemaKind::Dymb, why))
        return false;
    const QString setup = QStringLiteral("create or alter user %1 password 'pw-yes' using plugin Srp;\n"
                                         "create or alter user %2 password 'pw-no' using plugin Srp;\n"
                                         "commit;\n"
                                         "insert into ygzl (id, ygxm, kdl) values ('Y1', '有权操作员', 1);\n"
                                         "insert into ygzl (id, ygxm, kdl) values ('Y2', '无权操作员', 1);\n"
                                         "insert into ygdbyh (id, dbyh) values ('Y1', '%1');\n"
                                         "insert into ygdbyh (id, dbyh) values ('Y2', '%2');\n")
                              .arg(m_yes, m_no);
    m_permissionsReady = m_fb.asAdmin(m_permFile, setup, why);
    return m_permissionsReady;
}

// Two operators, one whose permission text grants the position and one whose text
// grants everything else (but what would allow the statement as well): the same
// statement, sent through isql-fb with each one's own credentials and role on the
// same rows, goes through for the first only.
void tst_FbServer::serverRefusesWhatThePermissionsLack()
{
    QFETCH(int, position);
    QFETCH(QString, sql);
    QFETCH(QList<int>, alternatives);
    QFETCH(bool, templates);
    QFETCH(QString, refusal);
    QString why;
    QVERIFY2(permissionsAccountSet(&why), qPrintable(why));
    QString without(44, u'1');
    for (int p : alternatives + QList<int>{position})
        without[p - 1] = u'0';
    const QString with = QString(44, u'0').replace(position - 1, 1, u'1');
    // the rows every case works on, as they were before any case ran
    const QString rows = QStringLiteral(
        "update ygzl set qx = '%1' where id = 'Y1';\n"
        "update ygzl set qx = '%2' where id = 'Y2';\n"
        "delete from shdzb;\n"
        "update or insert into ygzl (id, ygxm, kdl, qx) values ('E1', '员工甲', 0, null) matching (id);\n"
        "update or insert into spzl (id, spmc) values ('P1', '螺栓') matching (id);\n"
        "update or insert into wldwzl (id, dwmc) values ('W1', '甲公司') matching (id);\n"
        "insert into shdzb (lsh, djbh, ywrq, ysh) values ('A1', 'No-1', '2024-03-05', 0);\n"
        "insert into shdzb (lsh, djbh, ywrq, ysh) values ('S1', 'No-2', '2024-03-05', 1);\n"
        "delete from xtsz;\n"
        "insert into xtsz (djxsw) values (2);\n"
        "update or insert into bhgz (stm, qz, bhw) values ('SHDZBST', 'No-', '4204') matching (stm);\n"
        "update or insert into dymb (mblx, mbm) values ('ShdMb', '模板甲') matching (mblx, mbm);\n");
    // the grants operator management gives for the two texts (command 1140)
    const auto grants = [&](SchemaKind kind) {
        return (CaoZuoYuanYongHu::ShouQuan(kind, m_yes, with) + CaoZuoYuanYongHu::ShouQuan(kind, m_no, without))
                   .join(QStringLiteral(";\n"))
            + u';';
    };
    QVERIFY2(m_fb.asAdmin(m_permFile, rows.arg(with, without) + grants(SchemaKind::Data), &why), qPrintable(why));
    QVERIFY2(m_fb.asAdmin(m_permDymb,
                          QStringLiteral("update or insert into dymb (mblx, mbm) values ('ShdMb', '模板甲') "
                                         "matching (mblx, mbm);\n")
                              + grants(SchemaKind::Dymb),
                          &why),
             qPrintable(why));
    const QString file = templates ? m_permDymb : m_permFile;
    const QString role = FbConnection::OperatorRole;
    const QString refused = m_fb.isql(m_no, QStringLiteral("pw-no"), file, sql, role);
    QVERIFY2(refused.contains(refusal), qPrintable(refused));
    if (refusal == QLatin1String("SHD_NO_PERMISSION"))
        QVERIFY2(refused.contains(QStringLiteral("没有权限")), qPrintable(refused));
    const QString done = m_fb.isql(m_yes, QStringLiteral("pw-yes"), file, sql, role);
    QVERIFY2(done.isEmpty(), qPrintable(done));
}

// A change committed on one workstation reaches another that only listens, within a
// second, with its table, key and kind; a rolled-back change never does.
void tst_FbServer::otherWorkstationsHearOfACommit()
{
    const QString file = QStringLiteral("journal.mdb");
    QString why;
    QVERIFY2(m_fb.createNew(file, SchemaKind::Data, &why), qPrintable(why));
    TBianGengRiZhi b;
    QVERIFY2(b.start(m_fb.onServer(file), &why), qPrintable(why));
    QList<TRiZhiHang> heard;
    connect(&b, &TBianGengRiZhi::changed, this, [&heard](const QList<TRiZhiHang> &rows) { heard += rows; });
    FbConnection a;
    QVERIFY2(a.open(m_fb.onServer(file)), qPrintable(a.errorText()));
    QSqlDatabase db = a.database();
    QVERIFY(db.transaction());
    QSqlQuery undone(db);
    QVERIFY(undone.exec(QStringLiteral("insert into spzl (id, spmc) values ('P0', '撤回的商品')")));
    QVERIFY(db.rollback());
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    QVERIFY2(q.exec(QStringLiteral("insert into spzl (id, spmc) values ('P1', '螺栓')")),
             qPrintable(sqlErrorText(q.lastError())));
    QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 1000);
    qInfo("heard after %lld ms", qint64(t.elapsed()));
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard.first().tbl, QStringLiteral("spzl"));
    QCOMPARE(heard.first().key, QStringLiteral("P1"));
    QCOMPARE(heard.first().op, QChar(u'I'));
    // the workstation's own changes (made through its writing attachment) are its
    // own: not handed on again
    QSqlQuery att(db);
    QVERIFY(att.exec(QStringLiteral("select current_connection from rdb$database")) && att.next());
    b.setOwnAttachment(att.value(0).toLongLong());
    heard.clear();
    QVERIFY(q.exec(QStringLiteral("update spzl set spmc = '六角螺栓' where id = 'P1'")));
    QTest::qWait(300);
    QVERIFY(heard.isEmpty());
    QVERIFY(b.lastSeen() > 0);
}

bool tst_FbServer::givePermissions(const QString &yes, const QString &no, QString *why)
{
    const auto grants = [&](SchemaKind kind) {
        return (CaoZuoYuanYongHu::ShouQuan(kind, m_yes, yes) + CaoZuoYuanYongHu::ShouQuan(kind, m_no, no))
                   .join(QStringLiteral(";\n"))
            + u';';
    };
    return permissionsAccountSet(why)
        && m_fb.asAdmin(m_permFile,
                   QStringLiteral("update ygzl set qx = '%1' where id = 'Y1';\n"
                                  "update ygzl set qx = '%2' where id = 'Y2';\n")
                           .arg(yes, no)
                       + grants(SchemaKind::Data),
                   why);
}

// The first value of a statement, as the administrator.
QString tst_FbServer::scalar(const QString &file, const QString &sql)
{
    FbConnection c;
    if (!c.open(m_fb.onServer(file)))
        return c.errorText();
    QSqlQuery q(c.database());
    return q.exec(sql) && q.next() ? q.value(0).toString() : sqlErrorText(q.lastError());
}

void tst_FbServer::operatorsTouchTheJournalOnlyThroughItsProcedures_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("read") << QStringLiteral("select count(*) from shd_journal") << true;
    QTest::newRow("a change's row, by the trigger")
        << QStringLiteral("update spzl set spmc = '螺母' where id = 'P1'") << true;
    QTest::newRow("the week's trim") << QStringLiteral("select removed from shd_journal_trim(10)") << true;
    QTest::newRow("insert") << QStringLiteral("insert into shd_journal (id, tbl, op) values (-1, 'spzl', 'I')")
                            << false;
    QTest::newRow("update") << QStringLiteral("update shd_journal set op = 'D'") << false;
    QTest::newRow("delete") << QStringLiteral("delete from shd_journal") << false;
    QTest::newRow("the cut") << QStringLiteral("update shd_journal_cut set id = 0") << false;
}

// An operator with every permission reads the journal and writes it through the
// triggers of what they change, and trims it through the procedure; the rows
// themselves they can neither write nor remove.
void tst_FbServer::operatorsTouchTheJournalOnlyThroughItsProcedures()
{
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    QString why;
    QVERIFY2(givePermissions(QString(44, u'1'), QString(44, u'0'), &why), qPrintable(why));
    QVERIFY2(m_fb.asAdmin(m_permFile,
                     QStringLiteral("update or insert into spzl (id, spmc) values ('P1', '螺栓') "
                                    "matching (id)"),
                     &why),
             qPrintable(why));
    const QString before = scalar(m_permFile, QStringLiteral("select count(*) from shd_journal"));
    const QString error = m_fb.isql(m_yes, QStringLiteral("pw-yes"), m_permFile, sql, FbConnection::OperatorRole);
    if (allowed)
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(error.contains(QStringLiteral("no permission for")), qPrintable(error));
    if (sql.startsWith(QLatin1String("update spzl")))
        QCOMPARE(scalar(m_permFile, QStringLiteral("select count(*) from shd_journal")).toInt(), before.toInt() + 1);
}

// The journal keeps a week: the upkeep removes older rows in bounded slices and keeps
// the newest id removed. A listener that comes back goes on from the last row it saw
// and misses nothing; one that was away past the week is told to read again.
void tst_FbServer::journalKeepsAWeek()
{
    const QString file = QStringLiteral("week.mdb");
    QString why;
    QVERIFY2(m_fb.createNew(file, SchemaKind::Data, &why), qPrintable(why));
    TBianGengRiZhi b;
    QVERIFY2(b.start(m_fb.onServer(file), &why), qPrintable(why));
    const qint64 seenBefore = b.lastSeen();
    b.stop();
    QVERIFY2(m_fb.asAdmin(file,
                          QStringLiteral("insert into spzl (id, spmc) values ('P1', '螺栓');\n"
                                         "insert into spzl (id, spmc) values ('P2', '螺母');"),
                          &why),
             qPrintable(why));
    QList<TRiZhiHang> heard;
    connect(&b, &TBianGengRiZhi::changed, this, [&heard](const QList<TRiZhiHang> &rows) { heard += rows; });
    QSignalSpy missed(&b, &TBianGengRiZhi::missed);
    QVERIFY2(b.start(m_fb.onServer(file), &why, seenBefore), qPrintable(why));
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 3000);
    QCOMPARE(heard.at(0).key + heard.at(1).key, QStringLiteral("P1P2"));
    const qint64 seenThen = b.lastSeen();
    b.stop();

    // rows of more than a week ago after those, and one of today
    QVERIFY2(m_fb.asAdmin(file,
                          QStringLiteral("set term ^;\n"
                                         "execute block as declare i int = 0; begin "
                                         "while (i < 1100) do begin "
                                         "insert into shd_journal (id, tbl, k, op, sj) values (next value for "
                                         "gen_shd_journal, 'spzl', 'X', 'U', dateadd(-8 day to current_timestamp)); "
                                         "i = i + 1; end end^\n"
                                         "set term ;^\n"
                                         "insert into spzl (id, spmc) values ('P3', '垫圈');"),
                          &why),
             qPrintable(why));
    QCOMPARE(scalar(file, QStringLiteral("select removed from shd_journal_trim(500)")), QStringLiteral("500"));
    THouTaiWeiHu::Timing timing;
    timing.startDelayMs = 0;
    {
        THouTaiWeiHu upkeep(m_fb.onServer(file), timing, {QStringLiteral("SYSDBA"), m_fb.admin()});
        QTRY_COMPARE_WITH_TIMEOUT(upkeep.stand().journalTrimmed, 600, 20000);
        QTRY_VERIFY(!upkeep.stand().busy);
        QCOMPARE(upkeep.stand().lastError, QString());
    }
    QCOMPARE(scalar(file, QStringLiteral("select list(k, '') from (select k from shd_journal order by id)")),
             QStringLiteral("P1P2P3"));
    QVERIFY(scalar(file, QStringLiteral("select id from shd_journal_cut")).toLongLong() > seenThen);

    // away past the week: told once, and on from the newest row
    heard.clear();
    QVERIFY2(b.start(m_fb.onServer(file), &why, seenThen), qPrintable(why));
    QTRY_COMPARE(missed.size(), 1);
    QCOMPARE(b.lastSeen(), scalar(file, QStringLiteral("select max(id) from shd_journal")).toLongLong());
    QTest::qWait(TBianGengRiZhi::SettleMs + 100);
    QVERIFY(heard.isEmpty());
}

// Measuring index statistics is the owner's right on a server. The upkeep of an
// operator who holds "操作员管理" (and with it the role RDB$ADMIN) measures; another
// operator's upkeep leaves it, quietly, instead of failing at every pass; the fold of
// the kept totals runs in either.
void tst_FbServer::indexStatisticsAreMeasuredByAnOperatorWhoMay()
{
    QString why;
    QString manager(44, u'1');
    QString clerk = manager;
    clerk[3] = u'0';   // 操作员管理
    QVERIFY2(givePermissions(manager, clerk, &why), qPrintable(why));
    QVERIFY2(m_fb.asAdmin(m_permFile,
                     QStringLiteral("delete from sytj;\n"
                                    "set term ^;\n"
                                    "execute block as declare i int = 0; begin while (i < 300) do begin "
                                    "update or insert into spzl (id, spmc) values ('S' || :i, '商品' || :i) "
                                    "matching (id); i = i + 1; end end^\n"
                                    "set term ;^\n"
                                    "commit;"),
                     &why),
             qPrintable(why));
    const QString selectivity = QStringLiteral("select max(rdb$statistics) from rdb$indices "
                                               "where rdb$relation_name = 'SPZL'");
    QCOMPARE(scalar(m_permFile, selectivity).toDouble(), 0.0);   // made on the empty books, never measured
    THouTaiWeiHu::Timing timing;
    timing.startDelayMs = 0;
    const auto upkeepOf = [&](const QString &user, const QString &password) {
        FbConnection::setServerLogin(user, password, FbConnection::OperatorRole);
        THouTaiWeiHu upkeep(m_fb.onServer(m_permFile), timing, {user, password});
        QTest::qWait(50);
        QTest::qWaitFor([&upkeep] { return !upkeep.stand().busy; }, 20000);
        const THouTaiWeiHu::Stand stand = upkeep.stand();
        m_fb.loginAsAdmin();
        return stand;
    };
    const THouTaiWeiHu::Stand left = upkeepOf(m_no, QStringLiteral("pw-no"));
    QCOMPARE(left.statisticsSkipped, 1);
    QCOMPARE(left.lastError, QString());
    QVERIFY(left.slices > 0);   // the kept totals' fold is every operator's
    QCOMPARE(scalar(m_permFile, QStringLiteral("select count(*) from sytj where bm = 'SPZL'")), QStringLiteral("0"));

    const THouTaiWeiHu::Stand measured = upkeepOf(m_yes, QStringLiteral("pw-yes"));
    QCOMPARE(measured.statisticsPasses, 1);
    QVERIFY2(measured.measured.contains(QStringLiteral("SPZL")), qPrintable(measured.measured.join(u',')));
    QCOMPARE(measured.lastError, QString());
    QCOMPARE(scalar(m_permFile, QStringLiteral("select hs from sytj where bm = 'SPZL'")).toInt() >= 300, true);
    QVERIFY(scalar(m_permFile, selectivity).toDouble() > 0);
}

QTEST_GUILESS_MAIN(tst_FbServer)
#include "tst_FbServer.moc"

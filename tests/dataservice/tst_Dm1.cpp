// The data service on a real account set: gate, reads, writes, change commands and
// the document operations.
#include "AppInfo.h"
#include "AppState.h"
#include "ChangeView.h"
#include "Clock.h"
#include "CmdReceiver.h"
#include "DataPacket.h"
#include "Md5Routines.h"
#include "ScriptedDialogs.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QtTest>
#include <memory>
#include <stdexcept>

namespace {

struct Received {
    Cmd id;
    QVariant par1;
    QVariant neiRon;
    qint64 ms;
};

class Recorder : public TCmdReceiver {
public:
    explicit Recorder(QElapsedTimer *clock, bool fail = false) : m_clock(clock), m_fail(fail) {}
    void ExecuteCmd(const TCommandInfo &cmd) override
    {
        got.append({cmd.MessageID, cmd.Par1, cmd.NeiRon, m_clock->elapsed()});
        if (m_fail)
            throw std::runtime_error("window failed");
    }
    QList<Received> got;

private:
    QElapsedTimer *m_clock;
    bool m_fail;
};

TCommandInfo command(Cmd id, const QString &par1 = {})
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = par1;
    return c;
}

} // namespace

class tst_Dm1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gateFollowsStoredPermissions();
    void gateFollowsPasswordAndKdl();
    void readStopsAtFailingStatement();
    void readReturnsConnectionAfterFailure();
    void writeRollsBackOnFailure();
    void writeSynchronises();
    void commandsDeliveredOnePerTick();
    void windowFailureDoesNotStopOthers();
    void windowsReadOneDecodingOfTheRows();
    void permissionCommandUpdatesOperator();
    void settingsCommandUpdatesSettings();
    void loginAndUserList();
    void connectionFailuresAreShown();

    void newDocumentNumberPlaceholders();
    void failedNewDocumentConsumesNoNumber();
    void serialKeysUniqueWithinOneMillisecond();
    void numberAndKeyMeetNoUserText_data();
    void numberAndKeyMeetNoUserText();
    void auditAndUnaudit();
    void changeOfAuditedRefusedBeforeStatements();
    void deleteOfVanishedNoteSucceeds();
    void templateOperationsPassTheGateAndWriteTheMasterCopy();

private:
    QString scalar(const QString &sql);
    void write(const QString &sql);
    void drain()
    {
        while (m_dm->commands().CmdCount() > 0)
            m_dm->commands().DelFirstCommand();
    }
    void addNote(const QString &lsh, const QString &djbh);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<TDm1> m_dm;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    int m_n = 0;
};

void tst_Dm1::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_Dm1::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QVERIFY2(m_install->useNewZangTao(QStringLiteral("zt%1").arg(++m_n)), qPrintable(m_install->errorText()));
    XtszInfo = DefaultXtszInfo();
    m_dm = std::make_unique<TDm1>();
    QString reStr;
    QVERIFY(m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));
    QCOMPARE(CurrentUser.Name, QStringLiteral("默认员工"));
    // the operator needs a partner, an employee and a product for notes
    write(QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"));
    write(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲公司', 'c')"));
    drain();
}

void tst_Dm1::cleanup()
{
    m_dm.reset();
    m_dialogs.reset();
    setClock({});
}

QString tst_Dm1::scalar(const QString &sql)
{
    QList<MemTable> tables;
    if (!m_dm->dmGetTables({sql}, tables, Qx::WuXu) || tables.first().rowCount() == 0)
        return QStringLiteral("<none>");
    return tables.first().value(0, 0).toString();
}

void tst_Dm1::write(const QString &sql)
{
    QString reStr;
    QVERIFY2(m_dm->dmExcSql({sql}, {}, reStr, command(Cmd::Invalid), Qx::WuXu), qPrintable(reStr));
}

void tst_Dm1::addNote(const QString &lsh, const QString &djbh)
{
    write(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values (%1, %2, '甲公司', '默认员工')")
              .arg(QuotedStr(lsh), QuotedStr(djbh)));
}

void tst_Dm1::gateFollowsStoredPermissions()
{
    QList<MemTable> tables;
    QVERIFY(m_dm->dmGetTables({QStringLiteral("select count(*) from shdzbst")}, tables, Qx::XiaoSouQingKuangTonJi));
    // withdraw "销售情况统计" (38) in the stored text; the record in memory still has it
    QString text(300, u'1');
    text[37] = u'0';
    write(QStringLiteral("update ygzl set qx = %1 where ygxm = '默认员工'").arg(QuotedStr(text)));
    QVERIFY(CurrentUser.GetQuanXian(Qx::XiaoSouQingKuangTonJi));
    QString message;
    QVERIFY(!m_dm->QuanXianYanZen(message, CurrentUser.ToOle(), Qx::XiaoSouQingKuangTonJi));
    QCOMPARE(message, QStringLiteral("该操作需要：销售情况统计 权限"));
    QVERIFY(!m_dm->dmGetTables({QStringLiteral("select count(*) from shdzbst")}, tables, Qx::XiaoSouQingKuangTonJi));
    QString reStr;
    QVERIFY(!m_dm->dmExcSql({QStringLiteral("delete from shdzb")}, {}, reStr, command(Cmd::Invalid), Qx::XiaoSouQingKuangTonJi));
    QCOMPARE(reStr, QStringLiteral("该操作需要：销售情况统计 权限"));
    QVERIFY(m_dialogs->shown.isEmpty());   // the gate itself shows nothing
    // plain reads still pass
    QVERIFY(m_dm->QuanXianYanZen(message, CurrentUser.ToOle(), Qx::WuXu));
}

void tst_Dm1::gateFollowsPasswordAndKdl()
{
    QString message;
    write(QStringLiteral("update ygzl set mm = %1").arg(QuotedStr(StrToMd5(QStringLiteral("新")))));
    QVERIFY(!m_dm->QuanXianYanZen(message, CurrentUser.ToOle(), Qx::WuXu));
    QCOMPARE(message, QStringLiteral("用户密码错误！"));
    // the operator logs in with the new password, then loses the right to log in
    QString reStr;
    QVERIFY(m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QStringLiteral("新")), reStr));
    write(QStringLiteral("update ygzl set kdl = 0"));
    QVERIFY(!m_dm->QuanXianYanZen(message, CurrentUser.ToOle(), Qx::WuXu));
    QCOMPARE(message, QStringLiteral("此用户不存在！"));
}

void tst_Dm1::readStopsAtFailingStatement()
{
    QVariantList packets;
    const QStringList sqls{QStringLiteral("select * from bhgz"), QStringLiteral("select * from no_such_table"),
                           QStringLiteral("select * from ygzl")};
    QVERIFY(!m_dm->dmGetSj2(sqls, packets, Qx::WuXu));
    QCOMPARE(packets.size(), 1);
    MemTable first;
    QVERIFY(DataPacket::fromVariant(packets.first(), &first));
    QCOMPARE(first.value(0, QStringLiteral("qz")).toString(), QStringLiteral("No-"));
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().caption, QStringLiteral("软件出错："));
    QCOMPARE(m_dialogs->shown.first().text, QStringLiteral("数据库查询失败！错误号为：201101261431"));
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral(" ML:select * from no_such_table")));

    // byte packets of a good read load back with the same rows
    QVERIFY(m_dm->dmGetSj1({QStringLiteral("select * from bhgz")}, packets, Qx::WuXu));
    MemTable bytes;
    QVERIFY(DataPacket::fromVariant(packets.first(), &bytes));
    QCOMPARE(bytes.value(0, QStringLiteral("bhw")).toString(), QStringLiteral("4204"));
}

void tst_Dm1::readReturnsConnectionAfterFailure()
{
    QVariantList packets;
    QVERIFY(!m_dm->dmGetSj2({QStringLiteral("select nonsense")}, packets, Qx::WuXu));
    QVERIFY(m_dm->dmGetSj2({QStringLiteral("select * from bhgz")}, packets, Qx::WuXu));
    QCOMPARE(m_dm->pool()->Count(), 1);
}

void tst_Dm1::writeRollsBackOnFailure()
{
    QString reStr;
    const QStringList sqls{QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w2', '乙', 'c')"),
                           QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w3', '丙', 'c')"),
                           QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w4', '丁', 'nope')")};
    QVERIFY(!m_dm->dmExcSql(sqls, {}, reStr, command(Cmd::JiLuTianJia, QStringLiteral("wldwzl")), Qx::WuXu));
    QVERIFY2(reStr.startsWith(QStringLiteral("201101261431")), qPrintable(reStr));
    QVERIFY(reStr.contains(QStringLiteral("FOREIGN KEY")));
    QCOMPARE(scalar(QStringLiteral("select count(*) from wldwzl")), QStringLiteral("1"));
    QCOMPARE(m_dm->commands().CmdCount(), 0);
    // the service stays usable: no transaction left open
    QVERIFY(m_dm->dmExcSql({sqls.first()}, {}, reStr, command(Cmd::JiLuTianJia), Qx::WuXu));
    QCOMPARE(scalar(QStringLiteral("select count(*) from wldwzl")), QStringLiteral("2"));
}

void tst_Dm1::writeSynchronises()
{
    QString reStr;
    const QString insert = QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w2', '乙''s', 'c')");
    // an empty query keeps its place empty; the command keeps its kind
    QVERIFY(m_dm->dmExcSql({insert}, {QStringLiteral("select * from wldwzl where id = 'w2'"), QStringLiteral("  ")},
                           reStr, command(Cmd::JiLuTianJia, QStringLiteral("wldwzl")), Qx::WuXu));
    QVERIFY(reStr.isEmpty());
    TCommandInfo queued;
    QVERIFY(m_dm->commands().FirstCommand(&queued));
    QCOMPARE(queued.MessageID, Cmd::JiLuTianJia);
    const QVariantList neiRon = queued.NeiRon.toList();
    QCOMPARE(neiRon.size(), 2);
    QVERIFY(neiRon.at(1).isNull());
    MemTable row;
    QVERIFY(DataPacket::fromVariant(neiRon.at(0), &row));
    QCOMPARE(row.value(0, QStringLiteral("dwmc")).toString(), QStringLiteral("乙's"));
    m_dm->commands().DelFirstCommand();

    // a failing synchronisation query: committed, queued as -1
    QVERIFY(m_dm->dmExcSql({QStringLiteral("update wldwzl set bz = 'x'")}, {QStringLiteral("select broken from")},
                           reStr, command(Cmd::JiLuXiuGai, QStringLiteral("wldwzl")), Qx::WuXu));
    QVERIFY(m_dm->commands().FirstCommand(&queued));
    QCOMPARE(queued.MessageID, Cmd::Invalid);
    QCOMPARE(scalar(QStringLiteral("select max(bz) from wldwzl")), QStringLiteral("x"));
}

void tst_Dm1::commandsDeliveredOnePerTick()
{
    QElapsedTimer clock;
    clock.start();
    Recorder a(&clock), b(&clock);
    QString reStr;
    const Cmd kinds[] = {Cmd::FenLeiTianJia, Cmd::FenLeiXiuGai, Cmd::FenLeiSanCu, Cmd::JiLuTianJia, Cmd::JiLuXiuGai};
    for (int i = 1; i <= 5; ++i)
        QVERIFY(m_dm->dmExcSql({QStringLiteral("update wldwzl set bz = '%1'").arg(i)}, {}, reStr,
                               command(kinds[i - 1], QString::number(i)), Qx::WuXu));
    QTRY_COMPARE_WITH_TIMEOUT(a.got.size(), 5, 5000);
    QCOMPARE(b.got.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(a.got[i].id, kinds[i]);
        QCOMPARE(a.got[i].par1.toString(), QString::number(i + 1));
        if (i > 0)
            QVERIFY2(a.got[i].ms - a.got[i - 1].ms >= 280, qPrintable(QString::number(a.got[i].ms - a.got[i - 1].ms)));
    }
    QCOMPARE(m_dm->commands().CmdCount(), 0);
}

void tst_Dm1::windowFailureDoesNotStopOthers()
{
    QElapsedTimer clock;
    clock.start();
    Recorder bad(&clock, true), good(&clock);
    QString reStr;
    QVERIFY(m_dm->dmExcSql({}, {}, reStr, command(Cmd::JiLuXiuGai, QStringLiteral("x")), Qx::WuXu));
    QTRY_COMPARE_WITH_TIMEOUT(good.got.size(), 1, 3000);
    QCOMPARE(bad.got.size(), 1);
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains(QStringLiteral("错误号：201103041323\r\n    错误内容：window failed")));
}

void tst_Dm1::windowsReadOneDecodingOfTheRows()
{
    // The synchronised rows are decoded once when the command is handed out; every
    // window's view reads that one table.
    struct Viewer : TCmdReceiver {
        void ExecuteCmd(const TCommandInfo &cmd) override
        {
            const ChangeView change(cmd);
            seen.append(&change.rows(0));
            names.append(change.rows(0).value(0, QStringLiteral("dwmc")).toString());
        }
        QList<const MemTable *> seen;
        QStringList names;
    } a, b;
    QString reStr;
    QVERIFY(m_dm->dmExcSql({}, {QStringLiteral("select * from wldwzl where id = 'w1'")}, reStr,
                           command(Cmd::JiLuXiuGai, QStringLiteral("wldwzl")), Qx::WuXu));
    m_dm->DistributeOneCommand();
    QCOMPARE(a.names, QStringList{QStringLiteral("甲公司")});
    QCOMPARE(b.names, a.names);
    QCOMPARE(a.seen.first(), b.seen.first());
}

void tst_Dm1::permissionCommandUpdatesOperator()
{
    TCommandInfo other = command(Cmd::QuanXianXiuGai, QStringLiteral("别人"));
    other.Par2 = QStringLiteral("0");
    TCommandInfo mine = command(Cmd::QuanXianXiuGai, QStringLiteral("默认员工"));
    mine.Par2 = QStringLiteral("0101");
    m_dm->commands().AddCommand(other);
    m_dm->commands().AddCommand(mine);
    m_dm->DistributeOneCommand();
    QCOMPARE(CurrentUser.QuanXian, QString(300, u'1'));
    m_dm->DistributeOneCommand();
    QCOMPARE(CurrentUser.QuanXian, QStringLiteral("0101"));
}

void tst_Dm1::settingsCommandUpdatesSettings()
{
    QString reStr;
    QVERIFY(m_dm->dmExcSql({QStringLiteral("insert into xtsz (djxsw, slxsw, jexsw, gsm, ZDJXSP) values (4, 3, 1, '新公司', 0)")},
                           {QStringLiteral("select * from xtsz")}, reStr, command(Cmd::XiTonSeZhi), Qx::XiTonSeZhi));
    XtszInfo.ZiDonJiXinSangPin = true;
    m_dm->DistributeOneCommand();
    QCOMPARE(XtszInfo.DanJiaXiaoSu, 4);
    QCOMPARE(XtszInfo.SuLiangXiaoSu, 3);
    QCOMPARE(XtszInfo.JinEXiaoSu, 1);
    QCOMPARE(XtszInfo.GonSiMin, QStringLiteral("新公司"));
    QVERIFY(XtszInfo.ZiDonJiXinSangPin);   // the flags are the settings window's business
}

void tst_Dm1::loginAndUserList()
{
    QString xml;
    QVERIFY(m_dm->dmGetUserNameList(xml));
    MemTable names;
    QVERIFY(DataPacket::fromXml(xml, &names));
    QCOMPARE(names.rowCount(), 1);
    QCOMPARE(names.value(0, 0).toString(), QStringLiteral("默认员工"));

    QString reStr;
    const TUser before = CurrentUser;
    QVERIFY(!m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QStringLiteral("x")), reStr));
    QCOMPARE(reStr, QStringLiteral("用户密码错误！"));
    QCOMPARE(CurrentUser.Pass, before.Pass);

    // an account set whose database cannot be opened
    ZtInfo.Path = AppInfo.DataPath + QStringLiteral("missing/");
    QVERIFY(!m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));
    QVERIFY(reStr.isEmpty());
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("连接到账套数据库失败！"));
}

void tst_Dm1::connectionFailuresAreShown()
{
    QString xml;
    QVERIFY(m_dm->dmGetZtList(xml));
    MemTable list;
    QVERIFY(DataPacket::fromXml(xml, &list));
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(list.indexOf(QStringLiteral("ztdir")) >= 0);
    QVERIFY(m_dm->ConToDyMbDb());
    QCOMPARE(QDir::currentPath() + u'/', AppInfo.SetPath);

    const TAppInfo_kv saved = AppInfo;
    AppInfo.DataPath = m_install->path() + QStringLiteral("nowhere/");
    QVERIFY(!m_dm->dmGetZtList(xml));
    QVERIFY(m_dialogs->lastText().startsWith(QStringLiteral("连接账套数据库失败!错误信息如下:\n")));
    AppInfo = saved;

    ZtInfo.Path = AppInfo.DataPath + QStringLiteral("missing/");
    QVERIFY(!m_dm->ConToDyMbDb());
    QCOMPARE(m_dialogs->shown.last().caption, QStringLiteral("软件出错："));
    QCOMPARE(m_dialogs->lastText(),
             QStringLiteral("读取系统设置库失败!请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！错误号为：201104140944"));
    // without an account-set connection a read says so instead of crashing
    QVERIFY(!m_dm->dmConToZtDb());
    QVariantList packets;
    QVERIFY(!m_dm->dmGetSj2({QStringLiteral("select 1 from rdb$database")}, packets, Qx::WuXu));
}

void tst_Dm1::newDocumentNumberPlaceholders()
{
    setClock([] { return QDateTime(QDate(2012, 10, 8), QTime(9, 30, 0, 123)); });
    QString reStr, lsh;
    const QStringList sqls{
        QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, bz) values (||L|S|H||, ||D|J|B|H||, '甲公司', "
                       "'默认员工', '单号 ' || ||D|J|B|H||)"),
        QStringLiteral("  insert into shdcb (lsh, xh, spmc, dj, sl, je) values (||L|S|H||, 1, '螺丝', 1, 2, 2)  ")};
    write(QStringLiteral("insert into spfl (lbbh, lbmc, cc) values ('p', '件', 1)"));
    write(QStringLiteral("insert into spzl (id, spmc, lbbh) values ('s1', '螺丝', 'p')"));
    drain();
    QVERIFY2(m_dm->dmDjbcA(sqls, {QStringLiteral("select * from shdzbst where lsh = ||L|S|H||")}, Qx::SonHuoDanTianJia,
                           command(Cmd::JiLuTianJia, QStringLiteral("shdzbst")), QStringLiteral("Shdzbst"), reStr, lsh),
             qPrintable(reStr));
    QCOMPARE(lsh, QStringLiteral("20121008093000123"));
    QCOMPARE(scalar(QStringLiteral("select djbh from shdzb")), QStringLiteral("No-2012100001"));
    QCOMPARE(scalar(QStringLiteral("select bz from shdzb")), QStringLiteral("单号 No-2012100001"));
    QCOMPARE(scalar(QStringLiteral("select lsh from shdcb")), lsh);
    TCommandInfo queued;
    QVERIFY(m_dm->commands().FirstCommand(&queued));
    QCOMPARE(queued.MessageID, Cmd::JiLuTianJia);
    QCOMPARE(queued.NeiRon.toList().size(), 1);
    MemTable row;
    QVERIFY(DataPacket::fromVariant(queued.NeiRon.toList().first(), &row));
    QCOMPARE(row.value(0, QStringLiteral("djbh")).toString(), QStringLiteral("No-2012100001"));
    QCOMPARE(m_dm->dmGetNewBianHao(QStringLiteral("Shdzbst")), QStringLiteral("No-2012100002"));
}

void tst_Dm1::failedNewDocumentConsumesNoNumber()
{
    setClock([] { return QDateTime(QDate(2012, 10, 8), QTime(9, 30)); });
    QString reStr, lsh;
    const QStringList sqls{
        QStringLiteral(
            "insert into shdzb (lsh, djbh, wldw, jsr) values (||L|S|H||, ||D|J|B|H||, '甲公司', '默认员工')"),
        // a line of a note that does not exist: refused by the line's foreign key
        QStringLiteral("insert into shdcb (lsh, xh, spmc) values ('no such note', 1, '螺丝')"),
        QStringLiteral("update shdzb set bz = 'x'")};
    QVERIFY(!m_dm->dmDjbcA(sqls, {}, Qx::SonHuoDanTianJia, command(Cmd::JiLuTianJia), QStringLiteral("Shdzbst"), reStr, lsh));
    QVERIFY(reStr.contains(QStringLiteral("FOREIGN KEY")));
    QCOMPARE(scalar(QStringLiteral("select count(*) from shdzb")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from shdcb")), QStringLiteral("0"));
    QCOMPARE(m_dm->commands().CmdCount(), 0);
    QVERIFY(m_dm->dmDjbcA({sqls.first()}, {}, Qx::SonHuoDanTianJia, command(Cmd::JiLuTianJia), QStringLiteral("Shdzbst"), reStr, lsh));
    QCOMPARE(scalar(QStringLiteral("select djbh from shdzb")), QStringLiteral("No-2012100001"));
}

void tst_Dm1::serialKeysUniqueWithinOneMillisecond()
{
    setClock([] { return QDateTime(QDate(2012, 10, 8), QTime(9, 30, 0, 999)); });
    QString reStr, lsh1, lsh2;
    const QString header = QStringLiteral(
        "insert into shdzb (lsh, djbh, wldw, jsr) values (||L|S|H||, ||D|J|B|H||, '甲公司', '默认员工')");
    QVERIFY2(m_dm->dmDjbcA({header}, {}, Qx::SonHuoDanTianJia, command(Cmd::JiLuTianJia), QStringLiteral("Shdzbst"), reStr, lsh1), qPrintable(reStr));
    QVERIFY2(m_dm->dmDjbcA({header}, {}, Qx::SonHuoDanTianJia, command(Cmd::JiLuTianJia), QStringLiteral("Shdzbst"), reStr, lsh2), qPrintable(reStr));
    QVERIFY(lsh1 != lsh2);
    QCOMPARE(lsh1.size(), 17);
    QCOMPARE(lsh2.size(), 17);
    QCOMPARE(scalar(QStringLiteral("select count(distinct djbh) from shdzb")), QStringLiteral("2"));
}

// The number goes into the statements as a quoted literal, so a prefix may hold a
// quote; and the placeholders are replaced only where the window wrote them, so a
// user's text that contains them is stored as typed.
void tst_Dm1::numberAndKeyMeetNoUserText_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("remark");
    QTest::newRow("quote in the prefix") << "No'" << "普通备注";
    QTest::newRow("quotes and placeholder text in the prefix") << "'||D|J|B|H||'" << "";
    QTest::newRow("remark holding both placeholders") << "No-" << "见 ||D|J|B|H|| 与 ||L|S|H|| 号";
    QTest::newRow("remark that is the number placeholder") << "No-" << "||D|J|B|H||";
    QTest::newRow("remark that is the key placeholder, quoted") << "No-" << "'||L|S|H||'";
    QTest::newRow("remark like a comment") << "No-" << "-- ||D|J|B|H|| /* ||L|S|H|| */";
}

void tst_Dm1::numberAndKeyMeetNoUserText()
{
    QFETCH(QString, prefix);
    QFETCH(QString, remark);
    setClock([] { return QDateTime(QDate(2012, 10, 8), QTime(9, 30, 0, 5)); });
    write(QStringLiteral("update bhgz set qz = ") + QuotedStr(prefix) + QStringLiteral(" where stm = 'SHDZBST'"));
    drain();
    const QString header = QStringLiteral("insert into shdzb (lsh, djbh, ddh, wldw, jsr, bz) values (||L|S|H||, "
                                          "||D|J|B|H||, ")
        + QuotedStr(remark) + QStringLiteral(", '甲公司', '默认员工', ") + QuotedStr(remark) + u')';
    const QStringList sync{QStringLiteral("select bz from shdzbst where lsh = ||L|S|H|| and bz = ")
                           + QuotedStr(remark)};
    QString reStr, lsh;
    for (int n = 1; n <= 2; ++n) {
        QVERIFY2(m_dm->dmDjbcA({header}, sync, Qx::SonHuoDanTianJia, command(Cmd::JiLuTianJia), QStringLiteral("Shdzbst"), reStr, lsh),
                 qPrintable(reStr));
        const QString number = prefix + QStringLiteral("201210000") + QString::number(n);
        QCOMPARE(scalar(QStringLiteral("select djbh from shdzb where lsh = ") + QuotedStr(lsh)), number);
        QCOMPARE(scalar(QStringLiteral("select ddh from shdzb where lsh = ") + QuotedStr(lsh)), remark);
        QCOMPARE(scalar(QStringLiteral("select bz from shdzb where lsh = ") + QuotedStr(lsh)), remark);
        TCommandInfo queued;
        QVERIFY(m_dm->commands().FirstCommand(&queued));
        MemTable row;
        QVERIFY(DataPacket::fromVariant(queued.NeiRon.toList().value(0), &row));
        QCOMPARE(row.rowCount(), 1);   // the synchronisation found the note by its key
        drain();
    }
}

void tst_Dm1::auditAndUnaudit()
{
    addNote(QStringLiteral("L1"), QStringLiteral("N1"));
    QString reStr;
    QVERIFY(m_dm->dmDjsh(Qx::SonHuoDanSenHe, reStr, {}, true, command(Cmd::JiLuXiuGai), QStringLiteral("Shdzb"), QStringLiteral("L1")));
    QCOMPARE(scalar(QStringLiteral("select ysh from shdzb")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("select shr from shdzb")), QStringLiteral("默认员工"));
    const QString shsj = scalar(QStringLiteral("select shsj from shdzb"));
    QVERIFY(shsj != QStringLiteral("<none>") && !shsj.isEmpty());

    // auditing again changes nothing, even under another operator's name
    CurrentUser.Name = QStringLiteral("默认员工");
    QTest::qWait(20);
    QVERIFY(m_dm->dmDjsh(Qx::SonHuoDanSenHe, reStr, {}, true, command(Cmd::JiLuXiuGai), QStringLiteral("Shdzb"), QStringLiteral("L1")));
    QCOMPARE(scalar(QStringLiteral("select shsj from shdzb")), shsj);

    QVERIFY(m_dm->dmDjsh(Qx::SonHuoDanFanSen, reStr, {}, false, command(Cmd::JiLuXiuGai), QStringLiteral("Shdzb"), QStringLiteral("L1")));
    QCOMPARE(scalar(QStringLiteral("select ysh from shdzb")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("select coalesce(shr, 'null') from shdzb")), QStringLiteral("null"));
    QCOMPARE(scalar(QStringLiteral("select coalesce(cast(shsj as varchar(30)), 'null') from shdzb")),
             QStringLiteral("null"));

    QVERIFY(!m_dm->dmDjsh(Qx::SonHuoDanSenHe, reStr, {}, true, command(Cmd::JiLuXiuGai), QStringLiteral("Shdzb"), QStringLiteral("gone")));
    QCOMPARE(reStr, QStringLiteral("此单据不存在！"));
}

void tst_Dm1::changeOfAuditedRefusedBeforeStatements()
{
    addNote(QStringLiteral("L1"), QStringLiteral("N1"));
    write(QStringLiteral("update shdzb set ysh = 1"));
    QString reStr;
    // the first statement would succeed; it must not even run
    QVERIFY(!m_dm->dmDjBcU({QStringLiteral("update shdzb set bz = 'changed'"), QStringLiteral("select broken")}, {}, Qx::SonHuoDanXiuGai,
                           command(Cmd::JiLuXiuGai), QStringLiteral("Shdzb"), QStringLiteral("L1"), reStr));
    QCOMPARE(reStr, QStringLiteral("此单据已审核，如需修改请先反审本单！"));
    QCOMPARE(scalar(QStringLiteral("select coalesce(bz, '') from shdzb")), QString());
    QVERIFY(!m_dm->dmDjSc(Qx::SonHuoDanSanCu, reStr, command(Cmd::JiLuSanCu), QStringLiteral("Shdzb"), QStringLiteral("L1")));
    QCOMPARE(reStr, QStringLiteral("此单据已审核，如需删除请先反审本单！"));

    write(QStringLiteral("update shdzb set ysh = 0"));
    QVERIFY(m_dm->dmDjBcU({QStringLiteral("update shdzb set bz = 'changed'")}, {}, Qx::SonHuoDanXiuGai, command(Cmd::JiLuXiuGai),
                          QStringLiteral("Shdzb"), QStringLiteral("L1"), reStr));
    QCOMPARE(scalar(QStringLiteral("select bz from shdzb")), QStringLiteral("changed"));
    QVERIFY(!m_dm->dmDjBcU({}, {}, Qx::SonHuoDanXiuGai, command(Cmd::JiLuXiuGai), QStringLiteral("Shdzb"), QStringLiteral("gone"), reStr));
    QCOMPARE(reStr, QStringLiteral("此单据不存在！"));
}

void tst_Dm1::deleteOfVanishedNoteSucceeds()
{
    addNote(QStringLiteral("L1"), QStringLiteral("N1"));
    drain();
    QString reStr;
    TCommandInfo cmd = command(Cmd::JiLuSanCu, QStringLiteral("Shdzbst"));
    cmd.Par2 = QStringLiteral("L1");
    QVERIFY(m_dm->dmDjSc(Qx::SonHuoDanSanCu, reStr, cmd, QStringLiteral("Shdzb"), QStringLiteral("L1")));
    QCOMPARE(scalar(QStringLiteral("select count(*) from shdzb")), QStringLiteral("0"));
    QVERIFY(m_dm->dmDjSc(Qx::SonHuoDanSanCu, reStr, cmd, QStringLiteral("Shdzb"), QStringLiteral("L1")));
    QCOMPARE(m_dm->commands().CmdCount(), 2);
    TCommandInfo queued;
    QVERIFY(m_dm->commands().FirstCommand(&queued));
    QCOMPARE(queued.Par2.toString(), QStringLiteral("L1"));
}

void tst_Dm1::templateOperationsPassTheGateAndWriteTheMasterCopy()
{
    MemTable packet;
    packet.addColumn(QStringLiteral("mb"), FieldType::BinaryBlob);
    packet.appendRow({QByteArray("<TfrxReport/>\x00\xff", 15)});
    const QVariant bytes = DataPacket::toBytes(packet);
    QString reStr;
    QVERIFY2(m_dm->dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("O'Neil"), reStr, Qx::DaYinMuBanGuanLi, bytes),
             qPrintable(reStr));
    QCOMPARE(scalar(QStringLiteral("select octet_length(mb) from dymb where mbm = 'O''Neil'")), QStringLiteral("15"));
    // a change, and an import over a master row that a local rename left behind
    packet.setValue(0, 0, QByteArray("changed"));
    QVERIFY(m_dm->dmMbXg(QStringLiteral("ShdMb"), QStringLiteral("O'Neil"), reStr, Qx::DaYinMuBanGuanLi,
                         DataPacket::toBytes(packet)));
    QVERIFY(m_dm->dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("O'Neil"), reStr, Qx::DaYinMuBanGuanLi,
                         DataPacket::toBytes(packet)));
    QCOMPARE(scalar(QStringLiteral("select count(*) from dymb where mbm = 'O''Neil'")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("select octet_length(mb) from dymb where mbm = 'O''Neil'")), QStringLiteral("7"));

    QString text(300, u'1');
    text[38] = u'0';
    write(QStringLiteral("update ygzl set qx = %1 where ygxm = '默认员工'").arg(QuotedStr(text)));
    QVERIFY(!m_dm->dmMbXg(QStringLiteral("ShdMb"), QStringLiteral("O'Neil"), reStr, Qx::DaYinMuBanGuanLi, bytes));
    QCOMPARE(reStr, QStringLiteral("该操作需要：打印模板管理 权限"));
    QVERIFY(!m_dm->dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("新"), reStr, Qx::DaYinMuBanGuanLi, bytes));
    QCOMPARE(scalar(QStringLiteral("select octet_length(mb) from dymb where mbm = 'O''Neil'")), QStringLiteral("7"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from dymb where mbm = '新'")), QStringLiteral("0"));
    // a packet without the template is refused, not written empty
    QVERIFY(
        !m_dm->dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("空"), reStr, Qx::WuXu, QVariant(QByteArray("junk"))));
}

QTEST_MAIN(tst_Dm1)
#include "tst_Dm1.moc"

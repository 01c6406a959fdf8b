// Reads, synchronisation queries and numbering run in one transaction each: none may
// leave it open, or later calls would read an old snapshot or fail to start a write.
#include "AppInfo.h"
#include "AppState.h"
#include "Clock.h"
#include "DataPacket.h"
#include "Md5Routines.h"
#include "ScriptedDialogs.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"

#include <QDir>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

class tst_Dm1ReadTransactions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TDm1> m_dm;
    int m_n = 0;

    QString count(const QString &table)
    {
        QList<MemTable> tables;
        if (!m_dm->dmGetTables({QStringLiteral("select count(*) from ") + table}, tables, Qx::WuXu))
            return QStringLiteral("<failed>");
        return tables.first().value(0, 0).toString();
    }
    bool write(const QString &sql, const QStringList &sync = {}, TCommandInfo *queued = nullptr)
    {
        QString reStr;
        TCommandInfo cmd;
        cmd.MessageID = Cmd::JiLuTianJia;
        const bool ok = m_dm->dmExcSql({sql}, sync, reStr, cmd, Qx::WuXu) && reStr.isEmpty();
        if (queued)
            m_dm->commands().FirstCommand(queued);
        while (m_dm->commands().CmdCount() > 0)
            m_dm->commands().DelFirstCommand();
        return ok;
    }

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    }

    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        QVERIFY2(m_install->useNewZangTao(QStringLiteral("rt%1").arg(++m_n)), qPrintable(m_install->errorText()));
        m_dm = std::make_unique<TDm1>();
        QString reStr;
        QVERIFY(m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));
        QVERIFY(write(QStringLiteral("insert into wldwfl (lbbh, lbmc) values ('c', '客户')")));
    }

    void cleanup()
    {
        m_dm.reset();
        m_dialogs.reset();
        setClock({});
    }

    // Every transaction of the program is read committed (record version) and waits
    // on locks: reads through the pool, the write connection's own statements and a
    // write's synchronisation queries.
    void connectionsAreReadCommittedAndWait()
    {
        const QString mine = QStringLiteral(
            "select mon$isolation_mode, mon$lock_timeout from mon$transactions where mon$transaction_id = current_transaction");
        QList<MemTable> tables;
        QVERIFY(m_dm->dmGetTables({mine}, tables, Qx::WuXu));
        QCOMPARE(tables.first().value(0, 0).toInt(), 2);    // read committed, record version
        QCOMPARE(tables.first().value(0, 1).toInt(), -1);   // wait without limit

        QSqlQuery q(m_dm->SqlCon1());
        QVERIFY(q.exec(mine) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), -1);
        q.finish();

        TCommandInfo queued;
        QVERIFY(write(QStringLiteral("update wldwfl set lbmc = lbmc"), {mine}, &queued));
        MemTable synced;
        QVERIFY(DataPacket::fromVariant(queued.NeiRon.toList().value(0), &synced));
        QCOMPARE(synced.value(0, 0).toInt(), 2);
        QCOMPARE(synced.value(0, 1).toInt(), -1);
    }

    void readsSeeWritesMadeAfterThem()
    {
        QCOMPARE(count(QStringLiteral("wldwzl")), QStringLiteral("0"));
        QVERIFY(write(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲', 'c')")));
        QCOMPARE(count(QStringLiteral("wldwzl")), QStringLiteral("1"));

        // a read that fails halfway gives its connection back without a transaction
        QVariantList packets;
        QVERIFY(!m_dm->dmGetSj2({QStringLiteral("select * from wldwzl"), QStringLiteral("select nonsense")}, packets, Qx::WuXu));
        QCOMPARE(m_dialogs->shown.size(), 1);
        QVERIFY(write(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w2', '乙', 'c')")));
        QCOMPARE(count(QStringLiteral("wldwzl")), QStringLiteral("2"));
        QCOMPARE(m_dm->pool()->Count(), 1);   // the same pooled connection every time
    }

    void refusedReadLeavesNoTransaction()
    {
        QString text(300, u'1');
        text[37] = u'0';
        QVERIFY(write(QStringLiteral("update ygzl set qx = '%1'").arg(text)));
        QList<MemTable> tables;
        QVERIFY(!m_dm->dmGetTables({QStringLiteral("select count(*) from wldwzl")}, tables, Qx::XiaoSouQingKuangTonJi));
        QVERIFY(m_dialogs->shown.isEmpty());
        QVERIFY(write(QStringLiteral("update ygzl set qx = '%1'").arg(QString(300, u'1'))));
        QVERIFY(m_dm->dmGetTables({QStringLiteral("select count(*) from wldwzl")}, tables, Qx::XiaoSouQingKuangTonJi));
    }

    void synchronisationAndNumberingLeaveNoTransaction()
    {
        setClock([] { return QDateTime(QDate(2012, 10, 8), QTime(9, 30)); });
        QCOMPARE(m_dm->dmGetNewBianHao(QStringLiteral("Shdzbst")), QStringLiteral("No-2012100001"));
        // a write right after numbering can start its transaction
        QVERIFY(write(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲', 'c')")));
        TCommandInfo queued;
        QVERIFY(write(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values ('L1', 'No-2012100007', '甲', '默认员工')"),
                      {QStringLiteral("select count(*) from shdzb")}, &queued));
        MemTable synced;
        QVERIFY(DataPacket::fromVariant(queued.NeiRon.toList().value(0), &synced));
        QCOMPARE(synced.value(0, 0).toString(), QStringLiteral("1"));
        // the next synchronisation is not held to the snapshot of the previous one
        QVERIFY(write(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values ('L2', 'No-2012100008', '甲', '默认员工')"),
                      {QStringLiteral("select count(*) from shdzb")}, &queued));
        QVERIFY(DataPacket::fromVariant(queued.NeiRon.toList().value(0), &synced));
        QCOMPARE(synced.value(0, 0).toString(), QStringLiteral("2"));
        QCOMPARE(m_dm->dmGetNewBianHao(QStringLiteral("Shdzbst")), QStringLiteral("No-2012100009"));
    }
};

QTEST_MAIN(tst_Dm1ReadTransactions)
#include "tst_Dm1ReadTransactions.moc"

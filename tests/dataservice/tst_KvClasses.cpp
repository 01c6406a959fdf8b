// Variant forms of the operator and of change commands, and the command queue.
#include "KvClasses.h"

#include <QTest>
#include <QThread>

class tst_KvClasses : public QObject {
    Q_OBJECT
private slots:
    void userRoundTrip_data();
    void userRoundTrip();
    void userFromBadVariant();
    void commandRoundTrip();
    void commandFromOle_data();
    void commandFromOle();
    void queueIsFirstInFirstOut();
    void delFirstOnEmptyQueue();
    void toOlleChecksIndex();
    void queueIsSafeAcrossThreads();
};

void tst_KvClasses::userRoundTrip_data()
{
    QTest::addColumn<QStringList>("fields");
    // A 300-character rights string checks that long fields survive the round trip.
    QTest::newRow("typical") << QStringList{"001", QStringLiteral("默认员工"), "e10adc3949ba59abbe56e057f20f883e",
                                            QString(300, u'1')};
    QTest::newRow("all empty") << QStringList{"", "", "", ""};
    // Quote characters in a field must survive the round trip unchanged.
    QTest::newRow("some empty") << QStringList{"7", "", QStringLiteral("x'y\"z"), ""};
}

void tst_KvClasses::userRoundTrip()
{
    QFETCH(QStringList, fields);
    TUser u;
    u.ID = fields[0];
    u.Name = fields[1];
    u.Pass = fields[2];
    u.QuanXian = fields[3];
    // ToOle must give a list of exactly four elements, every one a QString, even when a field is
    // empty.
    const QVariant ole = u.ToOle();
    const QVariantList l = ole.toList();
    QCOMPARE(l.size(), 4);
    for (const QVariant &v : l)
        QCOMPARE(v.typeId(), int(QMetaType::QString));
    TUser back;
    // Name is preset so that the empty Name of the "all empty" row shows FromOle overwrites it
    // rather than skipping empty fields.
    back.Name = QStringLiteral("old");
    QVERIFY(back.FromOle(ole));
    QCOMPARE(back.ID, u.ID);
    QCOMPARE(back.Name, u.Name);
    QCOMPARE(back.Pass, u.Pass);
    QCOMPARE(back.QuanXian, u.QuanXian);
}

void tst_KvClasses::userFromBadVariant()
{
    TUser u;
    u.Name = QStringLiteral("keep");
    QVERIFY(!u.FromOle(QVariant(QStringLiteral("not a list"))));
    QVERIFY(!u.FromOle(QVariantList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(u.Name, QStringLiteral("keep"));
}

void tst_KvClasses::commandRoundTrip()
{
    TCommandInfo cmd;
    cmd.MessageID = Cmd::JiLuTianJia;
    cmd.Par1 = QStringLiteral("shdzbst");
    // An invalid Par2 must come back invalid, not as an empty or converted value.
    cmd.Par2 = QVariant();
    cmd.NeiRon = QVariantList{QStringLiteral("<DATAPACKET/>"), QVariant()};
    // A handle wider than 32 bits checks that the handle element keeps all of quintptr's bits
    // through the round trip.
    cmd.CtrlFormHandle = quintptr(0xDEADBEEFCAFEull);
    const QVariant ole = TCommandList::CmdInfoToOle(cmd);
    // A command becomes a list of five elements.
    QCOMPARE(ole.toList().size(), 5);
    const TCommandInfo back = TCommandList::CmdInfoFromOle(ole);
    QCOMPARE(back.MessageID, Cmd::JiLuTianJia);
    QCOMPARE(back.Par1, cmd.Par1);
    QVERIFY(!back.Par2.isValid());
    QCOMPARE(back.NeiRon, cmd.NeiRon);
    QCOMPARE(back.CtrlFormHandle, cmd.CtrlFormHandle);
}

void tst_KvClasses::commandFromOle_data()
{
    QTest::addColumn<QVariant>("ole");
    QTest::addColumn<int>("messageId");
    const int added = int(Cmd::JiLuTianJia);
    const int invalid = int(Cmd::Invalid);
    // Lists of four or six elements, a non-list and an empty variant all decode to Cmd::Invalid.
    // Only the five-element rows decode to their own message id.
    QTest::newRow("four elements") << QVariant(QVariantList{added, "a", "b", "c"}) << invalid;
    QTest::newRow("six elements") << QVariant(QVariantList{added, "a", "b", "c", 0, 0}) << invalid;
    QTest::newRow("not a list") << QVariant(added) << invalid;
    QTest::newRow("empty") << QVariant() << invalid;
    QTest::newRow("five elements") << QVariant(QVariantList{int(Cmd::QuanXianXiuGai), "op", "111", QVariant(), 0u})
                                   << int(Cmd::QuanXianXiuGai);
    // A message id given as decimal text is converted back to its number.
    QTest::newRow("message id as text")
        << QVariant(QVariantList{QString::number(int(Cmd::JiLuSanCu)), "t", "k", QVariant(), 0u}) << int(Cmd::JiLuSanCu);
}

void tst_KvClasses::commandFromOle()
{
    QFETCH(QVariant, ole);
    QFETCH(int, messageId);
    QCOMPARE(int(TCommandList::CmdInfoFromOle(ole).MessageID), messageId);
}

void tst_KvClasses::queueIsFirstInFirstOut()
{
    TCommandList list;
    list.AddCommand(Cmd::JiLuTianJia, QStringLiteral("a"), QVariant(), QVariant());
    TCommandInfo second;
    second.MessageID = Cmd::JiLuXiuGai;
    second.CtrlFormHandle = 42;
    list.AddCommand(second);
    second.MessageID = Cmd::Invalid;   // the queue holds a copy
    QCOMPARE(list.CmdCount(), 2);

    TCommandInfo first;
    // FirstCommand copies the head into the out parameter and leaves it queued. It returns false
    // on an empty queue, and only DelFirstCommand removes the head.
    QVERIFY(list.FirstCommand(&first));
    QCOMPARE(first.MessageID, Cmd::JiLuTianJia);
    QCOMPARE(first.CtrlFormHandle, quintptr(0));   // AddCommand by values leaves no window
    list.DelFirstCommand();
    QVERIFY(list.FirstCommand(&first));
    QCOMPARE(first.MessageID, Cmd::JiLuXiuGai);
    QCOMPARE(first.CtrlFormHandle, quintptr(42));
    list.DelFirstCommand();
    QCOMPARE(list.CmdCount(), 0);
    QVERIFY(!list.FirstCommand(&first));
}

void tst_KvClasses::delFirstOnEmptyQueue()
{
    TCommandList list;
    // Deleting from an empty queue does nothing, and deleting more often than there were additions
    // also leaves the count at 0.
    list.DelFirstCommand();
    QCOMPARE(list.CmdCount(), 0);
    list.AddCommand(Cmd::JiLuTianJia, QVariant(), QVariant(), QVariant());
    list.DelFirstCommand();
    list.DelFirstCommand();
    QCOMPARE(list.CmdCount(), 0);
}

void tst_KvClasses::toOlleChecksIndex()
{
    TCommandList list;
    list.AddCommand(Cmd::PiLiangJieZang, QStringLiteral("shdzbst"), QVariant(), QVariant());
    list.AddCommand(Cmd::XiTonSeZhi, QVariant(), QVariant(), QVariantList{QStringLiteral("<x/>")});
    QVariant ole;
    QString error;
    // The index counts from 0, so index 1 is the second command added.
    QVERIFY(list.ToOlle(1, &ole, &error));
    QCOMPARE(TCommandList::CmdInfoFromOle(ole).MessageID, Cmd::XiTonSeZhi);
    // Index 2 equals the count, and 3 and -1 are also out of range. All three fail with the same
    // error text.
    for (int bad : {2, 3, -1}) {
        error.clear();
        QVERIFY(!list.ToOlle(bad, &ole, &error));
        QCOMPARE(error, QStringLiteral("Inx Is Biger than Count"));
    }
}

void tst_KvClasses::queueIsSafeAcrossThreads()
{
    TCommandList list;
    constexpr int perThread = 2000;
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        // Each producer uses its thread index as the command kind and puts its loop counter in
        // Par1. This lets the consumer tell the producers apart and check their order.
        threads << QThread::create([&list, t] {
            for (int i = 0; i < perThread; ++i)
                list.AddCommand(Cmd(t), i, QVariant(), QVariant());   // the kind tells the producer
        });
    }
    for (QThread *th : threads)
        th->start();
    // QThread::create returns a thread with no parent, so each one is waited for and then deleted
    // here.
    for (QThread *th : threads) {
        th->wait();
        delete th;
    }
    QCOMPARE(list.CmdCount(), 4 * perThread);
    // Each producer's commands keep their order.
    QList<int> lastSeen(4, -1);
    TCommandInfo cmd;
    // The drain checks that Par1 rises for each producer, starting from -1 so that 0 passes. How
    // the four producers interleave is not checked.
    while (list.FirstCommand(&cmd)) {
        QVERIFY(cmd.Par1.toInt() > lastSeen[int(cmd.MessageID)]);
        lastSeen[int(cmd.MessageID)] = cmd.Par1.toInt();
        list.DelFirstCommand();
    }
}

QTEST_GUILESS_MAIN(tst_KvClasses)
#include "tst_KvClasses.moc"

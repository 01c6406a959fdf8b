// The view windows read a change command through: the table and key it names, and its
// packets decoded (XML and byte packets alike), with absent packets told apart from
// unreadable ones.
#include "ChangeView.h"
#include "DataPacket.h"

#include <QTest>

class tst_ChangeView : public QObject {
    Q_OBJECT
private slots:
    void namesCompareWithoutCase();
    void packetsOfBothForms();
    void absentAndUnreadablePackets_data();
    void absentAndUnreadablePackets();
    void decodedRowsAreShared();
};

namespace {
MemTable product(const QString &id, const QString &name)
{
    MemTable t;
    t.addColumn(QStringLiteral("id"), FieldType::String, 32);
    t.addColumn(QStringLiteral("spmc"), FieldType::String, 100);
    t.appendRow({id, name});
    return t;
}

TCommandInfo command(Cmd kind, const QVariant &neiRon = {})
{
    TCommandInfo cmd;
    cmd.MessageID = kind;
    cmd.Par1 = QStringLiteral("SPZL");
    cmd.Par2 = QStringLiteral("s1");
    cmd.NeiRon = neiRon;
    return cmd;
}
}   // namespace

void tst_ChangeView::namesCompareWithoutCase()
{
    const ChangeView change(command(Cmd::JiLuSanCu));
    QCOMPARE(change.kind(), Cmd::JiLuSanCu);
    QVERIFY(change.isTable(QStringLiteral("spzl")));
    QVERIFY(!change.isTable(QStringLiteral("spzl2")));
    QCOMPARE(change.key(), QStringLiteral("s1"));
    QVERIFY(change.keyIs(QStringLiteral("S1")));
    QCOMPARE(change.packetCount(), 0);
    QVERIFY(!change.has(0));
    QCOMPARE(change.rows(0).rowCount(), 0);   // no packet reads as no rows
    QVERIFY(change.readable());
}

void tst_ChangeView::packetsOfBothForms()
{
    const QVariantList packets{DataPacket::toXml(product(QStringLiteral("s1"), QStringLiteral("螺栓"))),
                               DataPacket::toBytes(product(QStringLiteral("s2"), QStringLiteral("垫圈")))};
    const ChangeView change(command(Cmd::JiLuTianJia, packets));
    QCOMPARE(change.packetCount(), 2);
    QVERIFY(change.has(0) && change.has(1));
    QCOMPARE(change.rows(0).value(0, QStringLiteral("spmc")).toString(), QStringLiteral("螺栓"));
    QCOMPARE(change.rows(1).value(0, QStringLiteral("id")).toString(), QStringLiteral("s2"));
}

void tst_ChangeView::absentAndUnreadablePackets_data()
{
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<bool>("readable");
    QTest::newRow("null: a query that did not run") << QVariant() << true;
    QTest::newRow("empty text") << QVariant(QString()) << true;
    QTest::newRow("broken XML") << QVariant(QStringLiteral("<DATAPACKET><METADATA>")) << false;
    QTest::newRow("broken bytes") << QVariant(QByteArray("\x01\x02\x03", 3)) << false;
}

void tst_ChangeView::absentAndUnreadablePackets()
{
    QFETCH(QVariant, second);
    QFETCH(bool, readable);
    const QVariantList packets{DataPacket::toXml(product(QStringLiteral("s1"), QStringLiteral("螺栓"))), second};
    const ChangeView change(command(Cmd::JiLuXiuGai, packets));
    QCOMPARE(change.packetCount(), 2);
    QVERIFY(change.has(0));
    QVERIFY(!change.has(1));
    QCOMPARE(change.rows(1).rowCount(), 0);
    QCOMPARE(change.readable(), readable);
    QCOMPARE(change.error().isEmpty(), readable);
}

void tst_ChangeView::decodedRowsAreShared()
{
    // Decoded once when handed out: every view of the command reads the same tables.
    TCommandInfo cmd = command(Cmd::JiLuTianJia, QVariantList{DataPacket::toXml(product(QStringLiteral("s1"), {}))});
    cmd.Rows = DecodeChangeRows(cmd.NeiRon);
    const ChangeView a(cmd), b(cmd);
    QCOMPARE(&a.rows(0), &b.rows(0));
    QCOMPARE(&a.rows(0), &cmd.Rows->tables.at(0));
    // without the decoded rows each view decodes for itself
    TCommandInfo plain = cmd;
    plain.Rows.reset();
    const ChangeView c(plain), d(plain);
    QVERIFY(&c.rows(0) != &d.rows(0));
    QCOMPARE(c.rows(0).value(0, QStringLiteral("id")), d.rows(0).value(0, QStringLiteral("id")));
}

QTEST_GUILESS_MAIN(tst_ChangeView)
#include "tst_ChangeView.moc"

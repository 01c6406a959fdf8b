#include "QuanXian.h"

#include <QtTest>

class TestQuanXian : public QObject {
    Q_OBJECT
private slots:
    void catalogue();
    void granted_data();
    void granted();
};

void TestQuanXian::catalogue()
{
    QCOMPARE(QuanXianMinCen(1), QStringLiteral("起"));
    QCOMPARE(QuanXianMinCen(2), QStringLiteral("无需"));
    QCOMPARE(QuanXianMinCen(18), QStringLiteral("送货单批量结账"));
    QCOMPARE(QuanXianMinCen(38), QStringLiteral("销售情况统计"));
    QCOMPARE(QuanXianMinCen(44), QStringLiteral("止"));
    QVERIFY(QuanXianMinCen(0).isEmpty());
    QVERIFY(QuanXianMinCen(45).isEmpty());
    // every name is distinct, so a name finds its own position back
    for (int i = 1; i <= kQuanXianCount; ++i)
        QCOMPARE(QuanXianIndex(QuanXianMinCen(i)), i);
    QCOMPARE(QuanXianIndex(QStringLiteral("不存在")), 0);
}

void TestQuanXian::granted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("granted");
    const QString all44 = QString(44, u'1');
    const QString none44 = QString(44, u'0');
    QTest::newRow("0 never") << all44 << 0 << false;
    QTest::newRow("45 never") << QString(300, u'1') << 45 << false;
    QTest::newRow("2 with empty text") << QString() << 2 << true;
    QTest::newRow("2 with all zeros") << none44 << 2 << true;
    QTest::newRow("44 follows its position") << QString(43, u'0') + u'1' << 44 << true;
    QTest::newRow("44 denied") << QString(43, u'1') + u'0' << 44 << false;
    QTest::newRow("short text denies") << QString(20, u'1') << 38 << false;
    QTest::newRow("granted in long text") << QString(300, u'1') << 38 << true;
    QTest::newRow("character other than 1") << QString(37, u'1') + u'2' << 38 << false;
    QTest::newRow("first position") << QStringLiteral("1") << 1 << true;
}

void TestQuanXian::granted()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(bool, granted);
    QCOMPARE(QuanXianGranted(text, index), granted);
}

QTEST_GUILESS_MAIN(TestQuanXian)
#include "tst_QuanXian.moc"

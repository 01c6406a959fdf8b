/*
 * Checks the permission catalogue and the grant test. QuanXianMinCen gives the name of each
 * position from Qx::Qi to Qx::Zhi and an empty name outside that range. QuanXianIndex maps a name
 * back to its position, or 0 for an unknown name. QuanXianGranted reads a grant text in which
 * position n is character n.
 */
#include "QuanXian.h"

#include <QtTest>

class tst_QuanXian : public QObject {
    Q_OBJECT
private slots:
    void catalogue();
    void granted_data();
    void granted();
};

void tst_QuanXian::catalogue()
{
    QCOMPARE(QuanXianMinCen(Qx::Qi), QStringLiteral("起"));
    QCOMPARE(QuanXianMinCen(Qx::WuXu), QStringLiteral("无需"));
    QCOMPARE(QuanXianMinCen(Qx::SonHuoDanPiLiangJieZang), QStringLiteral("送货单批量结账"));
    QCOMPARE(QuanXianMinCen(Qx::SangPinTianJia), QStringLiteral("商品添加"));
    QCOMPARE(QuanXianMinCen(Qx::XiaoSouQingKuangTonJi), QStringLiteral("销售情况统计"));
    QCOMPARE(QuanXianMinCen(Qx::Zhi), QStringLiteral("止"));
    // Position 0 and any position past kQuanXianCount have no name.
    QVERIFY(QuanXianMinCen(Qx(0)).isEmpty());
    QVERIFY(QuanXianMinCen(Qx(kQuanXianCount + 1)).isEmpty());
    // every name is distinct, so a name finds its own position back
    for (int i = 1; i <= kQuanXianCount; ++i)
        QCOMPARE(int(QuanXianIndex(QuanXianMinCen(Qx(i)))), i);
    // An unknown name gives 0, the same value as the unnamed position.
    QCOMPARE(int(QuanXianIndex(QStringLiteral("不存在"))), 0);
}

void tst_QuanXian::granted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("granted");
    const QString all44 = QString(44, u'1');
    const QString none44 = QString(44, u'0');
    const int last = int(Qx::Zhi);
    const int stats = int(Qx::XiaoSouQingKuangTonJi);
    // Position 0 is refused even when every character is '1'.
    QTest::newRow("0 never") << all44 << 0 << false;
    QTest::newRow("past the end never") << QString(300, u'1') << last + 1 << false;
    // WuXu is granted whatever the text holds, including an empty or all-zero text.
    QTest::newRow("WuXu with empty text") << QString() << int(Qx::WuXu) << true;
    QTest::newRow("WuXu with all zeros") << none44 << int(Qx::WuXu) << true;
    // last - 1 zeros followed by '1' put the only '1' at character last, so Zhi is granted purely
    // by its position.
    QTest::newRow("Zhi follows its position") << QString(last - 1, u'0') + u'1' << last << true;
    QTest::newRow("Zhi denied") << QString(last - 1, u'1') + u'0' << last << false;
    // A text one character shorter than the position denies instead of reading past its end.
    QTest::newRow("short text denies") << QString(stats - 1, u'1') << stats << false;
    QTest::newRow("granted in long text") << QString(300, u'1') << stats << true;
    // Only '1' grants; any other character at the position denies.
    QTest::newRow("character other than 1") << QString(stats - 1, u'1') + u'2' << stats << false;
    QTest::newRow("first position") << QStringLiteral("1") << int(Qx::Qi) << true;
}

void tst_QuanXian::granted()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(bool, granted);
    QCOMPARE(QuanXianGranted(text, Qx(index)), granted);
}

QTEST_GUILESS_MAIN(tst_QuanXian)
#include "tst_QuanXian.moc"

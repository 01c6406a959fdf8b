// The texts the administration dialogs store: the permission text of the ticked
// boxes, the numbering rule's digit counts and sample, the settings row.
#include "BianHaoYangLi.h"
#include "QuanXianXiang.h"
#include "XiTonSeZhiSql.h"

#include <QtTest>

class tst_GuanLiSql : public QObject {
    Q_OBJECT
private slots:
    void permissionText_data();
    void permissionText();
    void everyBoxHasItsOwnPosition();
    void digitsRead_data();
    void digitsRead();
    void sample_data();
    void sample();
    void settingsRowKeepsQuotes();
};

void tst_GuanLiSql::permissionText_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("expected");
    // The permission text has 44 characters, and position p is character p-1: ticking 4, 8, 39 and
    // 40 sets indexes 3, 7, 38 and 39 to "1", as the "some" row below builds it.
    const QString zeros(44, u'0');
    QTest::newRow("none") << QList<int>{} << zeros;
    QString some = zeros;
    some[3] = some[7] = some[38] = some[39] = u'1';
    QTest::newRow("some") << QList<int>{4, 8, 39, 40} << some;
    // markers and the forum have no box: never written, whatever the caller holds
    QTest::newRow("markers and forum stay 0") << QList<int>{1, 2, 41, 42, 43, 44} << zeros;
}

void tst_GuanLiSql::permissionText()
{
    QFETCH(QList<int>, ticked);
    QFETCH(QString, expected);
    QSet<Qx> set;
    for (int p : ticked)
        set.insert(Qx(p));
    QCOMPARE(QuanXianWenBen(set), expected);
}

// Each box must have a distinct position: the set of positions is as large as the box table, and
// its text holds "1" at exactly positions 3 to 40 and "0" at 1, 2 and 41 to 44.
void tst_GuanLiSql::everyBoxHasItsOwnPosition()
{
    QSet<Qx> all;
    for (const TQuanXianXiang &x : QuanXianXiangBiao())
        all.insert(x.position);
    QCOMPARE(all.size(), int(QuanXianXiangBiao().size()));
    // every position from 3 to 40 has exactly one box
    const QString text = QuanXianWenBen(all);
    QCOMPARE(text, QStringLiteral("00") + QString(38, u'1') + QString(4, u'0'));
    // The group names are compared in order, so changing their sequence fails this test.
    QCOMPARE(QuanXianZuMinCen(), (QStringList{QStringLiteral("其它项目"), QStringLiteral("送货单管理"),
                                              QStringLiteral("商品资料管理"), QStringLiteral("往来单位管理"),
                                              QStringLiteral("员工资料管理")}));
    // a short stored text reads as if padded with "0"
    const QString shortText = QStringLiteral("1") + QString(19, u'1');
    // A 20-character stored text is padded with 24 zeros to the full 44.
    QCOMPARE(QuanXianBuQi(shortText), shortText + QString(24, u'0'));
}

void tst_GuanLiSql::digitsRead_data()
{
    QTest::addColumn<QString>("bhw");
    QTest::addColumn<QList<int>>("digits");
    // Four characters give the digit counts for year, month, day and sequence number, in that
    // order.
    QTest::newRow("plain") << "2226" << QList<int>{2, 2, 2, 6};
    // A text of any other length falls back to the whole default rule, 4 2 0 3.
    QTest::newRow("wrong length") << "42" << QList<int>{4, 2, 0, 3};
    QTest::newRow("empty") << "" << QList<int>{4, 2, 0, 3};
    // Each non-digit character takes the default for its own place: "a" gives the year's 4 and "b"
    // the day's 0, while 2 and 5 are kept.
    QTest::newRow("not digits") << "a2b5" << QList<int>{4, 2, 0, 5};
    QTest::newRow("all letters") << "abcd" << QList<int>{4, 2, 0, 3};
}

void tst_GuanLiSql::digitsRead()
{
    QFETCH(QString, bhw);
    QFETCH(QList<int>, digits);
    const TBianHaoWei w = BianHaoWeiDu(bhw);
    QCOMPARE((QList<int>{w.nian, w.yue, w.ri, w.xuHao}), digits);
}

void tst_GuanLiSql::sample_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<int>>("digits");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("bhw");
    const QDate oct8(2012, 10, 8);
    // The sample is the prefix, then the year, month and day at their digit counts, then sequence
    // number 1 padded to its width: "No." + "2012" + "10" + "" + "001".
    QTest::newRow("default rule") << "No." << QList<int>{4, 2, 0, 3} << oct8 << "No.201210001" << "4203";
    QTest::newRow("short year only") << "SH" << QList<int>{2, 0, 0, 1} << oct8 << "SH121" << "2001";
    QTest::newRow("day, six digits") << "" << QList<int>{4, 2, 2, 6} << oct8 << "20121008000001" << "4226";
    // Only the day is shown here, without a month: 2024-02-29 gives "D" + "24" + "29" + "01".
    QTest::newRow("day without month") << "D" << QList<int>{2, 0, 2, 2} << QDate(2024, 2, 29) << "D242901"
                                       << "2022";
}

void tst_GuanLiSql::sample()
{
    QFETCH(QString, prefix);
    QFETCH(QList<int>, digits);
    QFETCH(QDate, day);
    QFETCH(QString, sample);
    QFETCH(QString, bhw);
    const TBianHaoWei w{digits[0], digits[1], digits[2], digits[3]};
    QCOMPARE(BianHaoYangLi(prefix, w, day), sample);
    QCOMPARE(BianHaoWeiWenBen(w), bhw);
    // Reading the digit text back must give the same rule that wrote it.
    QCOMPARE(BianHaoWeiDu(bhw), w);
    const QStringList save = BianHaoGuiZeSql::BaoCun(QStringLiteral("shdzbst"), QStringLiteral("O'K"), w);
    // The insert is the second statement, and the single quote in the prefix is doubled.
    QCOMPARE(save.at(1), QStringLiteral("insert into bhgz (qz,bhw,STM) values ('O''K','%1','shdzbst')").arg(bhw));
}

void tst_GuanLiSql::settingsRowKeepsQuotes()
{
    TXtszInfo x;
    x.DanJiaXiaoSu = 4;
    x.SuLiangXiaoSu = 3;
    x.JinEXiaoSu = 1;
    x.GonSiMin = QStringLiteral("张三's 商行");
    x.ZiDonJiXinSangPin = false;
    x.ZiDonJiXinYuanGon = true;
    x.ZiDonJiXinDanWei = false;
    const QStringList sqls = XiTonSeZhiSql::BaoCun(x);
    // The settings are saved by clearing the table first, then inserting one row with the three
    // decimal counts first and the three booleans last, written as 0 or 1.
    QCOMPARE(sqls.at(0), QStringLiteral("delete from xtsz"));
    QVERIFY(sqls.at(1).contains(QStringLiteral("values (4,3,1,'张三''s 商行',")));
    QVERIFY(sqls.at(1).endsWith(QStringLiteral(",0,1,0)")));
}

QTEST_GUILESS_MAIN(tst_GuanLiSql)
#include "tst_GuanLiSql.moc"

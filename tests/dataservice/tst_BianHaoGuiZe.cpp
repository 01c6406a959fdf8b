#include "BianHaoGuiZe.h"

#include <QtTest>

class tst_BianHaoGuiZe : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void head();
    void next_data();
    void next();
    void lookupQuotesHead();
};

void tst_BianHaoGuiZe::decode_data()
{
    QTest::addColumn<QString>("bhw");
    QTest::addColumn<int>("nian");
    QTest::addColumn<int>("yue");
    QTest::addColumn<int>("ri");
    QTest::addColumn<int>("sun");
    QTest::newRow("initial rule") << "4204" << 4 << 2 << 0 << 4;
    QTest::newRow("two-digit year, no date") << "2006" << 2 << 0 << 0 << 6;
    QTest::newRow("short code counts as 4223") << "42" << 4 << 2 << 2 << 3;
    QTest::newRow("empty code") << "" << 4 << 2 << 2 << 3;
    QTest::newRow("unaccepted values") << "3117" << 4 << 2 << 2 << 4;
    QTest::newRow("zero serial digits") << "4000" << 4 << 0 << 0 << 0;
}

void tst_BianHaoGuiZe::decode()
{
    QFETCH(QString, bhw);
    const TBianHaoGuiZeInfo r = DecodeBianHaoGuiZe(QStringLiteral("SHDZBST"), QStringLiteral("No-"), bhw);
    QTEST(r.Nian, "nian");
    QTEST(r.Yue, "yue");
    QTEST(r.Ri, "ri");
    QTEST(r.Sun, "sun");
    QCOMPARE(r.QianZui, QStringLiteral("No-"));
    QCOMPARE(r.MinCen, QStringLiteral("SHDZBST"));
}

void tst_BianHaoGuiZe::head()
{
    const QDate d(2012, 10, 8);
    QCOMPARE(BianHaoHead(DecodeBianHaoGuiZe("x", "No-", "4204"), d), QStringLiteral("No-201210"));
    QCOMPARE(BianHaoHead(DefaultBianHaoGuiZe("Shdzbst"), d), QStringLiteral("No.20121008"));
    QCOMPARE(BianHaoHead(DecodeBianHaoGuiZe("x", "SH", "2023"), d), QStringLiteral("SH1208"));
    QCOMPARE(BianHaoHead(DecodeBianHaoGuiZe("x", "", "4003"), d), QStringLiteral("2012"));
    QCOMPARE(DefaultBianHaoGuiZe("Shdzbst").Sun, 3);
}

void tst_BianHaoGuiZe::next_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("sun");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QStringList>("longer");
    QTest::addColumn<QString>("number");
    QTest::newRow("first of the month") << "No-201210" << 4 << "" << QStringList() << "No-2012100001";
    QTest::newRow("continues") << "No-201210" << 4 << "No-2012100041" << QStringList() << "No-2012100042";
    QTest::newRow("default rule") << "No.20121008" << 3 << "" << QStringList() << "No.20121008001";
    QTest::newRow("not a number") << "No-201210" << 4 << "No-20121000a1" << QStringList() << "No-2012100001";
    QTest::newRow("overflow grows a digit") << "No-201210" << 4 << "No-2012109999" << QStringList()
                                            << "No-20121010000";
    QTest::newRow("after overflow continues past longer numbers")
        << "No-201210" << 4 << "No-2012109999" << QStringList{"No-20121010000", "No-20121010001"}
        << "No-20121010002";
    QTest::newRow("zero digits: first") << "No-201210" << 0 << "" << QStringList() << "No-2012101";
    QTest::newRow("zero digits: continues") << "No-201210" << 0 << "" << QStringList{"No-2012101", "No-2012102"}
                                            << "No-2012103";
    QTest::newRow("longer numbers ignored while the serial fits")
        << "No-201210" << 4 << "No-2012100007" << QStringList{"No-201210123456"} << "No-2012100008";
}

void tst_BianHaoGuiZe::next()
{
    QFETCH(QString, head);
    QFETCH(int, sun);
    QFETCH(QString, latest);
    QFETCH(QStringList, longer);
    QTEST(NextBianHao(head, sun, latest, longer), "number");
}

void tst_BianHaoGuiZe::lookupQuotesHead()
{
    const QString sql = LatestBianHaoSql(QStringLiteral("Shdzbst"), QStringLiteral("N'o%_"), 4);
    QCOMPARE(sql, QStringLiteral("select djbh from Shdzbst where djbh starting with 'N''o%_' and "
                                 "CHAR_LENGTH(djbh) = 9 order by djbh desc rows 1 to 1"));
}

QTEST_GUILESS_MAIN(tst_BianHaoGuiZe)
#include "tst_BianHaoGuiZe.moc"

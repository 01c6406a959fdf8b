// Placeholders in document statements: replaced by quoted values where the statement
// itself holds them, never inside literals, quoted identifiers or comments.
#include "SqlPlaceholders.h"

#include <QtTest>

class tst_SqlPlaceholders : public QObject {
    Q_OBJECT
private slots:
    void fill_data();
    void fill();
};

void tst_SqlPlaceholders::fill_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("filled");
    QTest::newRow("bare placeholders")
        << "values (||L|S|H||, ||D|J|B|H||)" << "values ('K1', 'No''1')";
    QTest::newRow("concatenated onto a text") << "'单号 '||||D|J|B|H||" << "'单号 '||'No''1'";
    QTest::newRow("inside a literal") << "'||D|J|B|H||', 'a ||L|S|H|| b'" << "'||D|J|B|H||', 'a ||L|S|H|| b'";
    QTest::newRow("after a doubled quote in a literal")
        << "'it''s ||D|J|B|H||', ||L|S|H||" << "'it''s ||D|J|B|H||', 'K1'";
    QTest::newRow("quoted identifier") << "\"||D|J|B|H||\" = ||D|J|B|H||" << "\"||D|J|B|H||\" = 'No''1'";
    QTest::newRow("comments") << "-- ||L|S|H|| it's\n/* ||D|J|B|H|| */ ||L|S|H||"
                              << "-- ||L|S|H|| it's\n/* ||D|J|B|H|| */ 'K1'";
    QTest::newRow("unterminated literal left alone") << "x = 'abc ||L|S|H||" << "x = 'abc ||L|S|H||";
    QTest::newRow("partial placeholder") << "||D|J|B|H| ||L|S|H" << "||D|J|B|H| ||L|S|H";
}

void tst_SqlPlaceholders::fill()
{
    QFETCH(QString, sql);
    QTEST(FillSqlPlaceholders(sql, {{kDjbhPlaceholder, QStringLiteral("No'1")}, {kLshPlaceholder, QStringLiteral("K1")}}),
          "filled");
}

QTEST_APPLESS_MAIN(tst_SqlPlaceholders)
#include "tst_SqlPlaceholders.moc"

// Paging of the list windows: page counts, the row range of a page, the refusals of
// the page buttons and the status line.
#include "FenYe.h"

#include <QtTest>

// Each test slot has a matching _data slot: the _data slot adds one row per case, and the test
// reads that row's columns by name with QFETCH and QTEST.
class tst_FenYe : public QObject {
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void buttons_data();
    void buttons();
    void typedInput_data();
    void typedInput();
};

void tst_FenYe::pages_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("status");
    // With zero records there are zero pages, but page 1 stays current and the rows clause still
    // spans the first 50 rows.
    QTest::newRow("empty list") << 0 << 50 << 1 << 0 << " rows 1 to 50" << "共0条. 50条/页.共0页第1页.当前页：0条";
    QTest::newRow("exact pages") << 100 << 50 << 2 << 2 << " rows 51 to 100" << "共100条. 50条/页.共2页第2页.当前页：50条";
    // At 120 records and 50 per page there are 3 pages: two full ones and one with 20 rows. The
    // clause for page 3 still runs to row 150, but the status counts only the 20 rows that exist.
    QTest::newRow("remainder page") << 120 << 50 << 3 << 3 << " rows 101 to 150" << "共120条. 50条/页.共3页第3页.当前页：20条";
    QTest::newRow("one per page") << 3 << 1 << 2 << 3 << " rows 2 to 2" << "共3条. 1条/页.共3页第2页.当前页：1条";
    // A stored page size of 0 is expected to read back as 50, so 120 records give 3 pages and the
    // clause uses 50.
    QTest::newRow("bad stored size") << 120 << 0 << 1 << 3 << " rows 1 to 50" << "共120条. 50条/页.共3页第1页.当前页：50条";
    // The first row of the last page is (20000 - 1) * 50 + 1 = 999951, and the last is 20000 * 50
    // = 1000000.
    QTest::newRow("deep page") << 1000000 << 50 << 20000 << 20000 << " rows 999951 to 1000000"
                               << "共1000000条. 50条/页.共20000页第20000页.当前页：50条";
}

void tst_FenYe::pages()
{
    QFETCH(int, records);
    QFETCH(int, perPage);
    QFETCH(int, page);
    TFenYe p;
    p.SetRecordInAPage(perPage);
    p.SetRecordCount(records);
    p.SetCurrentPage(page);
    QTEST(p.PagesCount(), "pages");
    QTEST(p.RowsClause(), "rows");
    // The rows on the page are worked out from RecordInAPage rather than perPage, so the bad-size
    // row uses the corrected 50. For 120 records on page 3 this gives min(50, 120 - 100) = 20. For
    // the empty list it gives min(50, 0) = 0, and qMax keeps any negative result at 0.
    const int onPage = qMax(0, qMin(p.RecordInAPage(), records - (page - 1) * p.RecordInAPage()));
    QTEST(p.StatusText(onPage), "status");
    // The HTML status is checked only for its bold record total at the start.
    QVERIFY(p.StatusHtml(onPage).startsWith(QStringLiteral("共<b>") + QString::number(records) + QStringLiteral("</b>条")));
}

void tst_FenYe::buttons_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("after");
    // Refusal texts for pressing a button that would leave the first page or pass the last one.
    const QString first = QStringLiteral("当前已是第一页!");
    const QString last = QStringLiteral("当前已是最后一页!");
    // An empty refusal means the move was taken. A refused press leaves the page where it was.
    QTest::newRow("prior on first") << 120 << 1 << "prior" << first << 1;
    QTest::newRow("prior") << 120 << 3 << "prior" << "" << 2;
    QTest::newRow("next on last") << 120 << 3 << "next" << last << 3;
    QTest::newRow("next") << 120 << 1 << "next" << "" << 2;
    // With no records, Next is still refused with the "already last page" text, and the page stays
    // 1.
    QTest::newRow("next on empty list") << 0 << 1 << "next" << last << 1;
    QTest::newRow("first on first") << 120 << 1 << "first" << first << 1;
    QTest::newRow("first") << 120 << 3 << "first" << "" << 1;
    QTest::newRow("last on last") << 120 << 3 << "last" << last << 3;
    QTest::newRow("last") << 120 << 1 << "last" << "" << 3;
}

void tst_FenYe::buttons()
{
    QFETCH(int, records);
    QFETCH(int, page);
    QFETCH(QString, button);
    // The page size is left at its default, which the data expects to be 50: 120 records give 3
    // pages.
    TFenYe p;
    p.SetRecordCount(records);
    p.SetCurrentPage(page);
    // Any button name other than the first three falls through to GoLast.
    const QString refusal = button == u"prior" ? p.GoPrior()
        : button == u"next"                    ? p.GoNext()
        : button == u"first"                   ? p.GoFirst()
                                               : p.GoLast();
    QTEST(refusal, "refusal");
    QTEST(p.CurrentPage(), "after");
}

void tst_FenYe::typedInput_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("perPage");
    const QString range = QStringLiteral("输入的值应该为1到总页数之间!");
    const QString positive = QStringLiteral("输入的值应该为大于0的整数!");
    // Spaces around the typed number are accepted, so " 2 " moves to page 2.
    QTest::newRow("go to a page") << 120 << "goto" << " 2 " << "" << 2 << 50;
    QTest::newRow("go past the end") << 120 << "goto" << "4" << range << 3 << 50;
    // Zero and non-numeric text get the same range refusal as a page past the end, and the page
    // stays at 3.
    QTest::newRow("go to zero") << 120 << "goto" << "0" << range << 3 << 50;
    QTest::newRow("go to text") << 120 << "goto" << "二" << range << 3 << 50;
    // With 10 records there is one page, so even a valid "1" gets its own refusal.
    QTest::newRow("only one page") << 10 << "goto" << "1" << "共计仅有一页!" << 1 << 50;
    // With no pages, every page number falls outside 1 to the page count.
    QTest::newRow("no pages refuses all") << 0 << "goto" << "1" << range << 1 << 50;
    // A new page size is applied and the page is reset to 1.
    QTest::newRow("new page size") << 120 << "size" << "20" << "" << 1 << 20;
    QTest::newRow("page size zero") << 120 << "size" << "0" << positive << 3 << 50;
    // A decimal size counts as not a positive integer, so both the size and the page stay as they
    // were.
    QTest::newRow("page size decimal") << 120 << "size" << "2.5" << positive << 3 << 50;
}

void tst_FenYe::typedInput()
{
    QFETCH(int, records);
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    TFenYe p;
    p.SetRecordCount(records);
    // The test starts on the last page so that a refused input shows up as no change, and a taken
    // one as a move. For 0 records the page count is 0, and the data then expects page 1.
    p.SetCurrentPage(p.PagesCount());
    const QString refusal = kind == u"goto" ? p.GoTo(typed) : p.ChangeRecordInAPage(typed);
    QTEST(refusal, "refusal");
    QTEST(p.CurrentPage(), "page");
    QTEST(p.RecordInAPage(), "perPage");
}

QTEST_GUILESS_MAIN(tst_FenYe)
#include "tst_FenYe.moc"

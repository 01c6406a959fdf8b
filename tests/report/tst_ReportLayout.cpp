// Preparing pages: bands, data iteration, stretching, page breaks, totals.
#include "ReportFixtures.h"
#include "TemplateXml.h"

using namespace report;

namespace {

// Wraps band XML in a report with one page named P and 10 mm margins on every side. By default the
// paper is 210 × 297; a caller may pass other paper attributes as the second argument.
QByteArray page(const QString &bands, const QString &paper = QStringLiteral("PaperWidth=\"210\" PaperHeight=\"297\""))
{
    return QStringLiteral("<TfrxReport><TfrxReportPage Name=\"P\" %1 LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">%2</TfrxReportPage></TfrxReport>")
        .arg(paper, bands).toUtf8();
}

}  // namespace

class tst_ReportLayout : public QObject {
    Q_OBJECT
private slots:
    void deliveryNoteWithBlankRowsAndTotals()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture(QStringLiteral("delivery_note.fr3"))), qPrintable(e.lastError()));
        // Three data lines against the template's ten rows: the asserts below expect blank rows
        // KLine numbered 4 to 10 to fill the rest.
        DeliveryNoteData data(3, 10);
        data.addTo(e);
        QList<QVariantList> calls;
        // Registers a function by category, declaration and description. The callback records the
        // name and first argument of every call and answers each one with the same fixed text.
        e.functions().add(QStringLiteral("栖桐函数"), QStringLiteral("function f数字转大写金额(xx: extended): string;"), QStringLiteral("数字到大写金额"));
        e.functions().setCallback([&](const QString &name, const QVariantList &args) {
            calls << QVariantList{name, args.value(0)};
            return QVariant(QStringLiteral("柒拾伍元整"));
        });
        PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.pages.size(), 1);
        const PreparedPage &p = r.pages[0];
        QCOMPARE(textsOf(p, "Memo1"), QStringList{"栖桐商贸送货单"});
        // MemoDh is filled through a field alias and DQty through a plain field name, so both ways
        // of naming a field are checked.
        QCOMPARE(textsOf(p, "MemoDh"), QStringList{"单据编号：SH001"});     // by alias
        QCOMPARE(textsOf(p, "DQty"), (QStringList{"1", "2", "3"}));         // by field name
        QCOMPARE(textsOf(p, "DLine"), (QStringList{"1", "2", "3"}));
        QCOMPARE(textsOf(p, "DPrice"), (QStringList{"12.50", "12.50", "12.50"}));
        // Each amount is the price times the quantity: 12.50 × 3 = 37.50 on the third line.
        QCOMPARE(textsOf(p, "DAmount"), (QStringList{"12.50", "25.00", "37.50"}));
        QCOMPARE(textsOf(p, "KLine"), (QStringList{"4", "5", "6", "7", "8", "9", "10"}));
        QCOMPARE(textsOf(p, "STotal"), QStringList{"合计：75.00"});
        QCOMPARE(textsOf(p, "SDaXie"), QStringList{"大写金额：柒拾伍元整"});
        QCOMPARE(calls.size(), 2);  // two passes
        QCOMPARE(calls[0][0].toString(), QStringLiteral("f数字转大写金额"));
        // The argument is the grand total, 12.50 × (1 + 2 + 3) = 75.
        QCOMPARE(calls[0][1].toDouble(), 75.0);
        QCOMPARE(textsOf(p, "PageNo"), QStringList{"第1页/共1页"});

        // Rows follow each other at the band height; blank rows continue below the lines.
        const auto lines = itemsOf(p, "DLine");
        const auto blanks = itemsOf(p, "KLine");
        // The detail band's height in pixels. The 1e-3 tolerance lets this five-decimal literal
        // stand for the computed value.
        const double step = 18.89765;
        QVERIFY(qAbs(lines[1]->rect.top() - lines[0]->rect.top() - step) < 1e-3);
        // The first blank row starts exactly where the last data row ends, with no gap.
        QVERIFY(qAbs(blanks[0]->rect.top() - lines[2]->rect.bottom()) < 1e-3);
        QVERIFY(qAbs(lines[0]->rect.left() - 10 * PixelsPerMm) < 1e-6);
        // The page footer sits at the bottom margin.
        const auto footer = itemsOf(p, "PageNo");
        // The footer top is the paper height (140 in the fixture) minus the 10 mm bottom margin,
        // converted to pixels, minus the footer's 22.67718 pixel height.
        QVERIFY(qAbs(footer[0]->rect.top() - ((140 - 10) * PixelsPerMm - 22.67718)) < 1e-3);
    }

    void moreLinesThanTheMinimumGiveNoBlankRows()
    {
        ReportEngine e;
        QVERIFY(e.loadFromFile(fixture(QStringLiteral("delivery_note.fr3"))));
        // Twelve lines exceed the ten rows, so no blank rows are added.
        DeliveryNoteData data(12, 10);
        data.addTo(e);
        PreparedReport r = e.prepare();
        int blankRows = 0, lineRows = 0;
        for (const auto &pg : r.pages) {
            blankRows += itemsOf(pg, "KLine").size();
            lineRows += itemsOf(pg, "DLine").size();
        }
        QCOMPARE(lineRows, 12);
        QCOMPARE(blankRows, 0);
        // An unregistered function evaluates to 0.
        QCOMPARE(textsOf(r.pages.last(), "SDaXie"), QStringList{"大写金额：0"});
    }

    void sixtyLinesBreakOverThreePages()
    {
        ReportEngine e;
        QVERIFY(e.loadFromFile(fixture(QStringLiteral("sixty_lines.fr3"))));
        MemoryDataSet ds(QStringLiteral("明细表"), {QStringLiteral("pm"), QStringLiteral("je")});
        for (int i = 1; i <= 60; ++i)
            ds.appendRow({QStringLiteral("品%1").arg(i), i});
        e.addDataSet(&ds);
        PreparedReport r = e.prepare();
        QCOMPARE(r.pages.size(), 3);
        // The footer's top on each page, with 22.68 as the footer height rounded. Every row must
        // end above it, allowing 1e-6.
        const double bottom = (140 - 10) * PixelsPerMm - 22.68;
        for (int pg = 0; pg < 3; ++pg) {
            const PreparedPage &p = r.pages[pg];
            QCOMPARE(textsOf(p, "Head"), QStringList{"对账单"});
            const QStringList rows = textsOf(p, "Row");
            QCOMPARE(rows.size(), 20);
            QCOMPARE(rows.first(), QStringLiteral("行%1：品%1").arg(pg * 20 + 1));
            // page sum of 1..20, 21..40, 41..60
            const int first = pg * 20 + 1, last = first + 19;
            // Twenty consecutive values sum to (first + last) × 10. Page 2, for example, holds
            // rows 21 to 40, giving (21 + 40) × 10 = 610.
            QCOMPARE(textsOf(p, "Foot"), QStringList{QStringLiteral("本页小计 %1 %2 / 3").arg((first + last) * 10).arg(pg + 1)});
            for (const auto *row : itemsOf(p, "Row"))
                QVERIFY(row->rect.bottom() <= bottom + 1e-6);
        }
    }

    // Pages handed over as they are finished equal those kept (page sums, page total);
    // the counting pass reports each page; a stop in either pass stops the layout.
    void pagesHandedOverOneByOne()
    {
        ReportEngine e;
        QVERIFY(e.loadFromFile(fixture(QStringLiteral("sixty_lines.fr3"))));
        MemoryDataSet ds(QStringLiteral("明细表"), {QStringLiteral("pm"), QStringLiteral("je")});
        for (int i = 1; i <= 200; ++i)
            ds.appendRow({QStringLiteral("品%1").arg(i), i});
        e.addDataSet(&ds);
        compareHandedWithKept(e);

        int counted = 0, handed = 0;
        // The page callback receives each finished page and returns whether to go on. The counting
        // callback is called once per page of the counting pass. Counting always continues here,
        // so all 200 / 20 = 10 pages are counted. Handing stops when ++handed < 3 turns false at
        // the third page.
        ReportEngine::Handed h = e.prepare(
            {[&](PreparedPage &&) { return ++handed < 3; }, [&] { return ++counted > 0; }});
        QVERIFY(h.stopped);
        QCOMPARE(counted, 10);
        QCOMPARE(handed, 3);
        counted = handed = 0;
        // Counting stops at its second call, when ++counted < 2 is false, before any page is
        // handed, so the handing callback never runs.
        h = e.prepare({[&](PreparedPage &&) { return ++handed > 0; }, [&] { return ++counted < 2; }});
        QVERIFY(h.stopped);
        QCOMPARE(counted, 2);
        QCOMPARE(handed, 0);
    }

    void wrappedTextStretchesItsBand()
    {
        // Repeating the sentence three times makes the text need more than five lines in a memo
        // 120 pixels wide.
        const QString longText = QStringLiteral("这是一段很长的备注文字，需要在窄的格子里折成好几行才能放下。") .repeated(3);
        ReportEngine e;
        QVERIFY(e.loadFromData(page(QStringLiteral(
            "<TfrxMasterData Name=\"M\" Top=\"20\" Height=\"20\" Stretched=\"True\" RowCount=\"2\">"
            "<TfrxMemoView Name=\"Note\" Left=\"0\" Top=\"0\" Width=\"120\" Height=\"20\" StretchMode=\"smActualHeight\" Font.Height=\"-12\" Font.Name=\"宋体\" Text=\"%1\"/>"
            "<TfrxMemoView Name=\"Side\" Left=\"130\" Top=\"0\" Width=\"50\" Height=\"20\" StretchMode=\"smMaxHeight\" Frame.Typ=\"15\" Text=\"右\"/>"
            "<TfrxMemoView Name=\"Fixed\" Left=\"200\" Top=\"0\" Width=\"50\" Height=\"20\" Text=\"[Line#]\"/>"
            "</TfrxMasterData>").arg(longText))));
        PreparedReport r = e.prepare();
        const PreparedPage &p = r.pages[0];
        const auto notes = itemsOf(p, "Note");
        const auto sides = itemsOf(p, "Side");
        const auto fixed = itemsOf(p, "Fixed");
        QCOMPARE(notes.size(), 2);
        QVERIFY(notes[0]->lines.size() > 5);
        // Joining the lines rebuilds the original text, so wrapping neither drops nor adds
        // characters.
        QCOMPARE(notes[0]->lines.join(QString()), longText);
        QVERIFY(notes[0]->rect.height() >= notes[0]->lines.size() * notes[0]->lineHeight);
        // The sibling takes the band's new height, the second row starts below it.
        QVERIFY(qAbs(sides[0]->rect.bottom() - notes[0]->rect.bottom()) < 1e-6);
        QCOMPARE(fixed[0]->rect.height(), 20.0);
        QVERIFY(qAbs(notes[1]->rect.top() - notes[0]->rect.bottom()) < 1e-6);
        QCOMPARE(textsOf(p, "Fixed"), (QStringList{"1", "2"}));
        // Without Stretched the band keeps its height.
        ReportEngine e2;
        QVERIFY(e2.loadFromData(page(QStringLiteral(
            "<TfrxMasterData Name=\"M\" Top=\"20\" Height=\"20\" RowCount=\"2\">"
            "<TfrxMemoView Name=\"Note\" Width=\"120\" Height=\"20\" StretchMode=\"smActualHeight\" Text=\"%1\"/>"
            "</TfrxMasterData>").arg(longText))));
        const auto fixedNotes = itemsOf(e2.prepare().pages[0], "Note");
        // Without Stretched, the band stays 20 high even though the memo asks for its actual
        // height, and rows stay 20 pixels apart.
        QCOMPARE(fixedNotes[0]->rect.height(), 20.0);
        QVERIFY(qAbs(fixedNotes[1]->rect.top() - fixedNotes[0]->rect.top() - 20) < 1e-6);
    }

    void badExpressionShowsAnErrorInPlace()
    {
        ReportEngine e;
        QVERIFY(e.loadFromData(page(QStringLiteral(
            "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"20\">"
            "<TfrxMemoView Name=\"A\" Width=\"300\" Height=\"20\" Text=\"前[1 +]后\"/>"
            "<TfrxMemoView Name=\"B\" Top=\"0\" Left=\"300\" Width=\"300\" Height=\"20\" Text=\"[&lt;无表.&quot;x&quot;&gt;]\"/>"
            "<TfrxMemoView Name=\"C\" Left=\"600\" Width=\"100\" Height=\"20\" Text=\"[SUM(1, 无此带)]\"/>"
            "</TfrxReportTitle>"))));
        PreparedReport r = e.prepare();
        const PreparedPage &p = r.pages[0];
        // The broken expression is replaced by an error marker where it stood, and the text before
        // and after it is kept.
        QVERIFY(textsOf(p, "A").first().startsWith("前[错误："));
        QVERIFY(textsOf(p, "A").first().endsWith("后"));
        // The errors for B and C name what could not be found: the unknown data set, and the
        // unknown band passed to SUM.
        QVERIFY(textsOf(p, "B").first().contains("无表"));
        QVERIFY(textsOf(p, "C").first().contains("无此带"));
        // Three errors, one for each broken memo. The first one is prefixed with its memo's name.
        QCOMPARE(r.errors.size(), 3);
        QVERIFY(r.errors[0].startsWith("A："));
    }

    // Two group levels: footers close the inner group first, and each footer's
    // sum and count cover its own group only.
    void nestedGroupsSumPerLevel()
    {
        ReportEngine e;
        // The group conditions are written both as a plain d."a" and as a bracketed <d."b">, so
        // both forms are checked.
        QVERIFY(e.loadFromData(page(QStringLiteral(
            "<TfrxGroupHeader Name=\"GA\" Top=\"0\" Height=\"20\" Condition=\"d.&quot;a&quot;\"><TfrxMemoView Name=\"HA\" Width=\"200\" Height=\"20\" Text=\"[d.a]\"/></TfrxGroupHeader>"
            "<TfrxGroupHeader Name=\"GB\" Top=\"30\" Height=\"20\" Condition=\"&lt;d.&quot;b&quot;&gt;\"><TfrxMemoView Name=\"HB\" Width=\"200\" Height=\"20\" Text=\"[d.a]-[d.b]\"/></TfrxGroupHeader>"
            "<TfrxMasterData Name=\"M\" Top=\"60\" Height=\"20\" DataSetName=\"d\"><TfrxMemoView Name=\"R\" Width=\"200\" Height=\"20\" Text=\"[d.n]\"/></TfrxMasterData>"
            "<TfrxGroupFooter Name=\"FB\" Top=\"90\" Height=\"20\"><TfrxMemoView Name=\"SB\" Width=\"200\" Height=\"20\" Text=\"[d.a]-[d.b]:[SUM(&lt;d.&quot;n&quot;&gt;,M)]/[COUNT(M)]\"/></TfrxGroupFooter>"
            "<TfrxGroupFooter Name=\"FA\" Top=\"120\" Height=\"20\"><TfrxMemoView Name=\"SA\" Width=\"200\" Height=\"20\" Text=\"[d.a]:[SUM(&lt;d.&quot;n&quot;&gt;,M)]/[COUNT(M)]\"/></TfrxGroupFooter>"
            "<TfrxReportSummary Name=\"S\" Top=\"150\" Height=\"20\"><TfrxMemoView Name=\"ST\" Width=\"200\" Height=\"20\" Text=\"[SUM(&lt;d.&quot;n&quot;&gt;,M)]\"/></TfrxReportSummary>"))));
        MemoryDataSet d(QStringLiteral("d"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("n")});
        d.appendRow({"X", 1, 1});
        d.appendRow({"X", 1, 2});
        d.appendRow({"X", 2, 4});
        d.appendRow({"Y", 1, 8});
        d.appendRow({"Y", 2, 16});
        d.appendRow({"Y", 2, 32});
        e.addDataSet(&d);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        const PreparedPage &p = r.pages[0];
        QCOMPARE(textsOf(p, "HA"), (QStringList{"X", "Y"}));
        QCOMPARE(textsOf(p, "HB"), (QStringList{"X-1", "X-2", "Y-1", "Y-2"}));
        // For example, X-1 sums rows 1 and 2 to 3 over 2 rows, and Y-2 sums 16 + 32 = 48 over 2
        // rows.
        QCOMPARE(textsOf(p, "SB"), (QStringList{"X-1:3/2", "X-2:4/1", "Y-1:8/1", "Y-2:48/2"}));
        // The outer groups cover three rows each: 1 + 2 + 4 = 7 and 8 + 16 + 32 = 56. The summary
        // total is 7 + 56 = 63.
        QCOMPARE(textsOf(p, "SA"), (QStringList{"X:7/3", "Y:56/3"}));
        QCOMPARE(textsOf(p, "ST"), QStringList{"63"});
        // Inner footer before the outer one, both after their rows.
        QVERIFY(itemsOf(p, "SB")[1]->rect.top() < itemsOf(p, "SA")[0]->rect.top());
        QVERIFY(itemsOf(p, "R")[2]->rect.top() < itemsOf(p, "SB")[1]->rect.top());
    }

    void bandTallerThanThePageDoesNotLoop()
    {
        ReportEngine e;
        // A 2000-pixel band is taller than the printable area. Each row still gets its own page
        // rather than waiting forever for room.
        QVERIFY(e.loadFromData(page(QStringLiteral(
            "<TfrxMasterData Name=\"M\" Top=\"0\" Height=\"2000\" RowCount=\"3\">"
            "<TfrxMemoView Name=\"X\" Width=\"100\" Height=\"20\" Text=\"[Line#]\"/></TfrxMasterData>"))));
        PreparedReport r = e.prepare();
        QCOMPARE(r.pages.size(), 3);
        QCOMPARE(textsOf(r.pages[2], "X"), QStringList{"3"});
    }

    void headersFootersAndVariables()
    {
        // Title before the page header on page 1 only; a footer after the data with
        // the band's count; program and template variables.
        ReportEngine e;
        // 标题 is a template variable whose value is an expression that joins two strings. 操作员 is
        // set by the program below. A paper 60 high with zero margins forces the twelve rows onto
        // more than one page.
        QVERIFY(e.loadFromData(
            "<TfrxReport><Variables><item Name=\" 分类\"/><item Name=\"标题\" Value=\"'月结' + '单'\"/></Variables>"
            "<TfrxReportPage Name=\"P\" PaperWidth=\"100\" PaperHeight=\"60\" LeftMargin=\"0\" RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\">"
            "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"20\"><TfrxMemoView Name=\"TT\" Width=\"300\" Height=\"20\" Text=\"[标题]-[操作员]-[SUM(&lt;d.&quot;n&quot;&gt;)]\"/></TfrxReportTitle>"
            "<TfrxPageHeader Name=\"H\" Top=\"30\" Height=\"20\"><TfrxMemoView Name=\"HH\" Width=\"300\" Height=\"20\" Text=\"页眉[Page#]\"/></TfrxPageHeader>"
            "<TfrxMasterData Name=\"D\" Top=\"60\" Height=\"20\" DataSetName=\"d\"><TfrxMemoView Name=\"DD\" Width=\"100\" Height=\"20\" Text=\"[d.n]\"/></TfrxMasterData>"
            "<TfrxFooter Name=\"F\" Top=\"90\" Height=\"20\"><TfrxMemoView Name=\"FF\" Width=\"300\" Height=\"20\" Text=\"[COUNT(D)]行 [MAX(&lt;d.&quot;n&quot;&gt;)]\"/></TfrxFooter>"
            "</TfrxReportPage></TfrxReport>"));
        MemoryDataSet d(QStringLiteral("d"), {QStringLiteral("n")});
        for (int i = 1; i <= 12; ++i)
            d.appendRow({i});
        e.addDataSet(&d);
        e.setVariable(QStringLiteral("操作员"), QStringLiteral("张三"));
        PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QVERIFY(r.pages.size() >= 2);
        const PreparedPage &p1 = r.pages[0];
        QCOMPARE(textsOf(p1, "TT"), QStringList{"月结单-张三-78"});  // grand total known from the first pass
        QVERIFY(itemsOf(p1, "TT")[0]->rect.top() < itemsOf(p1, "HH")[0]->rect.top());
        // The title prints only on the first page, while the page header repeats with the page
        // number.
        QCOMPARE(textsOf(r.pages[1], "TT"), QStringList());
        QCOMPARE(textsOf(r.pages[1], "HH"), QStringList{"页眉2"});
        // The footer follows the data on the last page: COUNT(D) is 12 and the largest n is 12.
        QCOMPARE(textsOf(r.pages.last(), "FF"), QStringList{"12行 12"});
    }

    // (The shipped default templates are rendered with the print windows' data
    // sets in tests/printing.)
    void deliveryNoteTemplatePrepares()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture(QStringLiteral("delivery_note.fr3"))), qPrintable(e.lastError()));
        // The fixture loads without notes, so nothing in it needed adjusting or reporting.
        QVERIFY(e.loadNotes().isEmpty());
        DeliveryNoteData data(2, 10);
        data.addTo(e);
        PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.pages.size(), 1);
        // Two lines at 12.50 and 25.00 give a total of 37.50.
        QVERIFY(r.texts(0).contains(QStringLiteral("合计：37.50")));
    }

    void missingDataSetPrintsNothing()
    {
        ReportEngine e;
        QVERIFY(e.loadFromFile(fixture(QStringLiteral("delivery_note.fr3"))));
        // With no data set attached, the master band prints no rows. One page is still produced,
        // and the total prints as 0.00.
        PreparedReport r = e.prepare();  // no data sets at all
        QCOMPARE(r.pages.size(), 1);
        QVERIFY(itemsOf(r.pages[0], "DLine").isEmpty());
        QCOMPARE(textsOf(r.pages[0], "STotal"), QStringList{"合计：0.00"});
    }
};

// Generates main, which runs the private slots in declaration order.
QTEST_MAIN(tst_ReportLayout)
#include "tst_ReportLayout.moc"

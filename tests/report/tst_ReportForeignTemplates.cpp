// Templates people bring from other programs (our own fixtures, written from
// the common banded designer's file format): fonts named for Windows, files
// in other encodings and XML versions, the designer's number and bracket
// formats, subreports and memos with a failing line. Each is printed to PDF
// and read back with pdftotext and pdffonts, as a user would see it.
#include "Clock.h"
#include "ReportExport.h"
#include "ReportFixtures.h"
#include "ReportFonts.h"
#include "ReportPainter.h"
#include "TemplateXml.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace report;

namespace {

// Both tools must be found on the path: Printed reads the text layer with pdftotext and the font
// list with pdffonts. If either is missing, initTestCase skips the whole class.
bool havePoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty()
        && !QStandardPaths::findExecutable("pdffonts").isEmpty();
}

// A prepared report printed to PDF, with its text layer (blanks removed:
// pdftotext puts them where the spacing suggests) and its font list.
struct Printed {
    // The directory lives as long as the Printed object, so out.pdf stays on disk for later calls
    // on out.pdf (the subreport test runs pdfinfo on it). It is removed when the object goes.
    QTemporaryDir dir;
    QString pdf;
    QString text;
    QString fonts;
    // Exports first, then reads back. A failed export is only warned about; the tools then run on
    // a file that is not there, and every holds or embeds check fails with the text that was read.
    explicit Printed(const PreparedReport &r)
    {
        pdf = dir.filePath("out.pdf");
        QString error;
        if (!exportPdf(r, pdf, &error))
            qWarning("%s", qPrintable(error));
        // Stripping all whitespace makes the checks independent of the spaces and line breaks
        // pdftotext guesses from glyph spacing. It also runs the cells of one row together in
        // print order, which the row-wide expected strings rely on.
        text = run("pdftotext", {pdf, "-"}).remove(QRegularExpression("\\s"));
        fonts = run("pdffonts", {pdf});
    }
    // The expected text loses its whitespace the same way, so "合计 3 人" is looked for as "合计3人".
    // The match is a plain substring search anywhere in the page text.
    bool holds(const QString &expected) const
    {
        return text.contains(QString(expected).remove(QRegularExpression("\\s")));
    }
    // The line of pdffonts naming the face, when the face is embedded.
    bool embeds(const QString &face) const
    {
        // A pdffonts line ends with the emb, sub and uni columns followed by the object and
        // generation numbers. The pattern requires "yes" in the emb column at that end, so a face
        // that is listed but not embedded does not count. The face is matched as a substring, so a
        // name also matches longer names that contain it.
        for (const QString &line : fonts.split('\n'))
            if (line.contains(face)
                && QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$").match(line).hasMatch())
                return true;
        return false;
    }
};

}  // namespace

// Every test shares the fixed clock set in initTestCase. All of them except bracketFormats compare
// the laid-out or printed text with literal strings.
class tst_ReportForeignTemplates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A fixed clock makes [Date] and [Time] print known text, for example "[Time #dhh:mm:ss]"
        // gives "09:30:00" in bracketFormats.
        setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0)); });
        // A skip in initTestCase skips every test function of the class, including bracketFormats,
        // which never prints.
        if (!havePoppler())
            QSKIP("poppler-utils (pdftotext, pdffonts) are not installed");
    }
    // Passes an empty function to setClock once the last test has run, in place of the fixed one
    // from initTestCase.
    void cleanupTestCase() { setClock({}); }

    // Windows families resolve to installed faces with their metrics.
    void namedFamiliesResolveToFacesWithTheirMetrics_data()
    {
        // named is the family as a template writes it, and face is what resolveFontFamily must
        // return for it. The rows cover case ("simsun" lands on the same face as 宋体), a suffixed
        // name ("楷体_GB2312"), installed families and unknown ones. They also cover the empty name.
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("face");
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
        QTest::newRow("Times New Roman") << "Times New Roman"
                                         << "Liberation Serif";
        QTest::newRow("Courier New") << "Courier New"
                                     << "Liberation Mono";
        QTest::newRow("Calibri") << "Calibri"
                                 << "Carlito";
        QTest::newRow("宋体") << "宋体"
                              << "AR PL UMing CN";
        QTest::newRow("SimSun") << "simsun"
                                << "AR PL UMing CN";
        QTest::newRow("黑体") << "黑体"
                              << "WenQuanYi Zen Hei Mono";
        QTest::newRow("微软雅黑") << "Microsoft YaHei"
                                  << "WenQuanYi Zen Hei";
        QTest::newRow("楷体") << "楷体_GB2312"
                              << "AR PL UKai CN";
        // A family that is already installed resolves to itself.
        QTest::newRow("installed") << "DejaVu Serif"
                                   << "DejaVu Serif";
        // Unknown Latin families keep their style: Tahoma, a sans face, gets the sans substitute,
        // and Georgia gets the serif one.
        QTest::newRow("unknown Latin") << "Tahoma"
                                       << "Liberation Sans";
        QTest::newRow("unknown Latin serif") << "Georgia"
                                             << "Liberation Serif";
        QTest::newRow("unknown Chinese") << "方正舒体"
                                         << "Noto Sans CJK SC";
        QTest::newRow("none") << ""
                              << "Noto Sans CJK SC";
    }

    void namedFamiliesResolveToFacesWithTheirMetrics()
    {
        QFETCH(QString, named);
        QFETCH(QString, face);
        // resolveFontFamily gives only the primary face. reportFontFamilies gives the whole chain,
        // which starts with that face and ends with the CJK fallback. In the "unknown Chinese" and
        // "none" rows, the first and last entries are the same face.
        QCOMPARE(resolveFontFamily(named), face);
        // Characters the face lacks fall back to Noto Sans CJK SC.
        const QStringList families = reportFontFamilies(named);
        QCOMPARE(families.first(), face);
        QCOMPARE(families.last(), QStringLiteral("Noto Sans CJK SC"));
    }

    // Labels sized tightly for Arial keep their whole text, the Liberation face
    // is embedded, Chinese in an Arial memo comes from Noto Sans CJK and 宋体
    // from a Song face.
    void arialLabelsKeepTheirText()
    {
        // The fixture's labels are sized tightly for Arial, so a substitute with wider metrics
        // would wrap them. The loop below catches that as a second line.
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("recibo_arial.fr3")), qPrintable(e.lastError()));
        MemoryDataSet ds(QStringLiteral("Recibo"),
                         {QStringLiteral("Cliente"), QStringLiteral("Valor"), QStringLiteral("Data")});
        // A Chinese customer name in a memo set in Arial needs the CJK fallback face, which the
        // embeds("NotoSansCJK") check later confirms.
        ds.appendRow({QStringLiteral("栖桐商贸"), 1234.5, QDate(2026, 12, 13)});
        e.addDataSet(&ds);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        // Each named memo must appear exactly once on the first page and keep its text on one
        // line. The join in the message shows where a wrap happened.
        for (const char *name : {"MemoPagina", "MemoDinheiro", "MemoData"}) {
            const auto items = itemsOf(r.pages[0], name);
            QCOMPARE(items.size(), 1);
            QVERIFY2(items[0]->lines.size() == 1, qPrintable(items[0]->lines.join('|')));
        }
        const Printed out(r);
        for (const char *label :
             {"RECIBO DE PAGAMENTO", "Página:1", "DINHEIRO :1,234.50", "2026-12-13", "客户:栖桐商贸", "备注：现金收讫"})
            QVERIFY2(out.holds(QString::fromUtf8(label)), qPrintable(QString::fromUtf8(label) + " in " + out.text));
        // Both the bold and the regular Liberation Sans faces must be embedded, for the bold title
        // and the plain labels.
        QVERIFY2(out.embeds("LiberationSans-Bold") && out.embeds("LiberationSans"), qPrintable(out.fonts));
        QVERIFY2(out.embeds("NotoSansCJK"), qPrintable(out.fonts));
        // The "UMing" face is the one the resolution table gives for 宋体, so this checks that the
        // 宋体 text was drawn with it.
        QVERIFY2(out.embeds("UMing"), qPrintable(out.fonts));
    }

    // An XML 1.1 declaration is read like 1.0.
    void xml11TemplateLoads()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("xml11_stock_slip.fr3")), qPrintable(e.lastError()));
        // An empty loadNotes list means the XML 1.1 declaration was accepted without any remark.
        QVERIFY2(e.loadNotes().isEmpty(), qPrintable(e.loadNotes().join('\n')));
        // With whitespace stripped, a product name and its quantity run together, so the expected
        // strings below read "Шурупи35".
        MemoryDataSet ds(QStringLiteral("Склад"), {QStringLiteral("Товар"), QStringLiteral("Кількість")});
        ds.appendRow({QStringLiteral("Цвяхи будівельні"), 120});
        ds.appendRow({QStringLiteral("Шурупи"), 35});
        e.addDataSet(&ds);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        const Printed out(r);
        for (const char *text : {"Накладна на видачу товару", "Цвяхи будівельні120", "Шурупи35"})
            QVERIFY2(out.holds(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + " in " + out.text));
        // These are the serif bold and mono faces that the resolution table gives for Times New
        // Roman and Courier New.
        QVERIFY2(out.embeds("LiberationSerif-Bold") && out.embeds("LiberationMono"), qPrintable(out.fonts));
    }

    // A GBK file declaring UTF-8 is read as GB18030, and the load says the
    // declaration was wrong.
    void gbkFileDeclaringUtf8IsReadAsGb18030()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("gbk_declared_utf8.fr3")), qPrintable(e.lastError()));
        // Exactly one note is expected. It must name both the encoding mismatch and GB18030, the
        // encoding actually used.
        QCOMPARE(e.loadNotes().size(), 1);
        QVERIFY2(e.loadNotes()[0].contains("声明的编码 UTF-8 与内容不符") && e.loadNotes()[0].contains("GB18030"),
                 qPrintable(e.loadNotes()[0]));
        // The data set name decoded from the GBK bytes must equal this Chinese text. Under a wrong
        // decoding, the MemoryDataSet of the same name below would not match the template.
        QCOMPARE(e.reportTemplate().dataSets, QStringList{QStringLiteral("工资单")});
        MemoryDataSet ds(QStringLiteral("工资单"), {QStringLiteral("姓名"), QStringLiteral("实发")});
        ds.appendRow({QStringLiteral("王小明"), 4321.5});
        e.addDataSet(&ds);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        const Printed out(r);
        for (const char *text : {"员工工资条", "姓名：王小明", "实发：4321.5元"})
            QVERIFY2(out.holds(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + " in " + out.text));
        QVERIFY2(out.embeds("WenQuanYi") && out.embeds("UMing"), qPrintable(out.fonts));
        // Saved, it is UTF-8 and loads without the note.
        const TemplateLoadResult back = readTemplate(writeTemplate(e.reportTemplate()));
        // After writeTemplate and readTemplate, the template loads without notes, so the saved
        // declaration matches its content. The title text survives the round trip unchanged.
        QVERIFY2(back.ok && back.notes.isEmpty(), qPrintable(back.error + back.notes.join('\n')));
        QCOMPARE(back.report.pages[0].bands[0].objects[0].text, QStringLiteral("员工工资条"));
    }

    // Float formats, bracket formats and money in one payslip.
    void formatsPrintTheirValues()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("formats_payslip.fr3")), qPrintable(e.lastError()));
        // The three rows are chosen to reach positive, negative and zero values, one- to
        // three-digit sequence numbers, and both booleans.
        MemoryDataSet ds(QStringLiteral("Folha"), {"Seq", "Nome", "Valor", "Taxa", "Delta", "Data", "Hora", "Pago"});
        ds.appendRow({7, "Ana Souza", 1234.5, 15, 2.35, QDate(2026, 12, 13),
                      QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)), true});
        ds.appendRow({12, "Bruno Lima", -56.78, 7, -0.04, QDate(2026, 3, 5), QTime(17, 30), false});
        ds.appendRow({123, "Carla Dias", 0.0, 100, 0.0, QDate(2026, 1, 20), QTime(23, 59, 59), true});
        e.addDataSet(&ds);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        const PreparedPage &p = r.pages[0];
        // Sequence 7 is zero-padded to "007". Valor -56.78 prints in parentheses and 0.0 prints
        // "-". Taxa 7 gives "07%".
        QCOMPARE(textsOf(p, "DSeq"), (QStringList{"007", "012", "123"}));
        QCOMPARE(textsOf(p, "DValor"), (QStringList{"1,234.50", "(56.78)", "-"}));
        QCOMPARE(textsOf(p, "DTaxa"), (QStringList{"15%", "07%", "100%"}));
        // 2.35 prints "2.4". Both -0.04 and 0.0 print the text "zero".
        QCOMPARE(textsOf(p, "DDelta"), (QStringList{"2.4", "zero", "zero"}));
        QCOMPARE(textsOf(p, "DLiquido"), (QStringList{"1.234,50", "-56,78", "0,00"}));
        QCOMPARE(textsOf(p, "DData"), (QStringList{"13/12/2026", "5/03/2026", "20/01/2026"}));
        QCOMPARE(textsOf(p, "DHora"), (QStringList{"08:05:09", "17:30:00", "23:59:59"}));
        QCOMPARE(textsOf(p, "DPago"), (QStringList{"Sim", "Não", "Sim"}));
        // The total is 1234.5 − 56.78 + 0 = 1177.72, printed with the currency sign and a
        // thousands separator as "¥1,177.72". SCount shows the same amount next to the row count
        // of 3.
        QCOMPARE(textsOf(p, "STotal"), QStringList{"¥1,177.72"});
        QCOMPARE(textsOf(p, "SCount"), QStringList{"合计 3 人，金额 ¥1,177.72"});
        const Printed out(r);
        // With whitespace stripped, the first expected string is the whole first row in column
        // order, so it also checks that the cells are printed left to right.
        for (const char *text : {"007AnaSouza1,234.5015%2.41.234,5013/12/202608:05:09Sim", "(56.78)07%zero-56,78",
                                 "¥1,177.72", "合计3人，金额¥1,177.72"})
            QVERIFY2(out.holds(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + " in " + out.text));
    }

    // The format after an expression in brackets; a '#' ending a name or in
    // quotes is no format, and a parse error quotes all the text it could not read.
    void bracketFormats_data()
    {
        // A format follows a '#' after the expression: a kind letter (n, d or b, in either case)
        // and then the format text. A '#' ending a name such as Page# or TotalPages#, a '#' inside
        // quotes, and a leading '#65' are not formats.
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("expected");
        // "%2,2n" prints a comma as the decimal mark and a dot for thousands, while "%2.2f" prints
        // plain digits with two decimals.
        QTest::newRow("number spec, comma decimal") << "[1234.5 #n%2,2n]"
                                                    << "1.234,50";
        QTest::newRow("number spec") << "[1234.5 #n%2.2f]"
                                     << "1234.50";
        QTest::newRow("float format") << "[7 #n#000]"
                                      << "007";
        QTest::newRow("money") << "[-3 #n%2.2m]"
                               << "¥-3.00";
        QTest::newRow("date") << "[Date #dd/mm/yyyy]"
                              << "13/12/2026";
        QTest::newRow("date with the day's zero") << "[Date #ddd.mm.yy]"
                                                  << "13.12.26";
        // 09:30:00 is the time of the fixed clock from initTestCase.
        QTest::newRow("time") << "[Time #dhh:mm:ss]"
                              << "09:30:00";
        QTest::newRow("boolean") << "[1 > 2 #bNo,Yes] [2 > 1 #bNo,Yes]"
                                 << "No Yes";
        QTest::newRow("upper-case kind") << "[0.5 #N0.00]"
                                         << "0.50";
        QTest::newRow("page number is a name") << "[Page#]/[TotalPages#]"
                                               << "1/1";
        QTest::newRow("hash in quotes") << "['#n' + 'x']"
                                        << "#nx";
        // '#65' is a character code, giving "A", which then concatenates with 'B'.
        QTest::newRow("character code") << "[#65 + 'B']"
                                        << "AB";
        // A string under a number format is printed as it is rather than as an error.
        QTest::newRow("not a number") << "['abc' #n0.00]"
                                      << "abc";
        // After "1", the parser finds surplus text. The message quotes all of "2 3 … 12", not only
        // the first surplus token.
        QTest::newRow("whole offending text") << "[1 2 3 4 5 6 7 8 9 10 11 12]"
                                              << "[错误：多余的字符“2 3 4 5 6 7 8 9 10 11 12”]";
    }

    void bracketFormats()
    {
        QFETCH(QString, memo);
        QFETCH(QString, expected);
        // Builds a one-band, one-memo template in code rather than in XML, so each row tests only
        // the bracket evaluation.
        ReportTemplate t;
        ReportPage page;
        ReportBand band;
        band.kind = BandKind::ReportTitle;
        band.height = 40;
        ReportObject o;
        o.name = QStringLiteral("M");
        // A wide memo keeps each result, including the long error text, in one piece, so textsOf
        // returns a single string.
        o.width = 2000;
        o.height = 40;
        o.text = memo;
        band.objects << o;
        page.paperWidth = 600;
        page.bands << band;
        t.pages << page;
        ReportEngine e;
        e.setTemplate(t);
        const PreparedReport r = e.prepare();
        QCOMPARE(textsOf(r.pages[0], "M"), QStringList{expected});
    }

    // One failing line of a three-line memo: the other two print in the memo's
    // colour, the failing one alone is marked, and the report lists it once.
    void memoKeepsItsGoodLines()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("memo_failing_line.fr3")), qPrintable(e.lastError()));
        MemoryDataSet head(QStringLiteral("主表"), {QStringLiteral("客户名称"), QStringLiteral("地址")});
        head.appendRow({QStringLiteral("华东五金"), QStringLiteral("上海市浦东新区")});
        e.addDataSet(&head);
        const PreparedReport r = e.prepare();
        // The report lists the failure once, and the message names the field that failed to
        // evaluate.
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors[0].contains("电话号码"), qPrintable(r.errors[0]));
        const auto items = itemsOf(r.pages[0], "MemoAddress");
        QCOMPARE(items.size(), 1);
        const PreparedItem &it = *items[0];
        // The memo is not replaced by an error as a whole: its three lines remain, and only the
        // middle one carries the error marker.
        QCOMPARE(it.lines.size(), 3);
        QCOMPARE(it.lines[0], QStringLiteral("客户：华东五金"));
        QVERIFY2(it.lines[1].startsWith(QStringLiteral("电话：[错误：")), qPrintable(it.lines[1]));
        QCOMPARE(it.lines[2], QStringLiteral("地址：上海市浦东新区"));
        // errorLines holds the indexes of the failing lines, here only index 1, and the renderer
        // marks just those.
        QCOMPARE(it.errorLines, QList<int>{1});
        // The item's own colour stays the memo's black, so the red must come from the per-line
        // marking, not from recolouring the item.
        QCOMPARE(it.color, QColor(Qt::black));
        const Printed out(r);
        for (const char *text : {"客户：华东五金", "电话：[错误：", "地址：上海市浦东新区"})
            QVERIFY2(out.holds(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + " in " + out.text));
        // Drawn: red only on the middle line.
        const QImage page = renderPage(r.pages[0], 96);
        auto redIn = [&](int line) {
            int red = 0;
            const QRectF band(it.rect.left(), it.rect.top() + it.gapY + line * it.lineHeight, it.rect.width(),
                              it.lineHeight);
            // Skipping one pixel row at the top and two columns on each side keeps frame lines at
            // the item's edges out of the count.
            for (int y = int(band.top()) + 1; y < int(band.bottom()); ++y)
                for (int x = int(band.left()) + 2; x < int(band.right()) - 2; ++x) {
                    const QColor c = page.pixelColor(x, y);
                    // Only a strong red with low green and blue counts. Black text and its grey
                    // anti-aliased edges stay below the thresholds.
                    red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
                }
            return red;
        };
        QCOMPARE(redIn(0), 0);
        // More than 20 red pixels shows that the marked line really carries coloured text, not a
        // few stray pixels.
        QVERIFY(redIn(1) > 20);
        QCOMPARE(redIn(2), 0);
    }

    // A subreport prints its page's bands inside its rectangle, growing the
    // band that holds it; its page is not printed alone, so the footer counts
    // the two pages there are.
    void subreportPrintsInsideItsBand()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("subreport_invoice.fr3")), qPrintable(e.lastError()));
        QVERIFY2(e.loadNotes().isEmpty(), qPrintable(e.loadNotes().join('\n')));
        MemoryDataSet lines(QStringLiteral("明细"), {QStringLiteral("品名"), QStringLiteral("金额")});
        // Sixty detail rows are more than one page holds, so the list runs onto a second page.
        for (int i = 1; i <= 60; ++i)
            lines.appendRow({QStringLiteral("商品%1").arg(i), 100.0 * i});
        MemoryDataSet terms(QStringLiteral("付款"), {QStringLiteral("方式"), QStringLiteral("比例")});
        terms.appendRow({QStringLiteral("现金"), 30});
        terms.appendRow({QStringLiteral("转账"), 50});
        terms.appendRow({QStringLiteral("承兑"), 20});
        e.addDataSet(&lines);
        e.addDataSet(&terms);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        // Two pages, not three: the subreport's own page prints only inside its rectangle, so the
        // page totals read "1/2" and "2/2".
        QCOMPARE(r.pages.size(), 2);
        QCOMPARE(textsOf(r.pages[0], "MemoPages"), QStringList{"1/2"});
        QCOMPARE(textsOf(r.pages[1], "MemoPages"), QStringList{"2/2"});
        // The subreport sits in the title band, so its bands appear only on the first page.
        QCOMPARE(textsOf(r.pages[1], "TermsHead"), QStringList());

        // The template's 10 mm margins in layout pixels, the origin that the positions below are
        // measured from.
        const double left = 10 * PixelsPerMm, top = 10 * PixelsPerMm;
        const auto head = itemsOf(r.pages[0], "TermsHead");
        QCOMPARE(head.size(), 1);
        // The subreport's bands are placed relative to its rectangle: its heading lands 400 pixels
        // right of the left margin, at the top margin.
        QCOMPARE(head[0]->rect.topLeft(), QPointF(left + 400, top));
        const auto termLines = itemsOf(r.pages[0], "TermsLine");
        QCOMPARE(termLines.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(termLines[i]->rect.top(), top + 20 + 18 * i);
        QCOMPARE(textsOf(r.pages[0], "TermsLine"),
                 (QStringList{"现金：30%（第 1 页）", "转账：50%（第 1 页）", "承兑：20%（第 1 页）"}));
        // The title band grew from 60 to the subreport's 74 pixels.
        const auto rows = itemsOf(r.pages[0], "DItem");
        QVERIFY(!rows.isEmpty());
        // 74 = 20 + 3 × 18, the bottom of the third term line. The first detail row starts there
        // because the band grew to hold the subreport.
        QCOMPARE(rows[0]->rect.top(), top + 74);
        // An object of the grown band keeps its own position inside the band. The growth moves
        // only what follows the band.
        QCOMPARE(itemsOf(r.pages[0], "MemoUnder")[0]->rect.top(), top + 34);

        const Printed out(r);
        // pdfinfo's page count must agree with the two prepared pages.
        const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {out.pdf}));
        QCOMPARE(pages.captured(1), QStringLiteral("2"));
        for (const char *text : {"销售发票", "付款方式", "现金：30%（第1页）", "承兑：20%", "商品60", "1/2", "2/2"})
            QVERIFY2(out.holds(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + " in " + out.text));
    }

    // A subreport naming no page, or its own, prints nothing and loops nowhere.
    void subreportWithoutAPagePrintsNothing()
    {
        // S1 names a page that does not exist, and S2 names its own page P1. P2 and P3 each hold a
        // subreport naming the other.
        const QByteArray xml =
            "<TfrxReport><TfrxReportPage Name=\"P1\"><TfrxReportTitle Name=\"T\" Height=\"30\">"
            "<TfrxSubreport Name=\"S1\" Width=\"100\" Height=\"20\" Page=\"Nowhere\"/>"
            "<TfrxSubreport Name=\"S2\" Width=\"100\" Height=\"20\" Page=\"P1\"/>"
            "<TfrxMemoView Name=\"M\" Width=\"100\" Height=\"20\" Text=\"仍然打印\"/>"
            "</TfrxReportTitle></TfrxReportPage>"
            "<TfrxReportPage Name=\"P2\"><TfrxReportTitle Name=\"T2\" Height=\"30\">"
            "<TfrxSubreport Name=\"S3\" Width=\"100\" Height=\"20\" Page=\"P3\"/></TfrxReportTitle></TfrxReportPage>"
            "<TfrxReportPage Name=\"P3\"><TfrxReportTitle Name=\"T3\" Height=\"30\">"
            "<TfrxSubreport Name=\"S4\" Width=\"100\" Height=\"20\" Page=\"P2\"/>"
            "<TfrxMemoView Name=\"Deep\" Width=\"100\" Height=\"20\" "
            "Text=\"x\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        ReportEngine e;
        QVERIFY2(e.loadFromData(xml), qPrintable(e.lastError()));
        const PreparedReport r = e.prepare();
        // P2 and P3 print each other and so neither alone; the nesting stops.
        QCOMPARE(r.pages.size(), 1);
        // The memo placed after the two empty subreports still prints in its band.
        QCOMPARE(textsOf(r.pages[0], "M"), QStringList{"仍然打印"});
    }
};

// Generates main, which runs the private slots in declaration order, each _data function before
// its test.
QTEST_MAIN(tst_ReportForeignTemplates)
#include "tst_ReportForeignTemplates.moc"

// Templates as users bring them from the common banded designer (our own
// fixtures, written from its file format): bare field references, data sets
// named with blanks or Chinese, bound memos, display formats and separators,
// groups with sums, pictures and system colours. Read back from the PDF and
// the images a user would get.
#include "Clock.h"
#include "ReportExport.h"
#include "ReportFixtures.h"
#include "ReportPainter.h"
#include "TemplateXml.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace report;

namespace {

bool havePoppler() { return !QStandardPaths::findExecutable("pdftotext").isEmpty() && !QStandardPaths::findExecutable("pdfinfo").isEmpty(); }

int pdfPageCount(const QString &pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text layer of one page (from 1) without blanks: pdftotext drops or adds
// blanks between Chinese characters as their spacing suggests.
QString pdfPageText(const QString &pdf, int page)
{
    return run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"}).remove(QRegularExpression("\\s"));
}

bool holds(const QString &text, const QString &expected) { return text.contains(QString(expected).remove(QRegularExpression("\\s"))); }

int darkPixels(const QImage &img, const QRect &area = {})
{
    const QRect r = area.isNull() ? img.rect() : area.intersected(img.rect());
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 160)
                ++dark;
    return dark;
}

QColor colourAt(const QImage &img, QPointF p) { return img.pixelColor(p.toPoint()); }

// Exported to PDF and PNG: the page count pdfinfo reads, and every page's image not blank.
struct Exported {
    QTemporaryDir dir;
    QString pdf;
    QStringList pngs;
    explicit Exported(const PreparedReport &r)
    {
        pdf = dir.filePath("out.pdf");
        QString error;
        if (!exportPdf(r, pdf, &error))
            qWarning("%s", qPrintable(error));
        if (!exportImages(r, dir.filePath("png"), "page", "png", 96, &pngs, &error))
            qWarning("%s", qPrintable(error));
    }
};

void verifyImagesNotBlank(const Exported &out, int pages)
{
    QCOMPARE(out.pngs.size(), pages);
    for (const QString &f : out.pngs) {
        const QImage img(f);
        QVERIFY2(darkPixels(img) > 1500, qPrintable(f));
    }
}

const QStringList noteCustomers = {QStringLiteral("甲 五金"), QStringLiteral("乙 建材"), QStringLiteral("丙 电器")};
const QList<int> noteRows = {10, 20, 25};

// The grouped statement's rows: amounts in cents so the expected sums are exact.
qint64 statementCents(int customer, int row) { return 10000 + 1234 * (row + 1) + 7 * customer; }

QString money(qint64 cents, QChar decimal = '.', QChar thousands = ',')
{
    QString whole = QString::number(cents / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, thousands);
    return whole + decimal + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

MemoryDataSet statementData()
{
    MemoryDataSet ds(QStringLiteral("对账明细"), {QStringLiteral("客户"), QStringLiteral("日期"), QStringLiteral("单号"), QStringLiteral("金额")});
    for (int c = 0; c < noteCustomers.size(); ++c)
        for (int r = 0; r < noteRows[c]; ++r)
            ds.appendRow({noteCustomers[c], QDate(2024, 3, 1).addDays(r), QStringLiteral("DZ%1-%2").arg(c + 1).arg(r + 1, 3, 10, QLatin1Char('0')),
                          double(statementCents(c, r)) / 100});
    return ds;
}

// The order list: 120 rows whose totals are 1 264 and 60 344.32.
MemoryDataSet orderData()
{
    MemoryDataSet ds(QStringLiteral("SQL Orders"), {QStringLiteral("NUMBER"), QStringLiteral("CUSTOMER"), QStringLiteral("ISSUED"), QStringLiteral("QTY"), QStringLiteral("VALUE")});
    for (int i = 1; i <= 120; ++i)
        ds.appendRow({QStringLiteral("PO-%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Customer %1").arg((i - 1) % 9 + 1),
                      QDate(2024, 2, 1).addDays(i % 28), i <= 64 ? 11 : 10, i < 120 ? 502.86 : 503.98});
    return ds;
}

}  // namespace

class tst_ReportRealTemplates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); }); }
    void cleanupTestCase() { setClock({}); }

    // Bare [主表."单据编号"] references, bound memos (one with no text at all),
    // the three number format styles, an unknown function, a script that is
    // not run, page numbers and the clock.
    void deliveryNoteWithBareReferences()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("bare_references_note.fr3")), qPrintable(e.lastError()));
        QCOMPARE(e.loadNotes().size(), 1);
        QVERIFY2(e.loadNotes()[0].contains("脚本不会执行") && e.loadNotes()[0].contains("1 个事件"), qPrintable(e.loadNotes()[0]));
        MemoryDataSet head(QStringLiteral("主表"), {QStringLiteral("单据编号"), QStringLiteral("客户名称"), QStringLiteral("业务日期"), QStringLiteral("地址")});
        head.appendRow({QStringLiteral("SH2024-0315"), QStringLiteral("华东五金 (上海)"), QDate(2024, 3, 15), QStringLiteral("上海市浦东新区")});
        MemoryDataSet lines(QStringLiteral("从表"), {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")});
        lines.appendRow({QStringLiteral("螺丝 M8"), 100, 0.35, 35.0});
        lines.appendRow({QStringLiteral("垫片"), 2500, 0.04, 100.0});
        lines.appendRow({QStringLiteral("扳手"), 2, 1234.5, 2469.0});
        e.addDataSet(&head);
        e.addDataSet(&lines);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.pages.size(), 1);
        const PreparedPage &p = r.pages[0];
        QCOMPARE(textsOf(p, "MemoTitle"), QStringList{"栖桐商贸 送货单"});
        QCOMPARE(textsOf(p, "MemoCustomer"), QStringList{"客户：华东五金 (上海)"});
        QCOMPARE(textsOf(p, "MemoNumber"), QStringList{"单据编号：SH2024-0315"});
        QCOMPARE(textsOf(p, "MemoAddress"), QStringList{"上海市浦东新区"});
        QCOMPARE(textsOf(p, "MemoDate"), QStringList{"2024-03-15"});
        QCOMPARE(textsOf(p, "DLine"), (QStringList{"1", "2", "3"}));
        QCOMPARE(textsOf(p, "DName"), (QStringList{"螺丝 M8", "垫片", "扳手"}));  // Memo.UTF8 written byte by byte
        QCOMPARE(textsOf(p, "DQty"), (QStringList{"100", "2500", "2"}));           // %g
        QCOMPARE(textsOf(p, "DPrice"), (QStringList{"0.35", "0.04", "1,234.50"})); // %2.2n
        QCOMPARE(textsOf(p, "DAmount"), (QStringList{"35.00", "100.00", "2,469.00"}));  // ###,##0.00
        QCOMPARE(textsOf(p, "FTotal"), QStringList{"合计：2,604.00"});
        QCOMPARE(textsOf(p, "FUpper"), QStringList{"大写：0"});                      // unknown function
        QCOMPARE(textsOf(p, "MemoNote"), QStringList{"备注：货物当面点清\n送货人：\n签收人："});  // the script's text is not set
        // Three lines do not fit the memo's 37.8 px: the stretched summary grows with it.
        const PreparedItem *note = itemsOf(p, "MemoNote").first();
        QCOMPARE(note->lines.size(), 3);
        QVERIFY(note->rect.height() > 37.8 && note->rect.height() >= 3 * note->lineHeight);
        QCOMPARE(textsOf(p, "SysPage"), QStringList{"第 1 页 / 共 1 页"});
        QCOMPARE(textsOf(p, "MemoPrinted"), QStringList{"打印：2024-05-06 07:08:09"});
        QCOMPARE(itemsOf(p, "H1").first()->fill, QColor(240, 240, 240));  // clBtnFace as a negative number
        QCOMPARE(itemsOf(p, "MemoTitle").first()->color, QColor(Qt::black));  // clWindowText

        if (!havePoppler())
            QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");
        Exported out(r);
        QCOMPARE(pdfPageCount(out.pdf), 1);
        const QString text = pdfPageText(out.pdf, 1);
        for (const char *expected : {"栖桐商贸 送货单", "客户：华东五金 (上海)", "单据编号：SH2024-0315", "2024-03-15", "螺丝 M8",
                                     "1,234.50", "2,469.00", "合计：2,604.00", "大写：0", "签收人：", "第 1 页 / 共 1 页"})
            QVERIFY2(holds(text, QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " not in:\n" + text));
        verifyImagesNotBlank(out, 1);
    }

    // A group per customer with its count and sum, a child band after each
    // group footer, a summary; KeepTogether moves the group that would be cut
    // by the page end to the next page whole.
    void groupedStatementWithSumsPerGroup()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("grouped_statement.fr3")), qPrintable(e.lastError()));
        QVERIFY(e.loadNotes().isEmpty());
        const MemoryDataSet ds = statementData();
        e.addDataSet(&ds);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.pages.size(), 2);

        QStringList totals, counts;
        qint64 all = 0;
        for (int c = 0; c < noteCustomers.size(); ++c) {
            qint64 sum = 0;
            for (int row = 0; row < noteRows[c]; ++row)
                sum += statementCents(c, row);
            all += sum;
            totals << "小计：" + money(sum);
            counts << QStringLiteral("%1 笔").arg(noteRows[c]);
        }
        const QStringList onPage1 = textsOf(r.pages[0], "GTotal"), onPage2 = textsOf(r.pages[1], "GTotal");
        QCOMPARE(onPage1 + onPage2, totals);
        QCOMPARE(textsOf(r.pages[0], "GCount") + textsOf(r.pages[1], "GCount"), counts);
        QCOMPARE(textsOf(r.pages[1], "STotal"), QStringList{"总计：" + money(all)});
        QCOMPARE(textsOf(r.pages[1], "SCount"), QStringList{"共 55 笔"});
        // The third customer's header and all its rows are on page 2.
        QCOMPARE(textsOf(r.pages[0], "GCustomer"), (QStringList{"客户：甲 五金", "客户：乙 建材"}));
        QCOMPARE(textsOf(r.pages[1], "GCustomer"), QStringList{"客户：丙 电器"});
        QCOMPARE(textsOf(r.pages[1], "DNumber").size(), 25);
        QCOMPARE(textsOf(r.pages[0], "DDate").first(), QStringLiteral("03/01/2024"));
        QCOMPARE(itemsOf(r.pages[0], "GSeparator").size() + itemsOf(r.pages[1], "GSeparator").size(), 3);
        QCOMPARE(textsOf(r.pages[1], "PageNo"), QStringList{"2/2"});
        // handed over page by page, the group kept together moves as it does here
        compareHandedWithKept(e);

        if (havePoppler()) {
            Exported out(r);
            QCOMPARE(pdfPageCount(out.pdf), 2);
            const QString p1 = pdfPageText(out.pdf, 1), p2 = pdfPageText(out.pdf, 2);
            QVERIFY2(holds(p1, totals[0]) && holds(p1, totals[1]) && holds(p1, "1/2"), qPrintable(p1));
            QVERIFY2(holds(p2, totals[2]) && holds(p2, "总计：" + money(all)) && holds(p2, "2/2"), qPrintable(p2));
            QVERIFY2(holds(p2, "客户：丙 电器") && !holds(p1, "丙 电器"), qPrintable(p1));
            verifyImagesNotBlank(out, 2);
        }

        // Without KeepTogether the third group starts on page 1.
        ReportTemplate loose = e.reportTemplate();
        loose.pages[0].bands[2].keepTogether = false;
        e.setTemplate(loose);
        const PreparedReport cut = e.prepare();
        QCOMPARE(textsOf(cut.pages[0], "GCustomer").size(), 3);
        QCOMPARE(textsOf(cut.pages[0], "GTotal") + textsOf(cut.pages[1], "GTotal"), totals);
        // With StartNewPage every customer has a page of its own.
        ReportTemplate paged = e.reportTemplate();
        paged.pages[0].bands[2].startNewPage = true;
        e.setTemplate(paged);
        const PreparedReport own = e.prepare();
        QCOMPARE(own.pages.size(), 3);
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(textsOf(own.pages[c], "GCustomer"), QStringList{"客户：" + noteCustomers[c]});
            QCOMPARE(textsOf(own.pages[c], "GTotal"), QStringList{totals[c]});
        }
    }

    // A landscape list over a data set named with a blank, referenced without
    // angle brackets; decimal comma and point separators; page numbers.
    void landscapeListWithABlankInTheDataSetName()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("landscape_order_list.fr3")), qPrintable(e.lastError()));
        const MemoryDataSet ds = orderData();
        e.addDataSet(&ds);
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        // 718 px of paper height between the margins: header 56.7, column header
        // 22.7 and footer 22.7 leave 616 px, 32 rows of 18.9 px.
        QCOMPARE(r.pages.size(), 4);
        QVERIFY(r.pages[0].landscape);
        QStringList numbers;
        for (int pg = 0; pg < 4; ++pg) {
            const QStringList rows = textsOf(r.pages[pg], "DNumber");
            QCOMPARE(rows.size(), pg < 3 ? 32 : 24);
            numbers += rows;
            QCOMPARE(textsOf(r.pages[pg], "SysPages"), QStringList{QStringLiteral("%1 / 4").arg(pg + 1)});
            QCOMPARE(textsOf(r.pages[pg], "MemoPrinted"), QStringList{"Printed 2024-05-06 07:08:09"});
        }
        QCOMPARE(numbers.size(), 120);
        QCOMPARE(numbers.first(), QStringLiteral("PO-0001"));
        QCOMPARE(numbers.last(), QStringLiteral("PO-0120"));
        QCOMPARE(textsOf(r.pages[0], "DValue").first(), QStringLiteral("502,86"));
        QCOMPARE(textsOf(r.pages[0], "DIssued").first(), QStringLiteral("2024-02-02"));
        QCOMPARE(textsOf(r.pages[3], "FQty"), QStringList{"1,264.00"});
        QCOMPARE(textsOf(r.pages[3], "FValue"), QStringList{"60.344,32"});

        if (!havePoppler())
            QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");
        Exported out(r);
        QCOMPARE(pdfPageCount(out.pdf), 4);
        const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(run("pdfinfo", {out.pdf}));
        QVERIFY(size.hasMatch());
        QVERIFY2(qAbs(size.captured(1).toDouble() - 842) < 1 && qAbs(size.captured(2).toDouble() - 595) < 1, qPrintable(size.captured(0)));
        for (int pg = 1; pg <= 4; ++pg)
            QVERIFY(holds(pdfPageText(out.pdf, pg), QStringLiteral("%1 / 4").arg(pg)));
        const QString last = pdfPageText(out.pdf, 4);
        QVERIFY2(holds(last, "1,264.00") && holds(last, "60.344,32") && holds(last, "PO-0120"), qPrintable(last));
        verifyImagesNotBlank(out, 4);
    }

    // Pictures stored as PNG and as a bitmap, shapes, fills and frames in
    // system colours, BGR integers and names, drawn where the layout put them.
    void pictureShapesAndSystemColours()
    {
        ReportEngine e;
        QVERIFY2(e.loadFromFile(fixture("picture_system_colours.fr3")), qPrintable(e.lastError()));
        QVERIFY2(e.loadNotes().isEmpty(), qPrintable(e.loadNotes().join('\n')));
        const PreparedReport r = e.prepare();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.pages.size(), 1);
        const PreparedPage &p = r.pages[0];
        QCOMPARE(textsOf(p, "SysDate"), QStringList{"2024-05-06"});
        const QImage img = renderPage(p, 96);
        QVERIFY(darkPixels(img) > 1500);
        auto centre = [&](const char *name) { return itemsOf(p, name).first()->rect.center(); };
        const QRectF logo = itemsOf(p, "PictureLogo").first()->rect;
        QCOMPARE(colourAt(img, logo.center() - QPointF(logo.width() / 4, 0)), QColor(255, 0, 0));
        QCOMPARE(colourAt(img, logo.center() + QPointF(logo.width() / 4, 0)), QColor(0, 0, 255));
        QCOMPARE(colourAt(img, centre("PictureBitmap")), QColor(0, 160, 0));
        QCOMPARE(colourAt(img, centre("ShapeFace")), QColor(240, 240, 240));     // clBtnFace
        QCOMPARE(colourAt(img, centre("ShapeEllipse")), QColor(255, 0, 0));      // 255 is red in BGR
        QCOMPARE(colourAt(img, centre("ShapeRound")), QColor(0, 0, 255));        // $00FF0000 is blue
        QCOMPARE(colourAt(img, centre("ShapeDiamond")), QColor(255, 255, 0));    // clYellow
        QCOMPARE(colourAt(img, centre("ShapeTriangle") + QPointF(0, 15)), QColor(0, 128, 0));
        QCOMPARE(colourAt(img, centre("ShapeDiagonal")), QColor(0, 120, 215));  // clHighlight line through the centre
        QCOMPARE(colourAt(img, itemsOf(p, "MemoInfo").first()->rect.topLeft() + QPointF(4, 4)), QColor(255, 255, 225));  // clInfoBk
        QCOMPARE(itemsOf(p, "MemoInfo").first()->frameColor, QColor(0, 0, 255));
        QCOMPARE(colourAt(img, itemsOf(p, "MemoSelected").first()->rect.topLeft() + QPointF(4, 4)), QColor(0, 120, 215));
        QCOMPARE(itemsOf(p, "MemoSelected").first()->color, QColor(255, 255, 255));  // clHighlightText
        if (havePoppler()) {
            Exported out(r);
            QCOMPARE(pdfPageCount(out.pdf), 1);
            QVERIFY(holds(pdfPageText(out.pdf, 1), "系统颜色"));
        }
    }

    // An error shown in a memo keeps to the memo's rectangle whatever its size,
    // wrapping and font, and the report lists each failing memo once.
    void errorTextStaysInsideItsMemo()
    {
        ReportEngine e;
        QVERIFY(e.loadFromData(
            "<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">"
            "<TfrxMasterData Name=\"M\" Top=\"0\" Height=\"30\" RowCount=\"20\">"
            "<TfrxMemoView Name=\"Wide\" Left=\"0\" Width=\"150\" Height=\"20\" Font.Height=\"-13\" Text=\"[SQL Missing.&quot;NUMERO&quot;]\"/>"
            "<TfrxMemoView Name=\"NoWrap\" Left=\"200\" Width=\"60\" Height=\"20\" WordWrap=\"False\" Font.Height=\"-16\" Text=\"[SQL Missing.&quot;VALOR&quot;]\"/>"
            "<TfrxMemoView Name=\"Tiny\" Left=\"300\" Width=\"30\" Height=\"9\" Font.Height=\"-13\" Text=\"[1 +]\"/>"
            "<TfrxMemoView Name=\"Bound\" Left=\"400\" Width=\"80\" Height=\"20\" DataSetName=\"无此表\" DataField=\"x\" Text=\"\"/>"
            "</TfrxMasterData></TfrxReportPage></TfrxReport>"));
        const PreparedReport r = e.prepare();
        QCOMPARE(r.errors.size(), 4);  // 20 rows, each error once
        QVERIFY2(r.errors.join('\n').contains("SQL Missing"), qPrintable(r.errors.join('\n')));
        for (const PreparedItem &it : r.pages[0].items) {
            QVERIFY2(it.text.contains("错误"), qPrintable(it.name + ": " + it.text));
            const QFontMetricsF fm(it.font);
            QVERIFY2(it.lines.size() * it.lineHeight <= it.rect.height() - 2 * it.gapY + 1e-6,
                     qPrintable(QStringLiteral("%1: %2 lines of %3 in %4").arg(it.name).arg(it.lines.size()).arg(it.lineHeight).arg(it.rect.height())));
            for (const QString &line : it.lines)
                QVERIFY2(fm.horizontalAdvance(line) <= it.rect.width() - 2 * it.gapX + 1e-6, qPrintable(it.name + ": " + line));
            QVERIFY(it.name == "Tiny" || !it.lines.isEmpty());
        }
        // Nothing is drawn between the memos.
        const QImage img = renderPage(r.pages[0], 96);
        const double top = itemsOf(r.pages[0], "Wide").first()->rect.top();
        const double left = 10 * PixelsPerMm;
        QCOMPARE(darkPixels(img, QRectF(left + 152, top, 46, 300).toRect()), 0);
        QCOMPARE(darkPixels(img, QRectF(left + 262, top, 36, 300).toRect()), 0);
    }
};

QTEST_MAIN(tst_ReportRealTemplates)
#include "tst_ReportRealTemplates.moc"

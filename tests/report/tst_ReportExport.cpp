// Exports read back with the tools a user would open them with.
#include "PdfFonts.h"
#include "ReportExport.h"
#include "ReportFonts.h"
#include "ReportFixtures.h"
#include "ReportPainter.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace report;

namespace {

PreparedReport deliveryNote(int lines = 3)
{
    ReportEngine e;
    if (!e.loadFromFile(fixture(QStringLiteral("delivery_note.fr3"))))
        return {};
    // The row count decides pagination: with 3 lines the note fits on one page, which
    // pngPageIsDrawn relies on when it expects a single image, while 40 lines make the tests below
    // check for more than one page.
    DeliveryNoteData data(lines, 10);
    data.addTo(e);
    return e.prepare();
}

// One page with one line of text in Noto Sans CJK SC, the face that draws
// what a template's own face lacks.
PreparedReport oneText(const QString &text, bool bold)
{
    // The page is built by hand rather than laid out from a template, so the exporter gets exactly
    // one text item holding one line that equals the input.
    ReportObject o;
    o.fontName = QStringLiteral("Noto Sans CJK SC");
    o.fontSize = 14;
    o.bold = bold;
    PreparedItem it;
    it.kind = PreparedItem::Text;
    it.rect = QRectF(20, 20, 600, 40);
    it.text = text;
    it.lines = QStringList{text};
    // The font comes from reportFont, the same mapping the layout uses, so
    // pdfFontLooksLikeTheScreenFont compares the PDF face with the face the screen would get for
    // this object.
    it.font = reportFont(o);
    it.lineHeight = 24;
    PreparedPage page;
    page.sizeMm = QSizeF(210, 100);
    // The pixel size is derived from the millimetre size: 210 × 100 mm times PixelsPerMm.
    page.size = page.sizeMm * PixelsPerMm;
    page.items << it;
    PreparedReport r;
    r.pages << page;
    return r;
}

// Draws the text in black on a white 400 × 60 image with its baseline at y = 40, so two fonts can
// be compared pixel by pixel; anything wider than 400 px is cut off and takes no part in the
// comparison.
QImage drawn(const QString &text, const QFont &font)
{
    QImage img(400, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(4, 40), text);
    return img;
}

}  // namespace

class tst_ReportExport : public QObject {
    Q_OBJECT
private slots:
    void pdfHoldsSelectableChineseText()
    {
        // Without poppler-utils the test is skipped, not failed, since the PDF can then not be
        // read back.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("note.pdf");
        QString error;
        QVERIFY2(exportPdf(deliveryNote(), pdf, &error), qPrintable(error));
        // With -layout, text that shares a row on the page comes out on one line, so a label and
        // its value, as in 单据编号：SH001, can be matched as one string.
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        for (const char *expected : {"栖桐商贸送货单", "单据编号：SH001", "螺丝3", "37.50", "合计：75.00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " not in:\n" + text));
        // Noto Sans CJK draws 页 and the radical U+2EDA with one glyph; the text
        // layer must still hold 页.
        QVERIFY2(text.contains(QStringLiteral("第1页/共1页")), qPrintable(text));
        // 宋体 is drawn with a Song face.
        const QString fonts = run("pdffonts", {pdf});
        // pdffonts lists the fonts by name; a Song face must be among them.
        QVERIFY2(fonts.contains("UMing"), qPrintable(fonts));
        // pdffonts prints two header lines, the column titles and a rule, before one line per
        // font; mid(2) skips them, and any font line without " yes " fails with that line in the
        // message.
        for (const QString &line : fonts.split('\n').mid(2))
            if (!line.trimmed().isEmpty())
                QVERIFY2(line.contains(" yes "), qPrintable("font not embedded: " + line));
    }

    // Characters whose glyph Noto Sans CJK shares with a radical or another
    // look-alike of a lower code point copy out of the PDF as drawn.
    void pdfTextIsTheDrawnCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        const char *simplified[] = {"页", "门", "长", "见", "车", "马", "鱼", "鸟", "风", "飞", "贝", "齐", "龟", "钅", "讠"};
        for (const char *c : simplified)
            QTest::newRow(c) << QString::fromUtf8(c) << false;
        QTest::newRow("Kangxi radical look-alikes") << QStringLiteral("一人口日月木水火金大小十工土") << false;
        QTest::newRow("traditional look-alikes") << QStringLiteral("門長見車馬魚鳥風飛貝齊龜頁") << false;
        QTest::newRow("ideographs with compatibility twins") << QStringLiteral("不來年料理量路") << false;
        QTest::newRow("page numbers") << QStringLiteral("第1页/共2页") << false;
        QTest::newRow("bold") << QStringLiteral("送货单 第1页 门市 长城 车马") << true;
        QTest::newRow("radicals drawn as radicals") << QStringLiteral("⻚⼀⻔⼈") << false;
        QTest::newRow("radical next to its ideograph") << QStringLiteral("⻚页⼀一") << false;
        QTest::newRow("three code points, one glyph") << QStringLiteral("老⽼") << false;
        QTest::newRow("punctuation") << QStringLiteral("A•B／C～D") << false;
        QTest::newRow("hyphen and dash") << QStringLiteral("M8-20 5–10") << false;
    }

    void pdfTextIsTheDrawnCharacter()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("t.pdf");
        QString error;
        QVERIFY2(exportPdf(oneText(text, bold), pdf, &error), qPrintable(error));
        // Without -layout and after trimming, the single line must equal the input exactly, so a
        // radical read back in place of an ideograph, or the reverse, fails the QCOMPARE.
        const QString out = run("pdftotext", {pdf, "-"}).trimmed();
        QCOMPARE(out, text);
        const QString fonts = run("pdffonts", {pdf});
        QVERIFY2(fonts.contains("NotoSansCJK"), qPrintable(fonts));
        for (const QString &line : fonts.split('\n').mid(2))
            if (!line.trimmed().isEmpty())
                QVERIFY2(line.contains(" yes "), qPrintable("font not embedded: " + line));
    }

    // The PDF font draws the same glyphs with the same advances as the font of
    // the screen and the images.
    void pdfFontLooksLikeTheScreenFont_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::newRow("regular") << QStringLiteral("第1页 门长见 一人口 ⻚⼀ M8-20 合计：75.00") << false;
        QTest::newRow("bold") << QStringLiteral("栖桐商贸送货单 页门 ⼀ A-1") << true;
    }

    void pdfFontLooksLikeTheScreenFont()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        const QFont screen = oneText(text, bold).pages[0].items[0].font;
        const QFont pdf = pdfTextFont(screen);
        // pdfTextFont must return two families, and the last of them, the fallback, must be the
        // screen font's family.
        QVERIFY2(pdf.families().size() == 2 && pdf.families().last() == screen.family(), qPrintable(pdf.families().join(',')));
        // Equal advances mean text set in the PDF takes the same width as on screen and in images.
        QCOMPARE(QFontMetricsF(pdf).horizontalAdvance(text), QFontMetricsF(screen).horizontalAdvance(text));
        const QImage a = drawn(text, screen), b = drawn(text, pdf);
        // The text must draw visible pixels, otherwise two blank images would pass the equality
        // below without comparing any glyph.
        QVERIFY(a != drawn(QString(), screen));
        // QImage equality compares pixels, so every glyph must be drawn identically in both fonts.
        QVERIFY(a == b);
    }

    void pdfKeepsEveryPage()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        PreparedReport r = deliveryNote(40);
        // The checks below read the last page, which only proves something when there is more than
        // one page.
        QVERIFY(r.pages.size() > 1);
        QTemporaryDir dir;
        QVERIFY(exportPdf(r, dir.filePath("many.pdf")));
        // Giving -f and -l the same page number extracts only the last page, so the footer checks
        // see that page alone.
        const QString last = run("pdftotext", {"-f", QString::number(r.pages.size()), "-l", QString::number(r.pages.size()), dir.filePath("many.pdf"), "-"});
        // The footer has the form 第N页/共N页; "/共N" checks the total, "第N" that the last page is
        // numbered N.
        QVERIFY2(last.contains(QStringLiteral("/共%1").arg(r.pages.size())), qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("第%1").arg(r.pages.size())));
    }

    // A PDF written page by page and given up part way (a cancelled print) leaves the
    // old file as it was and nothing beside it; finished, it holds every page.
    void pdfStreamGivenUpLeavesTheOldFile()
    {
        const PreparedReport r = deliveryNote(40);
        QVERIFY(r.pages.size() > 1);
        QTemporaryDir dir;
        const QString path = dir.filePath("statement.pdf");
        QFile old(path);
        // The file written here stands for an earlier export that the stream must leave untouched.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old file");
        old.close();
        {
            // The stream is destroyed at the end of this block without finish(), which is the case
            // of an export given up part way.
            PdfStream pdf(path);
            QVERIFY(pdf.add(r.pages[0]));
        }
        // QDir::Hidden is included so that a leftover temporary dot-file would also show up in the
        // listing.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"statement.pdf"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old file"));
        old.close();
        // A second stream on the same path writes every page and finishes, and must replace the
        // old file.
        PdfStream pdf(path);
        for (const PreparedPage &page : r.pages)
            QVERIFY(pdf.add(page));
        QString error;
        QVERIFY2(pdf.finish(&error), qPrintable(error));
        // pdfinfo is only needed to count pages; the write itself has been checked above by then.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        QVERIFY(
            run("pdfinfo", {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(r.pages.size()))));
    }

    void pngPageIsDrawn()
    {
        QTemporaryDir dir;
        QStringList files;
        QString error;
        // A one-page report at 96 dpi yields one file, and its path is returned through the files
        // list.
        QVERIFY2(exportImages(deliveryNote(), dir.path(), "note", "png", 96, &files, &error), qPrintable(error));
        QCOMPARE(files.size(), 1);
        QImage img(files.first());
        // The expected size is the template page, 241 × 140 mm, converted with PixelsPerMm and
        // rounded.
        QCOMPARE(img.size(), QSize(qRound(241 * PixelsPerMm), qRound(140 * PixelsPerMm)));
        // Frame lines of the grid and the glyphs leave dark pixels in the table area.
        int dark = 0;
        // Counts every pixel darker than mid-grey over the whole image.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++dark;
        QVERIFY2(dark > 2000, qPrintable(QString::number(dark)));
        // The first line's frame is drawn where the layout put it.
        const PreparedItem *cell = itemsOf(deliveryNote().pages[0], "DName").first();
        // The sample point lies 30 px right of the cell's left edge, on its top edge, where the
        // cell's upper frame line is drawn.
        QVERIFY(qGray(img.pixel(int(cell->rect.left() + 30), qRound(cell->rect.top()))) < 128);
    }

    void xlsxCellsReadBackWithLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: cannot read the .xlsx back");
        QTemporaryDir dir;
        const QString xlsx = dir.filePath("note.xlsx");
        QString error;
        QVERIFY2(exportXlsx(deliveryNote(), xlsx, &error), qPrintable(error));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // A user installation inside the temporary directory keeps the conversion away from the
        // user's own LibreOffice profile; the CSV is written next to the .xlsx as note.csv.
        p.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("lo"), "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.path(), xlsx});
        // The 180000 ms limit is three minutes, time for a cold start of a headless LibreOffice.
        QVERIFY(p.waitForFinished(180000));
        QFile csv(dir.filePath("note.csv"));
        // If the CSV is missing, the message shows what soffice wrote to standard error.
        QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(p.readAllStandardError())));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split('\n');
        // Returns the fields of the first row that contains the needle, or an empty list when no
        // row does.
        auto rowWith = [&](const QString &needle) {
            for (const QString &r : rows)
                if (r.contains(needle))
                    return r.split(',');
            return QStringList();
        };
        const QStringList header = rowWith(QStringLiteral("商品名称"));
        QVERIFY2(header.contains(QStringLiteral("数量")), qPrintable(rows.join('\n')));
        const QStringList line2 = rowWith(QStringLiteral("螺丝2"));
        // The same columns as the header: name under 商品名称, quantity under 数量.
        QCOMPARE(line2.indexOf(QStringLiteral("螺丝2")), header.indexOf(QStringLiteral("商品名称")));
        // QStringList::value returns an empty string for an index out of range, so a missing
        // column fails the comparison instead of crashing.
        QCOMPARE(line2.value(header.indexOf(QStringLiteral("数量"))), QStringLiteral("2"));
        QVERIFY(rows.join('\n').contains(QStringLiteral("合计：75.00")));
    }

    void htmlAndRtfHoldTheTexts()
    {
        PreparedReport r = deliveryNote(40);
        QTemporaryDir dir;
        QVERIFY(exportHtml(r, dir.filePath("n.html")));
        QFile h(dir.filePath("n.html"));
        QVERIFY(h.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(h.readAll());
        QVERIFY(html.contains(QStringLiteral("单据编号：SH001")));
        // Each prepared page must become exactly one element with class "page".
        QCOMPARE(html.count("class=\"page\""), r.pages.size());

        QVERIFY(exportRtf(r, dir.filePath("n.rtf")));
        QFile f(dir.filePath("n.rtf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        // \page separates pages, so n pages need n − 1 breaks, 0 for a single page.
        QCOMPARE(int(rtf.count("\\page\n")), int(r.pages.size()) - 1);
        // 螺 = U+87BA = 34746 -> signed 16 bit -30790
        QVERIFY(rtf.contains("\\u-30790?"));
    }

    void unwritablePathsFailWithTheirName_data()
    {
        QTest::addColumn<QString>("format");
        for (const char *f : {"pdf", "html", "rtf", "xlsx", "png"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void unwritablePathsFailWithTheirName()
    {
        QFETCH(QString, format);
        const PreparedReport r = deliveryNote();
        // The directory does not exist, so the file cannot be opened and each exporter must fail.
        const QString path = "/nonexistent-dir/out." + format;
        QString error;
        bool ok = true;
        if (format == "pdf") ok = exportPdf(r, path, &error);
        else if (format == "html") ok = exportHtml(r, path, &error);
        else if (format == "rtf") ok = exportRtf(r, path, &error);
        else if (format == "xlsx") ok = exportXlsx(r, path, &error);
        else ok = exportImages(r, "/proc/forbidden", "x", format, 96, nullptr, &error);
        QVERIFY(!ok);
        QVERIFY2(error.contains(format == "png" ? QStringLiteral("/proc/forbidden") : path), qPrintable(error));
    }
};

QTEST_MAIN(tst_ReportExport)
#include "tst_ReportExport.moc"

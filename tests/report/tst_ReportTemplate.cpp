// Loading and saving template files.
#include "ReportFixtures.h"
#include "TemplateXml.h"

#include <QStringEncoder>

using namespace report;

// Qt Test case: each private slot runs as one test, and a slot ending in _data fills the table of
// rows that QTest passes, through QFETCH, to the slot of the same name without the suffix.
class tst_ReportTemplate : public QObject {
    Q_OBJECT
private slots:
    // Reads the fixture from disk and checks the parsed model: the data-set names in the order
    // listed here, one page with its paper size, seven bands, the title memo's font and alignment,
    // and a detail memo's number format, frame and alignment.
    void loadsDesignerTemplate()
    {
        TemplateLoadResult r = readTemplateFile(fixture(QStringLiteral("delivery_note.fr3")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.report.dataSets, (QStringList{"主表", "从表", "空行", "系统设置"}));
        QCOMPARE(r.report.pages.size(), 1);
        const ReportPage &p = r.report.pages.first();
        QCOMPARE(p.paperWidth, 241.0);
        QCOMPARE(p.paperHeight, 140.0);
        QCOMPARE(p.bands.size(), 7);
        const ReportBand &title = p.bands[0];
        QCOMPARE(title.kind, BandKind::ReportTitle);
        QCOMPARE(title.height, 34.01577);  // written with a decimal comma
        const ReportObject &m = title.objects.first();
        QCOMPARE(m.text, QStringLiteral("[系统设置.\"公司名称\"]送货单"));
        QCOMPARE(m.fontName, QStringLiteral("宋体"));
        QCOMPARE(m.fontSize, 15.75);  // 21 pixels
        QVERIFY(m.bold);
        QCOMPARE(m.hAlign, Qt::AlignHCenter);
        QCOMPARE(m.vAlign, Qt::AlignVCenter);
        const ReportBand &detail = p.bands[3];
        QCOMPARE(detail.kind, BandKind::DetailData);
        QCOMPARE(detail.dataSet, QStringLiteral("从表"));
        const ReportObject &price = detail.objects[3];
        QCOMPARE(price.displayKind, DisplayKind::Numeric);
        QCOMPARE(price.displayFormat, QStringLiteral("%2.2f"));
        // frameLines holds a set of frame flags as an int, so the enum value is cast before
        // comparing.
        QCOMPARE(price.frameLines, int(FrameAll));
        QCOMPARE(price.hAlign, Qt::AlignRight);
        // An empty notes list means nothing in this fixture was skipped or reported as
        // unsupported.
        QVERIFY(r.notes.isEmpty());
    }

    // Adds a picture object, a fill colour and a variable to a loaded template, writes it to bytes
    // and reads those back with no file in between. Fields are compared one by one; heights, font
    // sizes and left positions are allowed a difference of 1e-4 or 1e-3, so small rounding in the
    // written numbers does not fail the test.
    void savedTemplateReadsBackTheSame()
    {
        TemplateLoadResult a = readTemplateFile(fixture(QStringLiteral("delivery_note.fr3")));
        QVERIFY(a.ok);
        ReportObject pic;
        pic.kind = ObjectKind::Picture;
        pic.name = QStringLiteral("Logo");
        pic.width = pic.height = 20;
        // A 4×4 red image is encoded as PNG into the object's picture bytes through a QBuffer; the
        // end of the test decodes those bytes and samples pixel (1, 1).
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer buf(&pic.picture);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // Appended after the band's existing objects, so after the round trip the picture is
        // looked up as the title band's last object.
        a.report.pages[0].bands[0].objects << pic;
        // Gives the first title object a fill, so the fill comparison in the loop below covers a
        // colour other than the default.
        a.report.pages[0].bands[0].objects[0].fill = QColor(10, 20, 30);
        a.report.variables << ReportVariable{QStringLiteral("标题"), QStringLiteral("'月结'")};

        TemplateLoadResult b = readTemplate(writeTemplate(a.report));
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(b.report.dataSets, a.report.dataSets);
        QCOMPARE(b.report.variables.size(), 1);
        QCOMPARE(b.report.variables[0].expression, QStringLiteral("'月结'"));
        const ReportPage &pa = a.report.pages[0], &pb = b.report.pages[0];
        QCOMPARE(pb.bands.size(), pa.bands.size());
        for (int i = 0; i < pa.bands.size(); ++i) {
            QCOMPARE(pb.bands[i].kind, pa.bands[i].kind);
            QCOMPARE(pb.bands[i].name, pa.bands[i].name);
            QCOMPARE(pb.bands[i].dataSet, pa.bands[i].dataSet);
            QVERIFY(qAbs(pb.bands[i].height - pa.bands[i].height) < 1e-4);
            QCOMPARE(pb.bands[i].objects.size(), pa.bands[i].objects.size());
            for (int j = 0; j < pa.bands[i].objects.size(); ++j) {
                const ReportObject &x = pa.bands[i].objects[j], &y = pb.bands[i].objects[j];
                QCOMPARE(y.text, x.text);
                QCOMPARE(y.displayFormat, x.displayFormat);
                QCOMPARE(y.frameLines, x.frameLines);
                QCOMPARE(y.bold, x.bold);
                QCOMPARE(y.hAlign, x.hAlign);
                QVERIFY(qAbs(y.fontSize - x.fontSize) < 1e-3);
                QVERIFY(qAbs(y.left - x.left) < 1e-4);
                QCOMPARE(y.fill, x.fill);
            }
        }
        // Using last() depends on the writer and reader keeping the objects of a band in order.
        const ReportObject &logo = pb.bands[0].objects.last();
        QCOMPARE(logo.kind, ObjectKind::Picture);
        QImage back;
        QVERIFY(back.loadFromData(logo.picture));
        QCOMPARE(back.pixelColor(1, 1), QColor(Qt::red));
    }

    // Unknown element types must not fail the load. Each one is reported in notes by its type and,
    // for objects, by its name, while its supported siblings still load: the title band keeps its
    // one memo.
    void unsupportedPartsAreNamedAndSkipped()
    {
        TemplateLoadResult r = readTemplateFile(fixture(QStringLiteral("unknown_objects.fr3")));
        QVERIFY2(r.ok, qPrintable(r.error));
        const QString notes = r.notes.join('\n');
        QVERIFY2(notes.contains("TfrxBarCodeView") && notes.contains("BarCode1"), qPrintable(notes));
        QVERIFY(notes.contains("TfrxDialogPage"));
        QVERIFY(notes.contains("TfrxOverlay"));
        QCOMPARE(r.report.pages[0].bands[0].objects.size(), 1);
        QCOMPARE(r.report.pages[0].bands[0].objects[0].text, QStringLiteral("仍然显示"));

        // The script note is checked with a second fixture; its text must contain the word that
        // the note in scriptsAreNamedOnceAndKept also contains.
        TemplateLoadResult s = readTemplateFile(fixture(QStringLiteral("sixty_lines.fr3")));
        QVERIFY(s.ok);
        QVERIFY2(s.notes.join('\n').contains("脚本"), qPrintable(s.notes.join('\n')));
    }

    // Each row pairs input bytes with a fragment that the load error must contain. The malformed
    // fixture must name its exact line, while the binary and truncated rows only require that some
    // line is named.
    void rejectsWhatIsNotATemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QFile f(fixture(QStringLiteral("malformed.fr3")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The fixture is read here in the data function, so the test slot itself only deals with
        // bytes.
        QTest::newRow("malformed") << f.readAll() << "第 5 行";
        QTest::newRow("empty") << QByteArray() << "不是 XML";
        QTest::newRow("other root") << QByteArray("<DATAPACKET Version=\"2.0\"/>") << "DATAPACKET";
        QTest::newRow("no pages") << QByteArray("<TfrxReport><Datasets/></TfrxReport>") << "没有报表页";
        // The explicit length 8 keeps the leading zero byte; without it QByteArray would stop at
        // the first NUL and the row would be empty.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe<<>>", 8) << "行";
        // Cut off inside an attribute value, with no closing quote or closing tags.
        QTest::newRow("truncated") << QByteArray("<TfrxReport><TfrxReportPage><TfrxMasterData Name=\"a") << "行";
    }

    void rejectsWhatIsNotATemplate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TemplateLoadResult r = readTemplate(bytes);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(expected), qPrintable(r.error));
    }

    // With a missing file, loadFromFile returns false and lastError names the file; prepare on the
    // engine that loaded nothing must still return, with no pages.
    void engineReportsMissingFile()
    {
        ReportEngine e;
        QVERIFY(!e.loadFromFile(QStringLiteral("/nonexistent/x.fr3")));
        QVERIFY(e.lastError().contains("x.fr3"));
        QVERIFY(e.prepare().pages.isEmpty());
    }

    // A template declaring UTF-7 loaded and saved into a file that did not load
    // again; such encodings are refused at load, naming the encoding.
    void utf7TemplateIsRefusedWithAMessage()
    {
        const QByteArray utf7 = "<?xml version=\"1.0\" encoding=\"utf-7\"?>\n"
                                "<TfrxReport><Datasets><item DataSetName=\"+Tjt,aA-\"/></Datasets>"
                                "<TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"M\" Height=\"20\">"
                                "<TfrxMemoView Name=\"X\" Text=\"a+-b\"/></TfrxMasterData></TfrxReportPage></TfrxReport>";
        // Each declared name is put into the XML declaration: UTF-7 in lower and upper case,
        // another code page and a name that is no encoding at all. Every one must be refused with
        // an error that names it and mentions UTF-8.
        for (const QByteArray &declared : {QByteArray("utf-7"), QByteArray("UTF-7"), QByteArray("ibm037"), QByteArray("no-such-code")}) {
            QByteArray bytes = utf7;
            // Only the declaration changes, because the lowercase text appears nowhere else in
            // these bytes.
            bytes.replace("utf-7", declared);
            const TemplateLoadResult r = readTemplate(bytes);
            QVERIFY(!r.ok);
            QVERIFY2(r.error.contains(QString::fromLatin1(declared)) && r.error.contains("UTF-8"), qPrintable(r.error));
        }
    }

    // Whatever encoding a template came in, it is saved in UTF-8 and loads back
    // with the same names and texts; saving that again gives the same bytes.
    void chineseNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("declare");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("text");
        // The text holds a blank, double quotes, a full-width colon, ¥ and a character outside the
        // Basic Multilingual Plane. The GBK and GB2312 rows use the same text without its last two
        // characters, so every row passes the encoder's error check below.
        const QString set = QStringLiteral("主表 客户"), text = QStringLiteral("[主表 客户.\"单据编号\"] 合计：¥𠀀");
        // With no declaration and no BOM, the loader has to take the bytes as UTF-8 by itself.
        QTest::newRow("UTF-8, minimal") << "UTF-8" << false << false << set << text;
        QTest::newRow("UTF-8 declared") << "UTF-8" << true << false << set << text;
        QTest::newRow("UTF-8 with BOM") << "UTF-8" << false << true << set << text;
        QTest::newRow("UTF-16LE with BOM") << "UTF-16LE" << true << true << set << text;
        // Neither BOM nor byte order mark is present here; the only hint is the declaration, which
        // is itself encoded in UTF-16BE.
        QTest::newRow("UTF-16BE without BOM") << "UTF-16BE" << true << false << set << text;
        QTest::newRow("GB18030 declared") << "GB18030" << true << false << set << text;
        QTest::newRow("GBK declared") << "GBK" << true << false << set << QStringLiteral("[主表 客户.\"单据编号\"] 合计：");
        QTest::newRow("GB2312 declared") << "GB2312" << true << false << set << QStringLiteral("[主表 客户.\"单据编号\"] 合计：");
    }

    void chineseNamesRoundTrip()
    {
        QFETCH(QString, encoding);
        QFETCH(bool, declare);
        QFETCH(bool, bom);
        QFETCH(QString, set);
        QFETCH(QString, text);
        // The band names its data set by the id d1, and the test expects the band's dataSet to be
        // the display name, so the loader has to resolve the id. The text is HTML-escaped so its
        // double quotes become &quot; inside the attribute.
        const QString xml = (declare ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding) : QString())
            + QStringLiteral("<TfrxReport><Datasets><item DataSet=\"d1\" DataSetName=\"%1\"/></Datasets>"
                             "<TfrxReportPage Name=\"页一\"><TfrxMasterData Name=\"主数据\" Height=\"20\" DataSet=\"d1\">"
                             "<TfrxMemoView Name=\"X\" Width=\"100\" Height=\"20\" Text=\"%2\"/></TfrxMasterData>"
                             "</TfrxReportPage></TfrxReport>").arg(set, text.toHtmlEscaped());
        // Qt looks the codec up by name and writes a BOM only when the row asks for one; isValid
        // is false when this Qt build cannot provide the codec, and that fails the row.
        QStringEncoder enc(encoding.toLatin1().constData(), bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        QVERIFY(enc.isValid());
        const QByteArray bytes = enc.encode(xml);
        // hasError is set when a character cannot be represented in the codec.
        QVERIFY(!enc.hasError());

        const TemplateLoadResult r = readTemplate(bytes);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.report.dataSets, QStringList{set});
        QCOMPARE(r.report.pages[0].name, QStringLiteral("页一"));
        QCOMPARE(r.report.pages[0].bands[0].dataSet, set);
        QCOMPARE(r.report.pages[0].bands[0].objects[0].text, text);

        // Whatever the input encoding, saving must declare UTF-8, and saving the reloaded report
        // must give byte-identical output.
        const QByteArray saved = writeTemplate(r.report);
        QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(!saved.contains("\xEF\xBF\xBD"));  // no U+FFFD
        const TemplateLoadResult back = readTemplate(saved);
        QVERIFY2(back.ok, qPrintable(back.error));
        QCOMPARE(back.report.dataSets, QStringList{set});
        QCOMPARE(back.report.pages[0].name, QStringLiteral("页一"));
        QCOMPARE(back.report.pages[0].bands[0].name, QStringLiteral("主数据"));
        QCOMPARE(back.report.pages[0].bands[0].dataSet, set);
        QCOMPARE(back.report.pages[0].bands[0].objects[0].text, text);
        QCOMPARE(writeTemplate(back.report), saved);
    }

    // Bytes that are not text of the encoding are refused with the line, never
    // read as U+FFFD.
    void invalidBytesAreRefusedWithTheirLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("neither UTF-8 nor GB18030")
            << QByteArray("<TfrxReport>\n<Datasets>\n<item "
                          "DataSetName=\"\xd6\xf7\xff\xed\"/></Datasets>\n<TfrxReportPage/></TfrxReport>")
            << "第 3 行：模板不是有效的 UTF-8 文本";
        // The declaration claims UTF-16 but every byte is single-byte ASCII, and the error must
        // name the declared encoding.
        QTest::newRow("declared UTF-16, written in ASCII") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><TfrxReport><TfrxReportPage/></TfrxReport>")
                                                          << "UTF-16";
        QTest::newRow("surrogate written in UTF-8") << QByteArray("<TfrxReport><TfrxReportPage Name=\"\xED\xA0\x80\"/></TfrxReport>") << "第 1 行：模板不是有效的 UTF-8 文本";
        {
            QString xml = QStringLiteral("<TfrxReport>\n<TfrxReportPage Name=\"x\"/></TfrxReport>");
            xml.insert(xml.indexOf("\"x\"") + 1, QChar(0xD800));
            QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
            QTest::newRow("lone surrogate in UTF-16") << QByteArray(enc.encode(xml)) << "第 2 行：模板不是有效的 UTF-16LE 文本";
        }
    }

    void invalidBytesAreRefusedWithTheirLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const TemplateLoadResult r = readTemplate(bytes);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(expected), qPrintable(r.error));
    }

    // Characters XML cannot hold made the writer give up half-way ("</>", empty
    // attribute names); they are saved as U+FFFD and the file loads.
    void textsXmlCannotHoldAreSavedAsReplacements()
    {
        TemplateLoadResult a = readTemplateFile(fixture(QStringLiteral("delivery_note.fr3")));
        QVERIFY(a.ok);
        ReportObject &o = a.report.pages[0].bands[0].objects[0];
        // Worked case: "a", U+0001, a lone high surrogate, "b", tab, a character outside the Basic
        // Multilingual Plane, then U+FFFF. The three code points XML cannot hold each become one
        // U+FFFD, while the tab and the valid surrogate pair survive.
        o.text = QStringLiteral("a") + QChar(1) + QChar(0xD800) + QStringLiteral("b\t𠀀") + QChar(0xFFFF);
        // A trailing unpaired low surrogate in a data-set name becomes a single U+FFFD.
        a.report.dataSets[0] = QStringLiteral("主表") + QChar(0xDC00);
        const QByteArray saved = writeTemplate(a.report);
        // The writer must not fall back to an empty element name.
        QVERIFY(!saved.contains("</>"));
        const TemplateLoadResult b = readTemplate(saved);
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(b.report.pages[0].bands[0].objects[0].text, QStringLiteral("a\uFFFD\uFFFDb\t𠀀\uFFFD"));
        QCOMPARE(b.report.dataSets[0], QStringLiteral("主表\uFFFD"));
        // After replacement the text is stable, so saving again gives the same bytes.
        QCOMPARE(writeTemplate(b.report), saved);
    }

    // Numbers far beyond an int in set-valued attributes (found by the fuzzer
    // under UBSan) are cut to the set's bits; non-finite numbers fall back.
    void hugeAndNonFiniteNumbersAreClamped()
    {
        // Non-finite values take the field's default, and finite values out of range are cut to a
        // bound. 1e400 is beyond the range of a double, so it reads as infinity and is treated
        // like inf.
        TemplateLoadResult r = readTemplate(
            "<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"nan\" LeftMargin=\"1e300\" TopMargin=\"-inf\">"
            "<TfrxMasterData Name=\"M\" Height=\"inf\" RowCount=\"nan\">"
            "<TfrxMemoView Name=\"A\" Font.Style=\"3.3e50\" Frame.Typ=\"3.3e50\" Left=\"1e400\" Width=\"nan\"/>"
            "<TfrxMemoView Name=\"B\" Font.Style=\"-3.3e50\" Frame.Typ=\"nan\" Top=\"-1e300\"/>"
            "<TfrxMemoView Name=\"C\" Font.Style=\"fsBold,fsUnderline\" Frame.Typ=\"ftLeft, ftBottom\"/>"
            "</TfrxMasterData></TfrxReportPage></TfrxReport>");
        QVERIFY2(r.ok, qPrintable(r.error));
        const ReportPage &p = r.report.pages[0];
        QCOMPARE(p.paperWidth, 210.0);
        // 1e300 is finite, so it is cut to 1000, while -inf on TopMargin falls back to 10.
        QCOMPARE(p.leftMargin, 1000.0);
        QCOMPARE(p.topMargin, 10.0);
        QCOMPARE(p.bands[0].height, 0.0);
        QCOMPARE(p.bands[0].rowCount, 0);
        const ReportObject &a = p.bands[0].objects[0], &b = p.bands[0].objects[1], &c = p.bands[0].objects[2];
        // A huge positive style number sets all four style bits.
        QVERIFY(a.bold && a.italic && a.underline && a.strikeOut);
        QCOMPARE(a.frameLines, int(FrameAll));
        // Left 1e400 and Width nan both end at 0.
        QCOMPARE(a.left, 0.0);
        QCOMPARE(a.width, 0.0);
        QVERIFY(!b.bold && !b.italic);
        // A negative style number sets no bits, and a nan frame gives no frame lines.
        QCOMPARE(b.frameLines, 0);
        // -1e300 is finite, so it is cut to the lower bound -100000.
        QCOMPARE(b.top, -100000.0);
        QVERIFY(c.bold && c.underline && !c.italic);
        // The symbolic form is a comma list, and a blank after the comma is still accepted.
        QCOMPARE(c.frameLines, FrameLeft | FrameBottom);
    }

    // Colours as the designer writes them: BGR integers (decimal or $hex),
    // Delphi names, negative system colours in the default Windows scheme.
    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        // Integers are BGR, so 255 fills the red byte and 16711680 (0xFF0000) the blue byte. In
        // $0080FF, blue is 00, green is 80 and red is FF, which gives (255, 128, 0).
        QTest::newRow("BGR red") << "255" << QColor(255, 0, 0);
        QTest::newRow("BGR blue") << "16711680" << QColor(0, 0, 255);
        QTest::newRow("hex") << "$0080FF" << QColor(255, 128, 0);
        // Negative values select system colours; the expected RGB values are the default Windows
        // scheme.
        QTest::newRow("clWindowText") << "-16777208" << QColor(0, 0, 0);
        QTest::newRow("clBtnFace") << "-16777201" << QColor(240, 240, 240);
        QTest::newRow("clHighlight") << "-16777203" << QColor(0, 120, 215);
        QTest::newRow("clInfoBk") << "-16777192" << QColor(255, 255, 225);
        QTest::newRow("clGrayText") << "-16777199" << QColor(109, 109, 109);
        QTest::newRow("name clBtnShadow") << "clBtnShadow" << QColor(160, 160, 160);
        QTest::newRow("name clTeal") << "clTeal" << QColor(0, 128, 128);
        QTest::newRow("name clMoneyGreen") << "clMoneyGreen" << QColor(192, 220, 192);
        // This value yields an invalid QColor, meaning no colour.
        QTest::newRow("clNone") << "536870911" << QColor();
        // QColor(1, 2, 3) marks rows where the value must be ignored and the field keeps its
        // default; colours() maps it to each field's default.
        QTest::newRow("clDefault keeps the default") << "clDefault" << QColor(1, 2, 3);
        QTest::newRow("not a colour") << "clNoSuch" << QColor(1, 2, 3);
        // The value is beyond 32 bits, so it is ignored like an unknown name.
        QTest::newRow("out of range") << "99999999999" << QColor(1, 2, 3);
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        // The same text goes into both the fill and the font colour attributes.
        const TemplateLoadResult r = readTemplate(QStringLiteral(
            "<TfrxReport><TfrxReportPage><TfrxReportTitle Name=\"T\"><TfrxMemoView Name=\"M\" Fill.BackColor=\"%1\" Font.Color=\"%1\"/>"
            "</TfrxReportTitle></TfrxReportPage></TfrxReport>").arg(text).toUtf8());
        QVERIFY(r.ok);
        const ReportObject &o = r.report.pages[0].bands[0].objects[0];
        // The fill defaults to an invalid QColor and the font colour to black; an invalid result
        // for the font colour, from clNone, also ends as black.
        QCOMPARE(o.fill, expected == QColor(1, 2, 3) ? QColor() : expected);
        QCOMPARE(o.fontColor, !expected.isValid() || expected == QColor(1, 2, 3) ? QColor(Qt::black) : expected);
    }

    // Scripts are not run: one note for the script and every event handler,
    // and the handler names are saved back.
    void scriptsAreNamedOnceAndKept()
    {
        // There are three non-empty handler names: the page's OnBeforePrint, the band's
        // OnAfterData and the memo's OnBeforePrint. The empty OnClick is neither counted nor kept.
        const QByteArray xml =
            "<TfrxReport ScriptText.Text=\"procedure M1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;begin end;&#13;&#10;begin&#13;&#10;end.\">"
            "<TfrxReportPage Name=\"P\" OnBeforePrint=\"PageStart\"><TfrxMasterData Name=\"D\" RowCount=\"1\" OnAfterData=\"DAfter\" Visible=\"False\">"
            "<TfrxMemoView Name=\"M1\" OnBeforePrint=\"M1OnBeforePrint\" OnClick=\"\" Visible=\"False\" Text=\"设计时的文字\"/>"
            "</TfrxMasterData></TfrxReportPage></TfrxReport>";
        const TemplateLoadResult r = readTemplate(xml);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The script and all event handlers are covered by a single note.
        QCOMPARE(r.notes.size(), 1);
        QVERIFY2(r.notes[0].contains("脚本不会执行") && r.notes[0].contains("3 个事件"), qPrintable(r.notes[0]));
        const ReportObject &m = r.report.pages[0].bands[0].objects[0];
        QCOMPARE(m.events, (ScriptEvents{{"OnBeforePrint", "M1OnBeforePrint"}}));
        // Visible="False" is read for both the memo and its band.
        QVERIFY(!m.visible && !r.report.pages[0].bands[0].visible);
        const TemplateLoadResult back = readTemplate(writeTemplate(r.report));
        QVERIFY(back.ok);
        QCOMPARE(back.report.pages[0].events, (ScriptEvents{{"OnBeforePrint", "PageStart"}}));
        QCOMPARE(back.report.pages[0].bands[0].events, (ScriptEvents{{"OnAfterData", "DAfter"}}));
        QCOMPARE(back.report.pages[0].bands[0].objects[0].events, m.events);
        QVERIFY(!back.report.pages[0].bands[0].objects[0].visible);
        // After saving and loading again there is still one note counting 3 events, so every
        // handler name was written back.
        QCOMPARE(back.notes.size(), 1);
        QVERIFY(back.notes[0].contains("3 个事件"));
    }

    // PaperWidth -5 gives 210 and Height -3 gives 0, while Font.Height 0 gives a 9 pt font and
    // Frame.Width 1e9 gives 1. Width -4 gives 0, and the clNone value on Font.Color gives black.
    // The plain Color attribute also sets the fill.
    void oddValuesFallBackToDefaults()
    {
        TemplateLoadResult r = readTemplate(
            "<TfrxReport><TfrxReportPage PaperWidth=\"-5\" PaperHeight=\"abc\">"
            "<TfrxMasterData Name=\"M\" Height=\"-3\"><TfrxMemoView Name=\"X\" Font.Height=\"0\" Frame.Width=\"1e9\""
            " Font.Color=\"536870911\" Color=\"clRed\" Width=\"-4\"/></TfrxMasterData></TfrxReportPage></TfrxReport>");
        QVERIFY(r.ok);
        const ReportPage &p = r.report.pages[0];
        QCOMPARE(p.paperWidth, 210.0);
        QCOMPARE(p.bands[0].height, 0.0);
        const ReportObject &o = p.bands[0].objects[0];
        QCOMPARE(o.fontSize, 9.0);
        QCOMPARE(o.frameWidth, 1.0);
        QCOMPARE(o.width, 0.0);
        QCOMPARE(o.fontColor, QColor(Qt::black));
        QCOMPARE(o.fill, QColor(255, 0, 0));
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because a Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(tst_ReportTemplate)
#include "tst_ReportTemplate.moc"

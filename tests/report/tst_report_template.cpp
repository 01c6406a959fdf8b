// Loading and saving template files.
#include "ReportFixtures.h"
#include "TemplateXml.h"

using namespace report;

class TestReportTemplate : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(price.frameLines, int(FrameAll));
        QCOMPARE(price.hAlign, Qt::AlignRight);
        QVERIFY(r.notes.isEmpty());
    }

    void savedTemplateReadsBackTheSame()
    {
        TemplateLoadResult a = readTemplateFile(fixture(QStringLiteral("delivery_note.fr3")));
        QVERIFY(a.ok);
        ReportObject pic;
        pic.kind = ObjectKind::Picture;
        pic.name = QStringLiteral("Logo");
        pic.width = pic.height = 20;
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer buf(&pic.picture);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        a.report.pages[0].bands[0].objects << pic;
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
        const ReportObject &logo = pb.bands[0].objects.last();
        QCOMPARE(logo.kind, ObjectKind::Picture);
        QImage back;
        QVERIFY(back.loadFromData(logo.picture));
        QCOMPARE(back.pixelColor(1, 1), QColor(Qt::red));
    }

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

        TemplateLoadResult s = readTemplateFile(fixture(QStringLiteral("sixty_lines.fr3")));
        QVERIFY(s.ok);
        QVERIFY2(s.notes.join('\n').contains("脚本"), qPrintable(s.notes.join('\n')));
    }

    void rejectsWhatIsNotATemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QFile f(fixture(QStringLiteral("malformed.fr3")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTest::newRow("malformed") << f.readAll() << "第 5 行";
        QTest::newRow("empty") << QByteArray() << "不是 XML";
        QTest::newRow("other root") << QByteArray("<DATAPACKET Version=\"2.0\"/>") << "DATAPACKET";
        QTest::newRow("no pages") << QByteArray("<TfrxReport><Datasets/></TfrxReport>") << "没有报表页";
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe<<>>", 8) << "行";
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

    void engineReportsMissingFile()
    {
        ReportEngine e;
        QVERIFY(!e.loadFromFile(QStringLiteral("/nonexistent/x.fr3")));
        QVERIFY(e.lastError().contains("x.fr3"));
        QVERIFY(e.prepare().pages.isEmpty());
    }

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

QTEST_MAIN(TestReportTemplate)
#include "tst_report_template.moc"

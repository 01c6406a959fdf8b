// The command-line renderer, run as a template author would.
#include "ReportFixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// code is -1 unless the process exited normally; err holds its standard error, decoded as UTF-8.
struct Result {
    int code = -1;
    QString err;
};

// Runs the renderer from the build directory named by SHDGL_BUILD_DIR and waits up to 60 seconds.
// The exit code counts only on a normal exit, so a crash reads as -1 and cannot match an expected
// code; standard output is not read.
Result shdreport(const QStringList &args)
{
    QProcess p;
    p.start(QString::fromLocal8Bit(qgetenv("SHDGL_BUILD_DIR")) + "/tools/shdreport/shdreport", args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class tst_Shdreport : public QObject {
    Q_OBJECT
private slots:
    // Feeds an XML data packet and a CSV file, each followed after a colon by an alias file that
    // maps field names to the names the template uses. The second alias file uses CRLF line ends
    // and lists fields out of order. The quoted CSV field keeps its comma, and the total is 3 + 2
    // = 5.00 from the je column.
    void rendersCsvAndPacketData()
    {
        QTemporaryDir dir;
        write(dir.filePath("head.xml"),
              "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
              "<FIELD attrname=\"djbh\" fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"khmc\" fieldtype=\"string\" WIDTH=\"50\"/>"
              "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW djbh=\"SH9\" khmc=\"&#21326;&#19996;\"/></ROWDATA></DATAPACKET>");
        write(dir.filePath("head.alias"), "djbh=单据编号\nkhmc=客户名称\n");
        write(dir.filePath("lines.csv"), "pm,sl,dj,je\n\"螺丝, 大\",2,1.5,3\n垫片,4,0.5,2\n");
        write(dir.filePath("lines.alias"), "pm=商品名称\r\nje=金额\r\ndj=单价\r\n");
        const Result r = shdreport({fixture("delivery_note.fr3"),
                                    "--data", "主表=" + dir.filePath("head.xml") + ":" + dir.filePath("head.alias"),
                                    "--data", "从表=" + dir.filePath("lines.csv") + ":" + dir.filePath("lines.alias"),
                                    "--html", dir.filePath("out.html"), "--pdf", dir.filePath("out.pdf"),
                                    "--png", dir.filePath("png")});
        // No 空行 and 系统设置 data sets: the title names the missing one.
        QCOMPARE(r.code, 3);
        // Exit code 3 still writes all three outputs, and standard error names the missing data
        // set.
        QVERIFY2(r.err.contains("系统设置"), qPrintable(r.err));
        QFile html(dir.filePath("out.html"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(html.readAll());
        for (const char *expected : {"单据编号：SH9", "客户：华东", "螺丝, 大", "垫片", "合计：5.00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // More than 1000 bytes is taken as a PDF with content; the PNG is named after the template
        // inside the given directory.
        QVERIFY(QFileInfo(dir.filePath("out.pdf")).size() > 1000);
        QVERIFY(QFileInfo::exists(dir.filePath("png/delivery_note.png")));
    }

    // A memo nested 10 000 deep crashed the renderer with a stack overflow; now
    // the memo shows an error in place and the rest of the page prints.
    void deeplyNestedMemoIsAnErrorInPlace()
    {
        QTemporaryDir dir;
        const int deep = 10000;
        // 10000 opening brackets, "1" and 10000 closing brackets: 20001 characters inside the
        // memo's square brackets.
        const QByteArray nested = QByteArray(deep, '(') + "1" + QByteArray(deep, ')');
        write(dir.filePath("deep.fr3"),
              "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\" Height=\"40\">"
              "<TfrxMemoView Name=\"Deep\" Width=\"200\" Height=\"20\" Text=\"[" + nested + "]\"/>"
              "<TfrxMemoView Name=\"Plain\" Top=\"20\" Width=\"200\" Height=\"20\" Text=\"仍然打印\"/>"
              "</TfrxReportTitle></TfrxReportPage></TfrxReport>");
        const Result r = shdreport({dir.filePath("deep.fr3"), "--html", dir.filePath("deep.html")});
        QCOMPARE(r.code, 3);
        // Only the first 300 characters go into the failure message, to keep it short.
        QVERIFY2(r.err.contains(QStringLiteral("嵌套超过")), qPrintable(r.err.left(300)));
        QFile html(dir.filePath("deep.html"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(html.readAll()).contains(QStringLiteral("仍然打印")));
    }

    // The landscape list as a user tries it: 120 rows from a CSV file for a
    // data set named with a blank, referenced without angle brackets.
    void rendersTheLandscapeListFromCsv()
    {
        QTemporaryDir dir;
        QByteArray csv = "NUMBER,CUSTOMER,ISSUED,QTY,VALUE\n";
        // For i = 1 the row is "PO-0001,Customer 1,2024-02-02,11,502.86"; the customer number
        // cycles from 1 to 9. QTY is 11 for the first 64 rows, so its total is 64×11 + 56×10 =
        // 1264. VALUE totals 119×502.86 + 503.98 = 60344.32.
        for (int i = 1; i <= 120; ++i)
            csv += QStringLiteral("PO-%1,Customer %2,2024-02-%3,%4,%5\n")
                       .arg(i, 4, 10, QLatin1Char('0')).arg((i - 1) % 9 + 1).arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                       .arg(i <= 64 ? 11 : 10).arg(i < 120 ? "502.86" : "503.98").toUtf8();
        write(dir.filePath("orders.csv"), csv);
        const Result r = shdreport({fixture("landscape_order_list.fr3"), "--data", "SQL Orders=" + dir.filePath("orders.csv"),
                                    "--html", dir.filePath("list.html"), "--png", dir.filePath("png")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile html(dir.filePath("list.html"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(html.readAll());
        // The 120 rows fill four pages, which is checked against the page divs, the "4 / 4"
        // counter and four PNG files.
        QCOMPARE(text.count("class=\"page\""), 4);
        // Single values and totals are shown in the formats the template sets, so the same kind of
        // number appears with comma or point separators.
        for (const char *expected : {"PO-0001", "PO-0120", "2024-02-02", "502,86", "1,264.00", "60.344,32", "4 / 4"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains("错误"));
        QCOMPARE(QDir(dir.filePath("png")).entryList(QDir::Files).size(), 4);

        // A field the data lacks is an error on 120 rows, listed once per memo.
        QByteArray noValue;
        // Each line is cut at its last comma, so the header also loses VALUE. The empty piece
        // after the final newline has no comma, and left(-1) returns it whole.
        for (const QByteArray &line : csv.split('\n'))
            noValue += line.left(line.lastIndexOf(',')) + '\n';
        write(dir.filePath("novalue.csv"), noValue);
        const Result missing = shdreport({fixture("landscape_order_list.fr3"), "--data", "SQL Orders=" + dir.filePath("novalue.csv"),
                                          "--html", dir.filePath("none.html")});
        QCOMPARE(missing.code, 3);
        QCOMPARE(missing.err.count("中没有字段“VALUE”"), 2);  // the row's memo and the footer's sum
        // The memo names DValue and FValue each appear with a colon in standard error.
        QVERIFY2(missing.err.contains("DValue：") && missing.err.contains("FValue："), qPrintable(missing.err));
    }

    // Exit codes as this table expects them: 1 for bad usage, 2 when the template or a data file
    // cannot be read, and 4 when an output cannot be written.
    void failuresNameTheirCause_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no arguments") << QStringList() << 1 << "usage";
        QTest::newRow("no output") << QStringList{fixture("delivery_note.fr3")} << 1 << "usage";
        QTest::newRow("malformed template") << QStringList{fixture("malformed.fr3"), "--html", "/tmp/x.html"} << 2 << "第 5 行";
        QTest::newRow("missing data file") << QStringList{fixture("delivery_note.fr3"), "--data", "主表=/nonexistent.csv", "--html", "/tmp/x.html"} << 2 << "/nonexistent.csv";
        QTest::newRow("unwritable output") << QStringList{fixture("unknown_objects.fr3"), "--pdf", "/nonexistent/x.pdf"} << 4 << "/nonexistent/x.pdf";
    }

    void failuresNameTheirCause()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Result r = shdreport(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because a Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(tst_Shdreport)
#include "tst_Shdreport.moc"

// The spreadsheet readers on files made here: .xlsx from libxlsxwriter (shared and
// inline strings), hand-made packages with the cells writers rarely produce, .xls from
// LibreOffice's converter, and files that are damaged or no workbook at all.
#include "ExcelFixtures.h"
#include "ExcelReader.h"
#include "MemoryPeak.h"
#include "TestInstall.h"
#include "XlsPipe.h"
#include "XlsPipeFormat.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ExcelFixtures;

Q_DECLARE_METATYPE(TExcelCell::Kind)
Q_DECLARE_METATYPE(ExcelReader::FormatKind)

namespace {

// The products sheet most cases read: Chinese text, a formatted price, a date, a
// date-time, a number too long for a price, booleans, empty cells and a gap row.
QList<Sheet> productSheets()
{
    // The fourth row is all empty and the last row has only four cells, so the readers must drop
    // the blank row and keep the gap in the row numbers.
    return {{QStringLiteral("商品"),
             {{S("商品名称"), S("单价"), S("日期"), S("备注"), S("启用")},
              {S("螺丝刀"), N(12.5, "0.00"), D(2024, 3, 5), S("  含空格 "), B(true)},
              {S("扳手"), N(8), E(), E(), B(false)},
              {E(), E(), E(), E(), E()},
              {S("钳子"), N(13800138000.0), DT(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10))), S("中文，标点！")}}},
            {QStringLiteral("第二页"), {{S("名称")}, {S("甲")}}}};
}

// Gives "Kind:text", such as "Number:12.5"; an empty cell with no text gives "Empty:".
QString describe(const TExcelCell &c)
{
    // Indexed by the kind's value, so this order must follow TExcelCell::Kind from Empty to
    // Unreadable.
    static const char *const kinds[] = {"Empty", "Text", "Number", "Date", "DateTime", "Boolean", "Unreadable"};
    return QString::fromLatin1(kinds[c.kind]) + u':' + c.text();
}

// One entry per stored cell in order, so a row lists trailing empties only if the reader stores
// them; the .xls expectation for the third row lists just two.
QStringList describeRow(const TExcelRow &row)
{
    QStringList out;
    for (const TExcelCell &c : row.cells)
        out << describe(c);
    return out;
}

// The files of a folder of kept fuzzer findings, by name.
QMap<QString, QByteArray> regressionInputs(const QString &folder)
{
    QMap<QString, QByteArray> out;
    // When the folder is missing or empty the map comes back empty, and fuzzFindings then fails
    // its non-empty check.
    const QDir dir(TestInstall::sourceDir() + QStringLiteral("/tests/fuzz/regression/") + folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        // A file that cannot be opened is left out without a warning.
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, f.readAll());
    }
    return out;
}

// Logs the reader's reason before handing back the null pointer, so a failing QVERIFY(wb) still
// shows why the file was refused.
std::unique_ptr<TExcelWorkbook> openOrFail(const QString &path)
{
    QString error;
    auto wb = ExcelReader::Open(path, &error);
    if (!wb)
        qWarning("%s", qPrintable(error));
    return wb;
}

}   // namespace

class tst_ExcelReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writtenSheets_data();
    void writtenSheets();
    void craftedCells_data();
    void craftedCells();
    void formatKinds_data();
    void formatKinds();
    void serialDates_data();
    void serialDates();
    void damagedFiles_data();
    void damagedFiles();
    void damagedSheets_data();
    void damagedSheets();
    void fuzzFindings();
    void longTexts_data();
    void longTexts();
    void claimedDimensions_data();
    void claimedDimensions();
    void exaggeratedPartSize();
    void childIsConfined();
    void childFailures_data();
    void childFailures();
    void childAnswers_data();
    void childAnswers();

private:
    // Every fixture lives here and is deleted together with the test object.
    QTemporaryDir m_dir;
    // m_xls stays empty when the conversion failed, and m_noXls then holds the reason that the
    // .xls cases pass to QSKIP.
    QString m_shared, m_inline, m_xls, m_noXls;
};

void tst_ExcelReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_shared = m_dir.filePath(QStringLiteral("shared.xlsx"));
    m_inline = m_dir.filePath(QStringLiteral("inline.xlsx"));
    // The third argument true writes the same sheets with inline strings instead of a
    // shared-string table.
    QVERIFY(writeXlsx(m_shared, productSheets()));
    QVERIFY(writeXlsx(m_inline, productSheets(), true));
    // Not verified, so a machine without LibreOffice skips the .xls cases instead of failing the
    // whole run.
    m_xls = convertWithLibreOffice(m_shared, QStringLiteral("xls"), m_dir.path(), &m_noXls);
}

void tst_ExcelReader::writtenSheets_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("xlsx, shared strings") << "shared";
    QTest::newRow("xlsx, inline strings") << "inline";
    QTest::newRow("xls from LibreOffice") << "xls";
    QTest::newRow("xls under an .xlsx name") << "xls renamed";
}

void tst_ExcelReader::writtenSheets()
{
    QFETCH(QString, which);
    // Any value other than shared or inline takes the converted .xls, including "xls renamed".
    QString path = which == QLatin1String("shared") ? m_shared : which == QLatin1String("inline") ? m_inline : m_xls;
    if (which.startsWith(QLatin1String("xls"))) {
        if (m_xls.isEmpty())
            QSKIP(qPrintable(m_noXls));
        if (which.endsWith(QLatin1String("renamed"))) {
            // The .xls bytes under an .xlsx name check that the reader does not go by the
            // extension.
            path = m_dir.filePath(QStringLiteral("really-xls.xlsx"));
            // QFile::copy refuses to overwrite an existing target, so a copy from an earlier run
            // is removed first.
            QFile::remove(path);
            QVERIFY(QFile::copy(m_xls, path));
        }
    }
    auto wb = openOrFail(path);
    QVERIFY(wb);
    QCOMPARE(wb->SheetNames(), (QStringList{QStringLiteral("商品"), QStringLiteral("第二页")}));
    QList<TExcelRow> rows;
    QString error;
    QVERIFY2(wb->ReadSheet(0, &rows, &error), qPrintable(error));
    // Four rows come back from five written, so the last of them keeps spreadsheet row number 5,
    // counted from 1.
    QCOMPARE(rows.size(), 4);   // the blank row holds nothing
    QCOMPARE(rows.at(3).number, 5);
    QCOMPARE(describeRow(rows.at(0)),
             (QStringList{"Text:商品名称", "Text:单价", "Text:日期", "Text:备注", "Text:启用"}));
    // FreeXL does not read the boolean cells of .xls files: they come as empty cells
    // (no importable field is logical, so the import loses nothing by it)
    const bool xls = which.startsWith(QLatin1String("xls"));
    // The spaces around the fourth text stay as written, because the reader does not trim text.
    QStringList second{"Text:螺丝刀", "Number:12.5", "Date:2024-03-05", "Text:  含空格 "};
    QStringList third{"Text:扳手", "Number:8"};
    if (!xls) {
        second << "Boolean:TRUE";
        third << "Empty:"
              << "Empty:"
              << "Boolean:FALSE";
    }
    QCOMPARE(describeRow(rows.at(1)), second);
    QCOMPARE(describeRow(rows.at(2)), third);
    QCOMPARE(describeRow(rows.at(3)),
             (QStringList{"Text:钳子", "Number:13800138000", "DateTime:2024-03-05 08:09:10", "Text:中文，标点！"}));
    // The value of a number cell holds the double itself, not only its text.
    QCOMPARE(rows.at(1).cell(1).value.toDouble(), 12.5);
    // Asking for a column past the row's end gives an Empty cell instead of failing.
    QVERIFY(rows.at(1).cell(99).kind == TExcelCell::Empty);
    QVERIFY2(wb->ReadSheet(1, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).cell(0).text(), QStringLiteral("甲"));
    // Only indices 0 and 1 exist, so index 2 must be refused.
    QVERIFY(!wb->ReadSheet(2, &rows, &error));
}

void tst_ExcelReader::craftedCells_data()
{
    QTest::addColumn<QByteArray>("cellXml");   // one <c> in row 1
    QTest::addColumn<QString>("expected");     // describe() of the cell
    // styles: 0 general, 1 custom Chinese date, 2 built-in date-time, 3 built-in date, 4 "0.00"
    QTest::newRow("shared string") << QByteArray("<c r=\"A1\" t=\"s\"><v>1</v></c>") << "Text:数量";
    // An unreadable cell keeps its raw text, so the value that could not be used is still shown.
    QTest::newRow("shared string index out of range")
        << QByteArray("<c r=\"A1\" t=\"s\"><v>99</v></c>") << "Unreadable:99";
    QTest::newRow("shared string index not a number")
        << QByteArray("<c r=\"A1\" t=\"s\"><v>x</v></c>") << "Unreadable:x";
    QTest::newRow("error value") << QByteArray("<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>") << "Unreadable:#DIV/0!";
    // A decimal comma and a unit suffix make the value no number, so it stays unreadable instead
    // of being half-parsed.
    QTest::newRow("number that is none") << QByteArray("<c r=\"A1\"><v>12,5元</v></c>") << "Unreadable:12,5元";
    QTest::newRow("boolean that is none") << QByteArray("<c r=\"A1\" t=\"b\"><v>2</v></c>") << "Unreadable:2";
    QTest::newRow("unknown type") << QByteArray("<c r=\"A1\" t=\"zz\"><v>1</v></c>") << "Unreadable:1";
    QTest::newRow("formula text result") << QByteArray("<c r=\"A1\" t=\"str\"><f>A2&amp;A3</f><v>合计</v></c>")
                                         << "Text:合计";
    // The runs are joined, keeping the space marked preserve, and the phonetic rPh text is left
    // out.
    QTest::newRow("rich inline string without its phonetic run")
        << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><r><t>上海</t></r><r><t xml:space=\"preserve\"> 分公司</t></r>"
                      "<rPh sb=\"0\" eb=\"1\"><t>shanghai</t></rPh></is></c>")
        << "Text:上海 分公司";
    // Serial 45356 in the 1900 system is 2024-03-05, read as a date because style 1 uses the
    // custom Chinese date code.
    QTest::newRow("custom Chinese date format")
        << QByteArray("<c r=\"A1\" s=\"1\"><v>45356</v></c>") << "Date:2024-03-05";
    QTest::newRow("built-in date-time format")
        << QByteArray("<c r=\"A1\" s=\"2\"><v>45356.5</v></c>") << "DateTime:2024-03-05 12:00:00";
    // Built-in format 14 shows only the date, so the .75 of the day (18:00) is dropped.
    QTest::newRow("built-in date format drops the time")
        << QByteArray("<c r=\"A1\" s=\"3\"><v>45356.75</v></c>") << "Date:2024-03-05";
    QTest::newRow("negative date") << QByteArray("<c r=\"A1\" s=\"3\"><v>-3</v></c>") << "Unreadable:-3";
    QTest::newRow("number format is no date")
        << QByteArray("<c r=\"A1\" s=\"4\"><v>45356.5</v></c>") << "Number:45356.5";
    // Only styles 0 to 4 exist, so a style index of 40 falls back to a plain number.
    QTest::newRow("style beyond the list") << QByteArray("<c r=\"A1\" s=\"40\"><v>7</v></c>") << "Number:7";
    QTest::newRow("ISO date type") << QByteArray("<c r=\"A1\" t=\"d\"><v>2024-03-05T00:00:00</v></c>")
                                   << "Date:2024-03-05";
    QTest::newRow("ISO date that is none")
        << QByteArray("<c r=\"A1\" t=\"d\"><v>2024-13-45</v></c>") << "Unreadable:2024-13-45";
    // B1 gives row 1 a cell, so A1, which has a style but no value, is read as an Empty cell.
    QTest::newRow("cell with only a style") << QByteArray("<c r=\"A1\" s=\"4\"/><c r=\"B1\"><v>1</v></c>") << "Empty:";
}

void tst_ExcelReader::craftedCells()
{
    QFETCH(QByteArray, cellXml);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("crafted.xlsx"));
    QFile::remove(path);
    // The style list maps index 0 to format 0, 1 to 164 (the first custom code, given last), 2 to
    // 22, 3 to 14 and 4 to 2.
    QVERIFY(writeCraftedXlsx(path, "<row r=\"1\">" + cellXml + "</row>",
                             {QStringLiteral("名称"), QStringLiteral("数量")}, {0, 164, 22, 14, 2},
                             {QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")}));
    auto wb = openOrFail(path);
    QVERIFY(wb);
    // The crafted package always names its one sheet 数据.
    QCOMPARE(wb->SheetNames(), QStringList{QStringLiteral("数据")});
    QList<TExcelRow> rows;
    QString error;
    QVERIFY2(wb->ReadSheet(0, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(describe(rows.first().cell(0)), expected);
}

void tst_ExcelReader::formatKinds_data()
{
    using K = ExcelReader::FormatKind;
    QTest::addColumn<QString>("code");
    QTest::addColumn<K>("kind");
    QTest::newRow("general") << "General" << K::Number;
    QTest::newRow("decimals") << "0.00" << K::Number;
    QTest::newRow("negative in red") << "0.00;[Red]-0.00" << K::Number;
    QTest::newRow("quoted unit") << "0.00\"m\"" << K::Number;
    // The backslash-escaped d and the _m padding are literals, not date letters, so the code stays
    // a number.
    QTest::newRow("escaped and padded") << "#,##0\\d_m" << K::Number;
    // The bracketed currency and locale part is ignored when the code is classified.
    QTest::newRow("currency locale") << "[$￥-804]#,##0.00" << K::Number;
    QTest::newRow("date") << "yyyy-mm-dd" << K::Date;
    // The locale tag and the quoted Chinese words do not hide the y, m and d letters.
    QTest::newRow("Chinese date with locale") << "[$-804]yyyy\"年\"m\"月\"d\"日\"" << K::Date;
    QTest::newRow("month and year") << "mmm-yy" << K::Date;
    QTest::newRow("time") << "hh:mm:ss" << K::DateTime;
    // An elapsed-hours bracket counts as a time part, so the kind is DateTime.
    QTest::newRow("elapsed hours") << "[h]:mm" << K::DateTime;
    QTest::newRow("date and time") << "yyyy/m/d h:mm" << K::DateTime;
}

void tst_ExcelReader::formatKinds()
{
    QFETCH(QString, code);
    QFETCH(ExcelReader::FormatKind, kind);
    QCOMPARE(ExcelReader::KindOfFormat(code), kind);
}

void tst_ExcelReader::serialDates_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("expected");   // empty: refused
    QTest::newRow("first day") << 1.0 << false << "1900-01-01 00:00:00";
    // The 1900 system counts a 29 February 1900 as serial 60, so 59 is the 28th and 61 the 1st of
    // March.
    QTest::newRow("before the day that never was") << 59.0 << false << "1900-02-28 00:00:00";
    QTest::newRow("after it") << 61.0 << false << "1900-03-01 00:00:00";
    QTest::newRow("2024") << 45356.25 << false << "2024-03-05 06:00:00";
    // The result is rounded to the second, so a fraction short of a whole day by 1e-10 moves into
    // the next day.
    QTest::newRow("a hair before midnight") << 45356.9999999999 << false << "2024-03-06 00:00:00";
    QTest::newRow("1904 system") << 0.0 << true << "1904-01-01 00:00:00";
    // The 1904 system starts 1462 days later: 45356 − 1462 = 43894 gives the same 2024-03-05.
    QTest::newRow("1904 system, 2024") << 43894.0 << true << "2024-03-05 00:00:00";
    QTest::newRow("negative") << -1.0 << false << "";
    // 2958465 is 9999-12-31, so one more day is past the last date the reader allows.
    QTest::newRow("after 9999") << 2958466.0 << false << "";
    QTest::newRow("not a number") << std::nan("") << false << "";
}

void tst_ExcelReader::serialDates()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QString, expected);
    TExcelCell c;
    // The return value alone says whether the serial was taken; the cell's text is checked only
    // for accepted serials.
    QCOMPARE(ExcelReader::SerialToDateTime(serial, date1904, true, &c), !expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(c.text(), expected);
}

void tst_ExcelReader::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Reads the shared-string fixture, so this data function relies on initTestCase having run
    // first.
    QByteArray xlsx;
    {
        QFile f(m_shared);
        QVERIFY(f.open(QIODevice::ReadOnly));
        xlsx = f.readAll();
    }
    QTest::newRow("empty file") << QByteArray();
    // The appended byte puts a NUL into the text, so the content is not plain CSV.
    QTest::newRow("text") << QByteArray("商品名称,单价\n螺丝刀,12.5\n").append("\0", 1);
    // The ZIP local-header signature followed by noise, so the reader must look past the signature
    // before it accepts a package.
    QTest::newRow("zip signature and noise") << QByteArray("PK\x03\x04").append(QByteArray(300, '\x7f'));
    QTest::newRow("xlsx cut in half") << xlsx.left(xlsx.size() / 2);
    QTest::newRow("xlsx without its end") << xlsx.left(xlsx.size() - 10);
    // The compound-document signature of .xls files followed by zeros or 0xff noise, so the
    // signature alone must not be taken as a workbook.
    QTest::newRow("xls signature and zeros") << QByteArray::fromHex("d0cf11e0a1b11ae1").append(QByteArray(4096, '\0'));
    QTest::newRow("xls signature and noise")
        << QByteArray::fromHex("d0cf11e0a1b11ae1").append(QByteArray(2048, '\xff'));
}

void tst_ExcelReader::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    // As a file and as bytes: a damaged file is refused with a reason, never a crash.
    const QString path = m_dir.filePath(QStringLiteral("damaged.xls"));
    QVERIFY(writeBytes(path, bytes));
    QString error;
    QVERIFY(!ExcelReader::Open(path, &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    // OpenData must refuse the same bytes with a reason of its own, so error is cleared first.
    QVERIFY(!ExcelReader::OpenData(bytes, &error));
    QVERIFY(!error.isEmpty());
    // A path that does not exist is refused as well.
    QVERIFY(!ExcelReader::Open(m_dir.filePath(QStringLiteral("no such file.xlsx")), &error));
}

void tst_ExcelReader::damagedSheets_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::newRow("rows out of order") << QByteArray("<row r=\"2\"><c><v>1</v></c></row><row r=\"1\"/>");
    // 1048577 is one past the last row of an .xlsx sheet, 1048576.
    QTest::newRow("row beyond the last") << QByteArray("<row r=\"1048577\"><c><v>1</v></c></row>");
    // ZZZZ lies past XFD, the last of the 16384 columns.
    QTest::newRow("column beyond the last") << QByteArray("<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>");
    QTest::newRow("broken XML") << QByteArray("<row r=\"1\"><c><v>1</v></row>");
    // a cell in the last column of every row: each row would take a full width
    QByteArray wide;
    for (int r = 1; r <= 140; ++r)
        wide += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    QTest::newRow("cells to exhaust memory") << wide;
}

void tst_ExcelReader::damagedSheets()
{
    QFETCH(QByteArray, sheetData);
    const QString path = m_dir.filePath(QStringLiteral("damaged-sheet.xlsx"));
    QFile::remove(path);
    // No shared strings; the sheet data is all that differs between the rows.
    QVERIFY(writeCraftedXlsx(path, sheetData, {}));
    auto wb = openOrFail(path);
    QVERIFY(wb);
    QList<TExcelRow> rows;
    QString error;
    // The workbook still opens, and the damage shows only when the sheet is read.
    QVERIFY(!wb->ReadSheet(0, &rows, &error));
    QVERIFY(!error.isEmpty());
    // A failed read leaves no rows behind.
    QVERIFY(rows.isEmpty());
}

// Inputs the fuzzer found, kept in tests/fuzz/regression/excel: each is refused with a
// reason or read whole, never a crash. Answers of the .xls reading child kept in
// tests/fuzz/regression/xlspipe (the first byte the text limit) are refused or give
// rows whose text cells are not empty and no longer than the limit.
void tst_ExcelReader::fuzzFindings()
{
    const QMap<QString, QByteArray> files = regressionInputs(QStringLiteral("excel"));
    QVERIFY(!files.isEmpty());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString &name = it.key();
        QString error;
        auto wb = ExcelReader::OpenData(it.value(), &error);
        if (!wb) {
            QVERIFY2(!error.isEmpty(), qPrintable(name));
            continue;
        }
        for (int s = 0; s < wb->SheetNames().size(); ++s) {
            QList<TExcelRow> rows;
            // A sheet that reads is accepted whatever it holds; only a failure must come with a
            // reason and no rows.
            if (!wb->ReadSheet(s, &rows, &error))
                QVERIFY2(!error.isEmpty() && rows.isEmpty(), qPrintable(name));
        }
    }
    const QMap<QString, QByteArray> answers = regressionInputs(QStringLiteral("xlspipe"));
    QVERIFY(!answers.isEmpty());
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        const QString &name = it.key();
        const QByteArray &input = it.value();
        QVERIFY(!input.isEmpty());
        // The first byte sets the text limit, 0 to 255; the rest of the file is the child's
        // answer.
        const int maxText = quint8(input.at(0));
        XlsPipe::Answer a;
        QString error;
        if (!XlsPipe::Parse(input.mid(1), maxText, &a, &error)) {
            QVERIFY2(!error.isEmpty(), qPrintable(name));
            continue;
        }
        for (const TExcelRow &row : a.rows)
            for (const TExcelCell &c : row.cells)
                if (c.kind == TExcelCell::Text)
                    QVERIFY2(!c.value.toString().isEmpty() && c.value.toString().size() <= qMax(maxText, 1),
                             qPrintable(name));
    }
}

// A text longer than the reader keeps is cut while the file is read and marked, in
// every place a text can come from; one shared text used in many rows is kept once.
void tst_ExcelReader::longTexts_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("xlsx shared string") << "shared";
    QTest::newRow("xlsx inline string") << "inline";
    QTest::newRow("xls through the child") << "xls";
}

void tst_ExcelReader::longTexts()
{
    QFETCH(QString, which);
    // 301 characters, read below with a limit of 100.
    const QString longText = QString(300, u'长') + QStringLiteral("尾");
    const QList<Sheet> sheets = {
        {QStringLiteral("长文本"), {{S(QStringLiteral("名称"))}, {S(longText)}, {S(longText.left(100))}}}};
    QString path = m_dir.filePath(QStringLiteral("long-%1.xlsx").arg(which));
    QVERIFY(writeXlsx(path, sheets, which == QLatin1String("inline")));
    if (which == QLatin1String("xls")) {
        // Converts the long-text workbook itself, reusing m_noXls for the reason when that fails.
        path = convertWithLibreOffice(path, QStringLiteral("xls"), m_dir.path(), &m_noXls);
        if (path.isEmpty())
            QSKIP(qPrintable(m_noXls));
    }
    QString error;
    // The third argument is the text limit in characters.
    auto wb = ExcelReader::Open(path, &error, 100);
    QVERIFY2(wb, qPrintable(error));
    QList<TExcelRow> rows;
    QVERIFY2(wb->ReadSheet(0, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 3);
    const TExcelCell &cut = rows.at(1).cell(0);
    QVERIFY(cut.overLong);
    QCOMPARE(cut.value.toString(), longText.left(100));
    const TExcelCell &fits = rows.at(2).cell(0);
    QVERIFY(!fits.overLong);
    QCOMPARE(fits.value.toString(), longText.left(100));
    // The short heading in row 1 must not be marked.
    QVERIFY(!rows.at(0).cell(0).overLong);
}

// FreeXL allocates a cell table for the rows × columns a sheet's dimension record
// claims. Claims beyond what the file can hold are refused before FreeXL sees them, as
// over the limit, and the program's own memory does not grow by what they claim.
void tst_ExcelReader::claimedDimensions_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<quint32>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("refused");
    // 65536 × 256 is over 16 million cells claimed by a file under 64 KB.
    QTest::newRow("one sheet of 65 536 × 256") << 1 << quint32(65536) << 256 << true;
    QTest::newRow("32 sheets of 65 536 × 256") << 32 << quint32(65536) << 256 << true;
    // 0xffffffff rows times 256 columns overflows 32 bits, so the product must not wrap to a small
    // number.
    QTest::newRow("rows past 2^32 / 256") << 1 << quint32(0xffffffff) << 256 << true;
    // 100 × 10 on two sheets fits the stream and must open and read.
    QTest::newRow("a claim the stream can hold") << 2 << quint32(100) << 10 << false;
}

void tst_ExcelReader::claimedDimensions()
{
    QFETCH(int, sheets);
    QFETCH(quint32, rows);
    QFETCH(int, columns);
    QFETCH(bool, refused);
    const QByteArray bytes = xlsBytes(sheets, rows, quint16(columns));
    // The file stays under 64 KB, so every refused claim is far beyond what it holds.
    QVERIFY(bytes.size() < 64 * 1024);
    const QString path = m_dir.filePath(QStringLiteral("claims.xls"));
    QVERIFY(writeBytes(path, bytes));
    // MemoryPeak measures growth from here on, and the 1 GiB address-space cap makes an allocation
    // of a claimed table fail instead of succeeding.
    MemoryPeak peak;
    AddressSpaceCap cap(qint64(1) << 30);
    QString error;
    auto wb = ExcelReader::Open(path, &error);
    if (refused) {
        QVERIFY(!wb);
        QVERIFY2(ExcelReader::IsOverLimit(error), qPrintable(error));
    } else {
        QVERIFY2(wb, qPrintable(error));
        QCOMPARE(wb->SheetNames().size(), sheets);
        QList<TExcelRow> read;
        QVERIFY2(wb->ReadSheet(sheets - 1, &read, &error), qPrintable(error));
        QCOMPARE(read.size(), 1);
        // xlsBytes puts the number 7 in the first cell of the last sheet.
        QCOMPARE(read.first().cell(0).text(), QStringLiteral("7"));
    }
    // Growth is checked only when the peak counter could be reset; elsewhere only the refusal is
    // checked.
    if (peak.isReset())
        QVERIFY2(peak.growthMB() < 32, qPrintable(QStringLiteral("grew by %1 MB").arg(peak.growthMB())));
}

// A deflated part whose directory entry records 120 MB (within the part limit) while
// its few bytes unpack to far less: refused as damaged, and the recorded size is not
// what the reader sets aside (it runs with 64 MB of address space to spare).
void tst_ExcelReader::exaggeratedPartSize()
{
    const QString path = m_dir.filePath(QStringLiteral("exaggerated.xlsx"));
    QVERIFY(writeCraftedXlsx(path, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {}, {}, {}, false, true));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The last occurrence of the name is in the central directory, which follows the local header.
    const qsizetype name = bytes.lastIndexOf("xl/sheets/first.xml");   // its central directory entry
    // A central directory header has 46 fixed bytes before the file name, and the uncompressed
    // size is at offset 24, four bytes little-endian.
    QVERIFY(name > 46);
    // 120 MiB is 125829120 bytes.
    const quint32 claimed = 120u * 1024 * 1024;
    for (int i = 0; i < 4; ++i)
        bytes[name - 46 + 24 + i] = char((claimed >> (8 * i)) & 0xff);
    // The rewrite keeps the length, so only the four size bytes change.
    f.seek(0);
    f.write(bytes);
    f.close();
    QString error;
    auto wb = ExcelReader::Open(path, &error);
    // Open must still succeed; the false size shows only when the sheet is read.
    QVERIFY2(wb, qPrintable(error));
    QList<TExcelRow> rows;
    bool read = true;
    {
        // The cap holds only around ReadSheet and is lifted when it leaves scope.
        AddressSpaceCap cap(64 * 1024 * 1024);
        read = wb->ReadSheet(0, &rows, &error);
    }
    QVERIFY(!read);
    QVERIFY2(error.contains(QLatin1String("damaged")), qPrintable(error));
}

// The child runs with the limits it is given: its address space, no file to grow, a
// minute of processor time, few descriptors, no rights to gain, and no network where
// the system allows a process to give it up. A stand-in reports what it was given as
// the names of its sheets.
void tst_ExcelReader::childIsConfined()
{
    // A shell script takes the helper's place and answers in the helper's record format.
    const QString helper = m_dir.filePath(QStringLiteral("report-shdxls"));
    QVERIFY(
        writeBytes(helper,
                   "#!/bin/sh\n"
                   "say() { printf 'S'; printf \"$(printf '\\\\%03o' ${#1})\\000\\000\\000\"; printf '%s' \"$1\"; }\n"
                   "printf 'SHX1'\n"
                   "say \"as=$(ulimit -v)\"; say \"fsize=$(ulimit -f)\"; say \"cpu=$(ulimit -t)\"\n"
                   "say \"nofile=$(ulimit -n)\"; say \"$(grep NoNewPrivs /proc/self/status | tr -d '\\t ')\"\n"
                   "say \"net=$(readlink /proc/self/ns/net)\"\n"
                   "printf 'Z\\000\\000\\000\\000'\n"));
    // Owner read and execute only, enough for the reader to start it.
    QVERIFY(QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner));
    ExcelReader::SetXlsHelperPath(helper);
    // Put back even when a check below returns early, so later slots use the real helper.
    const auto restore = qScopeGuard([] { ExcelReader::SetXlsHelperPath(QString()); });
    const QString path = m_dir.filePath(QStringLiteral("confined.xls"));
    // A minimal one-sheet .xls, only there to make the reader start the child.
    QVERIFY(writeBytes(path, xlsBytes(1, 1, 1)));
    QString error;
    auto wb = ExcelReader::Open(path, &error);
    QVERIFY2(wb, qPrintable(error));
    const QStringList given = wb->SheetNames();
    qInfo("%s", qPrintable(given.join(u' ')));
    QCOMPARE(given.mid(0, 5),
             (QStringList{QStringLiteral("as=%1").arg(ExcelReader::ChildMemoryBytes / 1024), "fsize=0", "cpu=60",
                          "nofile=32", "NoNewPrivs:1"}));
    // The test's own network namespace; the same value in the child means it could not get one of
    // its own.
    const QString ownNet = QStringLiteral("net=")
        + QFile::symLinkTarget(QStringLiteral("/proc/self/ns/net")).section(u'/', -1);
    if (given.value(5) == ownNet)
        QWARN("no network namespace of its own: the system does not let the child give up the network");
    else
        QVERIFY2(given.value(5).startsWith(QLatin1String("net=net:[")), qPrintable(given.value(5)));
}

// Whatever happens to the child is an error text here: a crash, a missing helper, an
// answer that breaks off or holds nonsense, a memory limit it runs into.
void tst_ExcelReader::childFailures_data()
{
    // "-" writes the helper without execute permission to stand for a missing one.
    QTest::addColumn<QByteArray>("script");   // the helper's stand-in; empty: the real one
    QTest::addColumn<qint64>("memory");       // the child's address space
    QTest::addColumn<bool>("overLimit");
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << ExcelReader::ChildMemoryBytes << false;
    QTest::newRow("ends with an error") << QByteArray("exit 7") << ExcelReader::ChildMemoryBytes << false;
    QTest::newRow("answer cut short") << QByteArray("printf 'SHX1S\\005\\000\\000\\000ab'")
                                      << ExcelReader::ChildMemoryBytes << false;
    // An endless answer must end as an over-limit error, unlike the other failures.
    QTest::newRow("endless answer") << QByteArray("cat /dev/zero") << ExcelReader::ChildMemoryBytes << true;
    QTest::newRow("missing helper") << QByteArray("-") << ExcelReader::ChildMemoryBytes << false;
    // An empty script keeps the real helper, started with only 1 MiB of address space.
    QTest::newRow("address space too small to start") << QByteArray() << qint64(1024 * 1024) << false;
}

void tst_ExcelReader::childFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(qint64, memory);
    QFETCH(bool, overLimit);
    // Every row reads m_xls, so all skip when no .xls was made.
    if (m_xls.isEmpty())
        QSKIP(qPrintable(m_noXls));
    const QString helper = m_dir.filePath(QStringLiteral("fake-shdxls"));
    if (!script.isEmpty()) {
        QFile f(helper);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + script + "\n");
        f.close();
        // A helper that cannot be executed stands for a missing one.
        f.setPermissions(script == "-" ? QFile::ReadOwner : QFile::ReadOwner | QFile::ExeOwner);
        ExcelReader::SetXlsHelperPath(helper);
    }
    ExcelReader::SetChildMemoryLimit(memory);
    const auto restore = qScopeGuard([] {
        ExcelReader::SetXlsHelperPath(QString());
        ExcelReader::SetChildMemoryLimit(ExcelReader::ChildMemoryBytes);
    });
    QString error;
    auto wb = ExcelReader::Open(m_xls, &error);
    QVERIFY(!wb);
    QVERIFY(!error.isEmpty());
    QCOMPARE(ExcelReader::IsOverLimit(error), overLimit);
}

void tst_ExcelReader::childAnswers_data()
{
    using namespace XlsPipe;
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");   // sheets | cells of each row; "error" when refused
    // Builds one record as putRecord writes it: the tag, then the payload's length and bytes.
    auto rec = [](char tag, const std::string &payload) {
        std::string out;
        putRecord(out, Tag(tag), payload);
        return QByteArray::fromStdString(out);
    };
    // A cell record is cellHead for the 0-based row and column, then the value.
    auto cell = [&](quint32 row, quint16 col, CellKind kind, const std::string &value) {
        return rec(CellTag, cellHead(row, col, kind) + value);
    };
    // The doubles are copied byte for byte in the machine's own order, as the number payload takes
    // them.
    std::string seven(8, '\0');
    const double d = 7.5;
    std::memcpy(seven.data(), &d, 8);
    std::string nan(8, '\0');
    const double notANumber = std::nan("");
    std::memcpy(nan.data(), &notANumber, 8);
    const QByteArray head = "SHX1";
    const QByteArray end = rec(EndTag, {});
    QTest::newRow("names") << head + rec(SheetTag, "商品") + rec(SheetTag, "二") + end << "商品,二|";
    // Rows and columns count from 0 in the answer and rows from 1 in the result, so row 3 is "4:";
    // skipped columns come back as Empty cells.
    QTest::newRow("cells") << head + cell(0, 0, KText, "名称") + cell(0, 2, KNumber, seven)
            + cell(3, 1, KDate, std::string("\xe8\x07\x03\x05", 4))
            + cell(3, 2, KDateTime, std::string("\xe8\x07\x03\x05\x08\x09\x0a", 7)) + cell(4, 0, KBoolean, "\x01")
            + cell(5, 0, KUnreadable, "#N/A") + end
                           << "|1:Text:名称,Empty:,Number:7.5;4:Empty:,Date:2024-03-05,DateTime:2024-03-05 "
                              "08:09:10;5:Boolean:TRUE;6:Unreadable:#N/A";
    // childAnswers parses with a limit of 10, so the 20 x's are cut to 10 and marked.
    QTest::newRow("text longer than asked is cut")
        << head + cell(0, 0, KText, std::string(20, 'x')) + end << "|1:Text*:xxxxxxxxxx";
    // An over-long kind from the child is kept as text with the mark, even when short.
    QTest::newRow("over-long mark kept") << head + cell(0, 0, KOverLong, "abc") + end << "|1:Text*:abc";
    // The first payload byte of an error record is the failure code.
    QTest::newRow("failure of the limit") << head + rec(ErrorTag, "\x02too big") + end << "failure 2";
    QTest::newRow("no header") << rec(SheetTag, "a") + end << "error";
    QTest::newRow("no end") << head + rec(SheetTag, "a") << "error";
    QTest::newRow("bytes after the end") << head + end + "x"
                                         << "error";
    QTest::newRow("record longer than the rest") << head + QByteArray("S\xff\x00\x00\x00ab") << "error";
    QTest::newRow("record longer than any") << head + QByteArray("S\xff\xff\xff\x7f") << "error";
    QTest::newRow("unknown record") << head + rec('Q', "") + end << "error";
    QTest::newRow("unknown cell kind") << head + cell(0, 0, CellKind(9), "x") + end << "error";
    QTest::newRow("row out of order") << head + cell(2, 0, KText, "a") + cell(1, 0, KText, "b") + end << "error";
    // A second cell in the same column counts as out of order, so columns must rise strictly
    // within a row.
    QTest::newRow("column out of order") << head + cell(1, 3, KText, "a") + cell(1, 3, KText, "b") + end << "error";
    QTest::newRow("row past the last") << head + cell(2000000, 0, KText, "a") + end << "error";
    QTest::newRow("number not finite") << head + cell(0, 0, KNumber, nan) + end << "error";
    QTest::newRow("number of 4 bytes") << head + cell(0, 0, KNumber, "abcd") + end << "error";
    QTest::newRow("date that is none") << head + cell(0, 0, KDate, std::string("\xe8\x07\x0d\x05", 4)) + end << "error";
    QTest::newRow("empty text") << head + cell(0, 0, KText, "") + end << "error";
    // Nothing may follow an error record except the end.
    QTest::newRow("cell after a failure") << head + rec(ErrorTag, "\x01x") + cell(0, 0, KText, "a") + end << "error";
    QTest::newRow("failure without its code") << head + rec(ErrorTag, "") + end << "error";
    QByteArray many = head;
    // 2100 cells, each in column 1000 of its own row.
    for (quint32 r = 0; r < 2100; ++r)
        many += cell(r, 1000, KText, "a");
    QTest::newRow("more cells than the limit") << many + end << "error";
}

void tst_ExcelReader::childAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    XlsPipe::Answer a;
    QString error;
    // Parse is given a text limit of 10 characters.
    if (!XlsPipe::Parse(answer, 10, &a, &error)) {
        QCOMPARE(QStringLiteral("error"), expected);
        QVERIFY(!error.isEmpty());
        // A refused answer leaves neither sheets nor rows behind.
        QVERIFY(a.rows.isEmpty() && a.sheets.isEmpty());
        return;
    }
    // A reported failure is compared by its code alone.
    if (a.failCode) {
        QCOMPARE(QStringLiteral("failure %1").arg(a.failCode), expected);
        return;
    }
    QStringList rows;
    for (const TExcelRow &row : a.rows) {
        QStringList cells;
        for (const TExcelCell &c : row.cells)
            cells << describe(c).replace(QStringLiteral("Text:"),
                                         c.overLong ? QStringLiteral("Text*:") : QStringLiteral("Text:"));
        rows << QString::number(row.number) + u':' + cells.join(u',');
    }
    // The sheet names, a bar, then the rows joined by semicolons, as the expected column is
    // written.
    QCOMPARE(a.sheets.join(u',') + u'|' + rows.join(u';'), expected);
}

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(tst_ExcelReader)
#include "tst_ExcelReader.moc"

// The spreadsheet import: the cell rules and the mapping as plain functions, and the
// import window driven through the management window's "Excel导入" on a real account
// set, with files made here (libxlsxwriter, hand-made packages, LibreOffice's .xls).
// Also the list's own export ("保存Excel") read back and imported again.
#include "AppInfo.h"
#include "AppState.h"
#include "ExcelFixtures.h"
#include "ExcelImport.h"
#include "ExcelImportSql.h"
#include "JiBenZiLiaoChuangKou.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "MemoryPeak.h"
#include "MyStringGrid2.h"
#include "ScriptedDialogs.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "TestZangTao.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace ExcelFixtures;

namespace {

// Searches every descendant push button, not just direct children, and returns the first whose
// caption matches exactly; it returns null when none matches.
QPushButton *buttonOf(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Builds a cell with only its kind and value set; every other member keeps the default from
// TExcelCell's constructor.
TExcelCell cellOf(TExcelCell::Kind kind, const QVariant &value)
{
    TExcelCell c;
    c.kind = kind;
    c.value = value;
    return c;
}

// What one run of the import window saw.
struct ImportRun {
    // Column 2 of StrGrd1, from grid row 1 down, in field order; one entry per import field.
    QStringList mapping;   // "Excel字段" after the file was opened
    // Recorded only after the file is opened, so any progress shown while the file is read is not
    // included.
    QList<int> progress;   // values the progress bar took
    int progressMaximum = 0;
    // Checked right after the import click returns, while the dialog is still open.
    bool restored = false;   // panel hidden and controls enabled afterwards
};

// Sheet rows 1 to 9. Row 7 is empty and is not counted, which leaves seven data rows. In skip
// mode, row 5 is refused for a non-numeric price, row 6 for an empty name, and row 8 because
// "已有商品" is already stored. The other rows show type coercion: a number in a text field, a padded
// text price, and a date in the remark field.
const Rows kProductRows = {
    {S("商品名称"), S("型号规格"), S("单位"), S("单价"), S("备注"), S("助记码")},
    {S("螺丝刀"), S("PH2"), S("把"), N(12.5, "0.00"), S("进口"), S("lsd")},
    {S("扳手"), N(17), S("把"), S(" 8 "), E(), S("bs")},
    {S("钳子"), E(), S("个"), E(), D(2024, 3, 5), E()},
    {S("锤子"), S("1kg"), S("把"), S("十二元"), E(), E()},
    {E(), S("无名"), S("个"), N(1), E(), E()},
    {},
    {S("已有商品"), S("X"), S("个"), N(2), E(), E()},
    {S("卷尺"), S("5m"), S("个"), N(3.14159), E(), E()},
};

}   // namespace

class tst_ExcelImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cellLiterals_data();
    void cellLiterals();
    void sheetTableAndMapping();
    void rowStatements();
    void importKeepsGoodRows_data();
    void importKeepsGoodRows();
    void importAllOrNothing();
    void unreadableCellsRefuseTheirRow();
    void employeesFromLibreOfficeXls();
    void refusalsBeforeImporting();
    void sheetChosenInTheWindow();
    void exportedPageImportsBack();
    void hostileFilesStayBounded_data();
    void hostileFilesStayBounded();

private:
    void write(const QStringList &sqls);
    TFrmJiBenZiLiaoGuanLiBase *openWindow(JbzlLei lei);
    // Queues the file dialog's answer and a handler that opens the file, optionally
    // changes something, and starts the import.
    void scriptImport(const QString &file, bool allOrNothing, ImportRun *run,
                      std::function<void(TFrmExcelImport *)> before = {});
    QString productsTable();

    // Holds every file a test writes; it lives for the whole run, so file names must differ
    // between tests that share it.
    QTemporaryDir m_dir;
    // Shared by every test; each test opens a fresh account set inside it.
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<TestZangTao> m_zt;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Owns the windows opened by openWindow; cleanup destroys them so no window outlives its
    // test's account set.
    std::vector<std::unique_ptr<TFrmJiBenZiLiaoGuanLiBase>> m_windows;
    // Counts tests, so each init opens an account set under a new name: zt1, zt2 and so on.
    int m_n = 0;
};

// A temporary directory or install that fails here stops the whole run, because every test depends
// on both.
void tst_ExcelImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_ExcelImport::init()
{
    // Fresh dialog queues per test, so answers left unused by one test cannot reach the next.
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<TestZangTao>();
    QString why;
    // Pre-increment numbers the first account set 1.
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("zt%1").arg(++m_n), &why), qPrintable(why));
}

void tst_ExcelImport::cleanup()
{
    // Order of release: windows first, then the account set, then the dialog script.
    m_windows.clear();
    m_zt.reset();
    m_dialogs.reset();
}

void tst_ExcelImport::write(const QStringList &sqls)
{
    QString why;
    QVERIFY2(m_zt->write(sqls, &why), qPrintable(why));
}

QString tst_ExcelImport::productsTable()
{
    // Joins every product, sorted by name, into one string: fields are separated by '|' and
    // records by "; ". Null dw, bz and jm print as '-' and a null lbbh as "null". Under SQL's rule
    // that || with a null gives null, a null spmc, xhgg or dj would null that record's piece, so
    // the imports compared here must store those as values.
    return m_zt->scalar(QStringLiteral("select list(spmc || '|' || xhgg || '|' || coalesce(dw, '-') || '|' || dj || '|' "
                                 "|| coalesce(bz, '-') || '|' || coalesce(jm, '-') || '|' || coalesce(lbbh, 'null'), "
                                 "'; ') from (select * from spzl order by spmc)"));
}

TFrmJiBenZiLiaoGuanLiBase *tst_ExcelImport::openWindow(JbzlLei lei)
{
    // ChuShiZhi must run before show, and the returned pointer stays valid only until cleanup
    // clears m_windows.
    auto w = std::make_unique<TFrmJiBenZiLiaoGuanLiBase>(JbzlPeiZhi(lei));
    w->ChuShiZhi();
    w->show();
    auto *raw = w.get();
    m_windows.push_back(std::move(w));
    // QTRY_VERIFY returns on failure, which only compiles in a void function, so it is wrapped in
    // an immediately called lambda. It polls until the category tree Tv1 has at least one
    // top-level item, meaning the window has finished loading.
    [&] { QTRY_VERIFY(raw->Tv1->topLevelItemCount() > 0); }();
    return raw;
}

void tst_ExcelImport::scriptImport(const QString &file, bool allOrNothing, ImportRun *run,
                                   std::function<void(TFrmExcelImport *)> before)
{
    // Both answers are queued before the caller clicks "Excel导入". The file name answers the file
    // dialog that BtnXuanZe opens, and the handler runs when the import window goes modal.
    m_dialogs->fileNames.enqueue(file);
    m_dialogs->modalHandlers.enqueue([allOrNothing, run, before](QDialog *d) {
        // Any other modal dialog gets a rejection, so the handler never acts on a window it does
        // not know.
        auto *f = qobject_cast<TFrmExcelImport *>(d);
        if (!f)
            return int(QDialog::Rejected);
        // The window is shown explicitly so visibility checks on its panel, such as the one
        // feeding run->restored, are meaningful.
        f->show();
        (allOrNothing ? f->RbQuanBu : f->RbTiaoGuo)->click();
        // Opens the queued file, which fills the mapping grid; the mapping is read straight after,
        // before the hook can change it.
        f->BtnXuanZe->click();
        for (int r = 1; r < f->StrGrd1->RowCount(); ++r)
            run->mapping << f->StrGrd1->Cells(2, r);
        // Connected only after the file is opened, with f as the context object, so the connection
        // ends when the window is destroyed.
        QObject::connect(f->PbJinDu, &QProgressBar::valueChanged, f, [run, f](int v) {
            run->progress << v;
            run->progressMaximum = f->PbJinDu->maximum();
        });
        // The hook runs after the mapping is recorded and before the import, so it can change the
        // sheet, the mapping or the permissions.
        if (before)
            before(f);
        f->BtnDaoRu->click();
        // Restored means the progress panel is hidden again and the import button is enabled once
        // the import returns.
        run->restored = !f->PnlJinDu->isVisible() && f->BtnDaoRu->isEnabled();
        // Closing the window ends the modal run, and its Rejected result becomes the modal call's
        // return value.
        f->reject();
        return f->result();
    });
}

// --- the rules without a window

void tst_ExcelImport::cellLiterals_data()
{
    // Each case gives a data type, a decimal count and a cell, and expects either an SQL literal
    // or a refusal message. An empty literal means the cell is refused.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<TExcelCell>("cell");
    QTest::addColumn<QString>("literal");   // empty: refused
    QTest::addColumn<QString>("refusal");
    const auto T = TExcelCell::Text;
    const auto Nm = TExcelCell::Number;
    // The embedded quote is doubled, and the surrounding spaces are trimmed before quoting.
    QTest::newRow("text trimmed and quoted") << int(sjlxWb) << -1 << cellOf(T, " O'Neil ") << "'O''Neil'"
                                             << "";
    // A number sent to a text field becomes its digits, with no exponent and no ".0".
    QTest::newRow("phone number typed as a number") << int(sjlxWb) << -1 << cellOf(Nm, 13800138000.0) << "'13800138000'"
                                                    << "";
    QTest::newRow("empty text") << int(sjlxWb) << -1 << TExcelCell() << "''"
                                << "";
    QTest::newRow("price with two decimals") << int(sjlxXs) << 2 << cellOf(Nm, 12.5) << "12.50"
                                             << "";
    // With 2 decimals, 3.14159 rounds to 3.14.
    QTest::newRow("price rounded") << int(sjlxXs) << 2 << cellOf(Nm, 3.14159) << "3.14"
                                   << "";
    // Text is trimmed before parsing, so " 8 " gives 8 and is padded to 8.00.
    QTest::newRow("price typed as text") << int(sjlxXs) << 2 << cellOf(T, " 8 ") << "8.00"
                                         << "";
    // An empty cell becomes 0 in a numeric field, while in a date field it becomes null.
    QTest::newRow("empty price") << int(sjlxXs) << 2 << TExcelCell() << "0.00"
                                 << "";
    QTest::newRow("price that is no number") << int(sjlxXs) << 2 << cellOf(T, "十二元") << ""
                                             << "“单价”必须是数字！";
    QTest::newRow("price that is a date") << int(sjlxXs) << 2 << cellOf(TExcelCell::Date, QDate(2024, 1, 1)) << ""
                                          << "“单价”必须是数字！";
    // 1e20 parses as a number but is refused as out of range, a different message from "not a
    // number".
    QTest::newRow("price too large") << int(sjlxXs) << 2 << cellOf(Nm, 1e20) << ""
                                     << "“单价”的值超出范围！";
    // The message carries the cell's own text, so the user sees which error value stood there.
    QTest::newRow("unreadable cell") << int(sjlxXs) << 2 << cellOf(TExcelCell::Unreadable, "#N/A") << ""
                                     << "“单价”的单元格无法读取（#N/A）！";
    QTest::newRow("whole number") << int(sjlxZs) << -1 << cellOf(Nm, 42.0) << "42"
                                  << "";
    QTest::newRow("whole number with a fraction") << int(sjlxZs) << -1 << cellOf(Nm, 4.5) << ""
                                                  << "“单价”必须是整数！";
    // Dates are written without zero-padding of month or day.
    QTest::newRow("date cell") << int(sjlxRq) << -1 << cellOf(TExcelCell::Date, QDate(2024, 3, 5)) << "'2024-3-5'"
                               << "";
    QTest::newRow("date typed with slashes") << int(sjlxRq) << -1 << cellOf(T, "2020/3/4") << "'2020-3-4'"
                                             << "";
    // Serial 45356 in a date field reads as 2024-03-05, the same day as the date-cell case above.
    QTest::newRow("date as a serial number") << int(sjlxRq) << -1 << cellOf(Nm, 45356.0) << "'2024-3-5'"
                                             << "";
    QTest::newRow("empty date") << int(sjlxRq) << -1 << TExcelCell() << "null"
                                << "";
    QTest::newRow("date that is none") << int(sjlxRq) << -1 << cellOf(T, "不详") << ""
                                       << "“单价”不是有效的日期！";
    // The time part is zero-padded, unlike the date part.
    QTest::newRow("date and time") << int(
        sjlxRqsj) << -1 << cellOf(TExcelCell::DateTime, QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), Qt::UTC))
                                   << "'2024-3-5 08:09:10'"
                                   << "";
    QTest::newRow("logical yes") << int(sjlxLj) << -1 << cellOf(T, "是") << "1"
                                 << "";
    QTest::newRow("logical boolean") << int(sjlxLj) << -1 << cellOf(TExcelCell::Boolean, false) << "0"
                                     << "";
    QTest::newRow("logical nonsense") << int(sjlxLj) << -1 << cellOf(T, "也许") << ""
                                      << "“单价”必须是“是”或“否”！";
}

void tst_ExcelImport::cellLiterals()
{
    QFETCH(int, type);
    QFETCH(int, decimals);
    QFETCH(TExcelCell, cell);
    QFETCH(QString, literal);
    QFETCH(QString, refusal);
    // The field always has the caption "单价", so every refusal message in the table names "单价"
    // whatever the type.
    YinSe f;
    f.TbFd = QStringLiteral("DJ");
    f.Caption = QStringLiteral("单价");
    f.Sjlx = TSuJuLeiXin_kv(type);
    f.XsWs = decimals;
    QString why;
    // why is compared on success too, where the expected value is empty, so an accepted cell must
    // leave why empty.
    QCOMPARE(ExcelImportSql::CellLiteral(cell, f, &why), literal);
    QCOMPARE(why, refusal);
}

void tst_ExcelImport::sheetTableAndMapping()
{
    // the first row holding anything names the columns; untitled and repeated titles get names
    TExcelRow blank{1, {}};
    // Row 2 names the columns. Its empty second title becomes "F2" and its repeated "单价" becomes
    // "F3", as the next check shows.
    TExcelRow header{2, {cellOf(TExcelCell::Text, "单价"), TExcelCell(), cellOf(TExcelCell::Text, "单价")}};
    // This row reaches a fourth column, so the names grow to "F4". Names are numbered by column
    // position.
    TExcelRow data{3, {cellOf(TExcelCell::Number, 1.0), TExcelCell(), TExcelCell(), cellOf(TExcelCell::Text, "x")}};
    // Row 1 is blank and is skipped. Row 4 has only an empty cell and is dropped, which leaves row
    // 3 as the only data row, keeping its sheet number.
    const TExcelTable t = ExcelImportSql::SheetTable({blank, header, data, TExcelRow{4, {TExcelCell()}}});
    QCOMPARE(t.Names, (QStringList{"单价", "F2", "F3", "F4"}));
    QCOMPARE(t.Rows.size(), 1);
    QCOMPARE(t.Rows.first().number, 3);

    TCols_kv cols;
    SangPinLbzdSet(cols);
    // The import fields come from the product list's column set, in the order checked below.
    YinSeArr fields = ExcelImportSql::ImportFields(cols);
    QStringList tbFd;
    for (const YinSe &f : fields)
        tbFd << f.TbFd;
    QCOMPARE(tbFd, (QStringList{"SPMC", "XHGG", "DW", "DJ", "BZ", "JM"}));
    // every caption present, in another order: mapped by caption
    ExcelImportSql::MapColumns(fields, {"助记码", "单价", "商品名称", "备注", "单位", "型号规格", "其他"});
    QCOMPARE(fields.at(0).XlsFd, QStringLiteral("商品名称"));
    QCOMPARE(fields.at(3).XlsFd, QStringLiteral("单价"));
    // other names: column by column; fields beyond the columns keep theirs and are missing
    ExcelImportSql::MapColumns(fields, {"A", "B", "C"});
    QCOMPARE(fields.at(2).XlsFd, QStringLiteral("C"));
    QCOMPARE(fields.at(3).XlsFd, QStringLiteral("单价"));
    // The result is the one-based position of the first field whose name is not a column. Field 4
    // ("单价") is the first such field, so the result is 4.
    QCOMPARE(ExcelImportSql::MissingMapping(fields, {"A", "B", "C"}), 4);
    QCOMPARE(ExcelImportSql::MissingMappingText(4), QStringLiteral("第4个映射字段在Excel文件中不存在！"));
    fields[3].XlsFd.clear();
    // A cleared name counts as missing even when the sheet has an empty column name.
    QCOMPARE(ExcelImportSql::MissingMapping(fields, {"A", "B", "C", ""}), 4);
}

void tst_ExcelImport::rowStatements()
{
    TCols_kv cols;
    SangPinLbzdSet(cols);
    const YinSeArr fields = ExcelImportSql::ImportFields(cols);
    // The key column id comes first, ahead of the field columns.
    const QString prefix = ExcelImportSql::InsertPrefix(QStringLiteral("spzl"), fields);
    QCOMPARE(prefix, QStringLiteral("insert into spzl(id,SPMC,XHGG,DW,DJ,BZ,JM) values ("));
    // columns[k] is the sheet column for field k. Field 0 (SPMC) reads column 5 and field 4 (BZ)
    // reads column 1, which is empty.
    const QList<int> columns{5, 4, 3, 2, 1, 0};   // the sheet holds the fields backwards
    const TJiBenZiLiaoPeiZhi *kind = &JbzlPeiZhi(JbzlLei::SangPin);
    TExcelRow row{7,
                  {cellOf(TExcelCell::Text, "lsd"), TExcelCell(), cellOf(TExcelCell::Number, 12.5),
                   cellOf(TExcelCell::Text, "把"), cellOf(TExcelCell::Text, "PH2"),
                   cellOf(TExcelCell::Text, "螺丝刀")}};
    QString why;
    // "k1" becomes the quoted id. The empty BZ becomes '' and 12.5 in DJ becomes 12.50.
    QCOMPARE(
        ExcelImportSql::RowSql(prefix, "k1", fields, columns, row, kind, &why),
        QStringLiteral("insert into spzl(id,SPMC,XHGG,DW,DJ,BZ,JM) values ('k1','螺丝刀','PH2','把',12.50,'','lsd')"));
    // A name of only spaces trims to empty, so the row is refused and the statement is empty.
    row.cells[5] = cellOf(TExcelCell::Text, "  ");
    QVERIFY(ExcelImportSql::RowSql(prefix, "k2", fields, columns, row, kind, &why).isEmpty());
    // "第7行" comes from row.number 7, not from the row's position in a list.
    QCOMPARE(why, QStringLiteral("第7行：商品名称不能为空！"));
    // A unique-key violation from the database is turned into the duplicate-record text for row 9.
    QCOMPARE(ExcelImportSql::RowFailure(9, "violation of PRIMARY or UNIQUE KEY constraint \"UQ_SPZL\""),
             QStringLiteral("第9行：数据库中已存在相同记录！"));
    QCOMPARE(ExcelImportSql::Summary(7, 3), QStringLiteral("Excel文件共有：7 条数据，其中导入失败：3 条。"));
}

// --- through the window

void tst_ExcelImport::importKeepsGoodRows_data()
{
    QTest::addColumn<bool>("inlineStrings");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings") << true;
}

void tst_ExcelImport::importKeepsGoodRows()
{
    QFETCH(bool, inlineStrings);
    // The bool is passed to arg, so the two data rows write different file names.
    const QString file = m_dir.filePath(QStringLiteral("products%1.xlsx").arg(inlineStrings));
    QVERIFY(writeXlsx(file, {{QStringLiteral("商品"), kProductRows}}, inlineStrings));
    // The row inserted here is what makes sheet row 8 a duplicate.
    write({QStringLiteral("insert into spzl (id, spmc, xhgg, dj) values ('old', '已有商品', 'X', 1)")});
    auto *w = openWindow(JbzlLei::SangPin);
    QCOMPARE(w->DbGrd1->rowCount(), 1);
    ImportRun run;
    scriptImport(file, false, &run);
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QCOMPARE(run.mapping, (QStringList{"商品名称", "型号规格", "单位", "单价", "备注", "助记码"}));
    // One box for the whole run: the summary line, then one line per refused row in row order. The
    // 7 counts the non-empty data rows.
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Excel文件共有：7 条数据，其中导入失败：3 条。\n"
                                        "第5行：“单价”必须是数字！\n"
                                        "第6行：商品名称不能为空！\n"
                                        "第8行：数据库中已存在相同记录！")});
    // Prices are stored with four decimals: 3.14159 becomes 3.14 on import, then 3.1400 when
    // stored. The number 17 arrives as "17", and " 8 " as 8.0000. A date cell in the text field BZ
    // is stored as "2024-03-05". Fields left empty in the sheet store empty text, not null, while
    // the pre-existing record's nulls print as '-'.
    QCOMPARE(productsTable(),
             QStringLiteral("卷尺|5m|个|3.1400|||null; 已有商品|X|-|1.0000|-|-|null; "
                            "扳手|17|把|8.0000||bs|null; 螺丝刀|PH2|把|12.5000|进口|lsd|null; "
                            "钳子||个|0.0000|2024-03-05||null"));
    // one key source: consecutive rows, distinct keys
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(distinct id) from spzl")), QStringLiteral("5"));
    // the bar went row by row to the end; the window is usable again
    QCOMPARE(run.progressMaximum, 7);
    QVERIFY(run.progress.size() >= 4);
    QCOMPARE(run.progress.last(), 7);
    // The progress values must never go backwards.
    QVERIFY(std::is_sorted(run.progress.cbegin(), run.progress.cend()));
    QVERIFY(run.restored);
    // the list shows what came in
    QCOMPARE(w->DbGrd1->rowCount(), 5);
    // Every dialog that appeared was answered by the script.
    QCOMPARE(m_dialogs->unscripted, 0);
}

void tst_ExcelImport::importAllOrNothing()
{
    const QString file = m_dir.filePath(QStringLiteral("all.xlsx"));
    QVERIFY(writeXlsx(file, {{QStringLiteral("商品"), kProductRows}}));
    write({QStringLiteral("insert into spzl (id, spmc, xhgg, dj) values ('old', '已有商品', 'X', 1)")});
    auto *w = openWindow(JbzlLei::SangPin);
    // rows refused by their cells: nothing is sent
    ImportRun run;
    scriptImport(file, true, &run);
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Excel文件共有：7 条数据，其中导入失败：2 条。\n"
                                        "有记录导入失败，本次导入已全部撤销，没有导入任何记录。\n"
                                        "第5行：“单价”必须是数字！\n"
                                        "第6行：商品名称不能为空！")});
    // Only the record inserted at the start remains.
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl")), QStringLiteral("1"));
    QVERIFY(run.restored);
    // a row the database refuses undoes the rows before it
    const QString dup = m_dir.filePath(QStringLiteral("dup.xlsx"));
    // Sheet rows: the header, 螺丝刀 as row 2 and 已有商品 as row 3. Row 2 would succeed, but row 3's
    // duplicate undoes it.
    QVERIFY(writeXlsx(dup, {{QStringLiteral("商品"), {kProductRows.at(0), kProductRows.at(1), kProductRows.at(7)}}}));
    m_dialogs->clear();
    ImportRun second;
    scriptImport(dup, true, &second);
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Excel文件共有：2 条数据，其中导入失败：1 条。\n"
                                        "有记录导入失败，本次导入已全部撤销，没有导入任何记录。\n"
                                        "第3行：数据库中已存在相同记录！")});
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl")), QStringLiteral("1"));
    // the choice is remembered
    ImportRun third;
    // The handler below rejects without opening a file; it only reads the radio button.
    m_dialogs->fileNames.enqueue(QString());
    bool remembered = false;
    m_dialogs->modalHandlers.enqueue([&](QDialog *d) {
        // The previous run chose RbQuanBu, so a freshly opened window must start with it checked.
        remembered = static_cast<TFrmExcelImport *>(d)->RbQuanBu->isChecked();
        return int(QDialog::Rejected);
    });
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QVERIFY(remembered);
}

void tst_ExcelImport::unreadableCellsRefuseTheirRow()
{
    // row 2: an error value as the price; row 3: a unit whose string is missing; row 4
    // is whole. Neither refused row may borrow a value from the row before.
    const QString file = m_dir.filePath(QStringLiteral("damaged-cells.xlsx"));
    QByteArray header = "<row r=\"1\">";
    // These cells carry no r attribute, so their columns follow from their order.
    for (int i = 0; i < 6; ++i)
        header += "<c t=\"s\"><v>" + QByteArray::number(i) + "</v></c>";
    header += "</row>";
    QVERIFY(writeCraftedXlsx(file,
                             header
                                 + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>6</v></c><c r=\"C2\" t=\"s\"><v>7</v></c>"
                                   "<c r=\"D2\" t=\"e\"><v>#DIV/0!</v></c></row>"
                                   "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>8</v></c><c r=\"C3\" t=\"s\"><v>99</v></c>"
                                   "<c r=\"D3\"><v>5</v></c></row>"
                                   "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>木锯</t></is></c>"
                                   "<c r=\"D4\"><v>7.25</v></c></row>",
                             {"商品名称", "型号规格", "单位", "单价", "备注", "助记码", "铁锤", "把", "锉刀"}));
    auto *w = openWindow(JbzlLei::SangPin);
    ImportRun run;
    scriptImport(file, false, &run);
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Excel文件共有：3 条数据，其中导入失败：2 条。\n"
                                        "第2行：“单价”的单元格无法读取（#DIV/0!）！\n"
                                        "第3行：“单位”的单元格无法读取（99）！")});
    // Row 4's empty fields stay empty, not null, and 7.25 is stored as 7.2500.
    QCOMPARE(productsTable(), QStringLiteral("木锯|||7.2500|||null"));
}

void tst_ExcelImport::employeesFromLibreOfficeXls()
{
    const QString xlsx = m_dir.filePath(QStringLiteral("employees.xlsx"));
    QVERIFY(writeXlsx(xlsx,
                      {{QStringLiteral("员工"),
                        {{S("员工姓名"), S("性别"), S("出生日期"), S("入企日期"), S("身份证号"), S("手机号码"),
                          S("电子邮件"), S("备注"), S("助记码")},
                         {S("张三"), S("男"), D(1990, 1, 2), S("2020/3/4"), S("110101199001021234"), N(13800138000.0),
                          S("zs@example.com"), S("中文备注"), S("zs")},
                         {S("李四"), S("女"), E(), D(2021, 12, 31), E(), E(), E(), E(), E()},
                         {S("王五"), S("男"), S("不详"), E(), E(), E(), E(), E(), E()}}}}));
    QString why;
    // If the conversion tool cannot be run, the test is skipped rather than failed.
    const QString xls = convertWithLibreOffice(xlsx, QStringLiteral("xls"), m_dir.path(), &why);
    if (xls.isEmpty())
        QSKIP(qPrintable(why));
    auto *w = openWindow(JbzlLei::YuanGon);
    ImportRun run;
    scriptImport(xls, false, &run);
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    // The three counted rows are sheet rows 2 to 4. Only row 4 fails, because "不详" is no date.
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Excel文件共有：3 条数据，其中导入失败：1 条。\n"
                                        "第4行：“出生日期”不是有效的日期！")});
    QCOMPARE(m_zt->scalar(QStringLiteral("select xb || '|' || csrq || '|' || rqrq || '|' || sfzh || '|' || sjhm || '|' "
                                   "|| dzyj || '|' || bz || '|' || jm from ygzl where ygxm = '张三'")),
             QStringLiteral("男|1990-01-02|2020-03-04|110101199001021234|13800138000|zs@example.com|中文备注|zs"));
    // The empty birth date is stored as null, not as an empty string or a zero date.
    QCOMPARE(m_zt->scalar(QStringLiteral("select coalesce(csrq, 'null') || '|' || rqrq from ygzl where ygxm = '李四'")),
             QStringLiteral("null|2021-12-31"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from ygzl where ygxm = '王五'")), QStringLiteral("0"));
}

void tst_ExcelImport::refusalsBeforeImporting()
{
    auto *w = openWindow(JbzlLei::SangPin);
    // a file that is no workbook
    const QString notes = m_dir.filePath(QStringLiteral("notes.xls"));
    {
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Comma-separated text under an .xls name, so opening it as a workbook fails.
        f.write("商品名称,单价\n螺丝刀,12.5\n");
    }
    ImportRun run;
    scriptImport(notes, false, &run);
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    // The open failure shows its own box, then the import, which now has no file, refuses with the
    // second box.
    QCOMPARE(m_dialogs->texts(),
             (QStringList{
                 QStringLiteral("打开Excel文件时失败，请检查文件是否存在，或者是否是加密文件！错误号为：201202061010"),
                 QStringLiteral("请打开一个Excel文件！")}));
    // After the failed open, the grid still holds six rows, one per field, with empty Excel-field
    // cells.
    QCOMPARE(run.mapping, QStringList(6, QString()));

    // a sheet with fewer columns than fields, under other names: mapped column by column
    const QString narrow = m_dir.filePath(QStringLiteral("narrow.xlsx"));
    QVERIFY(writeXlsx(
        narrow,
        {{QStringLiteral("表"), {{S("名称"), S("规格"), S("单位"), S("价格")}, {S("甲"), S("乙"), S("丙"), N(3)}}}}));
    m_dialogs->clear();
    ImportRun second;
    scriptImport(narrow, false, &second);
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    // Four columns under other names map by position, and the two extra fields get empty names.
    QCOMPARE(second.mapping, (QStringList{"名称", "规格", "单位", "价格", "", ""}));
    // Field 5 is the first unmapped one, so the import stops with this single box.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("第5个映射字段在Excel文件中不存在！")});
    // the missing ones chosen from the drop-down of "Excel字段"; "软件字段" stays as it is
    m_dialogs->clear();
    ImportRun picked;
    QStringList offered;
    bool fieldLocked = false;
    scriptImport(narrow, false, &picked, [&](TFrmExcelImport *f) {
        TMyStringGrid2 *g = f->StrGrd1;
        // Column 1 holds the software field names, which must not be editable.
        g->setCurrentCell_(1, 5);
        fieldLocked = !g->goEditing();
        // Rows 5 and 6 are the empty mappings for 备注 and 助记码. Each takes the first offered column,
        // "名称".
        for (int r : {5, 6}) {
            g->setCurrentCell_(2, r);
            g->edit(g->currentIndex());
            // Without an inplace editor the hook returns early, and the later checks on the
            // offered columns and the table then fail.
            TInplaceEditListMy *e = g->InplaceEditor();
            if (!e)
                return;
            e->dropDown();
            offered = e->pickItems();
            e->pickList()->setCurrentRow(0);
            e->closeUp(true);
        }
        // Moves the cursor back to row 1, column 1, after the two edits.
        g->setCurrentCell_(1, 1);
    });
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QVERIFY(fieldLocked);
    QCOMPARE(offered, (QStringList{"名称", "规格", "单位", "价格"}));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Excel文件共有：1 条数据，其中导入失败：0 条。")});
    // Both remark and mnemonic carry "甲", the value of the column picked for them.
    QCOMPARE(productsTable(), QStringLiteral("甲|乙|丙|3.0000|甲|甲|null"));

    // the add permission withdrawn while the window is open: nothing is read or sent
    const QString good = m_dir.filePath(QStringLiteral("good.xlsx"));
    QVERIFY(writeXlsx(good, {{QStringLiteral("商品"), {kProductRows.at(0), kProductRows.at(1)}}}));
    m_dialogs->clear();
    ImportRun third;
    scriptImport(good, false, &third,
                 [](TFrmExcelImport *) { CurrentUser.QuanXian[int(Qx::SangPinTianJia) - 1] = u'0'; });
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("当前用户没有“商品资料添加”权限！")});
    QVERIFY(third.progress.isEmpty());
    // The one row is the one imported by the previous run.
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl")), QStringLiteral("1"));
    // and without it the window does not open at all
    m_dialogs->clear();
    // Nothing is scripted for this click. The permission is still withdrawn, so the window must
    // refuse before any import dialog appears, which keeps unscripted at 0.
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("当前用户没有“商品资料添加”权限！")});
    QCOMPARE(m_dialogs->unscripted, 0);
}

void tst_ExcelImport::sheetChosenInTheWindow()
{
    const QString file = m_dir.filePath(QStringLiteral("two-sheets.xlsx"));
    QVERIFY(writeXlsx(file,
                      {{QStringLiteral("说明"), {{S("本表由仓库整理")}}},
                       {QStringLiteral("商品"), {kProductRows.at(0), kProductRows.at(1)}}}));
    auto *w = openWindow(JbzlLei::SangPin);
    ImportRun run;
    QStringList sheets, firstMapping;
    scriptImport(file, false, &run, [&](TFrmExcelImport *f) {
        for (int i = 0; i < f->CbbSheet->count(); ++i)
            sheets << f->CbbSheet->itemText(i);
        firstMapping = run.mapping;
        f->CbbSheet->setFocus();
        // A Down key on the focused combo box selects the next sheet, "商品", and the grid is mapped
        // again from its titles.
        QTest::keyClick(f->CbbSheet, Qt::Key_Down);
        run.mapping.clear();
        for (int r = 1; r < f->StrGrd1->RowCount(); ++r)
            run.mapping << f->StrGrd1->Cells(2, r);
    });
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QCOMPARE(sheets, (QStringList{"说明", "商品"}));
    // The first sheet's only cell acts as the header, giving one column mapped by position and
    // five empty mappings.
    QCOMPARE(firstMapping, (QStringList{"本表由仓库整理", "", "", "", "", ""}));
    QCOMPARE(run.mapping, (QStringList{"商品名称", "型号规格", "单位", "单价", "备注", "助记码"}));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Excel文件共有：1 条数据，其中导入失败：0 条。")});
    QCOMPARE(productsTable(), QStringLiteral("螺丝刀|PH2|把|12.5000|进口|lsd|null"));
}

void tst_ExcelImport::exportedPageImportsBack()
{
    QStringList sqls;
    // Names are zero-padded (商品01 to 商品60) and prices are i + 0.25. The doubled quote in the SQL
    // stores a single quote in each remark.
    for (int i = 1; i <= 60; ++i)
        sqls << QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, bz, jm) values "
                               "('p%1', '商品%2', '型号%1', '个', %1.25, '备注''%1', 'sp%1')")
                    .arg(i)
                    .arg(i, 2, 10, QLatin1Char('0'));
    write(sqls);
    auto *w = openWindow(JbzlLei::SangPin);
    buttonOf(w, QStringLiteral("下一页"))->click();
    // The second page holds ten rows.
    QCOMPARE(w->DbGrd1->rowCount(), 10);
    // A copy of the page data, kept to compare with the exported file and to know which rows to
    // delete.
    const MemTable page = w->ClientDataSetZb();

    // without the export permission nothing is written
    CurrentUser.QuanXian[int(Qx::SangPinZiLiaoDaoChu) - 1] = u'0';
    buttonOf(w, QStringLiteral("保存Excel"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("当前用户没有“商品资料导出”权限！")});
    // Restored here so the next export can proceed.
    CurrentUser.QuanXian[int(Qx::SangPinZiLiaoDaoChu) - 1] = u'1';

    // the current page, its visible columns under their titles
    m_dialogs->fileNames.enqueue(m_dir.filePath(QStringLiteral("page2.xls")));
    buttonOf(w, QStringLiteral("保存Excel"))->click();
    const QString saved = m_dir.filePath(QStringLiteral("page2.xlsx"));
    QString error;
    auto wb = ExcelReader::Open(saved, &error);
    QVERIFY2(wb, qPrintable(error));
    QList<TExcelRow> rows;
    QVERIFY2(wb->ReadSheet(0, &rows, &error), qPrintable(error));
    // The same header and row rules as the import are used to read the export back.
    const TExcelTable t = ExcelImportSql::SheetTable(rows);
    QCOMPARE(t.Names, (QStringList{"商品名称", "型号规格", "单位", "单价", "备注", "助记码"}));
    QCOMPARE(t.Rows.size(), 10);
    for (int r = 0; r < 10; ++r) {
        // Row 0 holds 商品10 with price 10.25 and remark "备注'10"; row 9 holds 商品01.
        const int i = 10 - r;   // the second page of names sorted downwards
        QCOMPARE(t.Rows.at(r).cell(0).text(), page.value(r, page.indexOf(QStringLiteral("SPMC"))).toString());
        QCOMPARE(t.Rows.at(r).cell(0).text(), QStringLiteral("商品%1").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(t.Rows.at(r).cell(3).value.toDouble(), i + 0.25);
        QCOMPARE(t.Rows.at(r).cell(4).text(), QStringLiteral("备注'%1").arg(i));
    }

    // deleted and imported back, the ten records are as they were (under new keys)
    const QString before = productsTable();
    QStringList names;
    for (int r = 0; r < page.rowCount(); ++r)
        names << QuotedStr(page.value(r, page.indexOf(QStringLiteral("SPMC"))).toString());
    write({QStringLiteral("delete from spzl where spmc in (") + names.join(u',') + u')'});
    // 60 records minus the 10 deleted leaves 50.
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl")), QStringLiteral("50"));
    m_dialogs->clear();
    ImportRun run;
    scriptImport(saved, false, &run);
    buttonOf(w, QStringLiteral("Excel导入"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Excel文件共有：10 条数据，其中导入失败：0 条。")});
    // Every field matches the snapshot, and the table does not include the id, so new keys do not
    // matter.
    QCOMPARE(productsTable(), before);
    QCOMPARE(m_dialogs->unscripted, 0);
}

// Small files that claim or repeat a great deal: a 4-million-character shared string in
// 400 rows, sheets of an .xls whose dimension records claim 65 536 × 256 cells, and a
// name one character longer than its column. Each refuses what does not fit with a
// message (the row and field, or the memory ceiling), writes nothing, and the program
// stays far below the memory its content claims, measured as the peak resident size
// while the import runs (and under a cap on its address space, so that a reader that
// runs away fails here instead of taking the machine's memory).
void tst_ExcelImport::hostileFilesStayBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");   // the boxes shown
    QStringList amplified{QStringLiteral("Excel文件共有：400 条数据，其中导入失败：400 条。")};
    // Rows 2 to 21 are twenty rows. The summary box lists those failures and then "……", even
    // though all 400 rows failed.
    for (int r = 2; r <= 21; ++r)
        amplified << QStringLiteral("第%1行：“商品名称”的内容超过了100个字符！").arg(r);
    QTest::newRow("amplified xlsx") << "amplified" << QStringList{amplified.join(u'\n') + QStringLiteral("\n……")};
    // the file is refused when it is opened; the import then has no file
    QTest::newRow("inflated xls") << "inflated"
                                  << QStringList{ExcelImportSql::OverLimitText(),
                                                 QStringLiteral("请打开一个Excel文件！")};
    QTest::newRow("a name one character too long")
        << "long name"
        << QStringList{QStringLiteral(
               "Excel文件共有：2 条数据，其中导入失败：1 条。\n第3行：“商品名称”的内容超过了100个字符！")};
}

void tst_ExcelImport::hostileFilesStayBounded()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    const QStringList titles{"商品名称", "型号规格", "单位", "单价", "备注", "助记码"};
    QString file = m_dir.filePath(QStringLiteral("hostile.xlsx"));
    if (kind == QLatin1String("amplified")) {
        QVERIFY(writeAmplifiedXlsx(file, titles, 4000000, 400));
        // The file must stay under 64 KiB while its content claims millions of characters.
        QVERIFY(QFileInfo(file).size() < 64 * 1024);
    } else if (kind == QLatin1String("inflated")) {
        file = m_dir.filePath(QStringLiteral("hostile.xls"));
        QVERIFY(writeBytes(file, xlsBytes(32, 65536, 256)));
    } else {
        QList<Cell> header;
        for (const QString &t : titles)
            header << S(t);
        QVERIFY(writeXlsx(file,
                          {{QStringLiteral("商品"),
                            {header,
                             {S(QString(100, u'名')), S("A"), S("个"), N(1)},
                             {S(QString(101, u'名')), S("B"), S("个"), N(1)}}}}));
    }
    auto *w = openWindow(JbzlLei::SangPin);
    ImportRun run;
    scriptImport(file, false, &run);
    QElapsedTimer took;
    took.start();
    // Measurement starts after the file is written and the window is opened, so only the import's
    // growth is counted.
    MemoryPeak peak;
    {
        // 1536 MiB. The cap holds only for this scope, around the single click that runs the whole
        // modal import.
        AddressSpaceCap cap(qint64(1536) * 1024 * 1024);
        buttonOf(w, QStringLiteral("Excel导入"))->click();
    }
    const qint64 grown = peak.growthMB();
    QCOMPARE(m_dialogs->texts(), expected);
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl")),
             kind == QLatin1String("long name") ? QStringLiteral("1") : QStringLiteral("0"));
    // The memory growth limit, under 160 MB, is checked only where the peak could be reset;
    // otherwise only the cap applies.
    if (peak.isReset())
        QVERIFY2(grown < 160, qPrintable(QStringLiteral("the import grew the program by %1 MB").arg(grown)));
    else
        QWARN("the peak resident size cannot be reset here; only the address-space cap guards the import");
    // The whole click, including refusal and the message boxes, must finish within 20 seconds.
    QVERIFY2(took.elapsed() < 20000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
    qInfo("%s: %lld MB at the peak, %lld ms", qPrintable(kind), grown, took.elapsed());
}
QTEST_MAIN(tst_ExcelImport)
#include "tst_ExcelImport.moc"

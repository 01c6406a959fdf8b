// The list-window base: a product list built on it keeps the user's column widths
// and order in its column file across openings, pages through its rows with the
// page buttons, and shows prices with new decimals after the settings change.
#include "LieBiaoBase.h"

#include "AppState.h"
#include "DefaultColInfos.h"
#include "IniCaoZuo.h"
#include "KvClasses.h"
#include "KvDbGrid.h"
#include "PromptAnswers.h"
#include "ScriptedDialogs.h"

#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A product list over a table held in memory: pages are cut from it as the
// database's row range would cut them.
class ProductList : public TFrmLieBiaoBase {
public:
    // sName, fConfigPath and fIniFile are set before AddListGrid is called. The column file then
    // comes out as folder + sName + "dg1.db", the path columnFileRoundTrip reads.
    ProductList(const QString &folder, const MemTable &all) : m_all(all)
    {
        sName = QStringLiteral("SpglSname");
        fConfigPath = folder;
        fIniFile = folder + QStringLiteral("Set.Ini");
        grid = new TKvDbGrid(this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        AddListGrid(grid, &SangPinLbzdSet, QStringLiteral("dg1.db"));
        resize(800, 400);
    }
    TKvDbGrid *grid;
    // Filled by LoadPage before slicing, one entry per page load, e.g. " rows 21 to 40" for page 2
    // at 20 rows per page.
    QStringList loaded;   // the row ranges of the pages loaded

    void LoadPage() override
    {
        loaded << Fy.RowsClause();
        MemTable page = m_all;
        page.clearRows();
        // Zero-based first row: page 3 at 20 per page gives 40. The qMin bound stops at the
        // table's end, so page 3 of 45 rows holds rows 40 to 44, five rows.
        const int first = (Fy.CurrentPage() - 1) * Fy.RecordInAPage();
        for (int r = first; r < qMin(m_all.rowCount(), first + Fy.RecordInAPage()); ++r)
            page.appendRow(m_all.rowValues(r));
        ShowTable(0, page);
    }

private:
    MemTable m_all;
};

// Every row has the same price 1.2345, so only the display precision changes the DJ text. The IDs
// run from "1" to the count.
MemTable products(int count)
{
    MemTable t;
    t.addColumn(QStringLiteral("SPMC"), FieldType::String, 60);
    t.addColumn(QStringLiteral("XHGG"), FieldType::String, 60);
    t.addColumn(QStringLiteral("DW"), FieldType::String, 10);
    t.addColumn(QStringLiteral("DJ"), FieldType::Fixed, 0, 4);
    t.addColumn(QStringLiteral("BZ"), FieldType::String, 60);
    t.addColumn(QStringLiteral("LBBH"), FieldType::String, 20);
    t.addColumn(QStringLiteral("JM"), FieldType::String, 20);
    t.addColumn(QStringLiteral("ID"), FieldType::String, 20);
    for (int i = 1; i <= count; ++i)
        t.appendRow(QVariantList{QStringLiteral("螺丝%1").arg(i), QStringLiteral("M%1").arg(i), QStringLiteral("个"),
                     QVariant::fromValue(*Currency::parse(QStringLiteral("1.2345"))), QString(), QStringLiteral("p"), QString(),
                     QString::number(i)});
    return t;
}

} // namespace

class tst_LieBiaoBase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnFileRoundTrip();
    void pageButtons();
    void settingsChangeBringsNewDecimals();

private:
    // One temporary directory for the whole object. init gives each test function its own
    // subfolder, so column files and Set.Ini never carry over.
    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void tst_LieBiaoBase::init()
{
    // For example, "<tmp>/pageButtons/".
    m_folder = m_dir.path() + u'/' + QString::fromLatin1(QTest::currentTestFunction()) + u'/';
    QDir().mkpath(m_folder);
    // A new ScriptedDialogs per test, so lastText, texts and unscripted only see that test's
    // dialogs.
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // Reset in init and cleanup, so DanJiaXiaoSu = 4 from settingsChangeBringsNewDecimals does not
    // reach other tests.
    XtszInfo = TXtszInfo();
}

void tst_LieBiaoBase::cleanup()
{
    m_dialogs.reset();
    XtszInfo = TXtszInfo();
}

void tst_LieBiaoBase::columnFileRoundTrip()
{
    {
        ProductList list(m_folder, products(3));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.grid->columnField(0), QStringLiteral("SPMC"));
        // The user widens "型号规格" and drags "单价" to the front.
        const int xhgg = list.grid->positionOfField(QStringLiteral("XHGG"));
        list.grid->setColumnWidth(xhgg, 234);
        list.grid->moveColumn(list.grid->positionOfField(QStringLiteral("DJ")), 0);
        list.close();
    }
    const QString file = m_folder + QStringLiteral("SpglSnamedg1.db");
    QVERIFY(QFile::exists(file));
    TCols_kv saved;
    SangPinLbzdSet(saved);
    // SangPinLbzdSet supplies the default columns, and SetFromFile applies the saved widths over
    // them. Lk holds the 234.
    saved.SetFromFile(file);
    QCOMPARE(saved.ColInfos[saved.IndexOfDbZdm(QStringLiteral("XHGG"))].Lk, 234);

    ProductList again(m_folder, products(3));
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.grid->columnField(0), QStringLiteral("DJ"));
    QCOMPARE(again.grid->columnWidth(again.grid->positionOfField(QStringLiteral("XHGG"))), 234);
    QCOMPARE(again.Lbzd().ColInfos.first().DbZdm, QStringLiteral("DJ"));
}

void tst_LieBiaoBase::pageButtons()
{
    // Written before the list is built. ReadRecordInAPage, called after show, takes 20 from it.
    IniWriteInt(QStringLiteral("fRecordInAPage"), QStringLiteral("SpglSname"), 20, m_folder + QStringLiteral("Set.Ini"));
    ProductList list(m_folder, products(45));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.ReadRecordInAPage();
    // 45 records at 20 per page gives three pages.
    list.Fy.SetRecordCount(45);
    list.Fy.SetCurrentPage(1);

    // On page 1, PriorPage shows its message and calls no LoadPage, so loaded stays empty.
    list.PriorPage();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前已是第一页!"));
    QVERIFY(list.loaded.isEmpty());
    list.NextPage();
    list.LastPage();
    // Page 3 is asked for as " rows 41 to 60" even though only five rows exist there.
    QCOMPARE(list.loaded, QStringList({" rows 21 to 40", " rows 41 to 60"}));
    QCOMPARE(list.grid->rowCount(), 5);
    QCOMPARE(list.Fy.StatusText(list.grid->rowCount()), QStringLiteral("共45条. 20条/页.共3页第3页.当前页：5条"));

    // The handler is queued before GoToPage opens its modal input, and it types "2" and confirms.
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("2"));
    list.GoToPage();
    QCOMPARE(list.loaded.last(), QStringLiteral(" rows 21 to 40"));

    QStringList prompts;
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("30"), &prompts);
    list.ChangeRecordInAPage();
    QCOMPARE(prompts.value(0).left(12), QStringLiteral("请输入每页欲显示记录数。"));
    // Changing the page size loads page 1 again with the new size and stores 30 in Set.Ini.
    QCOMPARE(list.loaded.last(), QStringLiteral(" rows 1 to 30"));
    QCOMPARE(IniReadInt(QStringLiteral("fRecordInAPage"), QStringLiteral("SpglSname"), m_folder + QStringLiteral("Set.Ini"), 0), 30);

    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("-3"));
    list.ChangeRecordInAPage();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("输入的值应该为大于0的整数!"));
    QCOMPARE(list.Fy.RecordInAPage(), 30);
    // Zero means every modal dialog in the test was answered by a queued handler.
    QCOMPARE(m_dialogs->unscripted, 0);
}

void tst_LieBiaoBase::settingsChangeBringsNewDecimals()
{
    ProductList list(m_folder, products(2));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Two records fit on one page, so both FirstPage and LastPage are refused.
    list.Fy.SetRecordCount(2);
    list.FirstPage();   // already on page 1: refused, nothing loaded
    list.LastPage();    // one page only: refused as well
    QCOMPARE(m_dialogs->texts(), QStringList({"当前已是第一页!", "当前已是最后一页!"}));
    list.ShowTable(0, products(2));
    const int dj = list.grid->positionOfField(QStringLiteral("DJ"));
    // Column 0's width is set before the settings command, to show the refresh keeps it.
    list.grid->setColumnWidth(0, 150);
    // With the default XtszInfo, 1.2345 is shown as 1.23.
    QCOMPARE(list.grid->cellText(0, dj), QStringLiteral("1.23"));

    XtszInfo.DanJiaXiaoSu = 4;
    TCommandInfo settings;
    settings.MessageID = Cmd::XiTonSeZhi;
    // Cmd::XiTonSeZhi makes the list redraw prices with DanJiaXiaoSu decimals.
    list.ExecuteCmd(settings);
    QCOMPARE(list.grid->cellText(0, dj), QStringLiteral("1.2345"));
    QCOMPARE(list.grid->columnWidth(0), 150);   // the grid's columns stay as the user left them
}

QTEST_MAIN(tst_LieBiaoBase)
#include "tst_LieBiaoBase.moc"

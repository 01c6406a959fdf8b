// The data grid filled from a column set and a data packet: columns, hidden columns,
// check boxes, footers, frozen columns, title clicks, widths back into the column
// file, export read back by LibreOffice, and a screenshot.
#include "AppState.h"
#include "ColInfo.h"
#include "ColInfoGrid.h"
#include "DataPacket.h"
#include "DefaultColInfos.h"
#include "KvDbGrid.h"
#include "ScriptedDialogs.h"
#include "TestInstall.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Delivery note headers as the management window loads them (a subset of fields,
// in another order than the set, plus a field the set does not know).
MemTable headerPacket()
{
    MemTable t;
    t.addColumn("LSH", FieldType::String, 20);
    t.addColumn("DJBH", FieldType::String, 20);
    t.addColumn("WLDW", FieldType::String, 50);
    t.addColumn("DJJE", FieldType::Fixed, 18, 4);
    t.addColumn("YJQ", FieldType::String, 1);
    t.addColumn("YWRQ", FieldType::Date);
    t.addColumn("WLDWID", FieldType::String, 20);
    t.addColumn("EXTRA", FieldType::String, 10);
    t.appendRow({"L0001", "SHD-0001", "上海东方贸易有限公司", QVariant::fromValue(Currency::fromRaw(1234500)), "1",
                 QDate(2024, 1, 5), "W1", "x"});
    t.appendRow({"L0002", "SHD-0002", "北京华联商厦", QVariant::fromValue(Currency::fromRaw(99999)), "0",
                 QDate(2024, 2, 29), "W2", "y"});
    t.appendRow({"L0003", "SHD-0003", "广州白云批发", QVariant::fromValue(Currency::fromRaw(-5000)), "1",
                 QDate(2023, 12, 31), "W3", "z"});
    return t;
}

// The header set trimmed to the packet's fields, so that positions are easy to read.
TCols_kv headerSet()
{
    TCols_kv cols;
    SonHuoDanZbzdSet(cols);
    const QStringList keep{"LSH", "DJBH", "WLDW", "DJJE", "YJQ", "YWRQ", "WLDWID"};
    TColinfos_kv kept;
    for (const TColInfo_kv &c : cols.ColInfos) {
        if (keep.contains(c.DbZdm))
            kept << c;
    }
    cols.ColInfos = kept;
    return cols;
}

// The header set and packet with the footer of a list: "合计" and the amounts' sum.
void fillWithTotals(TKvDbGrid &grid)
{
    TCols_kv cols = headerSet();
    FillDbgrdCol(cols, &grid);
    grid.setData(headerPacket());
    FormatCds(cols, &grid);
    grid.setFooterVisible(true);
    grid.setFooterText("LSH", "合计");
    grid.setFooterSum("djje");
}

QString visibleCaptions(const TKvDbGrid &g)
{
    QStringList s;
    for (int p = 0; p < g.columnCount(); ++p) {
        if (g.isColumnVisible(p))
            s << g.titleCaption(p);
    }
    return s.join(u'|');
}

QPoint titleCentre(QTableView *view, int logical)
{
    QHeaderView *h = view->horizontalHeader();
    return QPoint(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2);
}

} // namespace

class tst_KvDbGrid : public QObject {
    Q_OBJECT
private slots:
    void init() { XtszInfo = DefaultXtszInfo(); }

    void fillsFromSetAndPacket();
    void columnFileOrderAndFrozen();
    void userWidthsAndOrderLandInColumnFile();
    void titleClickReportsField();
    void sortArrows();
    void footerSumsAndText();
    void accessibleTableAndFooter();
    void exportReadBackByLibreOffice();
    void saveExcelFlow();
    void screenshot();
};

void tst_KvDbGrid::fillsFromSetAndPacket()
{
    TCols_kv cols = headerSet();
    TKvDbGrid grid;
    FillDbgrdCol(cols, &grid);
    grid.setData(headerPacket());
    FormatCds(cols, &grid);

    QCOMPARE(grid.columnCount(), 7);
    QCOMPARE(visibleCaptions(grid), QStringLiteral("流水号|单据编号|客户名称|单据金额|已结清|业务日期"));
    QCOMPARE(grid.columnField(6), QStringLiteral("WLDWID"));
    QVERIFY(!grid.isColumnVisible(6));   // always hidden
    QCOMPARE(grid.cellText(0, 2), QStringLiteral("上海东方贸易有限公司"));
    QCOMPARE(grid.cellText(0, 3), QStringLiteral("123.45"));   // two amount decimals
    QCOMPARE(grid.cellText(2, 3), QStringLiteral("-0.50"));
    QCOMPARE(grid.cellText(1, 5), QStringLiteral("2024-02-29"));

    // The logical column draws check boxes over "1"/"0".
    KvGridModel *m = grid.model();
    QCOMPARE(m->data(m->index(0, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m->data(m->index(1, 4), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!m->data(m->index(0, 4), Qt::DisplayRole).isValid());
    QVERIFY(!m->data(m->index(0, 3), Qt::CheckStateRole).isValid());
    // Alignment comes from the set (all centred here).
    QCOMPARE(m->data(m->index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignHCenter | Qt::AlignVCenter);

    // Whole-row, single selection, read-only; a row indicator.
    QCOMPARE(grid.view()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid.view()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(grid.view()->alternatingRowColors());
    QSignalSpy rows(&grid, &TKvDbGrid::currentRowChanged);
    grid.setCurrentRow(2);
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(rows.count(), 1);
    QCOMPARE(m->headerData(2, Qt::Vertical).toString(), QStringLiteral("▶"));
    QCOMPARE(m->headerData(1, Qt::Vertical).toString(), QString());

    // A plain fill: no check boxes, no title buttons, no frozen columns.
    cols.FSuoDinLieSu = 2;
    FillDbgrdCol(cols, &grid, true);
    QVERIFY(!m->data(m->index(0, 4), Qt::CheckStateRole).isValid());
    QVERIFY(!grid.titleButtons());
    QCOMPARE(grid.frozenColumns(), 0);
}

void tst_KvDbGrid::columnFileOrderAndFrozen()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ShdGlSname_db1.db");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[WLDW]\r\nxh=0\r\nfLk=150\r\n[DJBH]\r\nxh=1\r\n[LSH]\r\nxh=2\r\nfXianShiFangShi=1\r\n"
            "[DJJE]\r\nxh=3\r\nfLk=900\r\nfDqfs=1\r\n[YJQ]\r\nxh=4\r\n[YWRQ]\r\nxh=5\r\n[WLDWID]\r\nxh=6\r\n"
            "[ColSortConfig]\r\nLockedColCount=2\r\n");
    f.close();

    TCols_kv cols = headerSet();
    cols.SetFromFile(file);
    TKvDbGrid grid;
    grid.resize(500, 300);
    FillDbgrdCol(cols, &grid);
    grid.setData(headerPacket());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(visibleCaptions(grid), QStringLiteral("客户名称|单据编号|单据金额|已结清|业务日期"));
    QVERIFY(!grid.isColumnVisible(2));              // hidden by the file
    QCOMPARE(grid.columnWidth(0), 150);
    QCOMPARE(grid.columnWidth(3), 400);             // cut in the grid ...
    QCOMPARE(cols.ColInfos[3].Lk, 400);             // ... and in the set
    QCOMPARE(grid.model()->data(grid.model()->index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);

    // The frozen part shows exactly the two leading columns, over the left edge.
    QCOMPARE(grid.frozenColumns(), 2);
    QTableView *fv = grid.frozenView();
    QVERIFY(fv->isVisible());
    QVERIFY(!fv->isColumnHidden(0));
    QVERIFY(!fv->isColumnHidden(1));
    for (int l = 2; l < 7; ++l)
        QVERIFY(fv->isColumnHidden(l));
    QCOMPARE(fv->width(), 150 + 80);
    // Scrolling sideways leaves the frozen part where it is; scrolling down moves both.
    grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
    QCOMPARE(fv->x(), grid.view()->verticalHeader()->width() + grid.view()->frameWidth());
    QCOMPARE(fv->horizontalHeader()->sectionViewportPosition(0), 0);
}

void tst_KvDbGrid::userWidthsAndOrderLandInColumnFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ShdGlSname_db1.db");
    TCols_kv cols = headerSet();
    TKvDbGrid grid;
    FillDbgrdCol(cols, &grid);
    grid.setData(headerPacket());

    // The user widens "客户名称" and drags "单据金额" to the front.
    grid.view()->horizontalHeader()->resizeSection(2, 222);
    grid.moveColumn(3, 0);
    QCOMPARE(grid.columnField(0), QStringLiteral("DJJE"));

    SetColSortandWidthFromDbGrd(cols, &grid);
    QVERIFY(cols.SaveToFile(file));

    TCols_kv next = headerSet();
    next.SetFromFile(file);
    QCOMPARE(next.ColInfos[0].DbZdm, QStringLiteral("DJJE"));
    QCOMPARE(next.ColInfos[next.IndexOfDbZdm("WLDW")].Lk, 222);
    QCOMPARE(next.ColInfos[next.IndexOfDbZdm("WLDW")].Xh, 3);
    // The hidden column keeps its width.
    QCOMPARE(next.ColInfos[next.IndexOfDbZdm("WLDWID")].Lk, 80);

    TKvDbGrid again;
    FillDbgrdCol(next, &again);
    QCOMPARE(again.columnField(0), QStringLiteral("DJJE"));
    QCOMPARE(again.columnWidth(3), 222);
}

void tst_KvDbGrid::titleClickReportsField()
{
    TCols_kv cols = headerSet();
    cols.FSuoDinLieSu = 1;
    TKvDbGrid grid;
    grid.resize(600, 300);
    FillDbgrdCol(cols, &grid);
    grid.setData(headerPacket());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &TKvDbGrid::titleClicked);

    QTest::mouseClick(grid.view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      titleCentre(grid.view(), 3));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("DJJE"));
    QCOMPARE(spy.last().at(1).toInt(), 3);

    // The frozen column's title lies over the main one and reports too.
    QTest::mouseClick(grid.frozenView()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      titleCentre(grid.frozenView(), 0));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("LSH"));

    grid.setTitleButtons(false);
    QTest::mouseClick(grid.view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      titleCentre(grid.view(), 2));
    QCOMPARE(spy.count(), 2);
}

void tst_KvDbGrid::sortArrows()
{
    TCols_kv cols = headerSet();
    TKvDbGrid grid;
    FillDbgrdCol(cols, &grid);
    cols.SortField = "DJJE";
    cols.SortValue = "ASC";
    grid.SetSortArrows(cols);
    QCOMPARE(grid.titleCaption(3), QStringLiteral("单据金额↑"));
    cols.SortValue = "desc";
    grid.SetSortArrows(cols);
    QCOMPARE(grid.titleCaption(3), QStringLiteral("单据金额↓"));

    cols.SortType = MuiltFieldSort;
    cols.SortFields = {"WLDW", "DJJE", "WLDW"};
    cols.SortValues = {"asc", "asc", "desc"};
    grid.SetSortArrows(cols);
    QCOMPARE(grid.titleCaption(2), QStringLiteral("客户名称↑"));   // first entry counts
    QCOMPARE(grid.titleCaption(3), QStringLiteral("单据金额↑"));
    QCOMPARE(grid.titleCaption(0), QStringLiteral("流水号"));
    // The reconciliation statements mark ascending with a down arrow.
    grid.SetSortArrows(cols, false);
    QCOMPARE(grid.titleCaption(2), QStringLiteral("客户名称↓"));
}

void tst_KvDbGrid::footerSumsAndText()
{
    XtszInfo.JinEXiaoSu = 3;
    TKvDbGrid grid;
    fillWithTotals(grid);
    QVERIFY(grid.footerVisible());
    QCOMPARE(grid.footerText(0), QStringLiteral("合计"));
    QCOMPARE(grid.footerText(3), QStringLiteral("132.950"));   // 123.45 + 9.9999 - 0.5
    QCOMPARE(grid.footerText(1), QString());

    // New data gives a new sum; clearing removes all footers.
    MemTable t = headerPacket();
    t.deleteRow(0);
    grid.setData(t);
    QCOMPARE(grid.footerText(3), QStringLiteral("9.500"));

    // A sum past what a Currency holds is named as such, never shown wrapped: two
    // amounts at the top of the range once added up to a large negative figure.
    t = headerPacket();
    t.setValue(0, 3, QVariant::fromValue(Currency::fromRaw(Currency::MaxRaw)));
    t.setValue(1, 3, QVariant::fromValue(Currency::fromRaw(Currency::MaxRaw)));
    t.setValue(2, 3, QVariant::fromValue(Currency::fromRaw(-1)));
    grid.setData(t);
    QCOMPARE(grid.footerText(3), QStringLiteral("超出范围"));
    t.setValue(1, 3, QVariant::fromValue(Currency::fromRaw(-Currency::MaxRaw)));
    grid.setData(t);
    QCOMPARE(grid.footerText(3), QStringLiteral("0.000"));
    grid.clearFooters();
    QCOMPARE(grid.footerText(0), QString());
}

namespace {

QStringList childNames(QAccessibleInterface *iface, QAccessible::Text t = QAccessible::Name)
{
    QStringList out;
    for (int i = 0; i < iface->childCount(); ++i)
        out << iface->child(i)->text(t);
    return out;
}

} // namespace

// What a screen reader reads: the columns the user sees with their titles, the
// cells as shown, and the footer's texts, all kept current.
void tst_KvDbGrid::accessibleTableAndFooter()
{
    XtszInfo.JinEXiaoSu = 3;
    TKvDbGrid grid;
    grid.setAccessibleName(QStringLiteral("单据列表"));
    fillWithTotals(grid);
    grid.resize(800, 300);
    grid.show();

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid.view());
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("单据列表"));
    QAccessibleTableInterface *t = table->tableInterface();
    QCOMPARE(t->rowCount(), 3);
    QStringList titles;
    for (int c = 0; c < t->columnCount(); ++c)
        titles << t->columnDescription(c);
    // the hidden WLDWID is not there, neither by title nor by field code
    QCOMPARE(titles.join(u'|'), visibleCaptions(grid));
    QCOMPARE(t->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("上海东方贸易有限公司"));
    QCOMPARE(t->cellAt(0, 2)->text(QAccessible::Description), QStringLiteral("客户名称"));
    QCOMPARE(t->cellAt(2, 3)->text(QAccessible::Name), QStringLiteral("-0.500"));
    QCOMPARE(t->cellAt(0, 4)->text(QAccessible::Name), QStringLiteral("是"));   // a ticked box
    QCOMPARE(t->cellAt(1, 4)->text(QAccessible::Name), QStringLiteral("否"));
    QCOMPARE(t->cellAt(-1, 3)->role(), QAccessible::ColumnHeader);
    QCOMPARE(table->childCount(), 6 * 4);
    QCOMPARE(table->indexOfChild(t->cellAt(1, 2)), 2 * 6 + 2);
    QCOMPARE(t->cellAt(1, 2)->tableCellInterface()->columnHeaderCells().first()->text(QAccessible::Name),
             QStringLiteral("客户名称"));
    QVERIFY(t->cellAt(3, 0) == nullptr);

    // a column the user moves is read where he put it; selecting a row moves the current row
    grid.moveColumn(2, 0);
    QCOMPARE(t->columnDescription(0), QStringLiteral("客户名称"));
    QCOMPARE(t->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("北京华联商厦"));
    QVERIFY(t->selectRow(2));
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(t->selectedRows(), QList<int>{2});
    grid.moveColumn(0, 2);

    // the footer: one text per visible column under its title, and the whole row at once
    QAccessibleInterface *outer = QAccessible::queryAccessibleInterface(&grid);
    QAccessibleInterface *footer = nullptr;
    for (int i = 0; i < outer->childCount(); ++i)
        if (outer->child(i)->role() == QAccessible::Footer)
            footer = outer->child(i);
    QVERIFY(footer);
    QCOMPARE(footer->text(QAccessible::Name), QStringLiteral("单据列表合计"));
    QCOMPARE(childNames(footer), (QStringList{"合计", "", "", "132.950", "", ""}));
    QCOMPARE(footer->child(3)->text(QAccessible::Description), QStringLiteral("单据金额"));
    QCOMPARE(footer->text(QAccessible::Description), QStringLiteral("合计，单据金额 132.950"));
    MemTable fewer = headerPacket();
    fewer.deleteRow(0);
    grid.setData(fewer);
    QCOMPARE(footer->child(3)->text(QAccessible::Name), QStringLiteral("9.500"));
    QCOMPARE(t->rowCount(), 2);
}

void tst_KvDbGrid::exportReadBackByLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; run scripts/install-deps.sh --with-tests to read the export back");

    TCols_kv cols = headerSet();
    TKvDbGrid grid;
    FillDbgrdCol(cols, &grid);
    grid.setData(headerPacket());
    FormatCds(cols, &grid);
    grid.moveColumn(2, 0);
    cols.SortField = "WLDW";
    cols.SortValue = "asc";
    grid.SetSortArrows(cols);

    QTemporaryDir dir;
    const QString xlsx = dir.filePath("导出.xlsx");
    QString error;
    QVERIFY2(grid.exportToXlsx(xlsx, &error), qPrintable(error));

    QProcess p;
    p.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("lo-profile"), "--headless", "--convert-to",
                      "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.path(), xlsx});
    QVERIFY(p.waitForFinished(180000));
    QFile csv(dir.filePath("导出.csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(p.readAllStandardError()));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // Titles without the sort arrow, visible columns in their order; the hidden
    // WLDWID and the field outside the set are left out.
    QCOMPARE(lines[0], QStringLiteral("客户名称,流水号,单据编号,单据金额,已结清,业务日期"));
    QCOMPARE(lines[1], QStringLiteral("上海东方贸易有限公司,L0001,SHD-0001,123.45,1,2024-01-05"));
    QCOMPARE(lines[2], QStringLiteral("北京华联商厦,L0002,SHD-0002,10.00,0,2024-02-29"));
    QCOMPARE(lines[3], QStringLiteral("广州白云批发,L0003,SHD-0003,-0.50,1,2023-12-31"));

    QVERIFY(!grid.exportToXlsx("/nonexistent-folder/x.xlsx", &error));
    QVERIFY(!error.isEmpty());
}

void tst_KvDbGrid::saveExcelFlow()
{
    ScriptedDialogs dlg;
    TCols_kv cols = headerSet();
    TKvDbGrid grid;
    FillDbgrdCol(cols, &grid);
    QVERIFY(!grid.SaveExcel());
    QCOMPARE(dlg.lastText(), QStringLiteral("当前没有可供操作的记录！"));

    grid.setData(headerPacket());
    QTemporaryDir dir;
    // The extension is forced to .xlsx.
    dlg.fileNames.enqueue(dir.filePath("list.xls"));
    QVERIFY(grid.SaveExcel());
    QVERIFY(QFile::exists(dir.filePath("list.xlsx")));

    // An existing file is replaced only after "Yes".
    const qint64 before = QFileInfo(dir.filePath("list.xlsx")).size();
    QFile::resize(dir.filePath("list.xlsx"), 3);
    dlg.fileNames.enqueue(dir.filePath("list.xlsx"));
    dlg.answers.enqueue(Answer::No);
    QVERIFY(!grid.SaveExcel());
    QCOMPARE(dlg.lastText(), QStringLiteral("目标文件已存在，确认覆盖目标文件吗？"));
    QCOMPARE(QFileInfo(dir.filePath("list.xlsx")).size(), 3);
    dlg.fileNames.enqueue(dir.filePath("list.xlsx"));
    dlg.answers.enqueue(Answer::Yes);
    QVERIFY(grid.SaveExcel());
    QCOMPARE(QFileInfo(dir.filePath("list.xlsx")).size(), before);

    dlg.fileNames.enqueue(QString());   // cancelled
    QVERIFY(!grid.SaveExcel());
    QCOMPARE(dlg.unscripted, 0);
}

void tst_KvDbGrid::screenshot()
{
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(13);
    TCols_kv cols = headerSet();
    cols.FSuoDinLieSu = 2;
    cols.ColInfos[2].Lk = 180;
    TKvDbGrid grid;
    grid.setFont(font);
    grid.resize(520, 220);
    FillDbgrdCol(cols, &grid);
    MemTable t = headerPacket();
    for (int i = 0; i < 10; ++i)
        t.appendTable(headerPacket());
    grid.setData(t);
    FormatCds(cols, &grid);
    grid.setFooterVisible(true);
    grid.setFooterText("LSH", "合计");
    grid.setFooterSum("DJJE");
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentRow(1);
    grid.view()->horizontalScrollBar()->setValue(120);   // the frozen columns stay
    QTest::qWait(20);

    // The frozen part spans the whole height of the rows area.
    QCOMPARE(grid.frozenView()->height(),
             grid.view()->viewport()->height() + grid.view()->horizontalHeader()->height());
    const QImage image = grid.grab().toImage();
    QVERIFY(!image.isNull());
    const QString out = QDir(TestInstall::buildDir()).filePath("grid_screenshot.png");
    QVERIFY2(image.save(out), qPrintable(out));
    qInfo("screenshot written to %s", qPrintable(out));
}

QTEST_MAIN(tst_KvDbGrid)
#include "tst_KvDbGrid.moc"

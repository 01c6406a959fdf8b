// The line-entry grid: row numbers, alignment, DelContent, Tab wrap-around, the
// in-place editor's ellipsis button and pick list, and its columns from a set.
#include "AppState.h"
#include "ColInfoGrid.h"
#include "DefaultColInfos.h"
#include "MyStringGrid2.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

class tst_MyStringGrid2 : public QObject {
    Q_OBJECT
private slots:
    void rowNumbersAndDelContent();
    void alignments();
    void rightAlignedTextIsTwoPixelsFromEdge();
    void tabWrapsAround();
    void ellipsisButton();
    void pickList();
    void pickListKeys();
    void rowNumberColumnIsFixed();
    void columnsFromSetAndBack();
};

void tst_MyStringGrid2::rowNumbersAndDelContent()
{
    TMyStringGrid2 g;
    g.setColCount(8);
    g.setRowCount_(8);
    for (int c = 1; c < 8; ++c) {
        g.setCells(c, 0, QStringLiteral("T%1").arg(c));
        for (int r = 1; r < 8; ++r)
            g.setCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
    }
    g.setCells(0, 3, "held");
    QCOMPARE(g.DisplayText(0, 0), QString());   // no heading set
    QCOMPARE(g.DisplayText(0, 5), QStringLiteral("5"));
    g.DelContent();
    QCOMPARE(g.Rows(0).mid(1), (QStringList{"T1", "T2", "T3", "T4", "T5", "T6", "T7"}));
    for (int c = 1; c < 8; ++c) {
        for (int r = 1; r < 8; ++r)
            QCOMPARE(g.Cells(c, r), QString());
    }
    QCOMPARE(g.Cells(0, 3), QStringLiteral("held"));

    g.setRowCount_(12);
    QCOMPARE(g.DisplayText(0, 11), QStringLiteral("11"));
    QCOMPARE(g.Cells(2, 11), QString());
    g.setXuHaoLieBiaoTi("行");
    QCOMPARE(g.DisplayText(0, 0), QStringLiteral("行"));
    g.DeleteRow(1);
    QCOMPARE(g.RowCount(), 11);
}

void tst_MyStringGrid2::alignments()
{
    TMyStringGrid2 g;
    g.setColCount(3);
    QCOMPARE(g.ColAlign(2), taLeftJustify);
    g.setColAlign(0, taCenter);
    g.setColAlign(2, taRightJustify);
    g.setColAlign(3, taCenter);   // outside: ignored
    QCOMPARE(g.ColAlign(3), taCenter);   // outside: column 0's
    QCOMPARE(g.ColAlign(-1), taCenter);
    g.setColCount(5);
    QCOMPARE(g.ColAlign(2), taRightJustify);
    QCOMPARE(g.ColAlign(4), taLeftJustify);
    g.setColCount(2);
    QCOMPARE(g.ColAlign(2), taCenter);   // gone with the column
    QCOMPARE(g.CellAlignment(1, 0), Qt::AlignHCenter);   // titles centred
    QCOMPARE(g.CellAlignment(0, 3), Qt::AlignHCenter);
}

void tst_MyStringGrid2::rightAlignedTextIsTwoPixelsFromEdge()
{
    TMyStringGrid2 g;
    g.setColCount(3);
    g.setRowCount_(3);
    g.setShowGrid(false);
    g.setColWidths(1, 100);
    g.setColAlign(1, taRightJustify);
    g.setCells(1, 1, "8");
    g.resize(300, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.clearSelection();
    g.setCurrentCell(-1, -1);
    const QRect cell = g.visualRect(g.model()->index(0, 1));
    const QImage img = g.viewport()->grab(cell).toImage();
    int rightmost = -1;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            if (qGray(img.pixel(x, y)) < 128)
                rightmost = qMax(rightmost, x);
        }
    }
    // The glyph's ink ends at the margin or a pixel inside it (side bearing).
    QVERIFY2(rightmost >= cell.width() - 5 && rightmost <= cell.width() - 3, qPrintable(QString::number(rightmost)));
}

void tst_MyStringGrid2::tabWrapsAround()
{
    TMyStringGrid2 g;
    g.setColCount(4);
    g.setRowCount_(3);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setFocus();
    g.setCurrentCell_(3, 1);
    QTest::keyClick(&g, Qt::Key_Tab);
    QCOMPARE(g.Col(), 1);
    QCOMPARE(g.Row(), 2);
    g.setCurrentCell_(3, 2);
    QTest::keyClick(&g, Qt::Key_Tab);   // last cell: back to the first line, no row added
    QCOMPARE(g.Col(), 1);
    QCOMPARE(g.Row(), 1);
    QCOMPARE(g.RowCount(), 3);
    QTest::keyClick(&g, Qt::Key_Backtab);
    QCOMPARE(g.Col(), 3);
    QCOMPARE(g.Row(), 2);
}

void tst_MyStringGrid2::ellipsisButton()
{
    TMyStringGrid2 g;
    g.setColCount(3);
    g.setRowCount_(3);
    g.setGoEditing(true);
    QList<QPair<int, int>> clicks;
    g.OnGetEditStyle = [](int col, int, TEditStyle &s) { s = col == 1 ? esEllipsis : esSimple; };
    g.OnEditButtonClick = [&clicks](TMyStringGrid *, int c, int r) { clicks << qMakePair(c, r); };
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));

    g.setCurrentCell_(1, 2);
    g.edit(g.currentIndex());
    TInplaceEditListMy *e = g.InplaceEditor();
    QVERIFY(e);
    QVERIFY(e->button()->isVisibleTo(e));
    QCOMPARE(e->button()->width(), g.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, e));
    QTest::keyClick(e->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(clicks, (QList<QPair<int, int>>{{1, 2}}));
    QTest::mouseClick(e->button(), Qt::LeftButton);
    QCOMPARE(clicks.size(), 2);
    g.setButtonWidth(30);   // reaches the open editor at once
    QCOMPARE(e->button()->width(), 30);

    // Typing goes into the cell when the editor closes.
    e->setText("abc");
    QTest::keyClick(e->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(g.Cells(1, 2), QStringLiteral("abc"));   // committed on the next turn of the loop

    g.setCurrentCell_(2, 2);
    g.edit(g.currentIndex());
    QVERIFY(g.InplaceEditor());
    QVERIFY(!g.InplaceEditor()->button()->isVisibleTo(g.InplaceEditor()));

    // Column 0 holds the row numbers and is never edited.
    g.setCurrentCell_(0, 1);
    g.edit(g.currentIndex());
    QVERIFY(!g.InplaceEditor());
}

void tst_MyStringGrid2::pickList()
{
    TMyStringGrid2 g;
    g.setColCount(2);
    g.setRowCount_(2);
    g.setGoEditing(true);
    QStringList items;
    for (int i = 1; i <= 20; ++i)
        items << QStringLiteral("项目%1").arg(i);
    g.OnGetEditStyle = [](int, int, TEditStyle &s) { s = esPickList; };
    g.OnGetPickListitems = [&items](int, int, QStringList &out) { out = items; };
    g.setCells(1, 1, "项目3");
    g.resize(300, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setCurrentCell_(1, 1);
    g.edit(g.currentIndex());
    TInplaceEditListMy *e = g.InplaceEditor();
    QVERIFY(e);
    QCOMPARE(e->dropDownRows(), 8);
    e->dropDown();
    QListWidget *list = e->pickList();
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 20);
    QCOMPARE(list->height(), 8 * list->sizeHintForRow(0) + 4);
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    QCOMPARE(list->currentRow(), 2);   // the cell's entry
    QVERIFY(list->width() >= e->width());
    list->setCurrentRow(6);
    e->closeUp(true);
    QCOMPARE(g.Cells(1, 1), QStringLiteral("项目7"));

    // Double-click steps to the next entry and writes it.
    QTest::mouseDClick(e->lineEdit(), Qt::LeftButton);
    QCOMPARE(g.Cells(1, 1), QStringLiteral("项目8"));
    e->setText("项目20");
    QTest::mouseDClick(e->lineEdit(), Qt::LeftButton);
    QCOMPARE(g.Cells(1, 1), QStringLiteral("项目1"));

    // Few entries: the list is just high enough for them.
    items = QStringList{"升", "降"};
    e->dropDown();
    QCOMPARE(list->height(), 2 * list->sizeHintForRow(0) + 4);
}

void tst_MyStringGrid2::pickListKeys()
{
    TMyStringGrid2 g;
    g.setColCount(2);
    g.setRowCount_(2);
    g.setGoEditing(true);
    g.OnGetEditStyle = [](int, int, TEditStyle &s) { s = esPickList; };
    g.OnGetPickListitems = [](int, int, QStringList &out) { out = QStringList{"升", "降", "不排"}; };
    g.setCells(1, 1, "升");
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setCurrentCell_(1, 1);
    g.edit(g.currentIndex());
    TInplaceEditListMy *e = g.InplaceEditor();
    QVERIFY(e);
    QListWidget *list = e->pickList();

    // Enter in the open list takes the entry the arrows moved to.
    QTest::keyClick(e->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QCOMPARE(e->text(), QStringLiteral("降"));
    QTRY_COMPARE(g.Cells(1, 1), QStringLiteral("降"));

    // Escape closes the list and leaves the cell as it was; the editor stays open.
    QTest::keyClick(e->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QCOMPARE(e->text(), QStringLiteral("降"));
    QCOMPARE(g.Cells(1, 1), QStringLiteral("降"));
    QCOMPARE(g.InplaceEditor(), e);
}

void tst_MyStringGrid2::rowNumberColumnIsFixed()
{
    TMyStringGrid2 g;
    g.setColCount(3);
    g.setRowCount_(4);
    g.resize(300, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setFocus();
    g.setCurrentCell_(2, 2);
    // a click on a row number selects nothing and keeps the current cell
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(0, 0)).center());
    QCOMPARE(g.Col(), 2);
    QCOMPARE(g.Row(), 2);
    for (const QModelIndex &i : g.selectionModel()->selectedIndexes())
        QVERIFY(i.column() != 0);
    // the arrows stop at the first data column
    g.setCurrentCell_(1, 3);
    QTest::keyClick(&g, Qt::Key_Left);
    QCOMPARE(g.Col(), 1);
    QTest::keyClick(&g, Qt::Key_Home);
    QCOMPARE(g.Col(), 1);
    // drawn like a title: the row number sits on the header's face, not the cell's base
    const QImage shot = g.viewport()->grab().toImage();
    const QRect number = g.visualRect(g.model()->index(1, 0));
    const QRect cell = g.visualRect(g.model()->index(1, 1));
    QCOMPARE(shot.pixelColor(number.topLeft() + QPoint(3, 3)).name() == g.palette().color(QPalette::Base).name(), false);
    QCOMPARE(shot.pixelColor(cell.topLeft() + QPoint(3, 3)).name(), g.palette().color(QPalette::Base).name());
}

void tst_MyStringGrid2::columnsFromSetAndBack()
{
    XtszInfo = DefaultXtszInfo();
    TCols_kv cols;
    SonHuoDanCbzdSet(cols);
    cols.ColInfos[cols.IndexOfDbZdm("SPMC")].Lk = 600;
    cols.ColInfos[cols.IndexOfDbZdm("DJ")].Dqfs = taRightJustify;
    TMyStringGrid2 g;
    g.setColCount(12);
    FillStrGrdCol(cols, &g);
    // lsh and XH are never filled in: seven line columns after the number column.
    QCOMPARE(g.ColCount(), 8);
    QCOMPARE(g.Rows(0).mid(1), (QStringList{"商品名称", "型号规格", "单位", "单价", "数量", "金额", "备注"}));
    QCOMPARE(g.ColWidths(0), 51);
    QCOMPARE(g.ColWidths(1), 450);
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("SPMC")].Lk, 450);
    QCOMPARE(g.ColAlign(4), taRightJustify);
    QVERIFY(!g.isVisible());

    g.setColWidths(3, 66);
    SetColSortAndWidthFromStrGrd(cols, &g);
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("DW")].Lk, 66);
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("DW")].Xh, 3);
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("lsh")].Xh, 0);

    TCols_kv none;
    none.ColInfos << TColInfo_kv{};
    none.ColInfos[0].TXfs = ltxBiBuTian;
    FillStrGrdCol(none, &g);
    QCOMPARE(g.ColCount(), 2);
    QCOMPARE(g.Cells(1, 0), QString());
}

QTEST_MAIN(tst_MyStringGrid2)
#include "tst_MyStringGrid2.moc"

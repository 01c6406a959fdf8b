// The column settings dialog and the sort settings dialog, driven through their
// buttons with the dialog seam scripted.
#include "AppState.h"
#include "ColInfoSet.h"
#include "DefaultColInfos.h"
#include "PaiXuSeZhi.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList column(TMyStringGrid *g, int col)
{
    QStringList s;
    for (int r = 1; r < g->RowCount(); ++r)
        s << g->Cells(col, r);
    return s;
}

QString fieldsOf(const TCols_kv &cols)
{
    QStringList f;
    for (const TColInfo_kv &c : cols.ColInfos)
        f << c.DbZdm;
    return f.join(u',');
}

// The product set sorted by two columns: name ascending, price descending.
TCols_kv productsSortedByNameAndPrice()
{
    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.SortType = MuiltFieldSort;
    cols.SortFields = {"SPMC", "DJ"};
    cols.SortValues = {"ASC", "desc"};
    return cols;
}

} // namespace

class tst_ColInfoDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() { XtszInfo = DefaultXtszInfo(); }

    void columnDialogShowsDisplayModes();
    void columnDialogButtons();
    void columnDialogSaveRebuildsByCaption();
    void columnDialogCancelKeepsSet();
    void columnDialogFillModes();
    void columnDialogWithoutRows();

    void sortDialogRefusesBadType();
    void sortDialogEditsMultiList();
    void sortDialogSaveRules();
    void sortDialogSingleKeepsList();
    void sortDialogLooksAsSpecified();
};

void tst_ColInfoDialogs::columnDialogShowsDisplayModes()
{
    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.ColInfos[6].Xh = -1;   // JM first once sorted by position
    cols.FSuoDinLieSu = 2;
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = Xs;
    dlg.FormShow();
    TMyStringGrid *g = dlg.grid();
    QCOMPARE(g->Rows(0), (QStringList{"序号", "列名", "对齐方式", "是否显示"}));
    QCOMPARE(g->ColWidths(1), 105);
    QCOMPARE(column(g, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(column(g, 1), (QStringList{"助记码", "商品名称", "型号规格", "单位", "单价", "备注"}));
    QCOMPARE(column(g, 2).first(), QStringLiteral("中间对齐"));
    QCOMPARE(column(g, 3), (QStringList{"显示", "必显", "必显", "显示", "显示", "显示"}));
    QCOMPARE(dlg.btnXs->text(), QStringLiteral("切换是否显示"));
    QVERIFY(!dlg.spnSuoDin->isHidden());
    QCOMPARE(dlg.spnSuoDin->value(), 2);
    QCOMPARE(dlg.spnSuoDin->minimum(), 0);
    QCOMPARE(dlg.spnSuoDin->maximum(), 4);
}

void tst_ColInfoDialogs::columnDialogButtons()
{
    ScriptedDialogs seam;
    TCols_kv cols;
    SangPinLbzdSet(cols);
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.FormShow();
    TMyStringGrid *g = dlg.grid();

    // A fixed mode does not change.
    g->setCurrentCell_(1, 1);
    dlg.btnXs->click();
    QCOMPARE(seam.lastText(), QStringLiteral("该列为“必显”或者“必隐”列不能更改显示方式！"));
    QCOMPARE(g->Cells(3, 1), QStringLiteral("必显"));

    g->setCurrentCell_(1, 3);
    dlg.btnXs->click();
    QCOMPARE(g->Cells(3, 3), QStringLiteral("隐藏"));
    dlg.btnXs->click();
    QCOMPARE(g->Cells(3, 3), QStringLiteral("显示"));
    dlg.btnDqfs->click();
    QCOMPARE(g->Cells(2, 3), QStringLiteral("左对齐"));
    dlg.btnDqfs->click();
    QCOMPARE(g->Cells(2, 3), QStringLiteral("右对齐"));
    dlg.btnDqfs->click();
    QCOMPARE(g->Cells(2, 3), QStringLiteral("中间对齐"));

    // Moving keeps the numbers in order and the moved row selected.
    dlg.btnUp->click();
    QCOMPARE(column(g, 1).mid(0, 3), (QStringList{"商品名称", "单位", "型号规格"}));
    QCOMPARE(column(g, 0).mid(0, 3), (QStringList{"1", "2", "3"}));
    QCOMPARE(g->Row(), 2);
    g->setCurrentCell_(1, 1);
    dlg.btnUp->click();
    QCOMPARE(column(g, 1).first(), QStringLiteral("商品名称"));
    g->setCurrentCell_(1, 6);
    dlg.btnDown->click();
    QCOMPARE(column(g, 1).last(), QStringLiteral("助记码"));
    QCOMPARE(g->Row(), 6);
}

void tst_ColInfoDialogs::columnDialogSaveRebuildsByCaption()
{
    ScriptedDialogs seam;
    TCols_kv cols;
    SangPinLbzdSet(cols);
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    seam.modalHandlers.enqueue([](QDialog *d) {
        auto *dlg = static_cast<TFrmColInfoSet *>(d);
        dlg->grid()->setCurrentCell_(1, 3);   // 单位: hide, left, move to the top
        dlg->btnXs->click();
        dlg->btnDqfs->click();
        dlg->btnUp->click();
        dlg->btnUp->click();
        dlg->grid()->setCurrentCell_(1, 2);   // 商品名称 (fixed) also gets a label "隐藏"
        dlg->grid()->setCells(3, 2, QStringLiteral("隐藏"));
        dlg->spnSuoDin->setValue(3);
        dlg->btnSave->click();
        return d->result();
    });
    QVERIFY(dlg.Execute());
    QVERIFY(dlg.HasSave);
    // The always-hidden columns follow in their previous order.
    QCOMPARE(fieldsOf(cols), QStringLiteral("DW,SPMC,XHGG,DJ,BZ,JM,LBBH,ID"));
    QCOMPARE(cols.ColInfos[0].XSFS, lxsYinCang);
    QCOMPARE(cols.ColInfos[0].Dqfs, taLeftJustify);
    QCOMPARE(cols.ColInfos[1].XSFS, lxsBiXian);
    QCOMPARE(cols.ColInfos[1].Xh, 0);   // not renumbered here
    QCOMPARE(cols.SuoDinLieSu(), 3);
}

void tst_ColInfoDialogs::columnDialogCancelKeepsSet()
{
    ScriptedDialogs seam;
    TCols_kv cols;
    SangPinLbzdSet(cols);
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    seam.modalHandlers.enqueue([](QDialog *d) {
        auto *dlg = static_cast<TFrmColInfoSet *>(d);
        dlg->grid()->setCurrentCell_(1, 4);
        dlg->btnUp->click();
        dlg->btnCancel->click();
        return d->result();
    });
    QVERIFY(!dlg.Execute());
    QCOMPARE(fieldsOf(cols), QStringLiteral("SPMC,XHGG,DW,DJ,BZ,LBBH,JM,ID"));
}

void tst_ColInfoDialogs::columnDialogFillModes()
{
    ScriptedDialogs seam;
    TCols_kv cols;
    SonHuoDanCbzdSet(cols);
    cols.ColInfos.append(cols.ColInfos[8]);
    cols.ColInfos.last().DbZdm = "BZ2";
    cols.ColInfos.last().CxXsm = "备注2";
    cols.ColInfos.last().TXfs = ltxTianXie;
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = Tx;
    dlg.FormShow();
    TMyStringGrid *g = dlg.grid();
    QCOMPARE(g->Cells(3, 0), QStringLiteral("是否填写"));
    QCOMPARE(dlg.btnXs->text(), QStringLiteral("切换是否填写"));
    QVERIFY(dlg.spnSuoDin->isHidden());
    // lsh and XH are never filled in and get no row.
    QCOMPARE(column(g, 1), (QStringList{"商品名称", "型号规格", "单位", "单价", "数量", "金额", "备注", "备注2"}));
    QCOMPARE(column(g, 3).first(), QStringLiteral("必填"));
    g->setCurrentCell_(1, 1);
    dlg.btnXs->click();
    QCOMPARE(seam.lastText(), QStringLiteral("该列为“必填”或者“必不填”列不能更改显示方式！"));
    g->setCurrentCell_(1, 8);
    dlg.btnXs->click();
    QCOMPARE(g->Cells(3, 8), QStringLiteral("不填"));
    dlg.Save();
    QCOMPARE(cols.ColInfos[7].TXfs, ltxBuTian);
    QCOMPARE(cols.ColInfos[0].TXfs, ltxBiTian);
    QCOMPARE(fieldsOf(cols), QStringLiteral("SPMC,XHGG,DW,DJ,SL,JE,BZ,BZ2,lsh,XH"));
}

void tst_ColInfoDialogs::columnDialogWithoutRows()
{
    ScriptedDialogs seam;
    TCols_kv cols;
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.FormShow();
    dlg.btnDqfs->click();
    QCOMPARE(seam.lastText(), QStringLiteral("没有选择的列！"));
    dlg.btnXs->click();
    QCOMPARE(seam.texts().size(), 2);
    dlg.btnUp->click();
    dlg.btnDown->click();
    QCOMPARE(seam.texts().size(), 2);
}

void tst_ColInfoDialogs::sortDialogRefusesBadType()
{
    ScriptedDialogs seam;
    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.SortType = TSortType(4);
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    QVERIFY(!dlg.Execute());
    QCOMPARE(seam.lastText(), QStringLiteral("传入类型错误！"));
    QCOMPARE(seam.unscripted, 0);   // never shown
}

void tst_ColInfoDialogs::sortDialogEditsMultiList()
{
    ScriptedDialogs seam;
    TCols_kv cols = productsSortedByNameAndPrice();
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    QVERIFY(dlg.FormShow());
    QVERIFY(dlg.rbMulti->isChecked());
    QVERIFY(dlg.pnlMulti->isEnabled());
    QCOMPARE(dlg.height(), 540);
    QCOMPARE(dlg.lstAvail->count(), 6);   // the always-hidden LBBH and ID are not offered
    QCOMPARE(dlg.lstAvail->currentRow(), 0);
    QCOMPARE(column(dlg.grdSort, 0), (QStringList{"商品名称", "单价"}));
    QCOMPARE(column(dlg.grdSort, 1), (QStringList{"升", "降"}));
    QCOMPARE(dlg.grdSort->editStyleOf(1, 1), esPickList);

    dlg.btnAdd->click();   // 商品名称 again
    QCOMPARE(seam.lastText(), QStringLiteral("此列已在排序列中，不可重复添加！"));
    dlg.lstAvail->setCurrentRow(2);   // 单位
    dlg.btnAdd->click();
    QCOMPARE(column(dlg.grdSort, 0), (QStringList{"商品名称", "单价", "单位"}));
    QCOMPARE(dlg.grdSort->Cells(1, 3), QStringLiteral("降"));

    dlg.grdSort->setCurrentCell_(0, 3);
    dlg.btnUp->click();
    QCOMPARE(column(dlg.grdSort, 0), (QStringList{"商品名称", "单位", "单价"}));
    dlg.grdSort->setCurrentCell_(0, 1);
    dlg.btnUp->click();   // nothing at the top
    dlg.grdSort->setCurrentCell_(0, 3);
    dlg.btnDown->click();   // nothing at the bottom
    QCOMPARE(column(dlg.grdSort, 0), (QStringList{"商品名称", "单位", "单价"}));
    dlg.grdSort->setCurrentCell_(0, 1);
    dlg.btnRemove->click();
    QCOMPARE(column(dlg.grdSort, 0), (QStringList{"单位", "单价"}));
    dlg.grdSort->setCells(1, 1, "升");

    dlg.Save();
    QVERIFY(dlg.HadSave);
    QCOMPARE(cols.SortFields, (QStringList{"DW", "DJ"}));
    QCOMPARE(cols.SortValues, (QStringList{"asc", "desc"}));
    QCOMPARE(cols.SortType, MuiltFieldSort);

    dlg.rbSingle->setChecked(true);
    QVERIFY(!dlg.pnlMulti->isEnabled());
    QCOMPARE(dlg.height(), 275);
}

void tst_ColInfoDialogs::sortDialogSaveRules()
{
    ScriptedDialogs seam;
    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.SortType = MuiltFieldSort;
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    QVERIFY(dlg.FormShow());
    dlg.grdSort->setCurrentCell_(0, 1);
    dlg.btnRemove->click();
    dlg.Save();
    QCOMPARE(seam.lastText(), QStringLiteral("多列排序时，至少有一个列参与排序！"));
    QVERIFY(!dlg.HadSave);

    dlg.btnAdd->click();
    dlg.lstAvail->setCurrentRow(1);
    dlg.btnAdd->click();
    dlg.grdSort->setCells(0, 2, "不存在的列");
    dlg.Save();
    QCOMPARE(seam.lastText(), QStringLiteral("第2行的列不存在！"));
    QVERIFY(!dlg.HadSave);
    QCOMPARE(cols.SortFields, (QStringList{"SPMC"}));

    // Cancel through the modal run leaves the set alone.
    seam.modalHandlers.enqueue([](QDialog *d) {
        static_cast<TFrmPaiXuSeZhi *>(d)->btnCancel->click();
        return d->result();
    });
    QVERIFY(!dlg.Execute());
}

void tst_ColInfoDialogs::sortDialogSingleKeepsList()
{
    ScriptedDialogs seam;
    TCols_kv cols;
    SangPinLbzdSet(cols);
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    seam.modalHandlers.enqueue([](QDialog *d) {
        auto *dlg = static_cast<TFrmPaiXuSeZhi *>(d);
        dlg->rbMulti->setChecked(true);
        dlg->lstAvail->setCurrentRow(3);   // 单价
        dlg->btnAdd->click();
        dlg->rbSingle->setChecked(true);
        dlg->btnSave->click();
        return d->result();
    });
    QVERIFY(dlg.Execute());
    QCOMPARE(cols.SortType, SingleFieldSort);
    QCOMPARE(cols.SortFields, (QStringList{"SPMC", "DJ"}));
    QCOMPARE(cols.SortValues, (QStringList{"desc", "desc"}));
    QCOMPARE(cols.SortField, QStringLiteral("SPMC"));
}

// The sort list shows both its columns, "排序方式" whole, without a scroll bar; in
// single-column mode the disabled panel is not squeezed into view but hidden. A
// picture of the multi-column mode goes to docs/ for the eye.
void tst_ColInfoDialogs::sortDialogLooksAsSpecified()
{
    ScriptedDialogs seam;
    TCols_kv cols = productsSortedByNameAndPrice();
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    QVERIFY(dlg.FormShow());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    TMyStringGrid *list = dlg.grdSort;
    QVERIFY(list->isVisible());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QVERIFY2(list->columnWidth(0) + list->columnWidth(1) <= list->viewport()->width(),
             qPrintable(QStringLiteral("%1+%2 > %3").arg(list->columnWidth(0)).arg(list->columnWidth(1)).arg(list->viewport()->width())));
    QVERIFY(list->columnWidth(1) >= list->fontMetrics().horizontalAdvance(QStringLiteral("排序方式")));
    const QString docs = qEnvironmentVariable("SHDGL_SOURCE_DIR") + QStringLiteral("/docs/");
    QDir().mkpath(docs);
    QVERIFY(dlg.grab().save(docs + QStringLiteral("sort_dialog.png")));

    dlg.rbSingle->setChecked(true);
    QCOMPARE(dlg.height(), 275);
    QVERIFY(!dlg.pnlMulti->isVisible());
    dlg.rbMulti->setChecked(true);
    QVERIFY(dlg.pnlMulti->isVisible());
}

QTEST_MAIN(tst_ColInfoDialogs)
#include "tst_ColInfoDialogs.moc"

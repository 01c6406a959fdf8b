#include "ColInfoGrid.h"

#include "KvDbGrid.h"
#include "MyStringGrid2.h"

void FillDbgrdCol(TCols_kv &cols, TKvDbGrid *DbGrd, bool plain)
{
    if (!DbGrd)
        return;
    DbGrd->clearColumns();
    for (TColInfo_kv &c : cols.ColInfos) {
        if (c.Lk > 400)
            c.Lk = 400;
        KvGridColumn col;
        col.caption = c.CxXsm;
        col.field = c.DbZdm;
        col.width = c.Lk;
        col.visible = c.XSFS == lxsXianShi || c.XSFS == lxsBiXian;
        col.align = c.Dqfs;
        col.checkBox = !plain && c.Sjlx == sjlxLj;
        DbGrd->addColumn(col);
    }
    DbGrd->setTitleButtons(!plain);
    DbGrd->setFrozenColumns(plain ? 0 : cols.FSuoDinLieSu);
}

void FillStrGrdCol(TCols_kv &cols, TMyStringGrid2 *StrGrd1)
{
    if (!StrGrd1)
        return;
    const bool wasVisible = StrGrd1->isVisible();
    StrGrd1->setVisible(false);
    StrGrd1->setColCount(2);
    StrGrd1->setColWidths(0, 51);
    StrGrd1->setCells(1, 0, QString());
    int i = 0;
    for (TColInfo_kv &c : cols.ColInfos) {
        if (c.TXfs != ltxTianXie && c.TXfs != ltxBiTian)
            continue;
        ++i;
        if (StrGrd1->ColCount() < i + 1)
            StrGrd1->setColCount(i + 1);
        StrGrd1->setCells(i, 0, c.CxXsm);
        if (c.Lk > 450)
            c.Lk = 450;
        StrGrd1->setColWidths(i, c.Lk);
        StrGrd1->setColAlign(i, c.Dqfs);
    }
    StrGrd1->setVisible(wasVisible);
}

void FormatCds(const TCols_kv &cols, TKvDbGrid *DbGrd)
{
    if (!DbGrd)
        return;
    const MemTable &t = DbGrd->data();
    for (int i = 0; i < t.columnCount(); ++i) {
        const QString format = cols.DisplayFormat(t.column(i).name);
        if (!format.isEmpty())
            DbGrd->setDisplayFormat(t.column(i).name, format);
    }
}

void SetColSortandWidthFromDbGrd(TCols_kv &cols, const TKvDbGrid *aDbGrd)
{
    if (!aDbGrd)
        return;
    for (int p = 0; p < aDbGrd->columnCount(); ++p) {
        const int i = cols.IndexOfDbZdm(aDbGrd->columnField(p));
        if (i < 0)
            continue;
        cols.ColInfos[i].Lk = aDbGrd->columnWidth(p);
        cols.ColInfos[i].Xh = p;
    }
}

void SetColSortAndWidthFromStrGrd(TCols_kv &cols, const TMyStringGrid2 *aStrGrd)
{
    if (!aStrGrd)
        return;
    for (int p = 0; p < aStrGrd->ColCount(); ++p) {
        const int i = cols.IndexOfCxXsm(aStrGrd->Cells(p, 0));
        if (i < 0)
            continue;
        cols.ColInfos[i].Lk = aStrGrd->ColWidths(p);
        cols.ColInfos[i].Xh = p;
    }
}

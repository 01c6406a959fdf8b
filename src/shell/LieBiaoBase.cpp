#include "LieBiaoBase.h"

#include "ColInfoGrid.h"
#include "IniCaoZuo.h"
#include "KvClasses.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"

#include <QLabel>

TFrmLieBiaoBase::TFrmLieBiaoBase(QWidget *parent) : TFrmBase(parent) {}

int TFrmLieBiaoBase::AddListGrid(TKvDbGrid *grid, ColumnDefaults defaults, const QString &fileSuffix, bool plain)
{
    m_grids.push_back(ListGrid{grid, std::move(defaults), fileSuffix, plain, TCols_kv()});
    return int(m_grids.size()) - 1;
}

QString TFrmLieBiaoBase::ColumnFile(int grid) const
{
    return fConfigPath + sName + m_grids.at(size_t(grid)).fileSuffix;
}

void TFrmLieBiaoBase::ShowTable(int grid, const MemTable &table)
{
    ListGrid &g = m_grids.at(size_t(grid));
    g.grid->setData(table);
    FormatCds(g.cols, g.grid);
}

void TFrmLieBiaoBase::FormShow()
{
    TFrmBase::FormShow();
    // A child window is shown again at every tab switch; its columns, and the sort
    // the user clicked since, must survive that.
    if (m_columnsBuilt)
        return;
    m_columnsBuilt = true;
    for (size_t i = 0; i < m_grids.size(); ++i) {
        ListGrid &g = m_grids[i];
        g.cols = TCols_kv();
        if (g.defaults)
            g.defaults(g.cols);
        g.cols.SetFromFile(ColumnFile(int(i)));
        g.cols.SetSortByXh();
        FillDbgrdCol(g.cols, g.grid, g.plain);
    }
}

bool TFrmLieBiaoBase::SaveColumnSets()
{
    bool ok = true;
    for (size_t i = 0; i < m_grids.size(); ++i) {
        ListGrid &g = m_grids[i];
        SetColSortandWidthFromDbGrd(g.cols, g.grid);
        ok = g.cols.SaveToFile(ColumnFile(int(i))) && ok;
    }
    return ok;
}

void TFrmLieBiaoBase::FormClose()
{
    if (!SaveColumnSets())
        CloseWriteFailed(QStringLiteral("column files of ") + sName);
    TFrmBase::FormClose();
}

void TFrmLieBiaoBase::ReapplyColumnDefaults()
{
    for (ListGrid &g : m_grids) {
        TCols_kv fresh;
        if (g.defaults)
            g.defaults(fresh);
        // The user's sort stays; widths and order come from the grid, whose columns
        // are left as they are.
        fresh.SortType = g.cols.SortType;
        fresh.SortField = g.cols.SortField;
        fresh.SortValue = g.cols.SortValue;
        fresh.SortFields = g.cols.SortFields;
        fresh.SortValues = g.cols.SortValues;
        fresh.FSuoDinLieSu = g.cols.FSuoDinLieSu;
        SetColSortandWidthFromDbGrd(fresh, g.grid);
        g.cols = fresh;
        FormatCds(g.cols, g.grid);
    }
}

void TFrmLieBiaoBase::ExecuteCmd(const TCommandInfo &cmd)
{
    if (cmd.MessageID == Cmd::XiTonSeZhi)
        ReapplyColumnDefaults();
}

void TFrmLieBiaoBase::ReadRecordInAPage()
{
    if (fIniFile.isEmpty())
        return;
    Fy.SetRecordInAPage(IniReadInt(QStringLiteral("fRecordInAPage"), sName, fIniFile, TFenYe::DefaultRecordInAPage));
}

void TFrmLieBiaoBase::pageMove(const QString &refusal)
{
    if (!refusal.isEmpty()) {
        ShowPrompt(refusal);
        return;
    }
    LoadPage();
}

void TFrmLieBiaoBase::PriorPage()
{
    pageMove(Fy.GoPrior());
}

void TFrmLieBiaoBase::NextPage()
{
    pageMove(Fy.GoNext());
}

void TFrmLieBiaoBase::FirstPage()
{
    pageMove(Fy.GoFirst());
}

void TFrmLieBiaoBase::LastPage()
{
    pageMove(Fy.GoLast());
}

void TFrmLieBiaoBase::GoToPage()
{
    QString typed;
    if (!InputPrompt(TFenYe::GoToPrompt(), typed))
        return;
    pageMove(Fy.GoTo(typed));
}

void TFrmLieBiaoBase::ChangeRecordInAPage()
{
    QString typed = QString::number(Fy.RecordInAPage());
    if (!InputPrompt(TFenYe::RecordInAPagePrompt(), typed))
        return;
    const QString refusal = Fy.ChangeRecordInAPage(typed);
    if (refusal.isEmpty() && !fIniFile.isEmpty())
        IniWriteInt(QStringLiteral("fRecordInAPage"), sName, Fy.RecordInAPage(), fIniFile);
    pageMove(refusal);
}

void TFrmLieBiaoBase::ShowPageStatus(QLabel *label, int rowsOnPage) const
{
    label->setText(Fy.StatusHtml(rowsOnPage));
    label->setAccessibleDescription(Fy.StatusText(rowsOnPage));
}

#include "ColInfoSet.h"

#include "ColInfoGrid.h"
#include "DialogSeam.h"
#include "My_DlgBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QStringList AlignWords{"左对齐", "右对齐", "中间对齐"};
const QStringList ShowWords{"显示", "隐藏", "必显", "必隐"};
const QStringList FillWords{"填写", "不填", "必填", "必不填"};

QString word(const QStringList &words, int value) { return words.value(value); }

} // namespace

TFrmColInfoSet::TFrmColInfoSet(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("列设置"));
    StrGrd1 = new TMyStringGrid(this);
    StrGrd1->setAccessibleName(QStringLiteral("列设置"));
    StrGrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    btnDqfs = new QPushButton(QStringLiteral("切换对齐方式"), this);
    btnXs = new QPushButton(QStringLiteral("切换是否显示"), this);
    btnUp = new QPushButton(QStringLiteral("向上移动"), this);
    btnDown = new QPushButton(QStringLiteral("向下移动"), this);
    btnSave = new QPushButton(QStringLiteral("保存当前设置"), this);
    btnCancel = new QPushButton(QStringLiteral("取消不作保存"), this);
    lblSuoDin = new QLabel(QStringLiteral("左侧锁定列"), this);
    spnSuoDin = new QSpinBox(this);
    spnSuoDin->setRange(0, 4);
    lblSuoDin->setBuddy(spnSuoDin);

    auto *buttons = new QVBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(btnDqfs), static_cast<QWidget *>(btnXs),
                       static_cast<QWidget *>(btnUp), static_cast<QWidget *>(btnDown),
                       static_cast<QWidget *>(lblSuoDin), static_cast<QWidget *>(spnSuoDin)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(StrGrd1, 1);
    layout->addLayout(buttons);
    resize(420, 400);

    connect(btnDqfs, &QPushButton::clicked, this, &TFrmColInfoSet::SwitchAlignment);
    connect(btnXs, &QPushButton::clicked, this, &TFrmColInfoSet::SwitchMode);
    connect(btnUp, &QPushButton::clicked, this, &TFrmColInfoSet::MoveUp);
    connect(btnDown, &QPushButton::clicked, this, &TFrmColInfoSet::MoveDown);
    connect(btnSave, &QPushButton::clicked, this, &TFrmColInfoSet::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmColInfoSet::Execute()
{
    HasSave = false;
    FormShow();
    dialogs().execModal(this);
    return HasSave;
}

void TFrmColInfoSet::FormShow()
{
    if (!Lbzd)
        return;
    Lbzd->SetSortByXh();
    const bool xs = ShowType == Xs;
    StrGrd1->setColCount(4);
    const int widths[] = {25, 105, 70, 70};
    for (int c = 0; c < 4; ++c)
        StrGrd1->setColWidths(c, widths[c]);
    StrGrd1->setCells(0, 0, QStringLiteral("序号"));
    StrGrd1->setCells(1, 0, QStringLiteral("列名"));
    StrGrd1->setCells(2, 0, QStringLiteral("对齐方式"));
    StrGrd1->setCells(3, 0, xs ? QStringLiteral("是否显示") : QStringLiteral("是否填写"));
    btnXs->setText(xs ? QStringLiteral("切换是否显示") : QStringLiteral("切换是否填写"));

    QList<const TColInfo_kv *> rows;
    for (const TColInfo_kv &c : std::as_const(Lbzd->ColInfos)) {
        if (xs ? c.XSFS == lxsBiYin : c.TXfs == ltxBiBuTian)
            continue;
        rows << &c;
    }
    StrGrd1->setRowCount_(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const TColInfo_kv &c = *rows[i];
        StrGrd1->setCells(0, i + 1, QString::number(i + 1));
        StrGrd1->setCells(1, i + 1, c.CxXsm);
        StrGrd1->setCells(2, i + 1, word(AlignWords, c.Dqfs));
        StrGrd1->setCells(3, i + 1, xs ? word(ShowWords, c.XSFS) : word(FillWords, c.TXfs));
    }
    if (!rows.isEmpty())
        StrGrd1->setCurrentCell_(1, 1);
    lblSuoDin->setVisible(xs);
    spnSuoDin->setVisible(xs);
    spnSuoDin->setValue(Lbzd->SuoDinLieSu());
}

bool TFrmColInfoSet::hasSelection() const
{
    return StrGrd1->Row() >= 1 && StrGrd1->Row() < StrGrd1->RowCount();
}

void TFrmColInfoSet::SwitchAlignment()
{
    if (!hasSelection()) {
        ShowPrompt(QStringLiteral("没有选择的列！"));
        return;
    }
    const int r = StrGrd1->Row();
    const qsizetype i = AlignWords.indexOf(StrGrd1->Cells(2, r));
    StrGrd1->setCells(2, r, AlignWords[(i + 1) % AlignWords.size()]);
}

void TFrmColInfoSet::SwitchMode()
{
    if (!hasSelection()) {
        ShowPrompt(QStringLiteral("没有选择的列！"));
        return;
    }
    const int r = StrGrd1->Row();
    const QString mode = StrGrd1->Cells(3, r);
    const QStringList &words = ShowType == Xs ? ShowWords : FillWords;
    if (mode == words[2] || mode == words[3]) {
        dialogs().message(QApplication::applicationName(),
                          ShowType == Xs ? QStringLiteral("该列为“必显”或者“必隐”列不能更改显示方式！")
                                         : QStringLiteral("该列为“必填”或者“必不填”列不能更改显示方式！"),
                          MessageIcon::None);
        return;
    }
    StrGrd1->setCells(3, r, mode == words[0] ? words[1] : words[0]);
}

void TFrmColInfoSet::swapRows(int a, int b)
{
    for (int c = 1; c < StrGrd1->ColCount(); ++c) {
        const QString t = StrGrd1->Cells(c, a);
        StrGrd1->setCells(c, a, StrGrd1->Cells(c, b));
        StrGrd1->setCells(c, b, t);
    }
    StrGrd1->setCurrentCell_(StrGrd1->Col() < 0 ? 1 : StrGrd1->Col(), b);
}

void TFrmColInfoSet::MoveUp()
{
    const int r = StrGrd1->Row();
    if (hasSelection() && r > 1)
        swapRows(r, r - 1);
}

void TFrmColInfoSet::MoveDown()
{
    const int r = StrGrd1->Row();
    if (hasSelection() && r < StrGrd1->RowCount() - 1)
        swapRows(r, r + 1);
}

void TFrmColInfoSet::Save()
{
    if (!Lbzd)
        return;
    const bool xs = ShowType == Xs;
    const QStringList &words = xs ? ShowWords : FillWords;
    TColinfos_kv result;
    QList<bool> used(Lbzd->ColInfos.size(), false);
    for (int r = 1; r < StrGrd1->RowCount(); ++r) {
        const QString caption = StrGrd1->Cells(1, r);
        // The first column of that caption not placed yet, so that two columns with
        // the same caption are neither lost nor doubled.
        int i = -1;
        for (int k = 0; k < Lbzd->ColInfos.size(); ++k) {
            if (!used[k] && Lbzd->ColInfos[k].CxXsm.compare(caption, Qt::CaseInsensitive) == 0) {
                i = k;
                break;
            }
        }
        if (i < 0)
            continue;
        used[i] = true;
        TColInfo_kv c = Lbzd->ColInfos[i];
        const qsizetype a = AlignWords.indexOf(StrGrd1->Cells(2, r));
        if (a >= 0)
            c.Dqfs = TAlignment(a);
        const int mode = StrGrd1->Cells(3, r) == words[0] ? 0 : 1;
        if (xs && c.XSFS != lxsBiXian && c.XSFS != lxsBiYin)
            c.XSFS = TLieXianShiFangShi(mode);
        if (!xs && c.TXfs != ltxBiTian && c.TXfs != ltxBiBuTian)
            c.TXfs = TLieTianXieFangShi(mode);
        result << c;
    }
    for (int k = 0; k < Lbzd->ColInfos.size(); ++k) {
        if (!used[k])
            result << Lbzd->ColInfos[k];
    }
    Lbzd->ColInfos = result;
    if (xs)
        Lbzd->SetSuoDinLieSu(spnSuoDin->value());
    HasSave = true;
    accept();
}

bool RunColumnDialog(QWidget *parent, TCols_kv &cols, TKvDbGrid *grid, bool plain)
{
    SetColSortandWidthFromDbGrd(cols, grid);
    TFrmColInfoSet dlg(parent);
    dlg.Lbzd = &cols;
    dlg.ShowType = Xs;
    if (!dlg.Execute())
        return false;
    FillDbgrdCol(cols, grid, plain);
    FormatCds(cols, grid);
    return true;
}

#include "PaiXuSeZhi.h"

#include "DialogSeam.h"
#include "My_DlgBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString Up = QStringLiteral("升");
const QString Down = QStringLiteral("降");
}

TFrmPaiXuSeZhi::TFrmPaiXuSeZhi(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("排序设置"));
    rbSingle = new QRadioButton(QStringLiteral("单列排序"), this);
    rbMulti = new QRadioButton(QStringLiteral("多列排序"), this);
    auto *lblSingle =
        new QLabel(QStringLiteral("选择此排序方式时，只需要在列标题上点击，就会根据所点击的列进行排序。"), this);
    auto *lblMulti =
        new QLabel(QStringLiteral("此排序方式会根据排序列的先后顺序各自排序，点击标题栏仅对参与排序的列有效。"), this);
    lblSingle->setWordWrap(true);
    lblMulti->setWordWrap(true);

    pnlMulti = new QWidget(this);
    lstAvail = new QListWidget(pnlMulti);
    lstAvail->setAccessibleName(QStringLiteral("可选列"));
    grdSort = new TMyStringGrid(pnlMulti);
    grdSort->setAccessibleName(QStringLiteral("排序列"));
    grdSort->setColCount(2);
    grdSort->setCells(0, 0, QStringLiteral("列名"));
    grdSort->setCells(1, 0, QStringLiteral("排序方式"));
    grdSort->setColWidths(0, 120);
    // Wide enough for its title "排序方式", and the list for both columns: no
    // horizontal scroll bar.
    grdSort->setColWidths(1, qMax(70, grdSort->fontMetrics().horizontalAdvance(QStringLiteral("排序方式")) + 16));
    grdSort->setRowCount_(1);
    grdSort->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSort->setGoEditing(true);
    grdSort->OnGetEditStyle = [](int col, int, TEditStyle &style) { style = col == 1 ? esPickList : esSimple; };
    grdSort->OnGetPickListitems = [](int, int, QStringList &items) { items = {Up, Down}; };
    btnAdd = new QPushButton(QStringLiteral(">>"), pnlMulti);
    btnRemove = new QPushButton(QStringLiteral("<<"), pnlMulti);
    btnUp = new QToolButton(pnlMulti);
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setAccessibleName(QStringLiteral("上移"));
    btnDown = new QToolButton(pnlMulti);
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setAccessibleName(QStringLiteral("下移"));
    auto *mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(btnAdd);
    mid->addWidget(btnRemove);
    mid->addStretch();
    auto *right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(btnUp);
    right->addWidget(btnDown);
    right->addStretch();
    grdSort->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdSort->setMinimumWidth(grdSort->columnWidth(0) + grdSort->columnWidth(1) + 2 * grdSort->frameWidth()
                             + (grdSort->verticalHeader()->isHidden() ? 0 : grdSort->verticalHeader()->sizeHint().width())
                             + grdSort->verticalScrollBar()->sizeHint().width());
    auto *panel = new QHBoxLayout(pnlMulti);
    panel->addWidget(lstAvail, 1);
    panel->addLayout(mid);
    panel->addWidget(grdSort, 1);
    panel->addLayout(right);

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);

    auto *layout = new QGridLayout(this);
    layout->addWidget(rbSingle, 0, 0);
    layout->addWidget(lblSingle, 0, 1);
    layout->addWidget(rbMulti, 1, 0);
    layout->addWidget(lblMulti, 1, 1);
    layout->addWidget(pnlMulti, 2, 0, 1, 2);
    layout->addLayout(bottom, 3, 0, 1, 2);
    layout->setRowStretch(2, 1);
    resize(520, 275);

    connect(rbSingle, &QRadioButton::toggled, this, &TFrmPaiXuSeZhi::modeChanged);
    connect(rbMulti, &QRadioButton::toggled, this, &TFrmPaiXuSeZhi::modeChanged);
    connect(btnAdd, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::AddColumn);
    connect(btnRemove, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::RemoveRow);
    connect(btnUp, &QToolButton::clicked, this, &TFrmPaiXuSeZhi::MoveUp);
    connect(btnDown, &QToolButton::clicked, this, &TFrmPaiXuSeZhi::MoveDown);
    connect(btnSave, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmPaiXuSeZhi::Execute()
{
    HadSave = false;
    if (!FormShow())
        return false;
    dialogs().execModal(this);
    return HadSave;
}

bool TFrmPaiXuSeZhi::FormShow()
{
    if (!Lbzd)
        return false;
    if (Lbzd->SortType != SingleFieldSort && Lbzd->SortType != MuiltFieldSort) {
        ShowPrompt(QStringLiteral("传入类型错误！"));
        return false;
    }
    (Lbzd->SortType == SingleFieldSort ? rbSingle : rbMulti)->setChecked(true);
    lstAvail->clear();
    for (const TColInfo_kv &c : std::as_const(Lbzd->ColInfos)) {
        if (c.XSFS != lxsBiYin)
            lstAvail->addItem(c.CxXsm);
    }
    grdSort->setRowCount_(1);
    for (int i = 0; i < Lbzd->SortFields.size(); ++i) {
        const int k = Lbzd->IndexOfDbZdm(Lbzd->SortFields[i]);
        const bool asc = Lbzd->SortValues.value(i).compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0;
        grdSort->setRowCount_(grdSort->RowCount() + 1);
        setRow(grdSort->RowCount() - 1, k >= 0 ? Lbzd->ColInfos[k].CxXsm : Lbzd->SortFields[i], asc ? Up : Down);
    }
    if (lstAvail->count() > 0)
        lstAvail->setCurrentRow(0);
    if (grdSort->RowCount() > 1)
        grdSort->setCurrentCell_(0, 1);
    modeChanged();
    return true;
}

void TFrmPaiXuSeZhi::setRow(int row, const QString &caption, const QString &direction)
{
    grdSort->setCells(0, row, caption);
    grdSort->setCells(1, row, direction);
    if (QTableWidgetItem *i = grdSort->item(row - 1, 0))
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
}

void TFrmPaiXuSeZhi::modeChanged()
{
    const bool multi = rbMulti->isChecked();
    pnlMulti->setEnabled(multi);
    pnlMulti->setVisible(multi);   // in 275 pixels the panel could only be squeezed
    const int height = multi ? 540 : 275;
    resize(width(), height);
    // Centred vertically on the main window.
    QWidget *main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (main && main != this) {
        const QRect g = main->frameGeometry();
        move(x(), g.y() + (g.height() - height) / 2);
    }
}

void TFrmPaiXuSeZhi::AddColumn()
{
    QListWidgetItem *item = lstAvail->currentItem();
    if (!item)
        return;
    for (int r = 1; r < grdSort->RowCount(); ++r) {
        if (grdSort->Cells(0, r) == item->text()) {
            ShowPrompt(QStringLiteral("此列已在排序列中，不可重复添加！"));
            return;
        }
    }
    grdSort->setRowCount_(grdSort->RowCount() + 1);
    setRow(grdSort->RowCount() - 1, item->text(), Down);
}

void TFrmPaiXuSeZhi::RemoveRow()
{
    const int r = grdSort->Row();
    if (r >= 1 && r < grdSort->RowCount())
        grdSort->DeleteRow(r);
}

void TFrmPaiXuSeZhi::MoveUp()
{
    const int r = grdSort->Row();
    if (r <= 1 || r >= grdSort->RowCount())
        return;
    const QStringList a = grdSort->Rows(r), b = grdSort->Rows(r - 1);
    setRow(r, b[0], b[1]);
    setRow(r - 1, a[0], a[1]);
    grdSort->setCurrentCell_(0, r - 1);
}

void TFrmPaiXuSeZhi::MoveDown()
{
    const int r = grdSort->Row();
    if (r < 1 || r >= grdSort->RowCount() - 1)
        return;
    const QStringList a = grdSort->Rows(r), b = grdSort->Rows(r + 1);
    setRow(r, b[0], b[1]);
    setRow(r + 1, a[0], a[1]);
    grdSort->setCurrentCell_(0, r + 1);
}

void TFrmPaiXuSeZhi::Save()
{
    if (!Lbzd)
        return;
    TStrArr_kv fields, values;
    for (int r = 1; r < grdSort->RowCount(); ++r) {
        const int k = Lbzd->IndexOfCxXsm(grdSort->Cells(0, r));
        if (k < 0) {
            ShowPrompt(QStringLiteral("第") + QString::number(r) + QStringLiteral("行的列不存在！"));
            return;
        }
        fields << Lbzd->ColInfos[k].DbZdm;
        values << (grdSort->Cells(1, r) == Up ? QStringLiteral("asc") : QStringLiteral("desc"));
    }
    if (rbMulti->isChecked() && fields.isEmpty()) {
        ShowPrompt(QStringLiteral("多列排序时，至少有一个列参与排序！"));
        return;
    }
    if (!rbSingle->isChecked() && !rbMulti->isChecked()) {
        ShowPrompt(QStringLiteral("请指定排序方式！"));
        return;
    }
    Lbzd->SortFields = fields;
    Lbzd->SortValues = values;
    Lbzd->SortType = rbMulti->isChecked() ? MuiltFieldSort : SingleFieldSort;
    HadSave = true;
    accept();
}

bool TitleClickReload(TCols_kv &cols, const QString &field)
{
    switch (cols.TitleClick(field)) {
    case TitleClickResult::Nothing:
        return false;
    case TitleClickResult::BadSortType:
        ShowPrompt(QString::fromUtf8(TCols_kv::SortTypeErrorText));
        return true;
    case TitleClickResult::Reload:
        return true;
    }
    return false;
}

QString SortModeCaption(const TCols_kv &cols)
{
    return cols.SortType == MuiltFieldSort ? QStringLiteral("多列排序") : QStringLiteral("单列排序");
}

bool RunSortDialog(QWidget *parent, TCols_kv &cols)
{
    TFrmPaiXuSeZhi dlg(parent);
    dlg.Lbzd = &cols;
    return dlg.Execute();
}

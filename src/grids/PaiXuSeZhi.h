#pragma once
// The sort settings dialog "排序设置": single-column sorting by title clicks, or a
// multi-column sort list edited here.
#include "ColInfo.h"
#include "MyStringGrid.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

class TFrmPaiXuSeZhi : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPaiXuSeZhi(QWidget *parent = nullptr);

    TCols_kv *Lbzd = nullptr;
    bool HadSave = false;

    // Fills the dialog from Lbzd and runs it modally; true when it saved. A sort type
    // other than 0 or 1 shows "传入类型错误！" and the dialog does not open.
    bool Execute();
    bool FormShow();

    QRadioButton *rbSingle;
    QRadioButton *rbMulti;
    QListWidget *lstAvail;
    TMyStringGrid *grdSort;
    QWidget *pnlMulti;
    QPushButton *btnAdd;
    QPushButton *btnRemove;
    QToolButton *btnUp;
    QToolButton *btnDown;
    QPushButton *btnSave;
    QPushButton *btnCancel;

    void AddColumn();
    void RemoveRow();
    void MoveUp();
    void MoveDown();
    void Save();

private:
    void modeChanged();
    void setRow(int row, const QString &caption, const QString &direction);
};

// What every sortable list does with the sort settings, in one place:
// A click on a column title: true when the list must read its rows again; a column
// set whose sort type is broken says so first and is read again as well.
bool TitleClickReload(TCols_kv &cols, const QString &field);
// The caption of a list's sort-mode button: "多列排序" or "单列排序".
QString SortModeCaption(const TCols_kv &cols);
// The sort dialog on cols, owned by parent; true when it saved a new sort.
bool RunSortDialog(QWidget *parent, TCols_kv &cols);

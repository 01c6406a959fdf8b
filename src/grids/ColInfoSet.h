#pragma once
// The column settings dialog "列设置": reorders the columns of a set, changes their
// alignment, switches them between shown and hidden (or filled in and not filled
// in, for the line-entry grid) and sets the number of frozen columns.
#include "ColInfo.h"
#include "MyStringGrid.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class TKvDbGrid;

enum TSetType { Tx = 0, Xs = 1 };

class TFrmColInfoSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmColInfoSet(QWidget *parent = nullptr);

    TCols_kv *Lbzd = nullptr;
    bool HasSave = false;
    TSetType ShowType = Xs;

    // Fills the dialog from Lbzd, runs it modally; true when it saved.
    bool Execute();
    // Builds the rows from the set (also sorts the set by Xh).
    void FormShow();

    TMyStringGrid *grid() const { return StrGrd1; }
    QPushButton *btnDqfs;
    QPushButton *btnXs;
    QPushButton *btnUp;
    QPushButton *btnDown;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QSpinBox *spnSuoDin;

    void SwitchAlignment();
    void SwitchMode();
    void MoveUp();
    void MoveDown();
    void Save();

private:
    bool hasSelection() const;
    void swapRows(int a, int b);

    TMyStringGrid *StrGrd1;
    QLabel *lblSuoDin;
};

// The column dialog ("显示") on the set a data grid shows: the grid's widths and order
// are read back into the set first, and when the user saves, the grid is rebuilt
// from it (plain: see FillDbgrdCol). True when it saved.
bool RunColumnDialog(QWidget *parent, TCols_kv &cols, TKvDbGrid *grid, bool plain = false);

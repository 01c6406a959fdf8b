#pragma once
// The delivery note management window "送货单据管理": the management base with the
// delivery note's configuration row and the totals row of its line grid.
#include "DanJuGuanLiBase.h"

class TFrmSonHuoDanGuanLi : public TFrmDanJuGuanLiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanGuanLi(QWidget *parent = nullptr);

protected:
    // Quantity and amount columns show their sums; the first other visible column "合计".
    void SetHeJiRow() override;
};

// Gives the main window's menu its "送货单据管理" entry (the shell cannot see this
// library, so the program registers it before the main window is built).
void RegisterDanJuGuanLiMenu();

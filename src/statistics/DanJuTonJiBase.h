#pragma once
// The reconciliation base: the statement of a view over the condition panel, the
// grid sorted by title clicks or by the sort dialog, the column settings, the totals
// row, "查看单据", print and Excel. A statement is this base with its row.
#include "TonJiBase.h"
#include "TonJiPeiZhi.h"

#include <functional>

class QAction;
class QToolButton;

// Opens a note for viewing by its serial key, owned by the window asking. The
// entry window registers it; until then "查看单据" says it is not available.
using ChaKanDanJuFn = std::function<void(const QString &lsh, TFrmBase *owner)>;
void SetChaKanDanJu(ChaKanDanJuFn open);

class TFrmDanJuTonJiBase : public TFrmTonJiBase {
    Q_OBJECT
public:
    TFrmDanJuTonJiBase(const TDuiZangPeiZhi &row, QWidget *parent = nullptr);

    const TDuiZangPeiZhi &Pz;
    QString StName;
    QString DanJuXinXiSname = QStringLiteral("ShdXxSname");

    void ChuShiZhi() override;

    void ChaKanDanJu();
    void ZhiLieXianShi();
    void PaiXuFangShi();
    QToolButton *BtnPaiXu = nullptr;

protected:
    bool SetSqlTiaoJian(const TTonJiTiaoJian &c) override;
    bool OpenDb() override;
    void SetJieGuoCap() override;
    void FormShow() override;

private:
    void onTitleClicked(const QString &field);
    void showSortMode();
};

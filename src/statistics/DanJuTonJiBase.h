#pragma once
// The reconciliation base: the statement of a view over the condition panel, the
// grid sorted by title clicks or by the sort dialog, the column settings, the totals
// row, "查看单据", print and Excel. A statement is this base with its row.
#include "DuiZangFenDuan.h"
#include "TonJiBase.h"
#include "TonJiPeiZhi.h"

#include <functional>

class QAction;
class QLabel;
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

    void ChuShiZhi() override;

    void ChaKanDanJu();
    void ZhiLieXianShi();
    void PaiXuFangShi();
    QToolButton *BtnPaiXu = nullptr;

    // Years of lines are read in batches of notes while the statement keeps its own
    // order: the totals and the first batch at once, the next batch when the grid is
    // scrolled to its end. A title sort reads the whole sorted statement.
    int PiCiDanJuShu = 300;
    QLabel *LblPiCi = nullptr;   // "已读取 n / N 行"
    bool HaiYouPiCi() const { return m_haiYou; }
    qlonglong ZongHangShu() const { return m_zongHangShu; }   // the statement's rows, from its totals
    bool DuQuXiaYiPi();          // the next batch; false when a read failed
    // Printing and export of a statement not yet read to its end read it whole in
    // parts of about this many notes, behind a progress window with "取消"; the
    // spreadsheet is written part by part as they come, the grid keeps what it shows.
    int DaoChuPiDanJuShu = 2000;
    // The columns an export reads: those the sheet shows.
    TCols_kv DaoChuLie() const;

protected:
    bool SetSqlTiaoJian(const TTonJiTiaoJian &c) override;
    bool OpenDb() override;
    void SetJieGuoCap() override;
    void FormShow() override;
    bool QuanBuJieGuo(MemTable &all) override;
    qint64 JieGuoHangShu() const override;
    bool XieExcel(const QString &file) override;
    FenDuanDataSet::DuQu QuanBuFenDuan() override;

private:
    // Reads one statement of a whole read under the statement's permission.
    TonJi::DuQuFn duQuDuan() const;
    // The whole statement with the columns of cols, part by part, to take (false
    // stops the read); verb names the work in the progress window. Done when every
    // row was taken.
    bool duQuQuanBu(const QString &verb, const TCols_kv &cols, const std::function<bool(const MemTable &)> &take);
    void onTitleClicked(const QString &field);
    void showSortMode();
    bool openInBatches();
    void showBatchState();

    TTonJiTiaoJian m_tiaoJian;
    DuiZangPiCi m_piCi = DuiZangPiCi::Wu;   // Wu: the result is read whole
    bool m_haiYou = false;     // notes remain to be read
    QDate m_lastDay;           // the last note read
    QString m_lastLsh;
    qlonglong m_zongHangShu = 0;
    MemTable m_heJi;           // the totals row
};

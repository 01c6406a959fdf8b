#pragma once
// The sales statistics base: the condition panel of the statements, a result area
// with the pages "折线图" and "报表", no user sorting, print and Excel. A view is
// this base with its row of the table in TonJiPeiZhi; its family decides the view
// it reads, the measures, the totals and the chart's series.
#include "TonJiBase.h"
#include "TonJiPeiZhi.h"

class QLabel;
class TFraTonJiTuBiao;

class TFrmXiaoSouTonJiBase : public TFrmTonJiBase {
    Q_OBJECT
public:
    TFrmXiaoSouTonJiBase(const TXiaoSouPeiZhi &row, QWidget *parent = nullptr);

    const TXiaoSouPeiZhi &Pz;
    QString fCaXunTiaoJian;

    void ChuShiZhi() override;

    QTabWidget *PgcJieGuo = nullptr;
    TFraTonJiTuBiao *TuBiao = nullptr;

    // The views by product and by customer are read in batches of groups
    // (XiaoSouFenPi): the totals row and the first batch at once, the next batch
    // when the grid is scrolled to its end; the chart shows the rows read.
    int PiCiHangShu = 300;
    QLabel *LblPiCi = nullptr;   // "已读取 n 行，滚动到底部继续读取"
    bool HaiYouPiCi() const { return m_haiYou; }
    bool DuQuXiaYiPi();   // the next batch; false when a read failed

protected:
    bool SetSqlTiaoJian(const TTonJiTiaoJian &c) override;
    bool OpenDb() override;
    void SetJieGuoCap() override;
    void FormShow() override;
    void FormClose() override;
    bool QuanBuJieGuo(MemTable &all) override;
    bool XieExcel(const QString &file) override;

private:
    bool openInBatches();
    void showBatchState();

    bool m_colorsRead = false;
    TTonJiTiaoJian m_tiaoJian;   // the conditions of the last "生成报表"
    bool m_fenPi = false;        // the result is read in batches
    bool m_haiYou = false;       // products remain to be read
    int m_piCi = 0;              // batches read
    TPiCiJian m_after;           // the last group read
    MemTable m_heJi;             // the totals row
};

// The window of a row; its family is in the row.
TFrmXiaoSouTonJiBase *XiaoSouTonJiChuangKou(const TXiaoSouPeiZhi &row, QWidget *parent = nullptr);

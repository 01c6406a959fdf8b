#pragma once
// The sales statistics base: the condition panel of the statements, a result area
// with the pages "折线图" and "报表", no user sorting, print and Excel. A view is
// this base with its row of the table in TonJiPeiZhi; its family decides the view
// it reads, the measures, the totals and the chart's series.
#include "TonJiBase.h"
#include "TonJiPeiZhi.h"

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

protected:
    bool SetSqlTiaoJian(const TTonJiTiaoJian &c) override;
    bool OpenDb() override;
    void SetJieGuoCap() override;
    void FormShow() override;
    void FormClose() override;

private:
    bool m_colorsRead = false;
    TTonJiTiaoJian m_tiaoJian;   // the conditions of the last "生成报表"
};

// The window of a row; its family is in the row.
TFrmXiaoSouTonJiBase *XiaoSouTonJiChuangKou(const TXiaoSouPeiZhi &row, QWidget *parent = nullptr);

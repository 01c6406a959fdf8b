#pragma once
// Document printing: the header in "主表", the lines in "从表" when the document
// has a line table, and blank rows in "空行" so that a printed form shows at least
// "最少条目数" rows. The minimum is kept per template in the account set's
// settings file.
#include "DaYinBase.h"
#include "DefaultColInfos.h"

class QSpinBox;

class TFrmDanJuDaYinBase : public TFrmDaYinBase {
    Q_OBJECT
public:
    TCols_kv Zbzd;
    TCols_kv Cbzd;
    TLbzdSetProcedure ZbzdSetPro = nullptr;
    TLbzdSetProcedure CbzdSetPro = nullptr;
    bool HasConBiao = false;

    // The header and line query results (or their data packets).
    void SetZhuBiao(const MemTable &header);
    void SetConBiao(const MemTable &lines);
    bool SetZhuBiaoPacket(const QVariant &packet);
    bool SetConBiaoPacket(const QVariant &packet);

    // Rebuilds "空行" with the minimum in the spin box.
    void buKonhang();
    QSpinBox *minRowsBox() const { return m_minRows; }
    const MemTableDataSet &zbDataSet() const { return m_zb; }
    const MemTableDataSet &cbDataSet() const { return m_cb; }
    const MemTableDataSet &khDataSet() const { return m_kh; }

    QVariant FrxRpt1UserFunction(const QString &MethodName, const QVariantList &Params) override;

protected:
    explicit TFrmDanJuDaYinBase(QWidget *parent = nullptr);
    void FrxAddFunction() override;
    bool SetZhi() override;
    void SheZhiSuJuJi() override;
    void ChongXian() override;
    void FormShow() override;
    void FormClose() override;

private:
    void readMinRows();

    MemTableDataSet m_zb{QStringLiteral("主表")};
    MemTableDataSet m_cb{QStringLiteral("从表")};
    MemTableDataSet m_kh{QStringLiteral("空行")};
    QSpinBox *m_minRows;
};

#pragma once
// Report printing: the statistics result in "主表" (or "明细表") and the
// condition record in "统计条件". The nine report print windows differ only in
// their row of the table in DaYinPeiZhi.h, so one class serves them all.
#include "DaYinBase.h"
#include "DaYinPeiZhi.h"

#include <memory>

class TFrmBaoBiaoDaYinBase : public TFrmDaYinBase {
    Q_OBJECT
public:
    // row must be one of BaoBiaoDaYinBiao().
    explicit TFrmBaoBiaoDaYinBase(const BaoBiaoDaYinPeiZhi &row, QWidget *parent = nullptr);

    TCols_kv Zbzd;
    TLbzdSetProcedure ZbzdSetPro = nullptr;

    const BaoBiaoDaYinPeiZhi &peiZhi() const { return m_row; }
    // The statistics result and the condition record (fields of TiaoJianBiao).
    void SetZhuBiao(const MemTable &result) { m_zb.setTable(result); }
    void SetTiaoJian(const MemTable &condition) { m_tj.setTable(condition); }
    // The caller's hook after handing over the data; nothing to do here.
    virtual void SetOtherCds() {}

    const MemTableDataSet &zbDataSet() const { return m_zb; }
    const MemTableDataSet &tjDataSet() const { return m_tj; }

protected:
    void FuChuZhi() override;
    void SheZhiSuJuJi() override;

private:
    const BaoBiaoDaYinPeiZhi &m_row;
    MemTableDataSet m_zb;
    MemTableDataSet m_tj{QStringLiteral("统计条件")};
};

// The print window that serves a template type (nullptr for an unknown type).
std::unique_ptr<TFrmDaYinBase> DaYinChuangKouFor(const QString &mblx, QWidget *parent = nullptr);

#pragma once
// The sales detail family: totals of delivery lines (shdmxtj) per day, month, year,
// customer, handler or product, without the status panel. Its six views are rows of
// the table in TonJiPeiZhi.
#include "XiaoSouTonJiBase.h"

class TFrmXiaoSouMinXiTonJiBase : public TFrmXiaoSouTonJiBase {
public:
    using TFrmXiaoSouTonJiBase::TFrmXiaoSouTonJiBase;
};

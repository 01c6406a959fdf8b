#pragma once
// The sales overall family: totals of delivery notes (shdzbst) per day, month, year,
// customer or handler, without the product panel. Its five views are rows of the
// table in TonJiPeiZhi.
#include "XiaoSouTonJiBase.h"

class TFrmXiaoSouZenTiTonJiBase : public TFrmXiaoSouTonJiBase {
public:
    using TFrmXiaoSouTonJiBase::TFrmXiaoSouTonJiBase;
};

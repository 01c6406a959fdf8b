#pragma once
// The built-in column sets of every grid. Each procedure replaces the whole set;
// decimal places come from the current system settings (XtszInfo) when it runs.
#include "ColInfo.h"

using TLbzdSetProcedure = void (*)(TCols_kv &LbzdVar);

void ZangTaoLbzdSet(TCols_kv &LbzdVar);
void SangPinLbzdSet(TCols_kv &LbzdVar);
void WangLaiDanWeiLbzdSet(TCols_kv &LbzdVar);
void YuanGonLbzdSet(TCols_kv &LbzdVar);
void SonHuoDanZbzdSet(TCols_kv &LbzdVar);
void SonHuoDanCbzdSet(TCols_kv &LbzdVar);
void SonHuoMinXiZbzdSet(TCols_kv &LbzdVar);

void XiaoSouZenTiAnRiQiZbzdSet(TCols_kv &LbzdVar);
void XiaoSouZenTiAnKeHuZbzdSet(TCols_kv &LbzdVar);
void XiaoSouZenTiAnJinSouRenZbzdSet(TCols_kv &LbzdVar);
void XiaoSouMinXiAnRiQiZbzdSet(TCols_kv &LbzdVar);
void XiaoSouMinXiAnKeHuZbzdSet(TCols_kv &LbzdVar);
void XiaoSouMinXiAnJinSouRenZbzdSet(TCols_kv &LbzdVar);
void XiaoSouMinXiAnSangPinZbzdSet(TCols_kv &LbzdVar);

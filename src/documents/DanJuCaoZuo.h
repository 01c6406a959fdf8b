#pragma once
// The operations on stored notes the management window runs, for any kind of note:
// delete, audit and un-audit, the received and discount amounts, batch settlement.
// Each asks what it must, writes through the data service with the window's handle
// on its change command (the lists take the result from the command) and says how
// it went. The window has checked the permission and that a note is current.
#include "DanJuGuanLiSql.h"

#include <functional>

class QWidget;

namespace DanJuCaoZuo {

void ShanChu(const TDanJuGuanLiPeiZhi &pz, const QString &lsh, quintptr handle);
void ShenHe(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const QString &lsh, bool audit, quintptr handle);
// "收款" / "修改已收金额" and "修改优惠金额": one routine over their two rows;
// currentValue gives the current note's fields by name.
void XiuGaiJinE(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, DjglSql::JinEXiang xiang,
                const std::function<QVariant(const QString &)> &currentValue, quintptr handle);
void PiLiangJieZang(const TDanJuGuanLiPeiZhi &pz, quintptr handle, QWidget *parent);

}   // namespace DanJuCaoZuo

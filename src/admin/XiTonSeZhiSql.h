#pragma once
// The statements that store the account set's settings row (xtsz holds one row at
// most, so saving replaces it).
#include "AppState.h"
#include "RiZhiMingLing.h"

#include <QStringList>

namespace XiTonSeZhiSql {
QStringList BaoCun(const TXtszInfo &x);
QString DuQu();   // what the 1138 command carries
// How another workstation's saved settings (a journal row of xtsz) read here: 1138
// with the settings read now, as this workstation's own save queues it.
TRiZhiDuFa RiZhiDuFa();
}

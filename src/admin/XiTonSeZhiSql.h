#pragma once
// The statements that store the account set's settings row (xtsz holds one row at
// most, so saving replaces it).
#include "AppState.h"

#include <QStringList>

namespace XiTonSeZhiSql {
QStringList BaoCun(const TXtszInfo &x);
QString DuQu();   // what the 1138 command carries
}

#pragma once
// The search bar of the lists: the conditions offered for a column's type and the
// one preselected. The statements they become are built by each family's SQL.
#include "ColInfo.h"

#include <QString>
#include <QStringList>

// Text: "包含", "不包含", "等于", "不等于"; numbers and dates: ">", "<", "="; logical:
// "=真", "=假"; empty for a type outside these.
QStringList SearchConditions(TSuJuLeiXin_kv type);
// The index of the condition preselected: "包含" for texts, "=真" for logicals, "=" else.
int DefaultSearchCondition(TSuJuLeiXin_kv type);
// A search's condition (without " where ") as a family's SQL builds it from the bar,
// or the refusal to show: then nothing is searched.
struct TSouSuoTiaoJian {
    QString where;
    QString refusal;
};
// What a list says of a column type it has no conditions for.
QString UnknownSearchTypeMessage();

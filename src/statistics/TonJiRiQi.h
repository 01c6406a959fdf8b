#pragma once
// The date shortcuts of the condition panels ("今天" … "前3年", the month views'
// "近3月" …, the year views' "近3年" …) and the snapping of month and year views'
// dates to whole months and years. Pure functions of the day they are asked on.
#include <QDate>
#include <QStringList>
#include <optional>

struct TRiQiFanWei {
    QDate qi;
    QDate zhi;
    bool operator==(const TRiQiFanWei &) const = default;
};

namespace TonJi {

// Which shortcut list a window shows and how its pickers snap.
enum class RiQiLei { Ri, Yue, Nian };

// The entries of a list, in the order the list shows them.
QStringList RiQiKuaiJieXiang(RiQiLei lei);
// The entry a window opens on when its row names none.
QString MoRenKuaiJie(RiQiLei lei);
// The range an entry gives on `today`; nothing for an entry the list lacks.
std::optional<TRiQiFanWei> RiQiKuaiJie(RiQiLei lei, const QString &entry, const QDate &today);

// Snapping: a start to the first day of its month or year, an end to the last
// day; days of a day list stay as they are.
QDate QiRiDuiQi(RiQiLei lei, const QDate &d);
QDate ZhiRiDuiQi(RiQiLei lei, const QDate &d);

}   // namespace TonJi

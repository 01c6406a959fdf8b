#pragma once
// The numbering rule as the rule dialog edits it: the four digit counts packed in
// the text bhw ("4203": year, month, day, serial), the sample number the dialog
// shows, and the statements that replace the rule.
#include <QDate>
#include <QString>
#include <QStringList>

struct TBianHaoWei {
    int nian = 4;     // 2 or 4 digits of the year
    int yue = 2;      // 0 or 2 digits of the month
    int ri = 0;       // 0 or 2 digits of the day
    int xuHao = 3;    // 1 to 6 digits of the serial number
    bool operator==(const TBianHaoWei &) const = default;
};

// Reads a stored bhw: anything but four characters counts as "4203"; a character
// that is not a digit takes its place's default.
TBianHaoWei BianHaoWeiDu(const QString &bhw);
// year × 1000 + month × 100 + day × 10 + serial, as decimal text.
QString BianHaoWeiWenBen(const TBianHaoWei &w);
// The number the rule gives to the first note of the day.
QString BianHaoYangLi(const QString &qz, const TBianHaoWei &w, const QDate &today);

namespace BianHaoGuiZeSql {
QString DuQu(const QString &ruleName);
// Delete and insert, meant for one transaction: a prefix another rule holds makes
// the insert fail and the old rule stays.
QStringList BaoCun(const QString &ruleName, const QString &qz, const TBianHaoWei &w);
// Whether the database's message is the unique prefix constraint's.
bool QianZuiChonFu(const QString &error);
}

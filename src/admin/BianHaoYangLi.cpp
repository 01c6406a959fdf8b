/*
 * Converts the four-character digit-count text bhw to a TBianHaoWei and back, builds the sample
 * number the rule dialog shows, and forms the bhgz statements. BianHaoWeiWenBen puts each count in
 * its own decimal place, and BianHaoWeiDu reads one place per character.
 */
#include "BianHaoYangLi.h"

#include "SqlQuote.h"

namespace {

int digitOr(QChar c, int def)
{
    return c.isDigit() ? c.digitValue() : def;
}

}   // namespace

TBianHaoWei BianHaoWeiDu(const QString &bhw)
{
    // A text of any other length is replaced whole, not per character: "42" reads as "4203",
    // giving year 4, month 2, day 0, serial 3.
    const QString text = bhw.size() == 4 ? bhw : QStringLiteral("4203");
    TBianHaoWei w;
    w.nian = digitOr(text[0], 4);
    w.yue = digitOr(text[1], 2);
    w.ri = digitOr(text[2], 0);
    w.xuHao = digitOr(text[3], 3);
    return w;
}

QString BianHaoWeiWenBen(const TBianHaoWei &w)
{
    // Counts 2, 2, 2 and 4 give 2000 + 200 + 20 + 4, the text "2224".
    return QString::number(w.nian * 1000 + w.yue * 100 + w.ri * 10 + w.xuHao);
}

QString BianHaoYangLi(const QString &qz, const TBianHaoWei &w, const QDate &today)
{
    QString s = qz;
    const QString year = QString::number(today.year());
    // Only a year count of 2 shortens the year to its last two digits; every other value writes
    // all of it.
    s += w.nian == 2 ? year.right(2) : year;
    if (w.yue == 2)
        s += QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'));
    if (w.ri == 2)
        s += QStringLiteral("%1").arg(today.day(), 2, 10, QLatin1Char('0'));
    // The sample always shows serial 1, padded to the serial count: 3 gives "001", and 0 still
    // gives "1" through qMax.
    s += QStringLiteral("%1").arg(1, qMax(1, w.xuHao), 10, QLatin1Char('0'));
    return s;
}

namespace BianHaoGuiZeSql {

QString DuQu(const QString &ruleName)
{
    return QStringLiteral("select * from bhgz where STM = ") + QuotedStr(ruleName);
}

QStringList BaoCun(const QString &ruleName, const QString &qz, const TBianHaoWei &w)
{
    // The delete comes first, so the insert never meets the rule's own old row.
    return {QStringLiteral("delete from bhgz where STM = ") + QuotedStr(ruleName),
            QStringLiteral("insert into bhgz (qz,bhw,STM) values (") + QuotedStr(qz) + QLatin1Char(',')
                + QuotedStr(BianHaoWeiWenBen(w)) + QLatin1Char(',') + QuotedStr(ruleName) + QLatin1Char(')')};
}

bool QianZuiChonFu(const QString &error)
{
    // Upper-cased first, so the constraint name matches whatever case the server reports it in.
    return error.toUpper().contains(QStringLiteral("UNQ1_BHGZ"));
}

}   // namespace BianHaoGuiZeSql

/*
 * Turns a shortcut entry and today's date into a date range, and snaps picked dates to whole
 * months or years. RiQiKuaiJie dispatches on the list kind to one of three private resolvers. The
 * day list names fixed ranges, and the month list counts back whole months. The year list takes
 * its span from the entry's position in RiQiKuaiJieXiang, so that list's order is part of the
 * rule. Nothing is kept between calls.
 */
#include "TonJiRiQi.h"

namespace TonJi {

namespace {

// The Sunday on or before a day (a week runs Sunday to Saturday).
QDate sundayOf(const QDate &d)
{
    // dayOfWeek runs 1 (Monday) to 7 (Sunday); modulo 7 makes Sunday 0, so a Sunday stays put and
    // a Wednesday (3) goes back three days.
    return d.addDays(-(d.dayOfWeek() % 7));
}

QDate monthStart(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate monthEnd(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

std::optional<TRiQiFanWei> riKuaiJie(const QString &e, const QDate &t)
{
    auto day = [&](int back) { return TRiQiFanWei{t.addDays(-back), t.addDays(-back)}; };
    auto week = [&](int weeksBack) {
        const QDate s = sundayOf(t.addDays(-7 * weeksBack));
        // The current week ends today, not on Saturday; a past week runs from its Sunday to the
        // Saturday six days later.
        return TRiQiFanWei{s, weeksBack == 0 ? t : s.addDays(6)};
    };
    // QDate::addMonths keeps the day, clamped to the target month's length.
    auto month = [&](int back) {
        const QDate m = t.addMonths(-back);
        return TRiQiFanWei{monthStart(m), monthEnd(m)};
    };
    auto year = [&](int back) {
        // Going back 12*back months only changes the year, so the range is the whole calendar year
        // that many years ago.
        const int y = t.addMonths(-12 * back).year();
        return TRiQiFanWei{QDate(y, 1, 1), QDate(y, 12, 31)};
    };
    if (e == QStringLiteral("今天"))
        return day(0);
    if (e == QStringLiteral("昨天"))
        return day(1);
    if (e == QStringLiteral("前天"))
        return day(2);
    if (e == QStringLiteral("本周"))
        return week(0);
    if (e == QStringLiteral("前1周"))
        return week(1);
    if (e == QStringLiteral("前2周"))
        return week(2);
    if (e == QStringLiteral("前3周"))
        return week(3);
    if (e == QStringLiteral("本月"))
        return TRiQiFanWei{monthStart(t), t};
    if (e == QStringLiteral("前1月"))
        return month(1);
    if (e == QStringLiteral("前2月"))
        return month(2);
    if (e == QStringLiteral("前3月"))
        return month(3);
    if (e == QStringLiteral("今年"))
        return TRiQiFanWei{QDate(t.year(), 1, 1), t};
    if (e == QStringLiteral("前1年"))
        return year(1);
    if (e == QStringLiteral("前2年"))
        return year(2);
    if (e == QStringLiteral("前3年"))
        return year(3);
    // An entry not handled above, including one from another list, gives no range.
    return std::nullopt;
}

std::optional<TRiQiFanWei> yueKuaiJie(const QString &e, const QDate &t)
{
    TRiQiFanWei r{QDate(), t};
    if (e == QStringLiteral("近3月"))
        r.qi = t.addMonths(-2);
    else if (e == QStringLiteral("近6月"))
        r.qi = t.addMonths(-5);
    else if (e == QStringLiteral("今年"))
        r.qi = QDate(t.year(), 1, 1);
    else if (e == QStringLiteral("近2年"))
        r.qi = QDate(t.year() - 1, 1, 1);
    else if (e == QStringLiteral("近3年"))
        r.qi = QDate(t.year() - 2, 1, 1);
    else
        return std::nullopt;
    // Both ends are snapped to whole months: with today in month 5, 近3月 starts on the first of
    // month 3 and ends on the last day of month 5, so the current month counts as one of the
    // three.
    return TRiQiFanWei{monthStart(r.qi), monthEnd(r.zhi)};
}

std::optional<TRiQiFanWei> nianKuaiJie(const QString &e, const QDate &t)
{
    const QStringList items = RiQiKuaiJieXiang(RiQiLei::Nian);
    const int i = int(items.indexOf(e));
    if (i < 0)
        return std::nullopt;
    // The i-th entry (from 0) spans i+3 calendar years ending with this one: 近7年 at index 4 goes
    // back 72 months, six years. Reordering the list in RiQiKuaiJieXiang changes these ranges.
    const QDate qi = t.addMonths(-12 * (i + 2));   // "近3年": back 24 months
    return TRiQiFanWei{QDate(qi.year(), 1, 1), QDate(t.year(), 12, 31)};
}

}   // namespace

QStringList RiQiKuaiJieXiang(RiQiLei lei)
{
    switch (lei) {
    case RiQiLei::Ri:
        return {QStringLiteral("今天"),  QStringLiteral("昨天"),  QStringLiteral("前天"),  QStringLiteral("本月"),
                QStringLiteral("前1月"), QStringLiteral("前2月"), QStringLiteral("前3月"), QStringLiteral("本周"),
                QStringLiteral("前1周"), QStringLiteral("前2周"), QStringLiteral("前3周"), QStringLiteral("今年"),
                QStringLiteral("前1年"), QStringLiteral("前2年"), QStringLiteral("前3年")};
    case RiQiLei::Yue:
        return {QStringLiteral("近3月"), QStringLiteral("近6月"), QStringLiteral("今年"), QStringLiteral("近2年"),
                QStringLiteral("近3年")};
    case RiQiLei::Nian:
        return {QStringLiteral("近3年"), QStringLiteral("近4年"), QStringLiteral("近5年"), QStringLiteral("近6年"),
                QStringLiteral("近7年")};
    }
    // Reached only for a value outside the enum's three members.
    return {};
}

QString MoRenKuaiJie(RiQiLei lei)
{
    switch (lei) {
    case RiQiLei::Ri:
        return QStringLiteral("前1月");
    case RiQiLei::Yue:
        return QStringLiteral("今年");
    case RiQiLei::Nian:
        return QStringLiteral("近3年");
    }
    return {};
}

std::optional<TRiQiFanWei> RiQiKuaiJie(RiQiLei lei, const QString &entry, const QDate &today)
{
    switch (lei) {
    case RiQiLei::Ri:
        return riKuaiJie(entry, today);
    case RiQiLei::Yue:
        return yueKuaiJie(entry, today);
    case RiQiLei::Nian:
        return nianKuaiJie(entry, today);
    }
    return std::nullopt;
}

QDate QiRiDuiQi(RiQiLei lei, const QDate &d)
{
    switch (lei) {
    case RiQiLei::Ri:
        return d;
    case RiQiLei::Yue:
        return monthStart(d);
    case RiQiLei::Nian:
        return QDate(d.year(), 1, 1);
    }
    return d;
}

QDate ZhiRiDuiQi(RiQiLei lei, const QDate &d)
{
    switch (lei) {
    case RiQiLei::Ri:
        return d;
    case RiQiLei::Yue:
        return monthEnd(d);
    case RiQiLei::Nian:
        return QDate(d.year(), 12, 31);
    }
    return d;
}

}   // namespace TonJi

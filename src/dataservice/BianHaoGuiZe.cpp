#include "BianHaoGuiZe.h"

#include "SqlQuote.h"

TBianHaoGuiZeInfo DefaultBianHaoGuiZe(const QString &viewName)
{
    TBianHaoGuiZeInfo r;
    r.MinCen = viewName;
    r.QianZui = QStringLiteral("No.");
    r.Nian = 4;
    r.Yue = 2;
    r.Ri = 2;
    r.Sun = 3;
    return r;
}

TBianHaoGuiZeInfo DecodeBianHaoGuiZe(const QString &stm, const QString &qz, const QString &bhw)
{
    const QString code = bhw.size() < 4 ? QStringLiteral("4223") : bhw;
    TBianHaoGuiZeInfo r;
    r.MinCen = stm;
    r.QianZui = qz;
    r.Nian = code[0] == u'2' ? 2 : 4;
    r.Yue = code[1] == u'0' ? 0 : 2;
    r.Ri = code[2] == u'0' ? 0 : 2;
    const QChar s = code[3];
    r.Sun = (s >= u'0' && s <= u'6') ? s.unicode() - '0' : 4;
    return r;
}

QString BianHaoHead(const TBianHaoGuiZeInfo &rule, const QDate &date)
{
    QString head = rule.QianZui;
    head += date.toString(rule.Nian == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
    if (rule.Yue == 2)
        head += date.toString(QStringLiteral("MM"));
    if (rule.Ri == 2)
        head += date.toString(QStringLiteral("dd"));
    return head;
}

QString ComposeBianHao(const QString &head, int sun, qint64 serial)
{
    const QString digits = QString::number(serial);
    return head + QString(qMax(0, sun - int(digits.size())), u'0') + digits;
}

qint64 BianHaoSerial(const QString &djbh, const QString &head)
{
    bool ok = false;
    const QString tail = djbh.mid(head.size());
    // only plain digits count; "+5" or " 5" are not serials
    for (QChar c : tail)
        if (c < u'0' || c > u'9')
            return 0;
    const qint64 v = tail.toLongLong(&ok);
    return ok ? v : 0;
}

QString LatestBianHaoSql(const QString &viewName, const QString &head, int sun)
{
    return QStringLiteral("select djbh from ") + viewName + QStringLiteral(" where djbh starting with ")
        + QuotedStr(head) + QStringLiteral(" and CHAR_LENGTH(djbh) = ") + QString::number(head.size() + sun)
        + QStringLiteral(" order by djbh desc rows 1 to 1");
}

QString LongerBianHaoSql(const QString &viewName, const QString &head, int sun)
{
    return QStringLiteral("select djbh from ") + viewName + QStringLiteral(" where djbh starting with ")
        + QuotedStr(head) + QStringLiteral(" and CHAR_LENGTH(djbh) > ") + QString::number(head.size() + sun);
}

QString NextBianHao(const QString &head, int sun, const QString &latest, const QStringList &longer)
{
    qint64 serial = latest.isEmpty() ? 1 : BianHaoSerial(latest, head) + 1;
    if (QString::number(serial).size() > sun) {
        // The serial no longer fits its digits: continue after the largest longer number,
        // otherwise the same over-long number would be made again and again.
        for (const QString &n : longer)
            serial = qMax(serial, BianHaoSerial(n, head) + 1);
    }
    return ComposeBianHao(head, sun, serial);
}

#pragma once
// Document numbering: prefix + date part + zero-padded serial, continuing from
// the highest number stored for the same prefix and date.
#include <QDate>
#include <QString>
#include <QStringList>

struct TBianHaoGuiZeInfo {
    QString MinCen;   // view the rule numbers (bhgz.stm)
    QString QianZui;  // prefix (bhgz.qz)
    int Nian = 4;     // 2 or 4 year digits
    int Yue = 2;      // 0 or 2 month digits
    int Ri = 2;       // 0 or 2 day digits
    int Sun = 3;      // serial digits, 0..6
};

// The rule used when no row exists for a view: "No." + yyyymmdd + 3 serial digits.
TBianHaoGuiZeInfo DefaultBianHaoGuiZe(const QString &viewName);
// Decodes a stored row; a code shorter than four characters counts as "4223",
// an unaccepted character at a position takes that position's default.
TBianHaoGuiZeInfo DecodeBianHaoGuiZe(const QString &stm, const QString &qz, const QString &bhw);

// Prefix and date part for a day.
QString BianHaoHead(const TBianHaoGuiZeInfo &rule, const QDate &date);
// Head followed by the serial, padded with zeros to `sun` digits.
QString ComposeBianHao(const QString &head, int sun, qint64 serial);
// Serial of a stored number with that head: the text after the head as an integer, 0 if not a number.
qint64 BianHaoSerial(const QString &djbh, const QString &head);

// The lookup of the latest number of the configured length. The head is matched
// literally (a "%" or "_" in a prefix is an ordinary character).
QString LatestBianHaoSql(const QString &viewName, const QString &head, int sun);
// The numbers with this head that are longer than the configured length: where the
// serial has outgrown its digits, numbering continues from the largest of these.
QString LongerBianHaoSql(const QString &viewName, const QString &head, int sun);
// The next number from the two lookups' results (latest of the configured length,
// empty if none; all longer ones).
QString NextBianHao(const QString &head, int sun, const QString &latest, const QStringList &longer);

#include "SqlPlaceholders.h"

#include "SqlQuote.h"

namespace {

// Index one past the end of the quoted run that opens at `from` (a ' or "), where a
// doubled quote stands for itself; the end of the text if it is never closed.
qsizetype endOfQuoted(const QString &sql, qsizetype from)
{
    const QChar quote = sql.at(from);
    qsizetype i = from + 1;
    while (i < sql.size()) {
        if (sql.at(i) == quote) {
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// Index one past the comment that opens at `from`, or `from` when none opens there.
qsizetype endOfComment(const QString &sql, qsizetype from)
{
    const QStringView rest = QStringView(sql).mid(from);
    if (rest.startsWith(u"--")) {
        const qsizetype eol = sql.indexOf(u'\n', from);
        return eol < 0 ? sql.size() : eol + 1;
    }
    if (rest.startsWith(u"/*")) {
        const qsizetype close = sql.indexOf(QLatin1String("*/"), from + 2);
        return close < 0 ? sql.size() : close + 2;
    }
    return from;
}

} // namespace

QString FillSqlPlaceholders(const QString &sql, const QList<QPair<QString, QString>> &values)
{
    QString out;
    out.reserve(sql.size() + 32);
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = endOfQuoted(sql, i);
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        const qsizetype commentEnd = endOfComment(sql, i);
        if (commentEnd > i) {
            out += QStringView(sql).mid(i, commentEnd - i);
            i = commentEnd;
            continue;
        }
        bool replaced = false;
        for (const auto &[placeholder, value] : values) {
            if (!placeholder.isEmpty() && QStringView(sql).mid(i).startsWith(placeholder)) {
                out += QuotedStr(value);
                i += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += c;
            ++i;
        }
    }
    return out;
}

#pragma once
// SQL text literals: single quotes around, inner quotes doubled.
#include <QString>
#include <QStringList>

inline QString QuotedStr(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (QChar c : text) {
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    out += u'\'';
    return out;
}

// The texts as an SQL value list: each quoted, separated by commas ("'a','b'"); empty
// for no texts.
inline QString QuotedList(const QStringList &texts)
{
    QString out;
    for (const QString &t : texts) {
        if (!out.isEmpty())
            out += u',';
        out += QuotedStr(t);
    }
    return out;
}

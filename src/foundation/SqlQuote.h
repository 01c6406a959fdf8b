#pragma once
// SQL text literals: single quotes around, inner quotes doubled.
#include <QString>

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

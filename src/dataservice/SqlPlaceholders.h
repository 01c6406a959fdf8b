#pragma once
// Placeholders in the statements of a new document ("||D|J|B|H||" for the document
// number, "||L|S|H||" for the serial key), filled in by the data service.
//
// A placeholder counts only where it stands in the statement's own text: outside
// string literals, quoted identifiers and comments. It is replaced by the value as
// a string literal (in single quotes, inner quotes doubled). So a prefix holding a
// quote cannot break the statement, and a user's text that happens to contain the
// placeholder - which always reaches the statement inside a literal - is stored as
// typed. Callers therefore write the placeholder bare:
//   insert into shdzb (lsh, djbh, bz) values (||L|S|H||, ||D|J|B|H||, '备注')
// and a copy inside a text is concatenated: '单号 ' || ||D|J|B|H||.
#include <QList>
#include <QPair>
#include <QString>

inline const QString kDjbhPlaceholder = QStringLiteral("||D|J|B|H||");
inline const QString kLshPlaceholder = QStringLiteral("||L|S|H||");

// Replaces every placeholder of `values` (placeholder, value) that stands outside
// literals, identifiers and comments by the quoted value; the rest is left as it is.
QString FillSqlPlaceholders(const QString &sql, const QList<QPair<QString, QString>> &values);

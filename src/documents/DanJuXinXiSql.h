#pragma once
// What the document entry base sends and how it reads the answers, without widgets:
// the message a failed save shows, the existence checks of handler, partner and
// products (with the statements that create the missing ones). The note's own
// queries are those of the management window (DjglSql::RowSql, LinesSql).
#include "MemTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace DjXxSql {

// The message of a failed save, from the database's error text: the handler and the
// partner named by their foreign keys, a duplicate number by the unique key.
QString SaveFailureMessage(const QString &error);

// Handler check: the lookup and the insert of a missing employee. Keys of records
// the entry window creates: the clock as yymmddhhnnsszzz.
QString JinSouRenChaXun(const QString &name);
QString JinSouRenChaRu(const QString &id, const QString &name);
QString XinJianId(const QDateTime &now);

// Partner check.
struct TWldwInfo {
    QString dwmc;
    QString id;
    QString lxdz;
    QString lxdh;
    QString lxr;
};
QString WangLaiDanWeiChaXun(const QString &dwmc);
QString WangLaiDanWeiChaRu(const TWldwInfo &w);

// One named line of the grid for the product check.
struct SangPinHang {
    int row = 0;   // grid row (counting empty rows), for the messages
    QString spmc;
    QString xhgg;
    QString dw;
    QString sl;   // the quantity cell
};
// The product check's plan: the distinct products (name and model) in the order they
// first appear, so that a product missing on two lines is created once, and the
// lookups that find them (a few statements for all lines, not one per line).
struct SangPinJiHua {
    QString error;                 // the refusal, when the lines cannot be saved
    QList<SangPinHang> products;   // distinct products, first occurrence
    QStringList queries;           // spmc, xhgg of the recorded ones
};
SangPinJiHua SangPinJianCa(const QList<SangPinHang> &namedLines);
// How many records each product of the plan has, from the lookups' results.
QList<int> SangPinZhaoDao(const QList<SangPinHang> &products, const QList<MemTable> &found);
// The inserts of the products whose lookup did not find exactly one row, with their
// refresh queries; ids from one stamp plus the product's index.
struct SangPinChaRu {
    QStringList inserts;
    QStringList refresh;
};
SangPinChaRu SangPinChaRuSql(const QList<SangPinHang> &products, const QList<int> &foundRows, const QDateTime &now);

}   // namespace DjXxSql

#pragma once
// The statements of a delivery note: the header insert or update, the lines, the
// refresh query of the change command and the automatic last price. Values come in
// parsed (money as Currency, the date as QDate) and go out as SQL literals in the C
// locale; the new note's serial key and number are the data service's bare
// placeholders (SqlPlaceholders.h).
#include "ColInfo.h"
#include "Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace ShdSql {

inline constexpr const char *ZbTable = "Shdzb";
inline constexpr const char *ZbView = "Shdzbst";
inline constexpr const char *CbTable = "Shdcb";

// The header as the window holds it.
struct TShdZhuBiao {
    QString djbh, ddh, wldw, dflxr, dfdh, dfdz, jsr, cydw, cyr, cydh, ydhm, fphm, bz;
    Currency yf, djje, yjje, yhje;
    QDate ywrq;
    bool wldwxx = false;
    bool wlxx = false;
};

// The grid's line columns from left to right, as their entries of the line set.
struct TShdMingXi {
    QList<TColInfo_kv> columns;
    QList<QStringList> rows;   // cells per grid row, in column order
    int spmcColumn = -1;       // rows whose product name is empty are not written
};

// adding: the header insert then one insert per named line (serial key and number as
// placeholders). Otherwise: the header update of note lsh, the delete of its lines,
// then the lines again. Money with A decimals; lry is the logged-in operator.
QStringList SetSaveSql(bool adding, const TShdZhuBiao &zb, const TShdMingXi &mx, const QString &lsh, const QString &lry,
                       int A);
// One line's insert: numbers from the parsed cell (its column's decimals), texts quoted.
QString MingXiChaRu(const QList<TColInfo_kv> &columns, const QStringList &cells, const QString &lshValue, int xh);

// The last price of a product (to a customer when one is given): the newest line by
// business date, then serial key, then line number. The entry window's automatic price and the
// reference price dialog both read it, so they never disagree.
QString LastPriceSql(const QString &spmc, const QString &xhgg, const QString &wldw = QString());
// The reference price dialog's history: the newest business date first, then the
// highest note number and the last line of a note, so that of two lines of one note
// the lower one counts. Read from shdjg (schema/data/0013_last_price.sql).
QString CanKaoJiaSql(const QString &spmc, const QString &xhgg, const QString &wldw = QString());

// Why the note's texts cannot be stored: the first header field or named line's cell
// longer than its column of shdzb or shdcb holds, named as the window shows it
// ("“备注”最多只能输入500个字！", "第3行“单位”最多只能输入20个字！"); empty when all fit.
QString ChangDuJuJue(const TShdZhuBiao &zb, const TShdMingXi &mx);

// "yyyy-m-d" as the database reads dates.
QString RiQi(const QDate &d);

}   // namespace ShdSql

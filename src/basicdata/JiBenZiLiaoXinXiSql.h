#pragma once
// The fields of the three basic-data edit forms and the statements a save sends.
// No widgets: the form reads its controls into a value per field and calls these.
#include "JiBenZiLiaoPeiZhi.h"
#include "RiZhiMingLing.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct TXxZiDuan {
    enum Kind { Text, Sex, Date, Price };
    const char *Caption;
    const char *Column;
    int MaxLength;   // 0: no limit
    Kind kind;
};

// The fields of a kind in the order the statements write them (the category code
// goes in before the help code "jm", which is last).
const QList<TXxZiDuan> &XxZiDuan(JbzlLei lei);

namespace JbzlXxSql {

// One value per field of XxZiDuan, as the user entered it (dates as QDate texts
// "yyyy-MM-dd"). Returns the statement, or an empty text and the refusal in *refusal
// (a price that is not a number is refused with the field's caption).
QString InsertSql(JbzlLei lei, const QString &id, const QStringList &values, const QString &lbbh, int priceDecimals,
                  QString *refusal);
QString UpdateSql(JbzlLei lei, const QString &id, const QStringList &values, const QString &lbbh, int priceDecimals,
                  QString *refusal);
// The query that reads the saved record back for the change command.
QString ReloadSql(const TJiBenZiLiaoPeiZhi &row, const QString &selectList, const QString &id);
// "select * from fun_spxq('id','(所有)')"
QString DetailSql(const TJiBenZiLiaoPeiZhi &row, const QString &id);
// A save's failure, from the database's error text.
QString SaveFailure(const QString &error);
// The refusal of a text longer than its field holds, naming the field as the form
// shows it ("“备注”最多只能输入50个字！"); empty when it fits or maxLength is 0. Characters
// count as the database counts them (code points), so that the refusal comes before
// the write instead of the engine's raw error. The note entry window checks its
// fields with it too.
QString ChangDuJuJue(const QString &caption, int maxLength, const QString &text);

// How another workstation's change of a record of the kind (a journal row of its
// record table) reads here: the command its edit form or list would have queued, with
// the record's list row; many records at once read as an import does.
TRiZhiDuFa RiZhiDuFa(const TJiBenZiLiaoPeiZhi &row);
// The same for a change of a category of the kind (a journal row of its category
// table): 1131 under the parent the new row names, 1132, 1133. One command per row
// however many: the list's command for a whole table (1147) empties the tree.
TRiZhiDuFa FenLeiRiZhiDuFa(const TJiBenZiLiaoPeiZhi &row);

}   // namespace JbzlXxSql

#pragma once
// The management window's list on a large table without scanning it: a containing
// search finds its keys in the in-memory index of the table (TZiLiaoSouSuo) and
// sends only those to the database; a deep page of the whole table sorted by the
// name column starts at the name the index places there instead of skipping every
// row before it. Both give the rows the plain statements give: the database still
// applies the search's condition and the sort, the index only narrows where it looks.
// No widgets.
#include "ColInfo.h"

#include <QString>

class TZiLiaoSouSuo;

namespace JbzlKuaiSu {

// A search narrowed to keys costs a lookup per key: above this many the plain
// statement is cheaper (measured: 100 keys a few ms, 1 000 keys 95–130 ms).
constexpr int MaxKeysInList = 200;
// Rows a page may skip before it is placed from the index: shallower pages cost
// the database little.
constexpr qint64 DeepPageFrom = 1000;

// The statements of a search. countSql empty: the count is `count`, from memory.
struct SearchSqls {
    QString listSql;
    QString countSql;
    int count = 0;
};
// A containing search ("包含") on `field` for the typed `text`, `where` the plain
// condition: narrowed to the keys the index finds when they are few; otherwise the
// plain statements, counted in memory when the text has no wildcard. index null
// or not holding the field: the plain statements.
SearchSqls ContainingSearch(TZiLiaoSouSuo *index, const QString &selectList, const QString &table, const QString &field,
                            const QString &text, const QString &where);

// What a positioned page lists: the whole table, or the matches of a containing
// search without wildcards on `field` for `text`, `where` its condition.
struct PageSubset {
    QString field;
    QString text;
    QString where;
};
// The page whose first row is `firstRow` (1-based) when the list is sorted by the
// index's name column alone, started at the name the index finds at that rank;
// empty when that does not apply (the plain page statement serves). The whole
// table from row deepFrom + 1 on, a search's pages from the first. recordCount: the
// list's count; for the whole table just read by the database, and an index that
// holds another number of records is read again (if it still differs the plain
// statement serves).
QString PositionedPageSql(TZiLiaoSouSuo *index, const TCols_kv &cols, const QString &selectList, const QString &table,
                          const PageSubset &subset, qint64 firstRow, int perPage, qint64 recordCount,
                          qint64 deepFrom = DeepPageFrom);

}   // namespace JbzlKuaiSu

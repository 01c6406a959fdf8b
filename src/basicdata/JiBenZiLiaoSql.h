#pragma once
// The SQL and the texts of the basic-data management window, built from a
// configuration row and the user's choices. No widgets: the window reads its
// controls, calls these and hands the statements to the data service.
#include "ColInfo.h"
#include "JiBenZiLiaoPeiZhi.h"
#include "LieSouSuo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace JbzlSql {

// The list's condition for a selected category: none for the root; with
// subcategories " where lbbh in ('a','b')" over the category and every one below
// it (codes[0] is the category itself); without, " where lbbh = 'a'".
QString CategoryCondition(bool root, const QStringList &codes, bool includeSubcategories);
// The list query without order and paging, and its count query.
QString ListSql(const QString &selectList, const QString &table, const QString &condition);
QString CountSql(const QString &table, const QString &condition);
// The query of one page: the list query, the order clause, the row range.
QString PageSql(const QString &listSql, const QString &orderBy, const QString &rowsClause);
// The three queries of the first load: page 1, the record count, the categories.
QStringList FirstLoadSqls(const TJiBenZiLiaoPeiZhi &row, const QString &selectList, const QString &orderBy,
                          int recordInAPage);

// --- search (the conditions offered: LieSouSuo)
using SearchResult = TSouSuoTiaoJian;
SearchResult SearchCondition(const QString &field, int type, const QString &condition, const QString &text,
                             const QDateTime &picked);
QString SearchListSql(const QString &selectList, const QString &table, const QString &where);
QString SearchCountSql(const QString &table, const QString &where);
// SQL's like takes "%" and "_" in the typed text as wildcards: a record matches a
// containing search only if it holds, exactly, the longest piece between them.
QString LongestLikePiece(const QString &text);
// A search's condition narrowed to the given keys (none: nothing is found); the
// condition itself still decides, so the keys may be more than the matches.
QString KeyedWhere(const QStringList &ids, const QString &where);
// One page of a list sorted by a column, started at a value of that column instead
// of skipping every row before it: of the rows from `name` on (in the sort's
// direction) that meet `where` (may be empty), rows `from` to `to`.
QString FromValuePageSql(const QString &selectList, const QString &table, const QString &field, bool descending,
                         const QString &name, const QString &where, const QString &orderBy, qint64 from, qint64 to);

// --- categories. parentCode empty: a top-level category (flbh null).
QString AddCategorySql(const QString &flTb, const QString &code, const QString &name, const QString &parentCode,
                       int level);
QString CategoryRowSql(const QString &flTb, const QString &code);
QString RenameCategorySql(const QString &flTb, const QString &code, const QString &name);
QString DeleteCategorySql(const QString &flTb, const QString &code);
// Deleting at the root: every category, then every record.
QStringList DeleteAllSqls(const QString &flTb, const QString &zlTb);

// --- records
QString DeleteRecordSql(const QString &zlTb, const QString &id);

// --- messages
// "当前用户没有“商品资料添加”权限！"
QString NoPermission(const TJiBenZiLiaoPeiZhi &row, const QString &action);
// Failures of the category operations and of deleting a record, from the database's
// error text. sibling: the add was "新建同级分类".
QString AddCategoryFailure(const QString &error, bool sibling);
QString RenameCategoryFailure(const QString &error);
QString DeleteCategoryFailure(const QString &error);
QString DeleteRecordFailure(const QString &error);

// The path of a category as the edit form shows it: names from the root joined by "\".
QString CategoryPath(const QStringList &namesFromRoot);

}   // namespace JbzlSql

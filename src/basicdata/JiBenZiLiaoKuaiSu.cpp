#include "JiBenZiLiaoKuaiSu.h"

#include "JiBenZiLiaoSql.h"
#include "ZiLiaoSouSuo.h"

namespace JbzlKuaiSu {

SearchSqls ContainingSearch(TZiLiaoSouSuo *index, const QString &selectList, const QString &table, const QString &field,
                            const QString &text, const QString &where)
{
    const SearchSqls plain{JbzlSql::SearchListSql(selectList, table, where), JbzlSql::SearchCountSql(table, where), 0};
    const int f = index ? index->FieldIndex(field) : -1;
    const QString piece = JbzlSql::LongestLikePiece(text);
    // Nothing literal to look for ("%", "_", empty): every record is a candidate.
    if (f < 0 || piece.isEmpty())
        return plain;
    QStringList ids;
    int count = 0;
    // The index could not be read: the database answers (and reports) on its own.
    if (!index->FindExact(f, piece, MaxKeysInList, ids, count))
        return plain;
    if (count <= MaxKeysInList) {
        const QString keyed = JbzlSql::KeyedWhere(ids, where);
        return {JbzlSql::SearchListSql(selectList, table, keyed), JbzlSql::SearchCountSql(table, keyed), 0};
    }
    // Many matches: a page of them is found soon along the sort; only the count
    // would scan the table, and without wildcards the index counts exactly.
    if (piece == text)
        return {plain.listSql, QString(), count};
    return plain;
}

QString PositionedPageSql(TZiLiaoSouSuo *index, const TCols_kv &cols, const QString &selectList, const QString &table,
                          const PageSubset &subset, qint64 firstRow, int perPage, qint64 recordCount, qint64 deepFrom)
{
    const bool whole = subset.field.isEmpty();
    if (!index || (whole && firstRow - 1 < deepFrom) || firstRow < 1 || firstRow > recordCount || perPage < 1)
        return {};
    // Only the name column: NOT NULL and indexed in both directions, so the plain
    // page and this one walk the same index and order equal names alike.
    if (cols.SortType != SingleFieldSort || index->FieldIndex(cols.SortField) != 0 || !IsSortDirection(cols.SortValue))
        return {};
    const int field = whole ? -1 : index->FieldIndex(subset.field);
    if (!whole && (field < 0 || JbzlSql::LongestLikePiece(subset.text) != subset.text))
        return {};
    const bool descending = cols.SortValue.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    QString name;
    qint64 before = 0;
    const auto place = [&] { return index->NameAtRank(firstRow, descending, name, before, field, subset.text); };
    bool placed = place();
    // Records another program added or removed without telling this one.
    if (whole && placed && index->liveCount() != recordCount) {
        index->Invalidate();
        placed = place();
    }
    if (!placed || (whole && index->liveCount() != recordCount))
        return {};
    const qint64 from = firstRow - before;
    return JbzlSql::FromValuePageSql(selectList, table, cols.SortField, descending, name, subset.where,
                                     cols.GetOrderBy(), from, from + perPage - 1);
}

}   // namespace JbzlKuaiSu

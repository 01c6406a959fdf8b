#include "JiBenZiLiaoSql.h"

#include "LieSouSuo.h"
#include "SqlQuote.h"

#include <QRegularExpression>

namespace JbzlSql {

QString CategoryCondition(bool root, const QStringList &codes, bool includeSubcategories)
{
    if (root || codes.isEmpty())
        return QString();
    if (!includeSubcategories)
        return QStringLiteral(" where lbbh = ") + QuotedStr(codes.first());
    return QStringLiteral(" where lbbh in (") + QuotedList(codes) + u')';
}

QString ListSql(const QString &selectList, const QString &table, const QString &condition)
{
    return selectList + QStringLiteral(" from ") + table + condition;
}

QString CountSql(const QString &table, const QString &condition)
{
    return QStringLiteral("select count(*) as jls from ") + table + condition;
}

QString PageSql(const QString &listSql, const QString &orderBy, const QString &rowsClause)
{
    return listSql + orderBy + rowsClause;
}

QStringList FirstLoadSqls(const TJiBenZiLiaoPeiZhi &row, const QString &selectList, const QString &orderBy,
                          int recordInAPage)
{
    return {selectList + QStringLiteral(" from ") + row.ZlSt() + orderBy
                + QStringLiteral(" rows 1 to %1").arg(recordInAPage),
            QStringLiteral("select count(*) jls from ") + row.ZlSt(),
            QStringLiteral("select lbbh, lbmc, flbh from ") + row.FlSt() + QStringLiteral(" order by cc asc")};
}

namespace {

// A number as SQL takes it bare: digits with an optional sign and decimal part, so
// nothing but a number ever reaches the statement unquoted.
bool IsPlainNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(text).hasMatch();
}

}   // namespace

SearchResult SearchCondition(const QString &field, int type, const QString &condition, const QString &text,
                             const QDateTime &picked)
{
    const QStringList offered = SearchConditions(TSuJuLeiXin_kv(type));
    if (type < sjlxZs || type > sjlxLj)
        return {QString(), UnknownSearchTypeMessage()};
    // A condition outside the offered list would go into the statement as typed.
    if (!offered.contains(condition))
        return {QString(), QStringLiteral("请选择查找条件！")};
    switch (TSuJuLeiXin_kv(type)) {
    case sjlxWb: {
        const QString like = QuotedStr(u'%' + text + u'%');
        if (condition == offered.at(0))
            return {field + QStringLiteral(" like ") + like, {}};
        if (condition == offered.at(1))
            return {field + QStringLiteral(" not like ") + like, {}};
        if (condition == offered.at(2))
            return {field + QStringLiteral(" = ") + QuotedStr(text), {}};
        return {field + QStringLiteral(" <> ") + QuotedStr(text), {}};
    }
    case sjlxLj:
        return {field + (condition == offered.at(0) ? QStringLiteral(" = 1") : QStringLiteral(" = 0")), {}};
    case sjlxZs:
    case sjlxXs: {
        const QString number = text.trimmed();
        if (!IsPlainNumber(number))
            return {QString(), QStringLiteral("请输入正确的“数字”")};
        return {field + u' ' + condition + u' ' + number, {}};
    }
    case sjlxRq:
        return {field + u' ' + condition + u' ' + QuotedStr(picked.date().toString(QStringLiteral("yyyy-MM-dd"))), {}};
    case sjlxRqsj:
        return {field + u' ' + condition + u' ' + QuotedStr(picked.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                {}};
    }
    return {};
}

QString SearchListSql(const QString &selectList, const QString &table, const QString &where)
{
    return selectList + QStringLiteral(" from ") + table + QStringLiteral(" where ") + where;
}

QString SearchCountSql(const QString &table, const QString &where)
{
    return QStringLiteral("select count(*) as jls from ") + table + QStringLiteral(" where ") + where;
}

QString LongestLikePiece(const QString &text)
{
    static const QRegularExpression wildcards(QStringLiteral("[%_]"));
    QString longest;
    for (const QString &piece : text.split(wildcards))
        if (piece.size() > longest.size())
            longest = piece;
    return longest;
}

QString KeyedWhere(const QStringList &ids, const QString &where)
{
    if (ids.isEmpty())
        return QStringLiteral("1 = 0");
    return QStringLiteral("id in (") + QuotedList(ids) + QStringLiteral(") and (") + where + u')';
}

QString FromValuePageSql(const QString &selectList, const QString &table, const QString &field, bool descending,
                         const QString &name, const QString &where, const QString &orderBy, qint64 from, qint64 to)
{
    return selectList + QStringLiteral(" from ") + table + QStringLiteral(" where ") + field
        + (descending ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + QuotedStr(name)
        + (where.isEmpty() ? QString() : QStringLiteral(" and (") + where + u')') + orderBy
        + QStringLiteral(" rows %1 to %2").arg(from).arg(to);
}

QString AddCategorySql(const QString &flTb, const QString &code, const QString &name, const QString &parentCode,
                       int level)
{
    return QStringLiteral("insert into ") + flTb + QStringLiteral(" (lbbh, lbmc, flbh, cc) values (") + QuotedStr(code)
        + u',' + QuotedStr(name) + u',' + (parentCode.isEmpty() ? QStringLiteral("null") : QuotedStr(parentCode)) + u','
        + QString::number(level) + u')';
}

QString CategoryRowSql(const QString &flTb, const QString &code)
{
    return QStringLiteral("select lbbh, lbmc, flbh, cc from ") + flTb + QStringLiteral(" where lbbh = ")
        + QuotedStr(code);
}

QString RenameCategorySql(const QString &flTb, const QString &code, const QString &name)
{
    return QStringLiteral("update ") + flTb + QStringLiteral(" set lbmc = ") + QuotedStr(name)
        + QStringLiteral(" where lbbh = ") + QuotedStr(code);
}

QString DeleteCategorySql(const QString &flTb, const QString &code)
{
    return QStringLiteral("delete from ") + flTb + QStringLiteral(" where lbbh = ") + QuotedStr(code);
}

QStringList DeleteAllSqls(const QString &flTb, const QString &zlTb)
{
    return {QStringLiteral("delete from ") + flTb, QStringLiteral("delete from ") + zlTb};
}

QString DeleteRecordSql(const QString &zlTb, const QString &id)
{
    return QStringLiteral("delete from ") + zlTb + QStringLiteral(" where id = ") + QuotedStr(id);
}

QString NoPermission(const TJiBenZiLiaoPeiZhi &row, const QString &action)
{
    return QStringLiteral("当前用户没有“") + QString::fromUtf8(row.QuanXianQianZui) + action
        + QStringLiteral("”权限！");
}

QString AddCategoryFailure(const QString &error, bool sibling)
{
    if (error.contains(QLatin1String("UNIQUE KEY"), Qt::CaseInsensitive))
        return sibling ? QStringLiteral("本级分类已存在相同的类别名称！")
                       : QStringLiteral("同级分类下已存在相同的类别名称！");
    return QStringLiteral("添加分类失败！") + error;
}

QString RenameCategoryFailure(const QString &error)
{
    if (error.contains(QLatin1String("UNIQUE KEY"), Qt::CaseInsensitive))
        return QStringLiteral("同级分类下已存在相同的类别名称！");
    return QStringLiteral("修改分类失败！") + error;
}

QString DeleteCategoryFailure(const QString &error)
{
    if (error.contains(QLatin1String("CtrlMemberCanNotDelete"), Qt::CaseInsensitive))
        return QStringLiteral("有员工为操作员类型，不能被删除，如果需要删除，请先从操作员管理中删除该员工！");
    return QStringLiteral("删除分类失败！") + error;
}

QString DeleteRecordFailure(const QString &error)
{
    if (error.contains(QLatin1String("CtrlMemberCanNotDelete"), Qt::CaseInsensitive))
        return QStringLiteral("此员工为操作员类型，不能被删除，如果需要删除，请先从操作员管理中删除该员工！");
    if (error.contains(QLatin1String("FOREIGN"), Qt::CaseInsensitive))
        return QStringLiteral("此条记录已在使用中，如需删除，请先删除所有和本记录相关的单据！");
    return QStringLiteral("删除失败！") + error;
}

QString CategoryPath(const QStringList &namesFromRoot)
{
    return namesFromRoot.join(u'\\');
}

}   // namespace JbzlSql

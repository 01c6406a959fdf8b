#include "DanJuXinXiSql.h"

#include "JiSuanJinE.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"

#include <QHash>
#include <QSet>

namespace DjXxSql {

QString SaveFailureMessage(const QString &error)
{
    if (error == TDm1::BeiXiuGaiText)
        return error;   // says all: another workstation's change, the user's input kept
    if (error.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive)) {
        if (error.contains(QLatin1String("ygzl"), Qt::CaseInsensitive))
            return QStringLiteral("经手人不存在！");
        if (error.contains(QLatin1String("wldw"), Qt::CaseInsensitive))
            return QStringLiteral("往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！");
        return QStringLiteral("保存到数据库失败！") + error;
    }
    if (error.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive))
        return QStringLiteral("单据编号重复！");
    return QStringLiteral("保存到数据库失败！") + error;
}

QString JinSouRenChaXun(const QString &name)
{
    return QStringLiteral("select id, ygxm from ygzl where ygxm = ") + QuotedStr(name);
}

QString JinSouRenChaRu(const QString &id, const QString &name)
{
    return QStringLiteral("insert into ygzl(id, ygxm) values (") + QuotedStr(id) + u',' + QuotedStr(name) + u')';
}

QString XinJianId(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyMMddHHmmsszzz"));
}

QString WangLaiDanWeiChaXun(const QString &dwmc)
{
    return QStringLiteral("select id, dwmc from wldwzl where dwmc = ") + QuotedStr(dwmc);
}

QString WangLaiDanWeiChaRu(const TWldwInfo &w)
{
    return QStringLiteral("insert into wldwzl(id, dwmc, lxr, lxdh, lxdz) values (") + QuotedStr(w.id) + u','
        + QuotedStr(w.dwmc) + u',' + QuotedStr(w.lxr) + u',' + QuotedStr(w.lxdh) + u',' + QuotedStr(w.lxdz) + u')';
}

SangPinJiHua SangPinJianCa(const QList<SangPinHang> &namedLines)
{
    SangPinJiHua plan;
    QSet<QPair<QString, QString>> seen;
    for (const SangPinHang &line : namedLines) {
        if (JinE::DuShu(line.sl).isZero()) {
            plan.error = QStringLiteral("第%1行商品数量不能为0!").arg(line.row);
            return plan;
        }
        const QPair<QString, QString> key{line.spmc, line.xhgg};
        if (seen.contains(key))
            continue;
        seen.insert(key);
        plan.products << line;
    }
    if (namedLines.isEmpty()) {
        plan.error = QStringLiteral("至少有一个商品条目！");
        return plan;
    }
    // Each product through the unique key of name and model; forty to a statement
    // keeps a long note's lookups within the length of one statement.
    constexpr int PerQuery = 40;
    for (int i = 0; i < plan.products.size(); i += PerQuery) {
        QStringList terms;
        for (int j = i; j < qMin(i + PerQuery, int(plan.products.size())); ++j)
            terms << QStringLiteral("(spmc = ") + QuotedStr(plan.products.at(j).spmc) + QStringLiteral(" and xhgg = ")
                    + QuotedStr(plan.products.at(j).xhgg) + u')';
        plan.queries << QStringLiteral("select spmc, xhgg from spzl where ") + terms.join(QStringLiteral(" or "));
    }
    return plan;
}

QList<int> SangPinZhaoDao(const QList<SangPinHang> &products, const QList<MemTable> &found)
{
    QHash<QPair<QString, QString>, int> counts;
    for (const MemTable &t : found)
        for (int r = 0; r < t.rowCount(); ++r)
            ++counts[{t.value(r, 0).toString(), t.value(r, 1).toString()}];
    QList<int> out;
    for (const SangPinHang &p : products)
        out << counts.value({p.spmc, p.xhgg});
    return out;
}

SangPinChaRu SangPinChaRuSql(const QList<SangPinHang> &products, const QList<int> &foundRows, const QDateTime &now)
{
    SangPinChaRu out;
    // Milliseconds in the stamp: two saves within one second must not reuse ids.
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    for (int j = 0; j < products.size() && j < foundRows.size(); ++j) {
        if (foundRows.at(j) == 1)
            continue;
        const SangPinHang &p = products.at(j);
        const QString id = stamp + QStringLiteral("%1").arg(j, 3, 10, QLatin1Char('0'));
        out.inserts << QStringLiteral("insert into spzl(id, spmc, xhgg, dw) values (") + QuotedStr(id) + u','
                + QuotedStr(p.spmc) + u',' + QuotedStr(p.xhgg) + u',' + QuotedStr(p.dw) + u')';
        out.refresh << QStringLiteral("select * from spzl where id = ") + QuotedStr(id);
    }
    return out;
}

}   // namespace DjXxSql

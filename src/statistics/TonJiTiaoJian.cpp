/*
 * Turns a filled TTonJiTiaoJian into what the statistics windows need: BeforeTonJiCheck validates
 * it, SqlTiaoJian writes the WHERE clause, CaXunTiaoJian writes the same conditions as text, and
 * FillTiaoJianJiLu writes them into a one-row record. The SQL, text and record writers read a
 * group only while its panel is shown, and the SQL and text writers only while its box is also on.
 * Relations go through GetRelationSql, whose failure makes the WHERE builder return an empty
 * clause.
 */
#include "TonJiTiaoJian.h"

#include "SqlQuote.h"

namespace TonJi {

namespace {

// The four relation labels GetRelationSql accepts; kBuXian and kWu are the record's values for an
// unset condition and an unset relation.
const QString kDengYu = QStringLiteral("等于");
const QString kBaoHan = QStringLiteral("包含");
const QString kBuDengYu = QStringLiteral("不等于");
const QString kBuBaoHan = QStringLiteral("不包含");
const QString kBuXian = QStringLiteral("不限");
const QString kWu = QStringLiteral("无");

// A value for LIKE: its "%", "_" and the escape character itself match only
// themselves. Whether anything was escaped decides the ESCAPE clause, so an ordinary
// value keeps the plain statement.
QString likePattern(const QString &value, bool *escaped)
{
    QString out;
    *escaped = false;
    for (QChar ch : value) {
        // The backslash is escaped too, so it can serve as the ESCAPE character: a value 5%
        // becomes %5\%% with escaped set, while a value ab stays %ab%.
        if (ch == u'%' || ch == u'_' || ch == u'\\') {
            out += u'\\';
            *escaped = true;
        }
        out += ch;
    }
    // The wrapping % signs are added after escaping so they stay wildcards, making 包含 a substring
    // match.
    return u'%' + out + u'%';
}

QString likeSql(const char *op, const QString &value)
{
    bool escaped = false;
    const QString pattern = likePattern(value, &escaped);
    QString sql = QString::fromLatin1(op) + QuotedStr(pattern);
    if (escaped)
        sql += QStringLiteral(" escape '\\'");
    return sql;
}

// " and X in (…)" or " and X = '…'" for a category condition.
QString categorySql(const char *column, const QString &code, const QString &list, bool withSub)
{
    const QString col = QString::fromLatin1(column);
    // With sub-categories the column is matched against the prepared list of quoted codes in
    // categoryList; otherwise only against the chosen category's own code.
    if (withSub)
        return QStringLiteral(" and ") + col + QStringLiteral(" in (") + list + u')';
    return QStringLiteral(" and ") + col + QStringLiteral(" = ") + QuotedStr(code);
}

bool appendRelation(QString &where, const char *column, const QString &relation, const QString &value, QString *error)
{
    bool ok = false;
    const QString sql = GetRelationSql(relation, value, &ok);
    // On an unknown relation nothing is appended and the caller gives up the whole clause; error
    // may be null.
    if (!ok) {
        if (error)
            *error = QString::fromUtf8(GuanXiCuoWu);
        return false;
    }
    where += QStringLiteral(" and ") + QString::fromLatin1(column) + u' ' + sql;
    return true;
}

QString quotedPiece(const QString &subject, const QString &relation, const QString &value)
{
    return u'“' + subject + u'”' + relation + u'“' + value + u'”';
}

QString categoryPiece(const QString &subject, const QString &path, bool withSub)
{
    // A category with sub-categories reads as 包含于, a single category as 等于.
    return quotedPiece(subject, withSub ? QStringLiteral("包含于") : kDengYu, path);
}

void put(MemTable &t, const char *field, const QVariant &v)
{
    const int col = t.indexOf(QString::fromLatin1(field));
    // A field the record's table lacks is skipped silently; the value goes to row 0, so the record
    // must already hold a row.
    if (col >= 0)
        t.setValue(0, col, v);
}

void putMinChen(MemTable &t, const TMinChenTiaoJian &g, const char *gx, const char *min, const char *fenLei,
                const char *hanZiLei)
{
    // An unchecked group writes 无 and 不限 for both name and category; by name leaves the category
    // 不限, and by category leaves the relation 无 and the name 不限. The sub-category flag is written
    // whatever the group's state.
    const bool byName = g.on && g.byName;
    const bool byCategory = g.on && !g.byName;
    put(t, gx, byName ? g.relation : kWu);
    put(t, min, byName ? g.name : kBuXian);
    put(t, fenLei, byCategory ? g.categoryPath : kBuXian);
    put(t, hanZiLei, g.withSub ? 1 : 0);
}

}   // namespace

QStringList GuanXiXiang()
{
    return {kBaoHan, kBuBaoHan, kDengYu, kBuDengYu};
}

QString GetRelationSql(const QString &relation, const QString &value, bool *ok)
{
    // ok is optional; it is set true first and reset only on the fallthrough below.
    if (ok)
        *ok = true;
    // 等于 gives ='value', 不等于 gives <>'value', and the two LIKE relations put their operator, with
    // spaces, before the pattern.
    if (relation == kDengYu)
        return u'=' + QuotedStr(value);
    if (relation == kBaoHan)
        return likeSql(" like ", value);
    if (relation == kBuDengYu)
        return QStringLiteral("<>") + QuotedStr(value);
    if (relation == kBuBaoHan)
        return likeSql(" not like ", value);
    if (ok)
        *ok = false;
    return QString();
}

QString BeforeTonJiCheck(const TTonJiTiaoJian &c)
{
    // The checks run in this order and only the first failure's message is returned, so the date
    // order is checked before any group.
    if (c.qiRi > c.zhiRi)
        return QStringLiteral("统计时间段中止日应该大于等于起日！");
    const TMinChenTiaoJian &w = c.wangLai;
    if (c.wangLaiShown && w.on && w.byName && w.name.isEmpty())
        return QStringLiteral("选择了按客户名称统计，则客户名称不能为空！");
    if (c.wangLaiShown && w.on && !w.byName && w.categoryCode.isEmpty())
        return QStringLiteral("选择了按客户分类统计，则必须指定客户分类！");
    const TMinChenTiaoJian &j = c.jinSouRen;
    if (c.jinSouRenShown && j.on && j.byName && j.name.isEmpty())
        return QStringLiteral("选择了按经手人名统计，则经手人姓名不能为空！");
    if (c.jinSouRenShown && j.on && !j.byName && j.categoryCode.isEmpty())
        return QStringLiteral("选择了按经手人分类统计，则必须指定经手人分类！");
    const TSangPinTiaoJian &s = c.sangPin;
    if (c.sangPinShown && s.on && s.byProduct) {
        // A product condition names the product: a model alone (the same model is
        // sold under many names) is refused as well when the name is empty.
        if (!s.pinMinOn && !s.xinHaoOn)
            return QStringLiteral("选择了按商品统计，则至少要勾选品名或型号！");
        if (s.pinMin.isEmpty())
            return QStringLiteral("选择了按商品名统计，则商品名不能为空！");
        if (s.xinHaoOn && s.xinHao.isEmpty())
            return QStringLiteral("选择了按型号统计，则型号不能为空！");
    }
    if (c.sangPinShown && s.on && !s.byProduct && s.categoryCode.isEmpty())
        return QStringLiteral("选择了按商品分类统计，则必须指定商品分类！");
    return QString();
}

QString SqlRiQi(const QDate &d)
{
    return QuotedStr(QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day()));
}

QString WenBenRiQi(const QDate &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
}

QString SqlTiaoJian(const TTonJiTiaoJian &c, WhereKaiTou start, QString *error)
{
    const QString range = QStringLiteral("ywrq >= ") + SqlRiQi(c.qiRi) + QStringLiteral(" and ywrq <=")
        + SqlRiQi(c.zhiRi);
    // RiQiXian gives where ywrq >= 'd1' and ywrq <='d2' and yx = 1, and YouXiaoXian gives where yx
    // = 1 and ywrq >= …; both bounds are inclusive.
    QString where = start == WhereKaiTou::RiQiXian ? QStringLiteral(" where ") + range + QStringLiteral(" and yx = 1")
                                                   : QStringLiteral(" where yx = 1 and ") + range;
    // Any value other than 已结清 is read as unsettled, yjq = 0; the review state below works the
    // same way with ysh.
    if (c.statusShown && c.zangKuanOn)
        where += QStringLiteral(" and yjq = ") + (c.zangKuan == QStringLiteral("已结清") ? u'1' : u'0');
    if (c.statusShown && c.senHeOn)
        where += c.senHe == QStringLiteral("已审核") ? QStringLiteral(" and ysh = 1") : QStringLiteral(" and ysh = 0");
    const TMinChenTiaoJian &w = c.wangLai;
    if (c.wangLaiShown && w.on) {
        // A failed relation discards the clause built so far and returns an empty text, with error
        // set by appendRelation.
        if (w.byName && !appendRelation(where, "wldw", w.relation, w.name, error))
            return QString();
        if (!w.byName)
            where += categorySql("WLDWLBBH", w.categoryCode, w.categoryList, w.withSub);
    }
    const TMinChenTiaoJian &j = c.jinSouRen;
    if (c.jinSouRenShown && j.on) {
        if (j.byName && !appendRelation(where, "jsr", j.relation, j.name, error))
            return QString();
        if (!j.byName)
            where += categorySql("JSRLBBH", j.categoryCode, j.categoryList, j.withSub);
    }
    const TSangPinTiaoJian &s = c.sangPin;
    if (c.sangPinShown && s.on) {
        // By product, the name and the model each add a condition only when ticked; with neither
        // ticked nothing is added.
        if (s.byProduct && s.pinMinOn && !appendRelation(where, "spmc", s.pinMinRelation, s.pinMin, error))
            return QString();
        if (s.byProduct && s.xinHaoOn && !appendRelation(where, "xhgg", s.xinHaoRelation, s.xinHao, error))
            return QString();
        if (!s.byProduct)
            where += categorySql("SPLBBH", s.categoryCode, s.categoryList, s.withSub);
    }
    return where;
}

QString CaXunTiaoJian(const TTonJiTiaoJian &c)
{
    QStringList pieces;
    // The date range always leads; the other pieces follow in the same group order as the WHERE
    // clause and are joined with 且.
    pieces << quotedPiece(QStringLiteral("日期范围"), QStringLiteral("在"),
                          WenBenRiQi(c.qiRi) + u'至' + WenBenRiQi(c.zhiRi));
    if (c.statusShown && c.zangKuanOn)
        pieces << (c.zangKuan == QStringLiteral("已结清") ? QStringLiteral("“款项已结清”")
                                                          : QStringLiteral("“款项未结清”"));
    if (c.statusShown && c.senHeOn)
        pieces << (c.senHe == QStringLiteral("已审核") ? QStringLiteral("“单据已审核”")
                                                       : QStringLiteral("“单据未审核”"));
    const TMinChenTiaoJian &w = c.wangLai;
    if (c.wangLaiShown && w.on)
        pieces << (w.byName ? quotedPiece(QStringLiteral("客户名称"), w.relation, w.name)
                            : categoryPiece(QStringLiteral("客户分类"), w.categoryPath, w.withSub));
    const TMinChenTiaoJian &j = c.jinSouRen;
    if (c.jinSouRenShown && j.on)
        pieces << (j.byName ? quotedPiece(QStringLiteral("经手人"), j.relation, j.name)
                            : categoryPiece(QStringLiteral("经手人分类"), j.categoryPath, j.withSub));
    const TSangPinTiaoJian &s = c.sangPin;
    if (c.sangPinShown && s.on && s.byProduct) {
        if (s.pinMinOn)
            pieces << quotedPiece(QStringLiteral("商品名称"), s.pinMinRelation, s.pinMin);
        if (s.xinHaoOn)
            pieces << quotedPiece(QStringLiteral("型号规格"), s.xinHaoRelation, s.xinHao);
    }
    if (c.sangPinShown && s.on && !s.byProduct)
        pieces << categoryPiece(QStringLiteral("商品分类"), s.categoryPath, s.withSub);
    return pieces.join(QStringLiteral(" 且 "));
}

void FillTiaoJianJiLu(MemTable &record, const TTonJiTiaoJian &c, bool statusAlways, const QString &zonTiaoJian)
{
    // The record is emptied to a single row first, which put then writes into.
    record.clearRows();
    record.appendRow();
    put(record, "QiRi", c.qiRi);
    put(record, "ZhiRi", c.zhiRi);
    // With the status panel hidden, statusAlways still writes 不限 to both status fields; without it
    // they are left untouched.
    if (c.statusShown || statusAlways) {
        put(record, "ZangKuanZuangTai", c.statusShown && c.zangKuanOn ? c.zangKuan : kBuXian);
        put(record, "SenHeZuangTai", c.statusShown && c.senHeOn ? c.senHe : kBuXian);
    }
    if (c.wangLaiShown)
        putMinChen(record, c.wangLai, "WangLaiDanWeiMinGx", "WangLaiDanWeiMin", "WangLaiDanWeiFenLei",
                   "WangLaiDanWeiHanZiLei");
    if (c.jinSouRenShown)
        putMinChen(record, c.jinSouRen, "JinSouRenMinGx", "JinSouRenMin", "JinSouRenFenLei", "JinSouRenHanZiLei");
    if (c.sangPinShown) {
        const TSangPinTiaoJian &s = c.sangPin;
        // Product name and model fields are filled only for an active by-product condition with
        // that box ticked; otherwise the relation is 无 and the value 不限. The category path needs
        // an active by-category condition, while SangPinHanZiLei copies withSub regardless.
        const bool byProduct = s.on && s.byProduct;
        put(record, "PinMinGx", byProduct && s.pinMinOn ? s.pinMinRelation : kWu);
        put(record, "PinMin", byProduct && s.pinMinOn ? s.pinMin : kBuXian);
        put(record, "XinHaoGx", byProduct && s.xinHaoOn ? s.xinHaoRelation : kWu);
        put(record, "XinHao", byProduct && s.xinHaoOn ? s.xinHao : kBuXian);
        put(record, "SangPinFenLei", s.on && !s.byProduct ? s.categoryPath : kBuXian);
        put(record, "SangPinHanZiLei", s.withSub ? 1 : 0);
    }
    put(record, "ZonTiaoJian", zonTiaoJian);
}

}   // namespace TonJi

#include "JiBenZiLiaoXinXiSql.h"

#include "ChangeView.h"
#include "Currency.h"
#include "JiBenZiLiaoSql.h"
#include "My_WenBenCuLi.h"
#include "SqlQuote.h"

#include <algorithm>

namespace {

using K = TXxZiDuan::Kind;

const QList<TXxZiDuan> kPartner = {
    {"客户名称", "dwmc", 50, K::Text}, {"开户行", "khh", 50, K::Text},    {"账号", "zh", 50, K::Text},
    {"税号", "sh", 50, K::Text},       {"联系人", "lxr", 10, K::Text},    {"联系电话", "lxdh", 50, K::Text},
    {"传真", "cz", 20, K::Text},       {"联系地址", "lxdz", 50, K::Text}, {"电子邮箱", "dzyx", 50, K::Text},
    {"备注", "bz", 50, K::Text},       {"助记码", "jm", 50, K::Text},
};
// "电子邮件" holds 50 characters: an address rarely fits in the 11 of a phone number.
const QList<TXxZiDuan> kEmployee = {
    {"员工姓名", "ygxm", 16, K::Text}, {"性别", "xb", 0, K::Sex},         {"出生日期", "csrq", 0, K::Date},
    {"入企日期", "rqrq", 0, K::Date},  {"身份证号", "sfzh", 18, K::Text}, {"手机号码", "sjhm", 11, K::Text},
    {"电子邮件", "dzyj", 50, K::Text}, {"备注", "bz", 50, K::Text},       {"助记码", "jm", 50, K::Text},
};
const QList<TXxZiDuan> kProduct = {
    {"商品名称", "spmc", 50, K::Text}, {"型号规格", "xhgg", 50, K::Text}, {"单位", "dw", 10, K::Text},
    {"单价", "dj", 0, K::Price},       {"备注", "bz", 50, K::Text},       {"助记码", "jm", 50, K::Text},
};

const char *insertHead(JbzlLei lei)
{
    switch (lei) {
    case JbzlLei::WangLaiDanWei:
        return "insert into wldwzl(id, dwmc, khh, zh, sh, lxr,lxdh, cz, lxdz, dzyx, bz, lbbh, jm) values (";
    case JbzlLei::YuanGon:
        return "insert into ygzl(Id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, lbbh, jm) values (";
    case JbzlLei::SangPin:
        return "insert into spzl(Id, spmc, xhgg, dw, dj, bz, lbbh, jm) values (";
    }
    return "";
}

// The SQL literals of the values, the category code before the last ("jm").
bool literals(JbzlLei lei, const QStringList &values, const QString &lbbh, int priceDecimals, QStringList *out,
              QStringList *columns, QString *refusal)
{
    const QList<TXxZiDuan> &fields = XxZiDuan(lei);
    if (values.size() != fields.size()) {
        *refusal = QStringLiteral("传入参数错误，无法获得sql！");
        return false;
    }
    for (int i = 0; i < fields.size(); ++i) {
        const TXxZiDuan &f = fields.at(i);
        if (i == fields.size() - 1) {
            *out << (lbbh.isEmpty() ? QStringLiteral("null") : QuotedStr(lbbh));
            *columns << QStringLiteral("lbbh");
        }
        *columns << QString::fromLatin1(f.Column);
        switch (f.kind) {
        case K::Text:
            *refusal = JbzlXxSql::ChangDuJuJue(QString::fromUtf8(f.Caption), f.MaxLength, values.at(i));
            if (!refusal->isEmpty())
                return false;
            *out << QuotedStr(values.at(i));
            break;
        case K::Sex:
            *out << QuotedStr(values.at(i));
            break;
        case K::Date: {
            const QDate d = QDate::fromString(values.at(i), Qt::ISODate);
            *out << QuotedStr(d.toString(QStringLiteral("yyyy-M-d")));
            break;
        }
        case K::Price: {
            // Saving a mistyped price as 0 would silently change what the product costs.
            const QString text = values.at(i).trimmed();
            const auto price = text.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(text);
            if (!price) {
                *refusal = QStringLiteral("“") + QString::fromUtf8(f.Caption) + QStringLiteral("”必须是数字！");
                return false;
            }
            *out << FormatNumStr(priceDecimals, *price);
            break;
        }
        }
    }
    return true;
}

}   // namespace

const QList<TXxZiDuan> &XxZiDuan(JbzlLei lei)
{
    switch (lei) {
    case JbzlLei::WangLaiDanWei:
        return kPartner;
    case JbzlLei::YuanGon:
        return kEmployee;
    case JbzlLei::SangPin:
        return kProduct;
    }
    return kProduct;
}

namespace JbzlXxSql {

QString InsertSql(JbzlLei lei, const QString &id, const QStringList &values, const QString &lbbh, int priceDecimals,
                  QString *refusal)
{
    QStringList lits, columns;
    if (!literals(lei, values, lbbh, priceDecimals, &lits, &columns, refusal))
        return QString();
    return QString::fromLatin1(insertHead(lei)) + QuotedStr(id) + u',' + lits.join(u',') + u')';
}

QString UpdateSql(JbzlLei lei, const QString &id, const QStringList &values, const QString &lbbh, int priceDecimals,
                  QString *refusal)
{
    QStringList lits, columns;
    if (!literals(lei, values, lbbh, priceDecimals, &lits, &columns, refusal))
        return QString();
    QStringList sets;
    for (int i = 0; i < lits.size(); ++i)
        sets << columns.at(i) + QStringLiteral(" = ") + lits.at(i);
    return QStringLiteral("update ") + JbzlPeiZhi(lei).ZlSt() + QStringLiteral(" set   ")
        + sets.join(QStringLiteral(", ")) + QStringLiteral(" where id = ") + QuotedStr(id);
}

QString ReloadSql(const TJiBenZiLiaoPeiZhi &row, const QString &selectList, const QString &id)
{
    return selectList + QStringLiteral(" from ") + row.ZlSt() + QStringLiteral(" where id = ") + QuotedStr(id);
}

QString DetailSql(const TJiBenZiLiaoPeiZhi &row, const QString &id)
{
    return QStringLiteral("select * from ") + QString::fromLatin1(row.XqFun) + u'(' + QuotedStr(id) + u','
        + QuotedStr(QStringLiteral("(所有)")) + u')';
}

QString ChangDuJuJue(const QString &caption, int maxLength, const QString &text)
{
    if (maxLength <= 0)
        return QString();
    // a character outside the BMP is two UTF-16 units but one character of VARCHAR(n)
    const qsizetype chars = text.size()
        - std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
    if (chars <= maxLength)
        return QString();
    return QStringLiteral("“") + caption + QStringLiteral("”最多只能输入%1个字！").arg(maxLength);
}

QString SaveFailure(const QString &error)
{
    if (error.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
        return QStringLiteral("所属分类不存在！");
    if (error.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive))
        return QStringLiteral("数据库中已存在相同记录！");
    return QStringLiteral("保存到数据库失败！a") + error;
}

TRiZhiDuFa RiZhiDuFa(const TJiBenZiLiaoPeiZhi &row)
{
    return JiLuDuFa(
        row.ZlSt(),
        [&row](const QString &id) {
            TCols_kv cols;
            row.LbzdSetPro(cols);
            return ReloadSql(row, cols.GetSql(), id);
        },
        TCommandInfo{Cmd::ExcelDaoRu, row.ZlSt(), QString(), {}, 0, {}});
}

TRiZhiDuFa FenLeiRiZhiDuFa(const TJiBenZiLiaoPeiZhi &row)
{
    const QString table = row.FlSt();
    TRiZhiDuFa duFa;
    duFa.one = [table](const TRiZhiHang &r) -> std::optional<TRiZhiMingLing> {
        TRiZhiMingLing ml;
        ml.cmd.Par1 = r.key;
        ml.cmd.Par2 = table;
        if (r.op == u'D') {
            ml.cmd.MessageID = Cmd::FenLeiSanCu;
            return ml;
        }
        ml.syncSqls << JbzlSql::CategoryRowSql(table, r.key);
        if (r.op == u'U') {
            ml.cmd.MessageID = Cmd::FenLeiXiuGai;
            return ml;
        }
        // an added category names its parent first; one deleted again meanwhile is nothing
        ml.cmd.MessageID = Cmd::FenLeiTianJia;
        ml.wanCheng = [](TCommandInfo &cmd) {
            const ChangeView read(cmd);
            if (!read.has(0) || read.rows(0).rowCount() == 0) {
                cmd.MessageID = Cmd::None;
                return;
            }
            cmd.Par1 = read.rows(0).value(0, QStringLiteral("FLBH")).toString();
        };
        return ml;
    };
    return duFa;
}

}   // namespace JbzlXxSql

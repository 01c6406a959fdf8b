/*
 * Builds the statements that replace the single xtsz settings row, and the query that reads it
 * back.
 */
#include "XiTonSeZhiSql.h"

#include "SqlQuote.h"

namespace XiTonSeZhiSql {

QStringList BaoCun(const TXtszInfo &x)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Values follow the column list below, not the struct: djxsw takes DanJiaXiaoSu before slxsw's
    // SuLiangXiaoSu, and the flags run SangPin, YuanGon, DanWei as 1 or 0.
    const QStringList values{
        QString::number(x.DanJiaXiaoSu), QString::number(x.SuLiangXiaoSu), QString::number(x.JinEXiaoSu),
        QuotedStr(x.GonSiMin), QuotedStr(x.GonSiDiZhi), QuotedStr(x.LianXiRen), QuotedStr(x.DianHua),
        QuotedStr(x.CuanZen), QuotedStr(x.YouBian), QuotedStr(x.WangZan), QuotedStr(x.YouJian),
        flag(x.ZiDonJiXinSangPin), flag(x.ZiDonJiXinYuanGon), flag(x.ZiDonJiXinDanWei)};
    // Deleting every row first means the insert leaves one row when both run.
    return {QStringLiteral("delete from xtsz"),
            QStringLiteral("insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, yj, ZDJXSP, "
                           "ZDJXYG, ZDJXWLDW) values (")
                + values.join(QLatin1Char(',')) + QLatin1Char(')')};
}

QString DuQu()
{
    return QStringLiteral("select * from xtsz");
}

}   // namespace XiTonSeZhiSql

#include "LieSouSuo.h"

QStringList SearchConditions(TSuJuLeiXin_kv type)
{
    switch (type) {
    case sjlxWb:
        return {QStringLiteral("包含"), QStringLiteral("不包含"), QStringLiteral("等于"), QStringLiteral("不等于")};
    case sjlxLj:
        return {QStringLiteral("=真"), QStringLiteral("=假")};
    case sjlxZs:
    case sjlxXs:
    case sjlxRq:
    case sjlxRqsj:
        return {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")};
    }
    return {};
}

int DefaultSearchCondition(TSuJuLeiXin_kv type)
{
    return (type == sjlxWb || type == sjlxLj) ? 0 : 2;
}

QString UnknownSearchTypeMessage()
{
    return QStringLiteral("出现未经认证的数据类型，请将此错误报告给我们。编号：200911121618");
}

#include "TonJiDaoChu.h"

#include "XlsxStream.h"

namespace TonJi {

QString ExcelChaoXian(qint64 rows)
{
    if (rows + 1 <= report::XlsxStream::MaxRows)
        return QString();
    return QStringLiteral("当前结果共 %1 行，超过 Excel 工作表的行数上限（%2 行，含标题行），不能保存为 Excel 文件。"
                          "请缩小查询范围后分次保存。")
        .arg(rows)
        .arg(report::XlsxStream::MaxRows);
}

QString JinDuWenBen(const QString &verb, qint64 done, qint64 total, qint64 seconds)
{
    return QStringLiteral("已%1 %2 / %3 行（%4 秒）").arg(verb).arg(done).arg(total).arg(seconds);
}

}   // namespace TonJi

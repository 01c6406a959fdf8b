#include "FenYe.h"

namespace {
const QString kFirstPage = QStringLiteral("当前已是第一页!");
const QString kLastPage = QStringLiteral("当前已是最后一页!");

// A whole number written plainly (blanks around it allowed); false otherwise.
bool wholeNumber(const QString &typed, int *value)
{
    bool ok = false;
    const int v = typed.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

QString statusWith(const TFenYe &p, int rowsOnPage, const QString &open, const QString &close)
{
    auto n = [&](int v) { return open + QString::number(v) + close; };
    return QStringLiteral("共") + n(p.RecordCount()) + QStringLiteral("条. ") + n(p.RecordInAPage())
        + QStringLiteral("条/页.共") + n(p.PagesCount()) + QStringLiteral("页第") + n(p.CurrentPage())
        + QStringLiteral("页.当前页：") + n(rowsOnPage) + QStringLiteral("条");
}
} // namespace

void TFenYe::SetRecordInAPage(int records)
{
    fRecordInAPage = records < 1 ? DefaultRecordInAPage : records;
    SetRecordCount(fRecordCount);
}

void TFenYe::SetRecordCount(int records)
{
    fRecordCount = records < 0 ? 0 : records;
    fPagesCount = fRecordCount / fRecordInAPage + (fRecordCount % fRecordInAPage ? 1 : 0);
}

QString TFenYe::RowsClause() const
{
    const qint64 first = qint64(fCurrentPage - 1) * fRecordInAPage + 1;
    const qint64 last = qint64(fCurrentPage) * fRecordInAPage;
    return QStringLiteral(" rows ") + QString::number(first) + QStringLiteral(" to ") + QString::number(last);
}

QString TFenYe::GoPrior()
{
    if (fCurrentPage <= 1)
        return kFirstPage;
    --fCurrentPage;
    return {};
}

QString TFenYe::GoNext()
{
    if (fCurrentPage >= fPagesCount)
        return kLastPage;
    ++fCurrentPage;
    return {};
}

QString TFenYe::GoFirst()
{
    if (fCurrentPage <= 1)
        return kFirstPage;
    fCurrentPage = 1;
    return {};
}

QString TFenYe::GoLast()
{
    if (fCurrentPage >= fPagesCount)
        return kLastPage;
    fCurrentPage = fPagesCount;
    return {};
}

QString TFenYe::GoTo(const QString &typed)
{
    if (fPagesCount == 1)
        return QStringLiteral("共计仅有一页!");
    int page = 0;
    if (!wholeNumber(typed, &page) || page < 1 || page > fPagesCount)
        return QStringLiteral("输入的值应该为1到总页数之间!");
    fCurrentPage = page;
    return {};
}

QString TFenYe::ChangeRecordInAPage(const QString &typed)
{
    int records = 0;
    if (!wholeNumber(typed, &records) || records < 1)
        return QStringLiteral("输入的值应该为大于0的整数!");
    fCurrentPage = 1;
    SetRecordInAPage(records);
    return {};
}

QString TFenYe::StatusText(int rowsOnPage) const
{
    return statusWith(*this, rowsOnPage, QString(), QString());
}

QString TFenYe::StatusHtml(int rowsOnPage) const
{
    return statusWith(*this, rowsOnPage, QStringLiteral("<b>"), QStringLiteral("</b>"));
}

QString TFenYe::GoToPrompt()
{
    return QStringLiteral("请输入欲跳转的页");
}

QString TFenYe::RecordInAPagePrompt()
{
    return QStringLiteral("请输入每页欲显示记录数。视电脑配置情况，建议取值1000以下。此值不宜过大，以免造成载入缓慢。");
}

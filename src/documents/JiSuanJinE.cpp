#include "JiSuanJinE.h"

#include "My_WenBenCuLi.h"

namespace JinE {

namespace {
int clampDecimals(int decimals)
{
    return qBound(0, decimals, Currency::MaxDecimals);
}
}   // namespace

Currency DuShu(const QString &text)
{
    return Currency::parse(text).value_or(Currency());
}

QString GeShi(Currency value, int decimals)
{
    return FormatNumStr(clampDecimals(decimals), value);
}

Currency ChenJi(Currency quantity, Currency price, int decimals)
{
    // The raw product counts 10^-8; one rounding to the shown decimals, so that no
    // intermediate rounding to four places can move a half across.
    const __int128 product = __int128(quantity.raw()) * price.raw();
    __int128 step = 1;
    for (int i = 0; i < 8 - clampDecimals(decimals); ++i)
        step *= 10;
    const __int128 magnitude = product < 0 ? -product : product;
    __int128 units = (magnitude + step / 2) / step;
    if (product < 0)
        units = -units;
    __int128 toRaw = 1;
    for (int i = 0; i < Currency::MaxDecimals - clampDecimals(decimals); ++i)
        toRaw *= 10;
    return Currency::fromRaw(qint64(units * toRaw));
}

HangJinE JiSuanHang(const QString &dj, const QString &sl, bool hasProduct, int P, int Q, int A)
{
    if (!hasProduct)
        return {};
    const Currency price = DuShu(dj.trimmed()).rounded(clampDecimals(P));
    const Currency quantity = DuShu(sl.trimmed()).rounded(clampDecimals(Q));
    return {GeShi(price, P), GeShi(quantity, Q), GeShi(ChenJi(quantity, price, A), A)};
}

HeJi JiSuanHeJi(const QStringList &amountCells, const QString &yhje, int A)
{
    HeJi h;
    for (const QString &cell : amountCells)
        h.djje += DuShu(cell.trimmed());
    h.djje = h.djje.rounded(clampDecimals(A));
    h.ys = h.djje - DuShu(yhje.trimmed()).rounded(clampDecimals(A));
    h.djjeText = GeShi(h.djje, A);
    h.ysText = GeShi(h.ys, A);
    return h;
}

}   // namespace JinE

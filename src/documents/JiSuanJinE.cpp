#include "JiSuanJinE.h"

#include "My_WenBenCuLi.h"

namespace JinE {

namespace {

int clampDecimals(int decimals)
{
    return qBound(0, decimals, Currency::MaxDecimals);
}

// A number within the money range, rounded to `decimals`; empty for one outside it
// (text that is no number at all reads as 0, as the cells always have).
CurrencyResult inRange(const QString &text, int decimals)
{
    bool outOfRange = false;
    const std::optional<Currency> v = Currency::parse(text.trimmed(), &outOfRange);
    if (outOfRange || (v && !v->inMoneyRange()))
        return std::nullopt;
    const CurrencyResult r = v.value_or(Currency()).rounded(clampDecimals(decimals));
    if (!r || !r->inMoneyRange())
        return std::nullopt;
    return r;
}

CurrencyResult money(CurrencyResult v)
{
    return v && v->inMoneyRange() ? v : std::nullopt;
}

QString chaoChu(const QString &what)
{
    return what + QStringLiteral("超出允许范围（绝对值不能超过9000亿）！");
}

}   // namespace

QString ChaoChuBiaoJi()
{
    return QStringLiteral("超出范围");
}

Currency DuShu(const QString &text)
{
    return Currency::parse(text).value_or(Currency());
}

QString GeShi(Currency value, int decimals)
{
    return FormatNumStr(clampDecimals(decimals), value);
}

CurrencyResult ChenJi(Currency quantity, Currency price, int decimals)
{
    // The raw product counts 10^-8 and is exact in 128 bits; one rounding to the shown
    // decimals, so that no intermediate rounding to four places can move a half across.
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
    // |units × toRaw| ≤ |product| / 10^4 + 1 < 2^124: no wrap before the range check
    const __int128 raw = units * toRaw;
    if (raw > Currency::MoneyMaxRaw || raw < -__int128(Currency::MoneyMaxRaw))
        return std::nullopt;
    return Currency::fromRaw(qint64(raw));
}

HangJinE JiSuanHang(const QString &dj, const QString &sl, bool hasProduct, int P, int Q, int A)
{
    if (!hasProduct)
        return {};
    const CurrencyResult price = inRange(dj, P);
    const CurrencyResult quantity = inRange(sl, Q);
    const CurrencyResult amount = price && quantity ? ChenJi(*quantity, *price, A) : std::nullopt;
    return {price ? GeShi(*price, P) : dj.trimmed(), quantity ? GeShi(*quantity, Q) : sl.trimmed(),
            amount ? GeShi(*amount, A) : ChaoChuBiaoJi()};
}

HeJi JiSuanHeJi(const QStringList &amountCells, const QString &yhje, int A)
{
    HeJi h;
    for (const QString &cell : amountCells) {
        const CurrencyResult je = inRange(cell, Currency::MaxDecimals);
        if (!je || cell.trimmed() == ChaoChuBiaoJi() || !h.djje.add(*je) || !h.djje.inMoneyRange()) {
            h.ok = false;
            break;
        }
    }
    const CurrencyResult djje = money(h.ok ? h.djje.rounded(clampDecimals(A)) : std::nullopt);
    const CurrencyResult discount = inRange(yhje, A);
    const CurrencyResult ys = djje && discount ? money(*djje - *discount) : std::nullopt;
    h.ok = h.ok && djje && ys;
    if (!h.ok) {
        h.djje = h.ys = Currency();
        h.djjeText = h.ysText = ChaoChuBiaoJi();
        if (djje)
            h.djjeText = GeShi(h.djje = *djje, A);
        return h;
    }
    h.djje = *djje;
    h.ys = *ys;
    h.djjeText = GeShi(h.djje, A);
    h.ysText = GeShi(h.ys, A);
    return h;
}

QString FanWeiJuJue(const QList<HangShuZhi> &lines, const QList<ZiDuanShuZhi> &header, const QString &yhje)
{
    for (const ZiDuanShuZhi &f : header) {
        if (!inRange(f.text, Currency::MaxDecimals))
            return chaoChu(QStringLiteral("“") + f.caption + QStringLiteral("”"));
    }
    Currency djje, sl;
    for (const HangShuZhi &line : lines) {
        const QString hang = QStringLiteral("第%1行").arg(line.hang);
        if (!inRange(line.dj, Currency::MaxDecimals))
            return chaoChu(hang + QStringLiteral("单价"));
        if (!inRange(line.sl, Currency::MaxDecimals))
            return chaoChu(hang + QStringLiteral("数量"));
        const CurrencyResult je = inRange(line.je, Currency::MaxDecimals);
        if (!je || line.je.trimmed() == ChaoChuBiaoJi())
            return chaoChu(hang + QStringLiteral("金额"));
        if (!djje.add(*je) || !djje.inMoneyRange())
            return chaoChu(QStringLiteral("加上") + hang + QStringLiteral("后，单据金额"));
        // the kept statistics add up each note's quantities as well
        if (!sl.add(*inRange(line.sl, Currency::MaxDecimals)) || !sl.inMoneyRange())
            return chaoChu(QStringLiteral("加上") + hang + QStringLiteral("后，数量合计"));
    }
    const CurrencyResult discount = inRange(yhje, Currency::MaxDecimals);
    if (!discount || !money(djje - *discount))
        return chaoChu(QStringLiteral("本单应收"));
    return QString();
}

}   // namespace JinE

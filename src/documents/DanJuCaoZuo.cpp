#include "DanJuCaoZuo.h"

#include "AppState.h"
#include "DialogSeam.h"
#include "My_DlgBox.h"
#include "PiLiangJieZang.h"
#include "SuJuMuKuai.h"

namespace {

Currency currencyOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    // the amount columns load as Currency: what else comes is an empty value, 0
    return Currency::fromDouble(v.toDouble()).value_or(Currency());
}

}   // namespace

namespace DanJuCaoZuo {

void ShanChu(const TDanJuGuanLiPeiZhi &pz, const QString &lsh, quintptr handle)
{
    if (AskYesNo(QStringLiteral("此操作将彻底从数据库中删除本单据，不可恢复！！！")) == Answer::No)
        return;
    QString reStr;
    if (!Dm1->dmDjSc(pz.DjScQx, reStr, TCommandInfo{Cmd::JiLuSanCu, pz.zSt(), lsh, {}, handle}, pz.zTb(), lsh)) {
        ShowPrompt(QStringLiteral("单据删除失败！") + reStr);
        return;
    }
    ShowSaved(QStringLiteral("单据删除成功！"), reStr);
}

void ShenHe(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const QString &lsh, bool audit, quintptr handle)
{
    QString reStr;
    const bool ok = Dm1->dmDjsh(audit ? pz.DjShQx : pz.DjFsQx, reStr, {DjglSql::RowSql(pz, zbzd, lsh)}, audit,
                                TCommandInfo{Cmd::JiLuXiuGai, pz.zSt(), QString(), {}, handle}, pz.zTb(), lsh);
    const QString word = audit ? QStringLiteral("单据审核") : QStringLiteral("单据反审");
    if (!ok) {
        ShowPrompt(word + QStringLiteral("失败！") + reStr);
        return;
    }
    ShowSaved(word + QStringLiteral("成功！"), reStr);
}

void XiuGaiJinE(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, DjglSql::JinEXiang xiang,
                const std::function<QVariant(const QString &)> &currentValue, quintptr handle)
{
    const DjglSql::TJinEXiuGai &row = DjglSql::JinEXiuGaiPeiZhi(xiang);
    const Qx qx = pz.*row.quanXian;
    const int dec = XtszInfo.JinEXiaoSu;
    const QString lsh = currentValue(QStringLiteral("LSH")).toString();
    QString typed = currencyOf(currentValue(QString::fromLatin1(row.moRenZiDuan))).toString(qBound(0, dec, 4));
    if (!InputPrompt(QString::fromUtf8(row.tiShiQian) + typed + QString::fromUtf8(row.tiShiHou), typed))
        return;
    const DjglSql::AmountResult r = DjglSql::CheckAmount(xiang, typed, dec,
                                                         currencyOf(currentValue(QStringLiteral("DJJE"))),
                                                         currencyOf(currentValue(QStringLiteral("YHJE"))));
    if (!r.refusal.isEmpty()) {
        ShowPrompt(r.refusal);
        return;
    }
    if (!r.question.isEmpty() && AskYesNo(r.question) == Answer::No)
        return;
    const QString name = QString::fromUtf8(row.mingCheng);
    QString reStr;
    if (!Dm1->dmExcSql({DjglSql::AmountSql(pz, xiang, lsh, r.value, dec)}, {DjglSql::RowSql(pz, zbzd, lsh)}, reStr,
                       TCommandInfo{Cmd::JiLuXiuGai, pz.zSt(), QString(), {}, handle}, qx)) {
        ShowPrompt(QStringLiteral("修改") + name + QStringLiteral("失败！") + reStr);
        return;
    }
    ShowSaved(QStringLiteral("修改") + name + QStringLiteral("成功！"), reStr);
}

void PiLiangJieZang(const TDanJuGuanLiPeiZhi &pz, quintptr handle, QWidget *parent)
{
    TFrmPiLiangJieZang dlg(parent);
    dlg.fIsShowModal = true;
    dialogs().execModal(&dlg);
    if (!dlg.SelOk)
        return;
    const DjglSql::TJieZang j = dlg.JieZang();
    const QString sql = DjglSql::JieZangSql(pz, j);
    QList<MemTable> tables;
    if (sql.isEmpty() || !Dm1->dmGetTables({DjglSql::JieZangCountSql(pz, j)}, tables, Qx::WuXu))
        return;
    const qint64 n = tables.first().rowCount() ? tables.first().value(0, 0).toLongLong() : 0;
    if (n == 0) {
        ShowPrompt(QStringLiteral("没有符合条件的未结清单据，未结账任何单据！"));
        return;
    }
    QString reStr;
    if (!Dm1->dmExcSql({sql}, {}, reStr, TCommandInfo{Cmd::PiLiangJieZang, pz.zSt(), QString(), {}, handle}, pz.DjPljzQx)) {
        ShowPrompt(QStringLiteral("批量结账失败！错误：") + reStr);
        return;
    }
    ShowSaved(QStringLiteral("批量结账成功！共结账%1张单据。").arg(n), reStr);
}

}   // namespace DanJuCaoZuo

#include "DanJuDaYin.h"

#include "AppState.h"
#include "DanJuGuanLiSql.h"
#include "DanJuMuBanXuanZe.h"
#include "My_DlgBox.h"
#include "SonHuoDanDaYin.h"
#include "SuJuMuKuai.h"

#include <memory>

namespace {

// The print window of each kind of document.
struct DaYinChuangKou {
    const TDanJuGuanLiPeiZhi &(*row)();
    TFrmDanJuDaYinBase *(*create)(QWidget *parent);
};
const DaYinChuangKou kDaYinChuangKou[] = {
    {&SonHuoDanGuanLiPeiZhi, [](QWidget *p) -> TFrmDanJuDaYinBase * { return new TFrmSonHuoDanDaYin(p); }},
};

TFrmDanJuDaYinBase *newPrintWindow(const TDanJuGuanLiPeiZhi &pz, QWidget *parent)
{
    for (const DaYinChuangKou &k : kDaYinChuangKou)
        if (&k.row() == &pz)
            return k.create(parent);
    return nullptr;
}

}   // namespace

bool DaYinDanJu(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const TCols_kv &cbzd, const QString &lsh,
                const QString &refusal, QWidget *parent, bool *cancelled)
{
    const MuBanXuanZe choice = XuanZeMuBan(pz.muBanName(), parent);
    if (choice.result == MbXzQx) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    if (!CurrentUser.GetQuanXian(pz.DjDyQx)) {
        ShowPrompt(refusal);
        return false;
    }
    QStringList sqls{DjglSql::RowSql(pz, zbzd, lsh)};
    if (!pz.cSt().isEmpty())
        sqls << DjglSql::LinesSql(pz, cbzd, lsh);
    QList<MemTable> tables;
    if (!Dm1->dmGetTables(sqls, tables, pz.DjDyQx) || tables.size() != sqls.size())
        return false;
    if (tables.first().rowCount() != 1) {
        ShowPrompt(QStringLiteral("此单据不存在！"));
        return false;
    }
    const int ysh = tables.first().indexOf(QStringLiteral("YSH"));
    if (ysh < 0 || tables.first().value(0, ysh).toInt() != 1) {
        ShowPrompt(QStringLiteral("此单据未审核，不能打印！"));
        return false;
    }
    std::unique_ptr<TFrmDanJuDaYinBase> print(newPrintWindow(pz, parent));
    if (!print)
        return false;
    print->MuBanLeiXin = pz.muBanName();
    print->MuBanMin = choice.name;
    print->MuBanFile = choice.file;
    print->SetZhuBiao(tables.first());
    if (tables.size() > 1)
        print->SetConBiao(tables.at(1));
    if (choice.result == MbXzYl) {
        print->YuLan();
        return true;
    }
    return print->ZhiJieDaYin();
}

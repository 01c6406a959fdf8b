/*
 * Holds the permission editor's boxes as one constant table of group, caption, permission position
 * and red flag. From that table it derives the group list and the stored permission text. A
 * position n stands for character n-1 of a text of kQuanXianCount characters, each "0" or "1".
 */
#include "QuanXianXiang.h"

namespace {

constexpr const char *kQiTa = "其它项目";
constexpr const char *kShd = "送货单管理";
constexpr const char *kSp = "商品资料管理";
constexpr const char *kWl = "往来单位管理";
constexpr const char *kYg = "员工资料管理";

// Rows of one group are kept together, in the order the groups should appear; only 清除所有数据 is
// marked red.
constexpr TQuanXianXiang kBiao[] = {
    {kQiTa, "系统设置", Qx::XiTonSeZhi},
    {kQiTa, "操作员管理", Qx::CaoZuoYuanGuanLi},
    {kQiTa, "单据编号规则设置", Qx::BianHaoGuiZeSeZhi},
    {kQiTa, "数据备份", Qx::SuJuBeiFen},
    {kQiTa, "数据恢复", Qx::SuJuHuiFu},
    {kQiTa, "打印模板管理", Qx::DaYinMuBanGuanLi},
    {kQiTa, "清除所有数据", Qx::QingChuSuoYouSuJu, true},
    {kShd, "添加", Qx::SonHuoDanTianJia},
    {kShd, "修改", Qx::SonHuoDanXiuGai},
    {kShd, "删除", Qx::SonHuoDanSanCu},
    {kShd, "审核", Qx::SonHuoDanSenHe},
    {kShd, "反审", Qx::SonHuoDanFanSen},
    {kShd, "打印", Qx::SonHuoDanDaYin},
    {kShd, "作废", Qx::SonHuoDanZuoFei},
    {kShd, "恢复", Qx::SonHuoDanHuiFu},
    {kShd, "收款", Qx::SonHuoDanSouKuan},
    {kShd, "优惠", Qx::SonHuoDanYouHui},
    {kShd, "批量结账", Qx::SonHuoDanPiLiangJieZang},
    {kShd, "生成对账单", Qx::SenChenDuiZangDan},
    {kShd, "销售情况统计", Qx::XiaoSouQingKuangTonJi},
    {kSp, "分类添加", Qx::SangPinFenLeiTianJia},
    {kSp, "分类修改", Qx::SangPinFenLeiXiuGai},
    {kSp, "资料添加", Qx::SangPinTianJia},
    {kSp, "资料修改", Qx::SangPinXiuGai},
    {kSp, "分类/资料删除", Qx::SangPinSanCu},
    {kSp, "资料导出", Qx::SangPinZiLiaoDaoChu},
    {kWl, "分类添加", Qx::WangLaiDanWeiFenLeiTianJia},
    {kWl, "分类修改", Qx::WangLaiDanWeiFenLeiXiuGai},
    {kWl, "资料添加", Qx::WangLaiDanWeiTianJia},
    {kWl, "资料修改", Qx::WangLaiDanWeiXiuGai},
    {kWl, "分类/资料删除", Qx::WangLaiDanWeiSanCu},
    {kWl, "资料导出", Qx::WangLaiDanWeiZiLiaoDaoChu},
    {kYg, "分类添加", Qx::YuanGongFenLeiTianJia},
    {kYg, "分类修改", Qx::YuanGongFenLeiXiuGai},
    {kYg, "资料添加", Qx::YuanGongTianJia},
    {kYg, "资料修改", Qx::YuanGongXiuGai},
    {kYg, "分类/资料删除", Qx::YuanGongSanCu},
    {kYg, "资料导出", Qx::YuanGongZiLiaoDaoChu},
};

}   // namespace

std::span<const TQuanXianXiang> QuanXianXiangBiao()
{
    return kBiao;
}

QStringList QuanXianZuMinCen()
{
    QStringList groups;
    // Groups are taken in the order they first appear, each once: 其它项目, 送货单管理, 商品资料管理, 往来单位管理,
    // 员工资料管理.
    for (const TQuanXianXiang &x : kBiao)
        if (!groups.contains(QString::fromUtf8(x.group)))
            groups << QString::fromUtf8(x.group);
    return groups;
}

QString QuanXianBuQi(const QString &qx)
{
    // A shorter text is padded on the right and a longer one is returned whole, not cut; with a
    // count of 44, "101" gains 41 zeros.
    return qx.size() >= kQuanXianCount ? qx : qx + QString(kQuanXianCount - qx.size(), u'0');
}

QString QuanXianWenBen(const QSet<Qx> &ticked)
{
    QString text(kQuanXianCount, u'0');
    // Ticked values with no row in the table are never read, since the loop runs over the table; a
    // position of 3, for example, sets text[2].
    for (const TQuanXianXiang &x : kBiao)
        if (ticked.contains(x.position))
            text[int(x.position) - 1] = u'1';
    return text;
}

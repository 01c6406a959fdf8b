#include "DefaultColInfos.h"

#include "AppState.h"

namespace {

enum Dec { None, Price, Quantity, Amount };

struct Def {
    const char *field;
    const char *caption;
    TSuJuLeiXin_kv type = sjlxWb;
    TLieXianShiFangShi show = lxsXianShi;
    TLieTianXieFangShi fill = ltxTianXie;
    Dec dec = None;
    bool import = false;
    TAlignment align = taCenter;
    bool readOnly = false;
};

int decimalsOf(Dec d)
{
    switch (d) {
    case Price: return XtszInfo.DanJiaXiaoSu;
    case Quantity: return XtszInfo.SuLiangXiaoSu;
    case Amount: return XtszInfo.JinEXiaoSu;
    default: return -1;
    }
}

// Starts the set afresh; a non-empty field also sets the single-column sort.
void reset(TCols_kv &cols, const char *sortField = nullptr, const char *sortValue = nullptr)
{
    cols = TCols_kv();
    if (sortField)
        cols.SetSingleSort(QString::fromUtf8(sortField), QString::fromUtf8(sortValue));
}

void add(TCols_kv &cols, std::initializer_list<Def> defs)
{
    for (const Def &d : defs) {
        TColInfo_kv c;
        c.DbZdm = QString::fromUtf8(d.field);
        c.CxXsm = QString::fromUtf8(d.caption);
        c.Sjlx = d.type;
        c.XSFS = d.show;
        c.TXfs = d.fill;
        c.XSWS = decimalsOf(d.dec);
        c.CanInport = d.import;
        c.Dqfs = d.align;
        c.SFZD = d.readOnly;
        cols.ColInfos << c;
    }
}

constexpr auto S = lxsXianShi;
constexpr auto BX = lxsBiXian;
constexpr auto BY = lxsBiYin;

void zenTi(TCols_kv &cols, const char *firstField, const char *firstCaption)
{
    reset(cols);
    add(cols, {{firstField, firstCaption, sjlxWb, BX},
               {"DJZE", "单据总额", sjlxXs, S, ltxTianXie, Amount},
               {"YHZE", "优惠总额", sjlxXs, S, ltxTianXie, Amount},
               {"YinSZE", "应收总额", sjlxXs, S, ltxTianXie, Amount},
               {"YiSZE", "已收总额", sjlxXs, S, ltxTianXie, Amount},
               {"YSZYE", "应收总余额", sjlxXs, S, ltxTianXie, Amount},
               {"YFZE", "运费总额", sjlxXs, S, ltxTianXie, Amount}});
}

void minXi(TCols_kv &cols, const char *firstField, const char *firstCaption)
{
    reset(cols);
    add(cols, {{firstField, firstCaption, sjlxWb, BX},
               {"ZSL", "总数量", sjlxXs, S, ltxTianXie, Quantity},
               {"PJJ", "均价", sjlxXs, S, ltxTianXie, Price},
               {"zje", "总金额", sjlxXs, S, ltxTianXie, Amount}});
}

} // namespace

void ZangTaoLbzdSet(TCols_kv &LbzdVar)
{
    reset(LbzdVar, "ZTM", "DESC");
    add(LbzdVar, {{"ZTM", "账套名"},
                  {"ZTDIR", "账套文件夹"},
                  {"JLRQ", "建立时间", sjlxRqsj},
                  {"BZ", "备注", sjlxWb, S, ltxTianXie, None, false, taLeftJustify}});
}

void SangPinLbzdSet(TCols_kv &LbzdVar)
{
    reset(LbzdVar, "SPMC", "DESC");
    add(LbzdVar, {{"SPMC", "商品名称", sjlxWb, BX, ltxTianXie, None, true},
                  {"XHGG", "型号规格", sjlxWb, BX, ltxTianXie, None, true},
                  {"DW", "单位", sjlxWb, S, ltxTianXie, None, true},
                  {"DJ", "单价", sjlxXs, S, ltxTianXie, Price, true},
                  {"BZ", "备注", sjlxWb, S, ltxTianXie, None, true},
                  {"LBBH", "类别编号", sjlxWb, BY},
                  {"JM", "助记码", sjlxWb, S, ltxTianXie, None, true},
                  {"ID", "ID", sjlxWb, BY}});
}

void WangLaiDanWeiLbzdSet(TCols_kv &LbzdVar)
{
    reset(LbzdVar, "DWMC", "DESC");
    add(LbzdVar, {{"DWMC", "单位名称", sjlxWb, S, ltxTianXie, None, true},
                  {"KHH", "开户行", sjlxWb, S, ltxTianXie, None, true},
                  {"ZH", "账号", sjlxWb, S, ltxTianXie, None, true},
                  {"SH", "税号", sjlxWb, S, ltxTianXie, None, true},
                  {"LXR", "联系人", sjlxWb, S, ltxTianXie, None, true},
                  {"LXDH", "联系电话", sjlxWb, S, ltxTianXie, None, true},
                  {"LXDZ", "联系地址", sjlxWb, S, ltxTianXie, None, true},
                  {"DZYX", "电子邮箱", sjlxWb, S, ltxTianXie, None, true},
                  {"BZ", "备注", sjlxWb, S, ltxTianXie, None, true},
                  {"LBBH", "类别编号", sjlxWb, BY},
                  {"JM", "助记码", sjlxWb, S, ltxTianXie, None, true},
                  {"ID", "ID", sjlxWb, BY},
                  {"CZ", "传真", sjlxWb, S, ltxTianXie, None, true}});
}

void YuanGonLbzdSet(TCols_kv &LbzdVar)
{
    reset(LbzdVar, "YGXM", "DESC");
    add(LbzdVar, {{"YGXM", "员工姓名", sjlxWb, S, ltxTianXie, None, true},
                  {"XB", "性别", sjlxWb, S, ltxTianXie, None, true},
                  {"CSRQ", "出生日期", sjlxRq, S, ltxTianXie, None, true},
                  {"RQRQ", "入企日期", sjlxRq, S, ltxTianXie, None, true},
                  {"SFZH", "身份证号", sjlxWb, S, ltxTianXie, None, true},
                  {"SJHM", "手机号码", sjlxWb, S, ltxTianXie, None, true},
                  {"DZYJ", "电子邮件", sjlxWb, S, ltxTianXie, None, true},
                  {"BZ", "备注", sjlxWb, S, ltxTianXie, None, true},
                  {"LBBH", "类别编号", sjlxWb, BY},
                  {"JM", "助记码", sjlxWb, S, ltxTianXie, None, true},
                  {"KDL", "可登录", sjlxXs, BY},
                  {"MM", "密码", sjlxWb, BY},
                  {"QX", "权限", sjlxWb, BY},
                  {"ID", "ID", sjlxWb, BY}});
}

void SonHuoDanZbzdSet(TCols_kv &LbzdVar)
{
    reset(LbzdVar, "LSH", "DESC");
    add(LbzdVar, {{"LSH", "流水号"},
                  {"DJBH", "单据编号"},
                  {"DDH", "订单号"},
                  {"WLDW", "客户名称"},
                  {"JSR", "经手人"},
                  {"CYDW", "承运单位"},
                  {"CYR", "承运人"},
                  {"CYDH", "承运电话"},
                  {"YDHM", "运单号码"},
                  {"YF", "运费", sjlxXs, S, ltxTianXie, Amount},
                  {"DJJE", "单据金额", sjlxXs, S, ltxTianXie, Amount},
                  {"YHJE", "优惠金额", sjlxXs, S, ltxTianXie, Amount},
                  {"BDYS", "本单应收", sjlxXs, S, ltxTianXie, Amount},
                  {"YJJE", "本单已收", sjlxXs, S, ltxTianXie, Amount},
                  {"YJYE", "应收余额", sjlxXs, S, ltxTianXie, Amount},
                  {"YJQ", "已结清", sjlxLj},
                  {"FPHM", "发票号码"},
                  {"YWRQ", "业务日期", sjlxRq},
                  {"LRSJ", "录入时间", sjlxRqsj},
                  {"LRY", "录入员"},
                  {"BZ", "备注"},
                  {"SHR", "审核人"},
                  {"YSH", "已审核", sjlxLj},
                  {"SHSJ", "审核时间"},
                  {"DFDZ", "收货地址"},
                  {"DFDH", "收货电话"},
                  {"DFLXR", "收货人"},
                  {"WLXX", "WLXX", sjlxXs, BY},
                  {"WLDWXX", "WLDWXX", sjlxXs, BY},
                  {"WLDWID", "WLDWID", sjlxWb, BY},
                  {"WLDWLBBH", "WLDWLBBH", sjlxWb, BY},
                  {"JSRID", "JSRID", sjlxWb, BY},
                  {"JSRLBBH", "JSRLBBH", sjlxWb, BY}});
}

void SonHuoDanCbzdSet(TCols_kv &LbzdVar)
{
    reset(LbzdVar, "XH", "ASC");
    constexpr auto BT = ltxBiTian;
    add(LbzdVar, {{"lsh", "lsh", sjlxWb, BY, ltxBiBuTian},
                  {"XH", "序号", sjlxZs, S, ltxBiBuTian},
                  {"SPMC", "商品名称", sjlxWb, S, BT},
                  {"XHGG", "型号规格", sjlxWb, S, BT},
                  {"DW", "单位", sjlxWb, S, BT},
                  {"DJ", "单价", sjlxXs, S, BT, Price},
                  {"SL", "数量", sjlxXs, S, BT, Quantity},
                  {"JE", "金额", sjlxXs, S, BT, Amount, false, taCenter, true},
                  {"BZ", "备注", sjlxWb, S, BT}});
}

void SonHuoMinXiZbzdSet(TCols_kv &LbzdVar)
{
    reset(LbzdVar);
    add(LbzdVar, {{"LSH", "流水号"},
                  {"DJBH", "单据编号"},
                  {"DDH", "订单号"},
                  {"WLDW", "客户名称"},
                  {"JSR", "经手人"},
                  {"YWRQ", "业务日期", sjlxRq},
                  {"YSH", "已审核", sjlxLj},
                  {"XH", "序号", sjlxZs},
                  {"SPMC", "商品名称"},
                  {"XHGG", "型号规格"},
                  {"DW", "单位"},
                  {"DJ", "单价", sjlxXs, S, ltxTianXie, Price},
                  {"SL", "数量", sjlxXs, S, ltxTianXie, Quantity},
                  {"JE", "金额", sjlxXs, S, ltxTianXie, Amount},
                  {"BZ", "备注"},
                  {"WLDWLBBH", "WLDWLBBH", sjlxWb, BY},
                  {"JSRLBBH", "JSRLBBH", sjlxWb, BY},
                  {"SPLBBH", "SPLBBH", sjlxWb, BY}});
}

void XiaoSouZenTiAnRiQiZbzdSet(TCols_kv &LbzdVar) { zenTi(LbzdVar, "RQ", "日期"); }
void XiaoSouZenTiAnKeHuZbzdSet(TCols_kv &LbzdVar) { zenTi(LbzdVar, "rq", "客户名称"); }
void XiaoSouZenTiAnJinSouRenZbzdSet(TCols_kv &LbzdVar) { zenTi(LbzdVar, "rq", "经手人姓名"); }
void XiaoSouMinXiAnRiQiZbzdSet(TCols_kv &LbzdVar) { minXi(LbzdVar, "RQ", "日期"); }
void XiaoSouMinXiAnKeHuZbzdSet(TCols_kv &LbzdVar) { minXi(LbzdVar, "RQ", "客户名称"); }
void XiaoSouMinXiAnJinSouRenZbzdSet(TCols_kv &LbzdVar) { minXi(LbzdVar, "RQ", "经手人姓名"); }
void XiaoSouMinXiAnSangPinZbzdSet(TCols_kv &LbzdVar) { minXi(LbzdVar, "RQ", "商品"); }

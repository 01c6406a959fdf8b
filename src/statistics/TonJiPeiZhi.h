#pragma once
// The statistics windows as data: the two reconciliation statements and the eleven
// sales statistics views, each a row of a const table (caption, settings name,
// column set, template type, the row of its print window, the view's grouping),
// with the pure functions that build each one's statement from its row and a WHERE
// clause. No widgets.
#include "CaiDanXiang.h"
#include "ColInfo.h"
#include "DaYinPeiZhi.h"
#include "TonJiRiQi.h"
#include "TonJiTiaoJian.h"

#include <span>

// A reconciliation statement (送货明细对账, 送货单据对账).
struct TDuiZangPeiZhi {
    const char *className;
    const char *caption;
    const char *sName;
    const char *stName;   // the view the statement reads
    TLbzdSetProcedure zbzdSet;
    const char *mblx;
    const BaoBiaoDaYinPeiZhi *printWindow;
    TonJi::WhereKaiTou whereStart;
    TiaoJianZu hiddenPanel;   // tjZuangTai or tjSangPin
    std::span<const char *const> sumFields;
    CaiDanXiang menuItem;     // under "送货对账"
    const char *moRenPaiXu;   // the order while the column set names no sort
};
std::span<const TDuiZangPeiZhi> DuiZangBiao();
const TDuiZangPeiZhi &DuiZangPeiZhi(const char *className);
// Column set's select list, " from ", the view, " ", the clause, the set's order (the
// row's own order while the set names none: an empty sort would fail the statement).
QString DuiZangSql(const TDuiZangPeiZhi &row, const TCols_kv &cols, const QString &where);

// A statement in its own order (date, serial key, line) or sorted by serial key alone
// (the order a saved column set starts with) is read in batches of notes: the totals
// and the first batch come at once, the rest as the user reads on. afterDay and
// afterLsh name the last note read (null: none yet).
enum class DuiZangPiCi { Wu, RiQi, LshSheng, LshJiang };   // none, date, key up, key down
DuiZangPiCi DuiZangPiCiOf(const TCols_kv &cols);
// "select <n> n, sum(<f>) <f> …": the row count and the totals of the sum fields,
// from the kept note totals when no product condition is set.
QString DuiZangHeJiSql(const TDuiZangPeiZhi &row, const TTonJiTiaoJian &c);
// The serial keys and dates of the next n notes of the statement, in its order
// (nthOnly: the n-th of them alone).
QString DuiZangJianSql(const TDuiZangPeiZhi &row, DuiZangPiCi order, const TTonJiTiaoJian &c, const QDate &afterDay,
                       const QString &afterLsh, int n, bool nthOnly = false);
// The statement's rows of those notes, in its order.
QString DuiZangPiCiSql(const TDuiZangPeiZhi &row, const TCols_kv &cols, const TTonJiTiaoJian &c,
                       const QStringList &keys);

// A chart series: one measure of a family.
struct TTuBiaoXiLie {
    const char *title;          // "总数量"
    const char *field;          // the result column
    const char *colorBox;       // settings key of its colour
    const char *defaultColor;   // a named colour ("clRed")
};

// A family of sales statistics views: detail (lines) or overall (notes).
struct TXiaoSouJiaZu {
    const char *baseCaption;
    const char *view;          // shdmxtj (lines) / shdzbst (notes): where the totals come from
                               // when no kept totals serve (LaiYuanOf)
    const char *measures;      // the select list after "rq, "
    const char *dayMeasures;   // the same totals per day, named as the measures
    const char *sumOfDays;     // the measures over those day totals
    TiaoJianZu hiddenPanel;    // the status panel or the product panel
    std::span<const char *const> sumFields;
    std::span<const TTuBiaoXiLie> series;
};
enum class XiaoSouJiaZu { MinXi, ZenTi };
const TXiaoSouJiaZu &JiaZuPeiZhi(XiaoSouJiaZu family);

// One sales statistics view.
struct TXiaoSouPeiZhi {
    const char *className;
    const char *caption;
    const char *sName;
    const char *mblx;
    const BaoBiaoDaYinPeiZhi *printWindow;
    XiaoSouJiaZu family;
    const char *rq;           // what the grouping column is
    const char *groupOrder;   // " group by … order by …"
    unsigned extraHidden;     // TiaoJianZu flags of a panel this view hides too
    TLbzdSetProcedure zbzdSet;
    TonJi::RiQiLei riQi;
    const char *firstShortcut;   // the entry the window opens on
    bool snapOnChange;           // the overall month view snaps on every change
    CaiDanXiang menuItem;        // under "明细统计" / "整体统计"
};
std::span<const TXiaoSouPeiZhi> XiaoSouBiao();
const TXiaoSouPeiZhi &XiaoSouPeiZhi(const char *className);
// The panels a view hides: its family's and its own (TiaoJianZu flags).
unsigned YinCangMianBan(const TXiaoSouPeiZhi &row);
// Where a view's totals come from for a set of conditions. The views read the
// totals the triggers keep (schema/data/0008_statistics_totals.sql,
// 0017_customer_month_totals.sql) whenever the conditions allow it, the notes and the
// lines only when they must: a product condition on a detail view, a customer or
// handler condition on the product view, a range without a whole month.
enum class XiaoSouLaiYuan {
    DanJu,        // the notes (shdzbst): the overall family
    MinXiHang,    // every line (shdmxtj)
    DanJuHeJi,    // each note's line totals (shdmxhz)
    SangPinYue,   // product totals per month (shdtjsp), lines for the months cut by the range
    KeHuYue,      // totals per month, customer, handler and state (shdtjkh) for the views by
                  // customer, handler, month and year, or without a customer condition per
                  // month, handler and state (shdtjjs); notes (or their line totals) for the
                  // days of the months cut by the range
    RiHeJi        // totals per day and state (shdtjrq, 0022_day_and_handler_totals.sql) for the views by
                  // day, month and year without a customer or handler condition, any range
};
XiaoSouLaiYuan LaiYuanOf(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c);
// The view's statement for the conditions (hidden panels already marked), empty with
// *error set when a relation is not one of the list. "select <rq> rq, <measures> from
// <source> <where><group and order>". Month and year views total the days first
// ("select <rq> rq, <sumOfDays> from (select ywrq, <dayMeasures> from <source> <where>
// group by ywrq) d <group and order>"): the same sums, with only the days sorted.
QString XiaoSouSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, QString *error = nullptr);
// Whether the statement reads the product month totals: shdtjsp_hb folds their
// change rows first so the read finds one row per product and month.
bool XuYaoHeBing(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c);
// The views by product and by customer over a large catalogue or many customers
// are read in batches of groups in their order: the totals row and the first batch
// at once, the rest as the grid is scrolled (printing and export read the whole
// statement). Batches while the kept month totals answer without a customer or
// handler condition (LaiYuanOf SangPinYue or KeHuYue); otherwise the view is read
// whole.
bool XiaoSouFenPi(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c);
// The view's totals row (its family's summed columns) for the conditions, from the
// day totals.
QString XiaoSouHeJiSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c);
// A group of the view's order: the product's name and model, or the customer (null:
// the notes without a customer, first in the order). Not on: before the first, or
// none.
struct TPiCiJian {
    QString zhu;   // spmc, wldw
    QString ci;    // xhgg
    bool on = false;
    bool null = false;
    bool valid() const { return on; }
};
// The group of the first row of a PiCiJieSql result (not on when it has none).
TPiCiJian PiCiJianOf(const MemTable &end);
// The n-th group after `after` in the month totals of the range: where the next
// batch ends (no row: the batch takes every group left).
QString XiaoSouPiCiJieSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const TPiCiJian &after, int n);
// The view's rows of the groups after `after` up to and including `upTo` (not valid:
// to the end), from the month totals and the notes or lines of the days around them.
QString XiaoSouPiCiSql(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const TPiCiJian &after,
                       const TPiCiJian &upTo);
// Marks the hidden panels of a view or statement in a condition set.
void SheZhiYinCang(TTonJiTiaoJian &c, unsigned hiddenPanels);

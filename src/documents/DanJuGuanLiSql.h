#pragma once
// The SQL and texts of the document management window and the batch settlement,
// built from a configuration row and the user's choices. No widgets.
//
// Lists are filtered, sorted and paged on the header table alone: the header view
// joins partners and employees for every row it passes, so paging through it costs
// a join per skipped row. The page query computes the view's extra columns from the
// table for the rows of the page only, and a page past the middle of the list is
// read from the other end of the sort, so that no page skips more than half of it.
#include "ColInfo.h"
#include "Currency.h"
#include "DanJuGuanLiPeiZhi.h"
#include "LieSouSuo.h"
#include "MemTable.h"
#include "RiZhiMingLing.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace DjglSql {

// A choice of the view-mode chooser: one name, or a category (with those below it).
struct TCaKanFangShi {
    bool AnMinCen = true;
    QString MinCen;
    QString Lbbh;
    QString LbPath;
    QString FlQuan;   // quoted codes of the category and every category below it, joined by ","
    bool HanZiFenLei = true;
};

enum class RiQiJieDian { SuoYou, Nian, Yue };
struct TRiQi {
    RiQiJieDian Kind = RiQiJieDian::SuoYou;
    int Nian = 0;
    int Yue = 0;
};

// The left panel of the window.
struct TMianBan {
    bool ShenHe = false;      // "审核状态" ticked
    bool YiShenHe = true;     // "已审核" (else "未审核")
    bool ZhangKuan = false;   // "账款状态" ticked
    bool YiJieQing = true;    // "已结清" (else "未结清")
    bool KeHu = false;        // "按客户查看" ticked
    TCaKanFangShi KeHuXz;
    bool JinSouRen = false;   // "按经手人查看" ticked
    TCaKanFangShi JsrXz;
    TRiQi RiQi;
};

// A header-view field as an expression over the header table.
QString BaseExpr(const TDanJuGuanLiPeiZhi &pz, const QString &field);
// The condition of the panel over the header table, without " where "; empty for none.
QString PanelWhere(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p);
// The count of the panel's notes (categories counted through joins).
QString PanelCountSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p);
// " where " + where, or nothing.
QString Where(const QString &where);

// The search box: the condition over the header table.
using SearchResult = TSouSuoTiaoJian;
SearchResult SearchWhere(const TDanJuGuanLiPeiZhi &pz, const TColInfo_kv &col, const QString &condition,
                         const QString &text, const QDateTime &picked);

// Which rows of the sort a page reads: first to last counted from the top, or, for
// a page past the middle, counted from the bottom of the reversed sort.
struct TYeChuang {
    qint64 First = 1;
    qint64 Last = 0;
    bool Reversed = false;
};
// recordCount < 0: not known (the page is read from the top).
TYeChuang PageWindow(int page, int recordInAPage, qint64 recordCount);

QString CountSql(const TDanJuGuanLiPeiZhi &pz, const QString &where);
// The kept-count column (or difference of columns) that counts the panel's notes;
// empty when the panel names a customer or handler, which the kept counts do not split.
QString KeptCountExpr(const TMianBan &p);
// The count of the panel's notes from the kept counts (KeptCountExpr not empty).
QString KeptCountSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p);
// Whether the set sorts by one field alone (the serial key added after it), and which way.
bool SortsByOnly(const TCols_kv &zbzd, const QString &field, bool *desc);
bool SortsBySerialOnly(const TCols_kv &zbzd, bool *desc);
// The kept counts of the panel's notes per serial-key day, in the order the page is
// read (desc: newest day first).
QString DayCountsSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p, bool desc);
// Narrows a window of the serial-key sort to the day its first row lies in: the
// window then counts from that day, and bound (over the header table) starts the
// list at that day. dayCounts: the rows of DayCountsSql in the same direction.
// False (nothing changed) when the counts do not reach the window.
bool NarrowToDay(const MemTable &dayCounts, bool desc, TYeChuang &w, QString *bound);
// The kept counts of the panel's notes per business month (0: no date), in the order
// of the date sort.
QString MonthCountsSql(const TDanJuGuanLiPeiZhi &pz, const TMianBan &p, bool desc);
// As NarrowToDay for the business-date sort, by month. False when the window starts
// among notes without a date or, newest first, when any note has none (they come
// last, and a bound on the date would leave them out).
bool NarrowToMonth(const MemTable &monthCounts, bool desc, TYeChuang &w, QString *bound);
// The kept counts of all notes per band of document amount, in the order of the
// amount sort; the band's lowest amount as text, exact.
QString AmountCountsSql(const TDanJuGuanLiPeiZhi &pz, bool desc);
// As NarrowToDay for the list of all notes sorted by amount, whose count is total.
// False when the bands do not count every note (some have no amount) or do not
// reach the window.
bool NarrowToAmount(const MemTable &amountCounts, bool desc, qint64 total, TYeChuang &w, QString *bound);
// The sorts whose deep pages start from the kept counts: the serial key (from its
// day), the business date (from its month), the amount (from its band; all notes only).
enum class TYeQiDian { None, LiuShuiHao, RiQi, JinE };
TYeQiDian YeQiDianOf(const TCols_kv &zbzd, bool *desc);
// The kept counts that tell where a page of the sort starts, read in direction desc.
QString YeQiDianSql(const TDanJuGuanLiPeiZhi &pz, TYeQiDian by, const TMianBan &p, bool desc);
// Narrows the window by the rows of YeQiDianSql (see NarrowToDay and its kin).
bool NarrowTo(TYeQiDian by, const MemTable &counts, bool desc, qint64 total, TYeChuang &w, QString *bound);
// How a page of the list is read: its window of rows and, when the kept counts place
// it, which counts and in which direction they are read (by None: read directly).
// In a list the kept counts count (kept: a date node and the states, no search,
// customer or handler), sorted by serial key or by date, the counts per day of serial
// keys (per month of dates) tell where the page starts: the query then skips one day
// (month) at most. A year, a month or a state always starts so (its first note may lie
// far down the index), all notes only past directSkip rows. All notes sorted by amount
// start at their band of amounts in the same way, once their count is known.
struct TYeJiHua {
    TYeChuang w;
    TYeQiDian by = TYeQiDian::None;
    bool readDesc = false;
};
TYeJiHua PagePlan(int page, int recordInAPage, qint64 recordCount, bool kept, const TMianBan &panel,
                  const TCols_kv &zbzd, qint64 directSkip);
// Whether the page read with the count known before (-1: none) must be read again now
// that the count is records: the count moved under a page counted from the bottom.
bool PageNeedsReread(int page, int recordInAPage, qint64 known, qint64 records);
// The page in the order of the set (a reversed window is sorted back).
QString PageSql(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const QString &where, const TYeChuang &w);
// Whether a note meets a condition: one row with jls 1 or 0.
QString MatchSql(const TDanJuGuanLiPeiZhi &pz, const QString &where, const QString &lsh);
// One note through the header view: what the entry window loads and prints, and the
// refresh query of a save, an audit, a payment, a discount, what management prints.
QString RowSql(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const QString &lsh);
// The same for the note a save adds: its key is the placeholder the data service fills.
QString NewRowSql(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd);
// The lines of one note, in entry order (entry, management, print).
QString LinesSql(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &cbzd, const QString &lsh);
// The same with the key as a parameter ("?"): one statement for every note.
QString LinesSqlBound(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &cbzd);
// Newest and oldest business date of the valid notes (maxVar, MinVar).
QString DateRangeSql(const TDanJuGuanLiPeiZhi &pz);
// A count statement of one row (jls) with the date range beside it, in one statement:
// the first load reads them together.
QString CountAndDateRangeSql(const TDanJuGuanLiPeiZhi &pz, const QString &countSql);
// Years of the date tree, newest first: from the newest note's year (at least this
// year) down to the oldest note's; with no notes, or a year before 1900, only the newest.
QList<int> TreeYears(const QDate &maxVar, const QDate &minVar, const QDate &today);

// --- payment and discount
// "收款" and "修改优惠金额" are one routine over these two rows: each asks for an
// amount that replaces a column of the note.
enum class JinEXiang { ShouKuan, YouHui };
struct TJinEXiuGai {
    JinEXiang xiang;
    Qx TDanJuGuanLiPeiZhi::*quanXian;   // the permission in the configuration row
    const char *quanXianMin;            // its name in the refusal ("收款")
    const char *moRenZiDuan;            // the row's field offered as the answer (BDYS)
    const char *tiShiQian;              // the prompt before that amount
    const char *tiShiHou;               // the prompt after it
    const char *lie;                    // the column written (yjje)
    const char *mingCheng;              // "已收金额": in the success and failure texts
};
const TJinEXiuGai &JinEXiuGaiPeiZhi(JinEXiang xiang);

QString AmountSql(const TDanJuGuanLiPeiZhi &pz, JinEXiang xiang, const QString &lsh, Currency value, int decimals);
// The typed amount, rounded to the amount decimals; refused only when it is no
// number. Customers overpay and discounts come after the fact, so an unusual amount
// is a question to confirm, not a refusal: an amount received below 0 or above the
// receivable (djje - yhje), a discount below 0 or above the note's amount.
struct AmountResult {
    Currency value;
    QString refusal;
    QString question;
};
AmountResult CheckAmount(JinEXiang xiang, const QString &typed, int decimals, Currency djje, Currency yhje);

// --- batch settlement
struct TJieZang {
    bool AnBianHao = false;   // by document numbers; else by customer, handler and dates
    QString BianHao;          // numbers separated by blanks
    bool KeHu = false;
    QString KeHuMin;
    bool JinSouRen = false;
    QString JinSouRenMin;
    QDate Qi;
    QDate Zhi;
};
// The numbers of the numbers box: split on runs of blanks, none empty.
QStringList BianHaoList(const QString &text);
// The statement; empty when there is nothing to settle (no numbers).
QString JieZangSql(const TDanJuGuanLiPeiZhi &pz, const TJieZang &j);
// How many notes the same choice would settle now.
QString JieZangCountSql(const TDanJuGuanLiPeiZhi &pz, const TJieZang &j);

// "当前用户没有“" + prefix + action + "”权限！"
QString NoPermission(const TDanJuGuanLiPeiZhi &pz, const QString &action);
// A date as the statements write it: 'yyyy-m-d'.
QString DateLiteral(const QDate &d);

// How another workstation's change of a note (a journal row of the header table)
// reads here: the command its entry or management window would have queued, with the
// note's list row; many changed notes at once read as a settlement does (the page again).
TRiZhiDuFa RiZhiDuFa(const TDanJuGuanLiPeiZhi &pz);

}   // namespace DjglSql

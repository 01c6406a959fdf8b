#pragma once
// The configuration of a kind of document: one row per kind. The management window,
// the entry window, the print routine, their SQL and the batch settlement read
// everything that differs between kinds from the row; the delivery note is the one
// kind so far. The row names no window: the windows' library pairs its entry and
// print windows with the row (SetDanJuXinXiOpener, DanJuDaYin.cpp).
#include "DefaultColInfos.h"
#include "QuanXian.h"
#include "XianShiFangShi.h"

#include <QString>
#include <functional>

class QWidget;

// A header-view column that the header table does not hold as such: how to compute
// it from the table, so that lists filter, sort and page on the table alone and
// look up partners and employees only for the rows of one page.
struct TZbStLie {
    const char *Field;
    const char *Expr;   // over the header table, qualified by its name where needed
};

struct TDanJuGuanLiPeiZhi {
    const char *Caption;                                       // window caption and menu entry
    const char *sName;                                         // settings section and column-file stem
    TLbzdSetProcedure ZbzdSetPro;                              // header list
    TLbzdSetProcedure CbzdSetPro;                              // line list
    const char *ZTb;                                           // header table (written)
    const char *ZSt;                                           // header view (read)
    const char *CTb;                                           // line table
    const char *CSt;                                           // source of the line list; empty hides it
    Qx DjTjQx;                                                 // add
    Qx DjXgQx;                                                 // edit
    Qx DjScQx;                                                 // delete
    Qx DjShQx;                                                 // audit
    Qx DjFsQx;                                                 // un-audit
    Qx DjDyQx;                                                 // print
    Qx DjSkQx;                                                 // receive payment
    Qx DjYhQx;                                                 // discount
    Qx DjPljzQx;                                               // batch settlement
    const char *DanJuMuBanName;                                // template type
    const char *DanJuXinXiSname;                               // the entry window's settings name
    const char *WldwSsTsSname;                                 // the partner drop-down's settings name
    const char *SpSsTsSname;                                   // the product drop-down's settings name
    const char *QuanXianQianZui;                               // before the action word in refusals
    const TZbStLie *ZStLie;                                    // derived header columns, ended by a null Field
    const char *WeiYiLie;                                      // header fields that are unique, comma-separated
    const char *JsTb;                                          // note counts per month and serial-key day
    const char *JeTb;                                          // note counts per band of document amount

    QString zTb() const { return QString::fromLatin1(ZTb); }
    QString zSt() const { return QString::fromLatin1(ZSt); }
    QString cTb() const { return QString::fromLatin1(CTb); }
    QString cSt() const { return QString::fromLatin1(CSt); }
    QString name() const { return QString::fromLatin1(sName); }
    QString xinXiName() const { return QString::fromLatin1(DanJuXinXiSname); }
    QString muBanName() const { return QString::fromLatin1(DanJuMuBanName); }
};

const TDanJuGuanLiPeiZhi &SonHuoDanGuanLiPeiZhi();

// Opening the entry window of a kind for viewing, adding or editing the note lsh, on
// behalf of the window cmdFormHwnd. The library that provides the entry window sets
// it; until then the management window says the entry window is not available.
using TDanJuXinXiOpener = std::function<void(const TDanJuGuanLiPeiZhi &pz, XianShiFangShi mode, const QString &lsh,
                                             quintptr cmdFormHwnd, QWidget *parent)>;
void SetDanJuXinXiOpener(const TDanJuGuanLiPeiZhi &pz, TDanJuXinXiOpener opener);
TDanJuXinXiOpener DanJuXinXiOpener(const TDanJuGuanLiPeiZhi &pz);

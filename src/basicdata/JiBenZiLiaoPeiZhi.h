#pragma once
// The configuration of the basic-data management window: one row per kind of basic
// data (partners, employees, products). The windows, the edit forms and the import
// read everything that differs between the kinds from their row, so the three kinds
// share one implementation.
#include "DefaultColInfos.h"
#include "QuanXian.h"

#include <QString>

class TZiLiaoSouSuo;

enum class JbzlLei { WangLaiDanWei, YuanGon, SangPin };

struct TJiBenZiLiaoPeiZhi {
    JbzlLei Lei;
    const char *Caption;            // window caption and menu entry
    const char *GlSname;            // settings name as a tab
    const char *XzSname;            // settings name as a chooser
    TLbzdSetProcedure LbzdSetPro;   // default column set
    const char *ZlTb;               // record table (read and written)
    const char *FlTb;               // category table (read and written)
    Qx FlTjQx;                      // category add
    Qx FlXgQx;                      // category change
    Qx ZlTjQx;                      // record add
    Qx ZlXgQx;                      // record change
    Qx ZlScQx;                      // record and category delete
    Qx ZlDCQx;                      // export
    const char *QuanXianQianZui;    // permission prefix in messages
    // The edit form of this kind.
    const char *XxCaption;
    const char *XxSname;
    const char *XqFun;         // detail function that loads one record
    const char *BiTianZd;      // the required field
    const char *BiTianTiShi;   // refusal when it is empty
    // The in-memory index of the record table behind the fast search and deep pages;
    // null for a kind whose tables stay small.
    TZiLiaoSouSuo &(*SouSuo)();

    QString ZlSt() const { return QString::fromLatin1(ZlTb); }
    QString FlSt() const { return QString::fromLatin1(FlTb); }
    QString sName(bool chooser) const { return QString::fromLatin1(chooser ? XzSname : GlSname); }
};

const TJiBenZiLiaoPeiZhi &JbzlPeiZhi(JbzlLei lei);
// The row whose record or category table is the given name (ignoring case); null if none.
const TJiBenZiLiaoPeiZhi *JbzlPeiZhiOfTable(const QString &table);

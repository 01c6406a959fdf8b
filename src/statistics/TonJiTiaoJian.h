#pragma once
// The conditions of a statement or a statistics view, as plain values read from the
// condition panel, and what is made of them: the checks with their messages, the
// WHERE clause, the readable condition text and the condition record handed to
// printing. No widgets: the windows fill a TTonJiTiaoJian and call these.
#include "MemTable.h"

#include <QDate>
#include <QString>

// A partner or handler group: by name with a relation, or by category.
struct TMinChenTiaoJian {
    bool on = false;      // the group's check box
    bool byName = true;   // name radio (else category radio)
    QString relation = QStringLiteral("等于");
    QString name;
    QString categoryPath;   // "(所有)\A\B"
    QString categoryCode;   // the chosen category's lbbh
    QString categoryList;   // quoted codes of the category and those below it
    bool withSub = false;   // "含子分类"
};

// The product group: by name and/or model, or by category.
struct TSangPinTiaoJian {
    bool on = false;
    bool byProduct = true;   // "商品" radio (else "商品分类")
    bool pinMinOn = false;   // "品名"
    QString pinMinRelation = QStringLiteral("等于");
    QString pinMin;
    bool xinHaoOn = false;   // "型号"
    QString xinHaoRelation = QStringLiteral("等于");
    QString xinHao;
    QString categoryPath;
    QString categoryCode;
    QString categoryList;
    bool withSub = false;
};

struct TTonJiTiaoJian {
    QDate qiRi;
    QDate zhiRi;
    bool zangKuanOn = false;
    QString zangKuan = QStringLiteral("已结清");   // "已结清" / "未结清"
    bool senHeOn = false;
    QString senHe = QStringLiteral("已审核");   // "已审核" / "未审核"
    TMinChenTiaoJian wangLai;
    TMinChenTiaoJian jinSouRen;
    TSangPinTiaoJian sangPin;
    // Panels a window shows; a hidden panel's conditions never apply.
    bool statusShown = true;
    bool wangLaiShown = true;
    bool jinSouRenShown = true;
    bool sangPinShown = true;
};

namespace TonJi {

inline constexpr const char *GuanXiCuoWu = "关系错误！";

// The relation lists' items in list order.
QStringList GuanXiXiang();

// " like '%…%'" and the like for one relation and value. A relation the list does
// not hold gives an empty text and ok = false (the window shows GuanXiCuoWu).
// Under "包含"/"不包含" the value's "%", "_" and "\" stay literal (escaped).
QString GetRelationSql(const QString &relation, const QString &value, bool *ok = nullptr);

// The first failing check's message, empty when every check passes. Hidden panels
// are not checked: their conditions never apply.
QString BeforeTonJiCheck(const TTonJiTiaoJian &c);

// How a WHERE clause starts: the line statement and the statistics views put the
// date first, the note statement puts "yx = 1" first.
enum class WhereKaiTou { RiQiXian, YouXiaoXian };
// The WHERE clause; empty with *error set when a relation is not one of the list.
QString SqlTiaoJian(const TTonJiTiaoJian &c, WhereKaiTou start, QString *error = nullptr);

// The conditions as readable text ("“日期范围”在“2012/9/1至2012/9/30”" …).
QString CaXunTiaoJian(const TTonJiTiaoJian &c);

// A date as SQL writes it ('2012-9-1', quoted) and as the readable text does.
QString SqlRiQi(const QDate &d);
QString WenBenRiQi(const QDate &d);

// Fills the condition record (one row, the fields of the print window's table; a
// field the table lacks is skipped). statusAlways: the reconciliation statements
// write the status fields ("不限") even while the status panel is hidden; the
// statistics views write a group only while its panel is shown. zonTiaoJian goes
// to ZonTiaoJian when the table has it.
void FillTiaoJianJiLu(MemTable &record, const TTonJiTiaoJian &c, bool statusAlways, const QString &zonTiaoJian);

}   // namespace TonJi

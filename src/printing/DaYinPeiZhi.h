#pragma once
// What the print windows hand to the engine, as data: the template types, the
// report print windows as rows of one table (caption, result column set, groups
// of condition fields, the result data set's name), the condition fields with
// their aliases, the field aliases built from a default column set, the blank-row
// rule, the settings key of the minimum line count and the program's report
// functions. No widgets: the windows read a row and call these.
#include "DefaultColInfos.h"
#include "MemTable.h"
#include "ReportFunctions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <span>

// Groups of condition fields ("统计条件").
enum TiaoJianZu : unsigned {
    tjRiQi = 1,          // date
    tjZuangTai = 2,      // account and audit status
    tjWangLai = 4,       // partner
    tjJinSouRen = 8,     // handler
    tjSangPin = 16,      // product
    tjZonTiaoJian = 32   // the whole condition as text (sales statistics)
};

struct TiaoJianZiDuan {
    const char *field;
    FieldType type;
    int size;
    const char *alias;
    TiaoJianZu group;
};

// One report print window.
struct BaoBiaoDaYinPeiZhi {
    const char *className;       // TFrmSonHuoMinXiDuiZangDaYin ...: the form's name
    const char *caption;         // "送货明细打印" ...
    TLbzdSetProcedure zbzdSet;   // result column set
    unsigned groups;             // TiaoJianZu flags
    const char *resultName;      // "主表", or "明细表" in the delivery detail window
    bool oddPartnerAliases = false;   // "往来单单位分类" / "往来单位含子类" (two overall windows)
};

// The nine report print windows. The statements, the views and the template types
// point at these rows.
namespace BaoBiaoDaYin {
extern const BaoBiaoDaYinPeiZhi SonHuoMinXiDuiZang;
extern const BaoBiaoDaYinPeiZhi SonHuoDanJuDuiZang;
extern const BaoBiaoDaYinPeiZhi XiaoSouMinXiAnRiQi;
extern const BaoBiaoDaYinPeiZhi XiaoSouMinXiAnKeHu;
extern const BaoBiaoDaYinPeiZhi XiaoSouMinXiAnJinSouRen;
extern const BaoBiaoDaYinPeiZhi XiaoSouMinXiAnSangPin;
extern const BaoBiaoDaYinPeiZhi XiaoSouZenTiAnRiQi;
extern const BaoBiaoDaYinPeiZhi XiaoSouZenTiAnKeHu;
extern const BaoBiaoDaYinPeiZhi XiaoSouZenTiAnJinSouRen;
}   // namespace BaoBiaoDaYin

std::span<const BaoBiaoDaYinPeiZhi *const> BaoBiaoDaYinBiao();
// The row of a print window by its class name; null for another name.
const BaoBiaoDaYinPeiZhi *BaoBiaoDaYinPeiZhiOf(const QString &className);

// The template types with their printout and the print window that serves them.
struct MuBanLeiXinInfo {
    const char *mblx;
    const char *printout;
    const BaoBiaoDaYinPeiZhi *printWindow;   // null: a document's own print window
};
std::span<const MuBanLeiXinInfo> MuBanLeiXinBiao();

// The condition fields of a window, in the order of the field table.
QList<TiaoJianZiDuan> TiaoJianZiDuanOf(const BaoBiaoDaYinPeiZhi &row);
// An empty condition record with those fields (the caller fills one row).
MemTable TiaoJianBiao(const BaoBiaoDaYinPeiZhi &row);

// "DbZdm=CxXsm" for every column the set does not always hide, in set order.
QStringList FieldAliases(const TCols_kv &cols);

// Numbers of the blank rows: lineCount+1 .. minRows, none when the lines fill it.
QList<int> KonHangXuHao(int lineCount, int minRows);
// Settings key of the minimum line count of one template.
QString MinNumKey(const QString &mblx, const QString &mbm);
inline constexpr int MinNumDefault = 10;
inline constexpr int MinNumLow = 1;
inline constexpr int MinNumHigh = 50;

// The program's functions under "栖桐函数": the two of every print window, and the
// two of a document with lines.
inline constexpr const char *HanShuLeiBie = "栖桐函数";
void ZhuCeJiChuHanShu(report::ReportFunctions &functions);
void ZhuCeMingXiHanShu(report::ReportFunctions &functions);
// The answer of the two functions of every window; nothing for other names.
std::optional<QVariant> JiChuHanShuZhi(const QString &name, const QVariantList &params);

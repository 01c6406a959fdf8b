/*
 * Registers with the main window's menu factories that build the three management windows and the
 * three add-record forms. For each of the three kinds, it also installs the log readers through
 * which the kind's record table and category table are read. The menu entries can only build their
 * windows after `RegisterJiBenZiLiaoMenu` has run.
 */
#include "JiBenZiLiaoChuangKou.h"

#include "JiBenZiLiaoXinXiBase.h"
#include "JiBenZiLiaoXinXiSql.h"
#include "ZuCuangKou.h"

namespace {

// A new record of the kind from anywhere (the graphic menu): the edit form in add
// mode, in the category "所有".
TFrmBase *newRecordForm(JbzlLei lei, QWidget *parent)
{
    auto *form = new TFrmJiBenZiLiaoXinXiBase(JbzlPeiZhi(lei), parent);
    form->DanJuXianShiFangShi = XianShiFangShi::TianJia;
    // The parent widget's address serves as the handle the form's change commands name as their
    // origin; 0 without a parent.
    form->CmdFormHwnd = parent ? reinterpret_cast<quintptr>(parent) : 0;
    // An empty category code with the path "所有\" files the new record under the root.
    form->CurentLbbh.clear();
    form->CurentLbPath = QStringLiteral("所有\\");
    return form;
}

}   // namespace

void RegisterJiBenZiLiaoMenu()
{
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::SangPinZiLiaoGuanLi,
                                     [](QWidget *p) -> TFrmBase * { return new TFrmSangPinZiLiaoGuanLi(p); });
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::KeHuZiLiaoGuanLi,
                                     [](QWidget *p) -> TFrmBase * { return new TFrmWangLaiDanWeiGuanLi(p); });
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::YuanGongZiLiaoGuanLi,
                                     [](QWidget *p) -> TFrmBase * { return new TFrmYuanGonZiLiaoGuanLi(p); });
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::XinZengKeHu,
                                     [](QWidget *p) { return newRecordForm(JbzlLei::WangLaiDanWei, p); });
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::XinZengSangPin,
                                     [](QWidget *p) { return newRecordForm(JbzlLei::SangPin, p); });
    TFrmZuCuangKou::setWindowFactory(CaiDanXiang::XinZengYuanGong,
                                     [](QWidget *p) { return newRecordForm(JbzlLei::YuanGon, p); });
    // records changed on other workstations reach the lists as this one's own changes
    for (JbzlLei lei : {JbzlLei::WangLaiDanWei, JbzlLei::YuanGon, JbzlLei::SangPin}) {
        // Each kind gets one reader for its record table (`ZlSt`) and one for its category table
        // (`FlSt`), six registrations in all.
        SetRiZhiFanYi(JbzlPeiZhi(lei).ZlSt(), JbzlXxSql::RiZhiDuFa(JbzlPeiZhi(lei)));
        SetRiZhiFanYi(JbzlPeiZhi(lei).FlSt(), JbzlXxSql::FenLeiRiZhiDuFa(JbzlPeiZhi(lei)));
    }
}

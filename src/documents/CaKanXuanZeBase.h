#pragma once
// The view-mode chooser "查看方式选择": restricts the note list to one customer
// (handler) by name, or to a category of them with or without the categories below.
#include "BaseForm.h"
#include "DanJuGuanLiSql.h"
#include "JiBenZiLiaoPeiZhi.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFrmCaKanXuanZeBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCaKanXuanZeBase(QWidget *parent = nullptr);

    JbzlLei GuaLiClass = JbzlLei::WangLaiDanWei;   // the chooser window of the names
    QString ZlFdName;                              // "dwmc" or "ygxm"
    QString FlTb;                                  // "wldwfl" or "ygfl"
    bool HadSelect = false;

    // The current choice in, the confirmed choice out.
    void SetXuanZe(const DjglSql::TCaKanFangShi &x);
    DjglSql::TCaKanFangShi XuanZe() const;

    void ChooseName();       // ">>" at "名称"
    void ChooseCategory();   // ">>" at "分类"
    void Confirm();          // "确定"

    QRadioButton *RbMinCen = nullptr;
    QRadioButton *RbFenLei = nullptr;
    QLineEdit *EdtMinCen = nullptr;
    QLineEdit *EdtLbPath = nullptr;
    QCheckBox *ChkZiFenLei = nullptr;
    QPushButton *BtnMinCen = nullptr;
    QPushButton *BtnFenLei = nullptr;

private:
    void enableByMode();
    QString m_lbbh;
    QString m_flQuan;
};

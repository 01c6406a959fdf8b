#pragma once
// "系统设置": the company details printed on documents, the decimals of quantities,
// prices and amounts, and the switches that remember new names, kept in xtsz.
#include "AppState.h"
#include "BaseForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TFrmXiTonSeZhi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmXiTonSeZhi(QWidget *parent = nullptr);

    // The controls from the settings in memory.
    void FillControls(const TXtszInfo &x);
    // What the controls say (texts trimmed).
    TXtszInfo Values() const;
    // "保存"
    bool SaveSettings();

    QTabWidget *Pgc = nullptr;
    QLineEdit *EdtGonSiMin = nullptr;
    QLineEdit *EdtLianXiRen = nullptr;
    QLineEdit *EdtDiZhi = nullptr;
    QLineEdit *EdtYouBian = nullptr;
    QLineEdit *EdtDianHua = nullptr;
    QLineEdit *EdtCuanZen = nullptr;
    QLineEdit *EdtYouJian = nullptr;
    QLineEdit *EdtWangZan = nullptr;
    QSpinBox *SpnSuLiang = nullptr;
    QSpinBox *SpnDanJia = nullptr;
    QSpinBox *SpnJinE = nullptr;
    QCheckBox *ChkSangPin = nullptr;
    QCheckBox *ChkDanWei = nullptr;
    QCheckBox *ChkYuanGon = nullptr;
    QPushButton *BtnBaoCun = nullptr;
    QPushButton *BtnQuXiao = nullptr;
};

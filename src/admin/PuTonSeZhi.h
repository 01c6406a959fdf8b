#pragma once
// "杂项设置": the real-time suggestion switch and the number of rows it shows, kept
// in the account set's settings file.
#include "BaseForm.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

class TFrmPuTonSeZhi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmPuTonSeZhi(QWidget *parent = nullptr);

    // "保存": the settings file and the settings in memory; no command.
    void SaveSettings();

    QCheckBox *ChkQiYon = nullptr;
    QSpinBox *SpnHangSu = nullptr;
    QPushButton *BtnBaoCun = nullptr;
    QPushButton *BtnQuXiao = nullptr;
};

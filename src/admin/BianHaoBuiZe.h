#pragma once
// "编号规则设置": the prefix and digit counts of one document kind's numbers, with a
// sample of the number the rule makes today.
#include "BaseForm.h"
#include "BianHaoYangLi.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmBianHaoBuiZe : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmBianHaoBuiZe(QWidget *parent = nullptr);

    QString RuleName = QStringLiteral("shdzbst");   // the rule's name in bhgz

    // Reads the rule into the controls; closes the dialog when the read fails.
    bool LoadRule();
    // "保存"
    bool SaveRule();
    // What the lists say now.
    TBianHaoWei Wei() const;
    void UpdateSample();

    QLabel *LblTou = nullptr;
    QLineEdit *EdtQianZui = nullptr;
    QComboBox *CbbNian = nullptr;
    QComboBox *CbbYue = nullptr;
    QComboBox *CbbRi = nullptr;
    QComboBox *CbbXuHao = nullptr;
    QLineEdit *EdtYangLi = nullptr;
    QPushButton *BtnBaoCun = nullptr;
    QPushButton *BtnQuXiao = nullptr;

protected:
    void FormShow() override;
};

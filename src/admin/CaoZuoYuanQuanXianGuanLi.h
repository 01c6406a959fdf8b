#pragma once
// "操作员权限设置": one operator's permission text as grouped check boxes.
#include "BaseForm.h"
#include "QuanXian.h"

#include <QMap>

class QCheckBox;
class QLabel;
class QPushButton;

class TFrmCaoZuoYuanQuanXianGuanLi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCaoZuoYuanQuanXianGuanLi(QWidget *parent = nullptr);

    QString CtrlMemberName;   // the operator being edited, set by the opener

    // Reads the operator and ticks the boxes; closes the dialog when it cannot.
    bool LoadPermissions();
    // "保存设置"
    bool SavePermissions();
    QCheckBox *box(Qx position) const { return m_boxes.value(position); }

    QLabel *LblTou = nullptr;
    QPushButton *BtnBaoCun = nullptr;
    QPushButton *BtnQuXiao = nullptr;

protected:
    void FormShow() override;

private:
    QMap<Qx, QCheckBox *> m_boxes;
};

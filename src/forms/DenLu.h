#pragma once
// The login window and changing one's own password.
#include "MemTable.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDm1;

class TFrmDenLu : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDenLu(TDm1 *dm, QWidget *parent = nullptr);

    bool CanLogin = false;

    QComboBox *cbb1;      // operator name, typed or chosen
    QLineEdit *edt2;      // password
    QPushButton *btn1;    // 确定
    QPushButton *btn2;    // 取消

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btn1Click();

    TDm1 *m_dm;
    MemTable ClientDataSet1;
    bool m_shown = false;
};

// "修改当前用户密码": asks for the old password and the new one twice, then stores
// its digest. True when the password was changed.
bool XiuGaiDangQianYongHuMiMa(TDm1 &dm);

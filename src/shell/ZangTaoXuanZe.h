#pragma once
// The account-set chooser shown at every start: the list of account sets in main.mdb,
// with entering, creating, deleting and the management password. Folders under the
// data folder that no account set names are removed whenever the list is filled.
#include "LieBiaoBase.h"
#include "MemTable.h"

class QPushButton;
class QTimer;
class TKvDbGrid;

class TFrmZangTaoXuanZe : public TFrmLieBiaoBase {
    Q_OBJECT
public:
    explicit TFrmZangTaoXuanZe(QWidget *parent = nullptr);
    ~TFrmZangTaoXuanZe() override;

    // Settings name, settings and column files, provider names, button visibility.
    void ChuShiZhi() override;
    // Reads the list, sweeps orphan folders and moves to the last account set entered.
    bool FillDbGrd1();
    // 1128 (networked edition): another workstation added an account set; the list
    // is read again and the account set chosen here stays chosen.
    void ExecuteCmd(const TCommandInfo &cmd) override;
    TKvDbGrid *DbGrd1;
    MemTable Cds1;
    QPushButton *btn1;   // 进入当前账套
    QPushButton *btn2;   // 建立新的账套
    QPushButton *btn3;   // 删除所选账套
    QPushButton *btn4;   // 修改管理密码
    QPushButton *btn5;   // 关闭
    QPushButton *Button1;   // hidden: refills the list
    QTimer *tmr1;           // closes the chooser when the list cannot be read
    bool HadSelect = false;
    QString Cds1DspName;
    QString CdsZtCaoZuoDspName;

protected:
    void FormShow() override;

private:
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();
    void showList();
    void centreOnScreen();
    // The row of the grid, -1 when the list is empty.
    int currentRow() const;
};

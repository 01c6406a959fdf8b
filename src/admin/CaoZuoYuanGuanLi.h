#pragma once
// "操作员管理": the operators of the account set (employees who may log in), adding
// them from the employee list, removing them, their passwords and the permission
// editor. Every write passes the data service's gate with "操作员管理" again, so an
// operator who lost the permission while the dialog was open is refused there.
#include "BaseForm.h"
#include "CaoZuoYuanSql.h"
#include "KvClasses.h"

#include <functional>

struct CaoZuoYuanHang {
    QString id, ygxm, qx, dbyh;
};
// The networked edition's step on an operator and their database user: reads the
// employee's row and user with "操作员管理" (readSql: CaoZuoYuanSql::YuanGong or
// YongHu), builds the step from it and runs it through TDm1::dmCaoZuoYuanYongHu.
// False with the reason in reStr ("操作员不存在！" when the row is gone).
bool YongHuBuZhouZhiXing(const QString &readSql,
                         const std::function<CaoZuoYuanSql::YongHuBuZhou(const CaoZuoYuanHang &)> &build,
                         const QStringList &syncSqls, const TCommandInfo &cmd, QString &reStr);

class QListWidget;
class QPushButton;

class TFrmCaoZuoYuanGuanLi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCaoZuoYuanGuanLi(QWidget *parent = nullptr);

    // Reads the operators into the list; a failed read closes the dialog.
    bool LoadOperators();
    QStringList Operators() const;
    QString SelectedOperator() const;
    void SelectOperator(const QString &name);

    // The buttons' work.
    void AddOperator();
    void RemoveOperator();
    void EditPermissions();
    void ChangePassword();

    void ExecuteCmd(const TCommandInfo &cmd) override;

    QListWidget *LstCaoZuoYuan = nullptr;
    QPushButton *BtnTianJia = nullptr;
    QPushButton *BtnSanCu = nullptr;
    QPushButton *BtnQuanXian = nullptr;
    QPushButton *BtnMiMa = nullptr;
    QPushButton *BtnTuiChu = nullptr;

protected:
    void FormShow() override;

private:
    bool changeOwnPassword();
    bool changeOtherPassword(const QString &name);
    int rowOf(const QString &name) const;
};

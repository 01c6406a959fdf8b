#pragma once
// The batch settlement dialog "批量结账": which notes to settle, by document numbers
// or by customer, handler and a business-date range. The management window builds
// the statement from the confirmed choice (DjglSql::JieZangSql) and runs it.
#include "BaseForm.h"
#include "DanJuGuanLiSql.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFrmPiLiangJieZang : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmPiLiangJieZang(QWidget *parent = nullptr);

    bool SelOk = false;
    DjglSql::TJieZang JieZang() const;

    // The first and last day of a shortcut ("今天" … "去年") seen from a day; weeks
    // run from Sunday to Saturday.
    static std::pair<QDate, QDate> RiQiFanWei(const QString &shortcut, const QDate &today);

    void Confirm();   // "按条件结账"

    QRadioButton *rb1 = nullptr;
    QLineEdit *EdtDanJuBianHao = nullptr;
    QRadioButton *rb2 = nullptr;
    QCheckBox *chkKeHu = nullptr;
    QLineEdit *EdtKeHuMin = nullptr;
    QPushButton *BtnKeHu = nullptr;
    QCheckBox *chkJinSouRen = nullptr;
    QLineEdit *EdtJinSouRen = nullptr;
    QPushButton *BtnJinSouRen = nullptr;
    QComboBox *cbb3 = nullptr;
    QDateEdit *dtpQ = nullptr;
    QDateEdit *dtpZ = nullptr;

protected:
    void FormShow() override;

private:
    void applyShortcut();
    void enableParts();
    void focusByMode();
    void choose(bool keHu);
};

#pragma once
// The category chooser "分类选择": picks one category of partners, employees or
// products, and adds categories on the way when the caller allows it.
#include "BaseForm.h"
#include "QuanXian.h"

#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmFenLeiXuanZe : public TFrmBase {
    Q_OBJECT
public:
    explicit TfrmFenLeiXuanZe(QWidget *parent = nullptr);

    QString FlTb;             // "wldwfl", "ygfl" or "spfl"
    QString SelectedFenLei;   // code to preselect
    Qx FlTjQx = Qx(0);        // category add; 0 hides the add buttons
    bool HadSelected = false;
    QString ChildFenLeiJi;   // quoted codes of the chosen category and those below

    // After a choice: the chosen node's path (names from the root joined by "\") and code.
    QString SelectedPath() const;
    QString SelectedCode() const;

    QTreeWidget *Tv1 = nullptr;
    QLabel *LblJinDu = nullptr;   // progress of the load
    QLabel *LblBiaoTi = nullptr;   // the header: the dialog's caption once the tree is read
    QPushButton *BtnTongJi = nullptr;
    QPushButton *BtnXiaJi = nullptr;

    void Choose();
    void AddCategory(bool sibling);

protected:
    void FormShow() override;

private:
    void load();
    bool m_loaded = false;
};

// A category chosen as a condition ("by category"): its code, the quoted codes of it
// and those below (an "in" list), its path. The root "(所有)" is no condition: it is
// refused with its message, as is closing the chooser, with nothing.
struct TTiaoJianFenLei {
    QString code;
    QString list;
    QString path;
};
std::optional<TTiaoJianFenLei> XuanZeTiaoJianFenLei(const QString &flTb, const QString &current, QWidget *parent);

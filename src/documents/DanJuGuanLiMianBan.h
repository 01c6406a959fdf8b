#pragma once
// The left panel of the document management window: the customer and handler groups
// with their view-mode chooser, the audit and settlement states, and the tree of
// business dates with its search-result node. It reads itself into the panel of the
// list's condition (DjglSql::TMianBan) and says when that changed.
#include "DanJuGuanLiSql.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFraDanJuMianBan : public QWidget {
    Q_OBJECT
public:
    TFraDanJuMianBan(const TDanJuGuanLiPeiZhi &row, QWidget *parent = nullptr);

    // The panel as the condition reads it (the date node included).
    DjglSql::TMianBan Read() const;
    // Rebuilds the date tree from the notes' newest and oldest dates (invalid: no
    // notes), the root current.
    void FillTree(const QDate &maxVar, const QDate &minVar);
    // The root ("(所有日期)") current, without a change.
    void SelectRoot();
    // A year node for a note's date the tree does not reach yet.
    void EnsureYear(const QDate &date);
    // The search-result node: shown and current, or taken away (the root current
    // when it was).
    void ShowSearchNode();
    void DropSearchNode();
    bool SearchShown() const;
    // Puts a view-mode choice into the customer (handler) group, as the chooser's
    // "确定" does; none unticks the group.
    void SetCaKanFangShi(bool keHu, const std::optional<DjglSql::TCaKanFangShi> &x);

    // Controls, by what the user sees.
    QTreeWidget *Tv1 = nullptr;
    QCheckBox *ChkKeHu = nullptr;
    QRadioButton *RbKeHuMc = nullptr;
    QRadioButton *RbKeHuFl = nullptr;
    QLineEdit *EdtKeHu = nullptr;
    QCheckBox *ChkKeHuZfl = nullptr;
    QPushButton *BtnKeHu = nullptr;
    QCheckBox *ChkJsr = nullptr;
    QRadioButton *RbJsrMc = nullptr;
    QRadioButton *RbJsrFl = nullptr;
    QLineEdit *EdtJsr = nullptr;
    QCheckBox *ChkJsrZfl = nullptr;
    QPushButton *BtnJsr = nullptr;
    QCheckBox *ChkShenHe = nullptr;
    QRadioButton *RbYiShenHe = nullptr;
    QRadioButton *RbWeiShenHe = nullptr;
    QCheckBox *ChkZhangKuan = nullptr;
    QRadioButton *RbYiJieQing = nullptr;
    QRadioButton *RbWeiJieQing = nullptr;

    static constexpr int kMinLeft = 186;

signals:
    // The user changed the condition (a group, a state, a date node).
    void changed();

private:
    const TDanJuGuanLiPeiZhi &Pz;
    QWidget *buildGroup(bool keHu);
    void enableGroups();
    void addYearNode(int year, int at);
    void groupTicked(bool keHu, bool on);
    bool chooseView(bool keHu);
    void showView(bool keHu, const DjglSql::TCaKanFangShi &x);

    DjglSql::TCaKanFangShi m_keHu;
    DjglSql::TCaKanFangShi m_jsr;
    bool m_selecting = false;   // changes of the tree made by the panel itself
};

#pragma once
// The condition panel of the statements and the statistics views, control for
// control the same in both: business dates with their shortcuts, settlement and
// audit state, the customer, handler and product groups with relations, pickers
// and categories, and "生成报表". It reads itself into a TTonJiTiaoJian; the
// windows do the rest.
#include "TonJiRiQi.h"
#include "TonJiTiaoJian.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFraTonJiTiaoJian : public QWidget {
    Q_OBJECT
public:
    explicit TFraTonJiTiaoJian(QWidget *parent = nullptr);

    // The shortcut list and snapping of a view; applies its first entry.
    void SetRiQiLei(TonJi::RiQiLei lei, const QString &firstEntry, bool snapOnChange);
    // Hides panels (TiaoJianZu flags); their check boxes stay cleared.
    void YinCangMianBan(unsigned panels);
    unsigned yinCang() const { return m_hidden; }
    // Applies the shortcut shown in the list.
    void ApplyKuaiJie();
    // Trims every text box, then reads the conditions.
    TTonJiTiaoJian DuQu();
    // Sets the enabled state of the three groups from their check boxes and radios.
    void SheZhiKeYon();

    struct MinChenZu {
        QGroupBox *box = nullptr;
        QCheckBox *chk = nullptr;
        QRadioButton *rbMin = nullptr;
        QRadioButton *rbFl = nullptr;
        QComboBox *gx = nullptr;
        QLineEdit *min = nullptr;
        QPushButton *btnMin = nullptr;
        QComboBox *flGx = nullptr;   // fixed at "等于", never enabled
        QLineEdit *fl = nullptr;     // category path, read-only
        QPushButton *btnFl = nullptr;
        QCheckBox *hanZi = nullptr;
        QString code;   // hidden: the chosen category's number
        QString list;   // hidden: the numbers of its subtree
    };

    QComboBox *cbb3 = nullptr;
    QDateEdit *dtpQ = nullptr;
    QDateEdit *dtpZ = nullptr;
    QGroupBox *BoxZuangTai = nullptr;
    QCheckBox *ChkZangKuan = nullptr;
    QComboBox *CbbZangKuan = nullptr;
    QCheckBox *ChkSenHe = nullptr;
    QComboBox *CbbSenHe = nullptr;
    MinChenZu WangLai;
    MinChenZu JinSouRen;
    MinChenZu SangPin;   // rbMin = "商品"; min/gx unused, see below
    QCheckBox *ChkPinMin = nullptr;
    QComboBox *CbbPinMinGx = nullptr;
    QLineEdit *EdtPinMin = nullptr;
    QCheckBox *ChkXinHao = nullptr;
    QComboBox *CbbXinHaoGx = nullptr;
    QLineEdit *EdtXinHao = nullptr;
    QPushButton *BtnShenCheng = nullptr;

    // The pickers, as the buttons run them.
    void XuanZeMinChen(MinChenZu &g);
    void XuanZeFenLei(MinChenZu &g);

signals:
    void shenCheng();

private:
    QGroupBox *minChenZu(MinChenZu &g, const QString &title, const QString &nameRadio, const QString &catRadio);
    QGroupBox *sangPinZu();
    void qiRiLiKai();
    void zhiRiLiKai();

    TonJi::RiQiLei m_lei = TonJi::RiQiLei::Ri;
    bool m_snapOnChange = false;
    bool m_snapping = false;
    unsigned m_hidden = 0;
};

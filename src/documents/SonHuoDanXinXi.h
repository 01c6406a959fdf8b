#pragma once
// The delivery note entry window "送货单信息": header fields, the receiver and
// logistics groups, the line grid with its amount arithmetic and automatic price,
// the pickers of customer, carrier, handler and product, the checks before saving
// and the note's statements. The base supplies modes, buttons and flows.
#include "Currency.h"
#include "DanJuXinXiBase.h"
#include "SonHuoDanSql.h"

#include <QSet>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QMenu;
class QToolButton;

class TFrmSonHuoDanXinXi : public TFrmDanJuXinXiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanXinXi(QWidget *parent = nullptr);
    ~TFrmSonHuoDanXinXi() override;

    void ChuShiUi() override;
    bool FillCtrls() override;
    bool BeforeSaveCheck() override;
    void SetSaveSql(QStringList &sqls) override;
    void SetSelfReadOnly() override;
    void DelSelfText() override;
    bool GetGrpSangPinNeedTiShi(QString &text, int &left, int &width, int &top) override;
    bool GetGrpWangLaiDanWeiNeedTiShi(QString &text, int &left, int &width, int &top) override;

    // Recomputes every line's amount and the totals.
    void JiSuanJinE();
    // The automatic unit price of a grid row by the price chooser.
    Currency GetLastJiaGe(int Row);
    // Takes the product highlighted in the drop-down into the current row.
    void SangPinZiDonSangPin();

    // The pickers.
    void XuanZeSangPin();        // product chooser for the current row
    void XuanZeCanKaoDanJia();   // reference price for the current row
    void XuanZeKeHu();           // ">>" at 客户名称
    void XuanZeCenYunDanWei();   // ">>" at 承运单位
    void XuanZeJinSouRen();      // ">>" at 经手人
    // Grid rows.
    void ZhuiJiaYiHang();        // "+" / "追加一行"
    void JianShaoYiHang();       // "-"
    void SanChuDangQianHang();   // "删除当前行"
    void LieSeZhi();             // ">" column settings

    // Column of the grid with this title, -1 if absent.
    int colOf(const QString &title) const;
    // The text of a cell as the user sees it (the open editor's text on the current cell).
    QString cellText(int col, int row) const;

    QLineEdit *EdtDjbh, *EdtJinSouRen, *EdtWangLaiDanWei, *EdtDinDanHao;
    QLineEdit *EdtDuiFangDiZhi, *EdtDuiFangLianXiRen, *EdtDuiFangDianHua;
    QLineEdit *EdtCenYunDanWei, *EdtCenYunRen, *EdtCenYunDianHua, *EdtYunDanHao, *EdtYuSuFeiYon;
    QLineEdit *EdtFaPiaoHaoMa, *EdtBeiZu, *EdtDanJuJinE, *EdtYouHuiJinE, *EdtYinSouJinE, *EdtYiSouJinE;
    QDateEdit *dtpYeWuRiQi;
    QCheckBox *ChkWuLiuXinXi, *chkWangLaiDanWei;
    QGroupBox *GrpKeHu, *GrpWuLiu;
    QComboBox *CbbZiDonDanJia;
    TMyStringGrid2 *StrGrd1;
    QToolButton *btn5, *btn6, *btn7, *btn8, *btn9, *btn10;
    QMenu *GridMenu;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormClose() override;

private:
    void buildUi();
    void FilterOwnControls(QWidget *root);
    bool gridKey(QKeyEvent *key, QWidget *target);
    bool partnerEditKey(QKeyEvent *key, QLineEdit *edit);
    void takePartner(QLineEdit *edit);
    void applyGroups();
    void cellSelected(int row, int col);
    void copyProduct(const MemTable &t, int row, const TCols_kv &cols);
    void writeAutoPrice(int row);
    void moveToColumn(int col);
    void closeCellEditor();
    void updateTotals();
    // Why the note's figures cannot be stored (a line or a total outside the money range).
    QString FanWeiJuJue() const;
    ShdSql::TShdZhuBiao header() const;
    ShdSql::TShdMingXi lines() const;
    QString money(const QVariant &v) const;
    bool m_settingColumns = false;
    // Lines whose cells the user (or a choice the user made) changed since the note
    // was loaded: only these are computed again. A stored note whose amounts differ
    // from price × quantity (the decimals changed since) keeps them until touched.
    QSet<int> m_touched;
    bool m_computing = false;
    int m_partnerFor = 0;   // 1 customer, 2 carrier: whom the partner drop-down serves
};

// Opens the entry window as every opener does: a dialog or a tab as "IsShowModal"
// of the row's entry settings section says (a dialog when absent), in the given mode,
// for the note lsh (view and edit), with the opener's handle for its change commands.
void OpenSonHuoDanXinXi(XianShiFangShi mode, const QString &lsh, quintptr opener, QWidget *parent = nullptr);
// "新增送货单": the permission "送货单添加", then a new note.
void XinZenSonHuoDan(QWidget *parent = nullptr);
// Registers the new-note window for the menus (before the main window is built).
void RegisterSonHuoDanMenu();

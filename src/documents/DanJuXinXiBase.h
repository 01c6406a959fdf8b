#pragma once
// The base of every document entry window: one document (a header and its lines)
// for viewing, adding or editing. It owns what does not depend on the kind of
// document: the captions of the modes, the button bar with its save, audit and print
// flows, the existence checks that create missing handlers, partners and products
// when the settings ask for it, the two suggestion drop-downs with their keyboard
// rules, and the settings kept between openings. Tables, permissions, column sets,
// template type and settings names come from the kind's configuration row.
#include "BaseForm.h"
#include "DanJuGuanLiPeiZhi.h"
#include "DanJuXinXiSql.h"
#include "DefaultColInfos.h"
#include "QuanXian.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class TFraShiShiTiShiBase;
class TMyStringGrid2;

using DjXxSql::TWldwInfo;

class TFrmDanJuXinXiBase : public TFrmBase {
    Q_OBJECT
public:
    TFrmDanJuXinXiBase(const TDanJuGuanLiPeiZhi &row, QWidget *parent = nullptr);
    ~TFrmDanJuXinXiBase() override;

    const TDanJuGuanLiPeiZhi &Pz;
    using enum XianShiFangShi;
    XianShiFangShi DanJuXianShiFangShi = TianJia;
    QString fLSH;
    // The version of the note's row when it was loaded for editing (TDm1::BanBenSql);
    // the save is refused when another workstation changed the note since.
    qint64 fBanBen = 0;
    quintptr CmdFormHwnd = 0;
    QLineEdit *fDjBhEdt = nullptr;
    TCols_kv Zbzd;
    TCols_kv Cbzd;
    TFraShiShiTiShiBase *WldwSsTs;
    TFraShiShiTiShiBase *SpSsTs;

    // The settings name and folders, from the row.
    void ChuShiZhi() override;
    // The document's own parts.
    virtual bool FillCtrls() = 0;
    virtual bool BeforeSaveCheck() = 0;
    virtual void SetSaveSql(QStringList &sqls) = 0;
    virtual void ChuShiUi();
    virtual void SetSelfReadOnly();
    virtual void DelSelfText();
    virtual bool GetGrpSangPinNeedTiShi(QString &text, int &left, int &width, int &top) = 0;
    virtual bool GetGrpWangLaiDanWeiNeedTiShi(QString &text, int &left, int &width, int &top) = 0;

    bool SaveToDb();
    bool DanJuSenHe(QString &ErStr);
    // cancelled: set when the user cancelled the template chooser (nothing failed)
    bool DanJuDaYin(bool *cancelled = nullptr);
    bool JianCaJinSouRen(QLineEdit *EdtJinSouRen, QLineEdit *EdtJinSouRenId = nullptr);
    bool JianCaWangLaiDanWei(TWldwInfo &Wldw, const QString &LeiXin);
    bool JianCaSangPin(TMyStringGrid2 *grid);
    void SetVisibleTrue(TFraShiShiTiShiBase *Grpt);
    void CuLiStrGrdSangPinShiShiTiShi();
    void CuLiStrGrdWangLaiDanWeiShiShiTiShi();

    // The button bar.
    void btn1Click();   // 保存
    void btn2Click();   // 取消
    void btn3Click();   // 保存/审核
    void btn4Click();   // 保存/审核/打印 (打印 in view mode)

    QLabel *lbl1;
    QWidget *pnl3;   // the body the concrete window fills
    QPushButton *btn1, *btn2, *btn3, *btn4;
    QRadioButton *RBtnBqck, *RBtnDhkck;
    QCheckBox *chkAfterSaveAdd;
    bool loaded() const { return m_loaded; }

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent *event) override;
    // Suggestions run after the keystroke has reached the control.
    void PostSangPinTiShi();
    void PostWangLaiDanWeiTiShi();
    // Up and Down move in a visible drop-down; true when the key was taken.
    bool DropDownKey(QKeyEvent *event);
    bool suggestionsOn() const;

private:
    void Timer1Timer();
    void AfterSave();
    bool loadNewNumber();
    QString permissionRefusal(Qx index) const;
    void writeIsShowModal();

    QTimer *Timer1;
    QString m_baseCaption;
    bool m_loaded = false;
    bool m_shown = false;
    bool m_spPosted = false;
    bool m_wldwPosted = false;
};

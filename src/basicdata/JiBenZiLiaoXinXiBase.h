#pragma once
// The edit form of one basic-data record: view, add, copy-add and change. One class serves the three kinds; the fields
// come from the kind's field table, the tables and permissions from its configuration row.
#include "BaseForm.h"
#include "JiBenZiLiaoPeiZhi.h"
#include "JiBenZiLiaoXinXiSql.h"
#include "XianShiFangShi.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmJiBenZiLiaoXinXiBase : public TFrmBase {
    Q_OBJECT
public:
    TFrmJiBenZiLiaoXinXiBase(const TJiBenZiLiaoPeiZhi &row, QWidget *parent = nullptr);

    const TJiBenZiLiaoPeiZhi &Pz;
    using enum XianShiFangShi;
    // No mode until the opener gives one: a form opened without it says so.
    XianShiFangShi DanJuXianShiFangShi{};
    QString IDValue;
    quintptr CmdFormHwnd = 0;
    QString CurentLbbh;
    QString CurentLbPath;
    bool HadSave = false;

    void ChuShiZhi() override;
    bool FillCtrls();
    bool SaveToDb();
    void ChooseCategory();

    // The control of a field, by its caption.
    QWidget *Control(const QString &caption) const;
    QLabel *LblBiaoTi = nullptr;        // the header: the form's caption once loaded
    QLineEdit *EdtLeiBie = nullptr;     // "类别": the category path
    QPushButton *BtnFenLei = nullptr;   // ">>": the category chooser
    QPushButton *BtnBaoCun = nullptr;   // "保存"
    QCheckBox *ChkJiXu = nullptr;       // "保存后不关闭继续添加新记录"
    QString Lbbh() const { return m_lbbh; }

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool BeforeSaveCheck();
    QStringList values() const;
    void setValue(int field, const QString &text);
    void clearControls();

    QList<QWidget *> m_controls;   // one per field of the kind
    QString m_lbbh;
    bool m_loaded = false;
};

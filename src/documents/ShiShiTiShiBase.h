#pragma once
// The real-time suggestion drop-down: while the user types a partner or product
// name, a small list under the field shows the records whose name, help code (or
// model) contain the text. The frame does the finding and showing; the two kinds
// (partners, products) are rows of a configuration table; the entry window decides
// when and where the frame shows and what Enter takes from it.
#include "DefaultColInfos.h"
#include "MemTable.h"

#include <QFrame>
#include <QPointer>

class QGroupBox;
class QPushButton;
class TKvDbGrid;
class TZiLiaoSouSuo;

enum class SsTsLei { WangLaiDanWei, SangPin };

struct TShiShiTiShiPeiZhi {
    SsTsLei Lei;
    const char *Stm;              // table searched
    TLbzdSetProcedure LbzdPro;    // the list's default columns
    TZiLiaoSouSuo &(*SouSuo)();   // the in-memory search over Stm
};
const TShiShiTiShiPeiZhi &SsTsPeiZhi(SsTsLei lei);

class TFraShiShiTiShiBase : public QFrame {
    Q_OBJECT
public:
    TFraShiShiTiShiBase(SsTsLei lei, QWidget *parent);
    ~TFraShiShiTiShiBase() override;

    QString sName;   // settings name given by the host
    TCols_kv Lbzd;
    QString Stm;
    QString fConfigPath;

    // Configuration from the kind's row.
    void ChuShiHua();
    // Column set from its defaults and the column file, and the grid's columns.
    bool SetUi();
    // Finds and shows the records for the typed text. "实时提示失败！" and false when
    // the records could not be read; the rows shown before stay.
    bool ShiShiTiShi(const QString &Str1);
    // Reads the kind's names into its search now, so that the first keystroke finds
    // them loaded (once per account set; later calls cost nothing).
    void YuJiaZai();
    void Next();
    void prior();
    void setOwnered(QWidget *control) { Fownered = control; }
    QWidget *ownered() const { return Fownered; }
    bool IsFocused() const;

    // The rows found and the highlighted one (-1 without rows).
    const MemTable &Cds1() const;
    int currentRow() const;
    QString fieldOfCurrent(const QString &field) const;
    TKvDbGrid *grid() const { return DbGrd1; }
    // ">>": the list's column settings.
    void ColumnSettings();

signals:
    // A row was double-clicked: the host takes it as if Enter had been pressed.
    void rowChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void saveColumns();
    void focusMoved(QWidget *now);
    // The focus stays in the edit box while the list comes up and its current row
    // moves, so a screen reader is told: the frame's description says how many rows
    // there are and which one is current, and the table reports the row selected.
    void announce();

    const TShiShiTiShiPeiZhi &Pz;
    QGroupBox *Grp1;
    QPushButton *Btn1;
    QPushButton *btn13;
    TKvDbGrid *DbGrd1;
    QPointer<QWidget> Fownered;
    MemTable m_shape;   // the columns of the list, without rows
    bool m_configured = false;
};

#pragma once
// The reference price dialog "参考价格": for one line it shows the product's preset
// sale price, the last sale price to anybody and the last sale price to the current
// customer, and lets the user take one of them.
#include "Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

struct TSpInfo {
    QString Spmc;
    QString Xhgg;
    QString Dw;
};

class TFrmCanKaoDanJia : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCanKaoDanJia(QWidget *parent = nullptr);

    struct DanJiaInfo {
        QLineEdit *DanJiaEdt = nullptr;
        QRadioButton *DanJiaRBtn = nullptr;
    };
    DanJiaInfo DanJiaS[3];
    QString Wldw;    // in: the customer
    TSpInfo Spzl;    // in; the unit is taken from the product when it is recorded
    QString sName;   // in: the calling window's settings name
    bool HadSelect = false;
    Currency SelDanJia;

    QLineEdit *EdtSangPin;
    QLineEdit *EdtDanWei;
    QLabel *PnlBusy;

    // The queries (run right after the dialog is on screen). False when one failed:
    // the dialog has then closed without a choice.
    bool QuDanJia();
    bool loaded() const { return m_loaded; }
    void onOk();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void select(int index);
    void showSangPin();
    bool m_started = false;
    bool m_loaded = false;
};

#pragma once
// "图形菜单": the home screen, the first child window of the main frame and never
// closed. A banner, five section buttons on the left and one page per section with
// big buttons laid out as a flow chart; each button opens what its main-menu item
// opens, through the same permission checks, or a new record or note directly.
#include "BaseForm.h"
#include "TuXinCanDanPeiZhi.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TFrmZuCuangKou;

class TFrmTuXinCanDan : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmTuXinCanDan(TFrmZuCuangKou *frame, QWidget *parent = nullptr);

    // Makes the page current and lights its section button.
    void ActivePage(int page);
    int currentPage() const;
    // The button of a page by its caption (big or side-panel button).
    QAbstractButton *button(int page, const QString &caption) const;
    // Runs a button's action as its click does.
    void run(const TTuXinAnNiu &row);

    QWidget *pnl1 = nullptr;          // banner
    QLabel *Label1 = nullptr;         // "V" + version
    QPushButton *pnlM[5] = {};        // section buttons
    QTabWidget *pgc1 = nullptr;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildBanner();
    QWidget *buildPage(int page);
    void CreateDanJuXinXi(const TTuXinAnNiu &row);
    void CreateZiLiaoXinXi(const TTuXinAnNiu &row);
    bool allowed(Qx permission) const;

    TFrmZuCuangKou *m_frame;
    QList<QPair<const TTuXinAnNiu *, QAbstractButton *>> m_buttons;
};

#pragma once
// The program's frame: child windows as tabs, the main menu, the status bar, the busy
// panel, and the start-up sequence from account-set choice through login to work.
#include "BaseForm.h"
#include "CaiDanXiang.h"
#include "CmdReceiver.h"
#include "QuanXian.h"

#include <QMainWindow>
#include <QMap>
#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;
class TMyPageControl;
class TFrmTuXinCanDan;

class TFrmZuCuangKou : public QMainWindow, public TFrmHost, public TCmdReceiver {
    Q_OBJECT
public:
    explicit TFrmZuCuangKou(QWidget *parent = nullptr);
    ~TFrmZuCuangKou() override;

    // A menu item: where it sits, what it needs, what it does.
    struct MenuEntry {
        enum Kind { Tab, Modal, Command };
        QString menu;
        QString item;        // "相关设置/系统设置" for a sub-menu
        CaiDanXiang id = CaiDanXiang::Wu;   // the window it opens (Tab and Modal)
        Qx permission = Qx::WuXu;   // WuXu: nothing to test
        Kind kind = Command;
        std::function<TFrmBase *(QWidget *)> create;   // Tab and Modal
        std::function<void()> run;                     // Command
        QAction *action = nullptr;
    };

    // Windows of libraries above the shell, by id: the program registers them before
    // the main window builds its menu; an item without one stays disabled.
    using WindowFactory = std::function<TFrmBase *(QWidget *)>;
    // section: the settings section of a window that opens as a dialog or a tab as
    // its user chose ("IsShowModal", OpenDialogOrTab); the window's own row names it.
    static void setWindowFactory(CaiDanXiang id, WindowFactory create, const QString &section = QString());
    static WindowFactory windowFactory(CaiDanXiang id);
    static QString windowSection(CaiDanXiang id);

    // The start-up sequence (normally run by the 1 ms timer after the first show).
    void RunStartUp();
    bool GetXtSz();
    // The busy panel with its text, over the child area.
    void showBusy(const QString &text);
    void SetState();
    // Runs a menu entry as the user's click would; entries whose window is not
    // available are disabled in the menu.
    void openMenuEntry(const MenuEntry &entry);
    const MenuEntry *menuEntry(CaiDanXiang id) const;
    // The entry the user reads as item under menu.
    const MenuEntry *menuEntry(const QString &menu, const QString &item) const;
    // Opens a window as a tab when the operator holds the permission.
    TFrmBase *OpenChild(const std::function<TFrmBase *(QWidget *)> &create, Qx permission);
    // Runs a new window as a dialog owned by owner and frees it afterwards.
    static void ExecModalForm(const WindowFactory &create, QWidget *owner);
    // Opens a new window as its user chose: a tab of the main window when "IsShowModal"
    // of its settings section says no, otherwise (and without a main window) a dialog.
    static void OpenDialogOrTab(const WindowFactory &create, const QString &section, QWidget *owner);
    void ClearAllData();
    // 1142: the operator has logged in on another workstation. Says so and asks for a
    // login again; the windows stay as they are, and cancelling ends the program.
    void YiZaiQiTaWeiZhiDenLu();
    // The graphic menu, the first tab: made once (by the start-up), never closed.
    TFrmTuXinCanDan *OpenTuXinCanDan();
    TFrmTuXinCanDan *tuXinCanDan() const { return m_tuXin; }
    void closeChild();

    // The steps of the start-up that show windows; replaceable for the graphic menu
    // and chooser issues and for tests.
    std::function<bool(QWidget *)> chooseZangTao;   // true when an account set was entered
    std::function<bool(QWidget *)> login;           // true when the operator logged in
    // Whether the first show starts the start-up sequence (tests of the frame alone turn it off).
    bool autoStart = true;

    // TFrmHost
    void tsAdd(const QString &vName, const QString &tsCaption) override;
    void TsActive(const QString &name) override;
    void TsFree(const QString &tsName) override;
    QSize childAreaSize() const override;

    TMyPageControl *Pgc1;
    QLabel *stat1[3];
    QLabel *pnl1;
    QMdiArea *mdi;
    QList<MenuEntry> menuEntries() const { return m_entries; }
    QList<TFrmBase *> childForms() const;

    // 1129, the server gone: said once, then the login again; the open windows keep
    // what they hold and work on after it. No new login ends the program.
    void ExecuteCmd(const TCommandInfo &cmd) override;
    static inline const QString LianJieDuanKaiText = QStringLiteral("到服务器的连接被断开！");

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void addEntry(MenuEntry entry);
    void endProgram();
    void Pgc1BtnClick(QToolButton *button);
    void Pgc1Change(int index);
    void showModal(const MenuEntry &entry);

    QList<MenuEntry> m_entries;
    bool m_started = false;
    bool m_closed = false;
    bool m_relogin = false;
    TFrmTuXinCanDan *m_tuXin = nullptr;
};

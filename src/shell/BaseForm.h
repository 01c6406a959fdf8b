#pragma once
// The base of every working window: a settings name under which it remembers its
// size, a tab in the main window while it is a child window, and the entry point
// through which the data service hands it change commands.
#include "CmdReceiver.h"

#include <QDialog>
#include <QString>

class TFrmBase;

// What a child window needs of the main frame: its tab strip.
class TFrmHost {
public:
    virtual ~TFrmHost() = default;
    virtual void tsAdd(const QString &tsName, const QString &caption) = 0;
    virtual void TsActive(const QString &tsName) = 0;
    virtual void TsFree(const QString &tsName) = 0;
    // Client size of the main frame's child area.
    virtual QSize childAreaSize() const = 0;
};

class TFrmBase : public QDialog, public TCmdReceiver {
    Q_OBJECT
public:
    explicit TFrmBase(QWidget *parent = nullptr);
    ~TFrmBase() override;

    QString sName;          // settings section and stem of the column files
    QString TabSheetName;   // "_" + sName + a number unique to this window
    bool fIsShowModal = false;
    QString fIniFile;       // empty: the window remembers nothing
    QString fConfigPath;    // folder of the column files

    // Initialisation after creation, before the window is shown.
    virtual void ChuShiZhi() {}
    void ExecuteCmd(const TCommandInfo &) override {}

    // Whether the window sits in the main frame as a child window (a tab).
    bool isChildWindow() const;
    // A number unique to this window for its lifetime (the handle's decimal value).
    quintptr handle() const { return reinterpret_cast<quintptr>(this); }

    // The main frame, set by the main window while it lives.
    static void setHost(TFrmHost *host);
    static TFrmHost *host();

protected:
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormClose();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Escape rejects a dialog; a tab window has no answer to give, and rejecting would
    // hide its content under a tab that stays, so there it does nothing.
    void keyPressEvent(QKeyEvent *event) override;
    void done(int r) override;

private:
    bool m_closed = false;
};

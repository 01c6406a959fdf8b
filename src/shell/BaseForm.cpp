/*
 * Turns Qt's show, activation, key, close and done events into the FormShow, FormActivate and
 * FormClose hooks that derived windows override. A window inside a QMdiSubWindow adds one tab to
 * the host on its first show and activates that tab whenever it becomes active. On close it frees
 * the tab and closes its sub-window. A top-level window instead restores its size from fIniFile
 * when shown and saves it when closed. m_closed is cleared at each programmatic show and keeps
 * FormClose to one run per showing, since both done() and closeEvent reach it.
 */
#include "BaseForm.h"

#include "IniCaoZuo.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>

namespace {
// One host shared by all windows through setHost and host(); while it is null, every tab call is
// skipped.
TFrmHost *g_host = nullptr;
}

TFrmBase::TFrmBase(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("基础窗口"));
    resize(683, 471);
}

TFrmBase::~TFrmBase() = default;

void TFrmBase::setHost(TFrmHost *host)
{
    g_host = host;
}

TFrmHost *TFrmBase::host()
{
    return g_host;
}

bool TFrmBase::isChildWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget()) != nullptr;
}

void TFrmBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows from the window system, such as restoring a minimised window, neither re-arm the close
    // guard nor run FormShow again.
    if (!event->spontaneous()) {
        m_closed = false;
        FormShow();
    }
}

void TFrmBase::FormShow()
{
    if (isChildWindow()) {
        if (!TabSheetName.isEmpty())
            return;   // the frame shows a child window more than once; one tab
        // For example, sName "Orders" on a window at address 1234 gives "_Orders1234".
        TabSheetName = u'_' + sName + QString::number(handle());
        if (g_host) {
            g_host->tsAdd(TabSheetName, windowTitle());
            parentWidget()->resize(g_host->childAreaSize());
        }
        parentWidget()->move(0, 0);
        return;
    }
    // Only a resizable top-level window restores its size: a fixed-size hint, or equal minimum and
    // maximum sizes, skip it. The current width and height are the defaults when the file has no
    // entry.
    if (!fIniFile.isEmpty() && !(windowFlags() & Qt::MSWindowsFixedSizeDialogHint)
        && minimumSize() != maximumSize()) {
        const int w = IniReadInt(QStringLiteral("FormWidth"), sName, fIniFile, width());
        const int h = IniReadInt(QStringLiteral("FormHeight"), sName, fIniFile, height());
        resize(w, h);
    }
}

void TFrmBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFrmBase::FormActivate()
{
    if (isChildWindow() && g_host && !TabSheetName.isEmpty())
        g_host->TsActive(TabSheetName);
}

void TFrmBase::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

void TFrmBase::keyPressEvent(QKeyEvent *event)
{
    // Escape is accepted and dropped, so it never reaches QDialog's reject.
    if (isChildWindow() && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmBase::done(int r)
{
    // accept()/reject() close a dialog without a close event
    const bool visibleBefore = isVisible();
    QDialog::done(r);
    // A child window is closed through its close event instead, and a dialog that was already
    // hidden has no size to save.
    if (visibleBefore && !isChildWindow())
        FormClose();
}

void TFrmBase::FormClose()
{
    // closing a dialog passes here twice (done() and the close event)
    if (m_closed)
        return;
    m_closed = true;
    if (isChildWindow()) {
        if (g_host && !TabSheetName.isEmpty())
            g_host->TsFree(TabSheetName);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            // Closing the sub-window then deletes it, and this form with it as its child.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->close();
        }
    }
    // A maximised size is not stored, so the next show restores the normal size.
    if (!fIniFile.isEmpty() && !isMaximized() && !isChildWindow()) {
        IniWriteInt(QStringLiteral("FormWidth"), sName, width(), fIniFile);
        IniWriteInt(QStringLiteral("FormHeight"), sName, height(), fIniFile);
    }
}

#pragma once
// Everything that would stop and wait for the user goes through one replaceable
// interface: message boxes, the input box, file dialogs, opening a web address and
// running a modal window. The program installs the Qt implementation (QtDialogs, in
// the widget library); a test installs a scripted implementation that records every
// text and answers from a queue. This header names widget types only as pointers, so
// the logic libraries that call it never depend on widgets. (The printers are the
// platform's own: PrinterChoice.h.)
#include <QChar>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

enum class MessageIcon { None, Information, Warning, Stop };

// What the user did with a Yes/No box. Closing the box is not the same as "No".
enum class Answer { Yes, No, Closed };

class DialogSeam {
public:
    virtual ~DialogSeam() = default;

    // An OK-only box.
    virtual void message(const QString &caption, const QString &text, MessageIcon icon) = 0;
    // A Yes/No box.
    virtual Answer question(const QString &caption, const QString &text) = 0;
    // The small input box of InputPrompt (My_DlgBox.h): true and value set when confirmed.
    virtual bool inputText(const QString &prompt, QString &value, QChar mask, int maxLength) = 0;
    // Runs a dialog modally; returns its result code (QDialog::Accepted / Rejected).
    virtual int execModal(QDialog *dialog) = 0;
    // File dialogs: an empty result means cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // Opens a web address in the desktop's default handler.
    virtual bool openUrl(const QString &url) = 0;
};

// The seam in force. Until something is installed a silent fallback answers: it
// logs every text as a warning, answers questions with No and cancels every
// dialog, so nothing is ever done that a user did not confirm.
DialogSeam &dialogs();
// Installs a seam (not owned); nullptr restores the fallback.
void setDialogSeam(DialogSeam *seam);

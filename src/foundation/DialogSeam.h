#pragma once
// Everything that would stop and wait for the user goes through one replaceable
// interface: message boxes, file dialogs, the printer list, opening a web address
// and running a modal window. The program installs QtDialogs; a test installs a
// scripted implementation that records every text and answers from a queue.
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
    // Runs a dialog modally; returns its result code (QDialog::Accepted / Rejected).
    virtual int execModal(QDialog *dialog) = 0;
    // File dialogs: an empty result means cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // Installed printers and the default one (empty when none).
    virtual QStringList printerNames() = 0;
    virtual QString defaultPrinterName() = 0;
    // Opens a web address in the desktop's default handler.
    virtual bool openUrl(const QString &url) = 0;
};

// The seam in force. Until something is installed the Qt implementation is used.
DialogSeam &dialogs();
// Installs a seam (not owned); nullptr restores the Qt implementation.
void setDialogSeam(DialogSeam *seam);

// The real thing: QMessageBox, QFileDialog, QPrinterInfo, QDesktopServices.
class QtDialogs : public DialogSeam {
public:
    void message(const QString &caption, const QString &text, MessageIcon icon) override;
    Answer question(const QString &caption, const QString &text) override;
    int execModal(QDialog *dialog) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    QStringList printerNames() override;
    QString defaultPrinterName() override;
    bool openUrl(const QString &url) override;
};

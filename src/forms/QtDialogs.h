#pragma once
// The real dialog seam: QMessageBox, the input box, QFileDialog,
// QDesktopServices. The program installs it at start (InstallQtDialogs).
#include "DialogSeam.h"

class QtDialogs : public DialogSeam {
public:
    void message(const QString &caption, const QString &text, MessageIcon icon) override;
    Answer question(const QString &caption, const QString &text) override;
    bool inputText(const QString &prompt, QString &value, QChar mask, int maxLength) override;
    int execModal(QDialog *dialog) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    bool openUrl(const QString &url) override;
};

// Installs one process-wide QtDialogs as the seam in force.
void InstallQtDialogs();

#include "QtDialogs.h"

#include "InputPromptDialog.h"
#include "SaveFileDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace {
QWidget *activeParent()
{
    return QApplication::activeWindow();
}
} // namespace

void InstallQtDialogs()
{
    static QtDialogs qtDialogs;
    setDialogSeam(&qtDialogs);
}

bool QtDialogs::inputText(const QString &prompt, QString &value, QChar mask, int maxLength)
{
    return RunInputPromptDialog(prompt, value, mask, maxLength);
}

void QtDialogs::message(const QString &caption, const QString &text, MessageIcon icon)
{
    QMessageBox box(activeParent());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

Answer QtDialogs::question(const QString &caption, const QString &text)
{
    QMessageBox box(activeParent());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int r = box.exec();
    if (r == QMessageBox::Yes)
        return Answer::Yes;
    if (r == QMessageBox::No)
        return Answer::No;
    return Answer::Closed;
}

int QtDialogs::execModal(QDialog *dialog)
{
    return dialog->exec();
}

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter)
{
    return RunSaveFileDialog(parent, caption, dir, filter);
}

QString QtDialogs::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool QtDialogs::openUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

/*
 * Implements the test dialog seam. The object installs itself as the seam when constructed and
 * removes itself when destroyed. Every message and question is recorded in shown. Questions, modal
 * windows and file dialogs are answered from queues the test fills before the call. When a queue
 * is empty, unscripted is increased and the negative answer is given: No, Rejected or an empty
 * file name.
 */
#include "ScriptedDialogs.h"

#include "InputPromptDialog.h"
#include "SaveFileDialog.h"

#include <QDialog>
#include <QtTest>

ScriptedDialogs::ScriptedDialogs()
{
    setDialogSeam(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogSeam(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const ShownBox &b : shown)
        out << b.text;
    return out;
}

QString ScriptedDialogs::lastText() const
{
    return shown.isEmpty() ? QString() : shown.last().text;
}

// Resets the recordings and queues between cases; realSaveDialogs and openedUrls keep their
// values.
void ScriptedDialogs::clear()
{
    shown.clear();
    answers.clear();
    modalHandlers.clear();
    fileNames.clear();
    offeredFiles.clear();
    unscripted = 0;
}

void ScriptedDialogs::message(const QString &caption, const QString &text, MessageIcon icon)
{
    shown.append({ShownBox::Message, caption, text, icon});
}

Answer ScriptedDialogs::question(const QString &caption, const QString &text)
{
    shown.append({ShownBox::Question, caption, text, MessageIcon::None});
    if (answers.isEmpty()) {
        ++unscripted;
        qWarning("ScriptedDialogs: unscripted question \"%s\" answered No", qPrintable(text));
        return Answer::No;
    }
    return answers.dequeue();
}

bool ScriptedDialogs::inputText(const QString &prompt, QString &value, QChar mask, int maxLength)
{
    return RunInputPromptDialog(prompt, value, mask, maxLength);
}

int ScriptedDialogs::execModal(QDialog *dialog)
{
    if (modalHandlers.isEmpty()) {
        ++unscripted;
        qWarning("ScriptedDialogs: unscripted modal window \"%s\" rejected",
                 qPrintable(dialog->windowTitle()));
        return QDialog::Rejected;
    }
    // The handler is dequeued before it runs, so a handler that opens another modal window gets
    // the next handler, not itself.
    auto handler = modalHandlers.dequeue();
    return handler(dialog);
}

QString ScriptedDialogs::nextFileName()
{
    // The open, save and directory dialogs all share this one queue, so they take names in call
    // order. A queued empty string and an exhausted queue both act as a cancel, but only the
    // exhausted queue counts as unscripted.
    if (fileNames.isEmpty()) {
        ++unscripted;
        return {};
    }
    return fileNames.dequeue();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &, const QString &, const QString &)
{
    return nextFileName();
}

QString ScriptedDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    // The offered folder or file is recorded before the branch, so offeredFiles grows for real and
    // scripted save dialogs alike.
    offeredFiles << dir;
    if (realSaveDialogs)
        return RunSaveFileDialog(parent, caption, dir, filter);
    return nextFileName();
}

QString ScriptedDialogs::existingDirectory(QWidget *, const QString &, const QString &)
{
    return nextFileName();
}

bool ScriptedDialogs::openUrl(const QString &url)
{
    // Nothing is opened: the URL is only recorded, and success is reported.
    openedUrls << url;
    return true;
}

#pragma once
// A dialog seam for tests: records every box shown and answers from queues.
// Installed for its lifetime. A box that finds no scripted answer fails the test
// (QFAIL-style message) instead of waiting for a user.
#include "DialogSeam.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <functional>

struct ShownBox {
    enum Kind { Message, Question };
    Kind kind;
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
};

class ScriptedDialogs : public DialogSeam {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Scripted answers, used in order.
    QQueue<Answer> answers;                                  // for question()
    QQueue<std::function<int(QDialog *)>> modalHandlers;      // for execModal()
    QQueue<QString> fileNames;                               // for the file dialogs ("" = cancel)
    // Save dialogs are the program's real file dialog, answered through modalHandlers.
    bool realSaveDialogs = false;
    QStringList offeredFiles;   // what each save dialog offered (folder or file), in order
    QStringList openedUrls;

    QList<ShownBox> shown;        // every message and question, in order
    int unscripted = 0;           // boxes that found no answer

    // Texts of all boxes shown, in order.
    QStringList texts() const;
    QString lastText() const;
    void clear();

    void message(const QString &caption, const QString &text, MessageIcon icon) override;
    Answer question(const QString &caption, const QString &text) override;
    // Shows the program's real input box, answered through modalHandlers like any
    // other modal window.
    bool inputText(const QString &prompt, QString &value, QChar mask, int maxLength) override;
    int execModal(QDialog *dialog) override;
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(QWidget *, const QString &, const QString &) override;
    bool openUrl(const QString &url) override;

private:
    QString nextFileName();
};

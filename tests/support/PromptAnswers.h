/*
 * Builds handlers that fit a queue of modal handlers. Each handler gets the dialog being shown.
 * One types text into the edit and clicks OK; the other rejects the dialog. Both can append the
 * label's text to a list owned by the caller.
 */
#pragma once
// Modal handlers for InputPrompt dialogs: type a text and press OK, or cancel.
// Each records the prompt it answered.
#include "InputPromptDialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <functional>

// The handler captures text and the prompts pointer by value, so the list must still exist when
// the handler runs. After the click it returns dlg->result(). If there is no OK button, it returns
// whatever result the dialog already had.
inline std::function<int(QDialog *)> typeAndConfirm(const QString &text, QStringList *prompts = nullptr)
{
    return [text, prompts](QDialog *dlg) {
        if (prompts) {
            if (auto *label = dlg->findChild<QLabel *>(QLatin1String(InputPromptNames::Label)))
                prompts->append(label->text());
        }
        if (auto *edit = dlg->findChild<QLineEdit *>(QLatin1String(InputPromptNames::Edit)))
            edit->setText(text);
        if (auto *ok = dlg->findChild<QPushButton *>(QLatin1String(InputPromptNames::Ok)))
            ok->click();
        return dlg->result();
    };
}

inline std::function<int(QDialog *)> cancelPrompt(QStringList *prompts = nullptr)
{
    return [prompts](QDialog *dlg) {
        if (prompts) {
            if (auto *label = dlg->findChild<QLabel *>(QLatin1String(InputPromptNames::Label)))
                prompts->append(label->text());
        }
        // Rejected is returned directly rather than read from result(), so the caller always sees
        // a cancel.
        dlg->reject();
        return int(QDialog::Rejected);
    };
}

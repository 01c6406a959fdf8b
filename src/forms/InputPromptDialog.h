#pragma once
// The small modal input box behind InputPrompt: "友情提示", the prompt, an edit box
// holding the value (fully selected), "确定" / "取消". Built here and run through the
// seam's execModal, so the real seam and a scripted one show the very same dialog.
#include <QChar>
#include <QString>

// Object names of the input dialog's parts, for tests and accessibility tools.
namespace InputPromptNames {
inline constexpr const char *Dialog = "dlgInputPrompt";
inline constexpr const char *Label = "lblPrompt";
inline constexpr const char *Edit = "edtValue";
inline constexpr const char *Ok = "btnOk";
inline constexpr const char *Cancel = "btnCancel";
}

// Builds the dialog, runs it with dialogs().execModal and returns true with value
// set when it was accepted; value stays as it was otherwise.
bool RunInputPromptDialog(const QString &prompt, QString &value, QChar mask, int maxLength);

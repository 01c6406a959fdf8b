#pragma once
// The message routines every window uses, and the error log. All boxes go through
// the dialog seam (DialogSeam.h).
#include "DialogSeam.h"

#include <QChar>
#include <QString>

// Box "友情提示：" with the text and an OK button, no icon.
void ShowPrompt(const QString &text);
// A stored change: the success, then the data service's notice when the change was
// stored but could not be shown everywhere (a failed synchronisation), as a box of its
// own after the success rather than in its place.
void ShowSaved(const QString &success, const QString &notice);
// Box "友情提示：" with Yes and No. Callers treat only Answer::No as refusal.
Answer AskYesNo(const QString &text);
// A small modal input dialog "友情提示" with the prompt, an edit box holding value
// (fully selected) and "确定" / "取消". A non-null mask hides the typed characters
// behind it; maxLength 0 means no limit. Returns true and sets value when the user
// confirmed; on cancel returns false and leaves value as it was.
bool InputPrompt(const QString &prompt, QString &value, QChar mask = QChar(), int maxLength = 0);

// Box "软件出错：" with a stop icon and message + "错误号为：" + errorNo; after it
// is closed the detail goes to the log. Returns false when the log could not be written.
bool ShowError(const QString &message, const QString &detail, const QString &logFile, qint64 errorNo);
// Writes an entry to the error log, newest first: a line with the time and the error
// number, then "    错误内容：" and the detail (as it stands, line breaks included).
// Old lines beyond the first 100 are dropped before the entry goes in. Returns false
// when the log could not be written (it is then left as it was).
bool LogError(const QString &detail, const QString &logFile, qint64 errorNo);

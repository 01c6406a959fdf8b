#include "My_DlgBox.h"

#include "Clock.h"
#include "TextFiles.h"

#include <QFileInfo>

namespace {
const QString kPromptCaption = QStringLiteral("友情提示：");
constexpr int kLogLineCap = 100;
} // namespace

void ShowPrompt(const QString &text)
{
    dialogs().message(kPromptCaption, text, MessageIcon::None);
}

void ShowSaved(const QString &success, const QString &notice)
{
    ShowPrompt(success);
    if (!notice.isEmpty())
        ShowPrompt(notice);
}

Answer AskYesNo(const QString &text)
{
    return dialogs().question(kPromptCaption, text);
}

bool InputPrompt(const QString &prompt, QString &value, QChar mask, int maxLength)
{
    return dialogs().inputText(prompt, value, mask, maxLength);
}

bool ShowError(const QString &message, const QString &detail, const QString &logFile, qint64 errorNo)
{
    dialogs().message(QStringLiteral("软件出错："), message + QStringLiteral("错误号为：") + QString::number(errorNo),
                      MessageIcon::Stop);
    return LogError(detail, logFile, errorNo);
}

bool LogError(const QString &detail, const QString &logFile, qint64 errorNo)
{
    bool exists = false;
    const QString old = readTextFile(logFile, &exists);
    // A log that is there but cannot be read must not be overwritten with one entry.
    if (exists && !QFileInfo(logFile).isReadable())
        return false;
    QStringList lines = splitTextLines(old);
    if (lines.size() > kLogLineCap)
        lines.erase(lines.begin() + kLogLineCap, lines.end());
    const QString entry = Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" 错误号：")
        + QString::number(errorNo) + QStringLiteral("\r\n    错误内容：") + detail;
    lines.prepend(entry);
    return writeTextFile(logFile, lines);
}

#include "DialogSeam.h"

#include <QtGlobal>

namespace {

// Used when no seam is installed (a tool or test that forgot to install one):
// refuses everything that would need a user.
class NoUserDialogs : public DialogSeam {
public:
    void message(const QString &caption, const QString &text, MessageIcon) override
    {
        qWarning("%s %s", qUtf8Printable(caption), qUtf8Printable(text));
    }
    Answer question(const QString &caption, const QString &text) override
    {
        qWarning("%s %s (no one to answer: No)", qUtf8Printable(caption), qUtf8Printable(text));
        return Answer::No;
    }
    bool inputText(const QString &prompt, QString &, QChar, int) override
    {
        qWarning("%s (no one to answer: cancelled)", qUtf8Printable(prompt));
        return false;
    }
    int execModal(QDialog *) override { return 0; }   // QDialog::Rejected
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
};

DialogSeam *g_seam = nullptr;

} // namespace

DialogSeam &dialogs()
{
    static NoUserDialogs fallback;
    return g_seam ? *g_seam : fallback;
}

void setDialogSeam(DialogSeam *seam)
{
    g_seam = seam;
}

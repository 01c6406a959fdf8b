#pragma once
// The small window that shows a backup or restore while it runs: a title and the
// service's output lines as they come. It never waits for the user; whoever runs the
// service shows it, feeds it lines and deletes it when the service is done.
#include "SuJuKuCaoZuo.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

class TFrmFuWuJinDu : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFuWuJinDu(const QString &title, QWidget *parent = nullptr);

    // Appends a line and lets the window repaint (user input is held back meanwhile).
    void addLine(const QString &line);
    QStringList lines() const { return m_lines; }
    // Shows how far a long run is, out of 1000, and the seconds it has taken (the bar
    // appears with the first call).
    void setProgress(int permille, int seconds);
    int progress() const;

private:
    QLabel *m_title;
    QPlainTextEdit *m_text;
    QProgressBar *m_bar = nullptr;
    QStringList m_lines;
};

// Shows a progress window with the title for one service run and returns what
// feeds it lines; the window goes when the last copy of the returned function does.
FbServiceLineFn ShowFuWuJinDu(const QString &title);

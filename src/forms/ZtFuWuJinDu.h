#pragma once
// The small window that shows a backup or restore while it runs: a title and the
// service's output lines as they come. It never waits for the user; whoever runs the
// service shows it, feeds it lines and deletes it when the service is done. For the
// check and rebuild of an account set it also shows the stage with the share done
// and offers "取消".
#include "SuJuKuCaoZuo.h"
#include "ZtDbSession.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TFrmFuWuJinDu : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFuWuJinDu(const QString &title, QWidget *parent = nullptr);

    // Appends a line and lets the window repaint (user input is held back meanwhile).
    void addLine(const QString &line);
    QStringList lines() const { return m_lines; }
    // Shows how far a long run is, out of 1000, and the seconds it has taken, on the
    // stages' bar (which appears with the first call); -1 while it is hidden.
    void setProgress(int permille, int seconds);
    int progress() const;

    // With stages: the stage's name and the share of the whole done, and the
    // "取消" button, which the user can press while the engine works.
    void showStage(const QString &stage, int percent);
    // Keeps the window live (it repaints and takes clicks); true once "取消" was pressed.
    bool tick();

    QLabel *LblStage;
    QProgressBar *Pb;
    QPushButton *BtnCancel;

private:
    QLabel *m_title;
    QPlainTextEdit *m_text;
    QStringList m_lines;
    bool m_cancelled = false;
};

// Shows a progress window with the title for one service run and returns what
// feeds it lines; the window goes when the last copy of the returned function does.
FbServiceLineFn ShowFuWuJinDu(const QString &title);
// The same window for a long step with stages and "取消" (the account set's check
// and rebuild after an unclean exit).
ZtProgress ShowZtJinDu(const QString &title);

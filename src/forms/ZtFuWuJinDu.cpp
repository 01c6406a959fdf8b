#include "ZtFuWuJinDu.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TFrmFuWuJinDu::TFrmFuWuJinDu(const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Dialog), LblStage(new QLabel(this)), Pb(new QProgressBar(this)),
      BtnCancel(new QPushButton(QStringLiteral("取消"), this)), m_title(new QLabel(title, this)),
      m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmFuWuJinDu"));
    setWindowTitle(title);
    setWindowModality(Qt::NonModal);
    m_text->setReadOnly(true);
    m_text->setAccessibleName(title);
    m_text->setMaximumBlockCount(2000);
    Pb->setRange(0, 100);
    Pb->setAccessibleName(QStringLiteral("进度"));
    LblStage->hide();
    Pb->hide();
    BtnCancel->hide();
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        BtnCancel->setEnabled(false);
        LblStage->setText(QStringLiteral("正在取消，当前步骤结束后停止……"));
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(LblStage);
    layout->addWidget(Pb);
    layout->addWidget(m_text);
    layout->addWidget(BtnCancel, 0, Qt::AlignRight);
    resize(520, 320);
}

void TFrmFuWuJinDu::addLine(const QString &line)
{
    m_lines.append(line);
    m_text->appendPlainText(line);
    // with stages the step serves the window at its own pace (tick)
    if (BtnCancel->isHidden())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmFuWuJinDu::showStage(const QString &stage, int percent)
{
    if (BtnCancel->isHidden()) {
        // only this window takes clicks while the step runs
        setWindowModality(Qt::ApplicationModal);
        LblStage->show();
        Pb->show();
        BtnCancel->show();
        hide();
        show();
    }
    if (!m_cancelled)
        LblStage->setText(stage + QStringLiteral("  %1%").arg(percent));
    Pb->setValue(percent);
}

bool TFrmFuWuJinDu::tick()
{
    QCoreApplication::processEvents();
    return m_cancelled;
}

void TFrmFuWuJinDu::setProgress(int permille, int seconds)
{
    // the same bar as the stages', counted in thousandths for a long run
    if (Pb->isHidden()) {
        Pb->setRange(0, 1000);
        Pb->show();
    }
    Pb->setValue(permille);
    Pb->setFormat(QStringLiteral("%1%（已用时 %2 秒）").arg(permille / 10).arg(seconds));
}

int TFrmFuWuJinDu::progress() const
{
    return Pb->isHidden() ? -1 : Pb->value();
}

FbServiceLineFn ShowFuWuJinDu(const QString &title)
{
    auto window = std::make_shared<TFrmFuWuJinDu>(title);
    window->show();
    return [window](const QString &line) { window->addLine(line); };
}

ZtProgress ShowZtJinDu(const QString &title)
{
    auto window = std::make_shared<TFrmFuWuJinDu>(title);
    window->show();
    ZtProgress progress([window](const QString &line) { window->addLine(line); });
    progress.stage = [window](const QString &stage, int percent) { window->showStage(stage, percent); };
    progress.tick = [window] { return window->tick(); };
    return progress;
}

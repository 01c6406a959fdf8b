#include "ZtFuWuJinDu.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>

TFrmFuWuJinDu::TFrmFuWuJinDu(const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_title(new QLabel(title, this)), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmFuWuJinDu"));
    setWindowTitle(title);
    setWindowModality(Qt::NonModal);
    m_text->setReadOnly(true);
    m_text->setAccessibleName(title);
    m_text->setMaximumBlockCount(2000);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    resize(520, 320);
}

void TFrmFuWuJinDu::addLine(const QString &line)
{
    m_lines.append(line);
    m_text->appendPlainText(line);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmFuWuJinDu::setProgress(int permille, int seconds)
{
    if (!m_bar) {
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 1000);
        m_bar->setAccessibleName(m_title->text());
        layout()->addWidget(m_bar);
    }
    m_bar->setValue(permille);
    m_bar->setFormat(QStringLiteral("%1%（已用时 %2 秒）").arg(permille / 10).arg(seconds));
}

int TFrmFuWuJinDu::progress() const
{
    return m_bar ? m_bar->value() : -1;
}

FbServiceLineFn ShowFuWuJinDu(const QString &title)
{
    auto window = std::make_shared<TFrmFuWuJinDu>(title);
    window->show();
    return [window](const QString &line) { window->addLine(line); };
}

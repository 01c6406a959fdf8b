#include "ZtFuWuJinDu.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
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

FbServiceLineFn ShowFuWuJinDu(const QString &title)
{
    auto window = std::make_shared<TFrmFuWuJinDu>(title);
    window->show();
    return [window](const QString &line) { window->addLine(line); };
}

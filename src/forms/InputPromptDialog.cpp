#include "InputPromptDialog.h"

#include "DialogSeam.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

bool RunInputPromptDialog(const QString &prompt, QString &value, QChar mask, int maxLength)
{
    QDialog dlg;
    dlg.setObjectName(QLatin1String(InputPromptNames::Dialog));
    dlg.setWindowTitle(QStringLiteral("友情提示"));
    dlg.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                       | Qt::WindowCloseButtonHint);
    dlg.setWindowModality(Qt::ApplicationModal);

    auto *label = new QLabel(prompt, &dlg);
    label->setObjectName(QLatin1String(InputPromptNames::Label));
    label->setWordWrap(true);
    const int labelHeight = qMax(label->heightForWidth(260), label->sizeHint().height());
    label->setGeometry(20, 20, 260, labelHeight);

    auto *edit = new QLineEdit(&dlg);
    edit->setObjectName(QLatin1String(InputPromptNames::Edit));
    edit->setAccessibleName(prompt);
    label->setBuddy(edit);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setText(value);
    if (!mask.isNull()) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(mask.unicode()));
    }
    const int editTop = label->geometry().bottom() + 1 + 10;
    edit->setGeometry(20, editTop, 260, edit->sizeHint().height());
    edit->selectAll();

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto *ok = new QPushButton(QStringLiteral("确定"), &dlg);
    ok->setObjectName(QLatin1String(InputPromptNames::Ok));
    ok->setAccessibleName(ok->text());
    ok->setGeometry(60, buttonTop, 80, 30);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), &dlg);
    cancel->setObjectName(QLatin1String(InputPromptNames::Cancel));
    cancel->setAccessibleName(cancel->text());
    cancel->setGeometry(160, buttonTop, 80, 30);
    cancel->setAutoDefault(false);
    // Escape rejects a QDialog by itself.
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);

    dlg.setFixedSize(300, buttonTop + 30 + 20);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = dlg.rect();
        frame.moveCenter(screen->availableGeometry().center());
        dlg.move(frame.topLeft());
    }
    edit->setFocus();

    if (dialogs().execModal(&dlg) != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

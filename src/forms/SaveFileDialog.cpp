#include "SaveFileDialog.h"

#include "DialogSeam.h"

#include <QFileDialog>
#include <QRegularExpression>

QString RunSaveFileDialog(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    QFileDialog dialog(parent, caption, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A filter of one kind ("PDF 文件 (*.pdf)") gives a name typed without an
    // extension that kind's extension.
    static const QRegularExpression single(QStringLiteral("^[^(]*\\(\\*\\.(\\w+)\\)$"));
    const QRegularExpressionMatch m = single.match(filter);
    if (m.hasMatch())
        dialog.setDefaultSuffix(m.captured(1));
    if (dialogs().execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

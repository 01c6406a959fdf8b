#include "FormTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace {

enum class FormOp { Trim, Clear, ReadOnly };

QMetaProperty propertyByName(const QObject *object, const char *name)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (qstricmp(p.name(), name) == 0)
            return p;
    }
    return {};
}

template <typename Edit>
void applyToTextEdit(Edit *edit, FormOp op)
{
    switch (op) {
    case FormOp::Trim: {
        const QString text = edit->toPlainText();
        const QString trimmed = text.trimmed();
        if (trimmed != text)  // leaves rich text alone when there is nothing to trim
            edit->setPlainText(trimmed);
        break;
    }
    case FormOp::Clear: edit->clear(); break;
    case FormOp::ReadOnly: edit->setReadOnly(true); break;
    }
}

// Applies the operation to one widget. Returns true when the widget is a control
// whose children are its own inner parts (not to be visited on their own).
bool applyTo(QWidget *w, FormOp op)
{
    if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
        return true;
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (op == FormOp::Trim && combo->isEditable()) {
            const QString text = combo->currentText();
            if (text.trimmed() != text)
                combo->setEditText(text.trimmed());
        } else if (op == FormOp::Clear) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(QString());
        }
        return true;
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
        if (op == FormOp::ReadOnly) {
            spin->setReadOnly(true);
        } else if (op == FormOp::Clear) {
            if (auto *s = qobject_cast<QSpinBox *>(w))
                s->setValue(s->minimum());
            else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
                d->setValue(d->minimum());
        }
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        applyToTextEdit(plain, op);
        return true;
    }
    if (auto *rich = qobject_cast<QTextEdit *>(w)) {
        applyToTextEdit(rich, op);
        return true;
    }
    if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QCalendarWidget *>(w))
        return true;

    const QMetaProperty text = propertyByName(w, "text");
    const QMetaProperty readOnly = propertyByName(w, "readonly");
    const bool hasText = text.isValid() && text.isWritable() && text.metaType().id() == QMetaType::QString;
    const bool hasReadOnly = readOnly.isValid() && readOnly.isWritable() && readOnly.metaType().id() == QMetaType::Bool;
    switch (op) {
    case FormOp::Trim:
        if (hasText) {
            const QString value = text.read(w).toString();
            if (value.trimmed() != value)
                text.write(w, value.trimmed());
        }
        break;
    case FormOp::Clear:
        if (hasText)
            text.write(w, QString());
        break;
    case FormOp::ReadOnly:
        if (hasReadOnly)
            readOnly.write(w, true);
        break;
    }
    return hasText || hasReadOnly;
}

void walkForm(QWidget *parent, FormOp op)
{
    const QObjectList children = parent->children();
    for (QObject *child : children) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        if (!applyTo(w, op))
            walkForm(w, op);
    }
}

} // namespace

void TrimFormTexts(QWidget *form)
{
    if (form)
        walkForm(form, FormOp::Trim);
}

void ClearFormTexts(QWidget *form)
{
    if (form)
        walkForm(form, FormOp::Clear);
}

void SetFormReadOnly(QWidget *form)
{
    if (form)
        walkForm(form, FormOp::ReadOnly);
}

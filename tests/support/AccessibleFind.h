#pragma once
// Finding controls as a screen reader or a black-box test does: through the
// accessibility interface, by role and by the name the user sees.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>

// Whether a control goes by that name: its own, or the label it is labelled by (an
// input control on Linux names itself by its value and its label by a relation).
inline bool accessibleNamed(QAccessibleInterface *at, const QString &name)
{
    if (at->text(QAccessible::Name) == name)
        return true;
    const auto labels = at->relations(QAccessible::Label);
    for (const auto &[label, relation] : labels)
        if (label && label->text(QAccessible::Name) == name)
            return true;
    return false;
}

// The first descendant of root's accessible tree with that role and name (nullptr
// when none); only what is shown counts.
inline QAccessibleInterface *findAccessible(QObject *root, QAccessible::Role role, const QString &name, int depth = 12)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(root);
    const std::function<QAccessibleInterface *(QAccessibleInterface *, int)> walk =
        [&](QAccessibleInterface *at, int left) -> QAccessibleInterface * {
        if (!at || left < 0)
            return nullptr;
        if (at->role() == role && !at->state().invisible && accessibleNamed(at, name))
            return at;
        for (int i = 0; i < at->childCount(); ++i)
            if (QAccessibleInterface *hit = walk(at->child(i), left - 1))
                return hit;
        return nullptr;
    };
    return walk(iface, depth);
}

// Presses a button found through the accessibility interface and returns once its
// click has run (the press animates the button: the click comes on its release);
// false when it has no press action.
inline bool pressAccessible(QAccessibleInterface *iface)
{
    if (!iface || !iface->actionInterface()
        || !iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    QPointer<QAbstractButton> button = qobject_cast<QAbstractButton *>(iface->object());
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    if (button)
        QTest::qWaitFor([&] { return !button || !button->isDown(); }, 5000);
    return true;
}

// Gives the control focus the way an assistive tool does.
inline bool focusAccessible(QAccessibleInterface *iface)
{
    if (!iface || !iface->actionInterface())
        return false;
    iface->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    return true;
}

/*
 * Registers an accessibility factory once per process. For each QMdiSubWindow that holds a
 * TFrmBase form, the factory returns an interface whose name is the window title and whose
 * off-screen flag depends on overlap with the parent area. Any other object gets null, which
 * leaves it to Qt's own interfaces.
 */
#include "TabWindowAccessible.h"

#include "BaseForm.h"

#include <QAccessibleWidget>
#include <QMdiSubWindow>

namespace {

class SubWindowAccessible : public QAccessibleWidget {
public:
    explicit SubWindowAccessible(QMdiSubWindow *w) : QAccessibleWidget(w, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QMdiSubWindow *>(widget())->windowTitle();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const QWidget *area = widget()->parentWidget();
        // Geometry is in the parent's coordinates, so any shared pixel with the area's rect counts
        // as shown, even for a window that reaches well past the area's edge.
        s.offscreen = area && !area->rect().intersects(widget()->geometry());
        return s;
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(object);
    if (sub && qobject_cast<TFrmBase *>(sub->widget()))
        return new SubWindowAccessible(sub);
    return nullptr;
}

} // namespace

void TabWindowAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

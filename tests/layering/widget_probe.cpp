// Built only by the layering test: a logic library's code that reaches for a widget.
// The build must refuse it, because foundation and dataservice do not link or see
// Qt Widgets.
#include "MemTable.h"

#include <QWidget>

int widgetProbe()
{
    QWidget w;
    return MemTable().rowCount() + w.width();
}

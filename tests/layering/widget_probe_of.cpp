// Built only by the layering tests: code of a logic library (one of its headers,
// PROBE_HEADER) that reaches for a widget. The build must refuse it, because the
// library neither links nor sees Qt Widgets, not even through the libraries it links.
#include PROBE_HEADER

#include <QWidget>

int widgetProbe()
{
    QWidget w;
    return w.width();
}

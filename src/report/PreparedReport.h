#pragma once
// Prepared pages: what the layout produced, as positioned drawing items in
// pixels at 96 dpi from the paper's top-left corner. Painter and exporters
// read only this.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

// The colour of an expression's error in a memo.
inline const QColor ErrorTextColor{200, 0, 0};

struct PreparedItem {
    enum Kind { Text, Line, Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Picture };
    Kind kind = Text;
    QString name;       // the template object's name
    QRectF rect;
    // text
    QString text;       // whole text, lines joined with '\n'
    QStringList lines;  // as wrapped by the layout
    QFont font;         // pixel size at 96 dpi
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    double gapX = 2, gapY = 1;
    double lineHeight = 0;
    QList<int> errorLines;   // lines drawn in ErrorTextColor: expressions that failed
    // frame and fill
    int frameLines = 0;
    double frameWidth = 1;
    QColor frameColor = Qt::black;
    QColor fill;
    // line
    QLineF line;
    // picture
    QImage image;
    bool keepAspect = true;
};

struct PreparedPage {
    QSizeF size;  // pixels at 96 dpi
    QSizeF sizeMm;
    bool landscape = false;
    QList<PreparedItem> items;
};

struct PreparedReport {
    QList<PreparedPage> pages;
    QStringList errors;  // expressions that failed, with the object named

    // All texts of a page in drawing order (tests, exporters).
    QStringList texts(int page) const;
};

}  // namespace report

#pragma once
// The template model: a report with its pages, bands and objects. Positions and
// sizes of bands and objects are pixels at 96 dpi; paper sizes and margins are mm.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace report {

constexpr double PixelsPerMm = 96.0 / 25.4;

enum class BandKind {
    ReportTitle, PageHeader, ColumnHeader, Header, GroupHeader, MasterData, DetailData,
    GroupFooter, Footer, ColumnFooter, ReportSummary, PageFooter, Child
};

// A subreport prints the bands of another page of the template inside its
// rectangle; that page is not printed on its own.
enum class ObjectKind { Memo, Line, Shape, Picture, Subreport };
enum class StretchMode { None, ActualHeight, MaxHeight };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };
enum class DisplayKind { Text, Numeric, DateTime, Boolean };

// Frame lines as a bit set, the values the template file uses.
enum FrameLine { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8, FrameAll = 15 };

// Script event handlers a template names ("OnBeforePrint" = "Memo1OnBeforePrint").
// Scripts are not run; the names are kept so that saving loses nothing.
using ScriptEvents = QList<QPair<QString, QString>>;

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    ScriptEvents events;

    // memo
    QString text;
    // A memo bound to a field shows its value; the data set is the band's when empty.
    QString dataSet, dataField;
    QString fontName = QStringLiteral("宋体");
    double fontSize = 9;  // points
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QColor fontColor = Qt::black;
    Qt::Alignment hAlign = Qt::AlignLeft;
    Qt::Alignment vAlign = Qt::AlignTop;
    bool wordWrap = true;
    StretchMode stretch = StretchMode::None;
    DisplayKind displayKind = DisplayKind::Text;
    QString displayFormat;
    QString decimalSeparator, thousandSeparator;  // empty: '.' and ','
    bool hideZeros = false;
    bool allowExpressions = true;

    // every visible object
    int frameLines = 0;
    double frameWidth = 1;
    QColor frameColor = Qt::black;
    QColor fill;  // invalid: transparent

    // line, shape, picture
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    QByteArray picture;  // PNG or JPEG bytes
    bool keepAspect = true;

    // subreport: the name of the page it prints
    QString subreportPage;
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    QString name;
    double top = 0, height = 0;
    QString dataSet;  // user name of the data set
    int rowCount = 0;  // a data band without data set prints this many times
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool stretched = false;
    bool startNewPage = false;
    bool reprintOnNewPage = false;
    bool keepTogether = false;  // a group, or a data row with its details, on one page
    bool visible = true;
    ScriptEvents events;
    QString condition;  // group header
    QString child;      // name of the child band printed after this one
    QList<ReportObject> objects;
};

struct ReportPage {
    QString name;
    double paperWidth = 210, paperHeight = 297;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    bool landscape = false;
    bool titleBeforeHeader = true;
    ScriptEvents events;
    QList<ReportBand> bands;

    double printableWidth() const { return (paperWidth - leftMargin - rightMargin) * PixelsPerMm; }
};

struct ReportVariable {
    QString name;
    QString expression;  // evaluated when used; a quoted text is a constant
};

struct ReportTemplate {
    QStringList dataSets;  // user names the template was designed against
    QList<ReportVariable> variables;
    QList<ReportPage> pages;
    QString scriptLanguage = QStringLiteral("PascalScript");
    QString scriptText;

    // Whether a subreport object prints the page, so that it is not printed alone.
    bool isSubreportPage(const QString &pageName) const;
};

QString bandKindElement(BandKind kind);

}  // namespace report

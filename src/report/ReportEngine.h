#pragma once
// The report engine as the program uses it: load a template, register data sets,
// variables and functions, prepare pages. Painting, export, preview and printing
// work on the prepared pages.
#include "PreparedReport.h"
#include "ReportDataSource.h"
#include "ReportFunctions.h"
#include "ReportTemplate.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace report {

// The drawing item a template shape becomes, on the page and in the designer.
PreparedItem::Kind preparedShapeKind(ShapeKind shape);
// The line a diagonal shape (drawn as a Line item) takes in its rectangle.
QLineF shapeDiagonal(ShapeKind shape, const QRectF &rect);

class ReportEngine {
public:
    // A template that does not load leaves the engine without one; lastError()
    // says why (with the line number), loadNotes() what was skipped.
    bool loadFromFile(const QString &path);
    bool loadFromData(const QByteArray &xml);
    void setTemplate(const ReportTemplate &tpl);
    bool isLoaded() const { return m_loaded; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    QString lastError() const { return m_error; }
    QStringList loadNotes() const { return m_notes; }

    // Data sets are not owned and must outlive prepare(). A later data set with
    // the same user name replaces the earlier one.
    void addDataSet(const ReportDataSource *dataSet);
    void removeDataSet(const QString &userName);
    void clearDataSets() { m_dataSets.clear(); }
    const ReportDataSource *dataSet(const QString &userName) const;
    QList<const ReportDataSource *> dataSets() const { return m_dataSets; }

    // Values the program hands in; they take precedence over template variables.
    void setVariable(const QString &name, const QVariant &value);

    ReportFunctions &functions() { return m_functions; }
    const ReportFunctions &functions() const { return m_functions; }

    PreparedReport prepare() const;

    // Where prepare() hands its pages when they are not to be kept: `page` gets each
    // finished page in order; `counted` is told of each page of the counting pass
    // (a template with the page total or grand totals in its title is laid out twice,
    // the first time to count and sum, its pages thrown away). False from either stops.
    struct PageSink {
        std::function<bool(PreparedPage &&page)> page;
        std::function<bool()> counted;
    };
    struct Handed {
        int pages = 0;          // pages given to the sink
        bool stopped = false;   // the sink stopped it
        QStringList errors;
    };
    // The pages one by one, each given away as soon as nothing can change it any more:
    // the layout holds one page (and what a band kept together spans) whatever the
    // length of the data. The data is walked once per pass.
    Handed prepare(const PageSink &sink) const;
    // How often prepare walks the data: 2 when the template needs the page total or
    // grand totals from a counting pass, otherwise 1.
    int passes() const;

private:
    ReportTemplate m_template;
    bool m_loaded = false;
    QString m_error;
    QStringList m_notes;
    QList<const ReportDataSource *> m_dataSets;
    QHash<QString, QVariant> m_variables;  // keys in lower case
    ReportFunctions m_functions;

    friend class LayoutRun;
};

}  // namespace report

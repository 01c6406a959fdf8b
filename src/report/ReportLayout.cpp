// Preparing pages: walks the bands of each template page, iterates the data
// bands over their data sets, stretches and wraps memos, breaks pages when a
// band does not fit and repeats page headers and footers. Runs twice when the
// template needs the page total.
#include "ReportEngine.h"
#include "ReportExpression.h"
#include "ReportFonts.h"
#include "TemplateXml.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace report {

// Both diagonal shapes become a Line item; any shape kind not listed here, the plain rectangle
// included, prints as a Rectangle.
PreparedItem::Kind preparedShapeKind(ShapeKind shape)
{
    switch (shape) {
    case ShapeKind::Diagonal1:
    case ShapeKind::Diagonal2: return PreparedItem::Line;
    case ShapeKind::Ellipse: return PreparedItem::Ellipse;
    case ShapeKind::RoundRectangle: return PreparedItem::RoundRectangle;
    case ShapeKind::Triangle: return PreparedItem::Triangle;
    case ShapeKind::Diamond: return PreparedItem::Diamond;
    default: return PreparedItem::Rectangle;
    }
}

// Diagonal2 runs from bottom-left to top-right; every other kind, Diagonal1 included, gets the
// top-left to bottom-right line.
QLineF shapeDiagonal(ShapeKind shape, const QRectF &r)
{
    return shape == ShapeKind::Diagonal2 ? QLineF(r.bottomLeft(), r.topRight()) : QLineF(r.topLeft(), r.bottomRight());
}

namespace {

// Running sum, minimum, maximum and count of the values fed to one aggregate; with nothing added
// all four stay 0.
struct AggValues {
    double sum = 0, min = 0, max = 0;
    qint64 count = 0;
    void add(double v)
    {
        // The first value sets min and max whatever they held, so the zero defaults never win:
        // adding 5 then 3 gives min 3, max 5, sum 8, count 2.
        if (count == 0 || v < min) min = v;
        if (count == 0 || v > max) max = v;
        sum += v;
        ++count;
    }
};

// One per aggregate expression node on the current template page. `target` is the data band whose
// rows feed it; `error`, once set, is what the memo shows instead of a value.
struct Aggregate {
    const ExprNode *node = nullptr;
    const ReportBand *target = nullptr;
    const ReportBand *container = nullptr;  // the band whose memo holds it
    QString error;
    // Three scopes cleared at different times: group when the target band starts its rows or a
    // group holding the memo starts, page in startPage, total never within a run.
    AggValues group, page, total;
};

// A data band with the bands that frame it and the detail bands nested under it, as buildTree
// links them by their top position.
struct DataNode {
    const ReportBand *band = nullptr;
    const ReportBand *header = nullptr;
    const ReportBand *footer = nullptr;
    // Group levels, outermost first; a level's footer may be missing (null).
    QList<const ReportBand *> groupHeaders;
    QList<const ReportBand *> groupFooters;
    QList<DataNode *> children;
};

bool isDataBand(BandKind k) { return k == BandKind::MasterData || k == BandKind::DetailData; }

// Lines after wrapping, the font's line spacing, and the indices into `lines` of those that stand
// for a failing paragraph.
struct MeasuredText {
    QStringList lines;
    double lineHeight = 0;
    QList<int> errorLines;
};

}  // namespace

// The texts of one page's text items in drawing order; a page index out of range gives an empty
// list.
QStringList PreparedReport::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const PreparedItem &i : pages[page].items)
        if (i.kind == PreparedItem::Text)
            out << i.text;
    return out;
}

// One layout pass: lays out the template and answers the expression evaluator's questions (fields,
// names, aggregates, user functions) from the position it has reached. prepare() makes one or two,
// and a subreport gets a child instance of its own.
class LayoutRun : public EvalContext {
public:
    using MemoCache = QHash<const ReportObject *, QList<MemoPart>>;
    // The parsed memos are shared by both passes so aggregates keep their identity.
    LayoutRun(const ReportEngine &e, MemoCache &cache) : engine(e), memoCache(cache) {}

    // A totalPagesKnown of 0 means the page count is not yet known (first pass). pageNo runs on
    // across template pages; other per-page state is rebuilt in runPage.
    PreparedReport run(int totalPagesKnown, const QHash<const ExprNode *, AggValues> *previousTotals)
    {
        totalPages = totalPagesKnown;
        priorTotals = previousTotals;
        result = PreparedReport();
        pageNo = 0;
        for (const ReportPage &p : engine.m_template.pages)
            if (!engine.m_template.isSubreportPage(p.name) && !stopped)
                runPage(p);
        handOver();
        return result;
    }

    // Pages go to the sink, when there is one, as soon as they are finished.
    std::function<bool(PreparedPage &&)> sink;
    // Pages handOver has taken from the result, counting also those dropped without reaching the
    // sink after it stopped.
    int handed = 0;
    // Set once the sink refuses a page; run then lays out no more template pages and printRows no
    // more rows.
    bool stopped = false;

    // Whether any memo sums or counts: grand totals are then known from a first pass.
    bool hasAggregates()
    {
        // Returns at the first memo, on any template page, with at least one aggregate.
        for (const ReportPage &p : engine.m_template.pages)
            for (const ReportBand &b : p.bands)
                for (const ReportObject &o : b.objects)
                    if (!aggregatesOf(o).isEmpty())
                        return true;
        return false;
    }

    // The sums, counts, … a memo's expressions hold (none for other objects).
    QList<const ExprNode *> aggregatesOf(const ReportObject &o)
    {
        QList<const ExprNode *> found;
        if (o.kind == ObjectKind::Memo)
            for (const MemoPart &part : memoParts(o))
                collectAggregates(part.expr, found);
        return found;
    }

    // Each aggregate's whole-run total, keyed by its expression node; the second pass gets these
    // as priorTotals, and the shared memo cache keeps the node pointers the same in both passes.
    QHash<const ExprNode *, AggValues> totals() const
    {
        QHash<const ExprNode *, AggValues> out;
        for (const auto &a : aggregates)
            out.insert(a->node, a->total);
        return out;
    }

    bool usesPageTotal() const
    {
        // True when any band, of whatever kind, has printOnLastPage off (page footers then depend
        // on knowing the last page) or any object's text mentions TotalPages in any case, literal
        // text included.
        for (const ReportPage &p : engine.m_template.pages)
            for (const ReportBand &b : p.bands) {
                if (!b.printOnLastPage)
                    return true;
                for (const ReportObject &o : b.objects)
                    if (o.text.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive))
                        return true;
            }
        return false;
    }

    // --- EvalContext ---------------------------------------------------------
    QVariant fieldValue(const QString &dataSet, const QString &field, QString *error) override
    {
        // An unknown data set or field is an error; an empty data set gives a null value with no
        // error.
        const ReportDataSource *ds = engine.dataSet(dataSet);
        if (!ds) {
            *error = QStringLiteral("未知的数据集“%1”").arg(dataSet);
            return {};
        }
        const int f = ds->fieldIndex(field);
        if (f < 0) {
            *error = QStringLiteral("数据集“%1”中没有字段“%2”").arg(dataSet, field);
            return {};
        }
        const int rows = ds->rowCount();
        if (rows == 0)
            return {};
        // Reads the row setRow recorded for this data set (0 if none), clamped into range: a
        // recorded row 7 on a 5-row set reads row 4.
        const int row = qBound(0, rowOf.value(ds, 0), rows - 1);
        return ds->value(row, f);
    }

    bool nameValue(const QString &name, QVariant *value) override
    {
        // Built-in names first (Page, TotalPages and Line, each with or without '#'), then
        // variables set on the engine, then template variables, so a built-in hides either kind of
        // variable of the same name.
        const QString key = name.toLower();
        if (key == QLatin1String("page#") || key == QLatin1String("page")) {
            *value = pageNo;
            return true;
        }
        if (key == QLatin1String("totalpages#") || key == QLatin1String("totalpages")) {
            *value = totalPages;
            return true;
        }
        if (key == QLatin1String("line#") || key == QLatin1String("line")) {
            *value = line;
            return true;
        }
        // setVariable stores names in lower case, so this lookup with the lowered name matches any
        // case.
        auto it = engine.m_variables.find(key);
        if (it != engine.m_variables.end()) {
            *value = *it;
            return true;
        }
        for (const ReportVariable &v : engine.m_template.variables) {
            if (v.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A variable reached through more than 8 nested variable evaluations, one that names
            // itself for example, gives null instead of recursing further.
            if (variableDepth > 8) {
                *value = QVariant();
                return true;
            }
            ParsedExpression e = parseExpression(v.expression);
            // A variable whose expression does not parse has its text as its value.
            if (!e.expr) {
                *value = v.expression;
                return true;
            }
            ++variableDepth;
            // An evaluation error inside a variable is dropped; the caller only sees the value.
            QString err;
            *value = evaluate(*e.expr, *this, &err);
            --variableDepth;
            return true;
        }
        return false;
    }

    QVariant aggregateValue(const ExprNode &node, QString *error) override
    {
        // Only nodes that setupAggregates registered for this template page are found.
        Aggregate *a = aggregates.value(&node).get();
        if (!a) {
            *error = QStringLiteral("聚合函数不在数据带中");
            return {};
        }
        if (!a->error.isEmpty()) {
            *error = a->error;
            return {};
        }
        // The scope follows the band being laid out: page bands read page values, footers and data
        // bands group values, and any other kind, ReportSummary, GroupHeader and Child included,
        // the running total.
        const AggValues *v = &a->total;
        const BandKind k = currentBand ? currentBand->kind : BandKind::ReportSummary;
        if (k == BandKind::PageFooter || k == BandKind::PageHeader || k == BandKind::ColumnFooter)
            v = &a->page;
        else if (k == BandKind::Footer || k == BandKind::GroupFooter || isDataBand(k))
            v = &a->group;
        else if ((k == BandKind::ReportTitle || k == BandKind::Header || k == BandKind::ColumnHeader)
                 && priorTotals && priorTotals->contains(&node))
            v = &priorTotals->find(&node).value();
        // Names are compared in upper case exactly; any other name, AVG for example, takes the
        // mean, 0 when no rows were counted: sum 10 over 4 rows gives 2.5.
        if (node.name == QLatin1String("COUNT"))
            return double(v->count);
        if (node.name == QLatin1String("SUM"))
            return v->sum;
        if (node.name == QLatin1String("MIN"))
            return v->min;
        if (node.name == QLatin1String("MAX"))
            return v->max;
        return v->count ? v->sum / double(v->count) : 0.0;
    }

    bool callUserFunction(const QString &name, const QVariantList &args, QVariant *result) override
    {
        // False tells the evaluator the name is not a registered user function.
        if (!engine.m_functions.isRegistered(name))
            return false;
        *result = engine.m_functions.call(name, args);
        return true;
    }

private:
    const ReportEngine &engine;
    PreparedReport result;
    const ReportPage *page = nullptr;
    // 1-based number of the current page across all template pages of the report.
    int pageNo = 0;
    // 0 until a second pass knows the page count.
    int totalPages = 0;
    // 1-based row number within the data band being printed, saved and restored around nested
    // bands by printData.
    int line = 0;
    int variableDepth = 0;
    // In pixels: curY is where the next band starts; freeBottom is the lowest a band may reach
    // before breaking, above the reserved footer bands; contentTop is where the page's repeated
    // header bands ended.
    double curY = 0, freeBottom = 0, contentTop = 0;
    const ReportBand *currentBand = nullptr;
    // Current row per data set, set by setRow and read by fieldValue.
    QHash<const ReportDataSource *, int> rowOf;
    MemoCache &memoCache;
    QHash<const ReportObject *, QImage> imageCache;
    QHash<const ExprNode *, std::shared_ptr<Aggregate>> aggregates;
    // For each target data band, the aggregates each of its printed rows feeds.
    QHash<const ReportBand *, QList<Aggregate *>> aggregatesByBand;
    const QHash<const ExprNode *, AggValues> *priorTotals = nullptr;
    std::vector<std::unique_ptr<DataNode>> nodes;
    QList<DataNode *> topNodes;
    QList<DataNode *> iterating;  // data bands being printed, outermost first
    QList<const ReportBand *> openGroups;  // group headers whose groups are printing
    // The first band of each of these kinds, by top position, on the current template page.
    const ReportBand *pageHeader = nullptr, *pageFooter = nullptr, *title = nullptr, *summary = nullptr,
                     *columnHeader = nullptr, *columnFooter = nullptr;

    const QList<MemoPart> &memoParts(const ReportObject &o)
    {
        // Parsed once per memo object and shared by both passes and any subreport child, so one
        // expression node pointer identifies one aggregate everywhere.
        auto it = memoCache.find(&o);
        if (it == memoCache.end()) {
            QList<MemoPart> parts;
            // A memo with expressions turned off becomes a single literal part holding its whole
            // text.
            if (o.allowExpressions)
                parts = parseMemoText(o.text);
            else
                parts << MemoPart{o.text, {}, {}, {}};
            it = memoCache.insert(&o, parts);
        }
        return *it;
    }

    const ReportBand *bandNamed(const QString &name) const
    {
        // Looks only at the current template page, without regard to case.
        for (const ReportBand &b : page->bands)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
        return nullptr;
    }

    // ---- setting up a template page ----------------------------------------
    void buildTree()
    {
        // Bands are linked by their top position: headers and group headers above a data band
        // belong to the next data band, footers close the innermost open one.
        nodes.clear();
        topNodes.clear();
        pageHeader = pageFooter = title = summary = columnHeader = columnFooter = nullptr;
        QList<const ReportBand *> sorted;
        for (const ReportBand &b : page->bands)
            sorted << &b;
        // The stable sort keeps template order for bands with the same top.
        std::stable_sort(sorted.begin(), sorted.end(), [](auto *a, auto *b) { return a->top < b->top; });
        const ReportBand *pendingHeader = nullptr;
        QList<const ReportBand *> pendingGroups;
        QList<DataNode *> open;
        // Only the first band of each page-level kind is used; later ones are ignored.
        auto firstOf = [](const ReportBand *&slot, const ReportBand *b) { if (!slot) slot = b; };
        for (const ReportBand *b : sorted) {
            switch (b->kind) {
            case BandKind::PageHeader: firstOf(pageHeader, b); break;
            case BandKind::PageFooter: firstOf(pageFooter, b); break;
            case BandKind::ReportTitle: firstOf(title, b); break;
            case BandKind::ReportSummary: firstOf(summary, b); break;
            case BandKind::ColumnHeader: firstOf(columnHeader, b); break;
            case BandKind::ColumnFooter: firstOf(columnFooter, b); break;
            // A second Header before any data band replaces the first.
            case BandKind::Header: pendingHeader = b; break;
            case BandKind::GroupHeader: pendingGroups << b; break;
            case BandKind::MasterData:
            case BandKind::DetailData: {
                auto node = std::make_unique<DataNode>();
                node->band = b;
                node->header = pendingHeader;
                node->groupHeaders = pendingGroups;
                // One footer slot per group level, null until a GroupFooter fills it.
                node->groupFooters = QList<const ReportBand *>(pendingGroups.size(), nullptr);
                pendingHeader = nullptr;
                pendingGroups.clear();
                // A detail band nests under the first open node, the master; a master band, or a
                // detail with nothing open, starts a new top-level node.
                if (b->kind == BandKind::DetailData && !open.isEmpty()) {
                    open.first()->children << node.get();
                    // Open becomes master plus this detail, so a second detail band is another
                    // child of the same master, not of the first detail. E.g. Header, Master M,
                    // Detail D, Footer, Footer: D is M's child; the first Footer closes D, the
                    // second M.
                    open = {open.first(), node.get()};
                } else {
                    topNodes << node.get();
                    open = {node.get()};
                }
                nodes.push_back(std::move(node));
                break;
            }
            case BandKind::Footer:
                if (!open.isEmpty()) {
                    // A node's first footer is kept, but every Footer still closes a node.
                    if (!open.last()->footer)
                        open.last()->footer = b;
                    open.removeLast();
                }
                break;
            case BandKind::GroupFooter:
                // Footers close the groups from the innermost outwards.
                if (!open.isEmpty()) {
                    QList<const ReportBand *> &footers = open.last()->groupFooters;
                    // Fills the innermost empty slot: with two group levels the first GroupFooter
                    // below the data band closes level 1, the next level 0.
                    for (qsizetype i = footers.size() - 1; i >= 0; --i)
                        if (!footers[i]) {
                            footers[i] = b;
                            break;
                        }
                }
                break;
            // Child bands print only through a parent's child name in placeBand.
            case BandKind::Child:
                break;
            }
        }
    }

    const DataNode *nodeOfFooter(const ReportBand *b) const
    {
        // The first node that has the band as header, footer, group header or group footer.
        for (const auto &n : nodes)
            if (n->footer == b || n->header == b || n->groupFooters.contains(b) || n->groupHeaders.contains(b))
                return n.get();
        return nullptr;
    }

    // Creates the page's aggregates afresh and picks, for each, the data band whose rows feed it.
    void setupAggregates()
    {
        aggregates.clear();
        aggregatesByBand.clear();
        const ReportBand *firstData = topNodes.isEmpty() ? nullptr : topNodes.first()->band;
        for (const ReportBand &b : page->bands) {
            for (const ReportObject &o : b.objects) {
                for (const ExprNode *n : aggregatesOf(o)) {
                    auto a = std::make_shared<Aggregate>();
                    a->node = n;
                    a->container = &b;
                    // A band named in the aggregate must be a data band on this page, otherwise
                    // the aggregate carries an error.
                    if (!n->band.isEmpty()) {
                        const ReportBand *t = bandNamed(n->band);
                        if (t && isDataBand(t->kind))
                            a->target = t;
                        else
                            a->error = QStringLiteral("未知的数据带“%1”").arg(n->band);
                    } else {
                        QStringList sets;
                        // The data sets the first argument reads decide which data band fits.
                        if (!n->args.isEmpty())
                            collectDataSets(n->args.first(), sets);
                        // Without a band name the target is, in order: the node the memo's band
                        // frames, if its data set is read or none is; the memo's own band if that
                        // is a data band; the first node whose data set is read; the first
                        // top-level data band.
                        const DataNode *owner = nodeOfFooter(&b);
                        if (owner && (sets.isEmpty() || sets.contains(owner->band->dataSet, Qt::CaseInsensitive)))
                            a->target = owner->band;
                        if (!a->target && isDataBand(b.kind)
                            && (sets.isEmpty() || sets.contains(b.dataSet, Qt::CaseInsensitive)))
                            a->target = &b;
                        for (const auto &dn : nodes)
                            if (!a->target && sets.contains(dn->band->dataSet, Qt::CaseInsensitive))
                                a->target = dn->band;
                        if (!a->target)
                            a->target = firstData;
                        if (!a->target)
                            a->error = QStringLiteral("模板中没有数据带");
                    }
                    // An aggregate with no target is fed by no rows and keeps its error.
                    if (a->target)
                        aggregatesByBand[a->target] << a.get();
                    aggregates.insert(n, a);
                }
            }
        }
    }

    // ---- pages ---------------------------------------------------------------
    double px(double mm) const { return mm * PixelsPerMm; }

    // The finished pages to the sink. Not while a band kept together is placed: it may
    // still take its rows back from the pages it ran onto.
    int keepDepth = 0;
    void handOver()
    {
        // Without a sink the pages stay in the result and run() returns them; inside a
        // kept-together part they are held back so restore can still cut them off.
        if (!sink || keepDepth > 0)
            return;
        // Once the sink has refused a page, the rest are dropped but still counted in handed.
        for (PreparedPage &p : result.pages) {
            if (!stopped && !sink(std::move(p)))
                stopped = true;
            ++handed;
        }
        // Emptied so a page is never handed twice; startPage appends the next page right after.
        result.pages.clear();
    }
    // Where bands start across: the page's left margin, or the subreport's left edge.
    double leftEdge() const { return inSubreport ? 0 : px(page->leftMargin); }

    // ---- subreports -----------------------------------------------------------
    struct SubreportOut {
        QList<PreparedItem> items;   // relative to the subreport's top-left corner
        double height = 0;
    };

    // The bands of a subreport's page one below the other, with no page of their
    // own: title, column header, data with headers, footers and groups, summary.
    // Page headers and footers belong to the page the subreport prints on.
    SubreportOut runSubreport(const ReportPage &p, const LayoutRun &parent)
    {
        inSubreport = true;
        subreportDepth = parent.subreportDepth + 1;
        pageNo = parent.pageNo;
        totalPages = parent.totalPages;
        priorTotals = parent.priorTotals;
        rowOf = parent.rowOf;   // the parent's current rows stay readable
        page = &p;
        buildTree();
        setupAggregates();
        result.pages = {PreparedPage()};
        curY = contentTop = 0;
        // With no bottom, placeBand never breaks; newPage also does nothing in a subreport.
        freeBottom = std::numeric_limits<double>::max();
        if (title)
            placeBand(title, false);
        if (columnHeader)
            placeBand(columnHeader, false);
        for (DataNode *n : topNodes)
            printData(n);
        if (summary)
            placeBand(summary, false);
        // Started at 0, curY is now the height the subreport took.
        return {result.pages.first().items, curY};
    }

    const ReportPage *pageNamed(const QString &name) const
    {
        for (const ReportPage &p : engine.m_template.pages)
            if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                return &p;
        return nullptr;
    }

    // A subreport laid out in its object's rectangle; the errors it met join
    // this report's. One that names no page, its own page or nests too deep
    // prints nothing.
    SubreportOut subreportOf(const ReportObject &o)
    {
        // A missing page, the page it sits on, or 8 levels of nesting give an empty result with
        // height 0.
        const ReportPage *p = pageNamed(o.subreportPage);
        if (!p || p == page || subreportDepth >= MaxSubreportDepth)
            return {};
        // The child has no sink, so its handOver does nothing and its single page stays in its
        // result.
        LayoutRun child(engine, memoCache);
        SubreportOut out = child.runSubreport(*p, *this);
        // The child's errors are merged without duplicates.
        for (const QString &e : child.result.errors)
            if (!reportedErrors.contains(e)) {
                reportedErrors.insert(e);
                result.errors << e;
            }
        return out;
    }

    static constexpr int MaxSubreportDepth = 8;
    bool inSubreport = false;
    int subreportDepth = 0;

    // Images, rows, the band tree and aggregates are rebuilt for each template page; the page
    // number carries on.
    void runPage(const ReportPage &p)
    {
        page = &p;
        imageCache.clear();
        rowOf.clear();
        buildTree();
        setupAggregates();
        startPage(true);
        for (DataNode *n : topNodes)
            printData(n);
        if (summary)
            placeBand(summary);
        endPage();
    }

    void startPage(bool firstOfTemplate)
    {
        // Pages before this one can no longer change, so they may go to the sink.
        handOver();   // the pages before this one are finished
        PreparedPage pp;
        pp.sizeMm = QSizeF(page->paperWidth, page->paperHeight);
        pp.size = QSizeF(px(page->paperWidth), px(page->paperHeight));
        pp.landscape = page->landscape;
        result.pages << pp;
        ++pageNo;
        // Page-scope aggregate values restart with each page.
        for (auto &a : aggregates)
            a->page = AggValues();
        curY = px(page->topMargin);
        // Room for the page footer and column footer is kept free at the bottom.
        freeBottom = px(page->paperHeight - page->bottomMargin);
        if (pageFooter)
            freeBottom -= pageFooter->height;
        if (columnFooter)
            freeBottom -= columnFooter->height;
        // The title prints only on a template page's first page, before or after the page header
        // as the page chooses.
        if (firstOfTemplate && title && page->titleBeforeHeader)
            placeBand(title, false);
        // pageNo is report-wide, so only the report's first page can skip the page header.
        if (pageHeader && (pageNo > 1 || pageHeader->printOnFirstPage))
            placeBand(pageHeader, false);
        if (firstOfTemplate && title && !page->titleBeforeHeader)
            placeBand(title, false);
        if (columnHeader)
            placeBand(columnHeader, false);
        // Headers of data bands still printing and of open groups repeat when they ask for it.
        for (DataNode *n : iterating)
            if (n->header && n->header->reprintOnNewPage)
                placeBand(n->header, false);
        for (const ReportBand *g : openGroups)
            if (g->reprintOnNewPage)
                placeBand(g, false);
        // Bands above this are repeats; a page is empty of content while curY stays here.
        contentTop = curY;
    }

    void endPage()
    {
        if (columnFooter) {
            // The column footer sits right above the reserved page footer space, or lower if the
            // content already reached past that.
            curY = std::max(curY, freeBottom);
            placeBand(columnFooter, false);
        }
        // In the first pass the page total is 0, so the footer prints on every page; in the second
        // it is skipped on the last page unless printOnLastPage.
        if (pageFooter && (pageNo > 1 || pageFooter->printOnFirstPage)
            && (totalPages == 0 || pageNo < totalPages || pageFooter->printOnLastPage)) {
            // The page footer is pinned to the bottom margin.
            curY = px(page->paperHeight - page->bottomMargin) - pageFooter->height;
            placeBand(pageFooter, false);
        }
    }

    void newPage()
    {
        if (inSubreport)   // a subreport has no pages: its band grows instead
            return;
        endPage();
        startPage(false);
    }

    // ---- data ---------------------------------------------------------------
    void printData(DataNode *node)
    {
        const ReportBand *band = node->band;
        // A band with no data set prints its own rowCount rows; a named data set that is not
        // registered gives 0 rows.
        const ReportDataSource *ds = band->dataSet.isEmpty() ? nullptr : engine.dataSet(band->dataSet);
        const int rows = ds ? ds->rowCount() : (band->dataSet.isEmpty() ? band->rowCount : 0);
        // Group values of this band's aggregates restart even when it prints no rows, so its
        // footer-scope readers start from zero.
        for (Aggregate *a : aggregatesByBand.value(band))
            a->group = AggValues();
        if (rows <= 0)
            return;
        // Saved so a detail band's numbering leaves the master's Line as it was.
        const int savedLine = line;
        line = 1;
        // The header reads the first row.
        setRow(node, 0);
        if (node->header)
            placeBand(node->header);
        iterating << node;
        QList<ParsedExpression> conditions;
        for (const ReportBand *g : node->groupHeaders)
            conditions << parseExpression(g->condition);
        printRows(node, conditions, 0, 0, rows);
        // Popped before the footer, so a page break while placing the footer does not repeat the
        // header.
        iterating.removeLast();
        if (node->footer)
            placeBand(node->footer);
        line = savedLine;
    }

    void setRow(const DataNode *node, int row)
    {
        // A band without a data set only moves the line number.
        if (const ReportDataSource *ds = node->band->dataSet.isEmpty() ? nullptr : engine.dataSet(node->band->dataSet))
            rowOf[ds] = row;
        line = row + 1;
    }

    QString groupKey(const DataNode *node, const ParsedExpression &condition, int row)
    {
        // Without a parsed condition every row has the same empty key, so the whole range is one
        // group.
        if (!condition.expr)
            return {};
        setRow(node, row);
        QString err;
        // An evaluation error is dropped; the key compares as text.
        return valueToText(evaluate(*condition.expr, *this, &err));
    }

    // Rows [from, to) at group level `level`: runs of rows with the same
    // condition value become groups, each with its header and footer.
    void printRows(DataNode *node, const QList<ParsedExpression> &conditions, int level, int from, int to)
    {
        // Past the last group level each row prints; a kept-together data band moves whole to a
        // new page when it does not fit.
        if (level == conditions.size()) {
            for (int r = from; r < to && !stopped; ++r) {
                if (node->band->keepTogether)
                    keptTogether([&] { printRow(node, r); });
                else
                    printRow(node, r);
            }
            return;
        }
        for (int r = from; r < to && !stopped;) {
            const QString key = groupKey(node, conditions[level], r);
            int end = r + 1;
            // Only consecutive rows share a group: keys A, A, B, A make groups [0,2), [2,3),
            // [3,4).
            while (end < to && groupKey(node, conditions[level], end) == key)
                ++end;
            const ReportBand *header = node->groupHeaders[level];
            if (header->keepTogether)
                keptTogether([&] { printGroup(node, conditions, level, r, end); });
            else
                printGroup(node, conditions, level, r, end);
            r = end;
        }
    }

    void printGroup(DataNode *node, const QList<ParsedExpression> &conditions, int level, int from, int to)
    {
        const ReportBand *header = node->groupHeaders[level];
        const ReportBand *footer = node->groupFooters[level];
        // Aggregates in this group's header or footer restart for each group.
        for (const auto &a : aggregates)
            if (a->container == header || (footer && a->container == footer))
                a->group = AggValues();
        // The group header reads the group's first row, the footer its last.
        setRow(node, from);
        placeBand(header);
        openGroups << header;
        printRows(node, conditions, level + 1, from, to);
        openGroups.removeLast();
        if (footer) {
            setRow(node, to - 1);
            placeBand(footer);
        }
    }

    void printRow(DataNode *node, int r)
    {
        setRow(node, r);
        placeBand(node->band);
        // Each printed row feeds every aggregate aimed at its band, into all three scopes.
        for (Aggregate *a : aggregatesByBand.value(node->band)) {
            double v = 0;
            // COUNT adds 0 without evaluating its argument, so only its count matters.
            if (a->node->name != QLatin1String("COUNT")) {
                QString err;
                v = toNumber(evaluate(*a->node->args.first(), *this, &err));
                // The first error is kept and shown by every reader of the aggregate.
                if (!err.isEmpty() && a->error.isEmpty())
                    a->error = err;  // a sum over failing values is no sum: say why
            }
            a->group.add(v);
            a->page.add(v);
            a->total.add(v);
        }
        for (DataNode *child : node->children)
            printData(child);
        // Detail bands may move rows; this puts the row back for whatever is evaluated next.
        setRow(node, r);
    }

    // What a kept-together part may have to undo: it is printed again on a
    // new page when it ran over a page break but did not start at a page top.
    struct Snapshot {
        // Page count and the number of items on the last page, enough to cut back what the part
        // added.
        qsizetype pages = 0, items = 0;
        int pageNo = 0, line = 0;
        double curY = 0, freeBottom = 0, contentTop = 0;
        QHash<const ReportDataSource *, int> rowOf;
        QHash<Aggregate *, std::array<AggValues, 3>> values;
    };

    Snapshot snapshot()
    {
        // The last page's item count is taken; result always holds a page here since startPage
        // runs first.
        Snapshot s{result.pages.size(), result.pages.last().items.size(), pageNo, line, curY, freeBottom, contentTop, rowOf, {}};
        for (const auto &a : aggregates)
            s.values.insert(a.get(), {a->group, a->page, a->total});
        return s;
    }

    void restore(const Snapshot &s)
    {
        // Since handOver holds pages back while keepDepth is above 0, this only drops pages the
        // kept part created.
        result.pages.resize(s.pages);
        result.pages.last().items.resize(s.items);
        pageNo = s.pageNo;
        line = s.line;
        curY = s.curY;
        freeBottom = s.freeBottom;
        contentTop = s.contentTop;
        rowOf = s.rowOf;
        for (auto it = s.values.begin(); it != s.values.end(); ++it) {
            it.key()->group = it.value()[0];
            it.key()->page = it.value()[1];
            it.key()->total = it.value()[2];
        }
    }

    template<typename Print>
    void keptTogether(Print print)
    {
        ++keepDepth;
        // The guard lowers the depth even on an early exit, so pages are handed over again
        // afterwards.
        const auto done = qScopeGuard([this] { --keepDepth; });
        const Snapshot before = snapshot();
        print();
        if (result.pages.size() > before.pages && before.curY > before.contentTop + 0.01) {
            restore(before);
            newPage();
            print();
        }
    }

    // ---- bands --------------------------------------------------------------
    struct BandOut {
        double height = 0;
        QList<PreparedItem> items;  // relative to the band's top-left
    };

    QString displayText(const ReportObject &o, const QVariant &v)
    {
        // Hidden zeros print as empty text for every display kind.
        if (o.hideZeros && isNumeric(v) && toNumber(v) == 0)
            return {};
        switch (o.displayKind) {
        case DisplayKind::Numeric: {
            bool ok = false;
            double d = toNumber(v, &ok);
            // A value that is not a number, is null or is blank text prints as plain text.
            if (!ok || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
                return valueToText(v);
            if (o.hideZeros && d == 0)
                return {};
            // Without a thousands separator of its own, a decimal comma takes the point.
            const QString decimal = o.decimalSeparator.isEmpty() ? QStringLiteral(".") : o.decimalSeparator;
            // Thousands default to ',' but become '.' when the decimal separator is ',': decimal
            // ',' with no thousands gives '.' thousands.
            const QString thousands = !o.thousandSeparator.isEmpty() ? o.thousandSeparator
                                    : decimal == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
            return formatNumber(o.displayFormat, d, decimal, thousands);
        }
        case DisplayKind::DateTime: {
            // A date memo shows text that is neither date nor number, and anything that gives no
            // valid date, as plain text.
            const QDateTime dt = v.isNull() || isTextOnly(v) ? QDateTime() : dateTimeOf(v);
            return dt.isValid() ? formatDateTime(o.displayFormat, dt) : valueToText(v);
        }
        case DisplayKind::Boolean:
            // Booleans are formatted with the 'b' format kind.
            return formatWithSuffix(QLatin1Char('b'), o.displayFormat, v);
        case DisplayKind::Text:
            break;
        }
        return valueToText(v);
    }

    // A text that is neither a date nor a number prints as it is in a date memo.
    static bool isTextOnly(const QVariant &v)
    {
        if (v.typeId() != QMetaType::QString)
            return false;
        bool number = false;
        v.toString().trimmed().toDouble(&number);
        return !number && !dateTimeOf(v).isValid();
    }

    // An error shown in a memo goes into the report's list once, however many
    // rows print it; the expression is cut so the list stays readable.
    void noteError(const ReportObject &o, const QString &source, const QString &err)
    {
        // Sources longer than 60 characters are cut to 60 plus an ellipsis.
        const QString shown = source.size() > 60 ? source.left(60) + QStringLiteral("…") : source;
        const QString msg = QStringLiteral("%1：表达式“%2”：%3").arg(o.name, shown, err);
        // The same message from many rows enters the error list once.
        if (!reportedErrors.contains(msg)) {
            reportedErrors.insert(msg);
            result.errors << msg;
        }
    }

    // The memo's text; *failed gets the lines (from 0, as the text's line
    // breaks part them) that hold an error.
    QString memoText(const ReportObject &o, QSet<int> *failed)
    {
        failed->clear();
        if (!o.dataField.isEmpty()) {
            // A memo bound to a field shows it whatever its text says.
            const QString set = o.dataSet.isEmpty() && currentBand ? currentBand->dataSet : o.dataSet;
            QString err;
            const QVariant v = fieldValue(set, o.dataField, &err);
            if (err.isEmpty())
                return displayText(o, v);
            failed->insert(0);
            noteError(o, QStringLiteral("%1.\"%2\"").arg(set, o.dataField), err);
            return QStringLiteral("[错误：%1]").arg(err);
        }
        QString out;
        for (const MemoPart &part : memoParts(o)) {
            // A part with no expression and no parse error is plain text.
            if (!part.expr && part.error.isEmpty()) {
                out += part.literal;
                continue;
            }
            // A parse error counts as a failure even when no expression was built.
            QString err = part.error;
            QVariant v;
            if (part.expr)
                v = evaluate(*part.expr, *this, &err);
            if (!err.isEmpty()) {
                failed->insert(int(out.count(QLatin1Char('\n'))));
                out += QStringLiteral("[错误：%1]").arg(err);
                noteError(o, part.source, err);
                continue;
            }
            // A part's own format wins over the memo's display format.
            out += part.formatKind.isNull() ? displayText(o, v) : formatWithSuffix(part.formatKind, part.format, v);
        }
        return out;
    }

    // An error text is wrapped anywhere and shrunk (down to a small size), and
    // what still does not fit is cut, so that it never covers the objects
    // around its memo.
    void fitInside(PreparedItem &it)
    {
        // The space inside the gaps, at least 1 pixel wide.
        const double width = std::max(1.0, it.rect.width() - 2 * it.gapX);
        const double height = std::max(0.0, it.rect.height() - 2 * it.gapY);
        MeasuredText m;
        // Shrinks one pixel at a time until every line fits or the size reaches the minimum of 6.
        for (int size = it.font.pixelSize(); ; --size) {
            it.font.setPixelSize(size);
            m = measure(it.font, it.text, width, true);
            if (m.lines.size() * m.lineHeight <= height || size <= MinErrorPixelSize)
                break;
        }
        // Whole lines that fit; the small addition keeps 36 / 12 from rounding down to 2. A height
        // below one line gives 0 lines.
        const qsizetype fits = qsizetype(std::floor(height / m.lineHeight + 1e-9));
        if (m.lines.size() > fits) {
            m.lines.resize(fits);
            if (!m.lines.isEmpty())
                m.lines.last() = QFontMetricsF(it.font).elidedText(m.lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
        }
        // Any line still wider than the memo is elided as well.
        for (QString &line : m.lines)
            if (QFontMetricsF(it.font).horizontalAdvance(line) > width)
                line = QFontMetricsF(it.font).elidedText(line, Qt::ElideRight, width);
        it.lines = m.lines;
        it.lineHeight = m.lineHeight;
        it.color = ErrorTextColor;
    }

    static constexpr int MinErrorPixelSize = 6;
    QSet<QString> reportedErrors;

    // Lines of a failing paragraph are given as one line cut to the width, so
    // that an error does not push the good lines out of the memo.
    MeasuredText measure(const QFont &font, const QString &text, double width, bool wrap, const QSet<int> &failed = {})
    {
        MeasuredText m;
        QFontMetricsF fm(font);
        m.lineHeight = fm.lineSpacing();
        // Each line break starts a paragraph; paragraph indices match the failed line numbers
        // memoText gives.
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            const QString &para = paragraphs[i];
            // A failing paragraph stays one elided line, so it cannot push good lines out.
            if (failed.contains(int(i))) {
                m.errorLines << int(m.lines.size());
                m.lines << fm.elidedText(para, Qt::ElideRight, std::max(1.0, width));
                continue;
            }
            // Unwrapped text, empty paragraphs and ones that fit are kept whole.
            if (!wrap || para.isEmpty() || fm.horizontalAdvance(para) <= width) {
                m.lines << para;
                continue;
            }
            QTextLayout layout(para, font);
            QTextOption opt;
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opt);
            layout.beginLayout();
            for (;;) {
                QTextLine l = layout.createLine();
                if (!l.isValid())
                    break;
                // At least 1 pixel wide, so the layout still advances on a zero-width memo.
                l.setLineWidth(std::max(1.0, width));
                QString piece = para.mid(l.textStart(), l.textLength());
                // Trailing spaces at a wrap point are dropped.
                while (piece.endsWith(QLatin1Char(' ')))
                    piece.chop(1);
                m.lines << piece;
            }
            layout.endLayout();
        }
        return m;
    }

    QImage image(const ReportObject &o)
    {
        // Decoded once per object per template page; data that does not load gives a null image.
        auto it = imageCache.find(&o);
        if (it == imageCache.end()) {
            QImage img;
            img.loadFromData(o.picture);
            it = imageCache.insert(&o, img);
        }
        return *it;
    }

    // Lays out one band's objects relative to its top-left corner and finds its height, growing it
    // in stretched bands.
    BandOut layoutBand(const ReportBand *band)
    {
        BandOut out;
        out.height = band->height;
        const ReportBand *saved = currentBand;
        // Memos read fields and aggregate scopes from the band being laid out; the previous band
        // is restored at the end.
        currentBand = band;
        QList<int> maxHeightItems;
        for (const ReportObject &o : band->objects) {
            if (!o.visible)
                continue;
            if (o.kind == ObjectKind::Subreport) {
                // The band grows to hold what the subreport prints.
                const SubreportOut sub = subreportOf(o);
                for (PreparedItem it : sub.items) {
                    it.rect.translate(o.left, o.top);
                    it.line.translate(o.left, o.top);
                    out.items << std::move(it);
                }
                // The band grows to the subreport object's top plus its own height or the
                // subreport's, whichever is larger.
                out.height = std::max(out.height, o.top + std::max(o.height, sub.height));
                continue;
            }
            PreparedItem it;
            it.name = o.name;
            it.rect = QRectF(o.left, o.top, o.width, o.height);
            it.frameLines = o.frameLines;
            it.frameWidth = o.frameWidth;
            it.frameColor = o.frameColor;
            it.fill = o.fill;
            switch (o.kind) {
            case ObjectKind::Memo: {
                it.kind = PreparedItem::Text;
                QSet<int> failed;
                it.text = memoText(o, &failed);
                it.font = reportFont(o);
                it.color = o.fontColor;
                it.align = o.hAlign | o.vAlign;
                // A memo whose every line failed shows its error as large as
                // fits; otherwise the good lines print and only the failing
                // ones are marked.
                if (!failed.isEmpty() && failed.size() == it.text.count(QLatin1Char('\n')) + 1) {
                    fitInside(it);
                    break;
                }
                const MeasuredText m = measure(it.font, it.text, o.width - 2 * it.gapX, o.wordWrap, failed);
                it.lines = m.lines;
                it.lineHeight = m.lineHeight;
                it.errorLines = m.errorLines;
                // In stretched bands a memo grows to its lines plus both gaps but never shrinks
                // below its design height.
                if (band->stretched && o.stretch != StretchMode::None) {
                    const double need = m.lines.size() * m.lineHeight + 2 * it.gapY;
                    it.rect.setHeight(std::max(o.height, need));
                }
                break;
            }
            case ObjectKind::Line:
                it.kind = PreparedItem::Line;
                // A line is diagonal, vertical when it has no width, or else horizontal along its
                // top; its rect is the box of its ends.
                it.line = o.diagonal ? QLineF(o.left, o.top, o.left + o.width, o.top + o.height)
                                     : (o.width == 0 ? QLineF(o.left, o.top, o.left, o.top + o.height)
                                                     : QLineF(o.left, o.top, o.left + o.width, o.top));
                it.rect = QRectF(it.line.p1(), it.line.p2()).normalized();
                break;
            case ObjectKind::Shape:
                it.kind = preparedShapeKind(o.shape);
                if (it.kind == PreparedItem::Line)
                    it.line = shapeDiagonal(o.shape, it.rect);
                break;
            case ObjectKind::Picture:
                it.kind = PreparedItem::Picture;
                it.image = image(o);
                it.keepAspect = o.keepAspect;
                break;
            case ObjectKind::Subreport:
                break;
            }
            if (band->stretched && o.stretch == StretchMode::MaxHeight)
                maxHeightItems << int(out.items.size());
            // Only stretched bands grow to the lowest item bottom.
            if (band->stretched)
                out.height = std::max(out.height, it.rect.bottom());
            out.items << it;
        }
        // After all objects are placed, MaxHeight items reach the band's final bottom; vertical
        // lines get their end moved down too.
        for (int i : maxHeightItems) {
            PreparedItem &it = out.items[i];
            it.rect.setBottom(out.height);
            if (it.kind == PreparedItem::Line && it.line.dx() == 0)
                it.line.setP2(QPointF(it.line.x1(), out.height));
        }
        currentBand = saved;
        return out;
    }

    void placeBand(const ReportBand *band, bool mayBreak = true)
    {
        // An invisible band takes no space and its child band is not placed either.
        if (!band->visible)
            return;
        // A band that starts a new page does so only when the page already has content.
        if (mayBreak && band->startNewPage && curY > contentTop + 0.01)
            newPage();
        BandOut out = layoutBand(band);
        // A band that does not fit breaks the page, unless the page is still empty; a band taller
        // than an empty page is placed and overflows.
        if (mayBreak && curY + out.height > freeBottom + 0.01 && curY > contentTop + 0.01) {
            newPage();
            // Laid out again because page number and page aggregates changed.
            out = layoutBand(band);  // page values changed
        }
        const QPointF origin(leftEdge(), curY);
        PreparedPage &pp = result.pages.last();
        for (PreparedItem &it : out.items) {
            it.rect.translate(origin);
            it.line.translate(origin);
            pp.items << std::move(it);
        }
        curY += out.height;
        if (!band->child.isEmpty()) {
            const ReportBand *child = bandNamed(band->child);
            // The child must be a different band of kind Child; the depth limit of 16 stops chains
            // that loop.
            if (child && child != band && child->kind == BandKind::Child && childDepth < 16) {
                ++childDepth;
                placeBand(child, mayBreak);
                --childDepth;
            }
        }
    }

    int childDepth = 0;
};

bool ReportEngine::loadFromFile(const QString &path)
{
    TemplateLoadResult r = readTemplateFile(path);
    // On failure the template is emptied and the engine is not loaded, while the error and notes
    // are kept.
    m_loaded = r.ok;
    m_error = r.error;
    m_notes = r.notes;
    m_template = r.ok ? r.report : ReportTemplate();
    return r.ok;
}

bool ReportEngine::loadFromData(const QByteArray &xml)
{
    TemplateLoadResult r = readTemplate(xml);
    m_loaded = r.ok;
    m_error = r.error;
    m_notes = r.notes;
    m_template = r.ok ? r.report : ReportTemplate();
    return r.ok;
}

void ReportEngine::setTemplate(const ReportTemplate &tpl)
{
    m_template = tpl;
    m_loaded = true;
    // A template given directly is always loaded and clears the previous error and notes.
    m_error.clear();
    m_notes.clear();
}

void ReportEngine::addDataSet(const ReportDataSource *ds)
{
    if (!ds)
        return;
    // A data set replaces any with the same name, compared without regard to case; null is
    // ignored.
    removeDataSet(ds->userName());
    m_dataSets << ds;
}

void ReportEngine::removeDataSet(const QString &userName)
{
    m_dataSets.removeIf([&](const ReportDataSource *d) { return d->userName().compare(userName, Qt::CaseInsensitive) == 0; });
}

const ReportDataSource *ReportEngine::dataSet(const QString &userName) const
{
    for (const ReportDataSource *d : m_dataSets)
        if (d->userName().compare(userName, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void ReportEngine::setVariable(const QString &name, const QVariant &value)
{
    // Lower-cased so nameValue finds it in any case.
    m_variables.insert(name.toLower(), value);
}

PreparedReport ReportEngine::prepare() const
{
    // An engine without a template gives an empty report.
    if (!m_loaded)
        return {};
    LayoutRun::MemoCache cache;
    LayoutRun first(*this, cache);
    PreparedReport r = first.run(0, nullptr);
    const auto totals = first.totals();
    // One pass suffices when neither the page total is used nor any aggregate totals came out of
    // the first pass.
    if (!first.usesPageTotal() && totals.isEmpty())
        return r;
    // Second pass: the page total and the grand totals are known now.
    LayoutRun second(*this, cache);
    // The first pass's page count becomes TotalPages, and its totals serve title and header bands.
    return second.run(int(r.pages.size()), &totals);
}

int ReportEngine::passes() const
{
    LayoutRun::MemoCache cache;
    LayoutRun probe(*this, cache);
    // Decides from the template alone, without laying anything out.
    return probe.usesPageTotal() || probe.hasAggregates() ? 2 : 1;
}

ReportEngine::Handed ReportEngine::prepare(const PageSink &sink) const
{
    if (!m_loaded)
        return {};
    LayoutRun::MemoCache cache;
    LayoutRun first(*this, cache);
    // With one pass, pages go straight to the sink as they are finished.
    if (passes() == 1) {
        first.sink = sink.page;
        const QStringList errors = first.run(0, nullptr).errors;
        return {first.handed, first.stopped, errors};
    }
    // In a two-pass run the first pass's pages are only counted through sink.counted, when set,
    // and then dropped; a false answer ends the whole run with no pages handed.
    first.sink = [&sink](PreparedPage &&) { return !sink.counted || sink.counted(); };
    first.run(0, nullptr);
    if (first.stopped)
        return {0, true, {}};
    const auto totals = first.totals();
    LayoutRun second(*this, cache);
    second.sink = sink.page;
    // The pages the first pass handled give the page total; handed, stopped and errors come from
    // the pass that printed.
    const QStringList errors = second.run(first.handed, &totals).errors;
    return {second.handed, second.stopped, errors};
}

}  // namespace report

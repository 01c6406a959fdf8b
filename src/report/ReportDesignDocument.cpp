/*
 * Keeps the report being designed and turns every edit into an undo step that holds a full copy of
 * the template before and after it. Edits go through changePage, which applies a callback to a
 * copy of the current page and pushes a SnapshotCommand only when the written template really
 * differs. Pushing runs the command's redo, which is what actually replaces m_report and emits
 * changed. Live edits during a mouse drag bypass this until endLive, which folds them into one
 * step. Saving and isModified compare the written form of the template with the form kept at load
 * or last save.
 */
#include "ReportDesignDocument.h"

#include "TemplateXml.h"

#include <QFile>
#include <QSet>
#include <algorithm>

namespace report {

// Holds the report before and after one change; the page shown goes with it so
// undo brings the user back to where the change was made.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(ReportDesignDocument *doc, ReportTemplate before, ReportTemplate after, int page,
                    const QString &text, const QString &mergeKey)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)), m_page(page),
          m_key(mergeKey)
    {
    }

    // Both directions swap in a whole template copy and the page it was made on, so undo also
    // returns the view to that page.
    void undo() override { m_doc->restore(m_before, m_page); }
    void redo() override { m_doc->restore(m_after, m_page); }
    // Every command with a merge key shares one id, so QUndoStack offers consecutive ones to
    // mergeWith; -1 keeps keyless commands from ever merging.
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // The cast holds because only SnapshotCommand returns the id 1 in this file.
        auto *o = static_cast<const SnapshotCommand *>(other);
        // Same key on the same page, e.g. successive steps of one band's height, merge; anything
        // else starts a new undo step.
        if (o->m_key != m_key || o->m_page != m_page)
            return false;
        // The merged step keeps its own before state and takes the newer after state, so one undo
        // returns to the state before the first change.
        m_after = o->m_after;
        return true;
    }

private:
    ReportDesignDocument *m_doc;
    ReportTemplate m_before, m_after;
    int m_page;
    QString m_key;
};

namespace {

// Where a band of each kind goes when nothing tells otherwise.
int bandRank(BandKind kind)
{
    switch (kind) {
    case BandKind::PageHeader: return 0;
    case BandKind::ReportTitle: return 1;
    case BandKind::ColumnHeader: return 2;
    case BandKind::Header:
    case BandKind::GroupHeader: return 3;
    case BandKind::MasterData: return 4;
    case BandKind::DetailData: return 5;
    // Child bands rank with detail data, so without an explicit position they land beside it.
    case BandKind::Child: return 5;
    case BandKind::GroupFooter: return 6;
    case BandKind::Footer: return 7;
    case BandKind::ReportSummary: return 8;
    case BandKind::ColumnFooter: return 9;
    case BandKind::PageFooter: return 10;
    }
    // Reached only for a kind not listed above.
    return 5;
}

double defaultBandHeight(BandKind kind)
{
    // Title and summary bands start twice as tall as every other kind.
    return kind == BandKind::ReportTitle || kind == BandKind::ReportSummary ? 37.7953 : 18.89765;
}

}  // namespace

ReportDesignDocument::ReportDesignDocument(QObject *parent) : QObject(parent)
{
    m_report.pages << ReportPage{};
}

bool ReportDesignDocument::load(const QString &path, QString *error)
{
    // On failure nothing of the current document changes; only the error text is passed out.
    TemplateLoadResult r = readTemplateFile(path);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    m_path = path;
    m_notes = r.notes;
    m_report = std::move(r.report);
    // The written form of the freshly loaded template is the baseline, so an untouched template
    // counts as unmodified and is not rewritten by save.
    m_savedForm = writeTemplate(m_report);
    m_page = 0;
    // Old undo steps refer to the previous template and would restore it, so they are dropped.
    m_undo.clear();
    emit changed();
    return true;
}

void ReportDesignDocument::setPageIndex(int index)
{
    // Out-of-range indexes and the page already shown are ignored and emit nothing.
    if (index < 0 || index >= m_report.pages.size() || index == m_page)
        return;
    m_page = index;
    emit changed();
}

bool ReportDesignDocument::isValid(ObjectRef ref) const
{
    // Checked against the current page only; a ref from another page can pass or fail by chance.
    return ref.band >= 0 && ref.band < page().bands.size() && ref.object >= 0
        && ref.object < page().bands[ref.band].objects.size();
}

QList<int> ReportDesignDocument::bandOrder() const
{
    QList<int> order;
    for (int i = 0; i < page().bands.size(); ++i)
        order << i;
    // A stable sort keeps bands with equal tops in index order, matching arrangeBands.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return page().bands[a].top < page().bands[b].top; });
    return order;
}

bool ReportDesignDocument::isModified() const
{
    // Compares serialized bytes, so an edit that was undone by hand also counts as unmodified.
    return writeTemplate(m_report) != m_savedForm;
}

bool ReportDesignDocument::save(QString *error, bool *written)
{
    if (written)
        *written = false;
    const QByteArray form = writeTemplate(m_report);
    // Nothing to write, but the undo stack is still marked clean so its clean state matches the
    // file.
    if (form == m_savedForm) {
        m_undo.setClean();
        return true;
    }
    // On a write error the baseline and clean state stay as they were, so the template still
    // counts as modified.
    if (!writeTemplateFile(m_report, m_path, error))
        return false;
    m_savedForm = form;
    m_undo.setClean();
    if (written)
        *written = true;
    return true;
}

void ReportDesignDocument::restore(const ReportTemplate &report, int page)
{
    m_report = report;
    // Clamps the page index in case the restored template has fewer pages than the index recorded.
    m_page = qBound(0, page, int(m_report.pages.size()) - 1);
    emit changed();
}

bool ReportDesignDocument::changePage(const QString &text, const std::function<bool(ReportPage &)> &change,
                                      const QString &mergeKey)
{
    ReportTemplate after = m_report;
    // The change runs on a copy; a false return or an identical written form records nothing and
    // leaves m_report untouched.
    if (!change(after.pages[m_page]) || writeTemplate(after) == writeTemplate(m_report))
        return false;
    // m_report is still the old template here; the push calls redo, which installs `after` and
    // emits changed.
    m_undo.push(new SnapshotCommand(this, m_report, std::move(after), m_page, text, mergeKey));
    return true;
}

bool ReportDesignDocument::changeObject(ObjectRef ref, const QString &text,
                                        const std::function<void(ReportObject &)> &change, const QString &mergeKey)
{
    if (!isValid(ref))
        return false;
    return changePage(text, [&](ReportPage &p) {
        change(p.bands[ref.band].objects[ref.object]);
        return true;
    }, mergeKey);
}

bool ReportDesignDocument::changeBand(int band, const QString &text, const std::function<void(ReportBand &)> &change,
                                      const QString &mergeKey)
{
    if (band < 0 || band >= page().bands.size())
        return false;
    return changePage(text, [&](ReportPage &p) {
        change(p.bands[band]);
        return true;
    }, mergeKey);
}

bool ReportDesignDocument::moveObjects(const QList<ObjectRef> &refs, double dx, double dy)
{
    return changePage(tr("移动对象"), [&](ReportPage &p) {
        bool any = false;
        for (ObjectRef r : refs) {
            if (!isValid(r))
                continue;
            ReportObject &o = p.bands[r.band].objects[r.object];
            // Positions never go negative: left 3 moved by dx -5 becomes 0.
            o.left = std::max(0.0, o.left + dx);
            o.top = std::max(0.0, o.top + dy);
            any = true;
        }
        // A zero move returns false so no empty undo step appears.
        return any && (dx != 0 || dy != 0);
    });
}

bool ReportDesignDocument::resizeObjects(const QList<ObjectRef> &refs, double dw, double dh)
{
    return changePage(tr("改变对象大小"), [&](ReportPage &p) {
        bool any = false;
        for (ObjectRef r : refs) {
            if (!isValid(r))
                continue;
            ReportObject &o = p.bands[r.band].objects[r.object];
            // Lines keep signed sizes so they can run in either direction; other objects stay at
            // least 1 pixel wide and high.
            o.width = o.kind == ObjectKind::Line ? o.width + dw : std::max(1.0, o.width + dw);
            o.height = o.kind == ObjectKind::Line ? o.height + dh : std::max(1.0, o.height + dh);
            any = true;
        }
        return any && (dw != 0 || dh != 0);
    });
}

bool ReportDesignDocument::deleteObjects(const QList<ObjectRef> &refs)
{
    return changePage(tr("删除对象"), [&](ReportPage &p) {
        QList<ObjectRef> sorted;
        // Invalid and duplicate refs are dropped so each object is removed once.
        for (ObjectRef r : refs)
            if (isValid(r) && !sorted.contains(r))
                sorted << r;
        // Highest index first so the others stay where they are.
        std::sort(sorted.begin(), sorted.end(), [](ObjectRef a, ObjectRef b) {
            // Refs (0,1) and (0,3): removing 3 first leaves 1 in place, whereas removing 1 first
            // would shift 3 to 2.
            return a.band != b.band ? a.band > b.band : a.object > b.object;
        });
        for (ObjectRef r : sorted)
            p.bands[r.band].objects.removeAt(r.object);
        return !sorted.isEmpty();
    });
}

QList<ObjectRef> ReportDesignDocument::addObjects(int band, QList<ReportObject> objects, const QString &text)
{
    QList<ObjectRef> added;
    if (band < 0 || band >= page().bands.size() || objects.isEmpty())
        return added;
    // Names are compared in lower case, across all pages, bands and objects.
    QSet<QString> taken = allNames();
    changePage(text, [&](ReportPage &p) {
        for (ReportObject &o : objects) {
            QString name;
            // Picks the first free number for the kind's prefix, e.g. Memo1 taken gives Memo2.
            for (int n = 1;; ++n) {
                name = objectPrefix(o.kind) + QString::number(n);
                if (!taken.contains(name.toLower()))
                    break;
            }
            // Marking the name taken at once lets two memos added together get Memo2 and Memo3.
            taken.insert(name.toLower());
            o.name = name;
            // The ref uses the band's size before the append, which is the index the object
            // receives.
            added << ObjectRef{band, int(p.bands[band].objects.size())};
            p.bands[band].objects << o;
        }
        return true;
    });
    return added;
}

int ReportDesignDocument::addBand(BandKind kind, int after)
{
    const QList<int> order = bandOrder();
    // position counts within bandOrder, not band indexes.
    int position = int(order.size());  // position in the shown order
    if (after >= 0 && after < page().bands.size()) {
        // With `after` given, the new band goes right after it in the shown order; header kinds go
        // right before it instead.
        position = int(order.indexOf(after)) + 1;
        // A header belongs above the band it heads.
        if (kind == BandKind::Header || kind == BandKind::GroupHeader || kind == BandKind::ColumnHeader)
            --position;
    } else {
        // Without `after`, it goes after the last band whose rank does not exceed its own: with
        // PageHeader, MasterData and PageFooter, a GroupHeader lands at position 1.
        position = 0;
        for (int i = 0; i < order.size(); ++i)
            if (bandRank(page().bands[order[i]].kind) <= bandRank(kind))
                position = i + 1;
    }
    ReportBand b;
    b.kind = kind;
    // The name is built from the kind's element name minus its first four characters, numbered to
    // be unique.
    b.name = uniqueName(bandKindElement(kind).mid(4));
    b.height = defaultBandHeight(kind);
    const QString bandName = b.name;
    // Only a Child added after a valid band gets a parent link.
    const int parent = kind == BandKind::Child && after >= 0 && after < page().bands.size() ? after : -1;
    bool ok = changePage(tr("添加%1").arg(bandCaption(kind)), [&](ReportPage &p) {
        // Place it just above the band now at `position`, then restack.
        b.top = position < order.size() ? p.bands[order[position]].top - 0.5
                                         : (order.isEmpty() ? 0 : p.bands[order.last()].top + 0.5);
        // The parent's existing child link is not replaced.
        if (parent >= 0 && p.bands[parent].child.isEmpty())
            p.bands[parent].child = b.name;
        p.bands << b;
        // The top set just before or after a neighbour only decides the sort order; arrangeBands
        // then gives real tops.
        arrangeBands(p);
        return true;
    });
    if (!ok)
        return -1;
    // arrangeBands reorders the list, so the new index is found by the unique name.
    for (int i = 0; i < page().bands.size(); ++i)
        if (page().bands[i].name == bandName)
            return i;
    return -1;
}

bool ReportDesignDocument::removeBand(int band)
{
    if (band < 0 || band >= page().bands.size())
        return false;
    const QString name = page().bands[band].name;
    return changePage(tr("删除%1").arg(bandCaption(page().bands[band].kind)), [&](ReportPage &p) {
        p.bands.removeAt(band);
        // Links from other bands to the removed one are cleared, ignoring case.
        for (ReportBand &b : p.bands)
            if (b.child.compare(name, Qt::CaseInsensitive) == 0)
                b.child.clear();
        arrangeBands(p);
        return true;
    });
}

bool ReportDesignDocument::resizeBand(int band, double height)
{
    if (band < 0 || band >= page().bands.size())
        return false;
    // Negative heights become 0.
    height = std::max(0.0, height);
    // Adding 1 lets qFuzzyCompare work when a height is 0.
    if (qFuzzyCompare(1 + page().bands[band].height, 1 + height))
        return false;
    // The key names the band index, so successive height edits of the same band become one undo
    // step.
    return changePage(tr("改变栏高度"), [&](ReportPage &p) {
        setBandHeight(p, band, height);
        return true;
    }, QStringLiteral("band-height:%1").arg(band));
}

bool ReportDesignDocument::setPageSettings(const ReportPage &s)
{
    return changePage(tr("页面设置"), [&](ReportPage &p) {
        // Identical settings return false so no undo step is recorded.
        if (p.paperWidth == s.paperWidth && p.paperHeight == s.paperHeight && p.landscape == s.landscape
            && p.leftMargin == s.leftMargin && p.rightMargin == s.rightMargin && p.topMargin == s.topMargin
            && p.bottomMargin == s.bottomMargin)
            return false;
        p.paperWidth = s.paperWidth;
        p.paperHeight = s.paperHeight;
        p.landscape = s.landscape;
        p.leftMargin = s.leftMargin;
        p.rightMargin = s.rightMargin;
        p.topMargin = s.topMargin;
        p.bottomMargin = s.bottomMargin;
        return true;
    });
}

void ReportDesignDocument::beginLive()
{
    // The template before the drag is kept whole for the undo step endLive builds.
    m_liveBefore = m_report;
    m_live = true;
}

ReportPage &ReportDesignDocument::livePage()
{
    // Only valid between beginLive and endLive; edits made through it are not recorded until then.
    Q_ASSERT(m_live);
    return m_report.pages[m_page];
}

void ReportDesignDocument::liveChanged()
{
    emit changed();
}

void ReportDesignDocument::endLive(const QString &text)
{
    if (!m_live)
        return;
    m_live = false;
    // A drag that ended where it began records nothing; m_report already equals the old state.
    if (writeTemplate(m_liveBefore) == writeTemplate(m_report))
        return;
    ReportTemplate after = m_report;
    // Rolling back before the push lets the command's redo reinstall the dragged state, as for
    // every other change.
    m_report = m_liveBefore;
    m_undo.push(new SnapshotCommand(this, m_liveBefore, std::move(after), m_page, text, {}));
}

QSet<QString> ReportDesignDocument::allNames() const
{
    QSet<QString> names;
    for (const ReportPage &p : m_report.pages) {
        // Page names are included, so new bands and objects never reuse them either.
        names.insert(p.name.toLower());
        for (const ReportBand &b : p.bands) {
            names.insert(b.name.toLower());
            for (const ReportObject &o : b.objects)
                names.insert(o.name.toLower());
        }
    }
    return names;
}

QString ReportDesignDocument::uniqueName(const QString &prefix) const
{
    const QSet<QString> names = allNames();
    // Counts up from 1 until the lower-cased name is free.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!names.contains(name.toLower()))
            return name;
    }
}

void ReportDesignDocument::arrangeBands(ReportPage &page)
{
    std::stable_sort(page.bands.begin(), page.bands.end(),
                     [](const ReportBand &a, const ReportBand &b) { return a.top < b.top; });
    // Bands are stacked in top order from FirstBandTop with BandGap above each following one:
    // heights 20 and 40 give tops FirstBandTop and FirstBandTop + 20 + BandGap.
    double top = FirstBandTop;
    for (ReportBand &b : page.bands) {
        b.top = top;
        top += b.height + BandGap;
    }
}

void ReportDesignDocument::setBandHeight(ReportPage &page, int band, double height)
{
    ReportBand &b = page.bands[band];
    const double delta = height - b.height;
    // Only bands lying below this one shift: raising the height from 20 to 30 moves each of them
    // 10 down.
    for (ReportBand &other : page.bands)
        if (other.top > b.top)
            other.top += delta;
    b.height = height;
}

QString ReportDesignDocument::bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return tr("报表标题");
    case BandKind::PageHeader: return tr("页眉");
    case BandKind::ColumnHeader: return tr("栏头");
    case BandKind::Header: return tr("数据头");
    case BandKind::GroupHeader: return tr("分组头");
    case BandKind::MasterData: return tr("主数据");
    case BandKind::DetailData: return tr("明细数据");
    case BandKind::GroupFooter: return tr("分组尾");
    case BandKind::Footer: return tr("数据尾");
    case BandKind::ColumnFooter: return tr("栏尾");
    case BandKind::ReportSummary: return tr("报表合计");
    case BandKind::PageFooter: return tr("页脚");
    case BandKind::Child: return tr("子栏");
    }
    // An unlisted kind has no caption.
    return {};
}

QString ReportDesignDocument::objectPrefix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("Memo");
    case ObjectKind::Line: return QStringLiteral("Line");
    case ObjectKind::Shape: return QStringLiteral("Shape");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::Subreport:
        return QStringLiteral("Subreport");
    }
    // An unlisted kind still gets a prefix so generated names stay non-empty.
    return QStringLiteral("Object");
}

}  // namespace report

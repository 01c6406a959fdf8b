/*
 * Edits a report template in a modal dialog: a canvas in a scroll area sits beside a property
 * inspector, with a toolbar above and a status line below. The canvas and inspector both work on
 * the member document `m_doc`, and every edit goes through its undo stack. The title ends in " *"
 * while that stack is not clean. A file must be loaded with `openFile` before editing. `design`
 * does the whole round trip: it hands in data sets and functions, opens the file, runs the dialog
 * and reports whether any save wrote to disk. Copy and paste carry the selected objects as a
 * one-page, one-band template in a private clipboard format.
 */
#include "ReportDesigner.h"

#include "My_DlgBox.h"
#include "ReportPageSetup.h"
#include "TemplateXml.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Pictures larger than this are not embedded in a template.
constexpr qint64 MaxPictureBytes = 20 * 1024 * 1024;

}  // namespace

ReportDesigner::ReportDesigner(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1200, 800);
    setFont(QFont(QStringLiteral("Noto Sans CJK SC"), font().pointSize()));

    m_canvas = new ReportDesignCanvas(&m_doc);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_canvas);
    // Not resizable, so the canvas keeps the size `openFile` gives it from its size hint, and the
    // scroll area scrolls over it instead of squeezing it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    m_inspector = new ReportDesignProperties(&m_doc, m_canvas);
    auto *inspectorScroll = new QScrollArea;
    inspectorScroll->setWidget(m_inspector);
    inspectorScroll->setWidgetResizable(true);
    inspectorScroll->setMinimumWidth(300);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_scroll);
    splitter->addWidget(inspectorScroll);
    // Extra width goes to the canvas; the inspector keeps its width, with at least 300 pixels.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Created before `buildToolBar`, which puts this combo box on the toolbar.
    m_pages = new QComboBox;
    m_pages->setAccessibleName(tr("页"));
    buildToolBar();

    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_toolBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    connect(&m_doc, &ReportDesignDocument::changed, this, &ReportDesigner::updateTitle);
    connect(m_doc.undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    connect(m_canvas, &ReportDesignCanvas::editMemoRequested, this, &ReportDesigner::editMemo);
    // Placing a picture object opens the file chooser for it at once.
    connect(m_canvas, &ReportDesignCanvas::objectPlaced, this, [this](ObjectRef ref) {
        if (m_doc.object(ref).kind == ObjectKind::Picture)
            loadPicture(ref);
    });
    connect(m_canvas, &ReportDesignCanvas::toolChanged, this, [this](ReportDesignCanvas::Tool tool) {
        // Indexed by the tool's int value, so the entries must follow the order of the tool
        // enumerators and match the tool action names given in `buildToolBar`.
        const char *names[] = {"select", "memo", "line", "shape", "picture"};
        if (QAction *a = action(QString::fromLatin1(names[int(tool)])))
            a->setChecked(true);
    });
    // Both inspector requests act only on the first selected object; `editMemo` and `loadPicture`
    // ignore objects of another kind.
    connect(m_inspector, &ReportDesignProperties::editTextRequested, this, [this] {
        if (!m_canvas->selection().isEmpty())
            editMemo(m_canvas->selection().first());
    });
    connect(m_inspector, &ReportDesignProperties::loadPictureRequested, this, [this] {
        if (!m_canvas->selection().isEmpty())
            loadPicture(m_canvas->selection().first());
    });
    // `activated` fires only on a user's choice. The selection is cleared first, so no object of
    // the previous page stays selected.
    connect(m_pages, &QComboBox::activated, this, [this](int index) {
        m_canvas->setSelection({});
        m_doc.setPageIndex(index);
    });
    updateTitle();
}

// The widgets watch the document, which is a member: they go first.
ReportDesigner::~ReportDesigner()
{
    delete m_toolBar;
    delete layout();
    // One at a time: deleting a child may delete others (a menu its actions' widgets),
    // so a list taken beforehand could hold pointers that are already gone.
    while (auto *child = findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

void ReportDesigner::buildToolBar()
{
    // Each action gets an object name so `action()` can find it later. Window shortcut context
    // makes the keys work wherever focus is inside this dialog.
    auto add = [this](const QString &name, const QString &text, const QKeySequence &key = {}) {
        QAction *a = m_toolBar->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        return a;
    };
    connect(add(QStringLiteral("save"), tr("保存"), QKeySequence::Save), &QAction::triggered, this, &ReportDesigner::save);
    m_toolBar->addSeparator();
    // The stack's own actions enable and disable themselves as undo and redo become possible.
    QAction *undo = m_doc.undoStack()->createUndoAction(this, tr("撤销"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_doc.undoStack()->createRedoAction(this, tr("重做"));
    redo->setObjectName(QStringLiteral("redo"));
    // Redo answers both the platform's redo key and Ctrl+Y.
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Keep the short captions; the stack would put the step's name in them.
    connect(undo, &QAction::changed, this, [undo] { if (undo->text() != tr("撤销")) undo->setText(tr("撤销")); });
    connect(redo, &QAction::changed, this, [redo] { if (redo->text() != tr("重做")) redo->setText(tr("重做")); });
    m_toolBar->addAction(undo);
    m_toolBar->addAction(redo);
    m_toolBar->addSeparator();
    connect(add(QStringLiteral("cut"), tr("剪切"), QKeySequence::Cut), &QAction::triggered, this, &ReportDesigner::cutSelection);
    connect(add(QStringLiteral("copy"), tr("复制"), QKeySequence::Copy), &QAction::triggered, this, &ReportDesigner::copySelection);
    connect(add(QStringLiteral("paste"), tr("粘贴"), QKeySequence::Paste), &QAction::triggered, this, &ReportDesigner::pasteObjects);
    connect(add(QStringLiteral("delete"), tr("删除")), &QAction::triggered, this, &ReportDesigner::deleteSelection);
    m_toolBar->addSeparator();

    // An action group is exclusive by default, so checking one tool unchecks the rest; Select
    // starts checked.
    auto *tools = new QActionGroup(this);
    const struct { const char *name; const char *text; ReportDesignCanvas::Tool tool; } toolList[] = {
        {"select", "选择", ReportDesignCanvas::Tool::Select},
        {"memo", "文本", ReportDesignCanvas::Tool::Memo},
        {"line", "线条", ReportDesignCanvas::Tool::Line},
        {"shape", "矩形", ReportDesignCanvas::Tool::Shape},
        {"picture", "图片", ReportDesignCanvas::Tool::Picture},
    };
    for (const auto &t : toolList) {
        QAction *a = add(QString::fromLatin1(t.name), tr(t.text));
        a->setCheckable(true);
        a->setChecked(t.tool == ReportDesignCanvas::Tool::Select);
        tools->addAction(a);
        // The tool is copied into a local so each lambda captures its own value.
        const auto tool = t.tool;
        connect(a, &QAction::triggered, this, [this, tool] { m_canvas->setTool(tool); });
    }
    m_toolBar->addSeparator();

    auto *bandMenu = new QMenu(this);
    const BandKind kinds[] = {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Header,
                              BandKind::MasterData, BandKind::DetailData, BandKind::GroupHeader, BandKind::GroupFooter,
                              BandKind::Footer, BandKind::ReportSummary, BandKind::ColumnFooter, BandKind::PageFooter,
                              BandKind::Child};
    for (BandKind k : kinds) {
        QAction *a = bandMenu->addAction(ReportDesignDocument::bandCaption(k));
        // The object name is "band:" followed by the band's element name without its first four
        // characters.
        a->setObjectName(QStringLiteral("band:") + bandKindElement(k).mid(4));
        connect(a, &QAction::triggered, this, [this, k] { addBand(k); });
    }
    QAction *addBandAction = add(QStringLiteral("addBand"), tr("添加栏"));
    addBandAction->setMenu(bandMenu);
    // Instant popup opens the band menu on a plain click; the action itself has no triggered
    // handler.
    if (auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(addBandAction)))
        b->setPopupMode(QToolButton::InstantPopup);
    connect(add(QStringLiteral("removeBand"), tr("删除栏")), &QAction::triggered, this, &ReportDesigner::removeCurrentBand);
    m_toolBar->addSeparator();
    connect(add(QStringLiteral("pageSetup"), tr("页面设置")), &QAction::triggered, this, &ReportDesigner::editPageSettings);
    QAction *snap = add(QStringLiteral("snap"), tr("对齐网格"));
    snap->setCheckable(true);
    snap->setChecked(true);
    connect(snap, &QAction::toggled, m_canvas, &ReportDesignCanvas::setSnapToGrid);
    // Hidden until a file with more than one page is opened.
    m_pagesAction = m_toolBar->addWidget(m_pages);
    m_pagesAction->setVisible(false);
    m_toolBar->addSeparator();
    connect(add(QStringLiteral("close"), tr("关闭")), &QAction::triggered, this, &QDialog::close);
}

// Searches recursively by object name, so it finds both the toolbar's actions and the undo and
// redo actions owned by the dialog; it returns null if no action has that name.
QAction *ReportDesigner::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Resets the per-file state. On failure `m_error` holds the message and the method returns before
// anything on screen changes.
bool ReportDesigner::openFile(const QString &path)
{
    m_error.clear();
    if (!m_doc.load(path, &m_error))
        return false;
    m_saved = false;
    m_warnedLoss = false;
    m_canvas->setSelection({});
    m_pages->clear();
    for (const ReportPage &p : m_doc.report().pages)
        m_pages->addItem(p.name.isEmpty() ? tr("页%1").arg(m_pages->count() + 1) : p.name);
    m_pagesAction->setVisible(m_doc.report().pages.size() > 1);
    // All load notes are shown in one line, joined with full-width semicolons.
    m_status->setText(m_doc.loadNotes().isEmpty() ? QString()
                                                  : tr("载入提示：") + m_doc.loadNotes().join(QStringLiteral("；")));
    m_inspector->setDataSets(designDataSets());
    // The scroll area does not resize the canvas, so it is sized here to fit the loaded page.
    m_canvas->resize(m_canvas->sizeHint());
    updateTitle();
    return true;
}

// Null entries are skipped. Each field alias is collected in index order.
void ReportDesigner::setDataSets(const QList<const ReportDataSource *> &dataSets)
{
    QList<DesignDataSet> list;
    for (const ReportDataSource *ds : dataSets) {
        if (!ds)
            continue;
        DesignDataSet d{ds->userName(), {}};
        for (int i = 0; i < ds->fieldCount(); ++i)
            d.aliases << ds->fieldAlias(i);
        list << d;
    }
    setDesignDataSets(list);
}

void ReportDesigner::setDesignDataSets(const QList<DesignDataSet> &dataSets)
{
    m_dataSets = dataSets;
    m_inspector->setDataSets(designDataSets());
}

// The data sets handed in, then those the template names that were not.
QList<DesignDataSet> ReportDesigner::designDataSets() const
{
    QList<DesignDataSet> list = m_dataSets;
    // Quadratic, but it adds no duplicates. If the template names "A" twice and "A" was not handed
    // in, the first pass adds it and the second finds it known.
    for (const QString &name : m_doc.report().dataSets) {
        bool known = false;
        for (const DesignDataSet &d : list)
            known = known || d.name == name;
        if (!known)
            list << DesignDataSet{name, {}};
    }
    return list;
}

void ReportDesigner::updateTitle()
{
    // For example "设计模板 - a.xml *" for an unsaved change to a.xml, or just "设计模板" with no file.
    const QString name = m_doc.filePath().isEmpty() ? QString() : QFileInfo(m_doc.filePath()).fileName();
    setWindowTitle(tr("设计模板") + (name.isEmpty() ? QString() : QStringLiteral(" - ") + name)
                   + (m_doc.undoStack()->isClean() ? QString() : QStringLiteral(" *")));
}

bool ReportDesigner::save()
{
    // The document has no real change even if the undo stack is dirty, so the stack is only marked
    // clean and nothing is written.
    if (!m_doc.isModified()) {
        m_doc.undoStack()->setClean();
        return true;
    }
    // What the loader skipped is not written back; say so once before it is lost.
    QStringList dropped;
    // Only notes containing "已忽略" count as lost content. `m_warnedLoss` limits the question to
    // once per opened file, because `openFile` resets it.
    for (const QString &n : m_doc.loadNotes())
        if (n.contains(QStringLiteral("已忽略")))
            dropped << n;
    if (!dropped.isEmpty() && !m_warnedLoss) {
        if (AskYesNo(tr("模板中有设计器不支持的内容，保存后将丢失：\n%1\n是否保存？").arg(dropped.join(QLatin1Char('\n'))))
            == Answer::No)
            return false;
        m_warnedLoss = true;
    }
    QString error;
    bool written = false;
    if (!m_doc.save(&error, &written)) {
        ShowPrompt(tr("保存模板失败！") + error);
        return false;
    }
    // A successful save may report that nothing was written. Once any save has written, the
    // dialog's result stays Accepted.
    m_saved = m_saved || written;
    updateTitle();
    return true;
}

// Reached through Esc and through closing the dialog. A live document blocks closing entirely. Any
// answer except No saves, and a failed save keeps the dialog open.
void ReportDesigner::reject()
{
    if (m_doc.isLive())
        return;
    if (m_doc.isModified()) {
        if (AskYesNo(tr("模板已修改，是否保存？")) != Answer::No && !save())
            return;
    }
    done(m_saved ? QDialog::Accepted : QDialog::Rejected);
}

void ReportDesigner::copySelection()
{
    const QList<ObjectRef> sel = m_canvas->selection();
    if (sel.isEmpty())
        return;
    ReportTemplate clip;
    // The current page is copied to keep its settings; only its bands are replaced by one band
    // holding copies of the selected objects.
    ReportPage page = m_doc.page();
    page.bands.clear();
    ReportBand band;
    band.name = QStringLiteral("Clipboard");
    for (ObjectRef r : sel)
        band.objects << m_doc.object(r);
    page.bands << band;
    clip.pages << page;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(ClipboardFormat), writeTemplate(clip));
    QStringList texts;
    for (const ReportObject &o : band.objects)
        if (o.kind == ObjectKind::Memo)
            texts << o.text;
    // Memo texts go on the clipboard as plain text too, one per line, for pasting into other
    // applications.
    mime->setText(texts.join(QLatin1Char('\n')));
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(mime);
}

void ReportDesigner::cutSelection()
{
    copySelection();
    deleteSelection();
}

void ReportDesigner::pasteObjects()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QString::fromLatin1(ClipboardFormat)))
        return;
    const TemplateLoadResult clip = readTemplate(mime->data(QString::fromLatin1(ClipboardFormat)));
    if (!clip.ok || clip.report.pages.isEmpty() || clip.report.pages[0].bands.isEmpty())
        return;
    // Objects paste into the current band, or else into the first band in band order; with no
    // bands nothing is pasted.
    int band = m_canvas->currentBand();
    if (band < 0) {
        const QList<int> order = m_doc.bandOrder();
        if (order.isEmpty())
            return;
        band = order.first();
    }
    QList<ReportObject> objects = clip.report.pages[0].bands[0].objects;
    // Pasted onto objects at the same place they would hide them: shift by two
    // grid steps until they hide nothing (a second paste lands beside the first).
    auto covers = [&] {
        for (const ReportObject &o : objects)
            for (const ReportObject &existing : m_doc.band(band).objects)
                if (std::abs(o.left - existing.left) < 0.5 && std::abs(o.top - existing.top) < 0.5)
                    return true;
        return false;
    };
    for (int tries = 0; tries < 100 && covers(); ++tries)
        for (ReportObject &o : objects) {
            o.left += 2 * m_canvas->gridSize();
            o.top += 2 * m_canvas->gridSize();
        }
    // The refs of the new objects become the selection, so a paste can be moved or deleted at
    // once.
    m_canvas->setSelection(m_doc.addObjects(band, objects, tr("粘贴")));
}

void ReportDesigner::deleteSelection()
{
    const QList<ObjectRef> sel = m_canvas->selection();
    // Selected objects take priority; a selected band is removed only when no object is selected.
    if (!sel.isEmpty()) {
        m_canvas->setSelection({});
        m_doc.deleteObjects(sel);
    } else if (m_canvas->bandSelected()) {
        removeCurrentBand();
    }
}

int ReportDesigner::addBand(BandKind kind)
{
    // The new band is placed relative to the current band, which is -1 when none is selected; a
    // negative result means no band was added.
    const int band = m_doc.addBand(kind, m_canvas->currentBand());
    if (band >= 0)
        m_canvas->selectBand(band);
    return band;
}

void ReportDesigner::removeCurrentBand()
{
    const int band = m_canvas->currentBand();
    if (band < 0)
        return;
    // The band is deselected before it is removed from the document.
    m_canvas->selectBand(-1);
    m_doc.removeBand(band);
}

void ReportDesigner::editPageSettings()
{
    // The dialog edits a copy of the page; the copy is applied only when the dialog is accepted.
    ReportPageSetup dlg(m_doc.page(), this);
    if (dialogs().execModal(&dlg) == QDialog::Accepted)
        m_doc.setPageSettings(dlg.page());
}

void ReportDesigner::editMemo(ObjectRef ref)
{
    if (!m_doc.isValid(ref) || m_doc.object(ref).kind != ObjectKind::Memo)
        return;
    // The editor offers the known data sets, the functions and the report's variables for building
    // expressions.
    ReportMemoEditor dlg(m_doc.object(ref).text, designDataSets(), m_functions, m_doc.report().variables, this);
    if (dialogs().execModal(&dlg) != QDialog::Accepted)
        return;
    const QString text = dlg.text();
    // One undo step named "编辑文本"; the lambda runs inside `changeObject`, while `text` is still
    // alive.
    m_doc.changeObject(ref, tr("编辑文本"), [&](ReportObject &o) { o.text = text; });
}

void ReportDesigner::loadPicture(ObjectRef ref)
{
    if (!m_doc.isValid(ref) || m_doc.object(ref).kind != ObjectKind::Picture)
        return;
    const QString path = dialogs().openFileName(this, tr("载入图片"), QString(),
                                                tr("图片文件 (*.png *.jpg *.jpeg *.bmp);;所有文件 (*)"));
    // An empty path means the chooser was cancelled.
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowPrompt(tr("无法打开图片文件：") + f.errorString());
        return;
    }
    // The size is checked before reading, so a file over 20 MiB is never loaded into memory.
    if (f.size() > MaxPictureBytes) {
        ShowPrompt(tr("图片文件太大，不能放入模板。"));
        return;
    }
    QByteArray bytes = f.readAll();
    // The image is decoded from the bytes already in memory, so the file is read once and the
    // original bytes can be stored as they are.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull()) {
        ShowPrompt(tr("图片文件无法识别：") + QFileInfo(path).fileName());
        return;
    }
    // Templates embed PNG or JPEG; anything else is stored as PNG.
    if (format != "png" && format != "jpeg") {
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        bytes = png;
    }
    m_doc.changeObject(ref, tr("载入图片"), [&](ReportObject &o) { o.picture = bytes; });
}

bool ReportDesigner::design(const QString &path, const QList<const ReportDataSource *> &dataSets,
                            const ReportFunctions &functions, QWidget *parent)
{
    // Data sets and functions are set before `openFile`, which passes the data sets on to the
    // inspector.
    ReportDesigner designer(parent);
    designer.setDataSets(dataSets);
    designer.setFunctions(functions);
    if (!designer.openFile(path)) {
        ShowPrompt(designer.lastError());
        return false;
    }
    dialogs().execModal(&designer);
    // True only if some save during the session actually wrote the file.
    return designer.wasSaved();
}

}  // namespace report

// The report designer, driven offscreen with the mouse, the keyboard, the
// inspector and the memo editor; saved templates are read back by the engine.
#include "ReportDesigner.h"
#include "ReportFixtures.h"
#include "ReportPageSetup.h"
#include "ScriptedDialogs.h"
#include "TemplateXml.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

using namespace report;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Searches every band of the document's page in order and returns the first object with that name
// as a band and object index. Returns an invalid ObjectRef when none matches. Indices shift after
// moves and deletes, so callers look names up again after each change.
ObjectRef findObject(const ReportDesignDocument &doc, const QString &name)
{
    for (int b = 0; b < doc.page().bands.size(); ++b)
        for (int i = 0; i < doc.band(b).objects.size(); ++i)
            if (doc.band(b).objects[i].name == name)
                return {b, i};
    return {};
}

// Returns the index of the first band with that name, or -1 when there is none.
int findBand(const ReportDesignDocument &doc, const QString &name)
{
    for (int b = 0; b < doc.page().bands.size(); ++b)
        if (doc.band(b).name == name)
            return b;
    return -1;
}

// Searches only the first page of a loaded template. When band is non-null, it also receives the
// name of the band holding the object.
const ReportObject *savedObject(const ReportTemplate &t, const QString &name, QString *band = nullptr)
{
    for (const ReportBand &b : t.pages[0].bands)
        for (const ReportObject &o : b.objects)
            if (o.name == name) {
                if (band)
                    *band = b.name;
                return &o;
            }
    return nullptr;
}

// The band names of a page in the order the engine lays them out.
QStringList bandsInOrder(const ReportTemplate &t)
{
    // The copy is sorted by top. stable_sort keeps bands with equal tops in file order, so the
    // result is deterministic.
    QList<ReportBand> bands = t.pages[0].bands;
    std::stable_sort(bands.begin(), bands.end(), [](const ReportBand &a, const ReportBand &b) { return a.top < b.top; });
    QStringList names;
    for (const ReportBand &b : bands)
        names << b.name;
    return names;
}

// Loads a saved template into a fresh engine and prepares it with three note lines and a minimum
// of five, which gives blank rows 4 and 5. Returns an empty page when the file does not load or no
// page is produced.
PreparedPage prepareFile(const QString &path)
{
    ReportEngine e;
    if (!e.loadFromFile(path))
        return {};
    DeliveryNoteData data(3, 5);
    data.addTo(e);
    PreparedReport r = e.prepare();
    return r.pages.isEmpty() ? PreparedPage() : r.pages.first();
}

// toPoint rounds to the nearest whole pixel for the QTest mouse calls.
QPoint at(QPointF p) { return p.toPoint(); }

// A designer on a copy of a fixture, shown large enough that the whole page is
// on screen, with scripted dialogs.
struct Session {
    // Declared before designer, so the temporary directory is destroyed after the designer that
    // has its file open. For the same reason dialogs is declared before designer, so its scripting
    // outlives the designer.
    QTemporaryDir dir;
    QString path;
    ScriptedDialogs dialogs;
    ReportDesigner designer;
    ReportDesignCanvas *canvas = nullptr;
    ReportDesignDocument *doc = nullptr;

    // Copies the fixture to temp.fr3 and gives the owner read and write permission, because
    // QFile::copy keeps the source's permissions and saves must be able to write. The data sets
    // have no rows. The designer only needs their names and fields.
    explicit Session(const QString &source = fixture(QStringLiteral("delivery_note.fr3")))
    {
        path = dir.filePath(QStringLiteral("temp.fr3"));
        QFile::copy(source, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        DeliveryNoteData data(0, 0);
        designer.setDataSets({&data.header, &data.lines, &data.blank, &data.settings});
        // One function is registered under its own category so the memo editor's function tree has
        // an entry to offer.
        ReportFunctions fns;
        fns.add(QStringLiteral("栖桐函数"), QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                QStringLiteral("数字到大写金额"));
        designer.setFunctions(fns);
        designer.resize(1700, 1000);
        // A failed open only warns. screenshotWithTheDeliveryNoteTemplate checks lastError itself.
        if (!designer.openFile(path))
            qWarning("%s", qPrintable(designer.lastError()));
        designer.show();
        // Waits until the window is exposed, so the canvas geometry used for mouse positions is
        // final.
        if (!QTest::qWaitForWindowExposed(&designer))
            qWarning("designer not exposed");
        // Taken after openFile, because they belong to the document that was opened.
        canvas = designer.canvas();
        doc = designer.document();
    }

    // Looks the name up on every call, so the reference stays right after edits shift indices.
    ObjectRef ref(const QString &name) const { return findObject(*doc, name); }
    // Canvas pixel coordinates, which is what the mouse helpers take.
    QPointF centre(const QString &name) const { return canvas->objectRect(ref(name)).center(); }

    // Presses, moves to the midpoint, then to the end, and releases, so the canvas sees a real
    // movement before the release and not a bare press and release.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(canvas, Qt::LeftButton, mods, at(from));
        QTest::mouseMove(canvas, at((from + to) / 2));
        QTest::mouseMove(canvas, at(to));
        QTest::mouseRelease(canvas, Qt::LeftButton, mods, at(to));
    }

    // QVERIFY2 inside this helper only returns from the helper. The calling test goes on.
    void trigger(const QString &action)
    {
        QAction *a = designer.action(action);
        QVERIFY2(a, qPrintable(action));
        a->trigger();
    }

    // Saves through the designer's action, then reads the file back independently of the designer.
    // A read error only warns and the returned report is used as it is.
    ReportTemplate saveAndLoad()
    {
        designer.action(QStringLiteral("save"))->trigger();
        TemplateLoadResult r = readTemplateFile(path);
        if (!r.ok)
            qWarning("%s", qPrintable(r.error));
        return r.report;
    }
};

}  // namespace

class tst_ReportDesigner : public QObject {
    Q_OBJECT
private slots:
    // Each real-world fixture opens in the designer; after an edit it is saved
    // and loads back the same apart from that edit: bound memos, separators,
    // groups, KeepTogether, pictures, colours and script event names survive.
    void realWorldFixturesRoundTrip_data()
    {
        // One row per fixture, each named after its file.
        QTest::addColumn<QString>("name");
        for (const char *f :
             {"bare_references_note.fr3", "grouped_statement.fr3", "landscape_order_list.fr3",
              "picture_system_colours.fr3", "delivery_note.fr3", "recibo_arial.fr3", "xml11_stock_slip.fr3",
              "gbk_declared_utf8.fr3", "formats_payslip.fr3", "subreport_invoice.fr3", "memo_failing_line.fr3"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void realWorldFixturesRoundTrip()
    {
        QFETCH(QString, name);
        const TemplateLoadResult original = readTemplateFile(fixture(name));
        QVERIFY2(original.ok, qPrintable(original.error));
        Session s(fixture(name));
        QCOMPARE(s.doc->report().pages.size(), original.report.pages.size());
        // Looks for the first band that has an object to move.
        int band = 0;
        while (s.doc->band(band).objects.isEmpty())
            ++band;
        const ObjectRef ref{band, 0};
        s.canvas->setSelection({ref});
        // The right arrow moves the selection by one grid step, so the object's left must differ
        // from the fixture's.
        QTest::keyClick(s.canvas, Qt::Key_Right);
        const double movedLeft = s.doc->object(ref).left;
        QVERIFY(movedLeft != original.report.pages[0].bands[band].objects[0].left);
        ReportTemplate saved = s.saveAndLoad();
        QVERIFY(s.designer.wasSaved());
        QVERIFY(qAbs(saved.pages[0].bands[band].objects[0].left - movedLeft) < 1e-4);  // five decimals in the file
        // Puts back the original left in the loaded copy, so the writer output can be compared
        // whole with the original and only the move is excused.
        saved.pages[0].bands[band].objects[0].left = original.report.pages[0].bands[band].objects[0].left;
        QCOMPARE(QString::fromUtf8(writeTemplate(saved)), QString::fromUtf8(writeTemplate(original.report)));
        // Field by field as well, so that nothing the writer leaves out goes unseen.
        const ReportPage &a = original.report.pages[0], &b = saved.pages[0];
        QCOMPARE(b.landscape, a.landscape);
        QCOMPARE(b.bands.size(), a.bands.size());
        for (int i = 0; i < a.bands.size(); ++i) {
            const ReportBand &x = a.bands[i], &y = b.bands[i];
            QCOMPARE(y.kind, x.kind);
            QCOMPARE(y.dataSet, x.dataSet);
            QCOMPARE(y.condition, x.condition);
            QCOMPARE(y.child, x.child);
            QCOMPARE(y.keepTogether, x.keepTogether);
            QCOMPARE(y.startNewPage, x.startNewPage);
            QCOMPARE(y.objects.size(), x.objects.size());
            for (int j = 0; j < x.objects.size(); ++j) {
                const ReportObject &o = x.objects[j], &q = y.objects[j];
                QCOMPARE(q.kind, o.kind);
                QCOMPARE(q.text, o.text);
                QCOMPARE(q.dataSet, o.dataSet);
                QCOMPARE(q.dataField, o.dataField);
                QCOMPARE(q.displayKind, o.displayKind);
                QCOMPARE(q.displayFormat, o.displayFormat);
                QCOMPARE(q.decimalSeparator, o.decimalSeparator);
                QCOMPARE(q.thousandSeparator, o.thousandSeparator);
                QCOMPARE(q.events, o.events);
                QCOMPARE(q.fill, o.fill);
                QCOMPARE(q.fontColor, o.fontColor);
                QCOMPARE(q.frameColor, o.frameColor);
                QCOMPARE(q.frameLines, o.frameLines);
                QCOMPARE(q.shape, o.shape);
                QCOMPARE(q.picture, o.picture);
                QCOMPARE(q.subreportPage, o.subreportPage);
            }
        }
        // The notes of the load (scripts not run) are the same on the saved file,
        // apart from a wrong encoding: the file is saved in UTF-8.
        const auto notEncoding = [](const QStringList &notes) {
            // The negative lookahead keeps the notes that do not mention GB18030, and the counts
            // of those are compared.
            return notes.filter(QRegularExpression("^(?!.*GB18030)")).size();
        };
        QCOMPARE(notEncoding(readTemplateFile(s.path).notes), notEncoding(original.notes));
        QCOMPARE(readTemplateFile(s.path).notes.filter("GB18030").size(), 0);
    }

    void savingWithoutChangeKeepsTheFileByteIdentical()
    {
        Session s;
        const QByteArray before = fileBytes(s.path);
        // Saving with nothing changed must write back exactly the bytes that were read.
        s.trigger(QStringLiteral("save"));
        QCOMPARE(fileBytes(s.path), before);
        // A move and its way back is no change either.
        s.canvas->setSelection({s.ref(QStringLiteral("MemoKh"))});
        QTest::keyClick(s.canvas, Qt::Key_Right);
        QTest::keyClick(s.canvas, Qt::Key_Left);
        // The two moves leave entries on the undo stack even though the object is back where it
        // started. The save must still reproduce the original bytes.
        QVERIFY(!s.doc->undoStack()->isClean());
        s.trigger(QStringLiteral("save"));
        QCOMPARE(QCryptographicHash::hash(fileBytes(s.path), QCryptographicHash::Md5),
                 QCryptographicHash::hash(before, QCryptographicHash::Md5));
        // Closing after the save needs no question, so no dialog is shown and the result is
        // Rejected.
        s.designer.close();
        QVERIFY(s.dialogs.shown.isEmpty());
        QCOMPARE(s.designer.result(), int(QDialog::Rejected));
    }

    void mouseDragMovesAnObjectAndTheEnginePrintsItThere()
    {
        Session s;
        // With snapping off, the object moves exactly as far as the mouse.
        s.canvas->setSnapToGrid(false);
        const PreparedPage before = prepareFile(s.path);
        const ReportObject old = s.doc->object(s.ref(QStringLiteral("MemoDh")));
        s.drag(s.centre(QStringLiteral("MemoDh")), s.centre(QStringLiteral("MemoDh")) + QPointF(-40, 4));
        const ReportObject moved = s.doc->object(s.ref(QStringLiteral("MemoDh")));
        // A drag of 40 pixels left and 4 down changes left and top by exactly those amounts.
        QCOMPARE(moved.left, old.left - 40);
        QCOMPARE(moved.top, old.top + 4);
        // The whole drag is a single undo step.
        QCOMPARE(s.doc->undoStack()->count(), 1);

        const ReportTemplate saved = s.saveAndLoad();
        QCOMPARE(savedObject(saved, QStringLiteral("MemoDh"))->left, old.left - 40);
        const PreparedPage after = prepareFile(s.path);
        // The engine prints the saved object shifted by the same (-40, 4) from where it printed
        // before.
        QCOMPARE(itemsOf(after, QStringLiteral("MemoDh")).first()->rect.topLeft(),
                 itemsOf(before, QStringLiteral("MemoDh")).first()->rect.topLeft() + QPointF(-40, 4));
    }

    void draggingSnapsToTheGrid()
    {
        Session s;
        const double g = s.canvas->gridSize();
        // Snapping is on by default. From a left of 60, a drag of 23 pixels lands on the nearest
        // grid line to 83. With a grid of 10 that would be 80.
        s.drag(s.centre(QStringLiteral("H2")), s.centre(QStringLiteral("H2")) + QPointF(23, 0));
        const ReportObject o = s.doc->object(s.ref(QStringLiteral("H2")));
        QCOMPARE(o.left, std::round((60 + 23) / g) * g);
        // Top stays 0 because the drag was horizontal.
        QCOMPARE(o.top, 0.0);
    }

    void draggingIntoAnotherBandMovesTheObjectThere()
    {
        Session s;
        s.canvas->setSnapToGrid(false);
        const int header = findBand(*s.doc, QStringLiteral("Header1"));
        // Aims 700 pixels into Header1's body and 5 down. Because the grab point sits 5 by 5
        // inside the object, its top lands about on the band's top.
        const QPointF target = s.canvas->bandBodyRect(header).topLeft() + QPointF(700, 5);
        const QPointF from = s.canvas->objectRect(s.ref(QStringLiteral("MemoDh"))).topLeft() + QPointF(5, 5);
        s.drag(from, target);
        QCOMPARE(s.ref(QStringLiteral("MemoDh")).band, header);
        QString band;
        const ReportTemplate saved = s.saveAndLoad();
        const ReportObject *o = savedObject(saved, QStringLiteral("MemoDh"), &band);
        QVERIFY(o);
        QCOMPARE(band, QStringLiteral("Header1"));
        QVERIFY(qAbs(o->top) < 1.0);  // at the band's top, give or take the rounding of mouse positions
        // A single undo also takes the object back to its original band.
        s.doc->undoStack()->undo();
        QCOMPARE(s.doc->band(s.ref(QStringLiteral("MemoDh")).band).name, QStringLiteral("MasterData1"));
    }

    void handleResizesAndRubberBandSelects()
    {
        Session s;
        s.canvas->setSnapToGrid(false);
        s.canvas->setSelection({s.ref(QStringLiteral("H3"))});
        const QRectF r = s.canvas->objectRect(s.ref(QStringLiteral("H3")));
        // Drags the bottom-right handle 30 right and 10 down. Width grows from 120 to 150, and
        // height by 10 from the fixture's 22.67718.
        s.drag(r.bottomRight(), r.bottomRight() + QPointF(30, 10));
        const ReportObject o = s.doc->object(s.ref(QStringLiteral("H3")));
        QCOMPARE(o.width, 150.0);
        QVERIFY(qAbs(o.height - (22.67718 + 10)) < 1e-4);

        // From an empty spot right of the header row, leftwards over H5 and H4
        // (H3 now ends at 510).
        const int header = findBand(*s.doc, QStringLiteral("Header1"));
        const QRectF body = s.canvas->bandBodyRect(header);
        // The drag starts on empty space, so it draws a rubber band instead of moving anything. It
        // ends at 520, right of H3's new right edge at 510, so only H4 and H5 are selected.
        s.drag(QPointF(body.right() - 5, body.top() + 5), QPointF(body.left() + 520, body.top() + 8));
        QCOMPARE(s.canvas->selection().size(), 2);
        QVERIFY(s.canvas->selection().contains(s.ref(QStringLiteral("H4"))));
        QVERIFY(s.canvas->selection().contains(s.ref(QStringLiteral("H5"))));
    }

    void keysMoveResizeAndDelete_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("dLeft");
        QTest::addColumn<double>("dTop");
        QTest::addColumn<double>("dWidth");
        QTest::addColumn<double>("dHeight");
        // One grid step is one millimetre in pixels. A plain arrow moves by it, Ctrl with an arrow
        // moves by one pixel, and Shift with an arrow grows the width or height by it.
        const double g = PixelsPerMm;
        QTest::newRow("right by grid") << int(Qt::Key_Right) << 0 << g << 0.0 << 0.0 << 0.0;
        QTest::newRow("up by grid") << int(Qt::Key_Up) << 0 << 0.0 << -g << 0.0 << 0.0;
        QTest::newRow("ctrl left by pixel") << int(Qt::Key_Left) << int(Qt::ControlModifier) << -1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("shift right widens") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 0.0 << 0.0 << g << 0.0;
        QTest::newRow("shift down heightens") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 0.0 << 0.0 << 0.0 << g;
    }

    void keysMoveResizeAndDelete()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(double, dLeft);
        QFETCH(double, dTop);
        QFETCH(double, dWidth);
        QFETCH(double, dHeight);
        Session s;
        const ObjectRef ref = s.ref(QStringLiteral("MemoDh"));
        const ReportObject old = s.doc->object(ref);
        s.canvas->setSelection({ref});
        QTest::keyClick(s.canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const ReportObject now = s.doc->object(ref);
        QCOMPARE(now.left, old.left + dLeft);
        QCOMPARE(now.top, old.top + dTop);
        QCOMPARE(now.width, old.width + dWidth);
        QCOMPARE(now.height, old.height + dHeight);

        // Delete removes the selected object, clears the selection, and keeps the object out of
        // the saved file.
        QTest::keyClick(s.canvas, Qt::Key_Delete);
        QVERIFY(!s.ref(QStringLiteral("MemoDh")).isValid());
        QVERIFY(s.canvas->selection().isEmpty());
        QVERIFY(!savedObject(s.saveAndLoad(), QStringLiteral("MemoDh")));
    }

    void memoEditorInsertsFieldsAndFunctionsAtTheCursor_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursorFromEnd");
        // Inserting a field wraps it in brackets unless the text already ends with an open
        // bracket, as in the second row. A function is inserted with empty parentheses and the
        // cursor two characters from the end, between them. A variable is wrapped in brackets.
        QTest::newRow("field") << QStringLiteral("客户：") << QStringList{QStringLiteral("数据集"), QStringLiteral("主表"), QStringLiteral("客户名称")}
                               << QStringLiteral("客户：[<主表.\"客户名称\">]") << 0;
        QTest::newRow("field inside brackets") << QStringLiteral("[") << QStringList{QStringLiteral("数据集"), QStringLiteral("从表"), QStringLiteral("金额")}
                                               << QStringLiteral("[<从表.\"金额\">") << 0;
        QTest::newRow("registered function") << QStringLiteral("大写：") << QStringList{QStringLiteral("函数"), QStringLiteral("栖桐函数"), QStringLiteral("f数字转大写金额")}
                                             << QStringLiteral("大写：[f数字转大写金额()]") << 2;
        QTest::newRow("built-in without parameters") << QString() << QStringList{QStringLiteral("变量"), QStringLiteral("Page#")}
                                                     << QStringLiteral("[Page#]") << 0;
    }

    void memoEditorInsertsFieldsAndFunctionsAtTheCursor()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, path);
        QFETCH(QString, expected);
        QFETCH(int, cursorFromEnd);
        ReportFunctions fns;
        fns.add(QStringLiteral("栖桐函数"), QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                QStringLiteral("数字到大写金额"));
        ReportMemoEditor editor(start, {{QStringLiteral("主表"), {QStringLiteral("客户名称")}},
                                        {QStringLiteral("从表"), {QStringLiteral("金额")}}}, fns, {});
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The cursor is moved to the end, so the inserted text goes after the starting text.
        editor.editor()->moveCursor(QTextCursor::End);
        QTreeWidgetItem *item = nullptr;
        // Walks the tree one level per step, matching item text exactly and expanding each item
        // found. A missing step fails with its name.
        for (const QString &step : path) {
            QTreeWidgetItem *next = nullptr;
            const int n = item ? item->childCount() : editor.tree()->topLevelItemCount();
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem *c = item ? item->child(i) : editor.tree()->topLevelItem(i);
                if (c->text(0) == step)
                    next = c;
            }
            QVERIFY2(next, qPrintable(step));
            item = next;
            item->setExpanded(true);
        }
        // Scrolls the item into view, so its visual rectangle is on screen for the clicks.
        editor.tree()->scrollToItem(item);
        editor.tree()->setCurrentItem(item);
        const QPoint p = editor.tree()->visualItemRect(item).center();
        QTest::mouseClick(editor.tree()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(editor.tree()->viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(editor.text(), expected);
        QCOMPARE(editor.editor()->textCursor().position(), int(expected.size()) - cursorFromEnd);
        // Choosing a function also shows its description in the editor's label.
        if (path.first() == QStringLiteral("函数"))
            QVERIFY(editor.findChild<QLabel *>()->text().contains(QStringLiteral("数字到大写金额")));
    }

    void doubleClickEditsTheMemoAndTheEngineEvaluatesIt()
    {
        Session s;
        // The handler replaces the memo text and inserts the customer field at the end. It answers
        // Rejected when the dialog is not a memo editor or the field is missing, which makes the
        // text comparison below fail.
        s.dialogs.modalHandlers.enqueue([](QDialog *dlg) {
            auto *editor = qobject_cast<ReportMemoEditor *>(dlg);
            if (!editor)
                return int(QDialog::Rejected);
            editor->editor()->setPlainText(QStringLiteral("收货单位："));
            editor->editor()->moveCursor(QTextCursor::End);
            const auto found = editor->tree()->findItems(QStringLiteral("客户名称"), Qt::MatchExactly | Qt::MatchRecursive);
            if (found.isEmpty())
                return int(QDialog::Rejected);
            editor->insertItem(found.first());
            return int(QDialog::Accepted);
        });
        // Double-clicking a memo on the canvas opens the memo editor, and its result becomes the
        // memo text.
        QTest::mouseDClick(s.canvas, Qt::LeftButton, {}, at(s.centre(QStringLiteral("MemoKh"))));
        QCOMPARE(s.dialogs.unscripted, 0);
        QCOMPARE(s.doc->object(s.ref(QStringLiteral("MemoKh"))).text, QStringLiteral("收货单位：[<主表.\"客户名称\">]"));
        s.saveAndLoad();
        // The engine replaces the field with the header row's value from DeliveryNoteData.
        QCOMPARE(textsOf(prepareFile(s.path), QStringLiteral("MemoKh")), QStringList{QStringLiteral("收货单位：华东五金")});

        // Cancelling the editor changes nothing.
        s.dialogs.modalHandlers.enqueue([](QDialog *dlg) {
            qobject_cast<ReportMemoEditor *>(dlg)->editor()->setPlainText(QStringLiteral("x"));
            return int(QDialog::Rejected);
        });
        // editMemo opens the same editor directly. A rejected editor leaves the text as it was.
        s.designer.editMemo(s.ref(QStringLiteral("MemoKh")));
        QCOMPARE(s.doc->object(s.ref(QStringLiteral("MemoKh"))).text, QStringLiteral("收货单位：[<主表.\"客户名称\">]"));
    }

    void bandsAreAddedRemovedAndUndone()
    {
        Session s;
        const QByteArray original = fileBytes(s.path);
        const int blank = findBand(*s.doc, QStringLiteral("MasterData2"));
        // Clicking a band's caption selects the band, not an object.
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, at(s.canvas->bandCaptionRect(blank).center()));
        QVERIFY(s.canvas->bandSelected());
        QCOMPARE(s.canvas->currentBand(), blank);
        // Picks the Footer entry from the add-band menu by its object name. The new band goes
        // right after the selected band.
        s.designer.action(QStringLiteral("addBand"))->menu()->findChild<QAction *>(QStringLiteral("band:Footer"))->trigger();
        const QStringList withFooter = {QStringLiteral("ReportTitle1"), QStringLiteral("MasterData1"), QStringLiteral("Header1"),
                                        QStringLiteral("DetailData1"), QStringLiteral("MasterData2"), QStringLiteral("Footer1"),
                                        QStringLiteral("ReportSummary1"), QStringLiteral("PageFooter1")};
        QCOMPARE(bandsInOrder(s.doc->report()), withFooter);
        // The new band is selected; a memo dropped into it lands there.
        QCOMPARE(s.doc->band(s.canvas->currentBand()).name, QStringLiteral("Footer1"));
        // The memo tool places one memo where the canvas is clicked, then switches back to the
        // selection tool.
        s.trigger(QStringLiteral("memo"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, at(s.canvas->bandBodyRect(findBand(*s.doc, QStringLiteral("Footer1"))).topLeft() + QPointF(10, 5)));
        QCOMPARE(s.doc->band(findBand(*s.doc, QStringLiteral("Footer1"))).objects.size(), 1);
        QCOMPARE(s.canvas->tool(), ReportDesignCanvas::Tool::Select);

        // Bands never overlap: each starts below the one before.
        const ReportPage &p = s.doc->page();
        const QList<int> order = s.doc->bandOrder();
        // Going down the bands in layout order, each starts no higher than the bottom of the one
        // before.
        for (int i = 1; i < order.size(); ++i)
            QVERIFY(p.bands[order[i]].top >= p.bands[order[i - 1]].top + p.bands[order[i - 1]].height);

        const ReportTemplate saved = s.saveAndLoad();
        QCOMPARE(bandsInOrder(saved), withFooter);

        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, at(s.canvas->bandCaptionRect(findBand(*s.doc, QStringLiteral("Header1"))).center()));
        // Removing a band takes its objects with it, so H1 is gone too.
        s.trigger(QStringLiteral("removeBand"));
        QCOMPARE(findBand(*s.doc, QStringLiteral("Header1")), -1);
        QVERIFY(!s.ref(QStringLiteral("H1")).isValid());

        QUndoStack *undo = s.doc->undoStack();
        s.trigger(QStringLiteral("undo"));
        QCOMPARE(bandsInOrder(s.doc->report()), withFooter);
        QVERIFY(s.ref(QStringLiteral("H1")).isValid());
        s.trigger(QStringLiteral("redo"));
        QCOMPARE(findBand(*s.doc, QStringLiteral("Header1")), -1);
        // Undoes everything, including the band, the memo and the removal, until the stack has
        // nothing left to undo.
        while (undo->canUndo())
            s.trigger(QStringLiteral("undo"));
        // All undone, saving puts back a template equal to the original one.
        const ReportTemplate back = s.saveAndLoad();
        // The comparison is of writer output, not bytes: the original file is parsed and written
        // the same way.
        QCOMPARE(writeTemplate(back), writeTemplate(readTemplate(original).report));
        // The restored template prints as many items as the fixture.
        QCOMPARE(prepareFile(s.path).items.size(), prepareFile(fixture(QStringLiteral("delivery_note.fr3"))).items.size());
    }

    void aNewBandWithoutSelectionGoesWhereItsKindBelongs_data()
    {
        QTest::addColumn<int>("kind");
        // Names the band shown just above the new one, or is empty when the new band comes first.
        QTest::addColumn<QString>("after");  // the band shown just above it; empty: first
        QTest::newRow("page header first") << int(BandKind::PageHeader) << QString();
        QTest::newRow("master after the data bands") << int(BandKind::MasterData) << QStringLiteral("MasterData2");
        QTest::newRow("footer before the summary") << int(BandKind::Footer) << QStringLiteral("MasterData2");
        QTest::newRow("column footer after the summary") << int(BandKind::ColumnFooter) << QStringLiteral("ReportSummary1");
        QTest::newRow("page footer last") << int(BandKind::PageFooter) << QStringLiteral("PageFooter1");
    }

    void aNewBandWithoutSelectionGoesWhereItsKindBelongs()
    {
        QFETCH(int, kind);
        QFETCH(QString, after);
        // A document without a designer. With nothing selected, addBand places the band by its
        // kind alone.
        ReportDesignDocument doc;
        QVERIFY(doc.load(fixture(QStringLiteral("delivery_note.fr3")), nullptr));
        const QByteArray original = writeTemplate(doc.report());
        const int added = doc.addBand(BandKind(kind));
        QVERIFY(added >= 0);
        const QStringList order = bandsInOrder(doc.report());
        const int at = int(order.indexOf(doc.band(added).name));
        QCOMPARE(at == 0 ? QString() : order[at - 1], after);
        // The fixture has seven bands, so one was added.
        QCOMPARE(doc.report().pages[0].bands.size(), 8);
        doc.undoStack()->undo();
        // Undoing the addition restores the writer output exactly and clears the modified state.
        QCOMPARE(writeTemplate(doc.report()), original);
        QVERIFY(!doc.isModified());
    }

    void bandHeightFollowsItsLowerEdge()
    {
        Session s;
        s.canvas->setSnapToGrid(false);
        const int header = findBand(*s.doc, QStringLiteral("Header1"));
        const int detail = findBand(*s.doc, QStringLiteral("DetailData1"));
        const double oldHeight = s.doc->band(header).height, oldDetailTop = s.doc->band(detail).top;
        const QRectF body = s.canvas->bandBodyRect(header);
        // Drags the band's lower edge 15 pixels down, near its right end, to avoid grabbing an
        // object.
        s.drag(QPointF(body.right() - 20, body.bottom()), QPointF(body.right() - 20, body.bottom() + 15));
        QCOMPARE(s.doc->band(header).height, oldHeight + 15);
        // The band below moves down by the same 15, so bands never overlap.
        QCOMPARE(s.doc->band(detail).top, oldDetailTop + 15);
        const ReportTemplate saved = s.saveAndLoad();
        QCOMPARE(saved.pages[0].bands[header].height, oldHeight + 15);
        s.doc->undoStack()->undo();
        QCOMPARE(s.doc->band(header).height, oldHeight);
    }

    void inspectorChangesPropertiesAsOneUndoStepEach()
    {
        Session s;
        const ObjectRef ref = s.ref(QStringLiteral("MemoKh"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, at(s.centre(QStringLiteral("MemoKh"))));
        ReportDesignProperties *in = s.designer.inspector();
        // Every inspector edit below becomes its own undo step. Together they make the seven steps
        // counted after the colour.
        in->editor<QDoubleSpinBox>(QStringLiteral("fontSize"))->setValue(14);
        in->editor<QCheckBox>(QStringLiteral("bold"))->setChecked(true);
        // The inspector shows positions in millimetres, while the document stores pixels, so 20
        // becomes 20*PixelsPerMm.
        in->editor<QDoubleSpinBox>(QStringLiteral("left"))->setValue(20);  // mm
        QComboBox *h = in->editor<QComboBox>(QStringLiteral("hAlign"));
        h->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand. Index 2 gives
        // right alignment.
        emit h->activated(2);
        in->editor<QCheckBox>(QStringLiteral("frameBottom"))->setChecked(true);
        QComboBox *ds = in->editor<QComboBox>(QStringLiteral("dataSet"));
        ds->setCurrentText(QStringLiteral("主表"));
        emit ds->activated(ds->currentIndex());
        QComboBox *field = in->editor<QComboBox>(QStringLiteral("dataField"));
        field->setCurrentText(QStringLiteral("单据编号"));
        QCOMPARE(field->currentText(), QStringLiteral("单据编号"));
        emit field->activated(field->currentIndex());
        s.dialogs.modalHandlers.enqueue([](QDialog *dlg) {
            qobject_cast<QColorDialog *>(dlg)->setCurrentColor(QColor(200, 0, 0));
            return int(QDialog::Accepted);
        });
        // The colour button opens a QColorDialog, which the queued handler answers with a dark
        // red.
        QTest::mouseClick(in->editor<QPushButton>(QStringLiteral("fontColor")), Qt::LeftButton);
        QCOMPARE(s.doc->undoStack()->count(), 7);

        const ReportTemplate saved = s.saveAndLoad();
        const ReportObject *o = savedObject(saved, QStringLiteral("MemoKh"));
        QVERIFY(o);
        QVERIFY(qAbs(o->fontSize - 14) < 0.01);
        QVERIFY(o->bold);
        QVERIFY(qAbs(o->left - 20 * PixelsPerMm) < 1e-3);
        QCOMPARE(o->hAlign, Qt::AlignRight);
        QCOMPARE(o->frameLines, int(FrameBottom));
        // Choosing a data set and a field binds the memo text to that field.
        QCOMPARE(o->text, QStringLiteral("[<主表.\"单据编号\">]"));
        QCOMPARE(o->fontColor, QColor(200, 0, 0));
        // The engine prints the header's note number in the bound memo.
        QCOMPARE(textsOf(prepareFile(s.path), QStringLiteral("MemoKh")), QStringList{QStringLiteral("SH001")});
        // The inspector shows what undo brings back.
        s.doc->undoStack()->setIndex(0);
        QVERIFY(qAbs(in->editor<QDoubleSpinBox>(QStringLiteral("fontSize"))->value() - s.doc->object(ref).fontSize) < 0.05);
        QVERIFY(!in->editor<QCheckBox>(QStringLiteral("bold"))->isChecked());
    }

    void aNameInUseIsRefused()
    {
        Session s;
        s.canvas->setSelection({s.ref(QStringLiteral("H1"))});
        QLineEdit *name = s.designer.inspector()->editor<QLineEdit>(QStringLiteral("name"));
        // Names are compared without regard to case, so "h2" collides with H2 and is refused with
        // an exact message.
        name->setText(QStringLiteral("h2"));
        emit name->editingFinished();
        QCOMPARE(s.dialogs.lastText(), QStringLiteral("名称“h2”已被使用。"));
        // After the refusal, H1 still has its old name.
        QVERIFY(s.ref(QStringLiteral("H1")).isValid());
        name->setText(QStringLiteral("序号标题"));
        emit name->editingFinished();
        QVERIFY(s.ref(QStringLiteral("序号标题")).isValid());
    }

    void copyAndPasteMakeNewObjectsInTheChosenBand()
    {
        Session s;
        s.canvas->setSelection({s.ref(QStringLiteral("H1")), s.ref(QStringLiteral("H2"))});
        s.trigger(QStringLiteral("copy"));
        const int blank = findBand(*s.doc, QStringLiteral("MasterData2"));
        s.canvas->selectBand(blank);
        s.trigger(QStringLiteral("paste"));
        // MasterData2 held two objects, so the two pasted copies are at indices 2 and 3.
        const QList<ReportObject> objs = s.doc->band(blank).objects;
        QCOMPARE(objs.size(), 4);
        QCOMPARE(objs[2].text, QStringLiteral("序号"));
        QCOMPARE(objs[3].text, QStringLiteral("商品名称"));
        // Pasted copies get fresh names. Memo1 is already in use, so they become Memo2 and Memo3.
        QCOMPARE(objs[2].name, QStringLiteral("Memo2"));  // Memo1 is taken
        QCOMPARE(objs[3].name, QStringLiteral("Memo3"));
        QCOMPARE(s.canvas->selection().size(), 2);
        // KLine sat where H1 goes, so the copies moved two grid steps; pasted
        // again they move on from the first copies.
        const double g2 = 2 * s.canvas->gridSize();
        QCOMPARE(objs[2].left, g2);
        s.trigger(QStringLiteral("paste"));
        // The second paste is offset again from the first copies, so its left is 2*g2.
        QCOMPARE(s.doc->band(blank).objects[4].left, 2 * g2);
        // Cut removes the two newly pasted objects, which are selected, taking the band back to
        // four objects.
        s.trigger(QStringLiteral("cut"));
        QCOMPARE(s.doc->band(blank).objects.size(), 4);
        s.trigger(QStringLiteral("undo"));
        s.trigger(QStringLiteral("undo"));
        s.trigger(QStringLiteral("undo"));
        // Three undos reverse the cut and both pastes, which brings the document back to
        // unmodified.
        QCOMPARE(s.doc->band(blank).objects.size(), 2);
        QVERIFY(!s.doc->isModified());
    }

    void toolbarPlacesPicturesAndRefusesBadFiles()
    {
        Session s;
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString png = s.dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(img.save(png));
        const QString bad = s.dir.filePath(QStringLiteral("bad.png"));
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file starts like a PNG but cannot be decoded.
            f.write("\x89PNG not really");
        }
        const int title = findBand(*s.doc, QStringLiteral("ReportTitle1"));
        s.dialogs.fileNames.enqueue(bad);
        s.trigger(QStringLiteral("picture"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, at(s.canvas->bandBodyRect(title).topLeft() + QPointF(4, 4)));
        // The refused image is reported, but the picture object is still placed, only with no
        // picture data.
        QVERIFY(s.dialogs.lastText().startsWith(QStringLiteral("图片文件无法识别")));
        const ObjectRef pic = s.ref(QStringLiteral("Picture1"));
        QVERIFY(pic.isValid());
        QVERIFY(s.doc->object(pic).picture.isEmpty());

        s.dialogs.fileNames.enqueue(png);
        // The inspector's load button takes the next queued file name and fills the selected
        // picture.
        QTest::mouseClick(s.designer.inspector()->editor<QPushButton>(QStringLiteral("loadPicture")), Qt::LeftButton);
        const ReportTemplate saved = s.saveAndLoad();
        const ReportObject *o = savedObject(saved, QStringLiteral("Picture1"));
        QVERIFY(o);
        QImage back;
        // The saved picture bytes decode back to the 20 by 10 image.
        QVERIFY(back.loadFromData(o->picture));
        QCOMPARE(back.size(), QSize(20, 10));
        QCOMPARE(itemsOf(prepareFile(s.path), QStringLiteral("Picture1")).size(), 1);

        // Each tool places one object on a click, named by kind with the first free number.
        s.trigger(QStringLiteral("line"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, at(s.canvas->bandBodyRect(title).topLeft() + QPointF(200, 30)));
        s.trigger(QStringLiteral("shape"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, at(s.canvas->bandBodyRect(title).topLeft() + QPointF(400, 2)));
        QCOMPARE(s.doc->object(s.ref(QStringLiteral("Line1"))).kind, ObjectKind::Line);
        QCOMPARE(s.doc->object(s.ref(QStringLiteral("Shape1"))).kind, ObjectKind::Shape);
    }

    void pageSettingsChangePaperOrientationAndMargins()
    {
        Session s;
        s.dialogs.modalHandlers.enqueue([](QDialog *dlg) {
            auto *setup = qobject_cast<ReportPageSetup *>(dlg);
            // Index 0 of the paper list is A4, as the trailing comment says. The handler emits
            // activated by hand because setting the index does not.
            setup->paperBox()->setCurrentIndex(0);
            emit setup->paperBox()->activated(0);  // A4
            setup->landscapeButton()->setChecked(true);
            setup->marginBox(Qt::LeftEdge)->setValue(15);
            return int(QDialog::Accepted);
        });
        s.trigger(QStringLiteral("pageSetup"));
        const ReportTemplate saved = s.saveAndLoad();
        const ReportPage &p = saved.pages[0];
        // In landscape the A4 sides swap to 297 by 210. The top margin keeps its 10.
        QCOMPARE(p.paperWidth, 297.0);
        QCOMPARE(p.paperHeight, 210.0);
        QVERIFY(p.landscape);
        QCOMPARE(p.leftMargin, 15.0);
        QCOMPARE(p.topMargin, 10.0);
        const PreparedPage page = prepareFile(s.path);
        QCOMPARE(page.sizeMm, QSizeF(297, 210));
        // One undo reverses the whole page setup, restoring the fixture's 241 mm width.
        s.trigger(QStringLiteral("undo"));
        QCOMPARE(s.doc->page().paperWidth, 241.0);

        // A dialog left without OK changes nothing.
        s.dialogs.modalHandlers.enqueue([](QDialog *dlg) {
            qobject_cast<ReportPageSetup *>(dlg)->marginBox(Qt::TopEdge)->setValue(40);
            return int(QDialog::Rejected);
        });
        // A rejected page setup leaves the top margin at 10.
        s.trigger(QStringLiteral("pageSetup"));
        QCOMPARE(s.doc->page().topMargin, 10.0);
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("result");
        // Answering Yes, or closing the question box, saves and accepts. Answering No discards the
        // change and rejects.
        QTest::newRow("yes saves") << int(Answer::Yes) << true << int(QDialog::Accepted);
        QTest::newRow("closed box saves") << int(Answer::Closed) << true << int(QDialog::Accepted);
        QTest::newRow("no discards") << int(Answer::No) << false << int(QDialog::Rejected);
    }

    void closingWithChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, written);
        QFETCH(int, result);
        Session s;
        const QByteArray before = fileBytes(s.path);
        s.canvas->setSelection({s.ref(QStringLiteral("H5"))});
        // Deleting H5 makes the document modified, so closing asks whether to save.
        QTest::keyClick(s.canvas, Qt::Key_Delete);
        s.dialogs.answers.enqueue(Answer(answer));
        s.trigger(QStringLiteral("close"));
        QCOMPARE(s.dialogs.texts(), QStringList{QStringLiteral("模板已修改，是否保存？")});
        QVERIFY(!s.designer.isVisible());
        QCOMPARE(s.designer.result(), result);
        // The file changes only when the answer led to a save, and wasSaved reports the same.
        QCOMPARE(fileBytes(s.path) != before, written);
        QCOMPARE(s.designer.wasSaved(), written);
    }

    void aFailedSaveKeepsTheDesignerOpen()
    {
        Session s;
        s.canvas->setSelection({s.ref(QStringLiteral("H5"))});
        QTest::keyClick(s.canvas, Qt::Key_Delete);
        // The file's folder goes away: the save cannot be written.
        QVERIFY(s.dir.remove());
        s.dialogs.answers.enqueue(Answer::Yes);
        s.designer.reject();
        QVERIFY(s.designer.isVisible());
        QVERIFY(s.dialogs.lastText().startsWith(QStringLiteral("保存模板失败！")));
    }

    void aTemplateThatDoesNotLoadIsReported()
    {
        ScriptedDialogs dialogs;
        // A template that does not load makes design return false after one message, without
        // showing the designer.
        QVERIFY(!ReportDesigner::design(fixture(QStringLiteral("malformed.fr3")), {}, ReportFunctions(), nullptr));
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(!dialogs.lastText().isEmpty());
        QCOMPARE(dialogs.unscripted, 0);  // the designer was never shown
    }

    void screenshotWithTheDeliveryNoteTemplate()
    {
        Session s(fixture(QStringLiteral("delivery_note.fr3")));
        QVERIFY(s.designer.lastError().isEmpty());
        s.designer.resize(1400, 860);
        // Only the pages the template has: no page creation, new report or preview.
        for (QAction *a : s.designer.toolBar()->actions())
            for (const QString &banned : {QStringLiteral("新建"), QStringLiteral("预览"), QStringLiteral("页")})
                QVERIFY2(!a->text().contains(banned) || a->objectName() == QStringLiteral("pageSetup"),
                         qPrintable(a->text()));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, at(s.centre(QStringLiteral("MemoDh"))));
        QCoreApplication::processEvents();
        // The full designer window is saved to the build directory as an image.
        const QImage shot = s.designer.grab().toImage();
        QVERIFY(!shot.isNull());
        const QString out = QString::fromLocal8Bit(qgetenv("SHDGL_BUILD_DIR")) + QStringLiteral("/report_designer.png");
        QVERIFY(shot.save(out));
        // Text was drawn on the paper: dark pixels inside the title band.
        const QRect title = s.canvas->bandBodyRect(findBand(*s.doc, QStringLiteral("ReportTitle1"))).toRect();
        const QImage canvasShot = s.canvas->grab(title).toImage();
        int dark = 0;
        // Counts the pixels of the title band whose grey level is under 100. More than 50 of them
        // shows that the band's text was drawn.
        for (int y = 0; y < canvasShot.height(); ++y)
            for (int x = 0; x < canvasShot.width(); ++x)
                dark += qGray(canvasShot.pixel(x, y)) < 100;
        QVERIFY(dark > 50);
    }
};

QTEST_MAIN(tst_ReportDesigner)
#include "tst_ReportDesigner.moc"

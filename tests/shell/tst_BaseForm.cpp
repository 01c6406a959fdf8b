// Child windows as tabs of the main frame, and the sizes dialogs remember.
#include "AppState.h"
#include "BaseForm.h"
#include "IniCaoZuo.h"
#include "MyPageControl.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestInstall.h"
#include "ZuCuangKou.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

namespace {
// ListForm is the smallest TFrmBase these tests need: a title and an sName. The sName "ShdGlSname"
// is the prefix the frame puts on TabSheetName and the INI section that dialogRemembersSize reads
// back.
class ListForm : public TFrmBase {
public:
    explicit ListForm(QWidget *parent) : TFrmBase(parent)
    {
        setWindowTitle(QStringLiteral("送货单据管理"));
        sName = QStringLiteral("ShdGlSname");
    }
};

// Returns a factory, not a form, so OpenChild supplies the owner widget. Each call of the lambda
// builds a new ListForm, which is why two OpenChild calls give two separate instances.
std::function<TFrmBase *(QWidget *)> listForm()
{
    return [](QWidget *owner) { return new ListForm(owner); };
}
} // namespace

// Each test that uses the main frame creates its own ScriptedDialogs and TFrmZuCuangKou, and sets
// autoStart to false before show().
class tst_BaseForm : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function, so the 44-character QuanXian comes back even
    // after permissionRefusedOpensNothing shortens it to 37.
    void init() { CurrentUser.QuanXian = QString(44, u'1'); }
    void twoInstancesTwoTabs();
    void closeButtonClosesItsOwnWindow();
    void removingFirstTabKeepsOthersWorking();
    void escapeLeavesTabWindowAlone();
    void permissionRefusedOpensNothing();
    void dialogRemembersSize();
    void frameLooksAsSpecified();
};

void tst_BaseForm::twoInstancesTwoTabs()
{
    ScriptedDialogs dialogs;
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    frame.show();
    TFrmBase *a = frame.OpenChild(listForm(), Qx::WuXu);
    TFrmBase *b = frame.OpenChild(listForm(), Qx::WuXu);
    QVERIFY(a && b);
    // Both forms share the sName prefix, so OpenChild has to make the names distinct. Tabs and
    // close buttons are later found by this name, through tabName and the "btn" + TabSheetName
    // object name.
    QVERIFY(a->TabSheetName != b->TabSheetName);
    QVERIFY(a->TabSheetName.startsWith(QStringLiteral("_ShdGlSname")));
    QCOMPARE(frame.Pgc1->count(), 2);
    QCOMPARE(frame.Pgc1->tabText(0).trimmed(), QStringLiteral("送货单据管理"));
    QCOMPARE(frame.Pgc1->tabText(1).trimmed(), QStringLiteral("送货单据管理"));
    // The child opened last becomes the current tab: index 1 after two opens.
    QCOMPARE(frame.Pgc1->currentIndex(), 1);
    // only the active tab shows its close button
    QVERIFY(!frame.Pgc1->closeButton(0)->isVisible());
    QVERIFY(frame.Pgc1->closeButton(1)->isVisible());
    // choosing a tab brings its window to the front
    frame.Pgc1->setCurrentIndex(0);
    // Changing the tab page also changes the MDI area's active subwindow, and the close-button
    // visibility follows the new index.
    QCOMPARE(frame.mdi->activeSubWindow()->widget(), a);
    QVERIFY(frame.Pgc1->closeButton(0)->isVisible());
    QVERIFY(!frame.Pgc1->closeButton(1)->isVisible());
}

void tst_BaseForm::closeButtonClosesItsOwnWindow()
{
    ScriptedDialogs dialogs;
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    frame.show();
    // QPointer becomes null when the form is deleted. QTRY_VERIFY keeps polling because the form
    // is not required to be gone when click() returns.
    QPointer<TFrmBase> a = frame.OpenChild(listForm(), Qx::WuXu);
    QPointer<TFrmBase> b = frame.OpenChild(listForm(), Qx::WuXu);
    frame.Pgc1->setCurrentIndex(0);
    frame.Pgc1->closeButton(0)->click();
    QTRY_VERIFY(a.isNull());
    QVERIFY(!b.isNull());
    QCOMPARE(frame.Pgc1->count(), 1);
    // The surviving tab is matched by b's name, not its position. childForms() shows the frame's
    // own child list has also dropped a.
    QCOMPARE(frame.Pgc1->tabName(0), b->TabSheetName);
    QCOMPARE(frame.childForms().size(), 1);
}

void tst_BaseForm::removingFirstTabKeepsOthersWorking()
{
    ScriptedDialogs dialogs;
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    frame.show();
    QList<QPointer<TFrmBase>> forms;
    // Three forms, so that removing index 0 shifts the other two down. The loop below checks that
    // each button's objectName still names the form now at its index.
    for (int i = 0; i < 3; ++i)
        forms << QPointer<TFrmBase>(frame.OpenChild(listForm(), Qx::WuXu));
    forms[0]->close();
    QTRY_VERIFY(forms[0].isNull());
    QCOMPARE(frame.Pgc1->count(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(frame.Pgc1->closeButton(i)->objectName(), QStringLiteral("btn") + forms[i + 1]->TabSheetName);
    frame.Pgc1->setCurrentIndex(1);
    // After the shift, index 1 holds forms[2]. Clicking its button must close forms[2] and leave
    // forms[1] open.
    frame.Pgc1->closeButton(1)->click();
    QTRY_VERIFY(forms[2].isNull());
    QVERIFY(!forms[1].isNull());
    QCOMPARE(frame.Pgc1->count(), 1);
}

void tst_BaseForm::escapeLeavesTabWindowAlone()
{
    ScriptedDialogs dialogs;
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    frame.show();
    QPointer<TFrmBase> a = frame.OpenChild(listForm(), Qx::WuXu);
    // The line edit has focus, so the first Escape reaches a child widget and the second reaches
    // the form itself. Neither may close the tab's window.
    auto *edit = new QLineEdit(a);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(a, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!a.isNull());
    QVERIFY(a->isVisible());
    QCOMPARE(frame.Pgc1->count(), 1);
    // in front, it says so to a screen reader, also when it is larger than the area
    a->parentWidget()->resize(frame.childAreaSize() + QSize(400, 300));   // as a window of a larger least size
    QVERIFY(a->parentWidget()->width() > frame.childAreaSize().width());
    for (QObject *o : {static_cast<QObject *>(a), static_cast<QObject *>(a->parentWidget())}) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(o)->state();
        QVERIFY(!state.invisible);
        QVERIFY(!state.offscreen);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(a->parentWidget())->text(QAccessible::Name),
             QStringLiteral("送货单据管理"));
}

void tst_BaseForm::permissionRefusedOpensNothing()
{
    ScriptedDialogs dialogs;
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    frame.show();
    // Narrowed after the frame is shown. With 37 characters, OpenChild is expected to return null
    // for Qx::XiaoSouQingKuangTonJi, show the permission message and add no tab.
    CurrentUser.QuanXian = QString(37, u'1');
    QVERIFY(!frame.OpenChild(listForm(), Qx::XiaoSouQingKuangTonJi));
    QCOMPARE(dialogs.lastText(), QStringLiteral("该操作需要“销售情况统计”权限"));
    QCOMPARE(frame.Pgc1->count(), 0);
}

void tst_BaseForm::dialogRemembersSize()
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Set.Ini"));
    {
        // The block scope destroys the dialog, so the size must already be in the INI when close()
        // returns or the dialog is destroyed.
        ListForm dlg(nullptr);
        dlg.fIniFile = ini;
        dlg.show();
        // Resized after show(), so the 500×300 is not overridden by any size applied when the
        // window is shown.
        dlg.resize(500, 300);
        dlg.close();
    }
    QCOMPARE(IniReadInt(QStringLiteral("FormWidth"), QStringLiteral("ShdGlSname"), ini, 0), 500);
    QCOMPARE(IniReadInt(QStringLiteral("FormHeight"), QStringLiteral("ShdGlSname"), ini, 0), 300);
    {
        ListForm dlg(nullptr);
        dlg.fIniFile = ini;
        dlg.show();
        QCOMPARE(dlg.size(), QSize(500, 300));
        dlg.showMaximized();
        // The check after this block expects FormWidth still to be 500. Neither the maximised
        // geometry nor the reject path may overwrite it.
        dlg.reject();   // a maximised window keeps the remembered size
    }
    QCOMPARE(IniReadInt(QStringLiteral("FormWidth"), QStringLiteral("ShdGlSname"), ini, 0), 500);
    {
        ListForm dlg(nullptr);   // no settings file: nothing written
        dlg.show();
        dlg.resize(200, 200);
        dlg.close();
    }
    // The temporary INI holds only the ListForm section, so nothing else was written to it.
    QCOMPARE(IniReadSections(ini), QStringList{QStringLiteral("ShdGlSname")});
}

// The frame with two tabs as the user sees it: captions exactly their own (nothing
// appended), the tab strip's close button 6 points larger than the tab text, tabs
// whole within the strip, the busy panel at the client height divided by 2.3. A
// picture goes to docs/ for the eye.
void tst_BaseForm::frameLooksAsSpecified()
{
    SetApplicationIdentity();
    ScriptedDialogs dialogs;
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    frame.setWindowTitle(QStringLiteral("栖桐送货单管理助手 V12.10.01"));
    frame.resize(1024, 640);
    frame.show();
    // Waiting for exposure makes the geometry, tab rectangles and grabs below reflect a laid-out
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(frame.OpenChild(listForm(), Qx::WuXu));
    TFrmBase *second = frame.OpenChild([](QWidget *owner) {
        auto *f = new ListForm(owner);
        f->setWindowTitle(QStringLiteral("商品资料管理"));
        return f;
    }, Qx::WuXu);
    QVERIFY(second);
    QCOMPARE(frame.windowHandle()->title(), QStringLiteral("栖桐送货单管理助手 V12.10.01"));

    TMyPageControl *tabs = frame.Pgc1;
    // Index 1 is the current tab, the only one whose close button is visible.
    QCOMPARE(tabs->closeButton(1)->font().pointSize(), tabs->font().pointSize() + 6);
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY2(tabs->tabRect(i).intersected(tabs->rect()).bottom() <= tabs->height() - 1, qPrintable(QString::number(i)));
    // the lower edge of the inactive tab is drawn inside the strip
    const QImage strip = tabs->grab().toImage();
    const QRect first = tabs->tabRect(0).intersected(tabs->rect());
    // Colours are compared as names, which are #RRGGBB and ignore alpha. The pixel is the
    // bottom-centre of the inactive first tab.
    QCOMPARE(strip.pixelColor(first.center().x(), first.bottom()).name(), tabs->palette().color(QPalette::Mid).name());

    frame.showBusy(QStringLiteral("正在载入用户配置。。。"));
    const int clientHeight = frame.height() - frame.menuBar()->height();
    // The menu bar is excluded. For example, a client height of 610 gives 610 / 2.3 ≈ 265.2, and
    // int() truncates it to 265.
    QCOMPARE(frame.pnl1->y(), int(clientHeight / 2.3));
    QCOMPARE(frame.pnl1->width(), frame.centralWidget()->width());
    const QString docs = TestInstall::sourceDir() + QStringLiteral("/docs/");
    QDir().mkpath(docs);
    QVERIFY(frame.grab().save(docs + QStringLiteral("main_window_busy.png")));
    // The first picture includes the busy panel. Hiding pnl1 makes the second show only the two
    // tabs.
    frame.pnl1->hide();
    QVERIFY(frame.grab().save(docs + QStringLiteral("main_window_two_tabs.png")));
}

QTEST_MAIN(tst_BaseForm)
#include "tst_BaseForm.moc"

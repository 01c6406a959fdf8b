// The basic-data management windows on a real account set, driven as a user drives
// them: opened from the main menu, categories through the tree menu and the input
// box, paging and search through the buttons and keys, records deleted, a second
// window following the change commands, and the chooser handing back a record.
#include "AppInfo.h"
#include "AppState.h"
#include "FenLeiShu.h"
#include "FenLeiXuanZe.h"
#include "IniCaoZuo.h"
#include "JiBenZiLiaoChuangKou.h"
#include "JiBenZiLiaoSql.h"
#include "JiBenZiLiaoXinXiBase.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "PaiXuSeZhi.h"
#include "PromptAnswers.h"
#include "ScriptedDialogs.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "TestZangTao.h"
#include "ZuCuangKou.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// Walks every descendant push button and returns the first whose caption matches exactly, or
// nullptr when none does; callers click the result unchecked, so the caption passed in must match
// the button's text character for character.
QPushButton *buttonOf(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Looks only at the actions placed directly on the window's TreeMenu; an action inside a submenu
// of that menu is not found, and nullptr comes back.
QAction *treeAction(TFrmJiBenZiLiaoGuanLiBase *w, const QString &text)
{
    for (QAction *a : w->TreeMenu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Reduces the label's HTML to plain text through a QTextDocument and compares it with what the
// accessibility interface reports as the label's description. When both agree the shared text is
// returned; otherwise the prefixed description comes back, so a QCOMPARE against the expected
// status line fails and shows what a screen reader would hear.
QString statusText(TFrmJiBenZiLiaoGuanLiBase *w)
{
    QTextDocument d;
    d.setHtml(w->LblZhuangTai->text());
    // a screen reader reads the label's description: the same words as shown
    const QString read = QAccessible::queryAccessibleInterface(w->LblZhuangTai)->text(QAccessible::Description);
    return read == d.toPlainText() ? read : QStringLiteral("read differently: ") + read;
}

// Matches whole captions at any depth; with duplicate captions the first item found is returned,
// and nullptr when there is none.
QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Reads the window's in-memory table, which holds only the rows currently loaded (one page or one
// search result), not the whole database table. Field names are passed in upper case as the table
// stores them, for example "SPMC" or "ID".
QStringList column(TFrmJiBenZiLiaoGuanLiBase *w, const QString &field)
{
    const MemTable &t = w->ClientDataSetZb();
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.value(r, t.indexOf(field)).toString();
    return out;
}

}   // namespace

// Each slot runs against its own freshly opened account set with its own dialog script, while the
// installation is built once for the whole run. Windows opened through openWindow are owned here
// and destroyed in cleanup before the account set they read from.
class tst_JiBenZiLiaoGuanLi : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any slot; the menu registration has to be in place before
    // productsFromMenuEndToEnd builds a frame and looks up its "商品资料管理" entry.
    void initTestCase();
    // Runs before every slot: a new dialog script, then a new account set named from a running
    // counter (zt1, zt2, …), so no two tests share data.
    void init();
    // Tears down in the reverse order of init: windows first, since they still hold the account
    // set's data module, then the account set, then the dialog script.
    void cleanup();
    void productsFromMenuEndToEnd();
    void rootAndSearchNodeDeletes();
    void categoryRefusals_data();
    void categoryRefusals();
    void deleteRefusals_data();
    void deleteRefusals();
    void subcategoriesIncludedOrNot();
    void chooserReturnsRecord();
    void productEditForm();
    void addFromRootHeaderAndPriceFormat();
    void employeeEditForm();
    void categoryChooser();
    void sortModeButton();
    void dateSearchWithPicker();
    void countFollowsChanges();
    void treeFollowsCommandsWhileFolded();
    void settingsKeptBetweenOpenings();

private:
    // Writes the statements straight into the account set without sending any change command, so
    // open windows see the rows only after they reload.
    void write(const QStringList &sqls);
    // Opens one management window of the given kind; with chooser set it is prepared as the modal
    // record chooser.
    TFrmJiBenZiLiaoGuanLiBase *openWindow(JbzlLei lei, bool chooser = false);
    // Inserts products p1 … pcount with name 螺丝i, model Mi and price i. An empty category code
    // stores null; otherwise the code is quoted. For example count 2 and an empty code give ('p1',
    // '螺丝1', 'M1', 1, null) and ('p2', '螺丝2', 'M2', 2, null).
    void addProducts(int count, const QString &lbbh);

    // Built in initTestCase and kept for every slot.
    std::unique_ptr<TestInstall> m_install;
    // Replaced in every init; each test's direct SQL, scalar queries and command draining go
    // through it.
    std::unique_ptr<TestZangTao> m_zt;
    // Holds queued input-box handlers, queued Yes/No answers and the texts of every message shown,
    // plus a count of dialogs nobody scripted.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Owns each window openWindow made, so cleanup destroys them in one step.
    std::vector<std::unique_ptr<TFrmJiBenZiLiaoGuanLiBase>> m_windows;
    // Numbers the account sets so each init opens a fresh one.
    int m_n = 0;
};

void tst_JiBenZiLiaoGuanLi::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    RegisterJiBenZiLiaoMenu();
}

void tst_JiBenZiLiaoGuanLi::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<TestZangTao>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("zt%1").arg(++m_n), &why), qPrintable(why));
}

void tst_JiBenZiLiaoGuanLi::cleanup()
{
    m_windows.clear();
    m_zt.reset();
    m_dialogs.reset();
}

void tst_JiBenZiLiaoGuanLi::write(const QStringList &sqls)
{
    QString why;
    QVERIFY2(m_zt->write(sqls, &why), qPrintable(why));
}

// Hands every queued change command to the open windows, as the timer would.
TFrmJiBenZiLiaoGuanLiBase *tst_JiBenZiLiaoGuanLi::openWindow(JbzlLei lei, bool chooser)
{
    auto w = std::make_unique<TFrmJiBenZiLiaoGuanLiBase>(JbzlPeiZhi(lei));
    // The chooser flag is set before ChuShiZhi initializes the window and before it is shown.
    w->fIsShowModal = chooser;
    w->ChuShiZhi();
    w->show();
    auto *raw = w.get();
    m_windows.push_back(std::move(w));
    // QTRY_VERIFY returns nothing from the enclosing function on failure, which a function
    // returning a pointer cannot do, so the wait runs inside a lambda returning void. It waits
    // until the category tree has at least its root.
    [&] { QTRY_VERIFY(raw->Tv1->topLevelItemCount() > 0); }();
    return raw;
}

void tst_JiBenZiLiaoGuanLi::addProducts(int count, const QString &lbbh)
{
    QStringList sqls;
    for (int i = 1; i <= count; ++i)
        sqls << QStringLiteral("insert into spzl (id, spmc, xhgg, dj, lbbh) values ('p%1', '螺丝%1', 'M%1', %1, %2)")
                    .arg(i)
                    .arg(lbbh.isEmpty() ? QStringLiteral("null") : QuotedStr(lbbh));
    write(sqls);
}

void tst_JiBenZiLiaoGuanLi::productsFromMenuEndToEnd()
{
    TFrmZuCuangKou frame;
    // With autoStart off the frame starts with nobody logged in; the login on the next lines
    // stands in for the start-up's login dialog.
    frame.autoStart = false;
    // the frame starts with nobody logged in; the start-up's login is done here
    QString reStr;
    // Logs the default employee in with the digest of an empty password through the account set's
    // data module.
    QVERIFY(m_zt->dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const auto *entry = frame.menuEntry(QStringLiteral("业务管理"), QStringLiteral("商品资料管理"));
    QVERIFY(entry && entry->action);
    QVERIFY(entry->action->isEnabled());
    entry->action->trigger();
    // Each trigger of the menu entry opens one more child form.
    QCOMPARE(frame.childForms().size(), 1);
    // A QPointer, because the window may close itself while loading; the next two checks then
    // report the dialog texts instead of dereferencing a dead window.
    QPointer<TFrmJiBenZiLiaoGuanLiBase> w = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(frame.childForms().first());
    QVERIFY(w);
    QTRY_VERIFY2(!w || w->Tv1->topLevelItemCount() > 0, qPrintable(m_dialogs->texts().join(u'|')));
    QVERIFY2(w, qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(w->Tv1->topLevelItem(0)->text(0), QStringLiteral("(所有)"));
    // With no records the page count is 0 while the current page still reads 1.
    QCOMPARE(statusText(w), QStringLiteral("共0条. 50条/页.共0页第1页.当前页：0条"));

    // a category below the root, through the tree menu and the input box
    w->Tv1->setCurrentItem(w->Tv1->topLevelItem(0));
    // The name is typed with surrounding spaces; the query below finds it stored trimmed as '五金',
    // with no parent code and level 1 as a child of the root.
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral(" 五金 ")));
    treeAction(w, QStringLiteral("新建下级分类"))->trigger();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("分类添加成功！"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spfl where lbmc = '五金' and flbh is null and cc = 1")),
             QStringLiteral("1"));
    const QString code = m_zt->scalar(QStringLiteral("select lbbh from spfl where lbmc = '五金'"));
    // A new category gets a 17-character code.
    QCOMPARE(code.size(), 17);

    // a second window follows every change without reloading
    entry->action->trigger();
    QCOMPARE(frame.childForms().size(), 2);
    auto *w2 = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(frame.childForms().at(1));
    QTRY_VERIFY(w2->Tv1->topLevelItemCount() > 0);
    // Delivers the queued change commands to both windows; only after this does the second window
    // show the new category.
    m_zt->drain();
    QVERIFY(nodeNamed(w->Tv1, QStringLiteral("五金")));
    QVERIFY(nodeNamed(w2->Tv1, QStringLiteral("五金")));

    // 120 products in it: three pages of 50
    addProducts(120, code);
    w->Tv1->setCurrentItem(nodeNamed(w->Tv1, QStringLiteral("五金")));
    QCOMPARE(statusText(w), QStringLiteral("共120条. 50条/页.共3页第1页.当前页：50条"));
    buttonOf(w, QStringLiteral("下一页"))->click();
    buttonOf(w, QStringLiteral("下一页"))->click();
    QCOMPARE(statusText(w), QStringLiteral("共120条. 50条/页.共3页第3页.当前页：20条"));
    buttonOf(w, QStringLiteral("下一页"))->click();
    // Asking for the next page on the last page only shows this message; the page stays 3.
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前已是最后一页!"));
    // a click on the sorted title turns the order round and stays on the page
    const int spmc = w->DbGrd1->positionOfField(QStringLiteral("SPMC"));
    QVERIFY(w->DbGrd1->titleCaption(spmc).endsWith(QStringLiteral("↓")));
    QHeaderView *header = w->DbGrd1->view()->horizontalHeader();
    const int section = header->logicalIndex(spmc);
    // Clicks 5 pixels inside the left edge of the SPMC section, at half the header's height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    QVERIFY(w->DbGrd1->titleCaption(spmc).endsWith(QStringLiteral("↑")));
    QCOMPARE(statusText(w), QStringLiteral("共120条. 50条/页.共3页第3页.当前页：20条"));
    // The names compare as text, so '螺丝99' is greater than '螺丝120'; ending the last page with it
    // means the order after the click is ascending by text.
    QCOMPARE(column(w, QStringLiteral("SPMC")).last(), QStringLiteral("螺丝99"));
    // selecting the category again starts at page 1
    w->Tv1->setCurrentItem(w->Tv1->topLevelItem(0));
    // The root lists the 120 products as well, since products of sub-categories are included by
    // default.
    QCOMPARE(statusText(w), QStringLiteral("共120条. 50条/页.共3页第1页.当前页：50条"));

    // rename in the first window, the second follows
    w->Tv1->setCurrentItem(nodeNamed(w->Tv1, QStringLiteral("五金")));
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("五金件")));
    treeAction(w, QStringLiteral("修改分类名称"))->trigger();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("分类修改成功！"));
    m_zt->drain();
    QVERIFY(nodeNamed(w2->Tv1, QStringLiteral("五金件")));

    // search by typing: the first product on the second window's page
    buttonOf(w2, QStringLiteral("刷新"))->click();
    QCOMPARE(w2->DbGrd1->rowCount(), 50);
    const QString target = column(w2, QStringLiteral("XHGG")).first();
    const QString targetId = column(w2, QStringLiteral("ID")).first();
    w->Cbb1->setCurrentText(QStringLiteral("型号规格"));
    w->Cbb2->setCurrentText(QStringLiteral("等于"));
    w->Edt1->setFocus();
    QTest::keyClicks(w->Edt1, target);
    QTest::keyClick(w->Edt1, Qt::Key_Return);
    // The models M1 … M120 are all distinct, so an "等于" search on one of them finds exactly one
    // record.
    QCOMPARE(statusText(w), QStringLiteral("共1条. 50条/页.共1页第1页.当前页：1条"));
    const int last = w->Tv1->topLevelItemCount() - 1;
    QCOMPARE(w->Tv1->topLevelItem(last)->text(0), QStringLiteral("(查找结果)"));
    QCOMPARE(w->Tv1->currentItem(), w->Tv1->topLevelItem(last));
    QVERIFY(w->BtnGuanBiCaZhao->isVisible());
    // a second search keeps one search node
    QTest::keyClick(w->Edt1, Qt::Key_Return);
    // Searching again reuses the existing "(查找结果)" node instead of appending another one.
    QCOMPARE(w->Tv1->topLevelItemCount(), last + 1);

    // delete it; the second window drops the row, its record count stays
    m_dialogs->answers.enqueue(Answer::Yes);
    buttonOf(w, QStringLiteral("删除"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("删除成功！"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl where id = ") + QuotedStr(targetId)),
             QStringLiteral("0"));
    m_zt->drain();
    QVERIFY(!column(w2, QStringLiteral("ID")).contains(targetId));
    // The second window drops the deleted row, leaving 49 on its page, but its total stays 120:
    // the count is taken again only when a page is loaded or on refresh, as countFollowsChanges
    // shows.
    QCOMPARE(statusText(w2), QStringLiteral("共120条. 50条/页.共3页第1页.当前页：49条"));
    QCOMPARE(w->DbGrd1->rowCount(), 0);

    // "关闭查找" goes back to every record
    w->BtnGuanBiCaZhao->click();
    // Closing the search reloads every record and counts again: 119.
    QCOMPARE(statusText(w), QStringLiteral("共119条. 50条/页.共3页第1页.当前页：50条"));
    QVERIFY(!nodeNamed(w->Tv1, QStringLiteral("(查找结果)")));

    // a record changed elsewhere is patched in place in both windows
    const QString firstId = column(w2, QStringLiteral("ID")).first();
    // A record-change command for table spzl, sent together with the update. The second statement
    // list is a query built from the second window's column list, limited to the changed id.
    TCommandInfo changed;
    changed.MessageID = Cmd::JiLuXiuGai;
    changed.Par1 = QStringLiteral("spzl");
    QVERIFY(m_zt->dm->dmExcSql({QStringLiteral("update spzl set dw = '盒' where id = ") + QuotedStr(firstId)},
                           {w2->Lbzd().GetSql() + QStringLiteral(" from spzl where id = ") + QuotedStr(firstId)}, reStr,
                           changed, Qx::WuXu));
    m_zt->drain();
    QCOMPARE(column(w2, QStringLiteral("DW")).first(), QStringLiteral("盒"));

    // records per page and going to a page through the input box; the size is kept
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("40")));
    buttonOf(w, QStringLiteral("修改每页记录数"))->click();
    // 119 records at 40 per page give ceil(119 / 40) = 3 pages, and the page goes back to 1.
    QCOMPARE(statusText(w), QStringLiteral("共119条. 40条/页.共3页第1页.当前页：40条"));
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("3")));
    buttonOf(w, QStringLiteral("到指定页"))->click();
    // Page 3 holds 119 - 2 × 40 = 39 rows.
    QCOMPARE(statusText(w), QStringLiteral("共119条. 40条/页.共3页第3页.当前页：39条"));
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("4")));
    buttonOf(w, QStringLiteral("到指定页"))->click();
    // Page 4 is outside 1 … 3, so only the range message appears and the page is unchanged.
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("输入的值应该为1到总页数之间!"));
    w->close();
    QTRY_COMPARE(frame.childForms().size(), 1);
    entry->action->trigger();
    auto *w3 = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(frame.childForms().last());
    QTRY_VERIFY(w3->Tv1->topLevelItemCount() > 0);
    // A fresh window keeps the 40 per page but starts again at page 1.
    QCOMPARE(statusText(w3), QStringLiteral("共119条. 40条/页.共3页第1页.当前页：40条"));
    // Every dialog shown during the test was answered by the script.
    QCOMPARE(m_dialogs->unscripted, 0);
}

void tst_JiBenZiLiaoGuanLi::rootAndSearchNodeDeletes()
{
    // Files the three products under the code that productEditForm shows a product added under
    // 默认分类 receives; the category table starts with one row, as the counts below check.
    addProducts(3, QStringLiteral("00000000000000000"));
    auto *w = openWindow(JbzlLei::SangPin);
    w->Cbb1->setCurrentText(QStringLiteral("商品名称"));
    w->Edt1->setText(QStringLiteral("螺丝"));
    w->SearchNow();
    QVERIFY(w->SearchShown());
    // the search node is no root: nothing is asked, nothing deleted
    w->DeleteCategory();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("此为查找结果，不可删除分类！")});
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl")), QStringLiteral("3"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spfl")), QStringLiteral("1"));
    // "No" to the root question keeps everything; "Yes" empties both tables
    w->CloseSearch();
    m_dialogs->answers.enqueue(Answer::No);
    // The No answers the root warning, so both tables keep their rows.
    w->DeleteCategory();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("此为根分类，此操作将删除所有资料，请谨慎操作！"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl")), QStringLiteral("3"));
    m_dialogs->answers.enqueue(Answer::Yes);
    // Answering Yes to the same question deletes every product and every category.
    w->DeleteCategory();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("分类删除成功！"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl")), QStringLiteral("0"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spfl")), QStringLiteral("0"));
    m_zt->drain();
    // After the command is delivered, only the root node is left and it has no children.
    QCOMPARE(w->Tv1->topLevelItemCount(), 1);
    QCOMPARE(w->Tv1->topLevelItem(0)->childCount(), 0);
    QCOMPARE(w->DbGrd1->rowCount(), 0);
}

void tst_JiBenZiLiaoGuanLi::categoryRefusals_data()
{
    // The node is found by its caption through nodeNamed.
    QTest::addColumn<QString>("node");   // the node selected
    QTest::addColumn<QString>("action");
    // A non-empty name queues one input-box handler; categoryRefusals then checks that it was
    // consumed.
    QTest::addColumn<QString>("typed");   // empty: no input box expected
    QTest::addColumn<QString>("message");
    QTest::newRow("sibling of the root") << "(所有)"
                                         << "新建同级分类"
                                         << ""
                                         << "此为系统分类，不可添加同级分类！";
    QTest::newRow("rename the root") << "(所有)"
                                     << "修改分类名称"
                                     << ""
                                     << "此为系统分类，不可修改！";
    // A sibling of 默认分类 with the same name clashes on the same level.
    QTest::newRow("sibling with a taken name") << "默认分类"
                                               << "新建同级分类"
                                               << "默认分类"
                                               << "本级分类已存在相同的类别名称！";
    // 默认分类 is itself a child of the root, so a new root child with that name is refused too.
    QTest::newRow("child with a taken name") << "(所有)"
                                             << "新建下级分类"
                                             << "默认分类"
                                             << "同级分类下已存在相同的类别名称！";
}

// Each row must show exactly its one message, leave the category table at its single row and use
// up any queued input box.
void tst_JiBenZiLiaoGuanLi::categoryRefusals()
{
    QFETCH(QString, node);
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    auto *w = openWindow(JbzlLei::SangPin);
    w->Tv1->setCurrentItem(nodeNamed(w->Tv1, node));
    if (!typed.isEmpty())
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(typed));
    treeAction(w, action)->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spfl")), QStringLiteral("1"));
    QVERIFY(m_dialogs->modalHandlers.isEmpty());
}

void tst_JiBenZiLiaoGuanLi::deleteRefusals_data()
{
    // "operator" and "operatorCategory" work in the employee window, the rest in the product
    // window.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("operator employee")
        << "operator"
        << "此员工为操作员类型，不能被删除，如果需要删除，请先从操作员管理中删除该员工！";
    QTest::newRow("category holding the operator")
        << "operatorCategory"
        << "有员工为操作员类型，不能被删除，如果需要删除，请先从操作员管理中删除该员工！";
    QTest::newRow("product on a note") << "used"
                                       << "此条记录已在使用中，如需删除，请先删除所有和本记录相关的单据！";
    QTest::newRow("no delete permission") << "permission"
                                          << "当前用户没有“商品资料删除”权限！";
}

// Sets up the case named by kind, tries the delete, and checks that only the expected refusal
// appears and the record table still holds its one row.
void tst_JiBenZiLiaoGuanLi::deleteRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TFrmJiBenZiLiaoGuanLiBase *w = nullptr;
    if (kind.startsWith(QLatin1String("operator"))) {
        // Moves employee 001 into the same category code that products added under 默认分类 receive,
        // so deleting 默认分类 touches the operator.
        write({QStringLiteral("update ygzl set lbbh = '00000000000000000' where id = '001'")});
        w = openWindow(JbzlLei::YuanGon);
    } else {
        addProducts(1, QString());
        // A trading partner and a note whose detail line names 螺丝1 / M1 make the single product
        // count as in use.
        write({QStringLiteral("insert into wldwzl (id, dwmc) values ('w1', '甲公司')"),
               QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values ('1', 'No-1', '甲公司', '默认员工')"),
               QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg) values ('1', 1, '螺丝1', 'M1')")});
        w = openWindow(JbzlLei::SangPin);
    }
    if (kind == QLatin1String("permission"))
        CurrentUser.QuanXian[int(Qx::SangPinSanCu) - 1] = u'0';
    if (kind == QLatin1String("operatorCategory")) {
        w->Tv1->setCurrentItem(nodeNamed(w->Tv1, QStringLiteral("默认分类")));
        m_dialogs->answers.enqueue(Answer::Yes);
        w->DeleteCategory();
    } else {
        QCOMPARE(w->DbGrd1->rowCount(), 1);
        // No answer is queued for the permission case: the refusal is expected before any
        // confirmation question.
        if (kind != QLatin1String("permission"))
            m_dialogs->answers.enqueue(Answer::Yes);
        buttonOf(w, QStringLiteral("删除"))->click();
    }
    QCOMPARE(m_dialogs->lastText(), message);
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from ") + w->Pz.ZlSt()), QStringLiteral("1"));
    QCOMPARE(m_dialogs->unscripted, 0);
}

void tst_JiBenZiLiaoGuanLi::subcategoriesIncludedOrNot()
{
    // Builds root child A with child B (level 2, parent code 'a'), and one product in each.
    write({QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('a', 'A', null, 1)"),
           QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('b', 'B', 'a', 2)"),
           QStringLiteral("insert into spzl (id, spmc, lbbh) values ('1', '甲', 'a')"),
           QStringLiteral("insert into spzl (id, spmc, lbbh) values ('2', '乙', 'b')")});
    auto *w = openWindow(JbzlLei::SangPin);
    w->ChkZiFenLei->setChecked(true);
    w->Tv1->setCurrentItem(nodeNamed(w->Tv1, QStringLiteral("A")));
    // With sub-categories included, A lists its own product and B's: 2 rows.
    QCOMPARE(w->DbGrd1->rowCount(), 2);
    w->ChkZiFenLei->setChecked(false);
    QCOMPARE(column(w, QStringLiteral("ID")), QStringList{QStringLiteral("1")});
    // a category added in this window appears under its parent at once
    w->Tv1->setCurrentItem(nodeNamed(w->Tv1, QStringLiteral("B")));
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("C")));
    // Passing true adds at the level of the selected node: with B selected, C becomes B's sibling
    // under A, stored with parent code 'a' and level 2.
    w->AddCategory(true);
    m_zt->drain();
    QTreeWidgetItem *c = nodeNamed(w->Tv1, QStringLiteral("C"));
    QVERIFY(c);
    QCOMPARE(c->parent()->text(0), QStringLiteral("A"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select flbh || '/' || cc from spfl where lbmc = 'C'")), QStringLiteral("a/2"));
}

void tst_JiBenZiLiaoGuanLi::chooserReturnsRecord()
{
    // Opened as the chooser: the select button is shown and the chooser's own settings name is
    // used.
    auto *w = openWindow(JbzlLei::SangPin, true);
    QVERIFY(w->BtnXuanZe->isVisible());
    QCOMPARE(w->sName, QStringLiteral("SpZlXzSname"));
    // With no rows the select button only shows this message and nothing counts as chosen.
    w->BtnXuanZe->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("没有可供选择的记录！"));
    QVERIFY(!w->HadSelect);
    addProducts(2, QString());
    w->Refresh();
    w->DbGrd1->setCurrentRow(1);
    // Return on the grid chooses the current row, here the second one, and closes the dialog as
    // accepted.
    QTest::keyClick(w->DbGrd1->view(), Qt::Key_Return);
    QVERIFY(w->HadSelect);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    const MemTable &t = w->ClientDataSetZb();
    QCOMPARE(t.value(w->CurrentRow(), t.indexOf(QStringLiteral("SPMC"))).toString(),
             column(w, QStringLiteral("SPMC")).at(1));
}

namespace {

// Finds the edit box shown under a field caption; nullptr when the control is not a QLineEdit.
QLineEdit *edit(TFrmJiBenZiLiaoXinXiBase *f, const QString &caption)
{
    return qobject_cast<QLineEdit *>(f->Control(caption));
}

// Answers the edit form: shows it, waits until a loaded record fills the first field
// (modes 1, 3, 4), then lets fill() type and press the buttons.
std::function<int(QDialog *)> onForm(std::function<void(TFrmJiBenZiLiaoXinXiBase *)> fill, bool loads)
{
    return [fill, loads](QDialog *dlg) {
        auto *f = qobject_cast<TFrmJiBenZiLiaoXinXiBase *>(dlg);
        // A dialog of any other type is answered Rejected without being shown.
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        // qWaitFor gives up after its default five seconds; the form is then answered Rejected
        // without calling fill.
        if (loads && !QTest::qWaitFor([&] {
                return !qobject_cast<QLineEdit *>(f->Control(QString::fromUtf8(XxZiDuan(f->Pz.Lei).first().Caption)))
                            ->text()
                            .isEmpty();
            }))
            return int(QDialog::Rejected);
        fill(f);
        // A result of 0 is QDialog::Rejected: a form that fill left open is rejected here so the
        // handler always returns.
        if (f->isVisible() && f->result() == 0)
            f->reject();
        return f->result();
    };
}

}   // namespace

void tst_JiBenZiLiaoGuanLi::productEditForm()
{
    auto *w = openWindow(JbzlLei::SangPin);
    w->Tv1->setCurrentItem(nodeNamed(w->Tv1, QStringLiteral("默认分类")));
    QString title;
    m_dialogs->modalHandlers.enqueue(onForm(
        [&](TFrmJiBenZiLiaoXinXiBase *f) {
            title = f->windowTitle();
            // The category path joins the names from the root with backslashes.
            QCOMPARE(f->EdtLeiBie->text(), QStringLiteral("(所有)\\默认分类"));
            // The price shows the unit-price decimals; the account set's default gives 0.00.
            QCOMPARE(edit(f, QStringLiteral("单价"))->text(), QStringLiteral("0.00"));
            // Unchecking "continue" lets the form close after the one successful save.
            f->ChkJiXu->setChecked(false);
            f->BtnBaoCun->click();   // no name
            // Stored as "扳手": the surrounding spaces are trimmed, as the query below shows.
            edit(f, QStringLiteral("商品名称"))->setText(QStringLiteral("  扳手 "));
            edit(f, QStringLiteral("单价"))->setText(QStringLiteral("12元"));
            f->BtnBaoCun->click();   // not a number
            edit(f, QStringLiteral("单价"))->setText(QStringLiteral("12.5"));
            f->BtnBaoCun->click();
        },
        false));
    buttonOf(w, QStringLiteral("添加"))->click();
    QCOMPARE(title, QStringLiteral("商品资料信息 @ 添加"));
    QCOMPARE(m_dialogs->texts(),
             (QStringList{QStringLiteral("商品名称不能为空！"), QStringLiteral("“单价”必须是数字！"),
                          QStringLiteral("保存成功！")}));
    // The price lands in the database as 12.5000 and the category code is 默认分类's.
    QCOMPARE(m_zt->scalar(QStringLiteral("select spmc || '|' || dj || '|' || lbbh from spzl")),
             QStringLiteral("扳手|12.5000|00000000000000000"));
    m_zt->drain();
    const MemTable &t = w->ClientDataSetZb();
    // After the command is delivered, the new record is the current row of the list.
    QCOMPARE(t.value(w->CurrentRow(), t.indexOf(QStringLiteral("SPMC"))).toString(), QStringLiteral("扳手"));

    // change: the record is loaded through the detail function
    m_dialogs->clear();
    m_dialogs->modalHandlers.enqueue(onForm(
        [&](TFrmJiBenZiLiaoXinXiBase *f) {
            title = f->windowTitle();
            // In change mode the loaded price is formatted again: 12.5 becomes 12.50.
            QCOMPARE(edit(f, QStringLiteral("单价"))->text(), QStringLiteral("12.50"));
            QCOMPARE(f->EdtLeiBie->text(), QStringLiteral("(所有)\\默认分类"));
            // The "continue" box is hidden when changing a record.
            QVERIFY(!f->ChkJiXu->isVisible());
            edit(f, QStringLiteral("型号规格"))->setText(QStringLiteral("X1"));
            f->BtnBaoCun->click();
        },
        true));
    buttonOf(w, QStringLiteral("修改"))->click();
    QCOMPARE(title, QStringLiteral("商品资料信息 @ 修改"));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from spzl where xhgg = 'X1'")), QStringLiteral("1"));
    m_zt->drain();
    QCOMPARE(t.value(w->CurrentRow(), t.indexOf(QStringLiteral("XHGG"))).toString(), QStringLiteral("X1"));

    // copy-add: the same name and model are refused, another name makes a new record
    m_dialogs->clear();
    m_dialogs->modalHandlers.enqueue(onForm(
        [&](TFrmJiBenZiLiaoXinXiBase *f) {
            f->ChkJiXu->setChecked(false);
            f->BtnBaoCun->click();
            edit(f, QStringLiteral("商品名称"))->setText(QStringLiteral("扳手2"));
            f->BtnBaoCun->click();
        },
        true));
    // The second action of the list menu opens the form as a copy of the current record.
    w->ListMenu->actions().at(1)->trigger();
    QCOMPARE(m_dialogs->texts(),
             (QStringList{QStringLiteral("数据库中已存在相同记录！"), QStringLiteral("保存成功！")}));
    // The copy keeps model X1 and price 12.5, so two distinct ids now share them.
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(distinct id) from spzl where xhgg = 'X1' and dj = 12.5")),
             QStringLiteral("2"));

    // view: nothing can be saved
    m_dialogs->clear();
    m_dialogs->modalHandlers.enqueue(onForm(
        [&](TFrmJiBenZiLiaoXinXiBase *f) {
            title = f->windowTitle();
            QVERIFY(!f->BtnBaoCun->isVisible());
            QVERIFY(edit(f, QStringLiteral("商品名称"))->isReadOnly());
        },
        true));
    buttonOf(w, QStringLiteral("查看"))->click();
    QCOMPARE(title, QStringLiteral("商品资料信息 @ 查看"));

    // without the add permission nothing opens
    m_dialogs->clear();
    // Withdraws the add permission; no handler is queued because no form is expected to open.
    CurrentUser.QuanXian[int(Qx::SangPinTianJia) - 1] = u'0';
    buttonOf(w, QStringLiteral("添加"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("当前用户没有“商品资料添加”权限！")});
    QCOMPARE(m_dialogs->unscripted, 0);
}

// Adding from the root files under "(所有)"; the header shows the
// caption; "单价" takes the unit-price decimals when the user leaves it.
void tst_JiBenZiLiaoGuanLi::addFromRootHeaderAndPriceFormat()
{
    // The unit-price decimals are a global setting shared by all tests, so the guard puts the old
    // value back however the test ends.
    const int decimals = XtszInfo.DanJiaXiaoSu;
    auto restore = qScopeGuard([decimals] { XtszInfo.DanJiaXiaoSu = decimals; });
    XtszInfo.DanJiaXiaoSu = 3;
    auto *w = openWindow(JbzlLei::SangPin);
    for (const QString &node : {QStringLiteral("(所有)")}) {
        QTreeWidgetItem *item = nodeNamed(w->Tv1, node);
        QVERIFY2(item, qPrintable(node));
        w->Tv1->setCurrentItem(item);
        // Captured by reference and filled by the handler, which runs inside the button click, so
        // they are set once the click returns.
        QString category, header, price, notANumber;
        m_dialogs->modalHandlers.enqueue(onForm(
            [&](TFrmJiBenZiLiaoXinXiBase *f) {
                category = f->EdtLeiBie->text();
                header = f->LblBiaoTi->text();
                QLineEdit *dj = edit(f, QStringLiteral("单价"));
                dj->setText(QStringLiteral("12.5"));
                // Enter leaves the box and reformats a number to 3 decimals: 12.5 becomes 12.500.
                QTest::keyClick(dj, Qt::Key_Return);   // leaving the box as Enter does
                price = dj->text();
                dj->setText(QStringLiteral("12元"));
                QTest::keyClick(dj, Qt::Key_Return);
                // Text that is not a number is left as typed; nothing is saved in this test, so
                // onForm rejects the form afterwards.
                notANumber = dj->text();
            },
            false));
        buttonOf(w, QStringLiteral("添加"))->click();
        QCOMPARE(category, QStringLiteral("(所有)"));
        QCOMPARE(header, QStringLiteral("商品资料信息 @ 添加"));
        QCOMPARE(price, QStringLiteral("12.500"));
        QCOMPARE(notANumber, QStringLiteral("12元"));   // left for the save to refuse by name
    }
}

void tst_JiBenZiLiaoGuanLi::employeeEditForm()
{
    auto *w = openWindow(JbzlLei::YuanGon);
    const QString mail = QStringLiteral("a.very.long.address.of.fifty.chars@example.com.cnx");
    // Guards the address length at exactly 50 characters, as the test expects it stored in full.
    QCOMPARE(mail.size(), 50);
    m_dialogs->modalHandlers.enqueue(onForm(
        [&](TFrmJiBenZiLiaoXinXiBase *f) {
            // continue adding: the form stays open, emptied, for the next one
            f->ChkJiXu->setChecked(true);
            edit(f, QStringLiteral("员工姓名"))->setText(QStringLiteral("张三"));
            edit(f, QStringLiteral("电子邮件"))->setText(mail);
            f->BtnBaoCun->click();
            QVERIFY(edit(f, QStringLiteral("员工姓名"))->text().isEmpty());
            edit(f, QStringLiteral("员工姓名"))->setText(QStringLiteral("李四"));
            // Enter moves on through the form, and saves from "备注"
            f->activateWindow();
            edit(f, QStringLiteral("员工姓名"))->setFocus();
            QTest::keyClick(edit(f, QStringLiteral("员工姓名")), Qt::Key_Return);
            // Enter on the name only moves on; the name is neither saved nor cleared.
            QVERIFY(edit(f, QStringLiteral("员工姓名"))->text() == QStringLiteral("李四"));
            edit(f, QStringLiteral("备注"))->setFocus();
            // Enter in "备注" saves the second record, giving the second "保存成功！".
            QTest::keyClick(edit(f, QStringLiteral("备注")), Qt::Key_Return);
        },
        false));
    buttonOf(w, QStringLiteral("添加"))->click();
    QCOMPARE(m_dialogs->texts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功！")}));
    // Birth date and sex were not typed, so the stored values come from what the form filled in
    // itself.
    QCOMPARE(m_zt->scalar(QStringLiteral("select dzyj || '|' || csrq || '|' || xb from ygzl where ygxm = '张三'")),
             mail + QStringLiteral("|2010-01-07|男"));
    // two saves in quick succession: two ids
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(distinct id) from ygzl where ygxm in ('张三', '李四')")),
             QStringLiteral("2"));
    // renaming the logged-in operator's own record renames the operator
    m_zt->drain();
    // Selects the row of employee 001 within the loaded page; indexOf gives -1 when 001 is not on
    // it.
    w->DbGrd1->setCurrentRow(column(w, QStringLiteral("ID")).indexOf(QStringLiteral("001")));
    m_dialogs->modalHandlers.enqueue(onForm(
        [&](TFrmJiBenZiLiaoXinXiBase *f) {
            edit(f, QStringLiteral("员工姓名"))->setText(QStringLiteral("老板"));
            f->BtnBaoCun->click();
        },
        true));
    buttonOf(w, QStringLiteral("修改"))->click();
    QCOMPARE(m_zt->scalar(QStringLiteral("select ygxm from ygzl where id = '001'")), QStringLiteral("老板"));
    // Employee 001 is the logged-in operator here, and saving its new name renames CurrentUser as
    // well.
    QCOMPARE(CurrentUser.Name, QStringLiteral("老板"));
}

void tst_JiBenZiLiaoGuanLi::categoryChooser()
{
    // Root child A with child B, as in subcategoriesIncludedOrNot.
    write({QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('a', 'A', null, 1)"),
           QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('b', 'B', 'a', 2)")});
    {
        TfrmFenLeiXuanZe c;
        c.FlTb = QStringLiteral("spfl");
        // The chooser opens with B selected and its parent A expanded.
        c.SelectedFenLei = QStringLiteral("b");
        // Setting an add-permission number shows the add buttons; the second chooser leaves it out
        // and has none.
        c.FlTjQx = Qx::SangPinFenLeiTianJia;
        c.show();
        QTRY_COMPARE(c.Tv1->currentItem() ? c.Tv1->currentItem()->text(0) : QString(), QStringLiteral("B"));
        QVERIFY(c.Tv1->currentItem()->parent()->isExpanded());
        QCOMPARE(c.LblBiaoTi->text(), QStringLiteral("分类选择"));   // the header shows the caption
        // a child added from the chooser is selected at once
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("C")));
        // Passing false adds below the selected node: C becomes a child of B and is selected at
        // once.
        c.AddCategory(false);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("分类添加成功！"));
        QCOMPARE(c.Tv1->currentItem()->text(0), QStringLiteral("C"));
        QCOMPARE(c.Tv1->currentItem()->parent()->text(0), QStringLiteral("B"));
        c.Tv1->setCurrentItem(nodeNamed(c.Tv1, QStringLiteral("A")));
        c.Choose();
        QVERIFY(c.HadSelected);
        const QString cCode = m_zt->scalar(QStringLiteral("select lbbh from spfl where lbmc = 'C'"));
        // Choosing A lists the codes below it followed by its own: 'b', C's quoted code, then 'a'.
        QCOMPARE(c.ChildFenLeiJi, QStringLiteral("'b',%1,'a'").arg(QuotedStr(cCode)));
        QCOMPARE(c.SelectedPath(), QStringLiteral("(所有)\\A"));
    }
    {
        // an unknown code leaves the root; without the add permission number no add buttons
        TfrmFenLeiXuanZe c;
        c.FlTb = QStringLiteral("spfl");
        // A code with no matching category leaves the root selected, and choosing the root returns
        // an empty code.
        c.SelectedFenLei = QStringLiteral("zz");
        c.show();
        QTRY_VERIFY(c.Tv1->currentItem());
        QCOMPARE(c.Tv1->currentItem()->text(0), QStringLiteral("(所有)"));
        QVERIFY(!c.BtnTongJi->isVisible() && !c.BtnXiaJi->isVisible());
        c.Choose();
        QVERIFY(c.HadSelected);
        QCOMPARE(c.SelectedCode(), QString());
    }
    // the edit form's ">>" files a new product under the chosen category
    auto *w = openWindow(JbzlLei::SangPin);
    m_dialogs->clear();
    QString path;
    m_dialogs->modalHandlers.enqueue(onForm(
        [&](TFrmJiBenZiLiaoXinXiBase *f) {
            f->ChkJiXu->setChecked(false);
            f->BtnFenLei->click();
            path = f->EdtLeiBie->text();
            edit(f, QStringLiteral("商品名称"))->setText(QStringLiteral("钳子"));
            f->BtnBaoCun->click();
        },
        false));
    // Queued second: the ">>" button opens the category chooser from inside the edit form, so this
    // handler answers it while the first handler is still running, choosing B.
    m_dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        auto *c = qobject_cast<TfrmFenLeiXuanZe *>(dlg);
        if (!c)
            return int(QDialog::Rejected);
        c->show();
        if (!QTest::qWaitFor([c] { return c->Tv1->topLevelItemCount() > 0; }))
            return int(QDialog::Rejected);
        c->Tv1->setCurrentItem(c->Tv1->findItems(QStringLiteral("B"), Qt::MatchExactly | Qt::MatchRecursive).first());
        c->Choose();
        return c->result();
    });
    buttonOf(w, QStringLiteral("添加"))->click();
    // The path shows B under A, and the saved product carries B's code 'b'.
    QCOMPARE(path, QStringLiteral("(所有)\\A\\B"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select lbbh from spzl where spmc = '钳子'")), QStringLiteral("b"));
    QCOMPARE(m_dialogs->unscripted, 0);
}

void tst_JiBenZiLiaoGuanLi::sortModeButton()
{
    // Three products with the same name and prices 1, 3 and 2, so only the second sort key decides
    // the order.
    write({QStringLiteral("insert into spzl (id, spmc, xhgg, dj) values ('1', '甲', 'a', 1)"),
           QStringLiteral("insert into spzl (id, spmc, xhgg, dj) values ('2', '甲', 'b', 3)"),
           QStringLiteral("insert into spzl (id, spmc, xhgg, dj) values ('3', '甲', 'c', 2)")});
    auto *w = openWindow(JbzlLei::SangPin);
    QCOMPARE(w->BtnPaiXu->text(), QStringLiteral("单列排序"));
    // multi-column: name, then price, both descending
    m_dialogs->modalHandlers.enqueue([](QDialog *d) {
        // The handler assumes the dialog is the sort-settings dialog; row 3 of the available list
        // is taken to be 单价.
        auto *dlg = static_cast<TFrmPaiXuSeZhi *>(d);
        dlg->rbMulti->setChecked(true);
        dlg->lstAvail->setCurrentRow(3);   // 单价
        dlg->btnAdd->click();
        dlg->btnSave->click();
        return d->result();
    });
    w->BtnPaiXu->click();
    QCOMPARE(w->BtnPaiXu->text(), QStringLiteral("多列排序"));
    // Name then price, both descending: prices 3, 2, 1 give ids 2, 3, 1.
    QCOMPARE(column(w, QStringLiteral("ID")), (QStringList{"2", "3", "1"}));
}

void tst_JiBenZiLiaoGuanLi::dateSearchWithPicker()
{
    write({QStringLiteral("insert into ygzl (id, ygxm, csrq) values ('e1', '甲', '1990-05-06')"),
           QStringLiteral("insert into ygzl (id, ygxm, csrq) values ('e2', '乙', '1985-01-02')"),
           QStringLiteral("insert into ygzl (id, ygxm, csrq) values ('e3', '丙', '1990-05-07')")});
    auto *w = openWindow(JbzlLei::YuanGon);
    // a date field trades the text box for the date picker, "=" preselected
    QTest::keyClick(w->Cbb1, Qt::Key_Home);
    while (w->Cbb1->currentText() != QStringLiteral("出生日期") && w->Cbb1->currentIndex() < w->Cbb1->count() - 1)
        QTest::keyClick(w->Cbb1, Qt::Key_Down);
    QCOMPARE(w->Cbb1->currentText(), QStringLiteral("出生日期"));
    // A date field swaps the text box for the date picker and preselects "=".
    QVERIFY(w->Dtp1->isVisible());
    QVERIFY(!w->Edt1->isVisible());
    QCOMPARE(w->Cbb2->currentText(), QStringLiteral("="));
    QCOMPARE(w->Dtp1->displayFormat(), QStringLiteral("yyyy-MM-dd"));

    // the date typed into the picker, section by section
    w->Dtp1->setFocus();
    // Each section is selected before its digits are typed, so the typing replaces only that part
    // of the date.
    w->Dtp1->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(w->Dtp1, QStringLiteral("1990"));
    w->Dtp1->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(w->Dtp1, QStringLiteral("05"));
    w->Dtp1->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(w->Dtp1, QStringLiteral("06"));
    QCOMPARE(w->Dtp1->date(), QDate(1990, 5, 6));
    buttonOf(w, QStringLiteral("查找"))->click();
    // Only 甲 was born on 1990-05-06; 丙 was born a day later.
    QCOMPARE(column(w, QStringLiteral("YGXM")), QStringList{QStringLiteral("甲")});
    QCOMPARE(statusText(w), QStringLiteral("共1条. 50条/页.共1页第1页.当前页：1条"));
    QVERIFY(w->BtnGuanBiCaZhao->isVisible());

    // "<" and a day chosen in the picker's calendar
    w->Cbb2->setCurrentText(QStringLiteral("<"));
    // the picker's arrow at its right edge drops the calendar down
    QTest::mouseClick(w->Dtp1, Qt::LeftButton, {}, QPoint(w->Dtp1->width() - 6, w->Dtp1->height() / 2));
    QCalendarWidget *calendar = w->Dtp1->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    calendar->setSelectedDate(QDate(1990, 1, 1));
    // Return goes to the calendar's focused child when there is one, which confirms the date and
    // closes the popup.
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(w->Dtp1->date(), QDate(1990, 1, 1));
    buttonOf(w, QStringLiteral("查找"))->click();
    // Only 乙, born 1985-01-02, is before 1990-01-01.
    QCOMPARE(column(w, QStringLiteral("YGXM")), QStringList{QStringLiteral("乙")});
    QCOMPARE(m_dialogs->unscripted, 0);
}

void tst_JiBenZiLiaoGuanLi::countFollowsChanges()
{
    addProducts(60, QString());
    auto *w = openWindow(JbzlLei::SangPin);
    // 60 records at 50 per page give 2 pages.
    QCOMPARE(statusText(w), QStringLiteral("共60条. 50条/页.共2页第1页.当前页：50条"));
    // a record added elsewhere: its command appends it, the next page turned counts again
    TCommandInfo added;
    added.MessageID = Cmd::JiLuTianJia;
    added.Par1 = QStringLiteral("spzl");
    QString reStr;
    QVERIFY(m_zt->dm->dmExcSql({QStringLiteral("insert into spzl (id, spmc) values ('x', '新增')")},
                           {w->Lbzd().GetSql() + QStringLiteral(" from spzl where id = 'x'")}, reStr, added, Qx::WuXu));
    m_zt->drain();
    // The command appends the row to the current page (51 rows) but leaves the total at 60.
    QCOMPARE(statusText(w), QStringLiteral("共60条. 50条/页.共2页第1页.当前页：51条"));
    buttonOf(w, QStringLiteral("下一页"))->click();
    // Turning the page counts again: 61 records, so page 2 holds 61 - 50 = 11.
    QCOMPARE(statusText(w), QStringLiteral("共61条. 50条/页.共2页第2页.当前页：11条"));
    // "刷新" counts again as well
    write({QStringLiteral("delete from spzl where id = 'x'")});
    buttonOf(w, QStringLiteral("刷新"))->click();
    QCOMPARE(statusText(w), QStringLiteral("共60条. 50条/页.共2页第2页.当前页：10条"));
    // fewer records per page: the page count follows at once
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("20")));
    buttonOf(w, QStringLiteral("修改每页记录数"))->click();
    // 60 records at 20 per page give 3 pages, starting again at page 1.
    QCOMPARE(statusText(w), QStringLiteral("共60条. 20条/页.共3页第1页.当前页：20条"));
}

// Categories added, renamed and deleted elsewhere while the tree panel is folded away
// are there, renamed and gone when it opens again.
void tst_JiBenZiLiaoGuanLi::treeFollowsCommandsWhileFolded()
{
    auto *w = openWindow(JbzlLei::SangPin);
    QToolButton *fold = nullptr;
    // The last tool button captioned "<" is taken as the fold button.
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->text() == QLatin1String("<"))
            fold = b;
    QVERIFY(fold);
    fold->click();
    QVERIFY(!w->Tv1->isVisibleTo(w));
    // Sends one category command with its SQL through the data module, then delivers it. Par1
    // carries the code except on adds, Par2 the table; adds and renames send the category's row
    // query, deletes none.
    auto send = [&](Cmd id, const QString &code, const QString &sql, bool withRow) {
        TCommandInfo cmd;
        cmd.MessageID = id;
        cmd.Par1 = id == Cmd::FenLeiTianJia ? QString() : code;
        cmd.Par2 = QStringLiteral("spfl");
        QString reStr;
        QVERIFY(m_zt->dm->dmExcSql({sql}, withRow ? QStringList{JbzlSql::CategoryRowSql(QStringLiteral("spfl"), code)}
                                                  : QStringList{},
                                   reStr, cmd, Qx::WuXu));
        m_zt->drain();
    };
    // hx is added and then renamed; hy is added and then deleted, all while the tree is hidden.
    send(Cmd::FenLeiTianJia, QStringLiteral("hx"),
         JbzlSql::AddCategorySql(QStringLiteral("spfl"), QStringLiteral("hx"), QStringLiteral("折叠时新增"), QString(), 1),
         true);
    send(Cmd::FenLeiTianJia, QStringLiteral("hy"),
         JbzlSql::AddCategorySql(QStringLiteral("spfl"), QStringLiteral("hy"), QStringLiteral("将删除"), QString(), 1),
         true);
    send(Cmd::FenLeiXiuGai, QStringLiteral("hx"),
         JbzlSql::RenameCategorySql(QStringLiteral("spfl"), QStringLiteral("hx"), QStringLiteral("折叠时改名")), true);
    send(Cmd::FenLeiSanCu, QStringLiteral("hy"), JbzlSql::DeleteCategorySql(QStringLiteral("spfl"), QStringLiteral("hy")),
         false);
    fold->click();
    QVERIFY(w->Tv1->isVisibleTo(w));
    // After unfolding, hx carries its new name and hy is gone.
    QTreeWidgetItem *added = FenLeiShu::NodeOfCode(w->Tv1, QStringLiteral("hx"));
    QVERIFY(added);
    QCOMPARE(added->text(0), QStringLiteral("折叠时改名"));
    QVERIFY(!FenLeiShu::NodeOfCode(w->Tv1, QStringLiteral("hy")));
}

// What the user left is there the next time: the sub-category box, the search field,
// the tree panel's width (kept only while the panel is shown); a damaged page size
// falls back to 50.
void tst_JiBenZiLiaoGuanLi::settingsKeptBetweenOpenings()
{
    const QString section = QStringLiteral("SpzlGlSname");
    // A page size of 0 cannot be used; the window falls back to 50 and writes 50 back when it
    // closes.
    IniWriteInt(QStringLiteral("fRecordInAPage"), section, 0, ZtInfo.IniFile);
    addProducts(3, QString());
    auto *w = openWindow(JbzlLei::SangPin);
    QCOMPARE(statusText(w), QStringLiteral("共3条. 50条/页.共1页第1页.当前页：3条"));
    // The sub-category box starts checked and the search field starts at 商品名称 when nothing has
    // been kept.
    QVERIFY(w->ChkZiFenLei->isChecked());   // the default
    QCOMPARE(w->Cbb1->currentText(), QStringLiteral("商品名称"));
    w->ChkZiFenLei->click();
    w->Cbb1->setCurrentText(QStringLiteral("单价"));
    auto *split = w->findChild<QSplitter *>(QStringLiteral("Splitter1"));
    split->setSizes({230, w->width() - 230});
    // Read back because the splitter may adjust the requested 230 pixels.
    const int kept = split->sizes().first();
    w->close();
    // Closing writes the tree panel's width and the page size under the window's settings section.
    QCOMPARE(IniReadInt(QStringLiteral("PnlLeftWidth"), section, ZtInfo.IniFile, -1), kept);
    QCOMPARE(IniReadInt(QStringLiteral("fRecordInAPage"), section, ZtInfo.IniFile, -1), 50);

    w = openWindow(JbzlLei::SangPin);
    QVERIFY(!w->ChkZiFenLei->isChecked());
    QCOMPARE(w->Cbb1->currentText(), QStringLiteral("单价"));
    QCOMPARE(w->Cbb2->currentText(), QStringLiteral("="));   // the number field's default condition
    split = w->findChild<QSplitter *>(QStringLiteral("Splitter1"));
    // The second opening restores the box, the search field and the panel width.
    QCOMPARE(split->sizes().first(), kept);
    // the tree hidden by the narrow button: its width is not overwritten
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->text() == QLatin1String("<"))
            b->click();
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("PnlLeft"))->isVisibleTo(w));
    w->close();
    // Closed with the panel hidden, the width written earlier is left as it was.
    QCOMPARE(IniReadInt(QStringLiteral("PnlLeftWidth"), section, ZtInfo.IniFile, -1), kept);
}

// Creates the application object and runs every private slot in declaration order, calling init
// and cleanup around each; the moc include supplies the meta-object code for the class defined in
// this file.
QTEST_MAIN(tst_JiBenZiLiaoGuanLi)
#include "tst_JiBenZiLiaoGuanLi.moc"

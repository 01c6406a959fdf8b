// The products window's fast list against the plain statements on a real account
// set: a containing search whose keys come from the in-memory index, and pages of
// the whole table placed from it, must list exactly the rows, the order and the
// count the database gives for the plain "like" and "rows m to n". The fixture
// holds what tells them apart: Chinese text, mixed case, a quote, "%" and "_",
// equal names, trailing blanks, a tab, a character above U+FFFF and full-width
// letters, and enough matches to pass the number of keys sent to the database.
#include "AppState.h"
#include "JiBenZiLiaoChuangKou.h"
#include "JiBenZiLiaoKuaiSu.h"
#include "JiBenZiLiaoSql.h"
#include "KvDbGrid.h"
#include "ScriptedDialogs.h"
#include "SqlQuote.h"
#include "TestZangTao.h"
#include "ZiLiaoSouSuo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// Every test function, and each data row, runs on its own freshly opened account set built by
// init() and is torn down by cleanup(). A test opens the window, chooses a sort order by clicking
// titles in sortBy(), searches or refreshes, then hands the plain statements to comparePages(),
// which checks the count and then walks every page in turn. The in-memory index is invalidated
// after each fixture write and at cleanup, so no test sees rows indexed from another test's
// account set. Bulk is always even and, because of the integer division, at least MaxKeysInList +
// 59.
constexpr int Bulk = 2 * (JbzlKuaiSu::MaxKeysInList / 2 + 30);   // "螺丝" finds more than may be sent as keys

// Lists the ID of every row in row order, so a comparison of two results checks both which rows
// they hold and their order.
QStringList ids(const MemTable &t)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.value(r, t.indexOf(QStringLiteral("ID"))).toString();
    return out;
}

}   // namespace

// Slots run in Qt Test order, each between init() and cleanup(); only m_install outlives a single
// test.
class tst_JiBenZiLiaoKuaiSu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchListsWhatSqlLists_data();
    void searchListsWhatSqlLists();
    void wholeTablePagesAsSql_data();
    void wholeTablePagesAsSql();
    void followsChangesAndStrangers();
    void partnersToo();

private:
    // Creates the products window and waits until its tree has items, so callers start from a
    // shown list.
    TFrmJiBenZiLiaoGuanLiBase *openWindow();
    // Clicks titles until the window's sort field and direction both match, ignoring case.
    void sortBy(const QString &field, const QString &direction);
    // Every page of the window's list against the plain statement's pages.
    void comparePages(const QString &plainList, const QString &plainCount, int perPage);

    // One install serves the whole run; the account sets opened in init() are created from it.
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<TestZangTao> m_zt;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Owned by the test; cleanup() destroys it before the index is invalidated and the account set
    // is closed.
    std::unique_ptr<TFrmJiBenZiLiaoGuanLiBase> m_w;
    // Pre-incremented in init(), so the account sets are named ks1, ks2 and so on, one for each
    // test function and data row.
    int m_n = 0;
};

void tst_JiBenZiLiaoKuaiSu::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    // If the install is not valid, the whole run stops here with its error text.
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_JiBenZiLiaoKuaiSu::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<TestZangTao>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("ks%1").arg(++m_n), &why), qPrintable(why));
    QStringList sqls;
    // Each row holds name, model, help code and price; a nullptr help code is written as SQL null.
    const char *rows[][4] = {
        {"六角螺栓", "M8", "LJLS", "1"},
        {"六角螺栓", "M10", "ljls", "2"},
        {"Bolt 50%", "A_1", "BOLT", "3"},
        {"bolt 50 percent", "a1", "bolt", "4"},
        {"O'Brien 扳手", "", "OB", "5"},
        {"扳手 ", "M_2", nullptr, "6"},
        {"扳手", "M2", "BS", "7"},
        {"BOLT_X", "%", "Bx", "8"},
        {"螺栓", "M8 ", "LS", "9"},
        {"𠀋字", "𠀋", "ZZ", "10"},
        {"Ｂｏｌｔ", "ｂｏｌｔ", "qj", "11"},
        {"bolt ", "tab", "b2", "12"},
        {"\xEE\x80\x80", "E000", "pu", "13"},
    };
    // Gives ids x01 to x13, zero-padded to two digits.
    int n = 0;
    for (const auto &r : rows)
        sqls << QStringLiteral("insert into spzl (id, spmc, xhgg, jm, dj) values ('x%1', %2, %3, %4, %5)")
                    .arg(++n, 2, 10, QLatin1Char('0'))
                    .arg(QuotedStr(QString::fromUtf8(r[0])), QuotedStr(QString::fromUtf8(r[1])),
                         r[2] ? QuotedStr(QString::fromUtf8(r[2])) : QStringLiteral("null"), QLatin1String(r[3]));
    // The tab is made by the database's ascii_char(9), so the stored name is "bolt" followed by a
    // tab, which the "a tab" search row "t\t" matches.
    sqls << QStringLiteral("insert into spzl (id, spmc, xhgg, jm, dj) values ('x99', 'bolt' || ascii_char(9), "
                           "'t', 'tb', 0)");
    // pairs of equal names: the database orders them, the index only counts them
    for (int i = 0; i < Bulk; ++i)
        sqls << QStringLiteral("insert into spzl (id, spmc, xhgg, jm, dj) values ('b%1', '螺丝%2', 'M%1', 'ls%1', %3)")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(i / 2)
                    .arg(i % 7);
    // All inserts go in one write; the products index is then dropped so that the window rebuilds
    // it from this account set.
    QVERIFY2(m_zt->write(sqls, &why), qPrintable(why));
    TZiLiaoSouSuo::SangPin().Invalidate();
}

// Dropping the index here keeps the next test's window from listing this account set's rows.
void tst_JiBenZiLiaoKuaiSu::cleanup()
{
    m_w.reset();
    TZiLiaoSouSuo::SangPin().Invalidate();
    m_zt.reset();
    m_dialogs.reset();
}

TFrmJiBenZiLiaoGuanLiBase *tst_JiBenZiLiaoKuaiSu::openWindow()
{
    m_w = std::make_unique<TFrmSangPinZiLiaoGuanLi>();
    m_w->ChuShiZhi();
    m_w->show();
    // QTRY_VERIFY returns from its enclosing function on failure, and openWindow returns a
    // pointer, so the check runs inside a lambda that returns void.
    [&] { QTRY_VERIFY(m_w->Tv1->topLevelItemCount() > 0); }();
    return m_w.get();
}

void tst_JiBenZiLiaoKuaiSu::sortBy(const QString &field, const QString &direction)
{
    // a click on another title sorts ascending, a second one descending
    while (m_w->Lbzd().SortField.compare(field, Qt::CaseInsensitive) != 0
           || m_w->Lbzd().SortValue.compare(direction, Qt::CaseInsensitive) != 0)
        emit m_w->DbGrd1->titleClicked(field, m_w->DbGrd1->positionOfField(field));
}

// The count is compared as text because scalar() yields a string. Page 1 is the one already shown,
// and later pages are reached with NextPage().
void tst_JiBenZiLiaoKuaiSu::comparePages(const QString &plainList, const QString &plainCount, int perPage)
{
    QCOMPARE(QString::number(m_w->Fy.RecordCount()), m_zt->scalar(plainCount));
    const int pages = m_w->Fy.PagesCount();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            m_w->NextPage();
        QCOMPARE(m_w->Fy.CurrentPage(), p);
        // Rows for page p are (p-1)*perPage+1 to p*perPage, so with 7 per page, page 3 is rows 15
        // to 21. The order comes from the window's current sort, so both sides use the same order.
        const MemTable plain = m_zt->read(
            JbzlSql::PageSql(plainList, m_w->Lbzd().GetOrderBy(),
                             QStringLiteral(" rows %1 to %2").arg((p - 1) * perPage + 1).arg(p * perPage)));
        // Without this check, two empty pages would compare equal and a wrong page count would go
        // unnoticed.
        QVERIFY2(plain.rowCount() > 0, qPrintable(QStringLiteral("page %1").arg(p)));
        QCOMPARE(ids(m_w->ClientDataSetZb()), ids(plain));
    }
    // Any text captured by the scripted dialogs means the window showed a message during the walk.
    QVERIFY(m_dialogs->texts().isEmpty());
}

void tst_JiBenZiLiaoKuaiSu::searchListsWhatSqlLists_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese, equal names") << "商品名称"
                                          << "螺栓";
    QTest::newRow("case counts") << "商品名称"
                                 << "bolt";
    QTest::newRow("other case") << "商品名称"
                                << "Bolt";
    QTest::newRow("percent is a wildcard") << "商品名称"
                                           << "50%";
    QTest::newRow("underscore is a wildcard") << "商品名称"
                                              << "T_X";
    QTest::newRow("a quote") << "商品名称"
                             << "O'B";
    QTest::newRow("trailing blank counts") << "商品名称"
                                           << "扳手 ";
    QTest::newRow("a tab") << "商品名称"
                           << "t\t";
    QTest::newRow("above U+FFFF") << "商品名称"
                                  << "𠀋";
    QTest::newRow("full width") << "商品名称"
                                << "ｏｌ";
    // The pattern '%_%' matches any model of at least one character, so only x05, whose model is
    // empty, is left out.
    QTest::newRow("only a wildcard") << "型号规格"
                                     << "_";
    QTest::newRow("model with underscore") << "型号规格"
                                           << "M_";
    QTest::newRow("model percent") << "型号规格"
                                   << "%";
    QTest::newRow("help code") << "助记码"
                               << "ls1";
    QTest::newRow("more than may be keys") << "商品名称"
                                           << "螺丝";
    // "螺_" still matches every bulk row and also "螺栓", so a wildcard is mixed in with a result too
    // large to send as keys.
    QTest::newRow("many, then a wildcard") << "商品名称"
                                           << "螺_";
    QTest::newRow("nothing") << "商品名称"
                             << "不存在";
    QTest::newRow("field not in the index") << "单位"
                                            << "个";
}

void tst_JiBenZiLiaoKuaiSu::searchListsWhatSqlLists()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    openWindow();
    // With 7 rows per page, the bulk search spans many pages, and the last page is usually
    // partial.
    const int perPage = 7;
    m_w->Fy.SetRecordInAPage(perPage);
    const TColInfo_kv &col = m_w->Lbzd().ColInfos.at(m_w->Lbzd().IndexOfCxXsm(caption));
    // For caption 商品名称 and text "50%", this gives "<field> like '%50%%'". The plain side keeps the
    // database's own meaning of % and _.
    const QString where = col.DbZdm + QStringLiteral(" like ") + QuotedStr(u'%' + text + u'%');
    // The list and count are built once without an order; comparePages adds the window's current
    // order to each page.
    const QString plainList = JbzlSql::SearchListSql(m_w->Lbzd().GetSql(), QStringLiteral("spzl"), where);
    const QString plainCount = JbzlSql::SearchCountSql(QStringLiteral("spzl"), where);
    // Name descending, then ascending, reverses the tie order of the equal bulk names; sorting by
    // price gives many equal keys, since prices repeat every seven rows.
    for (const auto &[field, direction] : {std::pair{"SPMC", "DESC"}, {"SPMC", "asc"}, {"DJ", "desc"}}) {
        sortBy(QLatin1String(field), QLatin1String(direction));
        m_w->Cbb1->setCurrentText(caption);
        m_w->Cbb2->setCurrentText(QStringLiteral("包含"));
        m_w->Edt1->setText(text);
        // Return in the edit box starts the search the way a user would.
        QTest::keyClick(m_w->Edt1, Qt::Key_Return);
        QVERIFY(m_w->SearchShown());
        comparePages(plainList, plainCount, perPage);
        // A failed QCOMPARE returns only from comparePages, so the loop goes on, and the warning
        // names the order that failed.
        if (QTest::currentTestFailed())
            qWarning() << "sorted by" << field << direction;
    }
}

void tst_JiBenZiLiaoKuaiSu::wholeTablePagesAsSql_data()
{
    QTest::addColumn<QString>("direction");
    QTest::newRow("descending") << "desc";
    QTest::newRow("ascending") << "asc";
}

void tst_JiBenZiLiaoKuaiSu::wholeTablePagesAsSql()
{
    QFETCH(QString, direction);
    openWindow();
    // every page placed from the index, one record each: every rank is checked
    m_w->DeepPageFrom = 0;
    m_w->Fy.SetRecordInAPage(1);
    sortBy(QStringLiteral("SPMC"), direction);
    // Going back to page 1 and refreshing shows the new order from the first page, which
    // comparePages expects with CurrentPage() == 1.
    m_w->Fy.SetCurrentPage(1);
    m_w->Refresh();
    comparePages(m_w->Lbzd().GetSql() + QStringLiteral(" from spzl"), QStringLiteral("select count(*) from spzl"), 1);
}

void tst_JiBenZiLiaoKuaiSu::followsChangesAndStrangers()
{
    openWindow();
    m_w->DeepPageFrom = 0;
    m_w->Fy.SetRecordInAPage(5);
    m_w->Cbb1->setCurrentText(QStringLiteral("商品名称"));
    m_w->Cbb2->setCurrentText(QStringLiteral("包含"));
    m_w->Edt1->setText(QStringLiteral("螺栓"));
    m_w->SearchNow();
    // The three rows are x01, x02 and x09: the two "六角螺栓" rows and "螺栓".
    QCOMPARE(m_w->Fy.RecordCount(), 3);
    // added and renamed through the data service: their commands reach the index,
    // and "刷新" lists what the plain statement lists
    TCommandInfo added;
    // The command names the table, so the window's index learns of the row inserted by dmExcSql
    // and of the select that reads it back.
    added.MessageID = Cmd::JiLuTianJia;
    added.Par1 = QStringLiteral("spzl");
    QString reStr;
    QVERIFY(m_zt->dm->dmExcSql({QStringLiteral("insert into spzl (id, spmc, xhgg) values ('n1', '新螺栓', '')")},
                               {QStringLiteral("select * from spzl where id = 'n1'")}, reStr, added, Qx::WuXu));
    TCommandInfo changed = added;
    changed.MessageID = Cmd::JiLuXiuGai;
    // Renaming b0000 from "螺丝0" to "螺栓B" moves it from the "螺丝" results into the "螺栓" results.
    QVERIFY(m_zt->dm->dmExcSql({QStringLiteral("update spzl set spmc = '螺栓B' where id = 'b0000'")},
                               {QStringLiteral("select * from spzl where id = 'b0000'")}, reStr, changed, Qx::WuXu));
    // Lets the queued commands reach the index before the window is refreshed.
    m_zt->drain();
    m_w->Refresh();
    const QString where = QStringLiteral("SPMC like '%螺栓%'");
    comparePages(JbzlSql::SearchListSql(m_w->Lbzd().GetSql(), QStringLiteral("spzl"), where),
                 JbzlSql::SearchCountSql(QStringLiteral("spzl"), where), 5);
    // Five rows are the original three plus n1 "新螺栓" and b0000 "螺栓B".
    QCOMPARE(m_w->Fy.RecordCount(), 5);
    // a search counted by the index follows the same commands
    m_w->Edt1->setText(QStringLiteral("螺丝"));
    m_w->SearchNow();
    const QString many = QStringLiteral("SPMC like '%螺丝%'");
    comparePages(JbzlSql::SearchListSql(m_w->Lbzd().GetSql(), QStringLiteral("spzl"), many),
                 JbzlSql::SearchCountSql(QStringLiteral("spzl"), many), 5);
    // One fewer than Bulk, because b0000 no longer contains "螺丝".
    QCOMPARE(m_w->Fy.RecordCount(), Bulk - 1);

    // records written behind the program's back: the whole table's count no longer
    // matches the index, which is read again before it places a page
    m_w->CloseSearch();
    // These plain writes carry no commands, so the index is not told of them. The table's count
    // goes up by one: two rows inserted and one deleted.
    QVERIFY(m_zt->write({QStringLiteral("insert into spzl (id, spmc) values ('s1', '螺丝0')"),
                         QStringLiteral("insert into spzl (id, spmc) values ('s2', 'zzz')"),
                         QStringLiteral("delete from spzl where id = 'b0007'")}));
    m_w->Refresh();
    comparePages(m_w->Lbzd().GetSql() + QStringLiteral(" from spzl"), QStringLiteral("select count(*) from spzl"), 5);
}

// The partners' row of the configuration: its own index (name and help code) and
// its name column, unique.
void tst_JiBenZiLiaoKuaiSu::partnersToo()
{
    QStringList sqls;
    // Odd i gives "甲公司i" and even i gives "Abc公司i", with help code GS(i%5) and contact 张 on every
    // row. For example, "公司1" matches i = 1 and 10 to 19, which is 11 rows.
    for (int i = 0; i < 40; ++i)
        sqls << QStringLiteral("insert into wldwzl (id, dwmc, jm, lxr) values ('w%1', '%2公司%1', 'GS%3', '张')")
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral("甲") : QStringLiteral("Abc"))
                    .arg(i % 5);
    QVERIFY(m_zt->write(sqls));
    // The partners index is dropped so that it is read again from these new rows.
    TZiLiaoSouSuo::WangLaiDanWei().Invalidate();
    m_w = std::make_unique<TFrmWangLaiDanWeiGuanLi>();
    m_w->ChuShiZhi();
    m_w->show();
    QTRY_VERIFY(m_w->Tv1->topLevelItemCount() > 0);
    m_w->DeepPageFrom = 0;
    m_w->Fy.SetRecordInAPage(3);
    // The help code "GS3" matches every i with i%5 == 3, which is 8 rows, and the contact "张"
    // matches all 40.
    for (const auto &[caption, text] : {std::pair{"单位名称", "公司1"}, {"助记码", "GS3"}, {"联系人", "张"}}) {
        m_w->Cbb1->setCurrentText(QString::fromUtf8(caption));
        m_w->Cbb2->setCurrentText(QStringLiteral("包含"));
        m_w->Edt1->setText(QString::fromUtf8(text));
        m_w->SearchNow();
        const TColInfo_kv &col = m_w->Lbzd().ColInfos.at(m_w->Lbzd().IndexOfCxXsm(QString::fromUtf8(caption)));
        const QString where = col.DbZdm + QStringLiteral(" like ") + QuotedStr(u'%' + QString::fromUtf8(text) + u'%');
        comparePages(JbzlSql::SearchListSql(m_w->Lbzd().GetSql(), QStringLiteral("wldwzl"), where),
                     JbzlSql::SearchCountSql(QStringLiteral("wldwzl"), where), 3);
    }
    m_w->CloseSearch();
    // Sorting by name ascending gives one fixed order, because every generated name carries its
    // own index i.
    sortBy(QStringLiteral("DWMC"), QStringLiteral("asc"));
    m_w->Fy.SetCurrentPage(1);
    m_w->Refresh();
    comparePages(m_w->Lbzd().GetSql() + QStringLiteral(" from wldwzl"), QStringLiteral("select count(*) from wldwzl"),
                 3);
    // cleanup() invalidates only the products index, so the partners index is dropped here before
    // the next test.
    TZiLiaoSouSuo::WangLaiDanWei().Invalidate();
}

// Creates the application object that the windows need and runs every slot.
QTEST_MAIN(tst_JiBenZiLiaoKuaiSu)
#include "tst_JiBenZiLiaoKuaiSu.moc"

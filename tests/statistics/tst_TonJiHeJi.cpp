// Totals of every statistics view and of both reconciliation statements on real
// books, row by row against an aggregate written here over the base tables
// (shdzb, shdcb and the basic data), under conditions of every panel.
#include "KeptTotals.h"
#include "TonJiFixtures.h"
#include "TonJiPeiZhi.h"

#include <QtTest>
#include <algorithm>

// Registers the condition type with Qt's metatype system. The test class opens a sample book once,
// and every data-driven test builds a condition from a Case: the range 2010-01-01 to 2013-12-31,
// narrowed or extended by the case's setter. It then passes in the panels the view or statement
// hides, reads the program's SQL and an aggregate written over the base tables, and compares the
// two. Many checks run twice, before and after Dm1->dmHeBingTonJi folds the kept totals. All slots
// share m_zt, and the rows of keptTotalsFollowChanges leave their writes in place, so each later
// row runs on the changes of the earlier ones.
Q_DECLARE_METATYPE(TTonJiTiaoJian)

namespace {

// One condition under test: the panel it belongs to, the same filter written by hand over the base
// tables, and a setter applied to a condition that already holds the default range.
struct Case {
    const char *name;
    // A view is skipped when its hidden panels share a bit with this one, so TiaoJianZu(0) never
    // matches and the date-only cases run for every view.
    TiaoJianZu panel;   // the panel the condition sits in (0: dates only)
    // Empty for the date-only cases, where only the range filters.
    QString base;       // the same condition over the base tables
    // Mutates the condition in place; it may overwrite the default dates, as the month-cutting
    // cases do.
    std::function<void(TTonJiTiaoJian &)> set;
};

// Built anew on every call, so the data functions store only the index, and each test function
// rebuilds the list and resolves that index the same way.
QList<Case> cases()
{
    return {
        {"whole range", TiaoJianZu(0), QString(), [](TTonJiTiaoJian &) {}},
        {"mid-month to mid-month", TiaoJianZu(0), QString(),
         [](TTonJiTiaoJian &c) {
             // Starts on 10 March and ends on 27 February, so neither end month is whole and the
             // views must mix month totals with single days.
             c.qiRi = QDate(2010, 3, 10);
             c.zhiRi = QDate(2013, 2, 27);
         }},
        {"2012 with its leap day", TiaoJianZu(0), QString(),
         [](TTonJiTiaoJian &c) {
             // 2012 is a leap year, so this range holds 29 February, whose only line is the one
             // zeroQuantityGroup reads.
             c.qiRi = QDate(2012, 1, 1);
             c.zhiRi = QDate(2012, 12, 31);
         }},
        {"partner category with subcategories", tjWangLai, QStringLiteral("w.lbbh in ('W1', 'W11')"),
         [](TTonJiTiaoJian &c) {
             // Positional fields: the condition is on, the category label and code W1, and the
             // list holding W1 with its subcategory W11; the final true selects the list, so the
             // base uses in ('W1', 'W11').
             c.wangLai = {true,
                          false,
                          {},
                          {},
                          QStringLiteral("(所有)\\批发"),
                          QStringLiteral("W1"),
                          QStringLiteral("'W11','W1'"),
                          true};
         }},
        {"partner category alone", tjWangLai, QStringLiteral("w.lbbh = 'W1'"),
         [](TTonJiTiaoJian &c) {
             // Same category, but the final false makes only the code W1 count, even though the
             // list still holds W11.
             c.wangLai = {true,
                          false,
                          {},
                          {},
                          QStringLiteral("(所有)\\批发"),
                          QStringLiteral("W1"),
                          QStringLiteral("'W11','W1'"),
                          false};
         }},
        {"partner name with a quote", tjWangLai, QStringLiteral("z.wldw = '批发''总店'"),
         [](TTonJiTiaoJian &c) {
             // The relation is left at its default, which the base reads as equality; the base
             // doubles the quote, so the program must escape it the same way.
             c.wangLai.on = true;
             c.wangLai.name = QStringLiteral("批发'总店");
         }},
        {"partner name containing 100%", tjWangLai, QStringLiteral("position('100%' in z.wldw) > 0"),
         [](TTonJiTiaoJian &c) {
             // With 包含 the base tests position() > 0 instead of LIKE, so the name matches as a
             // plain substring.
             c.wangLai.on = true;
             c.wangLai.relation = QStringLiteral("包含");
             c.wangLai.name = QStringLiteral("100%");
         }},
        {"partner name containing 1%行: % stays literal", tjWangLai, QStringLiteral("position('1%行' in z.wldw) > 0"),
         [](TTonJiTiaoJian &c) {
             // The % followed by 行 would be a wildcard under LIKE; here a partner name must hold
             // those exact characters.
             c.wangLai.on = true;
             c.wangLai.relation = QStringLiteral("包含");
             c.wangLai.name = QStringLiteral("1%行");
         }},
        {"handler category without subcategories", tjJinSouRen, QStringLiteral("y.lbbh = 'Y1'"),
         [](TTonJiTiaoJian &c) {
             // The final false limits the match to code Y1 alone, leaving Y11 out.
             c.jinSouRen = {true,
                            false,
                            {},
                            {},
                            QStringLiteral("(所有)\\销售部"),
                            QStringLiteral("Y1"),
                            QStringLiteral("'Y11','Y1'"),
                            false};
         }},
        {"handler name not containing 三", tjJinSouRen, QStringLiteral("position('三' in z.jsr) = 0"),
         [](TTonJiTiaoJian &c) {
             // 不包含 turns into position() = 0 in the base, so handlers whose name holds 三 drop out.
             c.jinSouRen.on = true;
             c.jinSouRen.relation = QStringLiteral("不包含");
             c.jinSouRen.name = QStringLiteral("三");
         }},
        {"product category with subcategories", tjSangPin, QStringLiteral("p.lbbh in ('S1', 'S11')"),
         [](TTonJiTiaoJian &c) {
             // byProduct false selects a category, and withSub true widens it to the list, giving
             // in ('S1', 'S11').
             c.sangPin.on = true;
             c.sangPin.byProduct = false;
             c.sangPin.categoryCode = QStringLiteral("S1");
             c.sangPin.categoryList = QStringLiteral("'S11','S1'");
             c.sangPin.withSub = true;
         }},
        {"model alone", tjSangPin, QStringLiteral("c.xhgg = 'M3'"),
         [](TTonJiTiaoJian &c) {
             c.sangPin.on = true;
             c.sangPin.pinMin = QStringLiteral("螺丝");   // filled in, not ticked: not a condition
             // Only the model flag is set, so the base holds just the model equality.
             c.sangPin.xinHaoOn = true;
             c.sangPin.xinHao = QStringLiteral("M3");
         }},
        {"product name", tjSangPin, QStringLiteral("c.spmc = '螺丝'"),
         [](TTonJiTiaoJian &c) {
             c.sangPin.on = true;
             c.sangPin.pinMinOn = true;
             c.sangPin.pinMin = QStringLiteral("螺丝");
         }},
        {"name and model not equal", tjSangPin, QStringLiteral("c.spmc = '螺丝' and c.xhgg <> 'M3'"),
         [](TTonJiTiaoJian &c) {
             // Name and model both ticked combine with and; 不等于 turns the model test into <>.
             c.sangPin.on = true;
             c.sangPin.pinMinOn = true;
             c.sangPin.pinMin = QStringLiteral("螺丝");
             c.sangPin.xinHaoOn = true;
             c.sangPin.xinHaoRelation = QStringLiteral("不等于");
             c.sangPin.xinHao = QStringLiteral("M3");
         }},
        {"unsettled and audited", tjZuangTai, QStringLiteral("z.yjje < z.djje - z.yhje and z.ysh = 1"),
         [](TTonJiTiaoJian &c) {
             // 未结清 maps to yjje < djje - yhje; senHe is left at its default, which the base reads
             // as audited (ysh = 1).
             c.zangKuanOn = true;
             c.zangKuan = QStringLiteral("未结清");
             c.senHeOn = true;
         }},
        {"settled, not audited", tjZuangTai, QStringLiteral("z.yjje >= z.djje - z.yhje and z.ysh = 0"),
         [](TTonJiTiaoJian &c) {
             // zangKuan is left at its default, which the base reads as settled (>=); 未审核 maps to
             // ysh = 0.
             c.zangKuanOn = true;
             c.senHeOn = true;
             c.senHe = QStringLiteral("未审核");
         }},
    };
}

// Product conditions of the line statement beside the panel's own cases: over a range
// that cuts months, and with a customer (which no month totals of products know).
const Case kLineCases[] = {
    {"a model, months cut", tjSangPin, QStringLiteral("c.xhgg = 'M3'"),
     [](TTonJiTiaoJian &c) {
         // The same cut range as the panel's date case, now under a model condition, so product
         // month totals must be combined with single days.
         c.qiRi = QDate(2010, 3, 10);
         c.zhiRi = QDate(2013, 2, 27);
         c.sangPin.on = true;
         c.sangPin.pinMin = QStringLiteral("螺丝");
         c.sangPin.xinHaoOn = true;
         c.sangPin.xinHao = QStringLiteral("M3");
     }},
    {"a product category, months cut", tjSangPin, QStringLiteral("p.lbbh in ('S1', 'S11')"),
     [](TTonJiTiaoJian &c) {
         c.qiRi = QDate(2010, 3, 10);
         c.zhiRi = QDate(2013, 2, 27);
         c.sangPin.on = true;
         c.sangPin.byProduct = false;
         c.sangPin.categoryCode = QStringLiteral("S1");
         c.sangPin.categoryList = QStringLiteral("'S11','S1'");
         c.sangPin.withSub = true;
     }},
    {"a product name of a customer", tjSangPin, QStringLiteral("c.spmc = '螺丝' and z.wldw = '华东五金'"),
     [](TTonJiTiaoJian &c) {
         // A customer set beside a product name: the base joins both with and, covering the case
         // the existing comment says month totals cannot answer.
         c.wangLai.on = true;
         c.wangLai.name = QStringLiteral("华东五金");
         c.sangPin.on = true;
         c.sangPin.pinMinOn = true;
         c.sangPin.pinMin = QStringLiteral("螺丝");
     }},
    {"a product name and model, months cut", tjSangPin, QStringLiteral("c.spmc = '螺丝' and c.xhgg = 'M4'"),
     [](TTonJiTiaoJian &c) {
         // Name and model together over a range that cuts months at both ends.
         c.qiRi = QDate(2010, 3, 10);
         c.zhiRi = QDate(2013, 2, 27);
         c.sangPin.on = true;
         c.sangPin.pinMinOn = true;
         c.sangPin.pinMin = QStringLiteral("螺丝");
         c.sangPin.xinHaoOn = true;
         c.sangPin.xinHao = QStringLiteral("M4");
     }},
};

using namespace ViewsAgainstBase;

}   // namespace

// The test object; its data functions store only class names and case indices, and the slots
// resolve these back to configuration rows and Cases.
class tst_TonJiHeJi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void views_data();
    void views();
    void zeroQuantityGroup();
    void viewsInBatches_data();
    void viewsInBatches();
    void lineStatement_data();
    void lineStatement();
    void noteStatement_data();
    void noteStatement();
    void statementTotals_data();
    void statementTotals();
    void statementBatches_data();
    void statementBatches();
    void keptTotalsFollowChanges_data();
    void keptTotalsFollowChanges();

private:
    // Compares one view's rows with its base aggregate; as a helper, a failure inside it returns
    // only from itself, so callers that loop check QTest::currentTestFailed.
    void checkView(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const QString &baseCondition);
    // Turns a Case into a full condition with the default range.
    TTonJiTiaoJian conditionOf(const Case &k) const;
    // The installation whose validity initTestCase checks before the book is opened.
    TestInstall m_install;
    // The book every read and write goes through; it stays open for all slots.
    TonJiZhangTao m_zt;
};

void tst_TonJiHeJi::initTestCase()
{
    // Without a valid installation nothing else can run, so the whole test stops here with its
    // error text.
    QVERIFY2(m_install.isValid(), qPrintable(m_install.errorText()));
    QString why;
    // Opens the book named tj; why receives the reason on failure.
    QVERIFY2(m_zt.open(m_install, QStringLiteral("tj"), &why), qPrintable(why));
    // Loads the sample data that every later test reads, including the leap-day line.
    QVERIFY2(m_zt.fillSample(&why), qPrintable(why));
}

// The default range spans four whole years, so cases that set no dates read everything.
TTonJiTiaoJian tst_TonJiHeJi::conditionOf(const Case &k) const
{
    TTonJiTiaoJian c;
    c.qiRi = QDate(2010, 1, 1);
    c.zhiRi = QDate(2013, 12, 31);
    k.set(c);
    return c;
}

// One row per view and case, leaving out pairs whose panel the view hides.
void tst_TonJiHeJi::views_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("caseIndex");
    const QList<Case> all = cases();
    for (const TXiaoSouPeiZhi &row : XiaoSouBiao())
        for (int i = 0; i < all.size(); ++i)
            if (!(YinCangMianBan(row) & all[i].panel))
                QTest::addRow("%s: %s", row.className, all[i].name) << QString::fromLatin1(row.className) << i;
}

void tst_TonJiHeJi::views()
{
    QFETCH(QString, className);
    QFETCH(int, caseIndex);
    // Finds the view's configuration by its class name, passed through as Latin-1.
    const TXiaoSouPeiZhi &row = XiaoSouPeiZhi(className.toLatin1().constData());
    const Case k = cases().at(caseIndex);
    TTonJiTiaoJian c = conditionOf(k);
    // Passes the view's hidden panels into the condition before any SQL is built from it.
    SheZhiYinCang(c, YinCangMianBan(row));
    // An empty answer means the program accepts the condition; anything else would make the
    // comparison meaningless.
    QVERIFY(TonJi::BeforeTonJiCheck(c).isEmpty());
    // kept totals are exact before their change rows are folded and after
    checkView(row, c, k.base);
    // The second check runs only when folding applies to this view and condition, and the fold
    // itself must succeed.
    if (XuYaoHeBing(row, c)) {
        QVERIFY(Dm1->dmHeBingTonJi());
        checkView(row, c, k.base);
    }
}

// The view's rows against an aggregate over the base tables under the same
// conditions (base: the panel's condition written over shdzb z, shdcb c and the
// basic data).
void tst_TonJiHeJi::checkView(const TXiaoSouPeiZhi &row, const TTonJiTiaoJian &c, const QString &baseCondition)
{
    // viewMismatch returns an empty string when the rows agree, else a description that becomes
    // the failure message.
    const QString differ = viewMismatch(row, m_zt.read(XiaoSouSql(row, c)), m_zt.read(viewBaseSql(row, c, baseCondition)));
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// The row count and the footer's totals of a statement read in batches, before and
// after the product month totals are folded.
void tst_TonJiHeJi::statementTotals_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("caseIndex");
    const QList<Case> all = cases();
    for (const TDuiZangPeiZhi &row : DuiZangBiao())
        for (int i = 0; i < all.size(); ++i)
            if (all[i].panel != row.hiddenPanel)
                QTest::addRow("%s: %s", row.className, all[i].name) << QString::fromLatin1(row.className) << i;
    // product conditions with a range that cuts months (month totals and lines) or a
    // customer (lines alone)
    for (int i = 0; i < int(std::size(kLineCases)); ++i)
        QTest::addRow("lines: %s", kLineCases[i].name) << QStringLiteral("TFrmSonHuoMinXiTonJi") << -1 - i;
}

void tst_TonJiHeJi::statementTotals()
{
    QFETCH(QString, className);
    QFETCH(int, caseIndex);
    const TDuiZangPeiZhi &row = DuiZangPeiZhi(className.toLatin1().constData());
    // Decodes the index: -1 gives kLineCases[0], -4 gives kLineCases[3].
    const Case k = caseIndex >= 0 ? cases().at(caseIndex) : kLineCases[-1 - caseIndex];
    TTonJiTiaoJian c = conditionOf(k);
    SheZhiYinCang(c, row.hiddenPanel);
    // A statement whose where clause starts at the date-and-line form is checked against the line
    // aggregate, others against the note aggregate.
    const bool lines = row.whereStart == TonJi::WhereKaiTou::RiQiXian;
    // The base is read once and compared both before and after folding, since folding does not
    // change the base tables.
    const MemTable base = m_zt.read(statementBaseSql(lines, baseWhere(c, k.base)));
    // An aggregate with no grouping yields exactly one row.
    QVERIFY(base.rowCount() == 1);
    // The unfolded pass comes first, so it sees the kept totals before their change rows are
    // merged.
    for (const bool fold : {false, true}) {
        if (fold)
            QVERIFY(Dm1->dmHeBingTonJi());
        const QString differ = statementTotalsMismatch(row, m_zt.read(DuiZangHeJiSql(row, c)), base);
        QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("folded: %1; %2").arg(fold).arg(differ)));
    }
}

// The line statement under product conditions read in batches of two notes as the
// window reads it, in its own order and by serial key newest first: the batches
// together are the one statement, row by row.
void tst_TonJiHeJi::statementBatches_data()
{
    QTest::addColumn<int>("caseIndex");
    QTest::addColumn<bool>("byKey");
    const QList<Case> all = cases();
    // Every case is listed twice: once in the statement's own order and once sorted by serial key.
    for (const bool byKey : {false, true}) {
        for (int i = 0; i < all.size(); ++i)
            if (all[i].panel == tjSangPin)
                QTest::addRow("%s%s", all[i].name, byKey ? ", by key" : "") << i << byKey;
        for (int i = 0; i < int(std::size(kLineCases)); ++i)
            QTest::addRow("%s%s", kLineCases[i].name, byKey ? ", by key" : "") << -1 - i << byKey;
    }
}

void tst_TonJiHeJi::statementBatches()
{
    QFETCH(int, caseIndex);
    QFETCH(bool, byKey);
    const Case k = caseIndex >= 0 ? cases().at(caseIndex) : kLineCases[-1 - caseIndex];
    // Always the line statement.
    const TDuiZangPeiZhi &row = DuiZangPeiZhi("TFrmSonHuoMinXiTonJi");
    TTonJiTiaoJian c = conditionOf(k);
    SheZhiYinCang(c, row.hiddenPanel);
    TCols_kv cols;
    // Fills the grid's column and sort setup as the window would, which DuiZangPiCiOf and the SQL
    // builders read.
    row.zbzdSet(cols);
    if (byKey)
        cols.SetSingleSort(QStringLiteral("LSH"), QStringLiteral("desc"));
    const DuiZangPiCi order = DuiZangPiCiOf(cols);
    const MemTable whole = m_zt.read(DuiZangSql(row, cols, TonJi::SqlTiaoJian(c, row.whereStart))
                                     + (byKey ? QStringLiteral(", xh asc") : QString()));
    // Needs more than two lines, so that several batches are likely.
    QVERIFY(whole.rowCount() > 2);
    MemTable got;
    QDate day;
    QString lsh;
    // Caps the loop at 100 batches in case the cursor stops advancing; the normal exit is an empty
    // key read.
    for (int batch = 0; batch < 100; ++batch) {
        // Asks for up to two note keys after the cursor (day, lsh), each returned as serial key
        // and date; both are empty on the first call, which starts from the beginning.
        const MemTable keys = m_zt.read(DuiZangJianSql(row, order, c, day, lsh, 2));
        QVERIFY(keys.columnCount() == 2);
        if (keys.rowCount() == 0)
            break;
        QStringList lshs;
        for (int r = 0; r < keys.rowCount(); ++r)
            lshs << keys.value(r, 0).toString();
        // The last key and its date become the cursor, so the next batch starts right after this
        // one.
        lsh = lshs.last();
        day = keys.value(keys.rowCount() - 1, 1).toDate();
        // Reads the lines of just these notes; each listed note must yield at least one line.
        const MemTable part = m_zt.read(DuiZangPiCiSql(row, cols, c, lshs));
        QVERIFY(part.rowCount() > 0);
        // The first part provides the column layout that later parts append to.
        if (got.columnCount() == 0)
            got = part;
        else
            got.appendTable(part);
    }
    // Concatenating the batches in order must reproduce the whole statement field by field.
    QCOMPARE(got.rowCount(), whole.rowCount());
    for (int r = 0; r < whole.rowCount(); ++r)
        for (int f = 0; f < whole.columnCount(); ++f)
            QVERIFY2(got.value(r, f) == whole.value(r, f), qPrintable(QStringLiteral("row %1 field %2").arg(r).arg(f)));
    // no notes: the columns alone, for the grid
    const MemTable none = m_zt.read(DuiZangPiCiSql(row, cols, c, {}));
    QCOMPARE(none.columnCount(), whole.columnCount());
    QCOMPARE(none.rowCount(), 0);
}

// The kept totals follow every kind of change the program or a user's tools make
// to notes, lines and products: after each, every view over the whole range and
// over a range that cuts months still equals the base tables, folded or not.
void tst_TonJiHeJi::keptTotalsFollowChanges_data()
{
    QTest::addColumn<QStringList>("sqls");
    // N1 has two lines, one of them for a product not in the sample; N2 has a zero amount and no
    // lines at all.
    QTest::newRow("a new note mid-month, and one without lines")
        << QStringList{"insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh) values "
                       "('N1', 'No-N1', '散客', '王五', '2011-6-10', 30, 0, 0, 0, 1, 0)",
                       "insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('N1', 1, '螺丝', 'M3', 2, 5, 10)",
                       "insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('N1', 2, '新品', '', 4, 5, 20)",
                       "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh) values "
                       "('N2', 'No-N2', '散客', '王五', '2011-6-11', 0, 0, 0, 0, 1, 0)"};
    // Changes L0005's first line in quantity and amount, and moves L0006's first line to another
    // product.
    QTest::newRow("a line's quantity, amount and product change")
        << QStringList{"update shdcb set sl = sl + 3, je = je + 7.5 where lsh = 'L0005' and xh = 1",
                       "update shdcb set spmc = '扳手', xhgg = '10寸' where lsh = 'L0006' and xh = 1"};
    // Restores the first voided note other than L0008, so a void and a restore happen together.
    QTest::newRow("a line deleted, a note voided, another restored")
        << QStringList{"delete from shdcb where lsh = 'L0007' and xh = 1",
                       "update shdzb set yx = 0 where lsh = 'L0008'",
                       "update shdzb set yx = 1 where lsh = (select first 1 lsh from shdzb where yx = 0 "
                       "and lsh <> 'L0008')"};
    // L0009 moves to the last day of March 2012 and to a customer name that the 100% cases match;
    // L0010 moves forward by one day.
    QTest::newRow("a note moved to another month, day and customer")
        << QStringList{"update shdzb set ywrq = '2012-3-31', wldw = '100%商行', jsr = '李四' where lsh = 'L0009'",
                       "update shdzb set ywrq = ywrq + 1 where lsh = 'L0010'"};
    // Deletes a note and renames a serial key, which the kept rows must follow.
    QTest::newRow("a note deleted with its lines, a serial key changed")
        << QStringList{"delete from shdzb where lsh = 'L0011'", "update shdzb set lsh = 'LX12' where lsh = 'L0012'"};
    // Renames a product in the product table only, leaving its lines unchanged.
    QTest::newRow("a product renamed carries into the lines")
        << QStringList{"update spzl set spmc = '螺栓' where spmc = '螺丝' and xhgg = 'M4'"};
    // The N3 line for 新货 is written before its product P9 exists; afterwards category S2 is
    // renamed S22 in the category table.
    QTest::newRow("products given other categories, one recorded after its sales, a category's code changed")
        << QStringList{"update spzl set lbbh = 'S2' where spmc = '螺丝' and xhgg = 'M3'",
                       "update spzl set lbbh = null where spmc = '螺母'",
                       "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh) values "
                       "('N3', 'No-N3', '散客', '王五', '2011-7-10', 8, 0, 0, 0, 1, 0)",
                       "insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('N3', 1, '新货', '', 2, 4, 8)",
                       "insert into spzl (id, spmc, xhgg, lbbh) values ('P9', '新货', '', 'S1')",
                       "update spfl set lbbh = 'S22' where lbbh = 'S2'"};
    // Settles L0013 exactly, making yjje equal to djje - yhje, and audits it.
    QTest::newRow("settled and audited")
        << QStringList{"update shdzb set yjje = djje - yhje, ysh = 1 where lsh = 'L0013'"};
    // A part payment, freight and discount on one note; one audit is taken back to 0 and another
    // set to null.
    QTest::newRow("a part payment, freight and a discount; an audit taken back")
        << QStringList{"update shdzb set yjje = 1, yf = yf + 4, yhje = yhje + 0.5 where lsh = 'L0014'",
                       "update shdzb set ysh = 0 where lsh = 'L0015' and ysh = 1",
                       "update shdzb set ysh = null where lsh = 'L0016'"};
    // Renames are made in the customer and staff tables only.
    QTest::newRow("a customer and a handler renamed carry into the notes")
        << QStringList{"update wldwzl set dwmc = '华东五金总店' where dwmc = '华东五金'",
                       "update ygzl set ygxm = '张三丰' where ygxm = '张三'"};
    // A single statement settles every open note of 2011.
    QTest::newRow("a settlement in one batch") << QStringList{
        "update shdzb set yjje = djje - yhje where ywrq between '2011-1-1' and '2011-12-31' and yjje < djje - yhje"};
}

void tst_TonJiHeJi::keptTotalsFollowChanges()
{
    QFETCH(QStringList, sqls);
    QString why;
    // The writes stay in the book; later rows and tests see them.
    QVERIFY2(m_zt.write(sqls, &why), qPrintable(why));
    // Checks run unfolded first, then after folding.
    for (const bool fold : {false, true}) {
        if (fold)
            QVERIFY(Dm1->dmHeBingTonJi());
        // the kept rows themselves, then every view under conditions of each kind they keep;
        // the plain statements of the check see what a slice of the upkeep thread (asked
        // by the write) commits under them, so none runs meanwhile
        std::unique_lock noSlice(Dm1->weiHu()->sliceLock());
        // Compares the kept rows themselves with the base while the lock is held.
        const QStringList differ = KeptTotals::mismatches(Dm1->SqlCon1());
        // The lock is released before the views are read.
        noSlice.unlock();
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
        // Five representative cases per view; names must match a Case exactly, and a name with no
        // match simply runs nothing.
        for (const TXiaoSouPeiZhi &row : XiaoSouBiao())
            for (const char *name : {"whole range", "mid-month to mid-month", "unsettled and audited",
                                     "partner category with subcategories", "handler name not containing 三"}) {
                // Finds each named case and skips it where the view hides its panel.
                for (const Case &k : cases())
                    if (qstrcmp(k.name, name) == 0 && !(YinCangMianBan(row) & k.panel)) {
                        TTonJiTiaoJian c = conditionOf(k);
                        SheZhiYinCang(c, YinCangMianBan(row));
                        checkView(row, c, k.base);
                        // checkView's failure only returns from checkView, so this warning records
                        // which fold state, view and case failed.
                        if (QTest::currentTestFailed())
                            qWarning("after folding: %s; %s; %s", fold ? "yes" : "no", row.className, name);
                    }
                // Stops at the first failing view so later checks don't pile onto one failure.
                if (QTest::currentTestFailed())
                    return;
            }
    }
}

// The leap day's only line has no quantity: its day and its product show an empty
// average price, and the statement still answers.
void tst_TonJiHeJi::zeroQuantityGroup()
{
    // Only the dates are set, so the condition covers just the leap day.
    TTonJiTiaoJian c;
    c.qiRi = QDate(2012, 2, 29);
    c.zhiRi = QDate(2012, 2, 29);
    // Both the by-day and by-product views must give one group for that day.
    for (const char *view : {"TFrmXiaoSouMinXiTonJiAnRi", "TFrmXiaoSouMinxiTonJiAnSangPin"}) {
        const MemTable t = m_zt.read(XiaoSouSql(XiaoSouPeiZhi(view), c));
        QCOMPARE(t.rowCount(), 1);
        // With zero quantity the average price comes back null, not as a division result.
        QVERIFY(t.value(0, QStringLiteral("pjj")).isNull());
        // The total quantity equals a default-constructed Currency.
        QCOMPARE(curOf(t.value(0, QStringLiteral("zsl"))), Currency());
    }
    // the product without a model keeps its name in the label
    const MemTable t = m_zt.read(XiaoSouSql(XiaoSouPeiZhi("TFrmXiaoSouMinxiTonJiAnSangPin"), c));
    // The label is the name followed by a space and the empty model.
    QCOMPARE(t.value(0, QStringLiteral("rq")).toString(), QStringLiteral("样品 "));
}

// The views by product and by customer read in batches of n groups, as their window
// reads them, give the rows of the view read whole in the same order, and the totals
// row the sums of the lines or notes; a product sold only on the days around the
// whole months (the leap day's) falls into the batch whose range holds it, and the
// notes without a customer come in the first batch.
void tst_TonJiHeJi::viewsInBatches_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("n");
    for (const char *view :
         {"TFrmXiaoSouMinxiTonJiAnSangPin", "TFrmXiaoSouMinxiTonJiAnKeHu", "TFrmXiaoSouZenTiTonJiAnKeHu"}) {
        const QString v = QString::fromLatin1(view);
        // One group per batch gives the most batches.
        QTest::addRow("%s: whole range, one a batch", view) << v << QDate(2010, 1, 1) << QDate(2013, 12, 31) << 1;
        QTest::addRow("%s: whole range, three a batch", view) << v << QDate(2010, 1, 1) << QDate(2013, 12, 31) << 3;
        // A cut range read two groups at a time.
        QTest::addRow("%s: months cut at both ends", view) << v << QDate(2010, 3, 10) << QDate(2013, 2, 27) << 2;
        // The leap day followed by one whole month.
        QTest::addRow("%s: the leap day and a month", view) << v << QDate(2012, 2, 29) << QDate(2012, 3, 31) << 1;
    }
}

void tst_TonJiHeJi::viewsInBatches()
{
    QFETCH(QString, className);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, n);
    QString why;
    // a note without a customer, on a day of a cut month and in a whole month
    QVERIFY2(
        m_zt.write({"insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh) values "
                    "('NK1', 'No-NK1', null, '王五', '2010-3-12', 30, 0, 0, 0, 1, 0)",
                    "insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('NK1', 1, '螺丝', 'M3', 2, 15, 30)",
                    "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh) values "
                    "('NK2', 'No-NK2', null, '王五', '2012-3-12', 8, 8, 0, 1, 1, 1)",
                    "insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('NK2', 1, '螺母', '', 2, 4, 8)"},
                   &why),
        qPrintable(why));
    const TXiaoSouPeiZhi &row = XiaoSouPeiZhi(className.toLatin1().constData());
    TTonJiTiaoJian c;
    c.qiRi = from;
    c.zhiRi = to;
    SheZhiYinCang(c, YinCangMianBan(row));
    // The view must read in batches under this condition, or the loop below would test nothing.
    QVERIFY(XiaoSouFenPi(row, c));
    // The family's summed columns, in their order; rowsOf and the totals check both follow it.
    const std::span<const char *const> sums = JiaZuPeiZhi(row.family).sumFields;
    // Each row becomes its label and summed values joined with |, so the whole read and the
    // batches compare as string lists.
    auto rowsOf = [&](const MemTable &t) {
        QStringList rows;
        for (int r = 0; r < t.rowCount(); ++r) {
            QString text = t.value(r, QStringLiteral("rq")).toString();
            for (const char *f : sums)
                text += u'|' + curOf(t.value(r, QString::fromLatin1(f))).toString();
            rows << text;
        }
        return rows;
    };
    const QStringList whole = rowsOf(m_zt.read(XiaoSouSql(row, c)));
    QVERIFY(whole.size() > n);
    QStringList got;
    // Invalid at first, so the first batch starts at the beginning.
    TPiCiJian after;
    int batches = 0;
    do {
        // Finds the key of the last group among the next n after the cursor.
        const MemTable end = m_zt.read(XiaoSouPiCiJieSql(row, c, after, n));
        QVERIFY(end.columnCount() > 0);
        const TPiCiJian upTo = PiCiJianOf(end);
        // Reads the groups after the cursor up to and including that key.
        const MemTable batch = m_zt.read(XiaoSouPiCiSql(row, c, after, upTo));
        QVERIFY(batch.columnCount() > 0);
        got << rowsOf(batch);
        after = upTo;
        // One batch per group plus a final one is the most possible; more means the cursor did not
        // advance.
        QVERIFY(++batches <= whole.size() + 1);
    } while (after.valid());
    QCOMPARE(got, whole);
    QVERIFY(batches > 1);

    // the totals row: of the lines (count, sl, je) or the notes (count, djje, yhje,
    // bdys, yjje, yf, yjye), in the order of the family's summed columns
    const bool detail = row.family == XiaoSouJiaZu::MinXi;
    const MemTable base = m_zt.read(statementBaseSql(detail, rangeOf(c)));
    const MemTable totals = m_zt.read(XiaoSouHeJiSql(row, c));
    // Base column 0 is the count; for notes the fifth sum reads column 6 and the sixth reads
    // column 5, because the family's sums list yjye before yf while the base lists yf first.
    const QList<int> column = detail ? QList<int>{1, 2} : QList<int>{1, 2, 3, 4, 6, 5};
    for (int f = 0; f < int(sums.size()); ++f)
        QCOMPARE(curOf(totals.value(0, QString::fromLatin1(sums[f]))), curOf(base.value(0, column[f])));
    // Removes the two notes this test added, so later rows start from the same book.
    QVERIFY2(m_zt.write({"delete from shdzb where lsh in ('NK1', 'NK2')"}, &why), qPrintable(why));
}

void tst_TonJiHeJi::lineStatement_data()
{
    // Status-panel cases are left out of the line statement.
    QTest::addColumn<int>("caseIndex");
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].panel != tjZuangTai)
            QTest::newRow(all[i].name) << i;
}

// Every line of a valid note in the range, once, with the sums of the footer.
void tst_TonJiHeJi::lineStatement()
{
    QFETCH(int, caseIndex);
    const Case k = cases().at(caseIndex);
    const TDuiZangPeiZhi &row = DuiZangPeiZhi("TFrmSonHuoMinXiTonJi");
    TTonJiTiaoJian c = conditionOf(k);
    SheZhiYinCang(c, row.hiddenPanel);
    TCols_kv cols;
    row.zbzdSet(cols);
    // Reads the statement with the SQL built from the condition and the statement's where-clause
    // start.
    const MemTable got = m_zt.read(DuiZangSql(row, cols, TonJi::SqlTiaoJian(c, row.whereStart)));
    QVERIFY(got.columnCount() > 0);
    // The extra aggregate lists each line's lsh/xh key, joined by commas, as the split below
    // expects.
    const MemTable base =
        m_zt.read(statementBaseSql(true, baseWhere(c, k.base), QStringLiteral(", list(c.lsh || '/' || c.xh)")));
    // Each line must appear exactly once, so the row count equals the base count.
    QCOMPARE(got.rowCount(), base.value(0, 0).toInt());
    Currency sl, je;
    QStringList keys;
    for (int r = 0; r < got.rowCount(); ++r) {
        // add must report success; a false result fails the test at that row.
        QVERIFY(sl.add(curOf(got.value(r, QStringLiteral("sl")))));
        QVERIFY(je.add(curOf(got.value(r, QStringLiteral("je")))));
        keys << got.value(r, QStringLiteral("lsh")).toString() + u'/' + got.value(r, QStringLiteral("xh")).toString();
    }
    QCOMPARE(sl, curOf(base.value(0, 1)));
    QCOMPARE(je, curOf(base.value(0, 2)));
    // SkipEmptyParts turns an empty list into no keys when nothing matches.
    QStringList wantKeys = base.value(0, 3).toString().split(u',', Qt::SkipEmptyParts);
    // The statement's order differs from the aggregate's, so both key lists are sorted before they
    // are compared.
    keys.sort();
    wantKeys.sort();
    QCOMPARE(keys, wantKeys);
}

void tst_TonJiHeJi::noteStatement_data()
{
    // Product-panel cases are left out of the note statement.
    QTest::addColumn<int>("caseIndex");
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].panel != tjSangPin)
            QTest::newRow(all[i].name) << i;
}

// Every valid note in the range, with the six sums of the footer.
void tst_TonJiHeJi::noteStatement()
{
    QFETCH(int, caseIndex);
    const Case k = cases().at(caseIndex);
    const TDuiZangPeiZhi &row = DuiZangPeiZhi("TFrmSonHuoDanJuTonJi");
    TTonJiTiaoJian c = conditionOf(k);
    SheZhiYinCang(c, row.hiddenPanel);
    TCols_kv cols;
    row.zbzdSet(cols);
    const MemTable got = m_zt.read(DuiZangSql(row, cols, TonJi::SqlTiaoJian(c, row.whereStart)));
    QVERIFY(got.columnCount() > 0);
    const MemTable base = m_zt.read(statementBaseSql(false, baseWhere(c, k.base)));
    QCOMPARE(got.rowCount(), base.value(0, 0).toInt());
    // Listed in the order of base columns 1 to 6, so field f is compared with column f + 1.
    const QStringList fields{"djje", "yhje", "bdys", "yjje", "yf", "yjye"};
    for (int f = 0; f < fields.size(); ++f) {
        Currency sum;
        for (int r = 0; r < got.rowCount(); ++r)
            QVERIFY(sum.add(curOf(got.value(r, fields[f]))));
        // Each column's total over the statement rows must equal the matching base sum.
        QCOMPARE(sum, curOf(base.value(0, f + 1)));
    }
}

// Runs the test object through Qt Test's standard main, with the Qt application object it needs.
QTEST_MAIN(tst_TonJiHeJi)
#include "tst_TonJiHeJi.moc"

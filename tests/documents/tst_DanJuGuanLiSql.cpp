// The management window's SQL on a real account set: every panel condition, search,
// sort and page gives exactly the rows of a plain query on the header view, pages
// past the middle (read from the other end) included; the batch settlement changes
// exactly the notes it names; amounts, date shortcuts and the tree's years.
#include "DanJuGuanLiSql.h"
#include "DanJuGuanLiYe.h"
#include "DefaultColInfos.h"
#include "GuanLiFixtures.h"
#include "PiLiangJieZang.h"

Q_DECLARE_METATYPE(DjglSql::TMianBan)

namespace {

const TDanJuGuanLiPeiZhi &pz()
{
    return SonHuoDanGuanLiPeiZhi();
}

DjglSql::TCaKanFangShi byName(const QString &name)
{
    DjglSql::TCaKanFangShi x;
    x.MinCen = name;
    return x;
}

DjglSql::TCaKanFangShi byCategory(const QString &code, const QString &all, bool sub)
{
    DjglSql::TCaKanFangShi x;
    x.AnMinCen = false;
    x.Lbbh = code;
    x.FlQuan = all;
    x.HanZiFenLei = sub;
    return x;
}

}   // namespace

class tst_DanJuGuanLiSql : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void panelConditions_data();
    void panelConditions();
    void pagesFromEitherEnd_data();
    void pagesFromEitherEnd();
    void pagePlan_data();
    void pagePlan();
    void pageReread_data();
    void pageReread();
    void searchConditions_data();
    void searchConditions();
    void keptCounts();
    void pagesFromTheirDay_data();
    void pagesFromTheirDay();
    void monthsWithUndatedNotes();
    void amountBands();
    void settlement_data();
    void settlement();
    void amounts_data();
    void amounts();
    void dateShortcuts_data();
    void dateShortcuts();
    void treeYears();
    void dateRange();
    void numbersSplitOnRunsOfBlanks();

private:
    QStringList viewLsh(const QString &condition, const QString &order, const QString &rows = QString());

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<GuanLiAccountSet> m_zt;
    TCols_kv m_zbzd;
    int m_jz = 0;
};

void tst_DanJuGuanLiSql::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<GuanLiAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("sql"), &why), qPrintable(why));
    QVERIFY2(m_zt->addBasicData(&why), qPrintable(why));
    QCOMPARE(m_zt->addNotes(90), 90);
    SonHuoDanZbzdSet(m_zbzd);
}

QStringList tst_DanJuGuanLiSql::viewLsh(const QString &condition, const QString &order, const QString &rows)
{
    return lshOf(m_zt->read(QStringLiteral("select lsh from shdzbst ") + condition + order + rows));
}

void tst_DanJuGuanLiSql::panelConditions_data()
{
    QTest::addColumn<DjglSql::TMianBan>("panel");
    QTest::addColumn<QString>("plain");   // the condition as written against the view

    DjglSql::TMianBan p;
    QTest::newRow("all") << p << QString();
    p.ShenHe = true;
    QTest::newRow("audited") << p << " where  (ysh  = 1)";
    p.YiShenHe = false;
    QTest::newRow("not audited") << p << " where  (ysh  = 0)";
    p = {};
    p.ZhangKuan = true;
    QTest::newRow("settled") << p << " where  (yjq  = 1)";
    p.YiJieQing = false;
    QTest::newRow("not settled") << p << " where  (yjq  = 0)";
    p = {};
    p.KeHu = true;
    p.KeHuXz = byName(QStringLiteral("A1"));
    QTest::newRow("customer by name") << p << " where (wldw = 'A1')";
    p.KeHuXz = byName(QStringLiteral("O'Neil"));
    QTest::newRow("customer name with a quote") << p << " where (wldw = 'O''Neil')";
    p.KeHuXz = byCategory(QStringLiteral("ca"), QStringLiteral("'ca1','ca'"), true);
    QTest::newRow("customer category with sub") << p << " where (wldwlbbh in('ca1','ca'))";
    p.KeHuXz = byCategory(QStringLiteral("ca"), QStringLiteral("'ca1','ca'"), false);
    QTest::newRow("customer category alone") << p << " where (wldwlbbh = 'ca')";
    p = {};
    p.JinSouRen = true;
    p.JsrXz = byName(QStringLiteral("H2"));
    QTest::newRow("handler by name") << p << " where (jsr = 'H2')";
    p.JsrXz = byCategory(QStringLiteral("ya"), QStringLiteral("'ya'"), true);
    QTest::newRow("handler category") << p << " where (jsrlbbh in('ya'))";
    p = {};
    p.RiQi = {DjglSql::RiQiJieDian::Nian, 2024, 0};
    QTest::newRow("year") << p << " where (extract (year from ywrq) = 2024)";
    p.RiQi = {DjglSql::RiQiJieDian::Yue, 2024, 6};
    QTest::newRow("month") << p << " where (extract(year from ywrq) = 2024 and extract(month from ywrq) = 6)";
    p.RiQi = {DjglSql::RiQiJieDian::Yue, 2024, 12};
    QTest::newRow("december") << p << " where (extract(year from ywrq) = 2024 and extract(month from ywrq) = 12)";
    p = {};
    p.ShenHe = true;
    p.ZhangKuan = true;
    p.YiJieQing = false;
    p.KeHu = true;
    p.KeHuXz = byCategory(QStringLiteral("ca"), QStringLiteral("'ca1','ca'"), true);
    p.JinSouRen = true;
    p.JsrXz = byName(QStringLiteral("H1"));
    p.RiQi = {DjglSql::RiQiJieDian::Nian, 2025, 0};
    QTest::newRow("everything") << p
                                << " where  (ysh  = 1) and  (yjq  = 0) and (wldwlbbh in('ca1','ca')) and (jsr = 'H1') "
                                   "and (extract (year from ywrq) = 2025)";
}

void tst_DanJuGuanLiSql::panelConditions()
{
    QFETCH(DjglSql::TMianBan, panel);
    QFETCH(QString, plain);
    const QString where = DjglSql::PanelWhere(pz(), panel);
    const QStringList expected = viewLsh(plain, QStringLiteral(" order by lsh desc"));
    QCOMPARE(m_zt->scalar(DjglSql::CountSql(pz(), where)), QString::number(expected.size()));
    QCOMPARE(m_zt->scalar(DjglSql::PanelCountSql(pz(), panel)), QString::number(expected.size()));
    // the list counts by the kept counts where they count the panel, else by its condition
    const DjglSql::TLieBiao list = DjglSql::PanelLieBiao(pz(), panel);
    QCOMPARE(m_zt->scalar(DjglSql::LieBiaoCountSql(pz(), list)), QString::number(expected.size()));
    DjglSql::TYeChuang all;
    all.Last = 1000;
    QCOMPARE(lshOf(m_zt->read(DjglSql::PageSql(pz(), m_zbzd, where, all))), expected);
    if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()) != "customer name with a quote")
        QVERIFY2(!expected.isEmpty(), "the fixture has notes for every condition");
}

void tst_DanJuGuanLiSql::pagesFromEitherEnd_data()
{
    QTest::addColumn<QStringList>("sort");   // field, direction, field, direction ...
    QTest::addColumn<QString>("plainOrder");
    QTest::addColumn<QString>("condition");   // plain, on the view
    QTest::addColumn<int>("pageSize");

    const QString all;
    const QString a1 = QStringLiteral("(wldw = 'A1')");
    QTest::newRow("default newest first") << QStringList{"LSH", "desc"} << " order by lsh desc" << all << 7;
    QTest::newRow("serial oldest first") << QStringList{"LSH", "asc"} << " order by lsh asc" << all << 10;
    QTest::newRow("amount with ties") << QStringList{"DJJE", "desc"} << " order by djje desc, lsh desc" << all << 7;
    QTest::newRow("amount up, one customer") << QStringList{"DJJE", "asc"} << " order by djje asc, lsh asc" << a1 << 4;
    QTest::newRow("receivable (derived)") << QStringList{"BDYS", "desc"} << " order by bdys desc, lsh desc" << all << 9;
    QTest::newRow("balance (derived) up") << QStringList{"YJYE", "asc"} << " order by yjye asc, lsh asc" << all << 8;
    QTest::newRow("date") << QStringList{"YWRQ", "desc"} << " order by ywrq desc, lsh desc" << all << 6;
    QTest::newRow("number (unique)") << QStringList{"DJBH", "asc"} << " order by djbh asc" << all << 11;
    QTest::newRow("customer then amount")
        << QStringList{"WLDW", "asc", "DJJE", "desc"} << " order by wldw asc, djje desc, lsh desc" << all << 7;
    QTest::newRow("customer category (derived)")
        << QStringList{"WLDWLBBH", "desc"} << " order by wldwlbbh desc, lsh desc" << all << 12;
}

void tst_DanJuGuanLiSql::pagesFromEitherEnd()
{
    QFETCH(QStringList, sort);
    QFETCH(QString, plainOrder);
    QFETCH(QString, condition);
    QFETCH(int, pageSize);
    TCols_kv cols = m_zbzd;
    if (sort.size() == 2) {
        cols.SortType = SingleFieldSort;
        cols.SortField = sort.at(0);
        cols.SortValue = sort.at(1);
    } else {
        cols.SortType = MuiltFieldSort;
        cols.SortFields = {sort.at(0), sort.at(2)};
        cols.SortValues = {sort.at(1), sort.at(3)};
    }
    const QString where = condition.isEmpty() ? QString() : condition;   // plain names serve both here
    const QString plainWhere = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
    const qint64 count = m_zt->scalar(DjglSql::CountSql(pz(), where)).toLongLong();
    QVERIFY(count > 2 * pageSize);
    const int pages = int((count + pageSize - 1) / pageSize);
    bool reversedSeen = false;
    for (int page : {1, 2, pages / 2, pages / 2 + 1, pages - 1, pages, pages + 1}) {
        const DjglSql::TYeChuang w = DjglSql::PageWindow(page, pageSize, count);
        reversedSeen = reversedSeen || w.Reversed;
        const QString rows = QStringLiteral(" rows %1 to %2").arg((page - 1) * pageSize + 1).arg(page * pageSize);
        QCOMPARE(lshOf(m_zt->read(DjglSql::PageSql(pz(), cols, where, w))), viewLsh(plainWhere, plainOrder, rows));
    }
    QVERIFY(reversedSeen);
}

// Which pages the kept counts place, and in which direction they are read.
void tst_DanJuGuanLiSql::pagePlan_data()
{
    QTest::addColumn<QStringList>("sort");   // field, direction
    QTest::addColumn<int>("panel");          // 0 all notes, 1 a year, 2 audited
    QTest::addColumn<bool>("kept");          // no search, customer or handler
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("count");   // -1: not known yet
    QTest::addColumn<int>("by");         // DjglSql::TYeQiDian
    QTest::addColumn<bool>("readDesc");

    using Y = DjglSql::TYeQiDian;
    const QStringList serial{"LSH", "desc"}, date{"YWRQ", "asc"}, amount{"DJJE", "desc"}, other{"WLDW", "asc"};
    // pages of 50 past 2 000 rows start from the counts; the first ones read directly
    QTest::newRow("all notes, first page") << serial << 0 << true << 1 << qint64(100000) << int(Y::None) << false;
    QTest::newRow("all notes, deep page") << serial << 0 << true << 100 << qint64(100000) << int(Y::LiuShuiHao) << true;
    QTest::newRow("all notes, past the middle")
        << serial << 0 << true << 1900 << qint64(100000) << int(Y::LiuShuiHao) << false;
    QTest::newRow("a year, first page") << serial << 1 << true << 1 << qint64(500) << int(Y::LiuShuiHao) << true;
    QTest::newRow("a state, by date") << date << 2 << true << 1 << qint64(500) << int(Y::RiQi) << false;
    QTest::newRow("a search reads directly") << serial << 0 << false << 100 << qint64(100000) << int(Y::None) << false;
    QTest::newRow("other sort reads directly") << other << 1 << true << 100 << qint64(100000) << int(Y::None) << false;
    QTest::newRow("amount, all notes, deep") << amount << 0 << true << 100 << qint64(100000) << int(Y::JinE) << true;
    QTest::newRow("amount, count unknown") << amount << 0 << true << 100 << qint64(-1) << int(Y::None) << false;
    QTest::newRow("amount, a year") << amount << 1 << true << 100 << qint64(100000) << int(Y::None) << false;
}

void tst_DanJuGuanLiSql::pagePlan()
{
    QFETCH(QStringList, sort);
    QFETCH(int, panel);
    QFETCH(bool, kept);
    QFETCH(int, page);
    QFETCH(qint64, count);
    QFETCH(int, by);
    QFETCH(bool, readDesc);
    TCols_kv cols = m_zbzd;
    cols.SortType = SingleFieldSort;
    cols.SortField = sort.at(0);
    cols.SortValue = sort.at(1);
    DjglSql::TMianBan p;
    if (panel == 1) {
        p.RiQi.Kind = DjglSql::RiQiJieDian::Nian;
        p.RiQi.Nian = 2024;
    }
    p.ShenHe = panel == 2;
    const DjglSql::TYeJiHua plan = DjglSql::PagePlan(page, 50, count, kept, p, cols, 2000);
    QCOMPARE(int(plan.by), by);
    QCOMPARE(plan.readDesc, readDesc);
    const DjglSql::TYeChuang w = DjglSql::PageWindow(page, 50, count);
    QCOMPARE(plan.w.First, w.First);
    QCOMPARE(plan.w.Reversed, w.Reversed);
}

// A page counted from the bottom is read again when the count moved under it.
void tst_DanJuGuanLiSql::pageReread_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("known");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<bool>("again");

    QTest::newRow("first page, count moved") << 1 << qint64(-1) << qint64(1000) << false;
    QTest::newRow("last page, first read") << 20 << qint64(-1) << qint64(1000) << true;
    QTest::newRow("last page, count kept") << 20 << qint64(1000) << qint64(1000) << false;
    QTest::newRow("last page, a note added") << 20 << qint64(1000) << qint64(1001) << true;
    QTest::newRow("middle, count moved across") << 10 << qint64(1000) << qint64(940) << true;
    QTest::newRow("top half, count moved") << 3 << qint64(1000) << qint64(999) << false;
}

void tst_DanJuGuanLiSql::pageReread()
{
    QFETCH(int, page);
    QFETCH(qint64, known);
    QFETCH(qint64, records);
    QFETCH(bool, again);
    QCOMPARE(DjglSql::PageNeedsReread(page, 50, known, records), again);
}

void tst_DanJuGuanLiSql::searchConditions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("picked");
    QTest::addColumn<QString>("plain");   // empty: refused with the message below
    QTest::addColumn<QString>("refusal");

    const QDateTime none;
    QTest::newRow("number contains") << "DJBH"
                                     << "包含"
                                     << "01" << none << "DJBH like '%01%'" << QString();
    QTest::newRow("customer not contains") << "WLDW"
                                           << "不包含"
                                           << "A" << none << "WLDW not like '%A%'" << QString();
    QTest::newRow("customer equals") << "WLDW"
                                     << "等于"
                                     << "B1" << none << "WLDW = 'B1'" << QString();
    QTest::newRow("handler differs") << "JSR"
                                     << "不等于"
                                     << "H1" << none << "JSR <> 'H1'" << QString();
    QTest::newRow("quote in text") << "WLDW"
                                   << "等于"
                                   << "x' or 1=1 --" << none << "WLDW = 'x'' or 1=1 --'" << QString();
    QTest::newRow("amount above") << "DJJE"
                                  << ">"
                                  << " 60 " << none << "DJJE > 60" << QString();
    QTest::newRow("receivable below (derived)") << "BDYS"
                                                << "<"
                                                << "30" << none << "BDYS < 30" << QString();
    QTest::newRow("balance zero (derived)") << "YJYE"
                                            << "="
                                            << "0" << none << "YJYE = 0" << QString();
    QTest::newRow("settled false (derived)") << "YJQ"
                                             << "=假"
                                             << "" << none << "YJQ = 0" << QString();
    QTest::newRow("audited true") << "YSH"
                                  << "=真"
                                  << "" << none << "YSH = 1" << QString();
    QTest::newRow("date before") << "YWRQ"
                                 << "<"
                                 << "" << QDateTime(QDate(2024, 3, 1), QTime(0, 0)) << "YWRQ < '2024-03-01'"
                                 << QString();
    QTest::newRow("amount not a number") << "DJJE"
                                         << "="
                                         << "abc" << none << QString() << "请输入正确的“数字”";
}

void tst_DanJuGuanLiSql::searchConditions()
{
    QFETCH(QString, field);
    QFETCH(QString, condition);
    QFETCH(QString, text);
    QFETCH(QDateTime, picked);
    QFETCH(QString, plain);
    QFETCH(QString, refusal);
    const int i = m_zbzd.IndexOfDbZdm(field);
    QVERIFY(i >= 0);
    const DjglSql::SearchResult r = DjglSql::SearchWhere(pz(), m_zbzd.ColInfos.at(i), condition, text, picked);
    QCOMPARE(r.refusal, refusal);
    if (plain.isEmpty())
        return;
    const QStringList expected = viewLsh(QStringLiteral(" where ") + plain, QStringLiteral(" order by lsh desc"));
    DjglSql::TYeChuang all;
    all.Last = 1000;
    QCOMPARE(lshOf(m_zt->read(DjglSql::PageSql(pz(), m_zbzd, r.where, all))), expected);
    QCOMPARE(m_zt->scalar(DjglSql::CountSql(pz(), r.where)), QString::number(expected.size()));
    // a search over a panel the kept counts count is counted by its own condition
    const DjglSql::TLieBiao list = DjglSql::SearchLieBiao(pz(), r.where, DjglSql::TMianBan());
    QCOMPARE(m_zt->scalar(DjglSql::LieBiaoCountSql(pz(), list)), QString::number(expected.size()));
}

// The plain condition on the header view of each panel the kept counts count.
const QList<std::pair<DjglSql::TMianBan, QString>> &statePanels()
{
    static const QList<std::pair<DjglSql::TMianBan, QString>> panels = [] {
        QList<std::pair<DjglSql::TMianBan, QString>> out;
        DjglSql::TMianBan p;
        out.append({p, QStringLiteral("1 = 1")});
        for (bool sh : {true, false}) {
            p = {};
            p.ShenHe = true;
            p.YiShenHe = sh;
            out.append({p, QStringLiteral("ysh = %1").arg(sh)});
            p = {};
            p.ZhangKuan = true;
            p.YiJieQing = sh;
            out.append({p, QStringLiteral("yjq = %1").arg(sh)});
            for (bool jq : {true, false}) {
                p.ShenHe = true;
                p.YiShenHe = sh;
                p.YiJieQing = jq;
                out.append({p, QStringLiteral("ysh = %1 and yjq = %2").arg(sh).arg(jq)});
            }
        }
        return out;
    }();
    return panels;
}

void tst_DanJuGuanLiSql::keptCounts()
{
    GuanLiAccountSet zt;
    QString why;
    QVERIFY2(zt.open(*m_install, QStringLiteral("js"), &why), qPrintable(why));
    QVERIFY2(zt.addBasicData(&why), qPrintable(why));
    QCOMPARE(zt.addNotes(40), 40);
    const auto check = [&](const char *after) {
        // each band of amounts counts exactly the notes from its amount to the next
        // band's; amounts too large for the bands are left out
        const QString banded = QStringLiteral("select count(*) from shdzb where abs(djje) < 10000000000000");
        const MemTable bands = zt.read(DjglSql::AmountCountsSql(pz(), false));
        qint64 total = 0;
        for (int r = 0; r < bands.rowCount(); ++r) {
            const QString upTo = r + 1 < bands.rowCount()
                ? QStringLiteral(" and djje < ") + bands.value(r + 1, 0).toString()
                : QString();
            QVERIFY2(zt.scalar(banded + QStringLiteral(" and djje >= ") + bands.value(r, 0).toString() + upTo)
                         == bands.value(r, 1).toString(),
                     after);
            total += bands.value(r, 1).toLongLong();
        }
        QVERIFY2(QString::number(total) == zt.scalar(banded), after);
        for (const auto &[panel, state] : statePanels()) {
            const QString view = QStringLiteral("select count(*) from shdzbst where ") + state;
            DjglSql::TMianBan p = panel;
            QVERIFY2(zt.scalar(DjglSql::KeptCountSql(pz(), p)) == zt.scalar(view), after);
            for (int y = 2022; y <= 2026; ++y) {
                p.RiQi = {DjglSql::RiQiJieDian::Nian, y, 0};
                QVERIFY2(zt.scalar(DjglSql::KeptCountSql(pz(), p))
                             == zt.scalar(view + QStringLiteral(" and extract(year from ywrq) = %1").arg(y)),
                         after);
                for (int m : {1, 2, 6, 12}) {
                    p.RiQi = {DjglSql::RiQiJieDian::Yue, y, m};
                    QVERIFY2(zt.scalar(DjglSql::KeptCountSql(pz(), p))
                                 == zt.scalar(view
                                              + QStringLiteral(" and extract(year from ywrq) = %1 and "
                                                               "extract(month from ywrq) = %2")
                                                    .arg(y)
                                                    .arg(m)),
                             after);
                }
            }
            const MemTable days = zt.read(DjglSql::DayCountsSql(pz(), panel, true));
            const MemTable plainDays = zt.read(
                QStringLiteral("select left(lsh, 8), sum(iif(%1, 1, 0)) from shdzbst group by 1 order by 1 desc")
                    .arg(state));
            QCOMPARE(days.rowCount(), plainDays.rowCount());
            for (int r = 0; r < days.rowCount(); ++r) {
                QCOMPARE(days.value(r, 0).toString(), plainDays.value(r, 0).toString());
                QVERIFY2(days.value(r, 1).toLongLong() == plainDays.value(r, 1).toLongLong(), after);
            }
        }
    };
    check("as saved");
    // each change command's statement, and changes of month, day and state the
    // commands never make together
    QVERIFY2(zt.write({QStringLiteral("update shdzb set ysh = 1 - ysh where jsr = 'H1'"),
                       QStringLiteral("update shdzb set yjje = 0 where wldw = 'C1'"),
                       QStringLiteral("update shdzb set yhje = djje - yjje where wldw = 'B1' and yjje < djje"),
                       QStringLiteral("update shdzb set ysh = null where wldw = 'A1' and jsr = 'H2'"),
                       QStringLiteral("update shdzb set bz = 'x'"),
                       QStringLiteral("update shdzb set djje = -djje - 0.05 where wldw = 'B1' and jsr = 'H1'"),
                       QStringLiteral("update shdzb set djje = null where wldw = 'A2' and jsr = 'H2'"),
                       QStringLiteral("update shdzb set djje = djje * 1000 + 0.01 where wldw = 'A1' and ysh = 0"),
                       QStringLiteral("update shdzb set djje = 90000000000000 where djbh = (select max(djbh) from "
                                      "shdzb where wldw = 'C1')")},
                      &why),
             qPrintable(why));
    check("audited, paid, discounted, remarked, amounts changed");
    QVERIFY2(zt.write({QStringLiteral("update shdzb set ywrq = '2026-2-3', yjje = djje where wldw = 'A1'"),
                       QStringLiteral("update shdzb set ywrq = null where wldw = 'B1' and jsr = 'H2'"),
                       QStringLiteral("update shdzb set lsh = '20991231' || substring(lsh from 9) where wldw = 'C1'"),
                       QStringLiteral("delete from shdzb where wldw = 'A2' and ysh = 1")},
                      &why),
             qPrintable(why));
    check("moved, dated nowhere, renumbered, deleted");
    DjglSql::TJieZang j;
    j.Qi = QDate(2020, 1, 1);
    j.Zhi = QDate(2030, 1, 1);
    QVERIFY2(zt.write({DjglSql::JieZangSql(pz(), j)}, &why), qPrintable(why));
    check("settled in one batch");
    QVERIFY2(zt.write({QStringLiteral("update shdzb set yjje = 0 where jsr = 'H2'")}, &why), qPrintable(why));
    check("reopened after the batch");
    while (zt.scalar(QStringLiteral("select count(*) from shdzbjs where hb = 0")) != QStringLiteral("0"))
        QVERIFY(Dm1->dmHeBingTonJi());
    check("folded");
    QVERIFY2(zt.write({QStringLiteral("delete from shdzb")}, &why), qPrintable(why));
    // every key's change rows sum to nothing, and once folded no row is left
    const QString left = QStringLiteral(
        "select count(*) from (select ny, lr from shdzbjs group by ny, lr having sum(sl) <> 0 or sum(shsl) <> 0 "
        "or sum(wshsl) <> 0 or sum(jqsl) <> 0 or sum(shjqsl) <> 0 or sum(wshjqsl) <> 0)");
    QCOMPARE(zt.scalar(left), QStringLiteral("0"));
    while (zt.scalar(QStringLiteral("select count(*) from shdzbjs where hb = 0")) != QStringLiteral("0"))
        QVERIFY(Dm1->dmHeBingTonJi());
    QCOMPARE(zt.scalar(QStringLiteral("select count(*) from shdzbjs")), QStringLiteral("0"));
}

void tst_DanJuGuanLiSql::pagesFromTheirDay_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("year");   // 0: all dates
    QTest::addColumn<int>("state");   // a row of statePanels()
    QTest::addColumn<int>("pageSize");

    QTest::newRow("newest first, all") << "LSH"
                                       << "desc" << 0 << 0 << 4;
    QTest::newRow("oldest first, all") << "LSH"
                                       << "asc" << 0 << 0 << 5;
    QTest::newRow("newest first, a year") << "LSH"
                                          << "desc" << 2024 << 0 << 3;
    QTest::newRow("newest first, audited") << "LSH"
                                           << "desc" << 0 << 1 << 4;
    QTest::newRow("oldest first, unsettled in a year") << "LSH"
                                                       << "asc" << 2023 << 8 << 2;
    QTest::newRow("audited and open") << "LSH"
                                      << "desc" << 0 << 4 << 3;
    QTest::newRow("by date, newest first") << "YWRQ"
                                           << "desc" << 0 << 0 << 4;
    QTest::newRow("by date, oldest first, settled") << "YWRQ"
                                                    << "asc" << 0 << 2 << 3;
    QTest::newRow("by amount, largest first") << "DJJE"
                                              << "desc" << 0 << 0 << 4;
    QTest::newRow("by amount, smallest first") << "DJJE"
                                               << "asc" << 0 << 0 << 3;
    QTest::newRow("by date in a year, unaudited") << "YWRQ"
                                                  << "desc" << 2025 << 5 << 2;
}

void tst_DanJuGuanLiSql::pagesFromTheirDay()
{
    QFETCH(QString, field);
    QFETCH(QString, direction);
    QFETCH(int, year);
    QFETCH(int, state);
    QFETCH(int, pageSize);
    TCols_kv cols = m_zbzd;
    cols.SortType = SingleFieldSort;
    cols.SortField = field;
    cols.SortValue = direction;
    const bool byAmount = field == QStringLiteral("DJJE");
    bool desc = false;
    const DjglSql::TYeQiDian by = DjglSql::YeQiDianOf(cols, &desc);
    QCOMPARE(by, field == QStringLiteral("LSH") ? DjglSql::TYeQiDian::LiuShuiHao
                 : byAmount                     ? DjglSql::TYeQiDian::JinE
                                                : DjglSql::TYeQiDian::RiQi);
    QCOMPARE(desc, direction == QStringLiteral("desc"));
    DjglSql::TMianBan panel = statePanels().at(state).first;
    if (year)
        panel.RiQi = {DjglSql::RiQiJieDian::Nian, year, 0};
    const QString where = DjglSql::PanelWhere(pz(), panel);
    const QString plainWhere = QStringLiteral(" where ") + statePanels().at(state).second
        + (year ? QStringLiteral(" and extract(year from ywrq) = %1").arg(year) : QString());
    const qint64 count = m_zt->scalar(DjglSql::KeptCountSql(pz(), panel)).toLongLong();
    QCOMPARE(QString::number(count), m_zt->scalar(QStringLiteral("select count(*) from shdzbst") + plainWhere));
    QVERIFY(count > 2 * pageSize);
    const int pages = int((count + pageSize - 1) / pageSize);
    int narrowed = 0;
    for (int page = 1; page <= pages + 1; ++page) {
        DjglSql::TYeChuang w = DjglSql::PageWindow(page, pageSize, count);
        const bool readDesc = desc != w.Reversed;
        QString bound;
        QString pageWhere = where;
        const bool narrow = DjglSql::NarrowTo(by, m_zt->read(DjglSql::YeQiDianSql(pz(), by, panel, readDesc)),
                                              readDesc, count, w, &bound);
        if (narrow) {
            pageWhere = where.isEmpty() ? bound : where + QStringLiteral(" and ") + bound;
            ++narrowed;
        }
        const QString rows = QStringLiteral(" rows %1 to %2").arg((page - 1) * pageSize + 1).arg(page * pageSize);
        QCOMPARE(lshOf(m_zt->read(DjglSql::PageSql(pz(), cols, pageWhere, w))),
                 viewLsh(plainWhere, QStringLiteral(" order by %1 %2, lsh %2").arg(field.toLower(), direction), rows));
    }
    // the first band of amounts (from either end) starts where the list does
    if (byAmount)
        QVERIFY(narrowed >= pages / 2);
    else
        QCOMPARE(narrowed, pages);
    // a sort by anything else, or by more than one field, starts nowhere
    cols.SortField = QStringLiteral("WLDW");
    QCOMPARE(DjglSql::YeQiDianOf(cols, &desc), DjglSql::TYeQiDian::None);
    cols.SortType = MuiltFieldSort;
    cols.SortFields = QStringList{QStringLiteral("YWRQ"), QStringLiteral("DJJE")};
    cols.SortValues = QStringList{QStringLiteral("desc"), QStringLiteral("desc")};
    QCOMPARE(DjglSql::YeQiDianOf(cols, &desc), DjglSql::TYeQiDian::None);
}

void tst_DanJuGuanLiSql::monthsWithUndatedNotes()
{
    // Notes without a date come first oldest first and last newest first: a page
    // among them, or any page newest first, is not narrowed to a month.
    MemTable counts;
    counts.addColumn(QStringLiteral("NY"), FieldType::Integer);
    counts.addColumn(QStringLiteral("SL"), FieldType::BigInt);
    for (const auto &[ny, n] : {std::pair{0, 3}, std::pair{202401, 4}, std::pair{202403, 5}})
        counts.appendRow({ny, n});
    QString bound;
    DjglSql::TYeChuang w{2, 3, false};
    QVERIFY(!DjglSql::NarrowToMonth(counts, false, w, &bound));
    w = {5, 7, false};
    QVERIFY(DjglSql::NarrowToMonth(counts, false, w, &bound));
    QCOMPARE(bound, QStringLiteral("shdzb.ywrq >= '2024-1-1'"));
    QCOMPARE(w.First, 2);
    QCOMPARE(w.Last, 4);
    w = {8, 9, false};
    QVERIFY(DjglSql::NarrowToMonth(counts, false, w, &bound));
    QCOMPARE(bound, QStringLiteral("shdzb.ywrq >= '2024-3-1'"));
    QCOMPARE(w.First, 1);
    w = {1, 2, false};
    QVERIFY(!DjglSql::NarrowToMonth(counts, true, w, &bound));
}

void tst_DanJuGuanLiSql::amountBands()
{
    // Largest first a page starts below the band before its own; a list with notes
    // the bands do not count (no amount) is not narrowed.
    MemTable bands;
    bands.addColumn(QStringLiteral("QJ"), FieldType::String, 40);
    bands.addColumn(QStringLiteral("SL"), FieldType::BigInt);
    for (const auto &[qj, n] : {std::pair{"1200.0000", 3}, std::pair{"990.0000", 4}, std::pair{"-36.0000", 5}})
        bands.appendRow({QString::fromLatin1(qj), n});
    QString bound;
    DjglSql::TYeChuang w{5, 8, false};
    QVERIFY(DjglSql::NarrowToAmount(bands, true, 12, w, &bound));
    QCOMPARE(bound, QStringLiteral("shdzb.djje < 1200.0000"));
    QCOMPARE(w.First, 2);
    QCOMPARE(w.Last, 5);
    w = {9, 12, false};
    QVERIFY(DjglSql::NarrowToAmount(bands, true, 12, w, &bound));
    QCOMPARE(bound, QStringLiteral("shdzb.djje < 990.0000"));
    QCOMPARE(w.First, 2);
    w = {2, 3, false};
    QVERIFY(!DjglSql::NarrowToAmount(bands, true, 12, w, &bound));   // in the first band
    w = {9, 12, false};
    QVERIFY(!DjglSql::NarrowToAmount(bands, true, 13, w, &bound));
    QCOMPARE(w.First, 9);
}

void tst_DanJuGuanLiSql::settlement_data()
{
    QTest::addColumn<bool>("byNumbers");
    QTest::addColumn<QString>("numbers");   // "#n" stands for the number of the n-th note saved
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("plain");   // the notes it settles, on the view

    QTest::newRow("two numbers, runs of blanks") << true << "  #1   #2\t#5  NoSuch "
                                                 << ""
                                                 << "" << QDate() << QDate() << "djbh in (#1, #2, #5)";
    QTest::newRow("customer and dates") << false << ""
                                        << "A2"
                                        << "" << QDate(2023, 1, 1) << QDate(2024, 12, 31)
                                        << "wldw = 'A2' and ywrq between '2023-1-1' and '2024-12-31'";
    QTest::newRow("handler only") << false << ""
                                  << ""
                                  << "H2" << QDate(2020, 1, 1) << QDate(2030, 1, 1) << "jsr = 'H2'";
    QTest::newRow("dates only, one day") << false << ""
                                         << ""
                                         << "" << QDate(2024, 6, 2) << QDate(2024, 6, 2) << "ywrq = '2024-6-2'";
}

void tst_DanJuGuanLiSql::settlement()
{
    QFETCH(bool, byNumbers);
    QFETCH(QString, numbers);
    QFETCH(QString, customer);
    QFETCH(QString, handler);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, plain);
    GuanLiAccountSet zt;
    QString why;
    QVERIFY2(zt.open(*m_install, QStringLiteral("jz%1").arg(++m_jz), &why), qPrintable(why));
    QVERIFY2(zt.addBasicData(&why), qPrintable(why));
    QCOMPARE(zt.addNotes(60), 60);
    const QStringList djbh = [&] {
        QStringList out;
        const MemTable t = zt.read(QStringLiteral("select djbh from shdzb order by lsh"));
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, 0).toString();
        return out;
    }();
    for (int n = 9; n >= 1; --n) {
        numbers.replace(QStringLiteral("#%1").arg(n), djbh.at(n));
        plain.replace(QStringLiteral("#%1").arg(n), QuotedStr(djbh.at(n)));
    }
    const QStringList expected = lshOf(zt.read(QStringLiteral("select lsh from shdzbst where ") + plain
                                               + QStringLiteral(" and yx = 1 and yjje < djje - yhje order by lsh")));
    QVERIFY(!expected.isEmpty());
    const MemTable before = zt.read(QStringLiteral("select lsh, yjje from shdzb order by lsh"));

    DjglSql::TJieZang j;
    j.AnBianHao = byNumbers;
    j.BianHao = numbers;
    j.KeHu = !customer.isEmpty();
    j.KeHuMin = customer;
    j.JinSouRen = !handler.isEmpty();
    j.JinSouRenMin = handler;
    j.Qi = from;
    j.Zhi = to;
    QCOMPARE(zt.scalar(DjglSql::JieZangCountSql(pz(), j)), QString::number(expected.size()));
    QVERIFY2(zt.write({DjglSql::JieZangSql(pz(), j)}, &why), qPrintable(why));

    const MemTable after = zt.read(QStringLiteral("select lsh, yjje, djje - yhje from shdzb order by lsh"));
    QCOMPARE(after.rowCount(), before.rowCount());
    for (int r = 0; r < after.rowCount(); ++r) {
        const QString lsh = after.value(r, 0).toString();
        if (expected.contains(lsh))
            QCOMPARE(after.value(r, 1).toString(), after.value(r, 2).toString());
        else
            QCOMPARE(after.value(r, 1).toString(), before.value(r, 1).toString());
    }
    QCOMPARE(zt.scalar(DjglSql::JieZangCountSql(pz(), j)), QStringLiteral("0"));
}

void tst_DanJuGuanLiSql::amounts_data()
{
    QTest::addColumn<bool>("payment");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("djje");
    QTest::addColumn<QString>("yhje");
    QTest::addColumn<QString>("value");   // empty: refused
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("question");

    const QString sure = QStringLiteral("，确定要保存吗？");
    QTest::newRow("pay part") << true << " 100 " << "150" << "0" << "100.00" << QString() << QString();
    QTest::newRow("pay all after discount") << true << "140" << "150" << "10" << "140.00" << QString() << QString();
    QTest::newRow("pay rounds") << true << "12.345" << "150" << "0" << "12.35" << QString() << QString();
    QTest::newRow("pay not a number") << true << "1OO" << "150" << "0" << "" << "请输入正确的数字类型！" << QString();
    QTest::newRow("pay negative") << true << "-1" << "150" << "0" << "-1.00" << QString()
                                  << "已收金额为负数：-1.00" + sure;
    QTest::newRow("pay above owed") << true << "141" << "150" << "10" << "141.00" << QString()
                                    << "已收金额大于本单应收金额：140.00" + sure;
    QTest::newRow("discount") << false << "20" << "150" << "0" << "20.00" << QString() << QString();
    QTest::newRow("discount the whole note") << false << "150" << "150" << "0" << "150.00" << QString() << QString();
    QTest::newRow("discount beyond the note") << false << "150.01" << "150" << "0" << "150.01" << QString()
                                              << "优惠金额大于单据金额：150.00" + sure;
    QTest::newRow("discount negative") << false << "-5" << "150" << "0" << "-5.00" << QString()
                                       << "优惠金额为负数：-5.00" + sure;
    QTest::newRow("discount empty") << false << "" << "150" << "0" << "" << "请输入正确的数字类型！" << QString();
}

void tst_DanJuGuanLiSql::amounts()
{
    QFETCH(bool, payment);
    QFETCH(QString, typed);
    QFETCH(QString, djje);
    QFETCH(QString, yhje);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    QFETCH(QString, question);
    const DjglSql::JinEXiang xiang = payment ? DjglSql::JinEXiang::ShouKuan : DjglSql::JinEXiang::YouHui;
    const DjglSql::AmountResult r =
        DjglSql::CheckAmount(xiang, typed, 2, *Currency::parse(djje), *Currency::parse(yhje));
    QCOMPARE(r.refusal, refusal);
    QCOMPARE(r.question, question);
    if (!value.isEmpty()) {
        QCOMPARE(r.value.toString(2), value);
        QCOMPARE(DjglSql::AmountSql(pz(), xiang, QStringLiteral("k'1"), r.value, 2),
                 QStringLiteral("update shdzb set %1 = %2 where lsh = 'k''1'")
                     .arg(payment ? QStringLiteral("yjje") : QStringLiteral("yhje"), value));
    }
}

void tst_DanJuGuanLiSql::dateShortcuts_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");

    const QDate wed(2024, 3, 13);   // a Wednesday
    QTest::newRow("today") << "今天" << wed << wed << wed;
    QTest::newRow("yesterday") << "昨天" << wed << QDate(2024, 3, 12) << QDate(2024, 3, 12);
    QTest::newRow("this week from Sunday") << "本周" << wed << QDate(2024, 3, 10) << wed;
    QTest::newRow("this week on Sunday") << "本周" << QDate(2024, 3, 10) << QDate(2024, 3, 10) << QDate(2024, 3, 10);
    QTest::newRow("last week") << "上周" << wed << QDate(2024, 3, 3) << QDate(2024, 3, 9);
    QTest::newRow("this month") << "本月" << wed << QDate(2024, 3, 1) << wed;
    QTest::newRow("last month, leap year") << "上月" << QDate(2024, 3, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("last month in January") << "上月" << QDate(2025, 1, 20) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("this year") << "今年" << wed << QDate(2024, 1, 1) << wed;
    QTest::newRow("last year") << "去年" << wed << QDate(2023, 1, 1) << QDate(2023, 12, 31);
}

void tst_DanJuGuanLiSql::dateShortcuts()
{
    QFETCH(QString, shortcut);
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const auto [q, z] = TFrmPiLiangJieZang::RiQiFanWei(shortcut, today);
    QCOMPARE(q, from);
    QCOMPARE(z, to);
}

void tst_DanJuGuanLiSql::treeYears()
{
    const QDate today(2025, 5, 1);
    QCOMPARE(DjglSql::TreeYears(QDate(2024, 2, 1), QDate(2021, 9, 9), today),
             (QList<int>{2025, 2024, 2023, 2022, 2021}));
    QCOMPARE(DjglSql::TreeYears(QDate(2027, 2, 1), QDate(2026, 9, 9), today), (QList<int>{2027, 2026}));
    QCOMPARE(DjglSql::TreeYears(QDate(), QDate(), today), QList<int>{2025});
    QCOMPARE(DjglSql::TreeYears(QDate(2025, 1, 1), QDate(1800, 1, 1), today), QList<int>{2025});
}

void tst_DanJuGuanLiSql::dateRange()
{
    const MemTable range = m_zt->read(DjglSql::DateRangeSql(pz()));
    const MemTable plain = m_zt->read(QStringLiteral("select max(ywrq), min(ywrq) from shdzbst where yx = 1"));
    QCOMPARE(range.value(0, range.indexOf(QStringLiteral("MAXVAR"))).toDate(), plain.value(0, 0).toDate());
    QCOMPARE(range.value(0, range.indexOf(QStringLiteral("MINVAR"))).toDate(), plain.value(0, 1).toDate());
    QVERIFY(plain.value(0, 0).toDate().isValid());
    // the same beside a count, in one statement: the kept counts' and a search's
    const QString search = DjglSql::CountSql(pz(), QStringLiteral("yx = 1"));
    for (const QString &count : {DjglSql::KeptCountSql(pz(), DjglSql::TMianBan()), search}) {
        const MemTable both = m_zt->read(DjglSql::CountAndDateRangeSql(pz(), count));
        QCOMPARE(both.rowCount(), 1);
        QCOMPARE(both.value(0, 0).toLongLong(), m_zt->read(count).value(0, 0).toLongLong());
        QCOMPARE(both.value(0, 1).toDate(), plain.value(0, 0).toDate());
        QCOMPARE(both.value(0, 2).toDate(), plain.value(0, 1).toDate());
    }
    QVERIFY(m_zt->read(search).value(0, 0).toLongLong() > 0);
}

void tst_DanJuGuanLiSql::numbersSplitOnRunsOfBlanks()
{
    QCOMPARE(DjglSql::BianHaoList(QStringLiteral(" A001  A002\tA003 ")),
             (QStringList{QStringLiteral("A001"), QStringLiteral("A002"), QStringLiteral("A003")}));
    DjglSql::TJieZang j;
    j.AnBianHao = true;
    j.BianHao = QStringLiteral("   ");
    QVERIFY(DjglSql::JieZangSql(pz(), j).isEmpty());
    j.BianHao = QStringLiteral("A001  A'2");
    QVERIFY(DjglSql::JieZangSql(pz(), j).contains(
        QStringLiteral("update shdzb set yjje = djje - yhje where djbh in('A001','A''2') and yx = 1 "
                       "and yjje < djje - yhje;")));
}

QTEST_MAIN(tst_DanJuGuanLiSql)
#include "tst_DanJuGuanLiSql.moc"

// Index statistics on an account set grown from the template, the plans of the hot
// statements on it, and the upkeep thread's fold in slices. The books: 1 000
// products, 20 customers and 6 000 notes of four lines over two years, every note
// selling the product P0000 first (6 000 lines of one product), made by the engine
// in one execute block.
#include "FbConnection.h"
#include "FbPlan.h"
#include "HouTaiWeiHu.h"
#include "SonHuoDanSql.h"
#include "SuoYinTongJi.h"
#include "TestZangTao.h"
#include "TonJiHeBing.h"
#include "TonJiPeiZhi.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

constexpr int kNotes = 6000;

// Notes from..from+count-1 of four lines each (line 1: the hot product P0000).
QString notesBlock(int from, int count)
{
    return QStringLiteral("execute block as declare i integer = %1; declare j integer; declare k varchar(32); begin "
                          "while (i < %2) do begin "
                          "  k = 'L' || lpad(:i, 8, '0'); "
                          "  insert into shdzb (lsh, djbh, wldw, ywrq, yx, djje) values (:k, 'N' || lpad(:i, 8, '0'), "
                          "    'C' || lpad(mod(:i, 20), 2, '0'), dateadd(:i / 8 day to date '2023-01-01'), 1, 0); "
                          "  j = 1; "
                          "  while (j <= 4) do begin "
                          "    insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values (:k, :j, "
                          "      'P' || lpad(iif(:j = 1, 0, mod(:i * 7 + :j * 131, 1000)), 4, '0'), 'M', "
                          "      1 + mod(:i, 97), 1, 1 + mod(:i, 97)); "
                          "    j = j + 1; "
                          "  end "
                          "  i = i + 1; "
                          "end end")
        .arg(from)
        .arg(from + count);
}

QString productsBlock(int from, int count)
{
    return QStringLiteral("execute block as declare i integer = %1; begin while (i < %2) do begin "
                          "insert into spzl (id, spmc, xhgg, dw, dj) values ('p' || :i, 'P' || lpad(:i, 4, '0'), "
                          "'M', '个', 1); i = i + 1; end end")
        .arg(from)
        .arg(from + count);
}

// The line statement under the product conditions a user sets most: the totals row
// from the model's or the category's month totals, or from the lines of one product
// name; the notes of one product name found through its lines.
void statementPlans()
{
    const TDuiZangPeiZhi &row = DuiZangPeiZhi("TFrmSonHuoMinXiTonJi");
    TTonJiTiaoJian c;
    c.qiRi = QDate(2023, 1, 1);
    c.zhiRi = QDate(2024, 6, 30);
    SheZhiYinCang(c, unsigned(row.hiddenPanel));
    c.sangPin.on = true;
    TTonJiTiaoJian model = c;
    model.sangPin.xinHaoOn = true;
    model.sangPin.xinHao = QStringLiteral("M");
    QTest::newRow("statement totals: a model")
        << DuiZangHeJiSql(row, model) << QStringLiteral("PLAN (T SHDTJXHST T INDEX (IX_SHDTJXH_XH))");
    TTonJiTiaoJian category = c;
    category.sangPin.byProduct = false;
    category.sangPin.categoryCode = QStringLiteral("S1");
    QTest::newRow("statement totals: a product category")
        << DuiZangHeJiSql(row, category) << QStringLiteral("PLAN (T SHDTJLBST T INDEX (IX_SHDTJLB_LB))");
    TTonJiTiaoJian name = c;
    name.sangPin.pinMinOn = true;
    name.sangPin.pinMin = QStringLiteral("P0001");
    name.wangLai.on = true;
    name.wangLai.name = QStringLiteral("C03");
    QTest::newRow("statement totals: a product name of a customer")
        << DuiZangHeJiSql(row, name)
        << QStringLiteral("PLAN JOIN (SHDMXST C INDEX (IX_SHDCB_SPMC_XHGG), SHDMXST Z INDEX (PK_SHDZB))");
    QTest::newRow("statement batch: the notes of a product name")
        << DuiZangJianSql(row, DuiZangPiCi::RiQi, name, QDate(2023, 3, 1), QStringLiteral("L00000100"), 300)
        << QStringLiteral("PLAN SORT (JOIN (SHDMXST C INDEX (IX_SHDCB_SPMC_XHGG), SHDMXST Z INDEX (PK_SHDZB)))");
}
}   // namespace

class tst_SuoYinTongJi : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstall> m_install;
    TestZangTao m_zt;
    bool m_measured = false;

    QSqlDatabase db() const { return Dm1->SqlCon1(); }
    bool exec(const QString &sql, QString *error)
    {
        QSqlQuery q(db());
        if (q.exec(sql))
            return true;
        *error = sqlErrorText(q.lastError());
        return false;
    }
    qint64 value(const QString &sql)
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    }
    double selectivity(const char *index)
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("select rdb$statistics from rdb$indices where rdb$index_name = '%1'")
                        .arg(QLatin1String(index)))
            || !q.next())
            return -1;
        return q.value(0).toDouble();
    }

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
        QString why;
        QVERIFY2(m_zt.open(*m_install, QStringLiteral("grown"), &why), qPrintable(why));
        // the books straight through the session's connection: no save asks the upkeep
        // thread for anything, so the measurements below are this test's own
        QString error;
        QVERIFY2(exec(productsBlock(0, 1000), &error), qPrintable(error));
        QVERIFY2(exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 20) do begin "
                                     "insert into wldwzl (id, dwmc) values ('c' || :i, 'C' || lpad(:i, 2, '0')); "
                                     "i = i + 1; end end"),
                      &error),
                 qPrintable(error));
        QVERIFY2(exec(notesBlock(0, kNotes), &error), qPrintable(error));
        // most product totals folded, as in a set that has run a while
        QVERIFY2(exec(QStringLiteral("execute procedure shdtjsp_hb"), &error), qPrintable(error));
        QVERIFY2(exec(notesBlock(kNotes, 100), &error), qPrintable(error));
    }

    void stalenessRule_data()
    {
        QTest::addColumn<qint64>("then");   // -1: never measured
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("unmeasured");   // an index of selectivity 0
        QTest::addColumn<bool>("stale");
        QTest::newRow("never measured, empty") << qint64(-1) << qint64(0) << false << false;
        QTest::newRow("never measured, one row") << qint64(-1) << qint64(1) << false << true;
        QTest::newRow("template to a handful") << qint64(0) << qint64(99) << false << false;
        QTest::newRow("template to a hundred") << qint64(0) << qint64(100) << false << true;
        QTest::newRow("a fifth more") << qint64(10000) << qint64(12000) << false << true;
        QTest::newRow("a little more") << qint64(10000) << qint64(11999) << false << false;
        QTest::newRow("a fifth fewer") << qint64(10000) << qint64(8000) << false << true;
        QTest::newRow("emptied") << qint64(5000) << qint64(0) << false << true;
        QTest::newRow("filled after its index was made") << qint64(5000) << qint64(5000) << true << true;
        QTest::newRow("unmeasured but empty") << qint64(0) << qint64(0) << true << false;
    }
    void stalenessRule()
    {
        QFETCH(qint64, then);
        QFETCH(qint64, now);
        QFETCH(bool, unmeasured);
        QFETCH(bool, stale);
        QCOMPARE(SuoYinTongJi::GuoShi(then < 0 ? std::nullopt : std::optional<qint64>(then), now, unmeasured), stale);
    }

    // The first pass measures the grown tables, the next one only counts, and a table
    // that grows by a fifth is measured again alone.
    void passMeasuresWhatChanged()
    {
        QCOMPARE(selectivity("PK_SHDZB"), 0.0);   // as the template made it
        const SuoYinTongJi::BaoGao first = SuoYinTongJi::GengXin(db(), 60000);
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QVERIFY(first.complete);
        for (const char *table : {"SHDZB", "SHDCB", "SHDJG", "SHDTJSP", "SHDTJDJ", "SPZL", "WLDWZL"})
            QVERIFY2(first.measured.contains(QLatin1String(table)), table);
        // a unique key's selectivity is one over its rows
        // (kept in single precision)
        const auto near = [](double a, double b) { return std::abs(a - b) <= b * 1e-6; };
        QVERIFY(near(selectivity("PK_SHDZB"), 1.0 / value(QStringLiteral("select count(*) from shdzb"))));
        QVERIFY(near(selectivity("PK_SHDCB"), 1.0 / value(QStringLiteral("select count(*) from shdcb"))));
        QCOMPARE(value(QStringLiteral("select hs from sytj where bm = 'SHDCB'")), qint64(4 * (kNotes + 100)));

        const SuoYinTongJi::BaoGao second = SuoYinTongJi::GengXin(db(), 60000);
        QVERIFY(second.complete);
        QCOMPARE(second.tables, first.tables);
        QCOMPARE(second.measured, QStringList());

        QString error;
        QVERIFY2(exec(productsBlock(1000, 300), &error), qPrintable(error));
        const SuoYinTongJi::BaoGao third = SuoYinTongJi::GengXin(db(), 60000);
        QCOMPARE(third.measured, QStringList{QStringLiteral("SPZL")});
        QVERIFY(near(selectivity("PK_SPZL"), 1.0 / 1300));

        // out of time: stops before the next table, the rest waits
        const SuoYinTongJi::BaoGao none = SuoYinTongJi::GengXin(db(), -1);
        QVERIFY(!none.complete);
        QCOMPARE(none.tables, 0);
    }

    void plans_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");   // the statement's own plan (the last line)

        // the fold's lookup of a product's month total, as shdtjsp_hb_pian makes it
        QTest::newRow("fold: the total row of a change row")
            << QStringLiteral("update shdtjsp set hs = hs + 1 where ny = date '2023-03-01' and spmc = 'P0001' "
                              "and xhgg = 'M' and hb = 1")
            << QStringLiteral("PLAN (SHDTJSP INDEX (IX_SHDTJSP_NY))");
        // the other folds' lookups, as their procedures make them
        QTest::newRow("fold: the total row of a model's month")
            << QStringLiteral("update shdtjxh set hs = hs + 1 where xhgg = 'M' and ny = date '2023-03-01' and hb = 1")
            << QStringLiteral("PLAN (SHDTJXH INDEX (IX_SHDTJXH_XH))");
        QTest::newRow("fold: the total row of a customer's month")
            << QStringLiteral("update shdtjkh set ds = ds + 1 where ny = date '2023-03-01' and wldw is not distinct "
                              "from 'C03' and jsr is not distinct from 'H1' and ysh is not distinct from 1 "
                              "and yjq = 0 and hb = 1")
            << QStringLiteral("PLAN (SHDTJKH INDEX (IX_SHDTJKH_NY))");
        QTest::newRow("fold: the total row of a day's note count")
            << QStringLiteral("update shdzbjs set sl = sl + 1 where ny = 202303 and lr = '20230301' and hb = 1")
            << QStringLiteral("PLAN (SHDZBJS INDEX (IX_SHDZBJS_NY))");
        // management pages as the list builds them
        QTest::newRow("page: newest notes by number")
            << QStringLiteral("select * from (select shdzb.lsh as lsh, shdzb.djbh as djbh from shdzb "
                              "order by shdzb.djbh desc rows 1 to 50) order by djbh desc")
            << QStringLiteral("PLAN SORT (SHDZB ORDER IX_SHDZB_DJBH_DESC)");
        QTest::newRow("page: a month's notes by date")
            << QStringLiteral("select * from (select shdzb.lsh as lsh, shdzb.ywrq as ywrq from shdzb "
                              "where shdzb.ywrq >= date '2023-03-01' and shdzb.ywrq <= date '2023-03-31' "
                              "order by shdzb.ywrq desc, shdzb.lsh desc rows 1 to 50) order by ywrq desc, lsh desc")
            << QStringLiteral("PLAN SORT (SHDZB ORDER IX_SHDZB_YWRQ_LSH_DESC)");
        QTest::newRow("page: a customer's notes by number")
            << QStringLiteral("select * from (select shdzb.lsh as lsh, shdzb.djbh as djbh from shdzb "
                              "where shdzb.wldw = 'C03' order by shdzb.djbh desc rows 1 to 50) order by djbh desc")
            << QStringLiteral("PLAN SORT (SHDZB ORDER IX_SHDZB_DJBH_DESC INDEX (FK_SHDZB_WLDW_WLDWZL))");
        QTest::newRow("page: one note's lines")
            << QStringLiteral("select * from shdcb where lsh = 'L00000007' order by xh")
            << QStringLiteral("PLAN (SHDCB ORDER PK_SHDCB)");
        // the automatic price
        QTest::newRow("last price") << ShdSql::LastPriceSql(QStringLiteral("P0000"), QStringLiteral("M"))
                                    << QStringLiteral("PLAN (SHDJG ORDER IX_SHDJG_SP)");
        QTest::newRow("last price to a customer")
            << ShdSql::LastPriceSql(QStringLiteral("P0000"), QStringLiteral("M"), QStringLiteral("C03"))
            << QStringLiteral("PLAN (SHDJG ORDER IX_SHDJG_SP_WLDW)");
        // the reference price: the newest date through the index, then that day's lines
        QTest::newRow("reference price") << ShdSql::CanKaoJiaSql(QStringLiteral("P0000"), QStringLiteral("M"))
                                         << QStringLiteral("PLAN SORT (JOIN (J INDEX (IX_SHDJG_SP), Z INDEX (PK_SHDZB)))");
        // the detail statistics from each note's totals, and the product view over whole
        // months and the days around them
        const QMap<QByteArray, QString> detail{
            {"TFrmXiaoSouMinXiTonJiAnYue", QStringLiteral("PLAN SORT (SORT (D SHDMXHZ T ORDER IX_SHDTJDJ_YWRQ))")},
            {"TFrmXiaoSouMinXiTonJiAnNian", QStringLiteral("PLAN SORT (SORT (D SHDMXHZ T ORDER IX_SHDTJDJ_YWRQ))")},
            {"TFrmXiaoSouMinxiTonJiAnKeHu", QStringLiteral("PLAN SORT (SHDMXHZ T INDEX (IX_SHDTJDJ_YWRQ))")},
            {"TFrmXiaoSouMinxiTonJiAnJinSouRen", QStringLiteral("PLAN SORT (SHDMXHZ T INDEX (IX_SHDTJDJ_YWRQ))")}};
        // by customer, handler, month and year from the month totals and the days around
        // them; without a whole month from each note's totals or from the notes
        // (by month and year the month totals and the days are walked in date order)
        const QMap<QByteArray, QString> monthsAndDays{
            {"TFrmXiaoSouMinXiTonJiAnYue",
             QStringLiteral("PLAN SORT (SORT (T SHDTJKHST T ORDER IX_SHDTJKH_NY, T SHDMXHZ T ORDER IX_SHDTJDJ_YWRQ, "
                            "T SHDMXHZ T ORDER IX_SHDTJDJ_YWRQ))")},
            {"TFrmXiaoSouZenTiTonJiAnYue",
             QStringLiteral("PLAN SORT (SORT (T SHDTJKHST T ORDER IX_SHDTJKH_NY, T SHDZBST Z ORDER IX_SHDZB_YWRQ, "
                            "T SHDZBST Z ORDER IX_SHDZB_YWRQ))")},
            {"TFrmXiaoSouMinxiTonJiAnKeHu",
             QStringLiteral("PLAN SORT (SORT (T SHDTJKHST T INDEX (IX_SHDTJKH_NY)), "
                            "SORT (T SHDMXHZ T INDEX (IX_SHDTJDJ_YWRQ)), SORT (T SHDMXHZ T INDEX (IX_SHDTJDJ_YWRQ)))")},
            {"TFrmXiaoSouZenTiTonJiAnKeHu",
             QStringLiteral("PLAN SORT (SORT (T SHDTJKHST T INDEX (IX_SHDTJKH_NY)), "
                            "SORT (T SHDZBST Z INDEX (IX_SHDZB_YWRQ)), SORT (T SHDZBST Z INDEX (IX_SHDZB_YWRQ)))")},
            // by handler from the totals per month and handler
            {"TFrmXiaoSouMinxiTonJiAnJinSouRen",
             QStringLiteral("PLAN SORT (SORT (T SHDTJJSST T INDEX (IX_SHDTJJS_NY)), "
                            "SORT (T SHDMXHZ T INDEX (IX_SHDTJDJ_YWRQ)), SORT (T SHDMXHZ T INDEX (IX_SHDTJDJ_YWRQ)))")},
            {"TFrmXiaoSouZenTiTonJiAnJinSouRen",
             QStringLiteral("PLAN SORT (SORT (T SHDTJJSST T INDEX (IX_SHDTJJS_NY)), "
                            "SORT (T SHDZBST Z INDEX (IX_SHDZB_YWRQ)), SORT (T SHDZBST Z INDEX (IX_SHDZB_YWRQ)))")}};
        // by day, month and year from the day totals, walked in date order
        const QMap<QByteArray, QString> days{
            {"TFrmXiaoSouMinXiTonJiAnRi", QStringLiteral("PLAN (SHDTJRQST T ORDER IX_SHDTJRQ_RQ)")},
            {"TFrmXiaoSouMinXiTonJiAnYue", QStringLiteral("PLAN SORT (SORT (SHDTJRQST T INDEX (IX_SHDTJRQ_RQ)))")},
            {"TFrmXiaoSouMinXiTonJiAnNian", QStringLiteral("PLAN SORT (SORT (SHDTJRQST T INDEX (IX_SHDTJRQ_RQ)))")},
            {"TFrmXiaoSouZenTiTonJiAnRi", QStringLiteral("PLAN (SHDTJRQST T ORDER IX_SHDTJRQ_RQ)")},
            {"TFrmXiaoSouZenTiTonJiAnYue", QStringLiteral("PLAN SORT (SORT (SHDTJRQST T INDEX (IX_SHDTJRQ_RQ)))")},
            {"TFrmXiaoSouZenTiTonJiAnNian", QStringLiteral("PLAN SORT (SORT (SHDTJRQST T INDEX (IX_SHDTJRQ_RQ)))")}};
        statementPlans();
        for (const TXiaoSouPeiZhi &row : XiaoSouBiao()) {
            TTonJiTiaoJian c;
            c.qiRi = QDate(2023, 2, 10);
            c.zhiRi = QDate(2024, 6, 20);
            SheZhiYinCang(c, YinCangMianBan(row));
            if (LaiYuanOf(row, c) == XiaoSouLaiYuan::RiHeJi)
                QTest::addRow("day totals %s", row.className)
                    << XiaoSouSql(row, c) << days.value(row.className, QStringLiteral("(no plan named)"));
            TTonJiTiaoJian noMonth = c;
            noMonth.zhiRi = QDate(2023, 3, 20);
            if (LaiYuanOf(row, noMonth) == XiaoSouLaiYuan::DanJuHeJi)
                QTest::addRow("detail view %s", row.className)
                    << XiaoSouSql(row, noMonth) << detail.value(row.className, QStringLiteral("(no plan named)"));
            if (LaiYuanOf(row, c) == XiaoSouLaiYuan::KeHuYue) {
                // the same plan by month and by year
                const bool byDate = row.riQi != TonJi::RiQiLei::Ri;
                const bool detail = row.family == XiaoSouJiaZu::MinXi;
                const char *like = monthsAndDays.contains(row.className) ? row.className
                    : byDate ? (detail ? "TFrmXiaoSouMinXiTonJiAnYue" : "TFrmXiaoSouZenTiTonJiAnYue")
                             : (detail ? "TFrmXiaoSouMinxiTonJiAnKeHu" : "TFrmXiaoSouZenTiTonJiAnKeHu");
                QTest::addRow("month totals %s", row.className) << XiaoSouSql(row, c) << monthsAndDays.value(like);
                if (XiaoSouFenPi(row, c)) {
                    QTest::addRow("customer batch's end %s", row.className)
                        << XiaoSouPiCiJieSql(row, c, {QStringLiteral("C05"), QString(), true}, 300)
                        << QStringLiteral("PLAN (SHDTJKHST T ORDER IX_SHDTJKH_WLDW INDEX (IX_SHDTJKH_NY))");
                    QTest::addRow("customer batch %s", row.className)
                        << XiaoSouPiCiSql(row, c, {QStringLiteral("C05"), QString(), true},
                                          {QStringLiteral("C09"), QString(), true})
                        << QStringLiteral("PLAN SORT (T SHDTJKHST T ORDER IX_SHDTJKH_WLDW INDEX (IX_SHDTJKH_WLDW), "
                                          "SORT (T %1 INDEX (%2)), SORT (T %1 INDEX (%2)))")
                               .arg(detail ? QStringLiteral("SHDMXHZ T") : QStringLiteral("SHDZBST Z"),
                                    detail ? QStringLiteral("IX_SHDTJDJ_YWRQ") : QStringLiteral("IX_SHDZB_YWRQ"));
                }
            }
            if (LaiYuanOf(row, c) == XiaoSouLaiYuan::SangPinYue) {
                // in batches: where a batch ends by the name index, stopping there, and
                // a batch's products by the same index
                QTest::addRow("product batch's end")
                    << XiaoSouPiCiJieSql(row, c, {QStringLiteral("P0100"), QStringLiteral("M"), true}, 300)
                    << QStringLiteral("PLAN (SHDTJSPST T ORDER IX_SHDTJSP_SP INDEX (IX_SHDTJSP_NY))");
                QTest::addRow("product batch")
                    << XiaoSouPiCiSql(row, c, {QStringLiteral("P0100"), QStringLiteral("M"), true},
                                      {QStringLiteral("P0400"), QStringLiteral("M"), true})
                    << QStringLiteral("PLAN SORT (T SHDTJSPST T ORDER IX_SHDTJSP_SP INDEX (IX_SHDTJSP_SP), "
                                      "SORT (JOIN (T SHDMXTJ Z INDEX (IX_SHDZB_YWRQ), "
                                      "T SHDMXTJ C INDEX (FK_SHDCB_SHDZB))), "
                                      "SORT (JOIN (T SHDMXTJ Z INDEX (IX_SHDZB_YWRQ), "
                                      "T SHDMXTJ C INDEX (FK_SHDCB_SHDZB))))");
                QTest::addRow("product view %s", row.className)
                    << XiaoSouSql(row, c)
                    << QStringLiteral("PLAN SORT (SORT (T SHDTJSPST T INDEX (IX_SHDTJSP_NY)), "
                                      "SORT (JOIN (T SHDMXTJ Z INDEX (IX_SHDZB_YWRQ), "
                                      "T SHDMXTJ C INDEX (FK_SHDCB_SHDZB))), "
                                      "SORT (JOIN (T SHDMXTJ Z INDEX (IX_SHDZB_YWRQ), "
                                      "T SHDMXTJ C INDEX (FK_SHDCB_SHDZB))))");
            }
        }
    }
    void plans()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // measured here too, in case this slot runs alone
        if (!m_measured) {
            const SuoYinTongJi::BaoGao pass = SuoYinTongJi::GengXin(db(), 60000);
            QVERIFY2(pass.error.isEmpty(), qPrintable(pass.error));
            m_measured = true;
        }
        QString error;
        const QString plan = StatementPlan(db(), sql, &error);
        QVERIFY2(!plan.isEmpty(), qPrintable(error));
        const QString own = plan.split(u'\n', Qt::SkipEmptyParts).last().trimmed();
        QCOMPARE(own, expected);
    }

    // A slice folds what it is given and no more, and stops at its time; a statistics
    // read folds one slice at most; the totals are the lines' whatever the fold has done.
    void foldSlices()
    {
        QString error;
        QVERIFY2(exec(notesBlock(kNotes + 100, 700), &error), qPrintable(error));
        const QString pending = QStringLiteral("select count(*) from shdtjsp where hb = 0");
        const qint64 before = value(pending);
        QVERIFY(before > TDm1::ReadFoldRows + 500);
        checkTotals();

        bool more = false;
        QCOMPARE(TonJiHeBing::YiPian(db(), 50, 0, &error, &more), 50);
        QVERIFY(more);
        QCOMPARE(value(pending), before - 50);
        checkTotals();
        // a slice of a millisecond stops long before two thousand rows
        const qint64 beforeQuick = value(pending);
        const int quick = TonJiHeBing::YiPian(db(), 100000, 1, &error, &more);
        QVERIFY2(quick >= 1 && quick < beforeQuick, qPrintable(QString::number(quick)));
        QVERIFY(more);
        QCOMPARE(value(pending), beforeQuick - quick);
        // the slice a statistics read folds
        const int read = TonJiHeBing::YiPian(db(), TDm1::ReadFoldRows, TDm1::ReadFoldMs, &error, &more);
        QVERIFY(read >= 1 && read <= TDm1::ReadFoldRows);
        QCOMPARE(value(pending), beforeQuick - quick - read);
        checkTotals();
        // the read itself, which wakes the upkeep thread for the rest
        QVERIFY(Dm1->dmHeBingTonJi());
        QTRY_VERIFY_WITH_TIMEOUT(!Dm1->weiHu()->stand().busy, 120000);
        QCOMPARE(value(pending), 0);
        QCOMPARE(TonJiHeBing::YiPian(db(), 10, 0, &error, &more), 0);
        checkTotals();
    }

    // A read of the kept totals sees one state while slices commit under it on another
    // connection: a read committed scan met a total row before a slice's commit and
    // the change row folded into it after (or the other way round), missing it or
    // counting it twice; the read waits for no slice either.
    void readsSeeOneStateWhileSlicesCommit()
    {
        QString error;
        QVERIFY2(exec(notesBlock(kNotes + 2000, 1500), &error), qPrintable(error));
        const QString sums = QStringLiteral("select sum(hs), sum(sl), sum(je) from shdtjspst");
        const MemTable base = m_zt.read(QStringLiteral("select count(*), sum(c.sl), sum(c.je) from shdcb c "
                                                       "join shdzb z on z.lsh = c.lsh where z.yx = 1"));
        QCOMPARE(base.rowCount(), 1);
        std::atomic<bool> reading{true};
        std::atomic<int> slices{0};
        QString foldError;
        const QString path = db().databaseName();
        std::thread folder([&] {
            FbConnection con;
            if (!con.open(path)) {
                foldError = con.errorText();
                return;
            }
            bool more = true;
            while (reading && more) {
                if (TonJiHeBing::YiPian(con.database(), 20, 0, &foldError, &more) < 0)
                    return;
                ++slices;
            }
        });
        const auto number = [](const QVariant &v) {
            return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toDouble() : v.toDouble();
        };
        QStringList differ;
        {
            // the upkeep's own slice lock held meanwhile: a read must not need it
            std::unique_lock upkeep(Dm1->weiHu()->sliceLock());
            for (int i = 0; i < 40 && slices < 200 && differ.isEmpty(); ++i) {
                const MemTable got = m_zt.read(sums);
                for (int f = 0; f < 3; ++f)
                    if (got.rowCount() != 1 || number(got.value(0, f)) != number(base.value(0, f)))
                        differ << QStringLiteral("read %1, sum %2: %3").arg(i).arg(f).arg(got.value(0, f).toString());
            }
        }
        reading = false;
        folder.join();
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
        QVERIFY2(foldError.isEmpty(), qPrintable(foldError));
        QVERIFY(slices > 0);
        // the rest at once, for the tests after this one
        for (bool more = true; more;)
            QVERIFY2(TonJiHeBing::YiPian(db(), 0, 0, &error, &more) >= 0, qPrintable(error));
    }

    // The slices' size follows their pace: on a disk whose commit costs perRowMs for
    // each folded row (the pages it writes) besides fixedMs, slices settle where they
    // fill the target without passing it, within one row and the largest slice.
    void sliceSize_data()
    {
        QTest::addColumn<double>("perRowMs");
        QTest::addColumn<double>("fixedMs");
        QTest::newRow("a quick disk: the largest slices") << 0.001 << 2.0;
        QTest::newRow("a few milliseconds a page") << 3.0 << 4.0;
        QTest::newRow("slower than the target a row") << 40.0 << 5.0;
    }
    void sliceSize()
    {
        QFETCH(double, perRowMs);
        QFETCH(double, fixedMs);
        using TonJiHeBing::PianChiCun;
        PianChiCun size;
        const auto wallOf = [&](int rows) { return qint64(fixedMs + perRowMs * rows); };
        for (int i = 0; i < 40; ++i) {
            const int rows = size.rows();
            QVERIFY(rows >= 1 && rows <= TonJiHeBing::SliceRows);
            size.record(rows, wallOf(rows), true);
        }
        const int settled = size.rows();
        if (wallOf(1) > PianChiCun::TargetMs) {
            QCOMPARE(settled, 1);
        } else if (wallOf(TonJiHeBing::SliceRows) <= PianChiCun::TargetMs) {
            QCOMPARE(settled, TonJiHeBing::SliceRows);
        } else {
            QVERIFY2(wallOf(settled) <= PianChiCun::TargetMs + perRowMs, qPrintable(QString::number(settled)));
            QVERIFY2(wallOf(settled * 2) > PianChiCun::TargetMs, qPrintable(QString::number(settled)));
        }
        // a slice that ran out of rows early says nothing of the pace; a failed one neither
        size.record(1, wallOf(1), false);
        size.record(-1, 10000, true);
        QCOMPARE(size.rows(), settled);
        // one slow slice (a flush behind another program's writes) cuts the next to a quarter
        if (settled >= 4) {
            size.record(settled, 100000, true);
            QCOMPARE(size.rows(), settled / 4);
            // and one quick slice after it grows the next by half at most
            const int cut = size.rows();
            size.record(cut, 0, true);
            QCOMPARE(size.rows(), qMin(TonJiHeBing::SliceRows, cut + cut / 2 + 1));
        }
    }

    // After saves the session's upkeep thread folds every change row in slices while
    // this thread goes on, and looks at the index statistics when asked.
    void upkeepFoldsAfterSaves()
    {
        THouTaiWeiHu *upkeep = Dm1->weiHu();
        QVERIFY(upkeep);
        QString reStr;
        TCommandInfo none;
        QVERIFY2(Dm1->dmExcSql({notesBlock(kNotes + 800, 500)}, {}, reStr, none, Qx::WuXu), qPrintable(reStr));
        const qint64 slicesBefore = upkeep->stand().slices;
        QTRY_VERIFY_WITH_TIMEOUT(!upkeep->stand().busy, 120000);
        QCOMPARE(value(QStringLiteral("select count(*) from shdtjsp where hb = 0")), 0);
        const THouTaiWeiHu::Stand s = upkeep->stand();
        QVERIFY(s.slices > slicesBefore);
        QVERIFY(s.rowsFolded >= 2000);
        QVERIFY2(s.lastError.isEmpty(), qPrintable(s.lastError));
        checkTotals();

        const qint64 passes = s.statisticsPasses;
        upkeep->QingQiuTongJi();
        QTRY_VERIFY_WITH_TIMEOUT(upkeep->stand().statisticsPasses > passes, 30000);
    }

private:
    // Product totals per month from the kept rows, folded or not, against the lines.
    void checkTotals()
    {
        const auto rows = [this](const QString &sql) {
            QStringList out;
            QSqlQuery q(db());
            if (!q.exec(sql))
                return QStringList{sqlErrorText(q.lastError())};
            while (q.next())
                out << QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString());
            return out;
        };
        QCOMPARE(rows(QStringLiteral("select ywrq, spmc, sum(hs), sum(sl), sum(je) from shdtjspst "
                                     "group by 1, 2 having sum(hs) <> 0 order by 1, 2")),
                 rows(QStringLiteral("select dateadd(1 - extract(day from z.ywrq) day to z.ywrq), c.spmc, count(*), "
                                     "sum(c.sl), sum(c.je) from shdcb c join shdzb z on z.lsh = c.lsh "
                                     "where z.yx = 1 group by 1, 2 order by 1, 2")));
    }
};

QTEST_GUILESS_MAIN(tst_SuoYinTongJi)
#include "tst_SuoYinTongJi.moc"

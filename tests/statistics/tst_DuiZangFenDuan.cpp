// A whole statement read in parts of notes, as printing and export read it: every
// order a statement is read in batches, with and without conditions, in parts of one
// note, a few and more than there are, gives exactly the rows of the one ordered
// statement; a day with many notes is never split. A stopped take and a failed read
// end the reading and say so.
#include "DuiZangFenDuan.h"
#include "TonJiFixtures.h"

#include <QtTest>

class tst_DuiZangFenDuan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void equalsOneStatement_data();
    void equalsOneStatement();
    void stopsAndFails();

private:
    TestInstall m_install;
    TonJiZhangTao m_zt;
};

void tst_DuiZangFenDuan::initTestCase()
{
    QVERIFY2(m_install.isValid(), qPrintable(m_install.errorText()));
    QString why;
    QVERIFY2(m_zt.open(m_install, QStringLiteral("fd"), &why), qPrintable(why));
    QVERIFY2(m_zt.fillSample(&why), qPrintable(why));
    // two busy days in a row: notes whose keys sort before and after the sample's
    // note of the first, lines saved out of their order
    QStringList s;
    for (int i = 0; i < 7; ++i) {
        const QString lsh = (i % 2 ? QStringLiteral("A%1") : QStringLiteral("Y%1")).arg(i);
        s << QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yx) values ('%1', 'B-%2', "
                            "'华东五金', '张三', '%3', 0, 1)")
                 .arg(lsh)
                 .arg(i)
                 .arg(i < 4 ? QStringLiteral("2010-02-07") : QStringLiteral("2010-02-08"));
        for (int xh : {3, 1, 2})
            s << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('%1', %2, '螺丝', "
                                "'%3', 2, %2, %4)")
                     .arg(lsh)
                     .arg(xh)
                     .arg(xh == 2 ? QStringLiteral("M4") : QStringLiteral("M3"))
                     .arg(2 * xh);
    }
    QVERIFY2(m_zt.write(s, &why), qPrintable(why));
}

void tst_DuiZangFenDuan::equalsOneStatement_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("sort");   // the column set's single sort, empty: its own order
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("notes");
    const QString lines = QStringLiteral("TFrmSonHuoMinXiTonJi"), notes = QStringLiteral("TFrmSonHuoDanJuTonJi");
    QTest::newRow("lines by date, one note a part") << lines << QString() << QString() << QString() << 1;
    QTest::newRow("lines by date, three") << lines << QString() << QString() << QString() << 3;
    QTest::newRow("lines by date, more than all") << lines << QString() << QString() << QString() << 1000;
    QTest::newRow("lines by key down") << lines << QStringLiteral("desc") << QString() << QString() << 4;
    QTest::newRow("lines by key up") << lines << QStringLiteral("asc") << QString() << QString() << 5;
    QTest::newRow("lines of a customer") << lines << QString() << QStringLiteral("华东五金") << QString() << 2;
    QTest::newRow("lines of a model") << lines << QString() << QString() << QStringLiteral("M4") << 2;
    QTest::newRow("lines of a model by key")
        << lines << QStringLiteral("desc") << QString() << QStringLiteral("M4") << 3;
    QTest::newRow("notes by date") << notes << QString() << QString() << QString() << 4;
    QTest::newRow("notes by key down, one") << notes << QStringLiteral("desc") << QString() << QString() << 1;
    QTest::newRow("notes of a customer") << notes << QString() << QStringLiteral("华东五金") << QString() << 3;
}

void tst_DuiZangFenDuan::equalsOneStatement()
{
    QFETCH(QString, statement);
    QFETCH(QString, sort);
    QFETCH(QString, customer);
    QFETCH(QString, model);
    QFETCH(int, notes);
    const TDuiZangPeiZhi &row = DuiZangPeiZhi(qPrintable(statement));
    TCols_kv cols;
    row.zbzdSet(cols);
    if (!sort.isEmpty())
        cols.SetSingleSort(QStringLiteral("LSH"), sort);
    const DuiZangPiCi order = DuiZangPiCiOf(cols);
    QVERIFY(order != DuiZangPiCi::Wu);
    TTonJiTiaoJian c;
    c.qiRi = QDate(2010, 1, 1);
    c.zhiRi = QDate(2013, 12, 31);
    SheZhiYinCang(c, unsigned(row.hiddenPanel));
    c.wangLai.on = !customer.isEmpty();
    c.wangLai.name = customer;
    c.sangPin.on = c.sangPin.xinHaoOn = !model.isEmpty();
    c.sangPin.xinHao = model;
    const bool isLines = row.whereStart == TonJi::WhereKaiTou::RiQiXian;
    // the one statement; by key the lines of a note by their number, as the batches read them
    const QString whole = DuiZangSql(row, cols, TonJi::SqlTiaoJian(c, row.whereStart))
        + (order != DuiZangPiCi::RiQi && isLines ? QStringLiteral(", xh asc") : QString());
    const MemTable expected = m_zt.read(whole);
    QVERIFY(expected.rowCount() > 3);

    MemTable got;
    int parts = 0;
    const TonJi::FenDuanJieGuo end = TonJi::DuiZangQuanBu(
        row, cols, order, c, notes,
        [&](const QString &sql, MemTable &result) {
            result = m_zt.read(sql);
            return result.columnCount() > 0;
        },
        [&](const MemTable &part) {
            ++parts;
            if (got.columnCount() == 0)
                got = part;
            else
                got.appendTable(part);
            return true;
        });
    QCOMPARE(end, TonJi::FenDuanJieGuo::Done);
    QCOMPARE(got.rowCount(), expected.rowCount());
    QCOMPARE(got.columnCount(), expected.columnCount());
    for (int r = 0; r < expected.rowCount(); ++r)
        for (int f = 0; f < expected.columnCount(); ++f)
            QVERIFY2(got.value(r, f) == expected.value(r, f),
                     qPrintable(QStringLiteral("row %1 field %2: %3 / %4")
                                    .arg(r)
                                    .arg(f)
                                    .arg(got.value(r, f).toString(), expected.value(r, f).toString())));
    if (notes == 1 && order == DuiZangPiCi::RiQi)
        QVERIFY(parts > 1);
    if (notes >= 1000)
        QCOMPARE(parts, 1);
}

void tst_DuiZangFenDuan::stopsAndFails()
{
    const TDuiZangPeiZhi &row = DuiZangPeiZhi("TFrmSonHuoMinXiTonJi");
    TCols_kv cols;
    row.zbzdSet(cols);
    TTonJiTiaoJian c;
    c.qiRi = QDate(2010, 1, 1);
    c.zhiRi = QDate(2013, 12, 31);
    SheZhiYinCang(c, unsigned(row.hiddenPanel));
    const auto read = [&](const QString &sql, MemTable &result) {
        result = m_zt.read(sql);
        return result.columnCount() > 0;
    };
    int taken = 0;
    QCOMPARE(
        TonJi::DuiZangQuanBu(row, cols, DuiZangPiCi::RiQi, c, 2, read, [&](const MemTable &) { return ++taken < 2; }),
        TonJi::FenDuanJieGuo::Stopped);
    QCOMPARE(taken, 2);
    int reads = 0;
    taken = 0;
    QCOMPARE(TonJi::DuiZangQuanBu(
                 row, cols, DuiZangPiCi::RiQi, c, 2,
                 [&](const QString &sql, MemTable &result) { return ++reads < 4 && read(sql, result); },
                 [&](const MemTable &) { return ++taken > 0; }),
             TonJi::FenDuanJieGuo::Failed);
    QCOMPARE(taken, 1);
    // a range without a note reads nothing and hands nothing on
    c.qiRi = QDate(2020, 1, 1);
    c.zhiRi = QDate(2020, 12, 31);
    taken = 0;
    QCOMPARE(TonJi::DuiZangQuanBu(row, cols, DuiZangPiCi::RiQi, c, 2, read, [&](const MemTable &) { return ++taken; }),
             TonJi::FenDuanJieGuo::Done);
    QCOMPARE(taken, 0);
}

QTEST_MAIN(tst_DuiZangFenDuan)
#include "tst_DuiZangFenDuan.moc"

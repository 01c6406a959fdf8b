// The delivery note's logic without a window: amounts with the configured decimals,
// the statements of a new and a changed note run through the data service on a real
// account set, the messages of a failed save, the product check's plan and the
// last price.
#include "DanJuGuanLiSql.h"
#include "DanJuXinXiSql.h"
#include "DefaultColInfos.h"
#include "EntryFixtures.h"
#include "JiSuanJinE.h"
#include "SonHuoDanSql.h"
#include "SqlQuote.h"

namespace {

// Picks seven column descriptions by database field name in the fixed order SPMC, XHGG, DW, DJ,
// SL, JE, BZ, so a cell index in the sample rows names its column: 3 is DJ, 4 is SL, 5 is JE and 6
// is BZ, which is what later tests rely on when they overwrite rows[2][4] or rows[0][3].
QList<TColInfo_kv> gridColumns()
{
    TCols_kv cb;
    SonHuoDanCbzdSet(cb);
    QList<TColInfo_kv> out;
    for (const char *f : {"SPMC", "XHGG", "DW", "DJ", "SL", "JE", "BZ"})
        out << cb.ColInfos.at(cb.IndexOfDbZdm(QLatin1String(f)));
    return out;
}

// Leaves djbh empty so a new save must generate the number, and dates the note 2024-03-05 to match
// the clock fixed in init. The amounts fit the sample lines: djje 15.5 is 10.00 + 5.50, and with
// yhje 1 the stored bdys is expected to be 14.5. The bz text mixes a single quote with the
// placeholder pattern, to prove both survive the generated SQL.
ShdSql::TShdZhuBiao sampleHeader()
{
    ShdSql::TShdZhuBiao z;
    z.wldw = QStringLiteral("华东五金有限公司");
    z.jsr = QStringLiteral("张三");
    z.ddh = QStringLiteral("PO-7");
    z.dfdz = QStringLiteral("城东仓库");
    z.cydw = QStringLiteral("顺风物流");
    z.cyr = QStringLiteral("李四");
    z.ydhm = QStringLiteral("YD001");
    z.bz = QStringLiteral("客户说 'A' 区 ||D|J|B|H||");
    z.yf = Currency(20);
    z.djje = *Currency::parse(u"15.5");
    z.yhje = Currency(1);
    z.yjje = Currency(0);
    z.ywrq = QDate(2024, 3, 5);
    z.wldwxx = true;
    z.wlxx = true;
    return z;
}

// Three rows with one cell per gridColumns entry; the middle row is all empty and must be skipped.
// Row one gives 1.25 × 8.00 = 10.00 and row three gives 0.55 × 10 = 5.50, so the lines add up to
// the header's djje of 15.50. spmcColumn 0 points at the SPMC cell, and "O'Neil" puts a quote into
// a line's text.
ShdSql::TShdMingXi sampleLines()
{
    ShdSql::TShdMingXi mx;
    mx.columns = gridColumns();
    mx.spmcColumn = 0;
    mx.rows = {{QStringLiteral("六角螺栓"), QStringLiteral("M8"), QStringLiteral("只"), QStringLiteral("1.25"),
                QStringLiteral("8.00"), QStringLiteral("10.00"), QStringLiteral("第一行")},
               {QString(), QString(), QString(), QString(), QString(), QString(), QString()},
               {QStringLiteral("平垫圈"), QStringLiteral("D8"), QStringLiteral("只"), QStringLiteral("0.55"),
                QStringLiteral("10"), QStringLiteral("5.50"), QStringLiteral("O'Neil")}};
    return mx;
}

}   // namespace

// Each test slot runs on a newly opened account set with a fixed clock, so generated note numbers
// and stored dates can be compared literally.
class tst_SonHuoDanSql : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineAmounts_data();
    void lineAmounts();
    void totals_data();
    void totals();

    void newNoteIsStoredAsBuilt();
    void editKeepsOtherLinesAndLogistics();
    void numbersIgnoreTheLocale();
    void saveFailures_data();
    void saveFailures();
    void productCheckPlan_data();
    void productCheckPlan();
    void missingProductOnTwoLinesIsCreatedOnce();
    void lastPriceOrder();
    void referencePriceOrder();

private:
    // Saves a new note the way the entry window's insert path would; returns the new serial key,
    // or an empty string when the save fails.
    QString saveNote(const ShdSql::TShdZhuBiao &z, const ShdSql::TShdMingXi &mx, QString *error = nullptr);

    // Built once in initTestCase and shared by every test; each account set is opened on it.
    std::unique_ptr<TestInstall> m_install;
    // Created in init before the account set is opened and destroyed after it in cleanup.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<EntryAccountSet> m_zt;
    // Counts the opened account sets, so each test opens a new name: sql1, sql2 and so on.
    int m_n = 0;
};

// Runs once before all tests; when the install is not valid, QVERIFY2 stops the whole run and
// reports its error text.
void tst_SonHuoDanSql::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

// Opens the account set under a new name for every slot, so no test sees notes saved by another.
// The clock is fixed at 2024-03-05 09:30, which is why the first generated number in each test is
// expected as No-2024030001.
void tst_SonHuoDanSql::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<EntryAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("sql%1").arg(++m_n), &why), qPrintable(why));
    setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); });
}

// Undoes everything init and the tests change: the clock hook is cleared, and the default locale
// goes back to C, because numbersIgnoreTheLocale switches it to German. The account set is then
// destroyed before the dialogs, the reverse of creation.
void tst_SonHuoDanSql::cleanup()
{
    setClock({});
    QLocale::setDefault(QLocale::c());
    m_zt.reset();
    m_dialogs.reset();
}

// In the first row the price 3.456 comes back as 3.46 and the amount as 6.92, which is 3.46 × 2.
// Computed from 3.456 the amount would be 6.912, or 6.91 after rounding, so the row expects the
// amount from the already rounded price. In the half-up row, 0.125 × 1 is shown as 0.13.
void tst_SonHuoDanSql::lineAmounts_data()
{
    QTest::addColumn<QString>("dj");
    QTest::addColumn<QString>("sl");
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("P");
    QTest::addColumn<int>("Q");
    QTest::addColumn<int>("A");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("2/2/2 rounds price first") << "3.456"
                                              << "2" << true << 2 << 2 << 2 << QStringList{"3.46", "2.00", "6.92"};
    QTest::newRow("4 decimals") << "3.456"
                                << "2" << true << 4 << 4 << 4 << QStringList{"3.4560", "2.0000", "6.9120"};
    QTest::newRow("amount rounds once, half up") << "0.125"
                                                 << "1" << true << 3 << 0 << 2 << QStringList{"0.125", "1", "0.13"};
    // 0.001 × 0.4999 = 0.0004999: rounded to 4 places first it would become 0.0005 and then 0.001
    QTest::newRow("exact product, no double rounding")
        << "0.001"
        << "0.4999" << true << 4 << 4 << 3 << QStringList{"0.0010", "0.4999", "0.000"};
    // Text that holds no number counts as 0, and surrounding spaces are trimmed: " 5 " reads as
    // 5.00.
    QTest::newRow("text is 0") << "abc"
                               << " 5 " << true << 2 << 2 << 2 << QStringList{"0.00", "5.00", "0.00"};
    QTest::newRow("negative quantity") << "2.5"
                                       << "-3" << true << 2 << 2 << 2 << QStringList{"2.50", "-3.00", "-7.50"};
    // With the product flag false all three texts are expected empty, even though price and
    // quantity are valid numbers.
    QTest::newRow("no product empties the line") << "3"
                                                 << "2" << false << 2 << 2 << 2 << QStringList{"", "", ""};
    // the money range ends at 9000亿: a product past it is marked, never wrapped
    QTest::newRow("product at the range")
        << "1000"
        << "900000000" << true << 2 << 2 << 2 << QStringList{"1000.00", "900000000.00", "900000000000.00"};
    // 100000000 × 100000000 = 10^16 lies far beyond 900000000000, so only the amount turns into
    // the marker; price and quantity are still shown formatted.
    QTest::newRow("product past the range")
        << "100000000"
        << "100000000" << true << 2 << 2 << 2 << QStringList{"100000000.00", "100000000.00", "超出范围"};
    // The leading space is trimmed, but the price is not reformatted, because it is already past
    // the range.
    QTest::newRow("price past the range stays as typed")
        << " 900000000000.01"
        << "1" << true << 2 << 2 << 2 << QStringList{"900000000000.01", "1.00", "超出范围"};
    // A quantity of twenty nines is returned exactly as typed, and the amount becomes the marker
    // rather than an overflowed number.
    QTest::newRow("quantity no Currency holds")
        << "1"
        << "99999999999999999999" << true << 2 << 2 << 2 << QStringList{"1.00", "99999999999999999999", "超出范围"};
}

// Compares all three texts as one list, so a failing row shows price, quantity and amount
// together.
void tst_SonHuoDanSql::lineAmounts()
{
    QFETCH(QString, dj);
    QFETCH(QString, sl);
    QFETCH(bool, named);
    QFETCH(int, P);
    QFETCH(int, Q);
    QFETCH(int, A);
    QFETCH(QStringList, expected);
    const JinE::HangJinE h = JinE::JiSuanHang(dj, sl, named, P, Q, A);
    QCOMPARE((QStringList{h.dj, h.sl, h.je}), expected);
}

// Worked case: 10.00 + 5.50 = 15.50, the empty amount adds nothing, and 15.50 − 1 = 14.50 is
// receivable. With four places, 0.0001 + 0.0002 + 1234567.8999 = 1234567.9002, less 0.0002 gives
// 1234567.9000 exactly.
void tst_SonHuoDanSql::totals_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<int>("A");
    QTest::addColumn<QString>("djje");
    QTest::addColumn<QString>("ys");
    QTest::newRow("two lines, discount 1") << QStringList{"10.00", "", "5.50"} << "1" << 2 << "15.50"
                                           << "14.50";
    QTest::newRow("4 decimals exact") << QStringList{"0.0001", "0.0002", "1234567.8999"} << "0.0002" << 4
                                      << "1234567.9002"
                                      << "1234567.9000";
    // A discount that is not a number subtracts nothing, so the receivable equals the total.
    QTest::newRow("discount not a number") << QStringList{"3.00"} << "x" << 2 << "3.00"
                                           << "3.00";
    QTest::newRow("no lines") << QStringList{} << "0" << 2 << "0.00"
                              << "0.00";
    // 450000000000.00 twice gives exactly 900000000000.00, still inside the range; one more cent
    // in the next row turns both totals into the marker.
    QTest::newRow("sum at the range") << QStringList{"450000000000.00", "450000000000.00"} << "0" << 2
                                      << "900000000000.00"
                                      << "900000000000.00";
    QTest::newRow("sum past the range") << QStringList{"450000000000.00", "450000000000.01"} << "0" << 2 << "超出范围"
                                        << "超出范围";
    // A line amount that already shows the marker makes the total the marker too, instead of being
    // read as 0.
    QTest::newRow("a line past the range") << QStringList{"超出范围", "1.00"} << "0" << 2 << "超出范围"
                                           << "超出范围";
    // The total itself is in range, but subtracting a negative discount gives 100000000000 +
    // 800000000000.01 = 900000000000.01, so only the receivable becomes the marker.
    QTest::newRow("receivable past the range")
        << QStringList{"100000000000"} << "-800000000000.01" << 2 << "100000000000.00"
        << "超出范围";
}

// QTEST compares each result text with the data column of the same name.
void tst_SonHuoDanSql::totals()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, discount);
    QFETCH(int, A);
    const JinE::HeJi h = JinE::JiSuanHeJi(amounts, discount, A);
    QTEST(h.djjeText, "djje");
    QTEST(h.ysText, "ys");
}

// Builds the insert statements with an empty serial key and a fixed user name, then passes them to
// the data service together with the new-row query built from the management config and the header
// columns. That query is what lets the queued add command carry the new header row. The service's
// message is copied out whether the save succeeds or fails.
QString tst_SonHuoDanSql::saveNote(const ShdSql::TShdZhuBiao &z, const ShdSql::TShdMingXi &mx, QString *error)
{
    TCols_kv zb;
    SonHuoDanZbzdSet(zb);
    const QStringList sqls = ShdSql::SetSaveSql(true, z, mx, QString(), QStringLiteral("默认员工"), 2);
    TCommandInfo cmd;
    cmd.MessageID = Cmd::JiLuTianJia;
    cmd.Par1 = QStringLiteral("Shdzbst");
    QString reStr, lsh;
    const bool ok = Dm1->dmDjbcA(sqls, {DjglSql::NewRowSql(SonHuoDanGuanLiPeiZhi(), zb)}, Qx::SonHuoDanTianJia, cmd,
                                 QStringLiteral("Shdzbst"), reStr, lsh);
    if (error)
        *error = reStr;
    return ok ? lsh : QString();
}

// Empties the command queue first, so that FirstCommand below returns the command queued by this
// save and not one from setting up the account set.
void tst_SonHuoDanSql::newNoteIsStoredAsBuilt()
{
    while (Dm1->commands().CmdCount() > 0)   // the fixture's own writes
        Dm1->commands().DelFirstCommand();
    QString error;
    const QString lsh = saveNote(sampleHeader(), sampleLines(), &error);
    QVERIFY2(!lsh.isEmpty(), qPrintable(error));
    const auto h = m_zt->rows(
        QStringLiteral("select djbh, wldw, jsr, ddh, dfdz, cydw, cyr, ydhm, yf, djje, yhje, bdys, "
                       "ywrq, lry, bz, wldwxx, wlxx, yx, ysh from shdzbst"));
    QCOMPARE(h.size(), 1);
    const QVariantList &r = h.first();
    QCOMPARE(r[0].toString(), QStringLiteral("No-2024030001"));   // rule "No-" + yyyymm + 4 digits
    QCOMPARE(r[1].toString(), QStringLiteral("华东五金有限公司"));
    QCOMPARE(r[2].toString(), QStringLiteral("张三"));
    QCOMPARE(r[3].toString(), QStringLiteral("PO-7"));
    QCOMPARE(r[4].toString(), QStringLiteral("城东仓库"));
    QCOMPARE(r[5].toString(), QStringLiteral("顺风物流"));
    QCOMPARE(r[6].toString(), QStringLiteral("李四"));
    QCOMPARE(r[7].toString(), QStringLiteral("YD001"));
    QCOMPARE(r[8].toDouble(), 20.0);
    QCOMPARE(r[9].toDouble(), 15.5);
    QCOMPARE(r[10].toDouble(), 1.0);
    // bdys is expected as djje 15.5 minus yhje 1.
    QCOMPARE(r[11].toDouble(), 14.5);
    QCOMPARE(r[12].toDate(), QDate(2024, 3, 5));
    QCOMPARE(r[13].toString(), QStringLiteral("默认员工"));
    // a user's text holding a quote and the placeholder is stored as typed
    QCOMPARE(r[14].toString(), QStringLiteral("客户说 'A' 区 ||D|J|B|H||"));
    // wldwxx and wlxx come from the sample header; yx and ysh are expected as 1 and 0, since
    // neither is set by the test.
    QCOMPARE((QVariantList{r[15].toInt(), r[16].toInt(), r[17].toInt(), r[18].toInt()}), (QVariantList{1, 1, 1, 0}));
    // the empty row between the two lines leaves no gap in xh
    const auto lines = m_zt->rows(QStringLiteral("select xh, spmc, xhgg, dj, sl, je, bz from shdcb order by xh"));
    // The all-empty middle row is dropped, so two lines remain and are numbered 1 and 2.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][0].toInt(), 1);
    QCOMPARE(lines[1][0].toInt(), 2);
    QCOMPARE(lines[1][1].toString(), QStringLiteral("平垫圈"));
    QCOMPARE(lines[1][3].toDouble(), 0.55);
    QCOMPARE(lines[1][4].toDouble(), 10.0);
    QCOMPARE(lines[1][6].toString(), QStringLiteral("O'Neil"));
    // the queued command carries the new header row
    TCommandInfo cmd;
    QVERIFY(Dm1->commands().FirstCommand(&cmd));
    QCOMPARE(cmd.MessageID, Cmd::JiLuTianJia);
    MemTable row;
    // The first element of the command's content is decoded as a table; it must hold exactly the
    // row whose lsh is the key the save returned.
    QVERIFY(DataPacket::fromVariant(cmd.NeiRon.toList().value(0), &row));
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, QStringLiteral("lsh")).toString(), lsh);
    // a second note on the same day takes the next number
    QVERIFY(!saveNote(sampleHeader(), sampleLines()).isEmpty());
    QCOMPARE(m_zt->scalar(QStringLiteral("select max(djbh) from shdzb"), true).toString(),
             QStringLiteral("No-2024030002"));
}

// The edit path deletes all lines of the note and writes them again. Cells not changed by the edit
// must therefore come back unchanged, and logistics fields must keep their values even when their
// group is switched off.
void tst_SonHuoDanSql::editKeepsOtherLinesAndLogistics()
{
    const QString lsh = saveNote(sampleHeader(), sampleLines());
    QVERIFY(!lsh.isEmpty());
    ShdSql::TShdZhuBiao z = sampleHeader();
    z.djbh = QStringLiteral("No-2024030001");
    z.wlxx = false;   // the group switched off: the fields still travel as loaded
    ShdSql::TShdMingXi mx = sampleLines();
    // Row 2's SL and JE cells: 12 × 0.55 = 6.60.
    mx.rows[2][4] = QStringLiteral("12");
    mx.rows[2][5] = QStringLiteral("6.60");
    const QStringList sqls = ShdSql::SetSaveSql(false, z, mx, lsh, QStringLiteral("默认员工"), 2);
    // One header update, one delete of all lines by lsh, and two statements left for the two named
    // rows. The empty middle row again adds none, as the two lines read back below show.
    QCOMPARE(sqls.size(), 4);
    QVERIFY(sqls[0].startsWith(QStringLiteral("update Shdzb set  djbh = 'No-2024030001', ddh = 'PO-7', wldw = ")));
    QCOMPARE(sqls[1], QStringLiteral("delete from Shdcb where lsh = '%1'").arg(lsh));
    TCommandInfo cmd;
    QString reStr;
    QVERIFY2(Dm1->dmDjBcU(sqls, {}, Qx::SonHuoDanXiuGai, cmd, QStringLiteral("Shdzb"), lsh, reStr), qPrintable(reStr));
    const auto lines = m_zt->rows(QStringLiteral("select xh, spmc, sl, je from shdcb order by xh"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][1].toString(), QStringLiteral("六角螺栓"));
    QCOMPARE(lines[0][2].toDouble(), 8.0);
    QCOMPARE(lines[1][2].toDouble(), 12.0);
    // Reads the three logistics fields in one value, joined with SQL's || operator.
    QCOMPARE(m_zt->scalar(QStringLiteral("select cydw || '/' || cyr || '/' || ydhm from shdzb"), true).toString(),
             QStringLiteral("顺风物流/李四/YD001"));
    // an audited note refuses the edit with the data service's message
    QVERIFY(Dm1->dmDjsh(Qx::SonHuoDanSenHe, reStr, {}, true, cmd, QStringLiteral("Shdzb"), lsh));
    QVERIFY(!Dm1->dmDjBcU(sqls, {}, Qx::SonHuoDanXiuGai, cmd, QStringLiteral("Shdzb"), lsh, reStr));
    QCOMPARE(reStr, QStringLiteral("此单据已审核，如需修改请先反审本单！"));
}

// German uses a comma as the decimal separator. The generated SQL must still write 1234.50 with a
// point, and cleanup restores the C locale afterwards.
void tst_SonHuoDanSql::numbersIgnoreTheLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ShdSql::TShdZhuBiao z = sampleHeader();
    z.yf = *Currency::parse(u"1234.5");
    ShdSql::TShdMingXi mx = sampleLines();
    // In the statement this is expected to appear as 1.25.
    mx.rows[0][3] = QStringLiteral("1,25");      // a comma typed as decimal separator
    mx.rows[0][4] = QStringLiteral("8 Stück");   // no number: 0
    const QStringList sqls = ShdSql::SetSaveSql(true, z, mx, QString(), QStringLiteral("默认员工"), 2);
    // The header's money values are written with the two places passed to SetSaveSql, so 1234.5
    // becomes 1234.50.
    QVERIFY2(sqls[0].contains(QStringLiteral(",1234.50,15.50,0.00,1.00,")), qPrintable(sqls[0]));
    // The typed JE of 10.00 is written as given, even though the quantity became 0.00.
    QVERIFY2(sqls[1].endsWith(QStringLiteral("'只',1.25,0.00,10.00,'第一行')")), qPrintable(sqls[1]));
    QVERIFY(!saveNote(z, mx).isEmpty());
    QCOMPARE(m_zt->scalar(QStringLiteral("select yf from shdzb"), true).toDouble(), 1234.5);
}

// Each row breaks one reference: the handler, the customer, or the carrier. The last row instead
// reuses a note number. The customer and carrier cases expect the same message.
void tst_SonHuoDanSql::saveFailures_data()
{
    QTest::addColumn<QString>("jsr");
    QTest::addColumn<QString>("wldw");
    QTest::addColumn<QString>("cydw");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing handler") << "无此人"
                                     << "华东五金有限公司"
                                     << "" << false << "经手人不存在！";
    QTest::newRow("unknown customer") << "张三"
                                      << "无此户"
                                      << "" << false
                                      << "往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！";
    QTest::newRow("unknown carrier") << "张三"
                                     << "华东五金有限公司"
                                     << "无此车" << false
                                     << "往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！";
    QTest::newRow("duplicate number") << "张三"
                                      << "华东五金有限公司"
                                      << "" << true << "单据编号重复！";
}

// For the reference failures, the save must fail and leave shdzb without a row, so a refused save
// does not keep its header.
void tst_SonHuoDanSql::saveFailures()
{
    QFETCH(QString, jsr);
    QFETCH(QString, wldw);
    QFETCH(QString, cydw);
    QFETCH(bool, duplicate);
    ShdSql::TShdZhuBiao z = sampleHeader();
    z.jsr = jsr;
    z.wldw = wldw;
    z.cydw = cydw;
    QString error;
    if (duplicate) {
        // an edit that gives a note the number another note holds
        const QString first = saveNote(sampleHeader(), sampleLines());
        // Both notes are saved on the fixed date, so they get No-2024030001 and No-2024030002; the
        // second is then edited to take the first one's number.
        const QString second = saveNote(sampleHeader(), sampleLines());
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        z.djbh = QStringLiteral("No-2024030001");
        TCommandInfo cmd;
        QVERIFY(!Dm1->dmDjBcU(ShdSql::SetSaveSql(false, z, sampleLines(), second, QStringLiteral("默认员工"), 2), {},
                              Qx::SonHuoDanXiuGai, cmd, QStringLiteral("Shdzb"), second, error));
    } else {
        QVERIFY(saveNote(z, sampleLines(), &error).isEmpty());
        QCOMPARE(m_zt->count(QStringLiteral("select count(*) from shdzb")), 0);
    }
    // The raw text from the data service is mapped to the message a user sees.
    QTEST(DjXxSql::SaveFailureMessage(error), "message");
    // Text the mapping does not recognise still gets the general save-failure prefix.
    QVERIFY(
        DjXxSql::SaveFailureMessage(QStringLiteral("lock conflict")).startsWith(QStringLiteral("保存到数据库失败！")));
}

// Each entry encodes one line as name|model|qty|row. The row part is the grid row quoted in the
// error, so "B||0|4" must report row 4 and not the entry's position. The product count is checked
// only when the plan has no error.
void tst_SonHuoDanSql::productCheckPlan_data()
{
    QTest::addColumn<QStringList>("names");   // "name|model|qty|row"
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("products");
    QTest::newRow("no named line") << QStringList{} << "至少有一个商品条目！" << 0;
    QTest::newRow("quantity 0 names the grid row") << QStringList{"A||2|1", "B||0|4"} << "第4行商品数量不能为0!" << 0;
    QTest::newRow("quantity not a number") << QStringList{"A||x|3"} << "第3行商品数量不能为0!" << 0;
    // Name and model together decide sameness: A/M1 twice and A/M2 once give two products to look
    // up.
    QTest::newRow("same product twice, looked up once") << QStringList{"A|M1|1|1", "A|M1|2|2", "A|M2|1|3"} << "" << 2;
}

void tst_SonHuoDanSql::productCheckPlan()
{
    QFETCH(QStringList, names);
    QList<DjXxSql::SangPinHang> lines;
    for (const QString &n : names) {
        const QStringList p = n.split(u'|');
        // The fourth field is left empty, and the quantity stays as text so the plan does its own
        // parsing.
        lines << DjXxSql::SangPinHang{p[3].toInt(), p[0], p[1], QString(), p[2]};
    }
    const DjXxSql::SangPinJiHua plan = DjXxSql::SangPinJianCa(lines);
    QTEST(plan.error, "error");
    if (plan.error.isEmpty())
        QTEST(int(plan.products.size()), "products");
}

// 新螺母/M6/个 appears on rows 1 and 3, so the plan holds two products, and only one insert may come
// out. The count query afterwards proves the new product was written once, even though two lines
// named it.
void tst_SonHuoDanSql::missingProductOnTwoLinesIsCreatedOnce()
{
    const QList<DjXxSql::SangPinHang> lines{
        {1, QStringLiteral("新螺母"), QStringLiteral("M6"), QStringLiteral("个"), "3"},
        {2, QStringLiteral("六角螺栓"), QStringLiteral("M8"), QStringLiteral("只"), "1"},
        {3, QStringLiteral("新螺母"), QStringLiteral("M6"), QStringLiteral("个"), "5"}};
    const DjXxSql::SangPinJiHua plan = DjXxSql::SangPinJianCa(lines);
    QCOMPARE(plan.products.size(), 2);
    QList<MemTable> found;
    QVERIFY(Dm1->dmGetTables(plan.queries, found, Qx::WuXu));
    // The list the lookup returns is the one passed to SangPinChaRuSql on the next line.
    QCOMPARE(DjXxSql::SangPinZhaoDao(plan.products, found), (QList<int>{0, 1}));
    const DjXxSql::SangPinChaRu ins = DjXxSql::SangPinChaRuSql(plan.products, {0, 1}, Now());
    QCOMPARE(ins.inserts.size(), 1);
    QString reStr;
    TCommandInfo cmd;
    QVERIFY2(Dm1->dmExcSql(ins.inserts, ins.refresh, reStr, cmd, Qx::SangPinTianJia), qPrintable(reStr));
    QCOMPARE(
        m_zt->count(QStringLiteral("select count(*) from spzl where spmc = '新螺母' and xhgg = 'M6' and dw = '个'")),
        1);
}

// Three notes, all selling 六角螺栓/M8. The first goes to 华东五金有限公司 at 1.25 and the second to another
// customer at 1.40, both dated 2024-03-05. The third is dated 2024-01-01 at 9.99 but saved last.
// The overall last price must be 1.40, the last price for 华东五金有限公司 must be 1.25, and the 9.99 must
// count for neither.
void tst_SonHuoDanSql::lastPriceOrder()
{
    // Same business date: the later serial key is the last sale.
    ShdSql::TShdMingXi mx = sampleLines();
    QVERIFY(!saveNote(sampleHeader(), mx).isEmpty());
    mx.rows[0][3] = QStringLiteral("1.40");
    ShdSql::TShdZhuBiao other = sampleHeader();
    // The carrier name from the sample header is used here as the customer.
    other.wldw = QStringLiteral("顺风物流");
    QVERIFY(!saveNote(other, mx).isEmpty());
    // an older date saved last does not count as the last price
    mx.rows[0][3] = QStringLiteral("9.99");
    ShdSql::TShdZhuBiao old = sampleHeader();
    old.ywrq = QDate(2024, 1, 1);
    QVERIFY(!saveNote(old, mx).isEmpty());
    const auto price = [this](const QString &sql) { return m_zt->scalar(sql, true).toDouble(); };
    QCOMPARE(price(ShdSql::LastPriceSql(QStringLiteral("六角螺栓"), QStringLiteral("M8"))), 1.40);
    QCOMPARE(price(ShdSql::LastPriceSql(QStringLiteral("六角螺栓"), QStringLiteral("M8"),
                                        QStringLiteral("华东五金有限公司"))),
             1.25);
    QCOMPARE(m_zt->scalar(ShdSql::LastPriceSql(QStringLiteral("六角螺栓"), QStringLiteral("M9")), true).toString(),
             QStringLiteral("<none>"));
}

// The reference price dialog reads the history by date, note number and line: of two
// lines of one note the lower one, of two notes of one day the higher number.
void tst_SonHuoDanSql::referencePriceOrder()
{
    // The empty middle row is replaced by a copy of row 0 priced 1.50. One note then sells the
    // product at 1.25 on row 1 and at 1.50 on row 2, and the lower line, 1.50, must win.
    ShdSql::TShdMingXi mx = sampleLines();
    mx.rows[1] = mx.rows[0];
    mx.rows[1][3] = QStringLiteral("1.50");   // the same product again, lower down
    QVERIFY(!saveNote(sampleHeader(), mx).isEmpty());
    const auto price = [this](const QString &sql) { return m_zt->scalar(sql, true).toDouble(); };
    QCOMPARE(price(ShdSql::CanKaoJiaSql(QStringLiteral("六角螺栓"), QStringLiteral("M8"))), 1.50);
    // a later note of the same day whose number sorts lower does not count first
    ShdSql::TShdMingXi later = sampleLines();
    later.rows[0][3] = QStringLiteral("1.10");
    const QString lsh = saveNote(sampleHeader(), later);
    QVERIFY(!lsh.isEmpty());
    // Renames the newer note to '0', which sorts below No-2024030001. Its 1.10 must then lose to
    // 1.50 under CanKaoJiaSql, but win under LastPriceSql, which follows the serial key.
    QVERIFY(m_zt->write({QStringLiteral("update shdzb set djbh = '0' where lsh = ") + QuotedStr(lsh)}));
    QCOMPARE(price(ShdSql::CanKaoJiaSql(QStringLiteral("六角螺栓"), QStringLiteral("M8"))), 1.50);
    QCOMPARE(price(ShdSql::CanKaoJiaSql(QStringLiteral("六角螺栓"), QStringLiteral("M8"),
                                        QStringLiteral("华东五金有限公司"))),
             1.50);
    QCOMPARE(price(ShdSql::LastPriceSql(QStringLiteral("六角螺栓"), QStringLiteral("M8"))), 1.10);
    // an older note with the highest number does not count: the date comes first
    ShdSql::TShdZhuBiao older = sampleHeader();
    // Three days earlier, yet renamed 'ZZZ', which sorts above every No- number. The expected 1.50
    // shows that the date is compared before the number.
    older.ywrq = older.ywrq.addDays(-3);
    later.rows[0][3] = QStringLiteral("9.90");
    const QString olderLsh = saveNote(older, later);
    QVERIFY(!olderLsh.isEmpty());
    QVERIFY(m_zt->write({QStringLiteral("update shdzb set djbh = 'ZZZ' where lsh = ") + QuotedStr(olderLsh)}));
    QCOMPARE(price(ShdSql::CanKaoJiaSql(QStringLiteral("六角螺栓"), QStringLiteral("M8"))), 1.50);
    // A name with a single quote, a double quote and %1 must still give a statement that runs; it
    // matches nothing and reads as 0.
    QCOMPARE(price(ShdSql::CanKaoJiaSql(QStringLiteral("螺栓'\"%1"), QStringLiteral("M8"))), 0.0);
}

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_SonHuoDanSql)
#include "tst_SonHuoDanSql.moc"

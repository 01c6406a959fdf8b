// The conditions of statements and statistics views as the panel gives them: the
// checks, the WHERE clause with its relation texts, the readable text, the
// condition record; the date shortcuts; the statements built from the table rows.
#include "TonJiPeiZhi.h"

#include <QtTest>

// QTest::addColumn and QFETCH need types known to the meta-type system, so the condition struct
// and the date kind enum are registered here before any data slot names them as columns.
Q_DECLARE_METATYPE(TTonJiTiaoJian)
Q_DECLARE_METATYPE(TonJi::RiQiLei)

namespace {

// Returns a condition where only the range is set, to all of September 2012. Every other field
// keeps its default. The rows below depend on those defaults: "all clear" expects no message, and
// "dates only" expects nothing beyond kRange, so the defaults must add no filter and fail no
// check.
TTonJiTiaoJian sept2012()
{
    TTonJiTiaoJian c;
    c.qiRi = QDate(2012, 9, 1);
    c.zhiRi = QDate(2012, 9, 30);
    return c;
}

// This is the clause opened with the date test first. Dates are written without zero padding
// (2012-9-1), "<=" touches the quote with no space, and the validity test yx = 1 comes last. With
// YouXiaoXian the order is reversed, as noteStatementStartsWithValid shows.
const QString kRange = QStringLiteral(" where ywrq >= '2012-9-1' and ywrq <='2012-9-30' and yx = 1");

}   // namespace

// Each name_data/name pair is a QtTest data-driven test: the _data slot adds rows, and QtTest runs
// the paired slot once per row, fetching the columns by name.
class tst_TonJiTiaoJian : public QObject {
    Q_OBJECT
private slots:
    void relationSql_data();
    void relationSql();
    void checks_data();
    void checks();
    void whereAndText_data();
    void whereAndText();
    void noteStatementStartsWithValid();
    void badRelationStopsTheClause();
    void conditionRecord_data();
    void conditionRecord();
    void shortcuts_data();
    void shortcuts();
    void snapping_data();
    void snapping();
    void shortcutLists();
    void viewStatements_data();
    void viewStatements();
    void viewRows();
    void reconciliationStatement();
};

void tst_TonJiTiaoJian::relationSql_data()
{
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("ok");
    QTest::newRow("equal") << "等于"
                           << "华东五金"
                           << "='华东五金'" << true;
    QTest::newRow("not equal") << "不等于"
                               << "A"
                               << "<>'A'" << true;
    QTest::newRow("contains") << "包含"
                              << "ABC"
                              << " like '%ABC%'" << true;
    QTest::newRow("not contains") << "不包含"
                                  << "ABC"
                                  << " not like '%ABC%'" << true;
    QTest::newRow("quote doubled") << "等于"
                                   << "O'Neil"
                                   << "='O''Neil'" << true;
    QTest::newRow("quote in like") << "包含"
                                   << "O'N"
                                   << " like '%O''N%'" << true;
    // Under 等于 a percent sign is no wildcard, so it stays as typed and no escape clause is added.
    QTest::newRow("percent literal under equal") << "等于"
                                                 << "100%"
                                                 << "='100%'" << true;
    QTest::newRow("percent escaped under contains") << "包含"
                                                    << "100%"
                                                    << " like '%100\\%%' escape '\\'" << true;
    QTest::newRow("underscore and backslash") << "不包含"
                                              << "a_b\\c"
                                              << " not like '%a\\_b\\\\c%' escape '\\'" << true;
    // An unknown relation gives an empty fragment and clears the flag, rather than falling back to
    // equality.
    QTest::newRow("unknown relation") << "大于"
                                      << "x"
                                      << "" << false;
}

void tst_TonJiTiaoJian::relationSql()
{
    QFETCH(QString, relation);
    QFETCH(QString, value);
    QFETCH(QString, sql);
    QFETCH(bool, ok);
    // The flag starts at the opposite of the expected value, so the comparison passes only if
    // GetRelationSql writes the flag itself. An untouched flag would fail.
    bool gotOk = !ok;
    QCOMPARE(TonJi::GetRelationSql(relation, value, &gotOk), sql);
    QCOMPARE(gotOk, ok);
}

// BeforeTonJiCheck returns the first failing message, or an empty string when all checks pass.
// Rows are built by changing t step by step, so each row keeps the earlier changes. The messages
// seen show the order: dates, partner, handler, then product.
void tst_TonJiTiaoJian::checks_data()
{
    QTest::addColumn<TTonJiTiaoJian>("c");
    QTest::addColumn<QString>("message");
    TTonJiTiaoJian c = sept2012();
    QTest::newRow("all clear") << c << "";
    TTonJiTiaoJian t = c;
    t.qiRi = QDate(2012, 10, 1);
    t.wangLai.on = true;   // the date check comes first
    QTest::newRow("start after end") << t << "统计时间段中止日应该大于等于起日！";
    t = c;
    // Equal start and end pass; only a start after the end is refused.
    t.qiRi = t.zhiRi;
    QTest::newRow("one day") << t << "";
    t = c;
    // With on set and byName left at its default, the empty name is refused. So the default of
    // byName selects the name form.
    t.wangLai.on = true;
    QTest::newRow("partner name empty") << t << "选择了按客户名称统计，则客户名称不能为空！";
    // Turning off byName moves the check to the category, which needs categoryCode.
    t.wangLai.byName = false;
    QTest::newRow("partner category missing") << t << "选择了按客户分类统计，则必须指定客户分类！";
    // Giving the partner a category code makes the partner pass, so the next two rows reach the
    // handler checks.
    t.wangLai.categoryCode = QStringLiteral("W1");
    t.jinSouRen.on = true;
    QTest::newRow("handler name empty") << t << "选择了按经手人名统计，则经手人姓名不能为空！";
    t.jinSouRen.byName = false;
    QTest::newRow("handler category missing") << t << "选择了按经手人分类统计，则必须指定经手人分类！";
    t = c;
    // A model is filled in, yet the name message appears. So the name check runs before the model
    // check.
    t.sangPin.on = true;
    t.sangPin.xinHaoOn = true;
    t.sangPin.xinHao = QStringLiteral("M3");
    QTest::newRow("model alone, name empty") << t << "选择了按商品名统计，则商品名不能为空！";
    t.sangPin.pinMin = QStringLiteral("螺丝");
    QTest::newRow("model alone with a name") << t << "";
    // With the name present and the ticked model emptied, the model message is the one that
    // appears.
    t.sangPin.xinHao.clear();
    t.sangPin.pinMin = QStringLiteral("螺丝");
    QTest::newRow("model ticked and empty") << t << "选择了按型号统计，则型号不能为空！";
    t.sangPin.xinHaoOn = false;
    t.sangPin.pinMinOn = true;
    t.sangPin.pinMin.clear();
    t.sangPin.xinHao = QStringLiteral("M3");
    QTest::newRow("name ticked and empty") << t << "选择了按商品名统计，则商品名不能为空！";
    t.sangPin.pinMinOn = false;
    // With neither name nor model ticked, byProduct still demands at least one of them.
    QTest::newRow("neither ticked") << t << "选择了按商品统计，则至少要勾选品名或型号！";
    // The category form only needs categoryCode. The name and model fields left over from earlier
    // rows play no part.
    t.sangPin.byProduct = false;
    QTest::newRow("product category missing") << t << "选择了按商品分类统计，则必须指定商品分类！";
    // Hiding the product panel skips its checks entirely, even though the product settings above
    // would fail.
    t.sangPinShown = false;
    QTest::newRow("hidden panel is not checked") << t << "";
}

void tst_TonJiTiaoJian::checks()
{
    QFETCH(TTonJiTiaoJian, c);
    QFETCH(QString, message);
    QCOMPARE(TonJi::BeforeTonJiCheck(c), message);
}

// Each row pairs the WHERE clause from SqlTiaoJian with the readable text from CaXunTiaoJian. The
// text joins its parts with " 且 " and puts the names and values in curly quotes. It shows values
// as typed (张'三, 5%), while the SQL doubles quotes and escapes wildcards.
void tst_TonJiTiaoJian::whereAndText_data()
{
    QTest::addColumn<TTonJiTiaoJian>("c");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    const QString date = QStringLiteral("“日期范围”在“2012/9/1至2012/9/30”");
    TTonJiTiaoJian c = sept2012();
    QTest::newRow("dates only") << c << kRange << date;

    TTonJiTiaoJian t = c;
    t.wangLai.on = true;
    t.wangLai.relation = QStringLiteral("包含");
    t.wangLai.name = QStringLiteral("ABC");
    // There are two spaces before like: the column name is followed by a space, and the LIKE
    // fragment begins with another.
    QTest::newRow("partner contains") << t << kRange + " and wldw  like '%ABC%'" << date + " 且 “客户名称”包含“ABC”";

    t = c;
    t.zangKuanOn = true;
    t.zangKuan = QStringLiteral("未结清");
    // senHeOn with senHe at its default gives ysh = 1 and the text 单据已审核. 未结清 gives yjq = 0.
    t.senHeOn = true;
    QTest::newRow("status") << t << kRange + " and yjq = 0 and ysh = 1" << date + " 且 “款项未结清” 且 “单据已审核”";
    t.zangKuan = QStringLiteral("已结清");
    t.senHe = QStringLiteral("未审核");
    QTest::newRow("status reversed") << t << kRange + " and yjq = 1 and ysh = 0"
                                     << date + " 且 “款项已结清” 且 “单据未审核”";
    // Hiding the status panel drops both status parts from the clause and the text, although both
    // toggles are still on.
    t.statusShown = false;
    QTest::newRow("status panel hidden") << t << kRange << date;

    // With withSub set, the partner category becomes "in (…)" on WLDWLBBH, with categoryList
    // copied in verbatim and the text 包含于. The handler has no withSub, so it compares JSRLBBH with
    // its code and the text reads 等于. Both texts show categoryPath, not the code.
    t = c;
    t.wangLai.on = true;
    t.wangLai.byName = false;
    t.wangLai.categoryCode = QStringLiteral("W1");
    t.wangLai.categoryList = QStringLiteral("'W1'");
    t.wangLai.categoryPath = QStringLiteral("(所有)\\批发");
    t.wangLai.withSub = true;
    t.jinSouRen.on = true;
    t.jinSouRen.byName = false;
    t.jinSouRen.categoryCode = QStringLiteral("Y1");
    t.jinSouRen.categoryPath = QStringLiteral("(所有)\\销售部");
    QTest::newRow("categories, one-number in list")
        << t << kRange + " and WLDWLBBH in ('W1') and JSRLBBH = 'Y1'"
        << date + " 且 “客户分类”包含于“(所有)\\批发” 且 “经手人分类”等于“(所有)\\销售部”";

    t = c;
    t.jinSouRen.on = true;
    t.jinSouRen.relation = QStringLiteral("不等于");
    t.jinSouRen.name = QStringLiteral("张'三");
    t.sangPin.on = true;
    t.sangPin.pinMinOn = true;
    t.sangPin.pinMinRelation = QStringLiteral("不包含");
    t.sangPin.pinMin = QStringLiteral("5%");
    t.sangPin.xinHaoOn = true;
    t.sangPin.xinHao = QStringLiteral("M3");
    // The parts follow a fixed order after the range: partner, handler, product name, model. The
    // model, with its relation left at the default, comes out as equality (xhgg ='M3').
    QTest::newRow("handler and product") << t
                                         << kRange
            + " and jsr <>'张''三' and spmc  not like '%5\\%%' escape '\\' and xhgg ='M3'"
                                         << date
            + " 且 “经手人”不等于“张'三” 且 “商品名称”不包含“5%” 且 “型号规格”等于“M3”";

    // Switching the product to its category drops the name and model parts, though both are still
    // ticked, and uses categoryList as given.
    t.sangPin.byProduct = false;
    t.sangPin.categoryCode = QStringLiteral("S1");
    t.sangPin.categoryList = QStringLiteral("'S11','S1'");
    t.sangPin.categoryPath = QStringLiteral("(所有)\\五金");
    t.sangPin.withSub = true;
    QTest::newRow("product category") << t << kRange + " and jsr <>'张''三' and SPLBBH in ('S11','S1')"
                                      << date + " 且 “经手人”不等于“张'三” 且 “商品分类”包含于“(所有)\\五金”";
    // Hiding the product panel removes the category part too. The handler part, on its own panel,
    // stays.
    t.sangPinShown = false;
    QTest::newRow("product panel hidden") << t << kRange + " and jsr <>'张''三'" << date + " 且 “经手人”不等于“张'三”";
}

void tst_TonJiTiaoJian::whereAndText()
{
    QFETCH(TTonJiTiaoJian, c);
    QFETCH(QString, where);
    QFETCH(QString, text);
    QString error;
    // RiQiXian opens the clause with the date range. The error string stays empty on success,
    // which the next check relies on.
    QCOMPARE(TonJi::SqlTiaoJian(c, TonJi::WhereKaiTou::RiQiXian, &error), where);
    QVERIFY(error.isEmpty());
    QCOMPARE(TonJi::CaXunTiaoJian(c), text);
}

// With YouXiaoXian, yx = 1 comes first and the dates follow. The leap day is written unpadded, as
// 2012-2-29.
void tst_TonJiTiaoJian::noteStatementStartsWithValid()
{
    TTonJiTiaoJian c = sept2012();
    c.qiRi = QDate(2012, 2, 29);
    QCOMPARE(TonJi::SqlTiaoJian(c, TonJi::WhereKaiTou::YouXiaoXian),
             QStringLiteral(" where yx = 1 and ywrq >= '2012-2-29' and ywrq <='2012-9-30'"));
}

// An unknown relation on any condition yields no partial clause. The result is empty and the error
// holds the message, so callers must look at the error.
void tst_TonJiTiaoJian::badRelationStopsTheClause()
{
    TTonJiTiaoJian c = sept2012();
    c.wangLai.on = true;
    c.wangLai.relation = QStringLiteral("像");
    c.wangLai.name = QStringLiteral("A");
    QString error;
    QVERIFY(TonJi::SqlTiaoJian(c, TonJi::WhereKaiTou::RiQiXian, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("关系错误！"));
}

// FillTiaoJianJiLu writes one row into a MemTable whose columns come from the print window's
// configuration, so the field set varies: 18 for the line statement, 12 without product fields for
// the note statement, 19 with ZonTiaoJian for the statistics view. Inactive filters read 不限, with
// relation 无. The last argument lands in ZonTiaoJian where that column exists.
void tst_TonJiTiaoJian::conditionRecord_data()
{
    QTest::addColumn<QString>("printWindow");
    QTest::addColumn<TTonJiTiaoJian>("c");
    QTest::addColumn<bool>("statusAlways");
    QTest::addColumn<QStringList>("expected");   // field=value for every field of the record
    TTonJiTiaoJian c = sept2012();
    c.wangLai.on = true;
    c.wangLai.name = QStringLiteral("华东五金");
    c.jinSouRen.on = true;
    c.jinSouRen.byName = false;
    c.jinSouRen.categoryPath = QStringLiteral("(所有)\\销售部");
    c.jinSouRen.withSub = true;
    c.sangPin.on = true;
    c.sangPin.xinHaoOn = true;
    c.sangPin.xinHaoRelation = QStringLiteral("包含");
    c.sangPin.xinHao = QStringLiteral("M");
    // detail hides the status panel, but statusAlways is true, so its status fields still read 不限
    // rather than staying empty.
    TTonJiTiaoJian detail = c;
    detail.statusShown = false;
    QTest::newRow("line statement: status hidden yet 不限") << "TFrmSonHuoMinXiDuiZangDaYin" << detail << true
                                                            << QStringList{"QiRi=2012-09-01",
                                                                           "ZhiRi=2012-09-30",
                                                                           "ZangKuanZuangTai=不限",
                                                                           "SenHeZuangTai=不限",
                                                                           "WangLaiDanWeiMinGx=等于",
                                                                           "WangLaiDanWeiMin=华东五金",
                                                                           "WangLaiDanWeiFenLei=不限",
                                                                           "WangLaiDanWeiHanZiLei=0",
                                                                           "JinSouRenMin=不限",
                                                                           "JinSouRenMinGx=无",
                                                                           "JinSouRenFenLei=(所有)\\销售部",
                                                                           "JinSouRenHanZiLei=1",
                                                                           "PinMin=不限",
                                                                           "PinMinGx=无",
                                                                           "XinHao=M",
                                                                           "XinHaoGx=包含",
                                                                           "SangPinFenLei=不限",
                                                                           "SangPinHanZiLei=0"};
    // note is built from c, not detail, so its status panel is shown. zangKuanOn gives 未结清, while
    // senHe, not ticked, reads 不限.
    TTonJiTiaoJian note = c;
    note.sangPinShown = false;
    note.zangKuanOn = true;
    note.zangKuan = QStringLiteral("未结清");
    QTest::newRow("note statement: twelve fields")
        << "TFrmSonHuoDanJuDuiZangDaYin" << note << true << QStringList{"QiRi=2012-09-01",
                                                                        "ZhiRi=2012-09-30",
                                                                        "ZangKuanZuangTai=未结清",
                                                                        "SenHeZuangTai=不限",
                                                                        "WangLaiDanWeiMinGx=等于",
                                                                        "WangLaiDanWeiMin=华东五金",
                                                                        "WangLaiDanWeiFenLei=不限",
                                                                        "WangLaiDanWeiHanZiLei=0",
                                                                        "JinSouRenMin=不限",
                                                                        "JinSouRenMinGx=无",
                                                                        "JinSouRenFenLei=(所有)\\销售部",
                                                                        "JinSouRenHanZiLei=1"};
    // With statusAlways false, the status panel (hidden in detail) and the hidden partner panel
    // both leave their fields as empty strings, not 不限.
    TTonJiTiaoJian stats = detail;
    stats.wangLaiShown = false;   // the customer view
    QTest::newRow("detail statistics by customer: hidden groups stay empty")
        << "TFrmxiaoSouMinXitonJiDaYinAnRiQi" << stats << false
        << QStringList{"QiRi=2012-09-01",
                       "ZhiRi=2012-09-30",
                       "ZangKuanZuangTai=",
                       "SenHeZuangTai=",
                       "WangLaiDanWeiMinGx=",
                       "WangLaiDanWeiMin=",
                       "WangLaiDanWeiFenLei=",
                       "WangLaiDanWeiHanZiLei=",
                       "JinSouRenMin=不限",
                       "JinSouRenMinGx=无",
                       "JinSouRenFenLei=(所有)\\销售部",
                       "JinSouRenHanZiLei=1",
                       "PinMin=不限",
                       "PinMinGx=无",
                       "XinHao=M",
                       "XinHaoGx=包含",
                       "SangPinFenLei=不限",
                       "SangPinHanZiLei=0",
                       "ZonTiaoJian=全部"};
}

void tst_TonJiTiaoJian::conditionRecord()
{
    QFETCH(QString, printWindow);
    QFETCH(TTonJiTiaoJian, c);
    QFETCH(bool, statusAlways);
    QFETCH(QStringList, expected);
    // The lookup returns a pointer. QVERIFY stops the test on null before it is dereferenced.
    const BaoBiaoDaYinPeiZhi *row = BaoBiaoDaYinPeiZhiOf(printWindow);
    QVERIFY(row);
    // TiaoJianBiao builds an empty table with the window's columns. FillTiaoJianJiLu must add
    // exactly one row, which the row count check confirms.
    MemTable record = TiaoJianBiao(*row);
    TonJi::FillTiaoJianJiLu(record, c, statusAlways, QStringLiteral("全部"));
    QCOMPARE(record.rowCount(), 1);
    QStringList got;
    for (int i = 0; i < record.columnCount(); ++i) {
        const QVariant v = record.value(0, i);
        // Dates are written in ISO form, zero-padded as 2012-09-01, unlike the SQL dates. Other
        // values use toString, so flags show as 0 or 1 and empty values as nothing after the '='.
        got << record.column(i).name + u'='
                + (v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
    }
    QCOMPARE(got, expected);
}

// Weeks run Sunday to Saturday. 本周, 本月 and 今年 in the day list end today. 前N周, 前N月 and 前N年 are
// whole periods N back, whatever day today is. In the month and year lists, 近N月 and 近N年 count the
// current period as one of the N and end at its last day.
void tst_TonJiTiaoJian::shortcuts_data()
{
    QTest::addColumn<TonJi::RiQiLei>("lei");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("qi");
    QTest::addColumn<QDate>("zhi");
    using L = TonJi::RiQiLei;
    const QDate wed(2012, 9, 12);   // a Wednesday
    const QDate sun(2012, 9, 16);   // a Sunday
    QTest::newRow("今天") << L::Ri << "今天" << wed << wed << wed;
    // Yesterday from 1 January 2013 crosses into the previous year: 31 December 2012.
    QTest::newRow("昨天 over a year") << L::Ri << "昨天" << QDate(2013, 1, 1) << QDate(2012, 12, 31)
                                      << QDate(2012, 12, 31);
    // From 1 March 2012, yesterday is 29 February, so two days back is 28 February.
    QTest::newRow("前天 over a leap day")
        << L::Ri << "前天" << QDate(2012, 3, 1) << QDate(2012, 2, 28) << QDate(2012, 2, 28);
    // Wednesday 12 September: the week began on Sunday the 9th, and 本周 runs from 9 to 12.
    QTest::newRow("本周 midweek") << L::Ri << "本周" << wed << QDate(2012, 9, 9) << wed;
    // On a Sunday the current week is that day alone.
    QTest::newRow("本周 on a Sunday") << L::Ri << "本周" << sun << sun << sun;
    // From Sunday the 16th the current week starts that day, so one week back is Sunday 9 to
    // Saturday 15.
    QTest::newRow("前1周 on a Sunday") << L::Ri << "前1周" << sun << QDate(2012, 9, 9) << QDate(2012, 9, 15);
    // Saturday the 15th is still in the week of the 9th, so two weeks back is 26 August to 1
    // September.
    QTest::newRow("前2周 on a Saturday") << L::Ri << "前2周" << QDate(2012, 9, 15) << QDate(2012, 8, 26)
                                         << QDate(2012, 9, 1);
    QTest::newRow("前3周") << L::Ri << "前3周" << wed << QDate(2012, 8, 19) << QDate(2012, 8, 25);
    QTest::newRow("本月") << L::Ri << "本月" << wed << QDate(2012, 9, 1) << wed;
    // One month back from 31 March is all of February, ending 29 February in 2012 and 28 February
    // in 2013. The 31st never spills into March.
    QTest::newRow("前1月 on 31 March, leap")
        << L::Ri << "前1月" << QDate(2012, 3, 31) << QDate(2012, 2, 1) << QDate(2012, 2, 29);
    QTest::newRow("前1月 on 31 March") << L::Ri << "前1月" << QDate(2013, 3, 31) << QDate(2013, 2, 1)
                                       << QDate(2013, 2, 28);
    // Two months back from January 2013 is November 2012.
    QTest::newRow("前2月 over a year") << L::Ri << "前2月" << QDate(2013, 1, 31) << QDate(2012, 11, 1)
                                       << QDate(2012, 11, 30);
    QTest::newRow("前3月 on 31 May") << L::Ri << "前3月" << QDate(2012, 5, 31) << QDate(2012, 2, 1)
                                     << QDate(2012, 2, 29);
    QTest::newRow("今年") << L::Ri << "今年" << wed << QDate(2012, 1, 1) << wed;
    QTest::newRow("前1年 on 29 February")
        << L::Ri << "前1年" << QDate(2012, 2, 29) << QDate(2011, 1, 1) << QDate(2011, 12, 31);
    QTest::newRow("前2年") << L::Ri << "前2年" << wed << QDate(2010, 1, 1) << QDate(2010, 12, 31);
    QTest::newRow("前3年") << L::Ri << "前3年" << QDate(2012, 2, 29) << QDate(2009, 1, 1) << QDate(2009, 12, 31);
    // 近3月 from 12 September: July, August and September, ending 30 September, after today.
    QTest::newRow("近3月 in September") << L::Yue << "近3月" << wed << QDate(2012, 7, 1) << QDate(2012, 9, 30);
    // From 31 May: March 1 to May 31.
    QTest::newRow("近3月 on 31 May") << L::Yue << "近3月" << QDate(2012, 5, 31) << QDate(2012, 3, 1)
                                     << QDate(2012, 5, 31);
    // 近6月 from February 2012: September 2011 to February 2012, ending on the leap day.
    QTest::newRow("近6月 in February, leap")
        << L::Yue << "近6月" << QDate(2012, 2, 10) << QDate(2011, 9, 1) << QDate(2012, 2, 29);
    // In the month list, 今年 ends at the end of the current month, not today.
    QTest::newRow("month list 今年") << L::Yue << "今年" << wed << QDate(2012, 1, 1) << QDate(2012, 9, 30);
    QTest::newRow("近2年") << L::Yue << "近2年" << wed << QDate(2011, 1, 1) << QDate(2012, 9, 30);
    QTest::newRow("近3年 months") << L::Yue << "近3年" << wed << QDate(2010, 1, 1) << QDate(2012, 9, 30);
    // The same 近3年 in the year list ends on 31 December, not at the end of the month.
    QTest::newRow("近3年 years") << L::Nian << "近3年" << wed << QDate(2010, 1, 1) << QDate(2012, 12, 31);
    QTest::newRow("近5年 on 29 February")
        << L::Nian << "近5年" << QDate(2012, 2, 29) << QDate(2008, 1, 1) << QDate(2012, 12, 31);
    QTest::newRow("近7年") << L::Nian << "近7年" << wed << QDate(2006, 1, 1) << QDate(2012, 12, 31);
}

void tst_TonJiTiaoJian::shortcuts()
{
    QFETCH(TonJi::RiQiLei, lei);
    QFETCH(QString, entry);
    QFETCH(QDate, today);
    QFETCH(QDate, qi);
    QFETCH(QDate, zhi);
    // The result is tested like a pointer and read through ->. QVERIFY makes sure it is present
    // before qi and zhi are read.
    const auto r = TonJi::RiQiKuaiJie(lei, entry, today);
    QVERIFY(r);
    QCOMPARE(r->qi, qi);
    QCOMPARE(r->zhi, zhi);
}

// QiRiDuiQi moves a typed start to the first day of its month or year, and ZhiRiDuiQi moves a
// typed end to the last day. Days stay as typed. Leap February ends on the 29th.
void tst_TonJiTiaoJian::snapping_data()
{
    QTest::addColumn<TonJi::RiQiLei>("lei");
    QTest::addColumn<QDate>("typed");
    QTest::addColumn<QDate>("asStart");
    QTest::addColumn<QDate>("asEnd");
    using L = TonJi::RiQiLei;
    QTest::newRow("month, 15 March") << L::Yue << QDate(2012, 3, 15) << QDate(2012, 3, 1) << QDate(2012, 3, 31);
    QTest::newRow("month, leap February") << L::Yue << QDate(2012, 2, 3) << QDate(2012, 2, 1) << QDate(2012, 2, 29);
    QTest::newRow("month, February") << L::Yue << QDate(2013, 2, 28) << QDate(2013, 2, 1) << QDate(2013, 2, 28);
    QTest::newRow("year") << L::Nian << QDate(2012, 7, 4) << QDate(2012, 1, 1) << QDate(2012, 12, 31);
    QTest::newRow("day stays") << L::Ri << QDate(2012, 7, 4) << QDate(2012, 7, 4) << QDate(2012, 7, 4);
}

void tst_TonJiTiaoJian::snapping()
{
    QFETCH(TonJi::RiQiLei, lei);
    QFETCH(QDate, typed);
    QFETCH(QDate, asStart);
    QFETCH(QDate, asEnd);
    QCOMPARE(TonJi::QiRiDuiQi(lei, typed), asStart);
    QCOMPARE(TonJi::ZhiRiDuiQi(lei, typed), asEnd);
}

// The day list must keep this exact order. Every entry listed for a kind must resolve for that
// kind, and 明天, listed nowhere, must resolve for none. This ties each list to RiQiKuaiJie.
void tst_TonJiTiaoJian::shortcutLists()
{
    using L = TonJi::RiQiLei;
    QCOMPARE(TonJi::RiQiKuaiJieXiang(L::Ri).join(u','),
             QStringLiteral("今天,昨天,前天,本月,前1月,前2月,前3月,本周,前1周,前2周,前3周,今年,前1年,前2年,前3年"));
    for (L lei : {L::Ri, L::Yue, L::Nian}) {
        for (const QString &e : TonJi::RiQiKuaiJieXiang(lei))
            QVERIFY2(TonJi::RiQiKuaiJie(lei, e, QDate(2012, 9, 12)), qPrintable(e));
        QVERIFY(!TonJi::RiQiKuaiJie(lei, QStringLiteral("明天"), QDate(2012, 9, 12)));
    }
}

// September 2012 as a whole month: the views by customer, handler, month and year
// read the totals per month, customer and handler (shdtjkhst), the detail view by day
// each note's line totals (shdmxhz), the product view the totals of each product and
// month (shdtjsp); a product condition, a customer or handler condition on the
// product view, or a range of no whole month sends them back to the notes (shdzbst),
// the note totals or the lines (shdmxtj). The overall view by day reads the notes.
void tst_TonJiTiaoJian::viewStatements_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<TTonJiTiaoJian>("condition");
    QTest::addColumn<QString>("sql");
    TTonJiTiaoJian c;
    c.qiRi = QDate(2012, 9, 1);
    c.zhiRi = QDate(2012, 9, 30);
    // The average price divides by nullif(sum(sl), 0), so a zero quantity gives NULL instead of a
    // division error.
    const QString mxMeasures = QStringLiteral(" rq, sum(sl) zsl, sum(je) / nullif(sum(sl), 0) pjj, sum(je) zje from ");
    // The note line totals, keeping only notes with lines (hs > 0).
    const QString mx = mxMeasures + QStringLiteral("shdmxhz ") + kRange + QStringLiteral(" and hs > 0");
    const QString zt = QStringLiteral(" rq, sum(djje) djze, sum(yhje) yhze, sum(bdys) yinsze, sum(yjje) yisze, "
                                      "sum(yjye) YSZYE, sum(yf) yfze from shdzbst ")
        + kRange;
    // The same measures summed again over a derived table d of per-day line totals.
    const QString mxDays = QStringLiteral(" rq, sum(zsl) zsl, sum(zje) / nullif(sum(zsl), 0) pjj, sum(zje) zje from "
                                          "(select ywrq, sum(sl) zsl, sum(je) zje from shdmxhz ")
        + kRange + QStringLiteral(" and hs > 0 group by ywrq) d");
    const QString ztDays = QStringLiteral(" rq, sum(djze) djze, sum(yhze) yhze, sum(yinsze) yinsze, sum(yisze) yisze, "
                                          "sum(YSZYE) YSZYE, sum(yfze) yfze from (select ywrq, sum(djje) djze, "
                                          "sum(yhje) yhze, sum(bdys) yinsze, sum(yjje) yisze, sum(yjye) YSZYE, "
                                          "sum(yf) yfze from shdzbst ")
        + kRange + QStringLiteral(" group by ywrq) d");
    // The month label joins year and month as text, for example 2012年9月.
    const QString yue = QStringLiteral("select cast(extract(year from ywrq) as varchar(4)) || '年' || "
                                       "cast(extract(month from ywrq) as varchar(2)) || '月'");
    const QString yueGo = QStringLiteral(" group by extract(year from ywrq), extract(month from ywrq) order by "
                                         "extract(year from ywrq), extract(month from ywrq) asc");
    const QString nian = QStringLiteral("select cast(extract(year from ywrq) as varchar(4)) || '年'");
    const QString nianGo = QStringLiteral(" group by extract(year from ywrq) order by extract(year from ywrq) asc");
    // coalesce keeps the label when xhgg is null: the name followed by a space.
    const QString sp = QStringLiteral("select spmc || ' ' || coalesce(xhgg, '')");
    const QString spGo = QStringLiteral(" group by spmc, xhgg order by spmc asc, xhgg asc");
    // Month totals per product are summed in a derived table t. having sum(hs) > 0 drops products
    // with no lines in the range.
    const QString spHead = sp + QStringLiteral(" rq, sum(zsl) zsl, sum(zje) / nullif(sum(zsl), 0) pjj, sum(zje) zje "
                                               "from (select spmc, xhgg, sum(hs) hs, sum(sl) zsl, sum(je) zje from "
                                               "shdtjspst where ywrq >= ");
    const QString spTail = QStringLiteral(") t group by spmc, xhgg having sum(hs) > 0 order by spmc asc, xhgg asc");
    // Adds each product's lines from shdmxtj for one stretch of days outside the whole months,
    // with count(*) standing in for hs.
    auto lines = [](const char *from, const char *to) {
        return QStringLiteral(" union all select spmc, xhgg, count(*) hs, sum(sl) zsl, sum(je) zje from shdmxtj "
                              "where ywrq >= '%1' and ywrq <='%2' and yx = 1 group by spmc, xhgg")
            .arg(QLatin1String(from), QLatin1String(to));
    };
    // the month totals of September (per customer by customer, else per handler), the
    // days of a cut month from the notes or their line totals (kept(view's select, key,
    // family's part measures and count, days))
    const QString mxPart = QStringLiteral("sum(hs) n, sum(sl) zsl, sum(je) zje from ");
    const QString ztPart = QStringLiteral("sum(ds) n, sum(djje) djze, sum(yhje) yhze, sum(bdys) yinsze, sum(yjje) "
                                          "yisze, sum(yjye) YSZYE, sum(yf) yfze from ");
    const QString mxOuter = QStringLiteral(" rq, sum(zsl) zsl, sum(zje) / nullif(sum(zsl), 0) pjj, sum(zje) zje");
    const QString ztOuter = QStringLiteral(" rq, sum(djze) djze, sum(yhze) yhze, sum(yinsze) yinsze, sum(yisze) "
                                           "yisze, sum(YSZYE) YSZYE, sum(yfze) yfze");
    // Builds a view over the month totals: shdtjkhst when the key is wldw, shdtjjsst otherwise,
    // even for ywrq. A whole month is addressed by its first day, so September alone gives
    // 2012-9-1 to 2012-9-1. Only the customer table gets an index plan. Leftover days join inside
    // t through union all, before the outer grouping.
    auto kept = [&](const QString &select, const char *key, bool detail, const QString &group, const QString &days) {
        const QString k = QLatin1String(key);
        return select + (detail ? mxOuter : ztOuter) + " from (select " + k + ", " + (detail ? mxPart : ztPart)
            + (k == QLatin1String("wldw") ? "shdtjkhst" : "shdtjjsst")
            + " where ywrq >= '2012-9-1' and ywrq <='2012-9-1' and yx = 1 group by " + k
            + (k == QLatin1String("wldw") ? " plan (shdtjkhst t index (ix_shdtjkh_ny))" : "") + days + ") t" + group;
    };
    // Puts a having clause on the count column in front of order by. The default n is the column
    // kept produces; the day totals use hs or ds.
    auto having = [](const QString &groupOrder, const char *count = "n") {
        return QString(groupOrder)
            .replace(QStringLiteral(" order by "),
                     QStringLiteral(" having sum(%1) > 0 order by ").arg(QLatin1String(count)));
    };
    // by day, month and year without a customer or handler: the day totals, any range
    const QString mxOwn = mxMeasures + QStringLiteral("shdtjrqst") + kRange;
    // The day totals take any range, so these rows need no split into months and days.
    const QString ztOwn = QStringLiteral(" rq, sum(djje) djze, sum(yhje) yhze, sum(bdys) yinsze, sum(yjje) yisze, "
                                         "sum(yjye) YSZYE, sum(yf) yfze from shdtjrqst")
        + kRange;
    // a handler condition: the month totals (or the notes) as before
    TTonJiTiaoJian byHandler = c;
    byHandler.jinSouRen.on = true;
    byHandler.jinSouRen.name = QStringLiteral("张三");
    // Adds the handler condition after every yx = 1. In kept rows with leftover days, the month
    // part and the day part both get it.
    auto withHandler = [](QString sql) {
        return sql.replace(QStringLiteral("yx = 1"), QStringLiteral("yx = 1 and jsr ='张三'"));
    };
    QTest::newRow("detail by day") << "TFrmXiaoSouMinXiTonJiAnRi" << c
                                   << "select ywrq" + mxOwn + having(" group by ywrq order by ywrq asc", "hs");
    QTest::newRow("detail by month") << "TFrmXiaoSouMinXiTonJiAnYue" << c << yue + mxOwn + having(yueGo, "hs");
    // A handler condition on the month view moves from the day totals to the month totals
    // (shdtjjsst).
    QTest::newRow("detail by month for a handler")
        << "TFrmXiaoSouMinXiTonJiAnYue" << byHandler << withHandler(kept(yue, "ywrq", true, having(yueGo), QString()));
    QTest::newRow("detail by year") << "TFrmXiaoSouMinXiTonJiAnNian" << c << nian + mxOwn + having(nianGo, "hs");
    QTest::newRow("detail by customer") << "TFrmXiaoSouMinxiTonJiAnKeHu" << c
                                        << kept("select wldw", "wldw", true,
                                                " group by wldw having sum(n) > 0 order by wldw asc", QString());
    QTest::newRow("detail by handler") << "TFrmXiaoSouMinxiTonJiAnJinSouRen" << c
                                       << kept("select jsr", "jsr", true,
                                               " group by jsr having sum(n) > 0 order by jsr asc", QString());
    // 1 September to 1 October: September comes from the month totals, and 1 October from the note
    // line totals (shdmxhz, hs > 0), joined by union all.
    TTonJiTiaoJian monthAndADay = c;
    monthAndADay.zhiRi = QDate(2012, 10, 1);
    QTest::newRow("detail by customer, a month and a day")
        << "TFrmXiaoSouMinxiTonJiAnKeHu" << monthAndADay
        << kept("select wldw", "wldw", true, " group by wldw having sum(n) > 0 order by wldw asc",
                " union all select wldw, sum(hs) n, sum(sl) zsl, sum(je) zje from shdmxhz where ywrq >= '2012-10-1' "
                "and ywrq <='2012-10-1' and yx = 1 and hs > 0 group by wldw");
    // With a handler, 31 August to 30 September: the overall family's leftover day comes from the
    // notes (shdzbst), counted with count(*) as n.
    QTest::newRow("overall by year for a handler, a day and a month")
        << "TFrmXiaoSouZenTiTonJiAnNian" <<
        [&] {
            TTonJiTiaoJian d = byHandler;
            d.qiRi = QDate(2012, 8, 31);
            return d;
        }()
        << withHandler(kept(nian, "ywrq", false, having(nianGo),
                            " union all select ywrq, count(*) n, sum(djje) djze, sum(yhje) yhze, sum(bdys) yinsze, "
                            "sum(yjje) yisze, sum(yjye) YSZYE, sum(yf) yfze from shdzbst where ywrq >= '2012-8-31' "
                            "and ywrq <='2012-8-31' and yx = 1 group by ywrq"));
    // Without a handler, the year view reads the day totals, so the earlier start only changes the
    // date in the clause.
    QTest::newRow("overall by year, a day and a month") << "TFrmXiaoSouZenTiTonJiAnNian" << [&] {
        TTonJiTiaoJian d = c;
        d.qiRi = QDate(2012, 8, 31);
        return d;
    }() << QString(nian + ztOwn + having(nianGo, "ds")).replace("'2012-9-1'", "'2012-8-31'");
    // 2 to 30 September holds no whole month, so views that use the month totals fall back to the
    // notes or their line totals. from2/to2 rewrite the start date in strings built from kRange.
    TTonJiTiaoJian noWholeMonth = c;
    noWholeMonth.qiRi = QDate(2012, 9, 2);
    const QString from2 = QStringLiteral("'2012-9-1' and ywrq <='2012-9-30'");
    const QString to2 = QStringLiteral("'2012-9-2' and ywrq <='2012-9-30'");
    TTonJiTiaoJian noWholeMonthByHandler = byHandler;
    noWholeMonthByHandler.qiRi = noWholeMonth.qiRi;
    // With no whole month, the month view with a handler sums per-day note line totals and has no
    // having clause.
    QTest::newRow("detail by month for a handler, no whole month: the note totals")
        << "TFrmXiaoSouMinXiTonJiAnYue" << noWholeMonthByHandler
        << withHandler(QString(yue + mxDays + yueGo).replace(from2, to2));
    QTest::newRow("detail by customer, no whole month: the note totals")
        << "TFrmXiaoSouMinxiTonJiAnKeHu" << noWholeMonth
        << QString("select wldw" + mx + " group by wldw order by wldw asc").replace(from2, to2);
    // A product condition sends the handler view to the lines (shdmxtj), where the model column
    // exists.
    QTest::newRow("detail by handler for one model: the lines") << "TFrmXiaoSouMinxiTonJiAnJinSouRen" << [&] {
        TTonJiTiaoJian m = c;
        m.sangPin.on = true;
        m.sangPin.xinHaoOn = true;
        m.sangPin.xinHao = QStringLiteral("M3");
        return m;
    }() << "select jsr" + mxMeasures + "shdmxtj " + kRange + " and xhgg ='M3' group by jsr order by jsr asc";
    // Only the rows that read shdtjsp need XuYaoHeBing to be true, as viewStatements checks.
    QTest::newRow("detail by product, a whole month") << "TFrmXiaoSouMinxiTonJiAnSangPin" << c
                                                      << spHead
            + "'2012-9-1' and ywrq <='2012-9-1' and yx = 1 group by spmc, xhgg plan (shdtjspst t index (ix_shdtjsp_ny))"
            + spTail;
    TTonJiTiaoJian cut = c;
    cut.qiRi = QDate(2012, 2, 29);
    cut.zhiRi = QDate(2012, 12, 30);
    // 29 February to 30 December 2012: March to November are whole months (3-1 to 11-1). The lines
    // add 29 February at the front and 1 to 30 December at the back.
    QTest::newRow("detail by product, months cut at both ends") << "TFrmXiaoSouMinxiTonJiAnSangPin" << cut
                                                                << spHead
            + "'2012-3-1' and ywrq <='2012-11-1' and yx = 1 group by spmc, xhgg plan (shdtjspst t index "
              "(ix_shdtjsp_ny))"
            + lines("2012-2-29", "2012-2-29") + lines("2012-12-1", "2012-12-30") + spTail;
    TTonJiTiaoJian noMonth = c;
    noMonth.qiRi = QDate(2012, 9, 2);
    // With no whole month the product view reads the lines alone, without the derived table or
    // having.
    QTest::newRow("detail by product, no whole month: the lines")
        << "TFrmXiaoSouMinxiTonJiAnSangPin" << noMonth
        << sp + mxMeasures + "shdmxtj  where ywrq >= '2012-9-2' and ywrq <='2012-9-30' and yx = 1" + spGo;
    TTonJiTiaoJian byCustomer = c;
    byCustomer.wangLai.on = true;
    byCustomer.wangLai.name = QStringLiteral("ABC");
    // A customer condition on the product view also goes to the lines.
    QTest::newRow("detail by product for one customer: the lines")
        << "TFrmXiaoSouMinxiTonJiAnSangPin" << byCustomer
        << sp + mxMeasures + "shdmxtj " + kRange + " and wldw ='ABC'" + spGo;
    TTonJiTiaoJian byModel = c;
    byModel.sangPin.on = true;
    byModel.sangPin.xinHaoOn = true;
    byModel.sangPin.xinHao = QStringLiteral("M3");
    QTest::newRow("detail by day for one model: the lines")
        << "TFrmXiaoSouMinXiTonJiAnRi" << byModel
        << "select ywrq" + mxMeasures + "shdmxtj " + kRange + " and xhgg ='M3' group by ywrq order by ywrq asc";
    QTest::newRow("overall by day") << "TFrmXiaoSouZenTiTonJiAnRi" << c
                                    << "select ywrq" + ztOwn + having(" group by ywrq order by ywrq asc", "ds");
    // A handler on the overall view by day goes to the notes, not to the month totals.
    QTest::newRow("overall by day for a handler: the notes")
        << "TFrmXiaoSouZenTiTonJiAnRi" << byHandler
        << withHandler("select ywrq" + zt + " group by ywrq order by ywrq asc");
    QTest::newRow("overall by month") << "TFrmXiaoSouZenTiTonJiAnYue" << c << yue + ztOwn + having(yueGo, "ds");
    QTest::newRow("overall by month for a handler")
        << "TFrmXiaoSouZenTiTonJiAnYue" << byHandler << withHandler(kept(yue, "ywrq", false, having(yueGo), QString()));
    QTest::newRow("overall by year") << "TFrmXiaoSouZenTiTonJiAnNian" << c << nian + ztOwn + having(nianGo, "ds");
    QTest::newRow("overall by customer") << "TFrmXiaoSouZenTiTonJiAnKeHu" << c
                                         << kept("select wldw", "wldw", false,
                                                 " group by wldw having sum(n) > 0 order by wldw asc", QString());
    QTest::newRow("overall by handler") << "TFrmXiaoSouZenTiTonJiAnJinSouRen" << c
                                        << kept("select jsr", "jsr", false,
                                                " group by jsr having sum(n) > 0 order by jsr asc", QString());
    QTest::newRow("overall by year for a handler, no whole month: the notes")
        << "TFrmXiaoSouZenTiTonJiAnNian" << noWholeMonthByHandler
        << withHandler(QString(nian + ztDays + nianGo).replace(from2, to2));
    // Without a whole month, the overall views by customer and by handler read the notes, with a
    // sort plan on the date index.
    QTest::newRow("overall by customer, no whole month: the notes")
        << "TFrmXiaoSouZenTiTonJiAnKeHu" << noWholeMonth
        << QString("select wldw" + zt + " group by wldw plan sort (shdzbst z index (ix_shdzb_ywrq)) order by wldw asc")
               .replace(from2, to2);
    QTest::newRow("overall by handler, no whole month: the notes")
        << "TFrmXiaoSouZenTiTonJiAnJinSouRen" << noWholeMonth
        << QString("select jsr" + zt + " group by jsr plan sort (shdzbst z index (ix_shdzb_ywrq)) order by jsr asc")
               .replace(from2, to2);
}

void tst_TonJiTiaoJian::viewStatements()
{
    QFETCH(QString, className);
    QFETCH(TTonJiTiaoJian, condition);
    QFETCH(QString, sql);
    // Looks up the view's configuration row by class name. The name must be Latin-1 to match the
    // row key.
    const TXiaoSouPeiZhi &row = XiaoSouPeiZhi(className.toLatin1().constData());
    // Panels the row hides are applied before the statement is built, so conditions left on those
    // panels add nothing.
    SheZhiYinCang(condition, YinCangMianBan(row));
    QCOMPARE(XiaoSouSql(row, condition), sql);
    // XuYaoHeBing must agree with whether the statement reads shdtjsp, the product month totals.
    QCOMPARE(XuYaoHeBing(row, condition), sql.contains(QStringLiteral("shdtjsp")));
}

// Each row's template type is served by the row's own print window, and the row
// hides what its family and its grouping make meaningless.
void tst_TonJiTiaoJian::viewRows()
{
    // The table must hold eleven rows, and the set below confirms their names are distinct.
    QCOMPARE(XiaoSouBiao().size(), size_t(11));
    QSet<QString> names;
    for (const TXiaoSouPeiZhi &row : XiaoSouBiao()) {
        names << QString::fromLatin1(row.sName);
        bool typeServed = false;
        // A row's template type counts as served only if MuBanLeiXinBiao pairs that type with this
        // row's own print window.
        for (const MuBanLeiXinInfo &t : MuBanLeiXinBiao())
            typeServed |= qstrcmp(t.mblx, row.mblx) == 0 && t.printWindow == row.printWindow;
        QVERIFY2(typeServed, row.mblx);
        const unsigned hidden = YinCangMianBan(row);
        // The status panel is hidden exactly for the MinXi family. The product panel is hidden for
        // ZenTi, or for rows whose rq text starts with spmc.
        QCOMPARE(bool(hidden & tjZuangTai), row.family == XiaoSouJiaZu::MinXi);
        QCOMPARE(bool(hidden & tjSangPin), row.family == XiaoSouJiaZu::ZenTi || QByteArray(row.rq).startsWith("spmc"));
        // Each row's first shortcut must appear in the shortcut list of its own date kind.
        QVERIFY(TonJi::RiQiKuaiJieXiang(row.riQi).contains(QString::fromUtf8(row.firstShortcut)));
    }
    QCOMPARE(names.size(), 11);
}

void tst_TonJiTiaoJian::reconciliationStatement()
{
    TCols_kv cols;
    // SonHuoDanZbzdSet fills the column set. The statement must start with its select list and end
    // with its order by.
    SonHuoDanZbzdSet(cols);
    const TDuiZangPeiZhi &row = DuiZangPeiZhi("TFrmSonHuoDanJuTonJi");
    const QString where = QStringLiteral(" where yx = 1");
    const QString sql = DuiZangSql(row, cols, where);
    // Two spaces stand before where: the table name is followed by a space, and the clause starts
    // with one.
    QVERIFY(sql.startsWith(cols.GetSql() + QStringLiteral(" from shdzbst  where yx = 1")));
    QVERIFY(sql.endsWith(cols.GetOrderBy()));
    QCOMPARE(QString::fromLatin1(DuiZangPeiZhi("TFrmSonHuoMinXiTonJi").stName), QStringLiteral("shdMxSt"));
    // the line statement's default columns name no sort: it still has an order
    TCols_kv lines;
    SonHuoMinXiZbzdSet(lines);
    // The line columns name no sort, yet the statement still ends ordered by ywrq, lsh and xh.
    QVERIFY(DuiZangSql(DuiZangPeiZhi("TFrmSonHuoMinXiTonJi"), lines, where)
                .endsWith(QStringLiteral("from shdMxSt  where yx = 1 order by ywrq asc, lsh asc, xh asc")));
}

// The tests run without an application object. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_APPLESS_MAIN(tst_TonJiTiaoJian)
#include "tst_TonJiTiaoJian.moc"

// Column sets: the default sets, the column file (load normalisation, exact output),
// select list, order clause, header click rule and display formats.
#include "AppState.h"
#include "ColInfo.h"
#include "DefaultColInfos.h"

#include <QFile>
#include <QTemporaryDir>
#include "TextFiles.h"

#include <QtTest>

namespace {

QString fieldsOf(const TCols_kv &cols)
{
    QStringList f;
    for (const TColInfo_kv &c : cols.ColInfos)
        f << c.DbZdm;
    return f.join(u',');
}

QString modesOf(const TCols_kv &cols)
{
    QString s;
    for (const TColInfo_kv &c : cols.ColInfos)
        s += QString::number(int(c.XSFS));
    return s;
}

QString fillsOf(const TCols_kv &cols)
{
    QString s;
    for (const TColInfo_kv &c : cols.ColInfos)
        s += QString::number(int(c.TXfs));
    return s;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class tst_ColInfo : public QObject {
    Q_OBJECT
private slots:
    void init() { XtszInfo = DefaultXtszInfo(); }

    void defaultSets_data();
    void defaultSets();
    void defaultSetsTakeDecimalsWhenRun();
    void defaultSetReplacesEverything();

    void load_data();
    void load();
    void missingFileKeepsDefaults();
    void oldGbkFileLoads();
    void equalPositionsKeepTheirOrder();
    void widths_data();
    void widths();
    void longSortListLoads();

    void saveIsByteExact();
    void saveFitsSortValuesAndRoundTrips();
    void saveToMissingFolderFails();

    void sqlAndOrderBy();
    void titleClick_data();
    void titleClick();
    void displayFormats();
};

void tst_ColInfo::defaultSets_data()
{
    QTest::addColumn<void *>("proc");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("show");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("import");
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("sort");   // SortField + " " + SortValue, empty for none

    auto p = [](TLbzdSetProcedure f) { return reinterpret_cast<void *>(f); };
    // Settings in init(): 2 decimals each; the test below changes them.
    QTest::newRow("account set BZ") << p(ZangTaoLbzdSet) << 4 << "BZ" << "备注" << 1 << 0 << 0 << -1 << false << 0 << "ZTM DESC";
    QTest::newRow("account set JLRQ") << p(ZangTaoLbzdSet) << 4 << "JLRQ" << "建立时间" << 4 << 0 << 0 << -1 << false << 2 << "ZTM DESC";
    QTest::newRow("product SPMC") << p(SangPinLbzdSet) << 8 << "SPMC" << "商品名称" << 1 << 2 << 0 << -1 << true << 2 << "SPMC DESC";
    QTest::newRow("product DJ") << p(SangPinLbzdSet) << 8 << "DJ" << "单价" << 2 << 0 << 0 << 2 << true << 2 << "SPMC DESC";
    QTest::newRow("product ID") << p(SangPinLbzdSet) << 8 << "ID" << "ID" << 1 << 3 << 0 << -1 << false << 2 << "SPMC DESC";
    QTest::newRow("partner CZ") << p(WangLaiDanWeiLbzdSet) << 13 << "CZ" << "传真" << 1 << 0 << 0 << -1 << true << 2 << "DWMC DESC";
    QTest::newRow("partner LBBH") << p(WangLaiDanWeiLbzdSet) << 13 << "LBBH" << "类别编号" << 1 << 3 << 0 << -1 << false << 2 << "DWMC DESC";
    QTest::newRow("employee CSRQ") << p(YuanGonLbzdSet) << 14 << "CSRQ" << "出生日期" << 3 << 0 << 0 << -1 << true << 2 << "YGXM DESC";
    QTest::newRow("employee KDL") << p(YuanGonLbzdSet) << 14 << "KDL" << "可登录" << 2 << 3 << 0 << -1 << false << 2 << "YGXM DESC";
    QTest::newRow("employee JM") << p(YuanGonLbzdSet) << 14 << "JM" << "助记码" << 1 << 0 << 0 << -1 << true << 2 << "YGXM DESC";
    QTest::newRow("note header YJQ") << p(SonHuoDanZbzdSet) << 33 << "YJQ" << "已结清" << 5 << 0 << 0 << -1 << false << 2 << "LSH DESC";
    QTest::newRow("note header LRSJ") << p(SonHuoDanZbzdSet) << 33 << "LRSJ" << "录入时间" << 4 << 0 << 0 << -1 << false << 2 << "LSH DESC";
    QTest::newRow("note header JSRLBBH") << p(SonHuoDanZbzdSet) << 33 << "JSRLBBH" << "JSRLBBH" << 1 << 3 << 0 << -1 << false << 2 << "LSH DESC";
    QTest::newRow("note lines lsh") << p(SonHuoDanCbzdSet) << 9 << "lsh" << "lsh" << 1 << 3 << 3 << -1 << false << 2 << "XH ASC";
    QTest::newRow("note lines XH") << p(SonHuoDanCbzdSet) << 9 << "XH" << "序号" << 0 << 0 << 3 << -1 << false << 2 << "XH ASC";
    QTest::newRow("note lines SL") << p(SonHuoDanCbzdSet) << 9 << "SL" << "数量" << 2 << 0 << 2 << 2 << false << 2 << "XH ASC";
    QTest::newRow("detail SPLBBH") << p(SonHuoMinXiZbzdSet) << 18 << "SPLBBH" << "SPLBBH" << 1 << 3 << 0 << -1 << false << 2 << "";
    QTest::newRow("detail XH") << p(SonHuoMinXiZbzdSet) << 18 << "XH" << "序号" << 0 << 0 << 0 << -1 << false << 2 << "";
    QTest::newRow("overall by customer") << p(XiaoSouZenTiAnKeHuZbzdSet) << 7 << "rq" << "客户名称" << 1 << 2 << 0 << -1 << false << 2 << "";
    QTest::newRow("overall YFZE") << p(XiaoSouZenTiAnRiQiZbzdSet) << 7 << "YFZE" << "运费总额" << 2 << 0 << 0 << 2 << false << 2 << "";
    QTest::newRow("detail by product") << p(XiaoSouMinXiAnSangPinZbzdSet) << 4 << "RQ" << "商品" << 1 << 2 << 0 << -1 << false << 2 << "";
    QTest::newRow("detail by handler zje") << p(XiaoSouMinXiAnJinSouRenZbzdSet) << 4 << "zje" << "总金额" << 2 << 0 << 0 << 2 << false << 2 << "";
}

void tst_ColInfo::defaultSets()
{
    QFETCH(void *, proc);
    QFETCH(int, count);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(int, type);
    QFETCH(int, show);
    QFETCH(int, fill);
    QFETCH(int, decimals);
    QFETCH(bool, import);
    QFETCH(int, align);
    QFETCH(QString, sort);

    TCols_kv cols;
    reinterpret_cast<TLbzdSetProcedure>(proc)(cols);
    QCOMPARE(cols.ColCount(), count);
    const int i = cols.IndexOfDbZdm(field);
    QVERIFY(i >= 0);
    const TColInfo_kv &c = cols.ColInfos[i];
    QCOMPARE(c.DbZdm, field);   // spelled as the set has it
    QCOMPARE(c.CxXsm, caption);
    QCOMPARE(int(c.Sjlx), type);
    QCOMPARE(int(c.XSFS), show);
    QCOMPARE(int(c.TXfs), fill);
    QCOMPARE(c.XSWS, decimals);
    QCOMPARE(c.CanInport, import);
    QCOMPARE(int(c.Dqfs), align);
    QCOMPARE(c.Lk, 80);
    QCOMPARE(c.Xh, 0);
    if (sort.isEmpty()) {
        QVERIFY(cols.SortFields.isEmpty());
        QVERIFY(cols.SortField.isEmpty());
    } else {
        QCOMPARE(cols.SortField + u' ' + cols.SortValue, sort);
        QCOMPARE(cols.SortFields, QStringList{cols.SortField});
        QCOMPARE(cols.SortValues, QStringList{cols.SortValue});
        QCOMPARE(cols.SortType, SingleFieldSort);
    }
}

void tst_ColInfo::defaultSetsTakeDecimalsWhenRun()
{
    XtszInfo.DanJiaXiaoSu = 3;
    XtszInfo.SuLiangXiaoSu = 1;
    XtszInfo.JinEXiaoSu = 4;
    TCols_kv lines;
    SonHuoDanCbzdSet(lines);
    QCOMPARE(lines.ColInfos[lines.IndexOfDbZdm("DJ")].XSWS, 3);
    QCOMPARE(lines.ColInfos[lines.IndexOfDbZdm("SL")].XSWS, 1);
    QCOMPARE(lines.ColInfos[lines.IndexOfDbZdm("JE")].XSWS, 4);
    QVERIFY(lines.ColInfos[lines.IndexOfDbZdm("JE")].SFZD);
    QVERIFY(!lines.ColInfos[lines.IndexOfDbZdm("SL")].SFZD);
    TCols_kv detail;
    XiaoSouMinXiAnRiQiZbzdSet(detail);
    QCOMPARE(detail.ColInfos[detail.IndexOfDbZdm("PJJ")].XSWS, 3);
    QCOMPARE(detail.ColInfos[detail.IndexOfDbZdm("ZSL")].XSWS, 1);
}

void tst_ColInfo::defaultSetReplacesEverything()
{
    TCols_kv cols;
    SonHuoDanZbzdSet(cols);
    cols.FSuoDinLieSu = 3;
    cols.SortType = MuiltFieldSort;
    SangPinLbzdSet(cols);
    QCOMPARE(fieldsOf(cols), QStringLiteral("SPMC,XHGG,DW,DJ,BZ,LBBH,JM,ID"));
    QCOMPARE(cols.FSuoDinLieSu, 0);
    QCOMPARE(cols.SortType, SingleFieldSort);
}

// Every row loads a file over the product set (SPMC,XHGG,DW,DJ,BZ,LBBH,JM,ID with
// display modes 2,2,0,0,0,3,0,3).
void tst_ColInfo::load_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("modes");
    QTest::addColumn<QString>("fills");
    QTest::addColumn<int>("frozen");
    QTest::addColumn<QString>("sortField");
    QTest::addColumn<QString>("sortValue");
    QTest::addColumn<QStringList>("sortFields");
    QTest::addColumn<QStringList>("sortValues");
    QTest::addColumn<int>("sortType");

    const QString order = "SPMC,XHGG,DW,DJ,BZ,LBBH,JM,ID";
    QTest::newRow("empty file: sort from the first column")
        << "" << order << "22000303" << "00000000" << 0 << "SPMC" << "desc" << QStringList{"SPMC"}
        << QStringList{"DESC"} << 0;
    QTest::newRow("order by xh")
        << "[SPMC]\r\nxh=2\r\n[XHGG]\r\nxh=1\r\n[DW]\r\nxh=0\r\n[DJ]\r\nxh=7\r\n[BZ]\r\nxh=3\r\n"
           "[LBBH]\r\nxh=4\r\n[JM]\r\nxh=6\r\n[ID]\r\nxh=5\r\n"
        << "DW,XHGG,SPMC,BZ,LBBH,ID,JM,DJ" << "02203300" << "00000000" << 0 << "DW" << "desc"
        << QStringList{"SPMC"} << QStringList{"DESC"} << 0;
    QTest::newRow("fixed display modes are not consulted")
        << "[spmc]\r\nfXianShiFangShi=1\r\n[LBBH]\r\nfXianShiFangShi=0\r\n[DW]\r\nfXianShiFangShi=2\r\n"
           "[DJ]\r\nfXianShiFangShi=1\r\n[BZ]\r\nfXianShiFangShi=0\r\n[JM]\r\nfXianShiFangShi=-4\r\n"
        << order << "22110313" << "00000000" << 0 << "SPMC" << "desc" << QStringList{"SPMC"}
        << QStringList{"DESC"} << 0;
    QTest::newRow("fill mode out of range becomes filled in")
        << "[DW]\r\nfTianXieFangShi=3\r\n[DJ]\r\nfTianXieFangShi=1\r\n[BZ]\r\nfTianXieFangShi=x\r\n"
        << order << "22000303" << "00010000" << 0 << "SPMC" << "desc" << QStringList{"SPMC"}
        << QStringList{"DESC"} << 0;
    QTest::newRow("too many frozen columns")
        << "[ColSortConfig]\r\nLockedColCount=99\r\n" << order << "22000303" << "00000000" << 0 << "SPMC"
        << "desc" << QStringList{"SPMC"} << QStringList{"DESC"} << 0;
    QTest::newRow("frozen columns within the set")
        << "[ColSortConfig]\r\nLockedColCount=8\r\n" << order << "22000303" << "00000000" << 8 << "SPMC"
        << "desc" << QStringList{"SPMC"} << QStringList{"DESC"} << 0;
    QTest::newRow("negative frozen count")
        << "[ColSortConfig]\r\nLockedColCount=-2\r\n" << order << "22000303" << "00000000" << 0 << "SPMC"
        << "desc" << QStringList{"SPMC"} << QStringList{"DESC"} << 0;
    QTest::newRow("duplicate and unknown sort fields")
        << "[ColSortConfig]\r\nSortFields=spmc,SPMC,NOPE,\r\nSortValues=ASC,up,desc,\r\nLastSortType=1\r\n"
        << order << "22000303" << "00000000" << 0 << "SPMC" << "desc" << QStringList{"spmc", "SPMC"}
        << QStringList{"ASC", "desc"} << 1;
    QTest::newRow("sort values padded")
        << "[ColSortConfig]\r\nSortFields=DW,DJ,BZ,\r\nSortValues=asc,\r\n" << order << "22000303"
        << "00000000" << 0 << "SPMC" << "desc" << QStringList{"DW", "DJ", "BZ"}
        << QStringList{"asc", "desc", "desc"} << 0;
    QTest::newRow("empty sort list falls back to the first column")
        << "[DW]\r\nxh=-1\r\n[ColSortConfig]\r\nSortFields=\r\nSortValues=\r\n"
        << "DW,SPMC,XHGG,DJ,BZ,LBBH,JM,ID" << "02200303" << "00000000" << 0 << "DW" << "desc"
        << QStringList{"DW"} << QStringList{"desc"} << 0;
    QTest::newRow("last sort kept with its capitals")
        << "[ColSortConfig]\r\nLastSortField= dj \r\nLastSortValue=ASC\r\nLastSortType=7\r\n" << order
        << "22000303" << "00000000" << 0 << "dj" << "ASC" << QStringList{"SPMC"} << QStringList{"DESC"} << 7;
    QTest::newRow("unknown last sort field and direction")
        << "[ColSortConfig]\r\nLastSortField=NOPE\r\nLastSortValue=upward\r\n" << order << "22000303"
        << "00000000" << 0 << "SPMC" << "desc" << QStringList{"SPMC"} << QStringList{"DESC"} << 0;
    QTest::newRow("unknown sections ignored, first section wins")
        << "[Other]\r\nxh=5\r\n[DW]\r\nxh=9\r\n[dw]\r\nxh=-9\r\n" << "SPMC,XHGG,DJ,BZ,LBBH,JM,ID,DW"
        << "22003030" << "00000000" << 0 << "SPMC" << "desc" << QStringList{"SPMC"} << QStringList{"DESC"} << 0;
}

void tst_ColInfo::load()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = dir.filePath("SpzlGlSname_db1.db");
    writeBytes(path, file.toUtf8());

    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.SetFromFile(path);
    QTEST(fieldsOf(cols), "fields");
    QTEST(modesOf(cols), "modes");
    QTEST(fillsOf(cols), "fills");
    QTEST(cols.FSuoDinLieSu, "frozen");
    QTEST(cols.SortField, "sortField");
    QTEST(cols.SortValue, "sortValue");
    QTEST(cols.SortFields, "sortFields");
    QTEST(cols.SortValues, "sortValues");
    QTEST(int(cols.SortType), "sortType");
    QCOMPARE(cols.SortValues.size(), cols.SortFields.size());
}

void tst_ColInfo::missingFileKeepsDefaults()
{
    TCols_kv cols;
    YuanGonLbzdSet(cols);
    cols.ColInfos[2].Xh = 5;   // not sorted when there is no file
    cols.SetFromFile(QStringLiteral("/nonexistent/YgzlGlSname_db1.db"));
    QCOMPARE(cols.ColInfos[0].DbZdm, QStringLiteral("YGXM"));
    QCOMPARE(cols.ColInfos[2].Xh, 5);
    QCOMPARE(cols.SortValue, QStringLiteral("DESC"));
}

void tst_ColInfo::oldGbkFileLoads()
{
    // a column file written by an old installation in the ANSI code page
    QTemporaryDir dir;
    const QString path = dir.filePath("f.db");
    writeBytes(path, toGbk(QStringLiteral("[旧设置]\r\n说明=商品列表\r\n[DW]\r\nxh=-1\r\n[ColSortConfig]\r\n"
                                          "LastSortField=DJ\r\nLastSortValue=ASC\r\n")));
    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.SetFromFile(path);
    QCOMPARE(fieldsOf(cols).left(2), QStringLiteral("DW"));
    QCOMPARE(cols.SortField, QStringLiteral("DJ"));
    QCOMPARE(cols.SortValue, QStringLiteral("ASC"));
}

void tst_ColInfo::widths_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("width");
    QTest::newRow("positive") << "120" << 120;
    QTest::newRow("negative keeps the default") << "-50" << 80;
    QTest::newRow("most negative keeps the default") << "-2147483648" << 80;
    QTest::newRow("zero keeps the default") << "0" << 80;
    QTest::newRow("not a number keeps the default") << "wide" << 80;
}

// A width read from the file is what the grid shows and what closing saves again.
void tst_ColInfo::widths()
{
    QFETCH(QString, stored);
    QFETCH(int, width);
    QTemporaryDir dir;
    const QString path = dir.filePath("SpzlGlSname_db1.db");
    writeBytes(path, QStringLiteral("[DW]\r\nfLk=%1\r\n").arg(stored).toUtf8());
    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.SetFromFile(path);
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("DW")].Lk, width);
    QVERIFY(cols.FileLines().contains(QStringLiteral("fLk=%1").arg(width)));
}

// A sort list hundreds of thousands of items long (a damaged or hostile file) loads
// in time linear in its length and is cut down to the set's fields.
void tst_ColInfo::longSortListLoads()
{
    constexpr int count = 320'000;
    QByteArray fields = "[ColSortConfig]\r\nLastSortType=1\r\nSortFields=";
    QByteArray values = "SortValues=";
    for (int i = 0; i < count; ++i) {
        fields += (i % 3 == 0 ? "DJ," : i % 3 == 1 ? "NOPE," : "dw,");
        values += "asc,";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("SpzlGlSname_db1.db");
    writeBytes(path, fields + "\r\n" + values + "\r\n");
    TCols_kv cols;
    SangPinLbzdSet(cols);
    QElapsedTimer clock;
    clock.start();
    cols.SetFromFile(path);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(cols.SortFields, (QStringList{"DJ", "dw"}));
    QCOMPARE(cols.SortValues, (QStringList{"asc", "asc"}));
}

void tst_ColInfo::equalPositionsKeepTheirOrder()
{
    // Only DJ and SPMC are placed by the file; the others keep 0 and must stay in
    // default order ahead of SPMC.
    QTemporaryDir dir;
    const QString path = dir.filePath("f.db");
    writeBytes(path, "[SPMC]\r\nxh=1\r\n[DJ]\r\nxh=0\r\n");
    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.SetFromFile(path);
    QCOMPARE(fieldsOf(cols), QStringLiteral("XHGG,DW,DJ,BZ,LBBH,JM,ID,SPMC"));
}

void tst_ColInfo::saveIsByteExact()
{
    TCols_kv cols;
    ZangTaoLbzdSet(cols);
    for (int i = 0; i < cols.ColCount(); ++i)
        cols.ColInfos[i].Xh = i;
    cols.ColInfos[1].Lk = 123;
    cols.ColInfos[3].XSFS = lxsYinCang;
    cols.FSuoDinLieSu = 2;
    cols.SortFields = {"ZTM", "BZ"};
    cols.SortValues = {"DESC", "asc"};
    cols.SortType = MuiltFieldSort;
    QTemporaryDir dir;
    const QString path = dir.filePath("ztxzSnamedg1.db");
    QVERIFY(cols.SaveToFile(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray expected =
        "[ZTM]\r\nfLk=80\r\nxh=0\r\nfDqfs=2\r\nfXianShiFangShi=0\r\nfTianXieFangShi=0\r\n"
        "[ZTDIR]\r\nfLk=123\r\nxh=1\r\nfDqfs=2\r\nfXianShiFangShi=0\r\nfTianXieFangShi=0\r\n"
        "[JLRQ]\r\nfLk=80\r\nxh=2\r\nfDqfs=2\r\nfXianShiFangShi=0\r\nfTianXieFangShi=0\r\n"
        "[BZ]\r\nfLk=80\r\nxh=3\r\nfDqfs=0\r\nfXianShiFangShi=1\r\nfTianXieFangShi=0\r\n"
        "[ColSortConfig]\r\nLockedColCount=2\r\nLastSortField=ZTM\r\nLastSortValue=DESC\r\nLastSortType=1\r\n"
        "SortFields=ZTM,BZ,\r\nSortValues=DESC,asc,\r\n";
    QCOMPARE(f.readAll(), expected);

    // No multi-column sort: nothing after the equals signs.
    TCols_kv bare;
    XiaoSouMinXiAnRiQiZbzdSet(bare);
    const QStringList lines = bare.FileLines();
    QVERIFY(lines.contains("SortFields="));
    QVERIFY(lines.contains("SortValues="));
    QVERIFY(lines.contains("LastSortField="));
}

void tst_ColInfo::saveFitsSortValuesAndRoundTrips()
{
    TCols_kv cols;
    SonHuoDanCbzdSet(cols);
    cols.SortFields = {"SPMC", "DJ", "SL"};
    cols.SortValues = {"asc"};
    cols.ColInfos[4].Lk = 200;
    cols.ColInfos[4].Xh = 1;
    cols.ColInfos[2].TXfs = ltxBuTian;   // a fixed fill mode stays fixed on the way back
    QTemporaryDir dir;
    const QString path = dir.filePath("ShdXxSnamedb2.db");
    QVERIFY(cols.SaveToFile(path));
    QCOMPARE(cols.SortValues, (QStringList{"asc", "", ""}));

    TCols_kv back;
    SonHuoDanCbzdSet(back);
    back.SetFromFile(path);
    QCOMPARE(back.SortFields, (QStringList{"SPMC", "DJ", "SL"}));
    QCOMPARE(back.SortValues, (QStringList{"asc", "desc", "desc"}));
    QCOMPARE(back.ColInfos[back.IndexOfDbZdm("DW")].Lk, 200);
    QCOMPARE(back.ColInfos[back.IndexOfDbZdm("SPMC")].TXfs, ltxBiTian);
}

void tst_ColInfo::saveToMissingFolderFails()
{
    TCols_kv cols;
    ZangTaoLbzdSet(cols);
    QVERIFY(!cols.SaveToFile(QStringLiteral("/nonexistent-folder/x_db1.db")));
}

void tst_ColInfo::sqlAndOrderBy()
{
    TCols_kv cols;
    ZangTaoLbzdSet(cols);
    QCOMPARE(cols.GetSql(), QStringLiteral("select ZTM,ZTDIR,JLRQ,BZ"));
    QCOMPARE(cols.GetOrderBy(), QStringLiteral(" order by ZTM DESC"));
    cols.SortType = MuiltFieldSort;
    cols.SortFields = {"JLRQ", "ZTM"};
    cols.SortValues = {"asc", "desc"};
    QCOMPARE(cols.GetOrderBy(), QStringLiteral(" order by JLRQ asc,ZTM desc"));
    QCOMPARE(TCols_kv().GetSql(), QStringLiteral("select "));
}

void tst_ColInfo::titleClick_data()
{
    QTest::addColumn<int>("sortType");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("sortValue");
    QTest::addColumn<QStringList>("sortValues");

    // Starting point: SortField SPMC "DESC"; SortFields SPMC, DJ with DESC, asc.
    const int reload = int(TitleClickResult::Reload);
    QTest::newRow("single: other column sorts ascending") << 0 << "DW" << reload << "asc" << QStringList{"DESC", "asc"};
    QTest::newRow("single: same column toggles") << 0 << "spmc" << reload << "asc" << QStringList{"DESC", "asc"};
    QTest::newRow("multi: listed column toggles") << 1 << "dj" << reload << "DESC" << QStringList{"DESC", "desc"};
    QTest::newRow("multi: other column does nothing")
        << 1 << "DW" << int(TitleClickResult::Nothing) << "DESC" << QStringList{"DESC", "asc"};
    QTest::newRow("bad sort type") << 3 << "DW" << int(TitleClickResult::BadSortType) << "DESC"
                                   << QStringList{"DESC", "asc"};
}

void tst_ColInfo::titleClick()
{
    QFETCH(int, sortType);
    QFETCH(QString, clicked);
    TCols_kv cols;
    SangPinLbzdSet(cols);
    cols.SortFields = {"SPMC", "DJ"};
    cols.SortValues = {"DESC", "asc"};
    cols.SortType = TSortType(sortType);
    QTEST(int(cols.TitleClick(clicked)), "result");
    QTEST(cols.SortValue, "sortValue");
    QTEST(cols.SortValues, "sortValues");
    if (sortType == 0 && clicked == "DW")
        QCOMPARE(cols.SortField, QStringLiteral("DW"));
    // A second click on the same column turns the direction back.
    if (sortType == 0) {
        cols.TitleClick(clicked);
        QCOMPARE(cols.SortValue, QStringLiteral("desc"));
    }
}

void tst_ColInfo::displayFormats()
{
    XtszInfo.JinEXiaoSu = 3;
    XtszInfo.SuLiangXiaoSu = 0;
    TCols_kv cols;
    SonHuoDanZbzdSet(cols);
    QCOMPARE(cols.DisplayFormat("djje"), QStringLiteral("0.000"));
    QCOMPARE(cols.DisplayFormat("YWRQ"), QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(cols.DisplayFormat("LRSJ"), QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    QCOMPARE(cols.DisplayFormat("DJBH"), QString());
    QCOMPARE(cols.DisplayFormat("NOPE"), QString());
    TCols_kv lines;
    SonHuoDanCbzdSet(lines);
    QCOMPARE(lines.DisplayFormat("SL"), QStringLiteral("0."));
}

QTEST_MAIN(tst_ColInfo)
#include "tst_ColInfo.moc"

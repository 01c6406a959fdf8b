// What the print windows hand to the engine, as data: the report print windows'
// table, condition fields and aliases, field aliases from the default column sets,
// blank rows, the minimum-count key and the program's functions.
#include "DaYinPeiZhi.h"

#include <QtTest>

class tst_DaYinPeiZhi : public QObject {
    Q_OBJECT
private slots:
    void blankRows_data();
    void blankRows();
    void minNumKeyIsPerTemplate();
    void functions_data();
    void functions();
    void functionsRegisteredUnderOneCategory();
    void aliasesFromDefaultSetKeepUserHiddenColumns();
    void reportWindows_data();
    void reportWindows();
};

void tst_DaYinPeiZhi::blankRows_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("3 lines, minimum 10") << 3 << 10 << QList<int>{4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("12 lines, minimum 10") << 12 << 10 << QList<int>{};
    QTest::newRow("lines fill it exactly") << 10 << 10 << QList<int>{};
    QTest::newRow("no lines") << 0 << 2 << QList<int>{1, 2};
}

void tst_DaYinPeiZhi::blankRows()
{
    QFETCH(int, lines);
    QFETCH(int, minimum);
    QFETCH(QList<int>, rows);
    QCOMPARE(KonHangXuHao(lines, minimum), rows);
}

void tst_DaYinPeiZhi::minNumKeyIsPerTemplate()
{
    QCOMPARE(MinNumKey(QStringLiteral("ShdMb"), QStringLiteral("默认模板")), QStringLiteral("ShdMb默认模板MinNum"));
    QVERIFY(MinNumKey(QStringLiteral("ShdMb"), QStringLiteral("甲"))
            != MinNumKey(QStringLiteral("ShdMb"), QStringLiteral("乙")));
}

void tst_DaYinPeiZhi::functions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("capitals of a number")
        << "f数字转大写金额" << QVariantList{1234.5} << QVariant("壹仟贰佰叁拾肆元伍角整");
    QTest::newRow("capitals of a decimal text, exactly")
        << "F数字转大写金额" << QVariantList{"0.015"} << QVariant("贰分整");
    QTest::newRow("capitals of 100亿") << "f数字转大写金额" << QVariantList{1e10} << QVariant("壹佰亿元整");
    QTest::newRow("one digit is a text") << "f单个整数转中文数" << QVariantList{7} << QVariant("柒");
    QTest::newRow("sign ignored") << "f单个整数转中文数" << QVariantList{-3} << QVariant("叁");
    QTest::newRow("first argument counts") << "f单个整数转中文数" << QVariantList{2, 9} << QVariant("贰");
}

void tst_DaYinPeiZhi::functions()
{
    QFETCH(QString, name);
    QFETCH(QVariantList, params);
    QFETCH(QVariant, result);
    const std::optional<QVariant> got = JiChuHanShuZhi(name, params);
    QVERIFY(got.has_value());
    QCOMPARE(got->toString(), result.toString());
    QVERIFY(!JiChuHanShuZhi(QStringLiteral("f细项记录数"), {}).has_value());   // the document window's
}

void tst_DaYinPeiZhi::functionsRegisteredUnderOneCategory()
{
    report::ReportFunctions f;
    ZhuCeJiChuHanShu(f);
    ZhuCeMingXiHanShu(f);
    QStringList names;
    for (const report::ReportFunctionInfo &info : f.functions()) {
        QCOMPARE(info.category, QStringLiteral("栖桐函数"));
        names << info.name;
    }
    QCOMPARE(names,
             (QStringList{QStringLiteral("f数字转大写金额"), QStringLiteral("f单个整数转中文数"),
                          QStringLiteral("f细项记录数"), QStringLiteral("f最少打印行")}));
    // what f单个整数转中文数 hands back is a text, and its declaration says so
    QVERIFY(f.functions().at(1).declaration.endsWith(QStringLiteral("): string;")));
}

void tst_DaYinPeiZhi::aliasesFromDefaultSetKeepUserHiddenColumns()
{
    TCols_kv cols;
    SonHuoDanZbzdSet(cols);
    cols.ColInfos[cols.IndexOfDbZdm(QStringLiteral("DJBH"))].XSFS = lxsYinCang;   // hidden by the user
    const QStringList aliases = FieldAliases(cols);
    QCOMPARE(aliases.first(), QStringLiteral("LSH=流水号"));
    QVERIFY(aliases.contains(QStringLiteral("DJBH=单据编号")));
    QVERIFY(aliases.contains(QStringLiteral("WLDW=客户名称")));
    QVERIFY(!aliases.contains(QStringLiteral("WLXX=WLXX")));   // always hidden
    QCOMPARE(aliases.size(), cols.ColCount() - 6);
}

void tst_DaYinPeiZhi::reportWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("resultName");
    QTest::addColumn<int>("conditionFields");
    QTest::addColumn<QString>("partnerCategoryAlias");
    QTest::newRow("delivery detail") << "TFrmSonHuoMinXiDuiZangDaYin"
                                     << "送货明细打印"
                                     << "明细表" << 18 << "往来单位分类";
    QTest::newRow("delivery notes") << "TFrmSonHuoDanJuDuiZangDaYin"
                                    << "送货单对账打印"
                                    << "主表" << 12 << "往来单位分类";
    QTest::newRow("detail by date") << "TFrmxiaoSouMinXitonJiDaYinAnRiQi"
                                    << "销售明细情况报表打印"
                                    << "主表" << 19 << "往来单位分类";
    QTest::newRow("detail by customer") << "TFrmXiaoSouMinXiTonJiAnKehuDaYin"
                                        << "销售明细情况客户报表"
                                        << "主表" << 15 << "";
    QTest::newRow("detail by handler") << "TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen"
                                       << "销售明细情况报表打印"
                                       << "主表" << 15 << "往来单位分类";
    QTest::newRow("detail by product") << "TFrmXiaoSouMinXiTonJiDaYinAnSangPin"
                                       << "销售明细情况报表打印"
                                       << "主表" << 13 << "往来单位分类";
    QTest::newRow("overall by date") << "TFrmxiaoSouZenTitonJiDaYinAnRiQi"
                                     << "销售整体情况报表打印"
                                     << "主表" << 13 << "往来单单位分类";
    QTest::newRow("overall by customer") << "TFrmXiaoSouZenTitonJiDaYinAnKeHu"
                                         << "销售整体情况报表打印"
                                         << "主表" << 9 << "";
    QTest::newRow("overall by handler") << "TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen"
                                        << "销售整体情况报表打印"
                                        << "主表" << 9 << "往来单单位分类";
}

void tst_DaYinPeiZhi::reportWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, resultName);
    QFETCH(int, conditionFields);
    QFETCH(QString, partnerCategoryAlias);
    const BaoBiaoDaYinPeiZhi *row = BaoBiaoDaYinPeiZhiOf(window);
    QVERIFY(row);
    QCOMPARE(QString::fromUtf8(row->caption), caption);
    QCOMPARE(QString::fromUtf8(row->resultName), resultName);
    const QList<TiaoJianZiDuan> fields = TiaoJianZiDuanOf(*row);
    QCOMPARE(fields.size(), conditionFields);
    QString alias;
    bool whole = false;
    for (const TiaoJianZiDuan &f : fields) {
        if (qstrcmp(f.field, "WangLaiDanWeiFenLei") == 0)
            alias = QString::fromUtf8(f.alias);
        whole = whole || qstrcmp(f.field, "ZonTiaoJian") == 0;
    }
    QCOMPARE(alias, partnerCategoryAlias);
    QCOMPARE(whole, conditionFields == 19 || !window.contains(QStringLiteral("SonHuo")));
    // the empty condition record has exactly these fields
    const MemTable tj = TiaoJianBiao(*row);
    QCOMPARE(tj.columnCount(), conditionFields);
    QCOMPARE(tj.column(0).name, QStringLiteral("QiRi"));
}

QTEST_MAIN(tst_DaYinPeiZhi)
#include "tst_DaYinPeiZhi.moc"

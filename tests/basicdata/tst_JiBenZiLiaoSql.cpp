// The configuration rows of the basic-data windows and the SQL and texts built from
// them: list, count and page queries, the search condition by field type, the
// category statements and the messages made from database errors.
#include "JiBenZiLiaoSql.h"
#include "JiBenZiLiaoXinXiSql.h"
#include "LieSouSuo.h"

#include <QtTest>

class tst_JiBenZiLiaoSql : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void rowOfTable();
    void categoryCondition_data();
    void categoryCondition();
    void pageQuery();
    void searchCondition_data();
    void searchCondition();
    void searchConditionsOffered_data();
    void searchConditionsOffered();
    void longestLikePiece_data();
    void longestLikePiece();
    void narrowedStatements();
    void categoryStatements();
    void failures_data();
    void failures();
    void noPermission();
    void saveStatements_data();
    void saveStatements();
    void saveFailures();
};

void tst_JiBenZiLiaoSql::rows_data()
{
    QTest::addColumn<int>("lei");
    QTest::addColumn<QString>("glName");
    QTest::addColumn<QString>("xzName");
    QTest::addColumn<QString>("zlTb");
    QTest::addColumn<QString>("flTb");
    QTest::addColumn<QList<int>>("qx");   // FlTj, FlXg, ZlTj, ZlXg, ZlSc, ZlDC
    QTest::addColumn<QString>("firstColumn");
    QTest::newRow("partners") << int(JbzlLei::WangLaiDanWei) << "WldwGlSname"
                              << "WldwXzSname"
                              << "wldwzl"
                              << "wldwfl" << QList<int>{25, 26, 27, 28, 29, 30} << "DWMC";
    QTest::newRow("employees") << int(JbzlLei::YuanGon) << "YgzlGlSname"
                               << "YgzlXzSname"
                               << "ygzl"
                               << "ygfl" << QList<int>{31, 32, 33, 34, 35, 36} << "YGXM";
    QTest::newRow("products") << int(JbzlLei::SangPin) << "SpzlGlSname"
                              << "SpZlXzSname"
                              << "spzl"
                              << "spfl" << QList<int>{19, 20, 21, 22, 23, 24} << "SPMC";
}

void tst_JiBenZiLiaoSql::rows()
{
    QFETCH(int, lei);
    QFETCH(QString, glName);
    QFETCH(QString, xzName);
    QFETCH(QString, zlTb);
    QFETCH(QString, flTb);
    QFETCH(QList<int>, qx);
    QFETCH(QString, firstColumn);
    const TJiBenZiLiaoPeiZhi &row = JbzlPeiZhi(JbzlLei(lei));
    QCOMPARE(row.sName(false), glName);
    QCOMPARE(row.sName(true), xzName);
    QCOMPARE(row.ZlSt(), zlTb);
    QCOMPARE(row.FlSt(), flTb);
    const QList<int> got{int(row.FlTjQx), int(row.FlXgQx), int(row.ZlTjQx),
                         int(row.ZlXgQx), int(row.ZlScQx), int(row.ZlDCQx)};
    QCOMPARE(got, qx);
    TCols_kv cols;
    row.LbzdSetPro(cols);
    QCOMPARE(cols.ColInfos.first().DbZdm, firstColumn);
}

void tst_JiBenZiLiaoSql::rowOfTable()
{
    QCOMPARE(JbzlPeiZhiOfTable(QStringLiteral("SPZL"))->Lei, JbzlLei::SangPin);
    QCOMPARE(JbzlPeiZhiOfTable(QStringLiteral("ygfl"))->Lei, JbzlLei::YuanGon);
    QVERIFY(!JbzlPeiZhiOfTable(QStringLiteral("shdzb")));
}

void tst_JiBenZiLiaoSql::categoryCondition_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("subs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root") << true << QStringList() << true << "";
    QTest::newRow("with subcategories") << false << QStringList{"a", "b", "c"} << true
                                        << " where lbbh in ('a','b','c')";
    QTest::newRow("own only") << false << QStringList{"a", "b"} << false << " where lbbh = 'a'";
    QTest::newRow("quote in a code") << false << QStringList{"a'b"} << true << " where lbbh in ('a''b')";
}

void tst_JiBenZiLiaoSql::categoryCondition()
{
    QFETCH(bool, root);
    QFETCH(QStringList, codes);
    QFETCH(bool, subs);
    QFETCH(QString, expected);
    QCOMPARE(JbzlSql::CategoryCondition(root, codes, subs), expected);
}

void tst_JiBenZiLiaoSql::pageQuery()
{
    const QString cond = JbzlSql::CategoryCondition(false, {QStringLiteral("x")}, false);
    QCOMPARE(JbzlSql::CountSql(QStringLiteral("spzl"), cond),
             QStringLiteral("select count(*) as jls from spzl where lbbh = 'x'"));
    const QString list = JbzlSql::ListSql(QStringLiteral("select SPMC,ID"), QStringLiteral("spzl"), cond);
    QCOMPARE(JbzlSql::PageSql(list, QStringLiteral(" order by SPMC DESC"), QStringLiteral(" rows 101 to 150")),
             QStringLiteral("select SPMC,ID from spzl where lbbh = 'x' order by SPMC DESC rows 101 to 150"));
    const QStringList first = JbzlSql::FirstLoadSqls(JbzlPeiZhi(JbzlLei::SangPin), QStringLiteral("select SPMC"),
                                                     QStringLiteral(" order by SPMC DESC"), 50);
    QCOMPARE(first,
             (QStringList{QStringLiteral("select SPMC from spzl order by SPMC DESC rows 1 to 50"),
                          QStringLiteral("select count(*) jls from spzl"),
                          QStringLiteral("select lbbh, lbmc, flbh from spfl order by cc asc")}));
}

void tst_JiBenZiLiaoSql::searchCondition_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("refusal");
    const QString notNumber = QStringLiteral("请输入正确的“数字”");
    QTest::newRow("text contains") << int(sjlxWb) << "包含"
                                   << "螺'丝"
                                   << "F like '%螺''丝%'"
                                   << "";
    QTest::newRow("text not contains") << int(sjlxWb) << "不包含"
                                       << "a"
                                       << "F not like '%a%'"
                                       << "";
    QTest::newRow("text equals") << int(sjlxWb) << "等于"
                                 << "a"
                                 << "F = 'a'"
                                 << "";
    QTest::newRow("text differs") << int(sjlxWb) << "不等于"
                                  << "a"
                                  << "F <> 'a'"
                                  << "";
    QTest::newRow("logical true") << int(sjlxLj) << "=真"
                                  << ""
                                  << "F = 1"
                                  << "";
    QTest::newRow("logical false") << int(sjlxLj) << "=假"
                                   << ""
                                   << "F = 0"
                                   << "";
    QTest::newRow("decimal trimmed") << int(sjlxXs) << ">"
                                     << " 12.5 "
                                     << "F > 12.5"
                                     << "";
    QTest::newRow("integer negative") << int(sjlxZs) << "="
                                      << "-3"
                                      << "F = -3"
                                      << "";
    QTest::newRow("number with letters") << int(sjlxXs) << "<"
                                         << "12a"
                                         << "" << notNumber;
    QTest::newRow("number smuggling sql") << int(sjlxZs) << "="
                                          << "1 or 1=1"
                                          << "" << notNumber;
    QTest::newRow("empty number") << int(sjlxXs) << "="
                                  << "  "
                                  << "" << notNumber;
    QTest::newRow("date") << int(sjlxRq) << "<"
                          << ""
                          << "F < '2024-03-05'"
                          << "";
    QTest::newRow("date and time") << int(sjlxRqsj) << "="
                                   << ""
                                   << "F = '2024-03-05 07:08:09'"
                                   << "";
    QTest::newRow("condition not offered") << int(sjlxWb) << ">"
                                           << "a"
                                           << ""
                                           << "请选择查找条件！";
    QTest::newRow("unknown type") << 9 << "="
                                  << "1"
                                  << ""
                                  << "出现未经认证的数据类型，请将此错误报告给我们。编号：200911121618";
}

void tst_JiBenZiLiaoSql::searchCondition()
{
    QFETCH(int, type);
    QFETCH(QString, condition);
    QFETCH(QString, text);
    QFETCH(QString, where);
    QFETCH(QString, refusal);
    const JbzlSql::SearchResult r = JbzlSql::SearchCondition(QStringLiteral("F"), type, condition, text,
                                                             QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    QCOMPARE(r.where, where);
    QCOMPARE(r.refusal, refusal);
}

void tst_JiBenZiLiaoSql::searchConditionsOffered_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("preselected");
    QTest::newRow("text") << int(sjlxWb) << QStringList{"包含", "不包含", "等于", "不等于"} << 0;
    QTest::newRow("logical") << int(sjlxLj) << QStringList{"=真", "=假"} << 0;
    QTest::newRow("decimal") << int(sjlxXs) << QStringList{">", "<", "="} << 2;
    QTest::newRow("date") << int(sjlxRq) << QStringList{">", "<", "="} << 2;
}

void tst_JiBenZiLiaoSql::searchConditionsOffered()
{
    QFETCH(int, type);
    QFETCH(QStringList, offered);
    QFETCH(int, preselected);
    QCOMPARE(SearchConditions(TSuJuLeiXin_kv(type)), offered);
    QCOMPARE(DefaultSearchCondition(TSuJuLeiXin_kv(type)), preselected);
}

void tst_JiBenZiLiaoSql::longestLikePiece_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("piece");
    QTest::newRow("no wildcard") << "螺栓 M8"
                                 << "螺栓 M8";
    QTest::newRow("percent") << "50%棉"
                             << "50";
    QTest::newRow("underscore, longest after") << "a_bcd%ef"
                                               << "bcd";
    QTest::newRow("first of equal length") << "ab%cd"
                                           << "ab";
    QTest::newRow("only wildcards") << "%_%"
                                    << "";
    QTest::newRow("a quote stays") << "O'B_x"
                                   << "O'B";
}

void tst_JiBenZiLiaoSql::longestLikePiece()
{
    QFETCH(QString, text);
    QFETCH(QString, piece);
    QCOMPARE(JbzlSql::LongestLikePiece(text), piece);
}

void tst_JiBenZiLiaoSql::narrowedStatements()
{
    // keys and names are quoted like every other text
    QCOMPARE(JbzlSql::KeyedWhere({QStringLiteral("a'1"), QStringLiteral("b")}, QStringLiteral("spmc like '%x%'")),
             QStringLiteral("id in ('a''1','b') and (spmc like '%x%')"));
    QCOMPARE(JbzlSql::KeyedWhere({}, QStringLiteral("spmc like '%x%'")), QStringLiteral("1 = 0"));
    QCOMPARE(JbzlSql::FromValuePageSql(QStringLiteral("select ID"), QStringLiteral("spzl"), QStringLiteral("SPMC"),
                                       true, QStringLiteral("O'B"), QString(), QStringLiteral(" order by SPMC desc"), 3,
                                       52),
             QStringLiteral("select ID from spzl where SPMC <= 'O''B' order by SPMC desc rows 3 to 52"));
    QCOMPARE(
        JbzlSql::FromValuePageSql(QStringLiteral("select ID"), QStringLiteral("spzl"), QStringLiteral("SPMC"), false,
                                  QStringLiteral("b"), QStringLiteral("JM like '%a%'"),
                                  QStringLiteral(" order by SPMC asc"), 1, 50),
        QStringLiteral("select ID from spzl where SPMC >= 'b' and (JM like '%a%') order by SPMC asc rows 1 to 50"));
}

void tst_JiBenZiLiaoSql::categoryStatements()
{
    QCOMPARE(
        JbzlSql::AddCategorySql(QStringLiteral("spfl"), QStringLiteral("2024"), QStringLiteral("五'金"), QString(), 1),
        QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('2024','五''金',null,1)"));
    QCOMPARE(JbzlSql::AddCategorySql(QStringLiteral("spfl"), QStringLiteral("c"), QStringLiteral("n"),
                                     QStringLiteral("p"), 3),
             QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values ('c','n','p',3)"));
    QCOMPARE(JbzlSql::RenameCategorySql(QStringLiteral("ygfl"), QStringLiteral("c"), QStringLiteral("新")),
             QStringLiteral("update ygfl set lbmc = '新' where lbbh = 'c'"));
    QCOMPARE(JbzlSql::DeleteAllSqls(QStringLiteral("spfl"), QStringLiteral("spzl")),
             (QStringList{QStringLiteral("delete from spfl"), QStringLiteral("delete from spzl")}));
    QCOMPARE(JbzlSql::DeleteRecordSql(QStringLiteral("spzl"), QStringLiteral("1'")),
             QStringLiteral("delete from spzl where id = '1'''"));
}

void tst_JiBenZiLiaoSql::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    const QString unique = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"UQ_SPFL_LBMC\"");
    const QString fk = QStringLiteral("violation of FOREIGN KEY constraint \"FK_SHDCB_SPZL\"");
    const QString ctrl = QStringLiteral("exception 1 E_CTRL_MEMBER ctrlmembercannotdelete: 默认员工");
    QTest::newRow("sibling exists") << "addSibling" << unique << "本级分类已存在相同的类别名称！";
    QTest::newRow("child exists") << "addChild" << unique << "同级分类下已存在相同的类别名称！";
    QTest::newRow("add other") << "addChild"
                               << "lock"
                               << "添加分类失败！lock";
    QTest::newRow("rename exists") << "rename" << unique << "同级分类下已存在相同的类别名称！";
    QTest::newRow("rename other") << "rename"
                                  << "lock"
                                  << "修改分类失败！lock";
    QTest::newRow("category with operator")
        << "deleteCategory" << ctrl << "有员工为操作员类型，不能被删除，如果需要删除，请先从操作员管理中删除该员工！";
    QTest::newRow("category other") << "deleteCategory" << fk << "删除分类失败！" + fk;
    QTest::newRow("record operator") << "deleteRecord" << ctrl
                                     << "此员工为操作员类型，不能被删除，如果需要删除，请先从操作员管理中删除该员工！";
    QTest::newRow("record in use") << "deleteRecord" << fk
                                   << "此条记录已在使用中，如需删除，请先删除所有和本记录相关的单据！";
    QTest::newRow("record other") << "deleteRecord"
                                  << "lock"
                                  << "删除失败！lock";
}

void tst_JiBenZiLiaoSql::failures()
{
    QFETCH(QString, operation);
    QFETCH(QString, error);
    QFETCH(QString, message);
    QString got;
    if (operation == QLatin1String("addSibling"))
        got = JbzlSql::AddCategoryFailure(error, true);
    else if (operation == QLatin1String("addChild"))
        got = JbzlSql::AddCategoryFailure(error, false);
    else if (operation == QLatin1String("rename"))
        got = JbzlSql::RenameCategoryFailure(error);
    else if (operation == QLatin1String("deleteCategory"))
        got = JbzlSql::DeleteCategoryFailure(error);
    else
        got = JbzlSql::DeleteRecordFailure(error);
    QCOMPARE(got, message);
}

void tst_JiBenZiLiaoSql::noPermission()
{
    QCOMPARE(JbzlSql::NoPermission(JbzlPeiZhi(JbzlLei::SangPin), QStringLiteral("添加")),
             QStringLiteral("当前用户没有“商品资料添加”权限！"));
    QCOMPARE(JbzlSql::NoPermission(JbzlPeiZhi(JbzlLei::WangLaiDanWei), QStringLiteral("删除")),
             QStringLiteral("当前用户没有“往来单位删除”权限！"));
}

void tst_JiBenZiLiaoSql::saveStatements_data()
{
    QTest::addColumn<int>("lei");
    QTest::addColumn<bool>("change");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("lbbh");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("partner insert")
        << int(JbzlLei::WangLaiDanWei) << false
        << QStringList{"甲'司", "行", "1", "2", "王", "3", "4", "路", "a@b", "注", "jm"} << ""
        << "insert into wldwzl(id, dwmc, khh, zh, sh, lxr,lxdh, cz, lxdz, dzyx, bz, lbbh, jm) values "
           "('k1','甲''司','行','1','2','王','3','4','路','a@b','注',null,'jm')"
        << "";
    QTest::newRow("employee insert")
        << int(JbzlLei::YuanGon) << false << QStringList{"张", "女", "1990-03-04", "2010-01-07", "", "", "", "", ""}
        << "c"
        << "insert into ygzl(Id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, lbbh, jm) values "
           "('k1','张','女','1990-3-4','2010-1-7','','','','','c','')"
        << "";
    QTest::newRow("product update")
        << int(JbzlLei::SangPin) << true << QStringList{"螺丝", "M3", "个", "12.5", "", "ls"} << "c"
        << "update spzl set   spmc = '螺丝', xhgg = 'M3', dw = '个', dj = 12.50, bz = '', lbbh = 'c', jm = 'ls' "
           "where id = 'k1'"
        << "";
    QTest::newRow("empty price is 0")
        << int(JbzlLei::SangPin) << false << QStringList{"螺丝", "", "", "", "", ""} << ""
        << "insert into spzl(Id, spmc, xhgg, dw, dj, bz, lbbh, jm) values ('k1','螺丝','','',0.00,'',null,'')"
        << "";
    QTest::newRow("price not a number") << int(JbzlLei::SangPin) << false << QStringList{"螺丝", "", "", "1e3", "", ""}
                                        << ""
                                        << ""
                                        << "“单价”必须是数字！";
    QTest::newRow("price smuggling sql") << int(JbzlLei::SangPin) << true
                                         << QStringList{"螺丝", "", "", "0, bz = 'x'", "", ""} << ""
                                         << ""
                                         << "“单价”必须是数字！";
}

void tst_JiBenZiLiaoSql::saveStatements()
{
    QFETCH(int, lei);
    QFETCH(bool, change);
    QFETCH(QStringList, values);
    QFETCH(QString, lbbh);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    QString got;
    const QString built = change ? JbzlXxSql::UpdateSql(JbzlLei(lei), QStringLiteral("k1"), values, lbbh, 2, &got)
                                 : JbzlXxSql::InsertSql(JbzlLei(lei), QStringLiteral("k1"), values, lbbh, 2, &got);
    QCOMPARE(built, sql);
    QCOMPARE(got, refusal);
}

void tst_JiBenZiLiaoSql::saveFailures()
{
    QCOMPARE(JbzlXxSql::SaveFailure(QStringLiteral("violation of FOREIGN KEY constraint")),
             QStringLiteral("所属分类不存在！"));
    QCOMPARE(JbzlXxSql::SaveFailure(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")),
             QStringLiteral("数据库中已存在相同记录！"));
    QCOMPARE(JbzlXxSql::SaveFailure(QStringLiteral("x")), QStringLiteral("保存到数据库失败！ax"));
    QCOMPARE(JbzlXxSql::DetailSql(JbzlPeiZhi(JbzlLei::YuanGon), QStringLiteral("1")),
             QStringLiteral("select * from fun_ygxxxq('1','(所有)')"));
}

QTEST_GUILESS_MAIN(tst_JiBenZiLiaoSql)
#include "tst_JiBenZiLiaoSql.moc"

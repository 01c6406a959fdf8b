// The account-set database (defzt/data.mdb) as the build stages it: its
// content, the derived values of the views, the cascades and refusals the
// windows rely on, and the detail procedures.
#include "SchemaDb.h"
#include "TestInstall.h"

#include <QtTest>

namespace {

const QString kAllPermissions = QString(300, u'1');

// The account-set initialisation list, word for word as the account-set
// code runs it on a fresh copy of the template.
QStringList initialisationList()
{
    QStringList sql{QStringLiteral("update ygzl set kdl = 0")};
    for (const char *t : {"SHDZB", "WLDWFL", "WLDWZL", "SPFL", "SPZL", "YGFL", "YGZL", "xtsz", "bhgz"})
        sql << QStringLiteral("delete from ") + QLatin1String(t);
    sql << QStringLiteral("insert into bhgz(stm, qz, bhw) values ('SHDZBST','No-','4204')");
    sql << QStringLiteral("insert into ygzl(id, ygxm, kdl, qx) values (001, '默认员工', 1,'") + kAllPermissions
               + QStringLiteral("')");
    return sql;
}

} // namespace

class tst_DataSchema : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<SchemaDb> m_db;
    int m_copy = 0;

    SchemaDb &db() { return *m_db; }
    void run(const QString &sql)
    {
        if (!db().exec(sql))
            QFAIL(qPrintable(sql + QStringLiteral(" -> ") + db().lastError()));
    }
    // A small account set: partner, carrier, handler and operator, products,
    // and a two-level category tree in each category table.
    void seedBasicData()
    {
        for (const char *fl : {"wldwfl", "ygfl", "spfl"}) {
            const QString t = QLatin1String(fl);
            run(QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values ('A', 'A', null, 1)").arg(t));
            run(QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values ('B', 'B', 'A', 2)").arg(t));
        }
        run(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '客户甲', 'B')"));
        run(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w2', '承运乙', 'A')"));
        run(QStringLiteral("insert into ygzl (id, ygxm, lbbh) values ('y1', '张三', 'B')"));
        run(QStringLiteral("insert into ygzl (id, ygxm, lbbh, kdl) values ('y2', '操作员', 'B', 1)"));
        run(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, lbbh) values ('s1', '螺丝', 'M3', '个', 'B')"));
        run(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, lbbh) values ('s2', '垫片', '', '个', 'A')"));
    }
    void addNote(const QString &lsh, const QString &djbh, const QString &extraCols = {},
                 const QString &extraVals = {})
    {
        run(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq%1) values ('%2', '%3', '客户甲', '张三', "
                           "'2012-10-8'%4)")
                .arg(extraCols, lsh, djbh, extraVals));
        run(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                           "('%1', 1, '螺丝', 'M3', '个', 2.5, 4, 10)").arg(lsh));
    }

private slots:
    // The embedded engine reads its lock folder once per process: one
    // installation serves every test, each test gets its own copy of data.mdb.
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    }
    void init()
    {
        m_db.reset();
        const QString path = m_install->copyTemplateDataDb(QStringLiteral("data%1.mdb").arg(++m_copy));
        m_db = std::make_unique<SchemaDb>(path);
        QVERIFY2(m_db->isOpen(), qPrintable(m_db->openError()));
    }
    void cleanup() { m_db.reset(); }
    void cleanupTestCase() { m_install.reset(); }

    void templateHoldsRuleOperatorAndSystemCategories()
    {
        for (const char *t : {"shdzb", "shdcb", "wldwzl", "spzl", "xtsz"})
            QCOMPARE(db().count(QLatin1String(t)), 0);
        for (const char *t : {"wldwfl", "ygfl", "spfl"}) {
            const auto rows = db().rows(QStringLiteral("select lbbh, lbmc, flbh, cc from ") + QLatin1String(t));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].value(0).toString(), QStringLiteral("00000000000000000"));
            QCOMPARE(rows[0].value(1).toString(), QStringLiteral("默认分类"));
            QVERIFY(rows[0].isNull(2));
            QCOMPARE(rows[0].value(3).toInt(), 1);
        }
        const auto rule = db().rows(QStringLiteral("select stm, qz, bhw from bhgz"));
        QCOMPARE(rule.size(), 1);
        QCOMPARE(rule[0].value(0).toString(), QStringLiteral("SHDZBST"));
        QCOMPARE(rule[0].value(1).toString(), QStringLiteral("No-"));
        QCOMPARE(rule[0].value(2).toString(), QStringLiteral("4204"));
        const auto op = db().rows(QStringLiteral("select id, ygxm, kdl, qx, mm, lbbh from ygzl"));
        QCOMPARE(op.size(), 1);
        QCOMPARE(op[0].value(0).toString(), QStringLiteral("001"));
        QCOMPARE(op[0].value(1).toString(), QStringLiteral("默认员工"));
        QCOMPARE(op[0].value(2).toInt(), 1);
        QCOMPARE(op[0].value(3).toString(), kAllPermissions);
        QVERIFY(op[0].isNull(4));
        QVERIFY(op[0].isNull(5));
    }

    // The standalone edition changes notes and basic data with every permission and
    // leaves nothing in the networked edition's change journal.
    void standaloneWritesNoJournalAndHoldsEveryPermission()
    {
        seedBasicData();
        addNote(QStringLiteral("L1"), QStringLiteral("No-2012100001"));
        run(QStringLiteral("update shdzb set ysh = 1 where lsh = 'L1'"));
        run(QStringLiteral("update shdzb set yjje = 5 where lsh = 'L1'"));
        run(QStringLiteral("delete from spzl where id = 's2'"));
        run(QStringLiteral("update ygzl set qx = '1' where id = 'y2'"));
        QCOMPARE(db().count(QStringLiteral("shd_journal")), 0);
    }

    // The list runs on an account set in use: notes, an operator filed in a
    // category, settings. Each statement must succeed in the given order.
    void initialisationListEmptiesAnAccountSet()
    {
        seedBasicData();
        addNote(QStringLiteral("L1"), QStringLiteral("No-2012100001"));
        run(QStringLiteral("insert into xtsz (djxsw, slxsw, jexsw, gsm) values (2, 2, 2, '公司')"));
        run(QStringLiteral("insert into bhgz (stm, qz, bhw) values ('other', 'X', '4223')"));

        for (const QString &sql : initialisationList())
            run(sql);

        for (const char *t : {"shdzb", "shdcb", "wldwzl", "spzl", "wldwfl", "ygfl", "spfl", "xtsz"})
            QCOMPARE(db().count(QLatin1String(t)), 0);
        const auto rule = db().rows(QStringLiteral("select stm, qz, bhw from bhgz"));
        QCOMPARE(rule.size(), 1);
        QCOMPARE(rule[0].value(0).toString(), QStringLiteral("SHDZBST"));
        QCOMPARE(rule[0].value(1).toString(), QStringLiteral("No-"));
        QCOMPARE(rule[0].value(2).toString(), QStringLiteral("4204"));
        const auto op = db().rows(QStringLiteral("select id, ygxm, kdl, qx from ygzl"));
        QCOMPARE(op.size(), 1);
        QCOMPARE(op[0].value(1).toString(), QStringLiteral("默认员工"));
        QCOMPARE(op[0].value(2).toInt(), 1);
        QCOMPARE(op[0].value(3).toString(), kAllPermissions);
        // The bare number 001 reaches the text key as the number 1: the key
        // "001" only survives when the statement quotes it.
        QCOMPARE(op[0].value(0).toString(), QStringLiteral("1"));
    }

    void headerViewAmounts_data()
    {
        QTest::addColumn<QString>("yjje");
        QTest::addColumn<QString>("yf");
        QTest::addColumn<QString>("bdys");
        QTest::addColumn<QString>("yjye");
        QTest::addColumn<int>("yjq");
        QTest::newRow("paid in full") << "14.50" << "0" << "14.5" << "0" << 1;
        QTest::newRow("freight changes nothing") << "14.50" << "20" << "14.5" << "0" << 1;
        QTest::newRow("one cent short") << "14.49" << "20" << "14.5" << "0.01" << 0;
        QTest::newRow("nothing received") << "0" << "0" << "14.5" << "14.5" << 0;
        QTest::newRow("overpaid") << "15" << "0" << "14.5" << "-0.5" << 1;
    }
    // Lines of 10.00 and 5.50 and a discount of 1, the header amount being
    // the sum of the lines as the entry window writes it.
    void headerViewAmounts()
    {
        QFETCH(QString, yjje);
        QFETCH(QString, yf);
        QFETCH(QString, bdys);
        QFETCH(QString, yjye);
        QFETCH(int, yjq);
        seedBasicData();
        run(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, djje, yhje, yjje, yf) values "
                           "('L1', 'D1', '客户甲', '张三', 15.50, 1, %1, %2)").arg(yjje, yf));
        run(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('L1', 1, '螺丝', 'M3', 10, 1, 10.00)"));
        run(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('L1', 2, '垫片', '', 5.5, 1, 5.50)"));

        const auto r = db().rows(QStringLiteral("select djje, bdys, yjye, yjq, yf, WLDWID, WLDWLBBH, JSRID, JSRLBBH "
                                                "from shdzbst where lsh = 'L1'"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(SchemaDb::money(r[0].value(QStringLiteral("djje"))).toString(), QStringLiteral("15.5"));
        QCOMPARE(SchemaDb::money(r[0].value(QStringLiteral("bdys"))).toString(), bdys);
        QCOMPARE(SchemaDb::money(r[0].value(QStringLiteral("yjye"))).toString(), yjye);
        QCOMPARE(r[0].value(QStringLiteral("yjq")).toInt(), yjq);
        QCOMPARE(r[0].value(QStringLiteral("WLDWID")).toString(), QStringLiteral("w1"));
        QCOMPARE(r[0].value(QStringLiteral("WLDWLBBH")).toString(), QStringLiteral("B"));
        QCOMPARE(r[0].value(QStringLiteral("JSRID")).toString(), QStringLiteral("y1"));
        QCOMPARE(r[0].value(QStringLiteral("JSRLBBH")).toString(), QStringLiteral("B"));
        QCOMPARE(SchemaDb::money(db().value(QStringLiteral("select sum(je) from shdmxst where lsh = 'L1'"))).toString(),
                 QStringLiteral("15.5"));
    }

    void headerViewKeepsEveryColumnAndEveryNote()
    {
        const QStringList own = {"lsh", "djbh", "ddh", "wldw", "dflxr", "dfdh", "dfdz", "jsr", "cydw",
                                 "cyr", "cydh", "ydhm", "yf", "djje", "yjje", "yhje", "fphm", "ywrq",
                                 "lrsj", "lry", "bz", "wldwxx", "wlxx", "yx", "ysh", "shr", "shsj"};
        QSqlRecord table = db().db().record(QStringLiteral("shdzb"));
        QSqlRecord view = db().db().record(QStringLiteral("shdzbst"));
        QCOMPARE(table.count(), own.size());
        for (const QString &c : own) {
            QVERIFY2(table.indexOf(c) >= 0, qPrintable(c));
            QVERIFY2(view.indexOf(c) >= 0, qPrintable(c));
        }
        for (const char *c : {"bdys", "yjye", "yjq", "WLDWID", "WLDWLBBH", "JSRID", "JSRLBBH"})
            QVERIFY2(view.indexOf(QLatin1String(c)) >= 0, c);

        // A note without customer and handler still shows, with empty keys.
        run(QStringLiteral("insert into shdzb (lsh, djbh) values ('L9', 'D9')"));
        const auto r = db().rows(QStringLiteral("select WLDWID, JSRID, yx, ysh, wldwxx, wlxx, yjq, lrsj "
                                                "from shdzbst where lsh = 'L9'"));
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].isNull(0));
        QVERIFY(r[0].isNull(1));
        QCOMPARE(r[0].value(2).toInt(), 1);   // yx
        QCOMPARE(r[0].value(3).toInt(), 0);   // ysh
        QCOMPARE(r[0].value(4).toInt(), 0);
        QCOMPARE(r[0].value(5).toInt(), 0);
        QCOMPARE(r[0].value(6).toInt(), 1);   // nothing owed
        QVERIFY(!r[0].isNull(7));
    }

    void detailViewColumns()
    {
        seedBasicData();
        addNote(QStringLiteral("L1"), QStringLiteral("D1"), QStringLiteral(", ysh, yjje, djje"),
                QStringLiteral(", 1, 10, 10"));
        run(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je, bz) values "
                           "('L1', 2, '垫片', null, 1, 3, 3, '线备注')"));
        const auto r = db().rows(QStringLiteral("select * from shdmxst where lsh = 'L1' order by xh"));
        QCOMPARE(r.size(), 2);
        for (const char *c : {"lsh", "djbh", "ddh", "wldw", "jsr", "ywrq", "ysh", "yx", "yjq", "xh", "spmc",
                              "xhgg", "dw", "dj", "sl", "je", "bz", "WLDWLBBH", "JSRLBBH", "SPLBBH"})
            QVERIFY2(r[0].indexOf(QLatin1String(c)) >= 0, c);
        QCOMPARE(r[0].value(QStringLiteral("djbh")).toString(), QStringLiteral("D1"));
        QCOMPARE(r[0].value(QStringLiteral("wldw")).toString(), QStringLiteral("客户甲"));
        QCOMPARE(r[0].value(QStringLiteral("jsr")).toString(), QStringLiteral("张三"));
        QCOMPARE(r[0].value(QStringLiteral("ywrq")).toDate(), QDate(2012, 10, 8));
        QCOMPARE(r[0].value(QStringLiteral("ysh")).toInt(), 1);
        QCOMPARE(r[0].value(QStringLiteral("yx")).toInt(), 1);
        QCOMPARE(r[0].value(QStringLiteral("yjq")).toInt(), 1);
        QCOMPARE(r[0].value(QStringLiteral("SPLBBH")).toString(), QStringLiteral("B"));
        QCOMPARE(r[0].value(QStringLiteral("WLDWLBBH")).toString(), QStringLiteral("B"));
        QCOMPARE(r[0].value(QStringLiteral("JSRLBBH")).toString(), QStringLiteral("B"));
        // A line written without a model matches the product whose model is empty.
        QCOMPARE(r[1].value(QStringLiteral("xhgg")).toString(), QString());
        QVERIFY(!r[1].isNull(QStringLiteral("xhgg")));
        QCOMPARE(r[1].value(QStringLiteral("SPLBBH")).toString(), QStringLiteral("A"));
        QCOMPARE(r[1].value(QStringLiteral("bz")).toString(), QStringLiteral("线备注"));
        QCOMPARE(db().value(QStringLiteral("select spmc || ' ' || xhgg from shdmxst where xh = 2")).toString(),
                 QStringLiteral("垫片 "));
    }

    void deletingHeaderRemovesLines()
    {
        seedBasicData();
        addNote(QStringLiteral("L1"), QStringLiteral("D1"));
        addNote(QStringLiteral("L2"), QStringLiteral("D2"));
        run(QStringLiteral("delete from shdzb where lsh = 'L1'"));
        QCOMPARE(db().value(QStringLiteral("select count(*) from shdcb where lsh = 'L1'")).toInt(), 0);
        QCOMPARE(db().value(QStringLiteral("select count(*) from shdcb where lsh = 'L2'")).toInt(), 1);
    }

    void categoryCascadeAtLevelOne()
    {
        seedBasicData();
        for (const char *fl : {"wldwfl", "ygfl", "spfl"}) {
            const QString t = QLatin1String(fl);
            run(QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values ('C', 'C', 'B', 3)").arg(t));
            run(QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values ('Z', 'Z', null, 1)").arg(t));
        }
        run(QStringLiteral("update ygzl set kdl = 0"));
        run(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w3', '深处', 'C')"));
        run(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w4', '别处', 'Z')"));
        run(QStringLiteral("insert into wldwzl (id, dwmc) values ('w5', '无类')"));
        run(QStringLiteral("insert into spzl (id, spmc, lbbh) values ('s3', '深处', 'C')"));
        run(QStringLiteral("insert into ygzl (id, ygxm, lbbh) values ('y3', '深处', 'C')"));

        for (const char *fl : {"wldwfl", "ygfl", "spfl"})
            run(QStringLiteral("delete from %1 where lbbh = 'A'").arg(QLatin1String(fl)));

        for (const char *fl : {"wldwfl", "ygfl", "spfl"}) {
            const auto left = db().rows(QStringLiteral("select lbbh from %1 order by lbbh").arg(QLatin1String(fl)));
            QStringList codes;
            for (const auto &r : left)
                codes << r.value(0).toString();
            QCOMPARE(codes, QStringList({QStringLiteral("00000000000000000"), QStringLiteral("Z")}));
        }
        const auto partners = db().rows(QStringLiteral("select id from wldwzl order by id"));
        QCOMPARE(partners.size(), 2);
        QCOMPARE(partners[0].value(0).toString(), QStringLiteral("w4"));
        QCOMPARE(partners[1].value(0).toString(), QStringLiteral("w5"));
        QCOMPARE(db().count(QStringLiteral("spzl")), 0);
        QCOMPARE(db().value(QStringLiteral("select count(*) from ygzl where lbbh is not null")).toInt(), 0);
        QCOMPARE(db().count(QStringLiteral("ygzl")), 1);   // the unfiled default operator
    }

    void deletingUsedRecordFails_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::newRow("product") << "delete from spzl where id = 's1'" << "spzl";
        QTest::newRow("customer") << "delete from wldwzl where id = 'w1'" << "wldwzl";
        QTest::newRow("carrier") << "delete from wldwzl where id = 'w2'" << "wldwzl";
        QTest::newRow("handler") << "delete from ygzl where id = 'y1'" << "ygzl";
        QTest::newRow("product category") << "delete from spfl where lbbh = 'A'" << "spzl";
        QTest::newRow("partner category") << "delete from wldwfl where lbbh = 'A'" << "wldwzl";
    }
    void deletingUsedRecordFails()
    {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        seedBasicData();
        run(QStringLiteral("update ygzl set kdl = 0"));
        addNote(QStringLiteral("L1"), QStringLiteral("D1"), QStringLiteral(", cydw"), QStringLiteral(", '承运乙'"));
        const int before = db().count(table);
        const int categories = db().count(QStringLiteral("spfl")) + db().count(QStringLiteral("wldwfl"));

        QVERIFY(!db().exec(statement));
        QVERIFY2(db().lastError().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive),
                 qPrintable(db().lastError()));
        QCOMPARE(db().count(table), before);
        QCOMPARE(db().count(QStringLiteral("spfl")) + db().count(QStringLiteral("wldwfl")), categories);
        QCOMPARE(db().count(QStringLiteral("shdcb")), 1);
    }

    void deletingOperatorIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("direct") << "delete from ygzl where id = 'y2'";
        QTest::newRow("category cascade") << "delete from ygfl where lbbh = 'A'";
        QTest::newRow("sub-category cascade") << "delete from ygfl where lbbh = 'B'";
    }
    void deletingOperatorIsRefused()
    {
        QFETCH(QString, statement);
        seedBasicData();
        QVERIFY(!db().exec(statement));
        QVERIFY2(db().lastError().contains(QStringLiteral("CtrlMemberCanNotDelete"), Qt::CaseInsensitive),
                 qPrintable(db().lastError()));
        QCOMPARE(db().count(QStringLiteral("ygfl")), 3);
        QCOMPARE(db().count(QStringLiteral("ygzl")), 3);
        // Once no longer an operator the same delete goes through.
        run(QStringLiteral("update ygzl set kdl = 0 where id = 'y2'"));
        run(statement);
        QCOMPARE(db().value(QStringLiteral("select count(*) from ygzl where id = 'y2'")).toInt(), 0);
    }

    void duplicatesAreRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("partner name") << "insert into wldwzl (id, dwmc) values ('x', '客户甲')";
        QTest::newRow("partner renamed onto another")
            << "update wldwzl set dwmc = '客户甲' where id = 'w2'";
        QTest::newRow("employee name") << "insert into ygzl (id, ygxm) values ('x', '张三')";
        QTest::newRow("product name and model") << "insert into spzl (id, spmc, xhgg) values ('x', '螺丝', 'M3')";
        QTest::newRow("product without model, null") << "insert into spzl (id, spmc, xhgg) values ('x', '垫片', null)";
        QTest::newRow("product without model, omitted") << "insert into spzl (id, spmc) values ('x', '垫片')";
        QTest::newRow("top-level category") << "insert into spfl (lbbh, lbmc, flbh, cc) values ('x', 'A', null, 1)";
        QTest::newRow("top-level category, empty parent")
            << "insert into spfl (lbbh, lbmc, flbh, cc) values ('x', 'A', '', 1)";
        QTest::newRow("sub-category") << "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('x', 'B', 'A', 2)";
        QTest::newRow("category renamed onto a sibling")
            << "update ygfl set lbmc = '00' where lbbh = 'A'";
        QTest::newRow("document number") << "insert into shdzb (lsh, djbh) values ('L2', 'D1')";
    }
    void duplicatesAreRefused()
    {
        QFETCH(QString, statement);
        seedBasicData();
        run(QStringLiteral("insert into ygfl (lbbh, lbmc, flbh, cc) values ('T', '00', null, 1)"));
        run(QStringLiteral("insert into shdzb (lsh, djbh) values ('L1', 'D1')"));
        QVERIFY(!db().exec(statement));
        QVERIFY2(db().lastError().contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive),
                 qPrintable(db().lastError()));
    }

    void similarNamesAreAccepted_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("same category name under another parent")
            << "insert into spfl (lbbh, lbmc, flbh, cc) values ('x', 'B', null, 1)";
        QTest::newRow("renaming a category to its own name") << "update spfl set lbmc = 'B' where lbbh = 'B'";
        QTest::newRow("same product name, other model") << "insert into spzl (id, spmc, xhgg) values ('x', '螺丝', 'M4')";
        QTest::newRow("category code empty means top level")
            << "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('x', 'New', '', 1)";
        QTest::newRow("record with empty category") << "insert into spzl (id, spmc, lbbh) values ('x', 'N', '')";
    }
    void similarNamesAreAccepted()
    {
        QFETCH(QString, statement);
        seedBasicData();
        run(statement);
    }

    void normalisedValues()
    {
        seedBasicData();
        run(QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh, cc) values ('x', 'New', '', 1)"));
        QVERIFY(db().value(QStringLiteral("select flbh from wldwfl where lbbh = 'x'")).isNull());
        run(QStringLiteral("insert into spzl (id, spmc, xhgg, lbbh) values ('x', 'N', null, '')"));
        const auto p = db().rows(QStringLiteral("select xhgg, lbbh from spzl where id = 'x'"));
        QCOMPARE(p[0].value(0).toString(), QString());
        QVERIFY(!p[0].isNull(0));
        QVERIFY(p[0].isNull(1));
        // An empty carrier is no carrier, on insert and on update.
        run(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, cydw) values ('L1', 'D1', '客户甲', '张三', '')"));
        QVERIFY(db().value(QStringLiteral("select cydw from shdzb where lsh = 'L1'")).isNull());
        run(QStringLiteral("update shdzb set cydw = '承运乙' where lsh = 'L1'"));
        run(QStringLiteral("update shdzb set cydw = '' where lsh = 'L1'"));
        QVERIFY(db().value(QStringLiteral("select cydw from shdzb where lsh = 'L1'")).isNull());
    }

    // The entry window tells the causes apart by the text: "ygzl" for the
    // handler, "wldw" for customer and carrier, both with "FOREIGN KEY".
    void unknownNamesAreRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("mustContain");
        QTest::addColumn<QString>("mustNotContain");
        QTest::newRow("handler") << "insert into shdzb (lsh, djbh, wldw, jsr) values ('L1', 'D1', '客户甲', '无此人')"
                                 << "ygzl" << "wldw";
        QTest::newRow("customer") << "insert into shdzb (lsh, djbh, wldw, jsr) values ('L1', 'D1', '无此户', '张三')"
                                  << "wldw" << "ygzl";
        QTest::newRow("carrier")
            << "insert into shdzb (lsh, djbh, wldw, jsr, cydw) values ('L1', 'D1', '客户甲', '张三', '无此户')"
            << "wldw"
            << "ygzl";
        QTest::newRow("record category") << "insert into spzl (id, spmc, lbbh) values ('x', 'N', 'nope')"
                                         << "spfl" << "ygzl";
        QTest::newRow("parent category") << "insert into ygfl (lbbh, lbmc, flbh, cc) values ('x', 'N', 'nope', 2)"
                                         << "ygfl" << "wldw";
    }
    void unknownNamesAreRefused()
    {
        QFETCH(QString, statement);
        QFETCH(QString, mustContain);
        QFETCH(QString, mustNotContain);
        seedBasicData();
        run(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values ('L0', 'D0', '客户甲', '张三')"));
        QVERIFY(!db().exec(statement));
        const QString e = db().lastError();
        QVERIFY2(e.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive), qPrintable(e));
        QVERIFY2(e.contains(mustContain, Qt::CaseInsensitive), qPrintable(e));
        QVERIFY2(!e.contains(mustNotContain, Qt::CaseInsensitive), qPrintable(e));
    }

    // A line may name a product that is not recorded (automatic recording off); the
    // product can be recorded later, and from then on it cannot be deleted.
    void lineWithUnrecordedProductIsStored()
    {
        seedBasicData();
        run(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr) values ('L0', 'D0', '客户甲', '张三')"));
        run(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg) values ('L0', 1, '螺丝', 'M9')"));
        QCOMPARE(db().value(QStringLiteral("select count(*) from shdmxst where spmc = '螺丝' and xhgg = 'M9'")).toInt(),
                 1);
        run(QStringLiteral("insert into spzl (id, spmc, xhgg) values ('m9', '螺丝', 'M9')"));
        QVERIFY(!db().exec(QStringLiteral("delete from spzl where id = 'm9'")));
        QVERIFY2(db().lastError().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive),
                 qPrintable(db().lastError()));
        QCOMPARE(db().value(QStringLiteral("select count(*) from spzl where id = 'm9'")).toInt(), 1);
    }

    // Renaming a partner, employee or product carries the name into the notes.
    void renamesCarryIntoNotes()
    {
        seedBasicData();
        addNote(QStringLiteral("L1"), QStringLiteral("D1"), QStringLiteral(", cydw"), QStringLiteral(", '承运乙'"));
        run(QStringLiteral("update wldwzl set dwmc = '客户甲改' where id = 'w1'"));
        run(QStringLiteral("update wldwzl set dwmc = '承运乙改' where id = 'w2'"));
        run(QStringLiteral("update ygzl set ygxm = '张三改' where id = 'y1'"));
        run(QStringLiteral("update spzl set spmc = '螺钉', xhgg = 'M3x5' where id = 's1'"));
        const auto r = db().rows(QStringLiteral("select m.wldw, z.cydw, m.jsr, m.spmc, m.xhgg, m.WLDWLBBH, m.SPLBBH from shdmxst m "
                                                "join shdzb z on z.lsh = m.lsh"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].value(0).toString(), QStringLiteral("客户甲改"));
        QCOMPARE(r[0].value(1).toString(), QStringLiteral("承运乙改"));
        QCOMPARE(r[0].value(2).toString(), QStringLiteral("张三改"));
        QCOMPARE(r[0].value(3).toString(), QStringLiteral("螺钉"));
        QCOMPARE(r[0].value(4).toString(), QStringLiteral("M3x5"));
        QCOMPARE(r[0].value(5).toString(), QStringLiteral("B"));
        QCOMPARE(r[0].value(6).toString(), QStringLiteral("B"));
    }

    void numberingRuleNameIgnoresCase()
    {
        for (const char *name : {"SHDZBST", "shdzbst", "Shdzbst"})
            QCOMPARE(db().value(QStringLiteral("select qz from bhgz where stm = '%1'").arg(QLatin1String(name))).toString(),
                     QStringLiteral("No-"));
        // The settings window rewrites the rule under the lower-case name.
        QVERIFY(db().db().transaction());
        run(QStringLiteral("delete from bhgz where STM = 'shdzbst'"));
        run(QStringLiteral("insert into bhgz (qz,bhw,STM) values ('SH','2001','shdzbst')"));
        QVERIFY(db().db().commit());
        QCOMPARE(db().count(QStringLiteral("bhgz")), 1);
        QCOMPARE(db().value(QStringLiteral("select bhw from bhgz where stm = 'Shdzbst'")).toString(),
                 QStringLiteral("2001"));
        // One rule per name, whatever its case.
        QVERIFY(!db().exec(QStringLiteral("insert into bhgz (stm, qz, bhw) values ('SHDZBST', 'Q', '4204')")));
    }

    void numberingPrefixIsUnique()
    {
        QVERIFY(!db().exec(QStringLiteral("insert into bhgz (stm, qz, bhw) values ('xsdzbst', 'No-', '4204')")));
        QVERIFY2(db().lastError().toUpper().contains(QStringLiteral("UNQ1_BHGZ")), qPrintable(db().lastError()));
        run(QStringLiteral("insert into bhgz (stm, qz, bhw) values ('xsdzbst', 'XS-', '4204')"));
        QVERIFY(!db().exec(QStringLiteral("update bhgz set qz = 'No-' where stm = 'xsdzbst'")));
        QVERIFY2(db().lastError().toUpper().contains(QStringLiteral("UNQ1_BHGZ")), qPrintable(db().lastError()));
    }

    void detailProcedurePath_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lbpath");
        QTest::newRow("partner under A\\B") << "fun_wldwxq" << "w1" << "dwmc" << "客户甲" << "(所有)\\A\\B";
        QTest::newRow("partner under A") << "fun_wldwxq" << "w2" << "dwmc" << "承运乙" << "(所有)\\A";
        QTest::newRow("employee under A\\B") << "fun_ygxxxq" << "y1" << "ygxm" << "张三" << "(所有)\\A\\B";
        QTest::newRow("employee without category") << "fun_ygxxxq" << "001" << "ygxm" << "默认员工" << "(所有)";
        QTest::newRow("product under A\\B") << "fun_spxq" << "s1" << "spmc" << "螺丝" << "(所有)\\A\\B";
        QTest::newRow("product under A") << "fun_spxq" << "s2" << "spmc" << "垫片" << "(所有)\\A";
    }
    void detailProcedurePath()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, id);
        QFETCH(QString, nameColumn);
        QFETCH(QString, name);
        QFETCH(QString, lbpath);
        seedBasicData();
        const auto r = db().rows(QStringLiteral("select * from %1('%2','(所有)')").arg(procedure, id));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].value(QStringLiteral("id")).toString(), id);
        QCOMPARE(r[0].value(nameColumn).toString(), name);
        QCOMPARE(r[0].value(QStringLiteral("lbpath")).toString(), lbpath);
        QVERIFY(db().rows(QStringLiteral("select * from %1('nope','(所有)')").arg(procedure)).isEmpty());
    }

    // The procedures return every column of their table, under the same names.
    void detailProceduresReturnAllColumns_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("id");
        QTest::newRow("partner") << "fun_wldwxq" << "wldwzl" << "w1";
        QTest::newRow("employee") << "fun_ygxxxq" << "ygzl" << "y1";
        QTest::newRow("product") << "fun_spxq" << "spzl" << "s1";
    }
    void detailProceduresReturnAllColumns()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, table);
        QFETCH(QString, id);
        seedBasicData();
        run(QStringLiteral("update ygzl set csrq = '1990-3-4', sjhm = '13800000000' where id = 'y1'"));
        run(QStringLiteral("update wldwzl set qcys = 12.3456, lxr = '李四' where id = 'w1'"));
        run(QStringLiteral("update spzl set dj = 2.5 where id = 's1'"));
        const auto fromTable = db().rows(QStringLiteral("select * from %1 where id = '%2'").arg(table, id));
        const auto fromProc = db().rows(QStringLiteral("select * from %1('%2','(所有)')").arg(procedure, id));
        QCOMPARE(fromProc.size(), 1);
        QCOMPARE(fromProc[0].count(), fromTable[0].count() + 1);
        for (int i = 0; i < fromTable[0].count(); ++i) {
            const QString col = fromTable[0].fieldName(i);
            QCOMPARE(fromProc[0].value(col), fromTable[0].value(i));
        }
    }

    void settingsDecimalsStayWithinColumns()
    {
        run(QStringLiteral("insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, yj, ZDJXSP, ZDJXYG, "
                           "ZDJXWLDW) values (4, 0, 2, '公司', '地址', '人', '电话', '传真', '100000', 'w', 'e', 1, 0, 1)"));
        QVERIFY(!db().exec(QStringLiteral("insert into xtsz(djxsw, slxsw, jexsw) values (5, 2, 2)")));
        QCOMPARE(db().count(QStringLiteral("xtsz")), 1);
    }

    void templatesAreStoredWhole()
    {
        QByteArray bytes("<?xml version=\"1.0\"?>\0\xff\xfe", 24);
        bytes += QByteArray(100000, 'x');
        QSqlQuery q(db().db());
        QVERIFY(q.prepare(QStringLiteral("insert into dymb(mblx, mbm, mb) values ('ShdMb', '默认', :mbb)")));
        q.bindValue(QStringLiteral(":mbb"), bytes);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QCOMPARE(db().value(QStringLiteral("select mb from dymb where mblx = 'ShdMb' and mbm = '默认'")).toByteArray(),
                 bytes);
        QVERIFY(!db().exec(QStringLiteral("insert into dymb(mblx, mbm) values ('ShdMb', '默认')")));
        QVERIFY(db().lastError().contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive));
    }
};

QTEST_GUILESS_MAIN(tst_DataSchema)
#include "tst_DataSchema.moc"

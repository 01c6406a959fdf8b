// The plans Firebird chooses for the data service's hot queries on the account-set
// template: numbering and the note list walk an index on djbh instead of sorting
// every note, and no query reads a table from end to end.
#include "BianHaoGuiZe.h"
#include "TestInstall.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class tst_QueryPlans : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestInstall> m_install;
    QString m_db;

    // The plan isql prints for sql, prepared but not run (the file is not opened by
    // this process: embedded Firebird lets only one process hold it).
    QString plan(const QString &sql, QString *error)
    {
        QProcess isql;
        isql.start(QStringLiteral(SHDGL_ISQL),
                   {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                    QStringLiteral("sysdba"), QStringLiteral("-password"), QStringLiteral("quiltbone"), m_db});
        if (!isql.waitForStarted()) {
            *error = isql.errorString();
            return {};
        }
        isql.write(("SET PLANONLY ON;\n" + sql + ";\n").toUtf8());
        isql.closeWriteChannel();
        if (!isql.waitForFinished(60000)) {
            isql.kill();
            isql.waitForFinished();
            *error = QStringLiteral("isql did not finish");
            return {};
        }
        // isql prints the plans of a view's subqueries first and the statement's own last
        const QString out = QString::fromUtf8(isql.readAllStandardOutput());
        QString last;
        for (const QRegularExpressionMatch &m :
             QRegularExpression(QStringLiteral("^PLAN .*$"), QRegularExpression::MultilineOption).globalMatch(out))
            last = m.captured(0);
        if (last.isEmpty())
            *error = out + QString::fromUtf8(isql.readAllStandardError());
        return last;
    }

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
        m_db = m_install->copyTemplateDataDb(QStringLiteral("plans.mdb"));
        QVERIFY(QFile::exists(m_db));
    }

    void usesIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");   // part of the plan

        QTest::newRow("latest number of a head")
            << LatestBianHaoSql(QStringLiteral("Shdzbst"), QStringLiteral("No-202412"), 4)
            << QStringLiteral("Z ORDER IX_SHDZB_DJBH_DESC");
        QTest::newRow("note list, newest first")
            << QStringLiteral("select * from shdzbst order by djbh desc rows 1 to 50")
            << QStringLiteral("Z ORDER IX_SHDZB_DJBH_DESC");
        QTest::newRow("note list, oldest first")
            << QStringLiteral("select * from shdzbst order by djbh rows 1 to 50")
            << QStringLiteral("Z ORDER UQ_SHDZB_DJBH");
        QTest::newRow("one note by key")
            << QStringLiteral("select * from shdzbst where lsh = '20241231233000000'")
            << QStringLiteral("Z INDEX (PK_SHDZB)");
        QTest::newRow("lines of a note")
            << QStringLiteral("select * from shdmxst where lsh = '20241231233000000' order by xh")
            << QStringLiteral("C ORDER PK_SHDCB");   // the key's first part bounds the walk
        QTest::newRow("product list, first page")
            << QStringLiteral("select SPMC,XHGG,ID from spzl order by SPMC DESC rows 1 to 50")
            << QStringLiteral("SPZL ORDER IX_SPZL_SPMC_DESC");
        QTest::newRow("partner list, first page")
            << QStringLiteral("select DWMC,ID from wldwzl order by DWMC DESC rows 1 to 50")
            << QStringLiteral("WLDWZL ORDER IX_WLDWZL_DWMC_DESC");
        QTest::newRow("employee list, first page")
            << QStringLiteral("select YGXM,ID from ygzl order by YGXM DESC rows 1 to 50")
            << QStringLiteral("YGZL ORDER IX_YGZL_YGXM_DESC");
        // the entry window's automatic price: the newest line first from the index
        QTest::newRow("last price of a product")
            << QStringLiteral("select first 1 dj from shdjg where spmc = '螺栓' and xhgg = 'M8' "
                              "order by spmc desc, xhgg desc, ywrq desc, lsh desc, xh desc")
            << QStringLiteral("SHDJG ORDER IX_SHDJG_SP");
        QTest::newRow("last price to a customer")
            << QStringLiteral("select first 1 dj from shdjg where spmc = '螺栓' and xhgg = 'M8' and wldw = '客户' "
                              "order by spmc desc, xhgg desc, wldw desc, ywrq desc, lsh desc, xh desc")
            << QStringLiteral("SHDJG ORDER IX_SHDJG_SP_WLDW");
        // the reference price dialog
        QTest::newRow("reference price of a product")
            << QStringLiteral("select first 1 c.dj from shdcb c left join shdzb z on z.lsh = c.lsh "
                              "where c.spmc = '螺栓' and c.xhgg = 'M8' order by z.ywrq desc, z.djbh desc, c.xh desc")
            << QStringLiteral("C INDEX (IX_SHDCB_SPMC_XHGG)");
        QTest::newRow("audit state of a note")
            << QStringLiteral("select yx, ysh from Shdzb where lsh = '20241231233000000'")
            << QStringLiteral("INDEX (PK_SHDZB)");
    }

    void usesIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QString error;
        const QString p = plan(sql, &error);
        QVERIFY2(!p.isEmpty(), qPrintable(error));
        QVERIFY2(p.contains(expected), qPrintable(p));
        QVERIFY2(!p.contains(QStringLiteral("NATURAL")), qPrintable(p));
    }
};

QTEST_GUILESS_MAIN(tst_QueryPlans)
#include "tst_QueryPlans.moc"

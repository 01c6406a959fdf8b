// The three database files the build stages: each opens in isql-fb and holds
// its tables; main.mdb carries the account-set list and the management password.
#include "SchemaDb.h"
#include "TestInstall.h"

#include <QProcess>
#include <QtTest>

class tst_SchemaFiles : public QObject {
    Q_OBJECT

    // The embedded engine reads its lock folder once per process, so one
    // installation serves every test; tests that write take their own copy.
    std::unique_ptr<TestInstall> m_install;
    int m_copy = 0;

    QString freshMainDb()
    {
        const QString path = m_install->path() + QStringLiteral("main%1.mdb").arg(++m_copy);
        if (!QFile::copy(m_install->mainDb(), path))
            return {};
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<TestInstall>();
        QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    }
    void cleanupTestCase() { m_install.reset(); }

    void isqlOpensEachFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("main.mdb") << "data/main.mdb" << QStringList{"ZTLB", "ZTGLMM"};
        QTest::newRow("data.mdb") << "defzt/data.mdb"
                                  << QStringList{"WLDWFL", "YGFL", "SPFL", "WLDWZL", "YGZL", "SPZL", "SHDZB",
                                                 "SHDCB", "BHGZ", "XTSZ", "DYMB"};
        QTest::newRow("dymb.mdb") << "defzt/dymb.mdb" << QStringList{"DYMB"};
    }
    void isqlOpensEachFile()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, tables);
        const bool dataDb = file.endsWith(QStringLiteral("data.mdb"));
        QProcess isql;
        isql.start(QStringLiteral(SHDGL_ISQL), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                                                QStringLiteral("UTF8"), QStringLiteral("-u"), QStringLiteral("sysdba"),
                                                QStringLiteral("-p"), QStringLiteral("quiltbone"),
                                                m_install->path() + file});
        QVERIFY(isql.waitForStarted());
        isql.write(dataDb ? "show tables;\nshow views;\n" : "show tables;\n");
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        const QString out = QString::fromUtf8(isql.readAllStandardOutput());
        const QString err = QString::fromUtf8(isql.readAllStandardError());
        QCOMPARE(isql.exitCode(), 0);
        QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
        for (const QString &t : tables)
            QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(t))), qPrintable(out));
        if (dataDb) {
            QVERIFY2(out.contains(QStringLiteral("SHDZBST")), qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("SHDMXST")), qPrintable(out));
        }
    }

    void mainDbHoldsPasswordAndNoAccountSets()
    {
        SchemaDb db(freshMainDb());
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
        const auto pw = db.rows(QStringLiteral("select * from ZTGLMM"));
        QCOMPARE(pw.size(), 1);
        QCOMPARE(pw[0].value(QStringLiteral("mm")).toString(), QStringLiteral("123"));
        QCOMPARE(db.count(QStringLiteral("ztlb")), 0);
        QVERIFY(db.exec(QStringLiteral("update ztglmm set mm = ''")));
        QCOMPARE(db.value(QStringLiteral("select mm from ztglmm")).toString(), QString());
    }

    void accountSetList_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("second set") << "insert into ztlb(ztm, ztdir, bz, jlrq) values ('分公司','fgs2','', current_timestamp)"
                                    << true;
        QTest::newRow("same name, other case")
            << "insert into ztlb(ztm, ztdir, bz, jlrq) values ('MAIN','b1','', current_timestamp)" << false;
        QTest::newRow("same folder") << "insert into ztlb(ztm, ztdir, bz, jlrq) values ('其他','abc1','', current_timestamp)"
                                     << false;
        QTest::newRow("folder leaving the data folder")
            << "insert into ztlb(ztm, ztdir, bz, jlrq) values ('x','../x','', current_timestamp)" << false;
        QTest::newRow("upper-case folder") << "insert into ztlb(ztm, ztdir, bz, jlrq) values ('x','ABC','', current_timestamp)"
                                           << false;
        QTest::newRow("empty folder") << "insert into ztlb(ztm, ztdir, bz, jlrq) values ('x','','', current_timestamp)"
                                      << false;
    }
    void accountSetList()
    {
        QFETCH(QString, statement);
        QFETCH(bool, accepted);
        SchemaDb db(freshMainDb());
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
        QVERIFY(db.exec(QStringLiteral("insert into ztlb(ztm, ztdir, bz, jlrq) values ('Main','abc1','备注', current_timestamp)")));
        QCOMPARE(db.exec(statement), accepted);
        QCOMPARE(db.count(QStringLiteral("ztlb")), accepted ? 2 : 1);
        QVERIFY(db.exec(QStringLiteral("delete from ztlb where ztm = 'Main'")));
        QCOMPARE(db.count(QStringLiteral("ztlb")), accepted ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(tst_SchemaFiles)
#include "tst_SchemaFiles.moc"

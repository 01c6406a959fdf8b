// Numbering rules and the login check on a real account-set database.
#include "AppInfo.h"
#include "Clock.h"
#include "FbConnection.h"
#include "KvClasses.h"
#include "Md5Routines.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "TestInstall.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

class tst_SuJuKuCaoZuo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ruleFromTable();
    void ruleDefaultsWithoutRow();
    void numbering_data();
    void numbering();
    void numberQueryFailureGivesEmpty();

    void login_data();
    void login();
    void loginFillsRecord();

private:
    void exec(const QString &sql);
    void checkGuesses(const TBianHaoGuiZeInfo &rule, const QDate &today, const QString &expected);
    void setToday(const QDate &d) { setClock([d] { return QDateTime(d, QTime(10, 0)); }); }

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<FbConnection> m_con;
    int m_copy = 0;
};

void tst_SuJuKuCaoZuo::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_SuJuKuCaoZuo::init()
{
    const QString path = m_install->copyTemplateDataDb(QStringLiteral("t%1.mdb").arg(++m_copy));
    QVERIFY(!path.isEmpty());
    m_con = std::make_unique<FbConnection>();
    QVERIFY2(m_con->open(path), qPrintable(m_con->errorText()));
}

void tst_SuJuKuCaoZuo::cleanup()
{
    m_con.reset();
    setClock({});
}

void tst_SuJuKuCaoZuo::exec(const QString &sql)
{
    QSqlQuery q(m_con->database());
    QVERIFY2(q.exec(sql), qPrintable(sql + u' ' + q.lastError().text()));
}

void tst_SuJuKuCaoZuo::ruleFromTable()
{
    QSqlDatabase db = m_con->database();
    TBianHaoGuiZeInfo rule;
    // the initial rule is stored as "SHDZBST"; the entry window asks for "Shdzbst"
    QVERIFY(GetBianHaoGuiZe(db, QStringLiteral("Shdzbst"), rule));
    QCOMPARE(rule.QianZui, QStringLiteral("No-"));
    QCOMPARE(rule.Nian, 4);
    QCOMPARE(rule.Yue, 2);
    QCOMPARE(rule.Ri, 0);
    QCOMPARE(rule.Sun, 4);
}

void tst_SuJuKuCaoZuo::ruleDefaultsWithoutRow()
{
    exec(QStringLiteral("delete from bhgz"));
    QSqlDatabase db = m_con->database();
    TBianHaoGuiZeInfo rule;
    QVERIFY(GetBianHaoGuiZe(db, QStringLiteral("shdzbst"), rule));
    QCOMPARE(rule.QianZui, QStringLiteral("No."));
    QCOMPARE(rule.Sun, 3);
    QCOMPARE(rule.MinCen, QStringLiteral("shdzbst"));
    setToday(QDate(2012, 10, 8));
    QString number;
    GetNewBianHao(db, rule, QStringLiteral("Shdzbst"), number);
    QCOMPARE(number, QStringLiteral("No.20121008001"));
    checkGuesses(rule, QDate(2012, 10, 8), number);
}

// The rule and the number read together come to the same number whatever the guess:
// the rule itself, one of another head, one of another length; the guess becomes the
// rule read.
void tst_SuJuKuCaoZuo::checkGuesses(const TBianHaoGuiZeInfo &rule, const QDate &today, const QString &expected)
{
    TBianHaoGuiZeInfo otherHead = rule;
    otherHead.QianZui += u'X';
    TBianHaoGuiZeInfo otherLength = rule;
    otherLength.Sun = rule.Sun == 3 ? 5 : 3;
    for (TBianHaoGuiZeInfo guess : {rule, otherHead, otherLength}) {
        QSqlQuery holder(m_con->database());
        QString number;
        QVERIFY(GetBianHaoGuiZeAndNumber(PrepareOn(holder), QStringLiteral("Shdzbst"), guess, number));
        QCOMPARE(number, expected);
        QCOMPARE(BianHaoHead(guess, today), BianHaoHead(rule, today));
        QCOMPARE(guess.Sun, rule.Sun);
    }
}

void tst_SuJuKuCaoZuo::numbering_data()
{
    QTest::addColumn<QString>("bhw");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");

    const QDate oct8(2012, 10, 8);
    QTest::newRow("first of the head") << "4204" << "No-" << QStringList() << oct8 << "No-2012100001";
    QTest::newRow("continues from the highest")
        << "4204" << "No-" << QStringList{"No-2012100007", "No-2012100041", "No-2012100009"} << oct8
        << "No-2012100042";
    QTest::newRow("new month restarts")
        << "4204" << "No-" << QStringList{"No-2012100041"} << QDate(2012, 11, 1) << "No-2012110001";
    QTest::newRow("new year restarts")
        << "4204" << "No-" << QStringList{"No-2012120041"} << QDate(2013, 12, 1) << "No-2013120001";
    QTest::newRow("new day restarts with day in rule")
        << "2222" << "A" << QStringList{"A12100815"} << QDate(2012, 10, 9) << "A12100901";
    QTest::newRow("same day continues with day in rule")
        << "2222" << "A" << QStringList{"A12100815"} << oct8 << "A12100816";
    QTest::newRow("hand-typed other lengths ignored")
        << "4204" << "No-" << QStringList{"No-2012100005", "No-20121099", "No-201210999999"} << oct8
        << "No-2012100006";
    QTest::newRow("serial overflow grows a digit")
        << "4204" << "No-" << QStringList{"No-2012109999"} << oct8 << "No-20121010000";
    QTest::newRow("after overflow numbering continues")
        << "4204" << "No-" << QStringList{"No-2012109999", "No-20121010000"} << oct8 << "No-20121010001";
    QTest::newRow("zero serial digits")
        << "4200" << "No-" << QStringList() << oct8 << "No-2012101";
    QTest::newRow("zero serial digits continue")
        << "4200" << "No-" << QStringList{"No-2012101", "No-2012102"} << oct8 << "No-2012103";
    QTest::newRow("pattern characters in the prefix are literal")
        << "4204" << "N_" << QStringList{"NX2012100050"} << oct8 << "N_2012100001";
    QTest::newRow("quote in the prefix")
        << "4204" << "O'" << QStringList{"O'2012100003"} << oct8 << "O'2012100004";
}

void tst_SuJuKuCaoZuo::numbering()
{
    QFETCH(QString, bhw);
    QFETCH(QString, prefix);
    QFETCH(QStringList, stored);
    QFETCH(QDate, today);
    QFETCH(QString, expected);

    exec(QStringLiteral("update bhgz set qz = %1, bhw = %2").arg(QuotedStr(prefix), QuotedStr(bhw)));
    int n = 0;
    for (const QString &djbh : stored)
        exec(QStringLiteral("insert into shdzb (lsh, djbh) values ('%1', %2)").arg(++n).arg(QuotedStr(djbh)));
    setToday(today);
    QSqlDatabase db = m_con->database();
    TBianHaoGuiZeInfo rule;
    QVERIFY(GetBianHaoGuiZe(db, QStringLiteral("Shdzbst"), rule));
    QString number;
    GetNewBianHao(db, rule, QStringLiteral("Shdzbst"), number);
    QCOMPARE(number, expected);
    checkGuesses(rule, today, expected);
    // the number really is new
    exec(QStringLiteral("insert into shdzb (lsh, djbh) values ('new', %1)").arg(QuotedStr(number)));
}

void tst_SuJuKuCaoZuo::numberQueryFailureGivesEmpty()
{
    QSqlDatabase db = m_con->database();
    TBianHaoGuiZeInfo rule = DefaultBianHaoGuiZe(QStringLiteral("NoSuchView"));
    QString number = QStringLiteral("old");
    GetNewBianHao(db, rule, QStringLiteral("NoSuchView"), number);
    QVERIFY(number.isEmpty());
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains(QStringLiteral("错误号：20100316\r\n")));
    QVERIFY(text.contains(QStringLiteral("NoSuchView")));
}

void tst_SuJuKuCaoZuo::login_data()
{
    QTest::addColumn<QString>("setup");   // statement run before the check
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");

    QTest::newRow("default operator, empty password") << "" << "默认员工" << "" << true << "";
    QTest::newRow("default operator, wrong password") << "" << "默认员工" << "x" << false << "用户密码错误！";
    QTest::newRow("null mm accepts only empty") << "update ygzl set mm = null" << "默认员工" << " " << false
                                                << "用户密码错误！";
    QTest::newRow("empty mm accepts empty") << "update ygzl set mm = ''" << "默认员工" << "" << true << "";
    QTest::newRow("unknown operator") << "" << "无此人" << "" << false << "此用户不存在！";
    QTest::newRow("not an operator") << "update ygzl set kdl = 0" << "默认员工" << "" << false << "此用户不存在！";
    QTest::newRow("leading blank is another name") << "" << " 默认员工" << "" << false << "此用户不存在！";
    QTest::newRow("trailing blank is another name") << "" << "默认员工 " << "" << false << "此用户不存在！";
    QTest::newRow("Chinese password digest")
        << QStringLiteral("update ygzl set mm = '%1'").arg(StrToMd5(QStringLiteral("密码1")))
        << "默认员工" << "密码1" << true << "";
    QTest::newRow("quote in name") << "" << "a'b" << "" << false << "此用户不存在！";
}

void tst_SuJuKuCaoZuo::login()
{
    QFETCH(QString, setup);
    QFETCH(QString, name);
    QFETCH(QString, password);
    if (!setup.isEmpty())
        exec(setup);
    TUser user;
    user.Name = name;
    user.Pass = StrToMd5(password);
    QVariant ole = user.ToOle();
    QString message;
    QSqlDatabase db = m_con->database();
    QTEST(YongHuYanZen(db, ole, message), "ok");
    QTEST(message, "message");
}

void tst_SuJuKuCaoZuo::loginFillsRecord()
{
    QSqlDatabase db = m_con->database();
    TUser user;
    user.Name = QStringLiteral("默认员工");
    user.Pass = StrToMd5(QString());
    QVariant ole = user.ToOle();
    QString message;
    QVERIFY(YongHuYanZen(db, ole, message));
    TUser back;
    QVERIFY(back.FromOle(ole));
    QCOMPARE(back.ID, QStringLiteral("001"));
    QCOMPARE(back.Name, QStringLiteral("默认员工"));
    QCOMPARE(back.QuanXian, QString(300, u'1'));
    QCOMPARE(back.Pass, StrToMd5(QString()));

    // a failing query (the connection is gone): the check says so
    m_con->close();
    ole = user.ToOle();
    QVERIFY(!YongHuYanZen(db, ole, message));
    QCOMPARE(message, QStringLiteral("用户验证失败！"));
}

QTEST_MAIN(tst_SuJuKuCaoZuo)
#include "tst_SuJuKuCaoZuo.moc"

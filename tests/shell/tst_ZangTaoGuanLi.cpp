// Account sets on a real installation: the management password, creating an account
// set from the template folder, deleting one and changing the password.
#include "AppInfo.h"
#include "DbFile.h"
#include "FbConnection.h"
#include "PromptAnswers.h"
#include "ScriptedDialogs.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"
#include "ZangTaoGuanLi.h"
#include "ZangTaoXinXi.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The exact prompt of the management-password check. passwordCheck compares the recorded prompts
// with it, so it must match the program's wording character for character.
const QString kPasswordPrompt = QStringLiteral("请输入管理密码(默认密码为“123”)：");

// Fills the new-account-set form and presses "确定"; a form that stays open after
// that (a check refused it) is cancelled. folderAfter receives the folder edit's text.
std::function<int(QDialog *)> fillForm(const QString &name, const QString &folder, const QString &remark,
                                       QString *folderAfter = nullptr)
{
    // The handler runs for each modal dialog shown. It answers Rejected to any dialog that is not
    // the new-account-set form, so it never types into the wrong window.
    return [=](QDialog *dlg) {
        auto *form = qobject_cast<TFrmZangTaoXinXi *>(dlg);
        if (!form)
            return int(QDialog::Rejected);
        form->Edtztm->setText(name);
        form->EdtZtwjj->setText(folder);
        form->EdtBeiZu->setText(remark);
        form->btnOk->click();
        // The folder edit is read after OK is pressed, so it captures whatever the form made of
        // the typed text. For example, " ABC1 " comes back as "abc1" in
        // createHoldsInitialisedContent.
        if (folderAfter)
            *folderAfter = form->EdtZtwjj->text();
        // HadSave stays false when one of the form's checks refused the input and the form is
        // still open. Pressing Cancel closes it so the modal call returns, and dmXinJianZangTao
        // sees a rejected form. formRefuses and duplicatesRefused depend on this.
        if (!form->HadSave)
            form->btnCancel->click();
        return form->result();
    };
}

// Opens a connection of its own on each call, so it reads what the program left in the file. Open
// or statement failures come back as a single marker row rather than stopping the test, so the
// comparison that follows shows what went wrong. Cells are joined by '|' and NULL reads as
// "<null>"; for example, a row without a remark gives "Shop|shop1|<null>".
QStringList query(const QString &dbFile, const QString &sql)
{
    FbConnection con;
    if (!con.open(dbFile))
        return {QStringLiteral("<open failed>")};
    QSqlQuery q(con.database());
    if (!q.exec(sql))
        return {QStringLiteral("<query failed>")};
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << (q.isNull(c) ? QStringLiteral("<null>") : q.value(c).toString());
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// All slots share the installation made in initTestCase. Each test starts from init, which empties
// the account-set list and sets the management password back to "123".
class tst_ZangTaoGuanLi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void passwordCheck();
    void createHoldsInitialisedContent();
    void formRefuses_data();
    void formRefuses();
    void duplicatesRefused_data();
    void duplicatesRefused();
    void leftOverFolderIsReused();
    void failedInitialisationLeavesListUnchanged();
    void initialisationStopsAtFailingStatement();
    void deleteAccountSet();
    void changePassword();

private:
    // Ordered by ztm so that comparisons do not depend on the order the rows were inserted.
    QStringList listRows() { return query(m_install->mainDb(), QStringLiteral("select ztm, ztdir, bz from ztlb order by ztm")); }
    // Writes a row straight into the list without going through the program. QuotedStr lets names
    // that contain a quote, such as "乙'记", go in as they are. A failing QVERIFY here returns only
    // from this helper.
    void addRow(const QString &ztm, const QString &dir)
    {
        QVERIFY(execOnDbFile(m_install->mainDb(), QStringLiteral("insert into ztlb (ztm, ztdir) values (%1, %2)").arg(QuotedStr(ztm), QuotedStr(dir))));
    }

    // Made once per test class. The template and main databases it points to persist across tests,
    // which is why init and some tests restore them.
    std::unique_ptr<TestInstall> m_install;
    // Recreated in init and destroyed in cleanup before the dialog script is checked.
    std::unique_ptr<TDm1> m_dm;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Collects the prompt texts from the typeAndConfirm handlers that were given its address.
    QStringList m_prompts;
};

void tst_ZangTaoGuanLi::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    // The template carries data of its own, so that a new account set shows whether
    // the initialisation really ran.
    const QString tpl = m_install->templateDataDb();
    // The template gets rows of its own so that a new account set shows whether the initialisation
    // really ran. createHoldsInitialisedContent expects these tables empty and ygzl reset.
    QVERIFY(execOnDbFile(tpl, QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)")));
    QVERIFY(execOnDbFile(tpl, QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲公司', 'c')")));
    QVERIFY(execOnDbFile(tpl, QStringLiteral("insert into ygzl (id, ygxm, kdl, mm) values ('9', '张三', 1, 'x')")));
    // Gives every operator row in the template a password. The later check for a null mm then
    // shows that initialisation cleared it.
    QVERIFY(execOnDbFile(tpl, QStringLiteral("update ygzl set mm = 'abc'")));
    QVERIFY(execOnDbFile(tpl, QStringLiteral("insert into xtsz (djxsw) values (3)")));
    // Sets a numbering prefix in the template. Creation must replace it, since the new books are
    // expected to hold "No-".
    QVERIFY(execOnDbFile(tpl, QStringLiteral("update bhgz set qz = 'X-'")));
}

void tst_ZangTaoGuanLi::init()
{
    // Every test begins with no account sets and the default management password, whatever the
    // previous test left behind.
    QVERIFY(execOnDbFile(m_install->mainDb(), QStringLiteral("delete from ztlb")));
    QVERIFY(execOnDbFile(m_install->mainDb(), QStringLiteral("update ztglmm set mm = '123'")));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_prompts.clear();
    m_dm = std::make_unique<TDm1>();
}

void tst_ZangTaoGuanLi::cleanup()
{
    m_dm.reset();
    // Every scripted handler must have been used and no unscripted dialog may have appeared, so a
    // test that stops early or meets an extra dialog fails here.
    QCOMPARE(m_dialogs->unscripted, 0);
    QVERIFY(m_dialogs->modalHandlers.isEmpty());
    m_dialogs.reset();
}

void tst_ZangTaoGuanLi::passwordCheck()
{
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"), &m_prompts);
    QVERIFY(ZangTaoGuanLiMiMaYanZen(*m_dm));
    QCOMPARE(m_prompts, QStringList{kPasswordPrompt});
    // A correct password shows no message at all.
    QVERIFY(m_dialogs->shown.isEmpty());

    // exact comparison: no trimming, case counts
    for (const QString &typed : {QStringLiteral("123 "), QStringLiteral("12")}) {
        m_dialogs->clear();
        m_dialogs->modalHandlers << typeAndConfirm(typed);
        QVERIFY(!ZangTaoGuanLiMiMaYanZen(*m_dm));
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("输入密码错误！")});
    }
    // The stored password is "Ab" and "ab" is typed, so case is checked.
    QVERIFY(execOnDbFile(m_install->mainDb(), QStringLiteral("update ztglmm set mm = 'Ab'")));
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("ab"));
    QVERIFY(!ZangTaoGuanLiMiMaYanZen(*m_dm));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("输入密码错误！")});

    // cancelling says nothing
    m_dialogs->clear();
    // cancelPrompt closes the password prompt. The check then fails with no message box.
    m_dialogs->modalHandlers << cancelPrompt();
    QVERIFY(!ZangTaoGuanLiMiMaYanZen(*m_dm));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void tst_ZangTaoGuanLi::createHoldsInitialisedContent()
{
    QString folderAfter;
    // The name and folder carry surrounding blanks and the remark carries a quote, so the
    // trimming, lower-casing and quoting of stored values are all exercised.
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"), &m_prompts)
                             << fillForm(QStringLiteral("  甲公司 "), QStringLiteral(" ABC1 "),
                                         QStringLiteral("备注 'x'"), &folderAfter);
    QVERIFY(dmXinJianZangTao(*m_dm));
    QCOMPARE(m_prompts, QStringList{kPasswordPrompt});
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("创建成功！")});
    QCOMPARE(folderAfter, QStringLiteral("abc1"));
    QCOMPARE(listRows(), QStringList{QStringLiteral("甲公司|abc1|备注 'x'")});
    QCOMPARE(query(m_install->mainDb(), QStringLiteral("select count(*) from ztlb where jlrq is not null")),
             QStringList{QStringLiteral("1")});

    // Both the print-template file and the books sit in a folder named after the lower-cased
    // folder text, under AppInfo.DataPath.
    const QString folder = AppInfo.DataPath + QStringLiteral("abc1/");
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("dymb.mdb")));
    const QString db = folder + QStringLiteral("data.mdb");
    // The template's 张三 row is gone, leaving a single operator: 001, named 默认员工, with kdl 1, a
    // null password and a qx of 300 '1' characters.
    QCOMPARE(query(db, QStringLiteral("select id, ygxm, kdl, mm, qx from ygzl")),
             QStringList{QStringLiteral("001|默认员工|1|<null>|") + QString(300, u'1')});
    // The numbering rule set to "X-" in the template comes out as a single row with prefix "No-".
    QCOMPARE(query(db, QStringLiteral("select stm, qz, bhw from bhgz")),
             QStringList{QStringLiteral("SHDZBST|No-|4204")});
    // Each listed table is empty, including wldwfl and wldwzl, which initTestCase filled in the
    // template.
    for (const char *table : {"shdzb", "shdcb", "wldwfl", "wldwzl", "spfl", "spzl", "ygfl", "xtsz"})
        QCOMPARE(query(db, QStringLiteral("select count(*) from ") + QLatin1String(table)),
                 QStringList{QStringLiteral("0")});
}

void tst_ZangTaoGuanLi::formRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    const QString badFolder = QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！");
    // One row per refusal: a blank name, a blank folder, and folders containing a hyphen, an inner
    // blank, Chinese characters or an underscore. Each row expects exactly one message.
    QTest::newRow("empty name") << QStringLiteral("   ") << QStringLiteral("a1") << QStringLiteral("账套名不能为空！");
    QTest::newRow("empty folder") << QStringLiteral("甲") << QStringLiteral("  ") << QStringLiteral("账套文件夹不能为空！");
    QTest::newRow("hyphen") << QStringLiteral("甲") << QStringLiteral("a-b") << badFolder;
    QTest::newRow("inner blank") << QStringLiteral("甲") << QStringLiteral("a b") << badFolder;
    QTest::newRow("chinese") << QStringLiteral("甲") << QStringLiteral("账套1") << badFolder;
    QTest::newRow("underscore") << QStringLiteral("甲") << QStringLiteral("a_1") << badFolder;
}

void tst_ZangTaoGuanLi::formRefuses()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123")) << fillForm(name, folder, QString());
    QVERIFY(!dmXinJianZangTao(*m_dm));
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QVERIFY(listRows().isEmpty());
}

void tst_ZangTaoGuanLi::duplicatesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("name in other case") << QStringLiteral("SHOP") << QStringLiteral("x2")
                                        << QStringLiteral("已存在名为：SHOP 的账套！");
    QTest::newRow("folder in capitals") << QStringLiteral("Other") << QStringLiteral("SHOP1")
                                        << QStringLiteral("文件夹：shop1 已被其他账套占用！");
}

void tst_ZangTaoGuanLi::duplicatesRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    // The existing row is "Shop" in folder "shop1". Names are matched without regard to case, and
    // the typed folder "SHOP1" is lower-cased before the comparison, which is why the message
    // shows "shop1".
    addRow(QStringLiteral("Shop"), QStringLiteral("shop1"));
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123")) << fillForm(name, folder, QString());
    QVERIFY(!dmXinJianZangTao(*m_dm));
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(listRows(), QStringList{QStringLiteral("Shop|shop1|<null>")});
    // The refusal comes before any folder is made.
    QVERIFY(!QFileInfo::exists(AppInfo.DataPath + QStringLiteral("x2")));
}

void tst_ZangTaoGuanLi::leftOverFolderIsReused()
{
    // a folder no account set names, with a stale database in it
    const QString folder = AppInfo.DataPath + QStringLiteral("old1/");
    // A folder that no list row names, holding a file that is not a database.
    QVERIFY(QDir().mkpath(folder));
    QFile stale(folder + QStringLiteral("data.mdb"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"))
                             << fillForm(QStringLiteral("旧"), QStringLiteral("old1"), QString());
    QVERIFY(dmXinJianZangTao(*m_dm));
    // a folder with files in it is not removed, and not worth a word: the copy replaces them
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("创建成功！")});
    // The stale file has been replaced by working books that hold the default operator.
    QCOMPARE(query(folder + QStringLiteral("data.mdb"), QStringLiteral("select ygxm from ygzl")),
             QStringList{QStringLiteral("默认员工")});

    // an empty folder is simply taken over
    QVERIFY(QDir().mkpath(AppInfo.DataPath + QStringLiteral("empty1")));
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"))
                             << fillForm(QStringLiteral("空"), QStringLiteral("empty1"), QString());
    QVERIFY(dmXinJianZangTao(*m_dm));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("创建成功！")});

    // an empty folder that cannot be removed (here a link to one) is reported, and
    // creation goes on into it
    QTemporaryDir elsewhere;
    // A link to a directory elsewhere is used as an empty folder that cannot be removed.
    QVERIFY(QFile::link(elsewhere.path(), AppInfo.DataPath + QStringLiteral("link1")));
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"))
                             << fillForm(QStringLiteral("链"), QStringLiteral("link1"), QString());
    QVERIFY(dmXinJianZangTao(*m_dm));
    // The occupied-folder message comes first and creation still succeeds. Its books land in the
    // link's target.
    QCOMPARE(m_dialogs->texts(), (QStringList{QStringLiteral("账套文件夹被占用！"), QStringLiteral("创建成功！")}));
    QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("data.mdb"))));
}

void tst_ZangTaoGuanLi::failedInitialisationLeavesListUnchanged()
{
    const QString tpl = m_install->templateDataDb();
    const QString saved = tpl + QStringLiteral(".saved");
    QVERIFY(QFile::rename(tpl, saved));
    QFile broken(tpl);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a database");
    broken.close();

    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"))
                             << fillForm(QStringLiteral("坏"), QStringLiteral("bad1"), QString());
    const bool created = dmXinJianZangTao(*m_dm);
    // The template is put back before any assertion, so a failure here cannot leave a broken
    // template for the tests that follow.
    QVERIFY(QFile::remove(tpl));
    QVERIFY(QFile::rename(saved, tpl));
    QVERIFY(!created);
    // Exactly one error box, with the error caption, the failure text and the marker number.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().caption, QStringLiteral("软件出错："));
    QVERIFY2(m_dialogs->lastText().startsWith(QStringLiteral("创建数据库时失败002")), qPrintable(m_dialogs->lastText()));
    QVERIFY(m_dialogs->lastText().contains(QLatin1String("201102231628")));
    QVERIFY(listRows().isEmpty());
}

void tst_ZangTaoGuanLi::initialisationStopsAtFailingStatement()
{
    // main.mdb has no operators: the first statement already fails
    const QString db = AppInfo.DataPath + QStringLiteral("notzt.mdb");
    QVERIFY(QFile::copy(m_install->mainDb(), db));
    // Gives the copy owner read and write permission only, so InitZangTaoDb can open it for
    // writing.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!InitZangTaoDb(db));
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY2(m_dialogs->lastText().startsWith(QStringLiteral("初始数据库时失败002")), qPrintable(m_dialogs->lastText()));
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    QVERIFY(logText.contains(QLatin1String("201102231629")));
    // The log names the statement that failed, not just the marker.
    QVERIFY(logText.contains(QLatin1String(" sql:update ygzl set kdl = 0")));
    // Removed so the file is not left under DataPath for later tests.
    QVERIFY(QFile::remove(db));
}

void tst_ZangTaoGuanLi::deleteAccountSet()
{
    addRow(QStringLiteral("甲"), QStringLiteral("a1"));
    addRow(QStringLiteral("乙'记"), QStringLiteral("b1"));
    const QString question = QStringLiteral("此操作将会彻底删除所选择账套的一切数据，且不可撤消，请谨慎操作！！");

    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"));
    m_dialogs->answers << Answer::No;
    QVERIFY(!dmSanCuZangTao(*m_dm, QStringLiteral("乙'记")));
    QCOMPARE(m_dialogs->texts(), QStringList{question});
    QCOMPARE(listRows().size(), 2);

    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("bad"));
    // With a wrong password, only the error is shown; the deletion question never appears.
    QVERIFY(!dmSanCuZangTao(*m_dm, QStringLiteral("乙'记")));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("输入密码错误！")});

    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"));
    m_dialogs->answers << Answer::Yes;
    // The name containing a quote is deleted. Only 甲 remains, so the match hit exactly one row.
    QVERIFY(dmSanCuZangTao(*m_dm, QStringLiteral("乙'记")));
    QCOMPARE(m_dialogs->texts(), (QStringList{question, QStringLiteral("删除账套成功！")}));
    QCOMPARE(listRows(), QStringList{QStringLiteral("甲|a1|<null>")});
}

void tst_ZangTaoGuanLi::changePassword()
{
    const QString mismatch = QStringLiteral("您两次输入的密码不一致!");
    // "new" and "New" count as different, so the second prompt's mismatch stops the change and the
    // stored password stays "123".
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123")) << typeAndConfirm(QStringLiteral("new"), &m_prompts)
                             << typeAndConfirm(QStringLiteral("New"), &m_prompts);
    QVERIFY(!dmXiuGaiGuanLiMiMa(*m_dm));
    QCOMPARE(m_prompts, (QStringList{QStringLiteral("请输入新的密码："), QStringLiteral("请再次确认您的新密码：")}));
    QCOMPARE(m_dialogs->texts(), QStringList{mismatch});
    QCOMPARE(query(m_install->mainDb(), QStringLiteral("select mm from ztglmm")), QStringList{QStringLiteral("123")});

    // blanks around the new password are dropped
    m_dialogs->clear();
    // The first entry is trimmed to "n'w" and then matches the second. The quote is stored
    // literally.
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123")) << typeAndConfirm(QStringLiteral(" n'w "))
                             << typeAndConfirm(QStringLiteral("n'w"));
    QVERIFY(dmXiuGaiGuanLiMiMa(*m_dm));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("密码修改成功！")});
    QCOMPARE(query(m_install->mainDb(), QStringLiteral("select mm from ztglmm")), QStringList{QStringLiteral("n'w")});

    // the old password no longer opens the gate; an empty new one is accepted
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"));
    QVERIFY(!dmXiuGaiGuanLiMiMa(*m_dm));
    m_dialogs->clear();
    // An empty entry and a blanks-only entry both trim to empty, so they match and the empty
    // password is stored. The check that follows then accepts an empty answer.
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("n'w")) << typeAndConfirm(QString())
                             << typeAndConfirm(QStringLiteral("  "));
    QVERIFY(dmXiuGaiGuanLiMiMa(*m_dm));
    m_dialogs->clear();
    m_dialogs->modalHandlers << typeAndConfirm(QString());
    QVERIFY(ZangTaoGuanLiMiMaYanZen(*m_dm));

    // cancelling the second prompt changes nothing
    m_dialogs->clear();
    // Cancelling the confirmation prompt fails silently and leaves the stored empty password as it
    // is.
    m_dialogs->modalHandlers << typeAndConfirm(QString()) << typeAndConfirm(QStringLiteral("x")) << cancelPrompt();
    QVERIFY(!dmXiuGaiGuanLiMiMa(*m_dm));
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(query(m_install->mainDb(), QStringLiteral("select mm from ztglmm")), QStringList{QString()});
}

QTEST_MAIN(tst_ZangTaoGuanLi)
#include "tst_ZangTaoGuanLi.moc"

// The real main window driven offscreen through the start-up a new user goes through:
// create an account set in the chooser, enter it, log in, work, clear, close.
#include "AppInfo.h"
#include "AppState.h"
#include "DataPacket.h"
#include "DenLu.h"
#include "FbConnection.h"
#include "MyPageControl.h"
#include "PromptAnswers.h"
#include "ScriptedDialogs.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"
#include "ZangTaoXinXi.h"
#include "ZangTaoXuanZe.h"
#include "ZuCuangKou.h"

#include <QComboBox>
#include <QLabel>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {

// Fills the new-account-set form: first with a folder text that must be refused,
// then with one in capitals.
int fillNewAccountSet(QDialog *dlg, ScriptedDialogs *dialogs, QString *refusal)
{
    // A dialog that is not the new-account-set form is rejected, so a handler queued out of order
    // breaks the scripted start-up instead of crashing on a null form.
    auto *form = qobject_cast<TFrmZangTaoXinXi *>(dlg);
    if (!form)
        return QDialog::Rejected;
    form->Edtztm->setText(QStringLiteral("测试账套"));
    form->EdtZtwjj->setText(QStringLiteral("AB-1"));
    // The hyphen in "AB-1" makes the form refuse and stay open. The message's text is kept for the
    // caller, and the second click with "ABC1" can then accept the form.
    form->btnOk->click();
    *refusal = dialogs->lastText();
    form->EdtZtwjj->setText(QStringLiteral("ABC1"));
    form->btnOk->click();
    return form->result();
}

} // namespace

class tst_ZuCuangKou : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newUserStartsAndWorks();
    void closingTheChooserEndsWithoutQuestion();

private:
    // Created once in initTestCase and shared by both tests. An invalid install fails the whole
    // test case with its error text.
    std::unique_ptr<TestInstall> m_install;
};

void tst_ZuCuangKou::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_ZuCuangKou::newUserStartsAndWorks()
{
    ScriptedDialogs dialogs;
    TDm1 dm;
    // The global data module points at this local one while the window runs, and is reset to
    // nullptr at the end so it never outlives dm.
    Dm1 = &dm;
    TFrmZuCuangKou frame;

    QString refusal;
    QStringList prompts;
    // 1. the chooser: create an account set, then enter it
    dialogs.modalHandlers.enqueue([&](QDialog *dlg) {
        auto *chooser = qobject_cast<TFrmZangTaoXuanZe *>(dlg);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->show();
        chooser->btn2->click();   // answered by the next two handlers
        chooser->btn1->click();
        return chooser->result();
    });
    // The management-password prompt is answered with "123". Its text is recorded in prompts and
    // checked against the expected wording below.
    dialogs.modalHandlers.enqueue(typeAndConfirm(QStringLiteral("123"), &prompts));
    dialogs.modalHandlers.enqueue([&](QDialog *form) { return fillNewAccountSet(form, &dialogs, &refusal); });
    // 2. the login: the default operator with an empty password
    dialogs.modalHandlers.enqueue([](QDialog *dlg) {
        auto *login = qobject_cast<TFrmDenLu *>(dlg);
        if (!login)
            return int(QDialog::Rejected);
        login->show();
        // The password field is left untouched, so the default operator logs in with an empty
        // password.
        login->cbb1->setCurrentText(QStringLiteral("默认员工"));
        login->btn1->click();
        return login->result();
    });

    frame.show();
    // Status field 1 is filled only once the login has finished, so waiting on it (up to 20 s)
    // waits out the whole start-up. A failure prints every dialog text and the count of unscripted
    // dialogs.
    QTRY_VERIFY2_WITH_TIMEOUT(!frame.stat1[1]->text().isEmpty(), qPrintable(dialogs.texts().join(u'|') + QStringLiteral(" unscripted=%1").arg(dialogs.unscripted)), 20000);
    // Any dialog that no queued handler or answer covered is counted in unscripted.
    QCOMPARE(dialogs.unscripted, 0);
    QCOMPARE(prompts, QStringList{QStringLiteral("请输入管理密码(默认密码为“123”)：")});
    QCOMPARE(refusal, QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！"));
    QVERIFY(dialogs.texts().contains(QStringLiteral("创建成功！")));
    QCOMPARE(frame.windowTitle(), QStringLiteral("栖桐送货单管理助手_单机版 V12.10.01"));
    QCOMPARE(frame.stat1[0]->text(), QStringLiteral("当前账套： 测试账套"));
    QCOMPARE(frame.stat1[1]->text(), QStringLiteral("登录操作员： 默认员工"));
    QVERIFY(!frame.stat1[2]->text().isEmpty());
    QVERIFY(frame.isEnabled());
    QVERIFY(!frame.pnl1->isVisible());
    // The folder was typed as "ABC1" but is stored in lower case.
    QCOMPARE(ZtInfo.DirName, QStringLiteral("abc1"));
    QCOMPARE(ZtInfo.Path, AppInfo.DataPath + QStringLiteral("abc1/"));
    QString xml;
    QVERIFY(dm.dmGetZtList(xml));
    MemTable list;
    QVERIFY(DataPacket::fromXml(xml, &list));
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.value(0, QStringLiteral("ztdir")).toString(), QStringLiteral("abc1"));
    // an empty xtsz: two decimals everywhere
    QCOMPARE(XtszInfo.DanJiaXiaoSu, 2);
    QCOMPARE(XtszInfo.SuLiangXiaoSu, 2);
    QCOMPARE(XtszInfo.JinEXiaoSu, 2);

    // an operator without "销售情况统计" is refused every statistics window
    QString text(300, u'1');
    // Every other flag stays '1', so each refusal below can only come from position 37 being '0'.
    text[37] = u'0';
    CurrentUser.QuanXian = text;
    for (const auto &[menu, item] : {std::pair{"整体统计", "日报表"}, {"明细统计", "商品报表"}, {"整体统计", "经手人报表"}}) {
        const auto *entry = frame.menuEntry(QString::fromUtf8(menu), QString::fromUtf8(item));
        QVERIFY(entry);
        // Clearing shown before each entry makes lastText the message of that entry alone.
        dialogs.shown.clear();
        frame.openMenuEntry(*entry);
        QCOMPARE(dialogs.lastText(), QStringLiteral("该操作需要“销售情况统计”权限"));
    }
    // Full rights again, so the rest of the test is not refused.
    CurrentUser.QuanXian = QString(300, u'1');

    // "No" to the close question keeps everything
    dialogs.shown.clear();
    dialogs.answers.enqueue(Answer::No);
    // With "No" queued for the close question, close() returns false and the window stays.
    QVERIFY(!frame.close());
    QVERIFY(frame.isVisible());
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("确认要关闭软件吗？")});
    QVariantList packets;
    // The data module still answers a query after the refused close.
    QVERIFY(dm.dmGetSj2({QStringLiteral("select count(*) from ygzl")}, packets, Qx::WuXu));

    // clearing all data empties the account set and ends without the close question
    QString reStr;
    TCommandInfo cmd;
    // A partner and its category are inserted so that clearing has rows to remove. On failure,
    // reStr carries the error text.
    QVERIFY2(dm.dmExcSql({QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"),
                          QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('1', '甲', 'c')")},
                         {}, reStr, cmd, Qx::WuXu),
             qPrintable(reStr));
    dialogs.shown.clear();
    dialogs.answers.enqueue(Answer::Yes);
    // "Yes" answers the warning. After the success message the window closes itself, and
    // CloseConfirm is false, so no close question is asked.
    frame.openMenuEntry(*frame.menuEntry(QStringLiteral("系统维护"), QStringLiteral("清除所有数据")));
    QTRY_VERIFY(!frame.isVisible());
    QCOMPARE(dialogs.texts(), (QStringList{QStringLiteral("此操作将清除所有单据记录和基本资料，不可挽回，请谨慎使用！！！"),
                                           QStringLiteral("数据清除成功，软件将自动关闭！")}));
    QVERIFY(!CloseConfirm);

    // A separate connection reads the database file directly. Partners and categories are gone,
    // but ygzl keeps exactly one row, the default operator.
    FbConnection con;
    QVERIFY2(con.open(ZtInfo.Path + QStringLiteral("data.mdb")), qPrintable(con.errorText()));
    QSqlQuery q(con.database());
    QVERIFY(q.exec(QStringLiteral("select (select count(*) from wldwzl), (select count(*) from wldwfl), "
                                  "(select count(*) from ygzl), (select max(ygxm) from ygzl) from rdb$database")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toString(), QStringLiteral("默认员工"));
    Dm1 = nullptr;
}

void tst_ZuCuangKou::closingTheChooserEndsWithoutQuestion()
{
    ScriptedDialogs dialogs;
    TDm1 dm;
    Dm1 = &dm;
    TFrmZuCuangKou frame;
    // Only the chooser is scripted here, and btn5 closes it. Any other modal dialog is accepted
    // without being counted as unscripted.
    dialogs.modalHandlers.enqueue([](QDialog *dlg) {
        auto *chooser = qobject_cast<TFrmZangTaoXuanZe *>(dlg);
        if (!chooser)
            return int(QDialog::Accepted);
        chooser->show();
        chooser->btn5->click();
        return chooser->result();
    });
    frame.show();
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isVisible(), 10000);
    // Not a single message dialog was shown, in particular no close question.
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(dialogs.unscripted, 0);
    Dm1 = nullptr;
}

QTEST_MAIN(tst_ZuCuangKou)
#include "tst_ZuCuangKou.moc"

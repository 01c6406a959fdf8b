// The settings dialogs on a real account set, opened from the main menu: the
// numbering rule with its sample and the refused duplicate prefix, the system
// settings stored in xtsz and applied to an open product list by the settings
// command, the suggestion settings in the account set's settings file.
#include "AppState.h"
#include "BianHaoBuiZe.h"
#include "Clock.h"
#include "GuanLiChuangKou.h"
#include "IniCaoZuo.h"
#include "JiBenZiLiaoChuangKou.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "PuTonSeZhi.h"
#include "ScriptedDialogs.h"
#include "SuJuMuKuai.h"
#include "TestZangTao.h"
#include "XiTonSeZhi.h"
#include "ZuCuangKou.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// Tests the system-maintenance dialogs opened through the main frame's menu, each test on a fresh
// account set with the clock fixed at 2012-10-08 09:30 so numbering samples are predictable. init
// makes the scripted dialogs and the frame before the account set is opened, and cleanup tears
// them down again. runFromMenu queues a handler for the modal dialog the menu entry opens, runs
// the test's checks inside it and returns the dialog's result as the exec result. After each
// dialog closes, the test checks what reached the database, the shared XtszInfo or the account
// set's settings file.
class tst_XiTonSeZhi : public QObject {
    Q_OBJECT
private slots:
    // The install is shared by all tests, and both menus are registered so that menuEntry can find
    // the system-maintenance items; the fixed clock makes the year, month and day parts of every
    // sample come out as 2012, 10 and 08.
    void initTestCase();
    void init();
    void cleanup();
    void numberingSample_data();
    void numberingSample();
    void numberingDuplicatePrefix();
    void systemSettingsStoredAndApplied();
    void suggestionSettings();

private:
    void write(const QStringList &sqls);
    template <class Dialog>
    void runFromMenu(const QString &item, const std::function<void(Dialog *)> &work);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<TestZangTao> m_zt;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TFrmZuCuangKou> m_frame;
    int m_n = 0;
};

void tst_XiTonSeZhi::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    RegisterJiBenZiLiaoMenu();
    RegisterGuanLiMenu();
    setClock([] { return QDateTime(QDate(2012, 10, 8), QTime(9, 30)); });
}

void tst_XiTonSeZhi::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // the frame starts with nobody logged in: it is made first, the login follows
    m_frame = std::make_unique<TFrmZuCuangKou>();
    m_frame->autoStart = false;
    m_zt = std::make_unique<TestZangTao>();
    QString why;
    // m_n gives each test an account set of its own, named zt1, zt2 and so on, so no test sees
    // rows written by an earlier one.
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("zt%1").arg(++m_n), &why), qPrintable(why));
}

void tst_XiTonSeZhi::cleanup()
{
    // The frame goes first, then the account set it worked on, then the scripted dialogs.
    m_frame.reset();
    m_zt.reset();
    m_dialogs.reset();
}

// A failing QVERIFY2 here only returns from this helper; the calling test goes on, so a failed
// write shows up as later mismatches as well.
void tst_XiTonSeZhi::write(const QStringList &sqls)
{
    QString why;
    QVERIFY2(m_zt->write(sqls, &why), qPrintable(why));
}

template <class Dialog>
void tst_XiTonSeZhi::runFromMenu(const QString &item, const std::function<void(Dialog *)> &work)
{
    // ran is set only when the work finished inside the handler, which runs while openMenuEntry
    // shows the dialog modally; a dialog of the wrong type, or a numbering dialog that never
    // loads, leaves it false and fails the check below.
    bool ran = false;
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        auto *d = qobject_cast<Dialog *>(dlg);
        if (!d)
            return int(QDialog::Rejected);
        d->show();
        // A fixed short wait gives most dialogs time to load; the numbering dialog is also polled
        // for up to five seconds until its sample is filled in.
        QTest::qWait(20);   // the dialogs load right after showing
        if constexpr (std::is_same_v<Dialog, TFrmBianHaoBuiZe>) {
            if (!QTest::qWaitFor([d] { return !d->EdtYangLi->text().isEmpty(); }, 5000))
                return int(QDialog::Rejected);   // never loaded: "ran" stays false
        }
        work(d);
        ran = true;
        return d->result();
    });
    // Items are looked up by the menu title and the item's path under it, as in "相关设置/系统设置"; an
    // entry without a create function would open nothing.
    const TFrmZuCuangKou::MenuEntry *entry = m_frame->menuEntry(QStringLiteral("系统维护"), item);
    QVERIFY(entry && entry->create);
    m_frame->openMenuEntry(*entry);
    QVERIFY(ran);
}

void tst_XiTonSeZhi::numberingSample_data()
{
    // bhw is the four chosen digits joined; with the fixed date, "4","2","0","3" gives AB + 2012 +
    // 10 + a three-digit serial 001 = AB201210001, and "4","0","2","6" skips the month: AB + 2012
    // + 08 + 000001.
    QTest::addColumn<QStringList>("lists");   // year, month, day, serial
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("bhw");
    QTest::newRow("four-digit year, month") << QStringList{"4", "2", "0", "3"} << "AB201210001" << "4203";
    QTest::newRow("two-digit year only") << QStringList{"2", "0", "0", "1"} << "AB121" << "2001";
    QTest::newRow("year, month, day") << QStringList{"2", "2", "2", "4"} << "AB1210080001" << "2224";
    QTest::newRow("day without month") << QStringList{"4", "0", "2", "6"} << "AB201208000001" << "4026";
}

void tst_XiTonSeZhi::numberingSample()
{
    QFETCH(QStringList, lists);
    QFETCH(QString, sample);
    QFETCH(QString, bhw);
    runFromMenu<TFrmBianHaoBuiZe>(QStringLiteral("单据编号规则设置"), [&](TFrmBianHaoBuiZe *d) {
        // the stored rule of a new account set
        QCOMPARE(d->EdtQianZui->text(), QStringLiteral("No-"));
        QCOMPARE(d->EdtYangLi->text(), QStringLiteral("No-2012100001"));
        // Selecting all before typing replaces "No-" rather than appending to it, and typing key
        // by key lets the sample follow each change.
        d->EdtQianZui->selectAll();
        QTest::keyClicks(d->EdtQianZui, QStringLiteral("AB"));
        d->CbbNian->setCurrentText(lists[0]);
        d->CbbYue->setCurrentText(lists[1]);
        d->CbbRi->setCurrentText(lists[2]);
        d->CbbXuHao->setCurrentText(lists[3]);
        QCOMPARE(d->EdtYangLi->text(), sample);
        d->BtnBaoCun->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("单据编号规则修改成功！"));
        QCOMPARE(d->result(), int(QDialog::Accepted));
    });
    QCOMPARE(m_zt->scalar(QStringLiteral("select qz || '|' || bhw from bhgz where stm = 'shdzbst'")),
             QStringLiteral("AB|") + bhw);
    // the numbering of the next note follows the new rule
    QCOMPARE(m_zt->dm->dmGetNewBianHao(QStringLiteral("shdzbst")), sample);
}

void tst_XiTonSeZhi::numberingDuplicatePrefix()
{
    // Another document type already owns the prefix XS, and the note's stored bhw is two
    // characters instead of four.
    write({QStringLiteral("insert into bhgz (stm, qz, bhw) values ('other', 'XS', '4203')"),
           QStringLiteral("update bhgz set bhw = '42' where stm = 'shdzbst'")});
    runFromMenu<TFrmBianHaoBuiZe>(QStringLiteral("单据编号规则设置"), [&](TFrmBianHaoBuiZe *d) {
        // a stored bhw of the wrong length reads as the default rule
        QCOMPARE(d->CbbNian->currentText(), QStringLiteral("4"));
        QCOMPARE(d->CbbYue->currentText(), QStringLiteral("2"));
        QCOMPARE(d->CbbRi->currentText(), QStringLiteral("0"));
        QCOMPARE(d->CbbXuHao->currentText(), QStringLiteral("3"));
        d->EdtQianZui->setText(QStringLiteral("XS"));
        d->BtnBaoCun->click();
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("已经有其他单据使用了该前缀！单据前缀不可相同！"));
        QVERIFY(d->isVisible());   // stays open for another prefix
    });
    // The refused save leaves the row untouched: the old prefix and the malformed '42' stay stored
    // even though the dialog showed the default digits.
    QCOMPARE(m_zt->scalar(QStringLiteral("select qz || '|' || bhw from bhgz where stm = 'shdzbst'")),
             QStringLiteral("No-|42"));
}

void tst_XiTonSeZhi::systemSettingsStoredAndApplied()
{
    // The price has four decimals but, before the settings change, the open list shows it rounded
    // to two, as 1.23.
    write({QStringLiteral("insert into spzl (id, spmc, dj) values ('p1', '螺丝', 1.2345)")});
    TFrmSangPinZiLiaoGuanLi list;
    list.ChuShiZhi();
    list.show();
    QTRY_VERIFY(list.ClientDataSetZb().rowCount() == 1);
    const int dj = list.DbGrd1->positionOfField(QStringLiteral("DJ"));
    QVERIFY(dj >= 0);
    QCOMPARE(list.DbGrd1->cellText(0, dj), QStringLiteral("1.23"));

    runFromMenu<TFrmXiTonSeZhi>(QStringLiteral("相关设置/系统设置"), [&](TFrmXiTonSeZhi *d) {
        QCOMPARE(d->Pgc->currentIndex(), 0);
        // Surrounding spaces are trimmed on save and the apostrophe must survive the SQL quoting,
        // giving 王五's 商行 in both xtsz and XtszInfo.
        d->EdtGonSiMin->setText(QStringLiteral("  王五's 商行 "));
        d->EdtYouJian->setText(QStringLiteral("a@b.cn"));
        d->SpnDanJia->setValue(4);
        d->SpnSuLiang->setValue(3);
        d->ChkSangPin->setChecked(false);
        d->BtnBaoCun->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
    });
    // 432 is the price, quantity and amount decimals (4, 3 and the untouched 2); 011 is the
    // product auto-remember flag now off, followed by the two flags left on.
    QCOMPARE(m_zt->scalar(QStringLiteral("select gsm || '|' || yj || '|' || djxsw || slxsw || jexsw || '|' || zdjxsp "
                                   "|| zdjxyg || zdjxwldw from xtsz")),
             QStringLiteral("王五's 商行|a@b.cn|432|011"));
    // Saving keeps xtsz at a single row instead of adding one.
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from xtsz")), QStringLiteral("1"));
    QCOMPARE(XtszInfo.GonSiMin, QStringLiteral("王五's 商行"));
    QVERIFY(!XtszInfo.ZiDonJiXinSangPin);
    // the open list shows the new decimals once the command arrives
    m_zt->drain();
    QCOMPARE(list.DbGrd1->cellText(0, dj), QStringLiteral("1.2345"));
    QCOMPARE(XtszInfo.DanJiaXiaoSu, 4);
}

void tst_XiTonSeZhi::suggestionSettings()
{
    // The dialog takes its initial state from XtszInfo: with suggestions off, the row-count box is
    // disabled and shows the stored 12.
    XtszInfo.QiYonShiShiTiShi = false;
    XtszInfo.ShiShiTiShiHs = 12;
    runFromMenu<TFrmPuTonSeZhi>(QStringLiteral("相关设置/杂项设置"), [&](TFrmPuTonSeZhi *d) {
        QVERIFY(!d->SpnHangSu->isEnabled());   // switched off: the row count stays as stored
        QCOMPARE(d->SpnHangSu->value(), 12);
        // A real mouse click near the checkbox's left edge, where its indicator is, toggles it the
        // way a user would and enables the row-count box.
        QTest::mouseClick(d->ChkQiYon, Qt::LeftButton, {}, QPoint(5, d->ChkQiYon->height() / 2));
        QVERIFY(d->SpnHangSu->isEnabled());
        d->SpnHangSu->setValue(30);
        d->BtnBaoCun->click();
    });
    QVERIFY(XtszInfo.QiYonShiShiTiShi);
    QCOMPARE(XtszInfo.ShiShiTiShiHs, 30);
    // Both values are written to the account set's settings file under section "sys", and the row
    // count is stored under the key ShiShiTiShiHangSu.
    QVERIFY(IniReadBool(QStringLiteral("QiYonShiShiTiShi"), QStringLiteral("sys"), ZtInfo.IniFile, false));
    QCOMPARE(IniReadInt(QStringLiteral("ShiShiTiShiHangSu"), QStringLiteral("sys"), ZtInfo.IniFile, 0), 30);
    // Unlike the system settings, saving these queues no change command.
    QCOMPARE(m_zt->dm->commands().CmdCount(), 0);
}

QTEST_MAIN(tst_XiTonSeZhi)
#include "tst_XiTonSeZhi.moc"

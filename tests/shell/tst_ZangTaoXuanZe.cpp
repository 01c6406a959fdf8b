// The account-set chooser on a real installation: orphan-folder sweep, the last
// account set preselected, entering (also one whose folder was removed), creating and
// deleting through its buttons, and closing when the list cannot be read.
#include "AppInfo.h"
#include "AppState.h"
#include "DbFile.h"
#include "FbConnection.h"
#include "GonYouMuKuai.h"
#include "IniCaoZuo.h"
#include "KvDbGrid.h"
#include "PromptAnswers.h"
#include "ScriptedDialogs.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "StartUp.h"
#include "TestInstall.h"
#include "ZangTaoXinXi.h"
#include "ZangTaoXuanZe.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

} // namespace

class tst_ZangTaoXuanZe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sweepsOrphanFolders();
    void lastAccountSetPreselected_data();
    void lastAccountSetPreselected();
    void enterRemembersAndCloses();
    void enterRecreatesRemovedFolder();
    void enterWithEmptyList();
    void createAndDeleteThroughButtons();
    void closeWithoutEntering();
    void unreadableListClosesChooser();
    void looksAsSpecified();

private:
    void addSet(const QString &ztm, const QString &dir, bool withFolder = true);
    QString currentZtm() const;
    TFrmZangTaoXuanZe *showChooser();

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<TDm1> m_dm;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TFrmZangTaoXuanZe> m_frm;
};

void tst_ZangTaoXuanZe::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_ZangTaoXuanZe::init()
{
    // Empties the account-set table and sets the management password to '123', which every
    // password prompt later in this file types.
    QVERIFY(execOnDbFile(m_install->mainDb(), QStringLiteral("delete from ztlb")));
    QVERIFY(execOnDbFile(m_install->mainDb(), QStringLiteral("update ztglmm set mm = '123'")));
    QStringList folders;
    // Every subfolder of DataPath is removed and the ini file deleted, so each test starts with no
    // leftover account-set folders and no remembered last account set.
    GetSubFolders(AppInfo.DataPath, folders);
    for (const QString &f : folders)
        QVERIFY(QDir(f).removeRecursively());
    QFile::remove(AppInfo.IniFile);
    // The scripted dialogs and the data module are created fresh per test. The global Dm1 points
    // at this test's module, and ZtInfo is reset so closeWithoutEntering can check that the name
    // stayed empty.
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_dm = std::make_unique<TDm1>();
    Dm1 = m_dm.get();
    ZtInfo = TZtInfo();
}

void tst_ZangTaoXuanZe::cleanup()
{
    // The form is destroyed first, and Dm1 is cleared before the module it points to is destroyed,
    // so the global never points at a freed object.
    m_frm.reset();
    Dm1 = nullptr;
    m_dm.reset();
    // Any dialog the test raised without a scripted answer fails the test here.
    QCOMPARE(m_dialogs->unscripted, 0);
    m_dialogs.reset();
}

// Inserts one row into the account-set table, with both values escaped by QuotedStr. With
// withFolder false the row has no folder on disk; otherwise the defzt template folder is copied
// under DataPath with the given name.
void tst_ZangTaoXuanZe::addSet(const QString &ztm, const QString &dir, bool withFolder)
{
    QVERIFY(execOnDbFile(m_install->mainDb(), QStringLiteral("insert into ztlb (ztm, ztdir) values (%1, %2)")
                                          .arg(QuotedStr(ztm), QuotedStr(dir))));
    if (withFolder)
        QVERIFY(CopyZtFolder(AppInfo.AppPath + QStringLiteral("defzt"), AppInfo.DataPath + dir));
}

QString tst_ZangTaoXuanZe::currentZtm() const
{
    const int row = m_frm->DbGrd1->currentRow();
    if (row < 0)
        return QStringLiteral("<none>");
    return m_frm->Cds1.value(row, QStringLiteral("ZTM")).toString();
}

TFrmZangTaoXuanZe *tst_ZangTaoXuanZe::showChooser()
{
    // Replaces any earlier chooser. ChuShiZhi runs before show, so the grid is filled by the time
    // the window appears.
    m_frm = std::make_unique<TFrmZangTaoXuanZe>();
    m_frm->ChuShiZhi();
    m_frm->show();
    return m_frm.get();
}

void tst_ZangTaoXuanZe::sweepsOrphanFolders()
{
    // The row names "keep1" in lower case while the folder on disk is "KEEP1". The sweep must
    // match names regardless of case and keep that folder.
    addSet(QStringLiteral("甲"), QStringLiteral("keep1"), false);
    QVERIFY(QDir().mkpath(AppInfo.DataPath + QStringLiteral("KEEP1")));   // same name in other case
    // The orphan holds a nested folder with a file, so it is only gone if it is removed
    // recursively, not just when empty.
    QVERIFY(QDir().mkpath(AppInfo.DataPath + QStringLiteral("orphan1/sub")));
    QFile f(AppInfo.DataPath + QStringLiteral("orphan1/sub/data.mdb"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    showChooser();
    QVERIFY(QFileInfo(AppInfo.DataPath + QStringLiteral("KEEP1")).isDir());
    QVERIFY(!QFileInfo::exists(AppInfo.DataPath + QStringLiteral("orphan1")));
    // main.mdb sits directly in DataPath and is a file, not a folder, so the sweep must leave it
    // alone.
    QVERIFY(QFileInfo::exists(AppInfo.DataPath + QStringLiteral("main.mdb")));
    QCOMPARE(m_frm->windowTitle(), QStringLiteral("账套选择"));
    QCOMPARE(m_frm->DbGrd1->rowCount(), 1);
    QCOMPARE(m_frm->DbGrd1->titleCaption(m_frm->DbGrd1->positionOfField(QStringLiteral("ZTM"))),
             QStringLiteral("账套名"));
}

void tst_ZangTaoXuanZe::lastAccountSetPreselected_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("expected");
    // Without a stored name the first row is chosen. A stored "gAMMA" matches "Gamma" regardless
    // of case, and an unknown name falls back to the first row.
    QTest::newRow("none stored") << QString() << QStringLiteral("Alpha");
    QTest::newRow("stored") << QStringLiteral("Beta") << QStringLiteral("Beta");
    QTest::newRow("other case") << QStringLiteral("gAMMA") << QStringLiteral("Gamma");
    QTest::newRow("unknown") << QStringLiteral("Delta") << QStringLiteral("Alpha");
}

void tst_ZangTaoXuanZe::lastAccountSetPreselected()
{
    QFETCH(QString, last);
    QFETCH(QString, expected);
    addSet(QStringLiteral("Alpha"), QStringLiteral("a1"));
    addSet(QStringLiteral("Beta"), QStringLiteral("b1"));
    addSet(QStringLiteral("Gamma"), QStringLiteral("c1"));
    // For the "none stored" row nothing is written at all, which differs from writing an empty
    // value.
    if (!last.isEmpty())
        IniWriteStr(QStringLiteral("LastZangTao"), QStringLiteral("LastZangTao"), last, AppInfo.IniFile);
    showChooser();
    QCOMPARE(currentZtm(), expected);
}

void tst_ZangTaoXuanZe::enterRemembersAndCloses()
{
    addSet(QStringLiteral("Alpha"), QStringLiteral("a1"));
    addSet(QStringLiteral("Beta"), QStringLiteral("b1"));
    showChooser();
    // The test relies on Beta, the second set added, sitting at row 1 of the grid.
    m_frm->DbGrd1->setCurrentRow(1);
    m_frm->btn1->click();
    QVERIFY(m_frm->HadSelect);
    QVERIFY(!m_frm->isVisible());
    QCOMPARE(m_frm->result(), int(QDialog::Accepted));
    QCOMPARE(ZtInfo.Name, QStringLiteral("Beta"));
    QCOMPARE(ZtInfo.DirName, QStringLiteral("b1"));
    // The path ends in a slash, and the ini file lives inside the account set's own folder.
    QCOMPARE(ZtInfo.Path, AppInfo.DataPath + QStringLiteral("b1/"));
    QCOMPARE(ZtInfo.IniFile, AppInfo.DataPath + QStringLiteral("b1/Set.Ini"));
    QCOMPARE(IniReadStr(QStringLiteral("LastZangTao"), QStringLiteral("LastZangTao"), AppInfo.IniFile, QString()),
             QStringLiteral("Beta"));
    // the grid's layout is kept in the column file
    QVERIFY(QFileInfo::exists(AppInfo.SetPath + QStringLiteral("ztxzSnamedg1.db")));
    // A successful enter raises no message at all.
    QVERIFY(m_dialogs->shown.isEmpty());

    // the next start stands on it
    m_frm.reset();
    showChooser();
    QCOMPARE(currentZtm(), QStringLiteral("Beta"));
}

void tst_ZangTaoXuanZe::enterRecreatesRemovedFolder()
{
    addSet(QStringLiteral("Alpha"), QStringLiteral("a1"), false);
    showChooser();
    // The folder is absent before entering; clicking btn1 must copy it again from the template.
    QVERIFY(!QFileInfo::exists(AppInfo.DataPath + QStringLiteral("a1")));
    m_frm->btn1->click();
    QVERIFY(m_frm->HadSelect);
    // the template's database as it is, not an initialised one
    QCOMPARE(digest(AppInfo.DataPath + QStringLiteral("a1/data.mdb")), digest(m_install->templateDataDb()));
    QVERIFY(QFileInfo::exists(AppInfo.DataPath + QStringLiteral("a1/dymb.mdb")));
    // the copied books are the user's alone, whatever the template's permissions
    QCOMPARE(QFile::permissions(AppInfo.DataPath + QStringLiteral("a1")) & QFile::Permissions(0x7077),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(QFile::permissions(AppInfo.DataPath + QStringLiteral("a1/data.mdb")) & QFile::Permissions(0x7077),
             QFile::ReadOwner | QFile::WriteOwner);
}

void tst_ZangTaoXuanZe::enterWithEmptyList()
{
    showChooser();
    // With no rows, btn1 only shows one message; HadSelect stays false and the chooser stays open.
    QCOMPARE(m_frm->DbGrd1->rowCount(), 0);
    m_frm->btn1->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("没有登录的账套")});
    QVERIFY(!m_frm->HadSelect);
    QVERIFY(m_frm->isVisible());
}

void tst_ZangTaoXuanZe::createAndDeleteThroughButtons()
{
    addSet(QStringLiteral("Alpha"), QStringLiteral("a1"));
    showChooser();
    // Handlers are consumed in order of the modal dialogs. The first answers the password prompt
    // with '123'. The second fills the info form and clicks OK, and its result becomes that
    // dialog's return value.
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123")) << [](QDialog *dlg) {
        auto *form = qobject_cast<TFrmZangTaoXinXi *>(dlg);
        form->Edtztm->setText(QStringLiteral("新账套"));
        form->EdtZtwjj->setText(QStringLiteral("NEW2"));
        form->btnOk->click();
        return form->result();
    };
    m_frm->btn2->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("创建成功！")});
    QCOMPARE(m_frm->DbGrd1->rowCount(), 2);
    // The folder was typed as "NEW2" but is found as "new2" here and on disk below.
    QVERIFY(m_frm->Cds1.findRow(QStringLiteral("ZTDIR"), QStringLiteral("new2")) >= 0);

    // delete the first one: the row leaves the list, its folder goes with the next fill
    m_dialogs->clear();
    m_frm->DbGrd1->setCurrentRow(m_frm->Cds1.findRow(QStringLiteral("ZTM"), QStringLiteral("Alpha")));
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123"));
    // Yes answers the deletion's confirmation question after the password prompt.
    m_dialogs->answers << Answer::Yes;
    m_frm->btn3->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("删除账套成功！"));
    QCOMPARE(m_frm->DbGrd1->rowCount(), 1);
    QCOMPARE(currentZtm(), QStringLiteral("新账套"));
    // Deleting only removes the row; the folder survives until the next FillDbGrd1 sweeps it as an
    // orphan, while the remaining set's folder stays.
    QVERIFY(QFileInfo::exists(AppInfo.DataPath + QStringLiteral("a1")));
    QVERIFY(m_frm->FillDbGrd1());
    QVERIFY(!QFileInfo::exists(AppInfo.DataPath + QStringLiteral("a1")));
    QVERIFY(QFileInfo::exists(AppInfo.DataPath + QStringLiteral("new2/data.mdb")));

    // changing the management password from the chooser
    m_dialogs->clear();
    // Three prompts in order: the current password '123', then the new password '9' entered twice.
    m_dialogs->modalHandlers << typeAndConfirm(QStringLiteral("123")) << typeAndConfirm(QStringLiteral("9"))
                             << typeAndConfirm(QStringLiteral("9"));
    m_frm->btn4->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("密码修改成功！")});
}

void tst_ZangTaoXuanZe::closeWithoutEntering()
{
    addSet(QStringLiteral("Alpha"), QStringLiteral("a1"));
    showChooser();
    // btn5 hides the chooser without choosing, so ZtInfo keeps the empty name init gave it.
    m_frm->btn5->click();
    QVERIFY(!m_frm->isVisible());
    QVERIFY(!m_frm->HadSelect);
    QVERIFY(ZtInfo.Name.isEmpty());
}

void tst_ZangTaoXuanZe::unreadableListClosesChooser()
{
    const QString mainDb = m_install->mainDb();
    // With main.mdb renamed the list cannot be opened. The file is renamed back after the wait so
    // later tests find it.
    QVERIFY(QFile::rename(mainDb, mainDb + QStringLiteral(".away")));
    showChooser();
    // The chooser hides itself some time after being shown, so the check polls for up to 2000 ms
    // instead of testing once.
    QTRY_VERIFY_WITH_TIMEOUT(!m_frm->isVisible(), 2000);
    QVERIFY(QFile::rename(mainDb + QStringLiteral(".away"), mainDb));
    QVERIFY(!m_frm->HadSelect);
    // Exactly two messages appear: the connection error with its details first, then the list
    // failure last.
    QCOMPARE(m_dialogs->shown.size(), 2);
    QVERIFY(m_dialogs->texts().first().startsWith(QStringLiteral("连接账套数据库失败!错误信息如下:\n")));
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("取得账套列表失败!"));
}

// The chooser on screen: centred on the screen (the main window may sit anywhere),
// its caption exactly its own, the plain grid without frozen columns. A picture of it
// goes to docs/ for the eye.
void tst_ZangTaoXuanZe::looksAsSpecified()
{
    SetApplicationIdentity();
    addSet(QStringLiteral("栖桐商贸"), QStringLiteral("qitong1"));
    addSet(QStringLiteral("分店"), QStringLiteral("fendian1"));
    // The parent sits at the top-left corner with a small size, so a chooser centred on its parent
    // instead of the screen fails the check below.
    QWidget elsewhere;
    elsewhere.setGeometry(10, 10, 300, 200);
    elsewhere.show();
    m_frm = std::make_unique<TFrmZangTaoXuanZe>(&elsewhere);
    m_frm->ChuShiZhi();
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    const QRect screen = m_frm->screen()->availableGeometry();
    // A tolerance of one pixel allows for rounding when centring odd sizes. On failure, the
    // chooser's actual centre is printed.
    QVERIFY2(qAbs(m_frm->frameGeometry().center().x() - screen.center().x()) <= 1
                 && qAbs(m_frm->frameGeometry().center().y() - screen.center().y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(m_frm->frameGeometry().center().x()).arg(m_frm->frameGeometry().center().y())));
    QCOMPARE(m_frm->windowHandle()->title(), QStringLiteral("账套选择"));
    QVERIFY(!m_frm->DbGrd1->titleButtons());
    QCOMPARE(m_frm->DbGrd1->frozenColumns(), 0);
    const QString docs = TestInstall::sourceDir() + QStringLiteral("/docs/");
    QDir().mkpath(docs);
    QVERIFY(m_frm->grab().save(docs + QStringLiteral("account_set_chooser.png")));
    m_frm.reset();   // before its parent goes
}

QTEST_MAIN(tst_ZangTaoXuanZe)
#include "tst_ZangTaoXuanZe.moc"

// The graphic menu as the first tab of the main window: it cannot be closed, the
// section buttons and page tabs light their section, every enabled button opens its
// window (as a tab or a dialog) or refuses by permission, the new-record buttons
// open the edit form in add mode, and a picture of each page goes to docs/ for the eye.
#include "AppInfo.h"
#include "AppState.h"
#include "GuanLiChuangKou.h"
#include "IniCaoZuo.h"
#include "JiBenZiLiaoChuangKou.h"
#include "JiBenZiLiaoXinXiBase.h"
#include "Md5Routines.h"
#include "MyPageControl.h"
#include "ScriptedDialogs.h"
#include "SonHuoDanGuanLi.h"
#include "SonHuoDanXinXi.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"
#include "TonJiChuangKou.h"
#include "TuXinCuangKou.h"
#include "ZuCuangKou.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

class tst_TuXinCanDan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstTabNeverCloses();
    void sectionsFollowPages();
    void everyButtonOpensOrRefuses();
    void newRecordNeedsPermission();
    void newNoteAsDialogOrTab();
    void picturesForDocs();

private:
    TFrmTuXinCanDan *menu() const { return m_frame->tuXinCanDan(); }

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<TDm1> m_dm;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TFrmZuCuangKou> m_frame;
    int m_n = 0;
};

void tst_TuXinCanDan::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    RegisterJiBenZiLiaoMenu();
    RegisterGuanLiMenu();
    RegisterDanJuGuanLiMenu();
    RegisterTonJiMenu();
    RegisterSonHuoDanMenu();
}

void tst_TuXinCanDan::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QVERIFY2(m_install->useNewZangTao(QStringLiteral("zt%1").arg(++m_n)), qPrintable(m_install->errorText()));
    XtszInfo = DefaultXtszInfo();
    m_dm = std::make_unique<TDm1>();
    Dm1 = m_dm.get();
    m_frame = std::make_unique<TFrmZuCuangKou>();
    m_frame->autoStart = false;
    // the start-up as the program runs it, with the account set and login done here
    m_frame->chooseZangTao = [](QWidget *) { return true; };
    m_frame->login = [this](QWidget *) {
        QString reStr;
        return m_dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr);
    };
    m_frame->resize(1180, 720);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frame->RunStartUp();
    QVERIFY(menu());
    QCOMPARE(m_frame->Pgc1->tabText(0).trimmed(), QStringLiteral("图形菜单"));
}

void tst_TuXinCanDan::cleanup()
{
    m_frame.reset();
    Dm1 = nullptr;
    m_dm.reset();
    m_dialogs.reset();
}

void tst_TuXinCanDan::firstTabNeverCloses()
{
    QCOMPARE(menu()->currentPage(), 1);   // "业务管理" when shown
    QCOMPARE(menu()->Label1->text(), QStringLiteral("V") + AppInfo.Version);
    auto *close = m_frame->Pgc1->findChild<QToolButton *>(QStringLiteral("btn") + menu()->TabSheetName);
    QVERIFY(close);
    close->click();
    QVERIFY(!menu()->close());
    QCOMPARE(m_frame->Pgc1->count(), 1);
    QVERIFY(m_dialogs->texts().isEmpty());   // nothing to say: it just stays
    m_frame->closeChild();
    QCOMPARE(m_frame->childForms().size(), 1);
}

void tst_TuXinCanDan::sectionsFollowPages()
{
    auto lit = [this] {
        QList<int> on;
        for (int i = 0; i < 5; ++i)
            if (menu()->pnlM[i]->styleSheet().contains(QStringLiteral("255, 255, 128")))
                on << i;
        return on;
    };
    QCOMPARE(lit(), QList<int>{1});
    menu()->pgc1->tabBar()->setCurrentIndex(3);   // the tab "整体统计"
    QCOMPARE(lit(), QList<int>{3});
    QTest::mouseClick(menu()->pnlM[0], Qt::LeftButton);
    QCOMPARE(menu()->currentPage(), 0);
    QCOMPARE(lit(), QList<int>{0});
    QCOMPARE(menu()->pnlM[4]->text(), QStringLiteral("◆ 明细统计"));
}

void tst_TuXinCanDan::everyButtonOpensOrRefuses()
{
    int opened = 0;
    for (const TTuXinAnNiu &row : TuXinAnNiu()) {
        const QString caption = QString::fromUtf8(row.caption);
        QAbstractButton *b = menu()->button(row.page, caption);
        QVERIFY2(b, qPrintable(caption));
        if (!b->isEnabled())
            continue;   // its window is not part of this build
        menu()->ActivePage(row.page);
        const int tabs = m_frame->Pgc1->count();
        bool dialog = false;
        m_dialogs->modalHandlers.enqueue([&](QDialog *d) {
            dialog = true;
            d->reject();
            return int(QDialog::Rejected);
        });
        const int shown = m_dialogs->shown.size();
        b->click();
        const bool tab = m_frame->Pgc1->count() == tabs + 1;
        QVERIFY2(tab || dialog, qPrintable(caption));
        QCOMPARE(m_dialogs->shown.size(), shown);   // the administrator is refused nothing
        if (!dialog)
            m_dialogs->modalHandlers.clear();
        ++opened;
    }
    QCOMPARE(opened, int(TuXinAnNiu().size()));   // every window is part of the program now
}

void tst_TuXinCanDan::newRecordNeedsPermission()
{
    // "新增客户" opens the partner edit form in add mode, category "所有"
    TFrmJiBenZiLiaoXinXiBase *form = nullptr;
    QString path;
    int mode = 0;
    m_dialogs->modalHandlers.enqueue([&](QDialog *d) {
        form = qobject_cast<TFrmJiBenZiLiaoXinXiBase *>(d);
        if (form) {
            mode = int(form->DanJuXianShiFangShi);
            path = form->CurentLbPath;
        }
        return int(QDialog::Rejected);
    });
    menu()->button(1, QStringLiteral("新增客户"))->click();
    QVERIFY(form);
    QCOMPARE(mode, 2);
    QCOMPARE(path, QStringLiteral("所有\\"));

    CurrentUser.QuanXian[int(Qx::WangLaiDanWeiTianJia) - 1] = u'0';
    menu()->button(1, QStringLiteral("新增客户"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前用户没有“往来单位添加”权限！"));
    CurrentUser.QuanXian[int(Qx::XiTonSeZhi) - 1] = u'0';
    menu()->button(0, QStringLiteral("系统设置"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("此操作需要：“系统设置”权限"));
}

void tst_TuXinCanDan::newNoteAsDialogOrTab()
{
    QAbstractButton *newNote = menu()->button(1, QStringLiteral("新增送货单"));
    QVERIFY(newNote && newNote->isEnabled());
    // without the key: a dialog, in add mode
    int mode = 0;
    m_dialogs->modalHandlers.enqueue([&](QDialog *d) {
        if (auto *w = qobject_cast<TFrmSonHuoDanXinXi *>(d))
            mode = int(w->DanJuXianShiFangShi);
        return int(QDialog::Rejected);
    });
    newNote->click();
    QCOMPARE(mode, int(TFrmDanJuXinXiBase::TianJia));
    QCOMPARE(m_frame->Pgc1->count(), 1);
    // "IsShowModal" no: a new tab
    IniWriteBool(QStringLiteral("IsShowModal"), SonHuoDanGuanLiPeiZhi().xinXiName(), false, ZtInfo.IniFile);
    newNote->click();
    QCOMPARE(m_frame->Pgc1->count(), 2);
    QVERIFY(m_dialogs->modalHandlers.isEmpty());
    // without "送货单添加" it is refused
    CurrentUser.QuanXian[int(Qx::SonHuoDanTianJia) - 1] = u'0';
    newNote->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前用户没有“送货单添加”权限！"));
    QCOMPARE(m_frame->Pgc1->count(), 2);
}

void tst_TuXinCanDan::picturesForDocs()
{
    const QString docs = TestInstall::sourceDir() + QStringLiteral("/docs/");
    for (int page = 0; page < 5; ++page) {
        menu()->ActivePage(page);
        QCoreApplication::processEvents();
        const QImage shot = m_frame->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(docs + QStringLiteral("graphic_menu_%1.png").arg(page)));
    }
}

QTEST_MAIN(tst_TuXinCanDan)
#include "tst_TuXinCanDan.moc"

// The delivery note management window on a real account set, driven as a user drives
// it: opened from the main menu, the panel, the view-mode chooser, the date tree,
// search, paging and sorting compared with plain queries on the header view; audit,
// un-audit, payment, discount, delete and print changing the database and the row in
// place; change commands merged only where the note meets the list's condition; the
// batch settlement dialog settling what it names and saying how many.
#include "AppInfo.h"
#include "CaKanXuanZeBase.h"
#include "Clock.h"
#include "ColInfoSet.h"
#include "DanJuGuanLiMianBan.h"
#include "DanJuMuBanXuanZe.h"
#include "FenLeiXuanZe.h"
#include "GuanLiFixtures.h"
#include "IniCaoZuo.h"
#include "JiBenZiLiaoGuanLiBase.h"
#include "KvDbGrid.h"
#include "PaiXuSeZhi.h"
#include "PdfText.h"
#include "PiLiangJieZang.h"
#include "PrinterChoice.h"
#include "PromptAnswers.h"
#include "SonHuoDanGuanLi.h"
#include "TextFiles.h"
#include "ZuCuangKou.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

QPushButton *buttonOf(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QString pageText(TFrmDanJuGuanLiBase *w)
{
    QTextDocument d;
    d.setHtml(w->REdt1->text());
    // a screen reader reads the label's description: the same words as shown
    const QString read = QAccessible::queryAccessibleInterface(w->REdt1)->text(QAccessible::Description);
    return read == d.toPlainText() ? read : QStringLiteral("read differently: ") + read;
}

QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

QTreeWidgetItem *monthNode(QTreeWidget *tree, int year, int month)
{
    QTreeWidgetItem *y = nodeNamed(tree, QStringLiteral("%1年").arg(year));
    return y ? y->child(month - 1) : nullptr;
}

// Answers the view-mode chooser: by name through the partner/employee chooser, or
// by category through the category chooser; cancel when name and category are empty.
std::function<int(QDialog *)> viewChooser(ScriptedDialogs *dialogs, const QString &name, const QString &category,
                                          bool subcategories = true)
{
    return [=](QDialog *dlg) {
        auto *c = static_cast<TFrmCaKanXuanZeBase *>(dlg);
        if (name.isEmpty() && category.isEmpty()) {
            dlg->reject();
            return int(QDialog::Rejected);
        }
        if (!name.isEmpty()) {
            c->RbMinCen->click();
            dialogs->modalHandlers.prepend([=](QDialog *d) {
                auto *list = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(d);
                d->show();
                QTest::qWaitFor([&] { return list->ClientDataSetZb().rowCount() > 0; }, 5000);
                const int row = list->ClientDataSetZb().findRow(c->ZlFdName, name);
                list->DbGrd1->setCurrentRow(row);
                list->ChooseRecord();
                return d->result();
            });
            c->BtnMinCen->click();
        } else {
            c->RbFenLei->click();
            c->ChkZiFenLei->setChecked(subcategories);
            dialogs->modalHandlers.prepend([=](QDialog *d) {
                auto *f = static_cast<TfrmFenLeiXuanZe *>(d);
                d->show();
                QTest::qWaitFor([&] { return nodeNamed(f->Tv1, category) != nullptr; }, 5000);
                f->Tv1->setCurrentItem(nodeNamed(f->Tv1, category));
                f->Choose();
                return d->result();
            });
            c->BtnFenLei->click();
        }
        buttonOf(c, QStringLiteral("确定"))->click();
        return dlg->result();
    };
}

std::function<int(QDialog *)> chooseTemplate(const QString &how)
{
    return [how](QDialog *dlg) {
        dlg->show();
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
            return int(QDialog::Rejected);
        const QList<QListWidgetItem *> hit = c->templateList()->findItems(QStringLiteral("默认模板"), Qt::MatchExactly);
        if (!hit.isEmpty())
            c->templateList()->setCurrentItem(hit.first());
        c->printerList()->setCurrentText(PdfDaYinJiMin());
        buttonOf(c, how)->click();
        return dlg->result();
    };
}

}   // namespace

class tst_SonHuoDanGuanLi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuTreePanelAndPaging();
    void deepPagesStartAtTheirDay();
    void settingsRemembered();
    void columnAndSortDialogs();
    void viewModeChooser();
    void searchAndSort();
    void linesWithTotals();
    void commandsChangeTheDatabaseAndTheRow();
    void commandRefusals_data();
    void commandRefusals();
    void changeCommandsFollowTheFilter();
    void entryWindowThroughTheSeam();
    void printing();
    void batchSettlement();
    void batchSettlementDialog();

private:
    TFrmDanJuGuanLiBase *openWindow();
    QStringList shown(TFrmDanJuGuanLiBase *w) { return lshOf(w->ClientDataSetZb()); }
    QStringList plain(const QString &cond, const QString &order = QStringLiteral(" order by lsh desc"),
                      const QString &rows = QString())
    {
        return lshOf(m_zt->read(QStringLiteral("select lsh from shdzbst ") + cond + order + rows));
    }
    void drain() { m_zt->drain(); }
    int rowOf(TFrmDanJuGuanLiBase *w, const QString &lsh)
    {
        return w->ClientDataSetZb().findRow(QStringLiteral("LSH"), lsh);
    }
    QVariant cell(TFrmDanJuGuanLiBase *w, const QString &lsh, const QString &field)
    {
        const MemTable &t = w->ClientDataSetZb();
        const QVariant v = t.value(rowOf(w, lsh), t.indexOf(field));
        return v.metaType() == QMetaType::fromType<Currency>() ? QVariant(v.value<Currency>().toDouble()) : v;
    }

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<GuanLiAccountSet> m_zt;
    std::vector<std::unique_ptr<TFrmDanJuGuanLiBase>> m_windows;
    int m_n = 0;
};

void tst_SonHuoDanGuanLi::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    RegisterDanJuGuanLiMenu();
}

void tst_SonHuoDanGuanLi::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<GuanLiAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("gl%1").arg(++m_n), &why), qPrintable(why));
    QVERIFY2(m_zt->addBasicData(&why), qPrintable(why));
    QCOMPARE(m_zt->addNotes(90), 90);
}

void tst_SonHuoDanGuanLi::cleanup()
{
    m_windows.clear();
    SetDanJuXinXiOpener(SonHuoDanGuanLiPeiZhi(), {});
    m_zt.reset();
    m_dialogs.reset();
}

TFrmDanJuGuanLiBase *tst_SonHuoDanGuanLi::openWindow()
{
    auto w = std::make_unique<TFrmSonHuoDanGuanLi>();
    w->ChuShiZhi();
    w->show();
    auto *raw = w.get();
    m_windows.push_back(std::move(w));
    [&] { QTRY_VERIFY(raw->ClientDataSetZb().rowCount() > 0); }();
    return raw;
}

void tst_SonHuoDanGuanLi::menuTreePanelAndPaging()
{
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    // the frame starts with nobody logged in; the start-up's login is done here
    QString reStr;
    QVERIFY(m_zt->dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const auto *entry = frame.menuEntry(QStringLiteral("业务管理"), QStringLiteral("送货单据管理"));
    QVERIFY(entry && entry->action && entry->action->isEnabled());
    entry->action->trigger();
    QCOMPARE(frame.childForms().size(), 1);
    QPointer<TFrmDanJuGuanLiBase> w = qobject_cast<TFrmDanJuGuanLiBase *>(frame.childForms().first());
    QVERIFY(w);
    QTRY_VERIFY2(w && w->ClientDataSetZb().rowCount() == 50, qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(w->windowTitle(), QStringLiteral("送货单据管理"));

    // the tree: every year from this year down to the oldest note, twelve months each
    QTreeWidgetItem *root = w->MianBan->Tv1->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("(所有日期)"));
    const int thisYear = QDate::currentDate().year();
    QCOMPARE(root->childCount(), thisYear - 2023 + 1);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("%1年").arg(thisYear));
    QCOMPARE(root->child(root->childCount() - 1)->text(0), QStringLiteral("2023年"));
    QCOMPARE(root->child(0)->childCount(), 12);
    QCOMPARE(root->child(0)->child(11)->text(0), QStringLiteral("12月"));

    QCOMPARE(pageText(w), QStringLiteral("共90条. 50条/页.共2页第1页.当前页：50条"));
    QCOMPARE(shown(w), plain(QString(), QStringLiteral(" order by lsh desc"), QStringLiteral(" rows 1 to 50")));
    buttonOf(w, QStringLiteral("到尾页"))->click();
    QCOMPARE(pageText(w), QStringLiteral("共90条. 50条/页.共2页第2页.当前页：40条"));
    QCOMPARE(shown(w), plain(QString(), QStringLiteral(" order by lsh desc"), QStringLiteral(" rows 51 to 100")));
    buttonOf(w, QStringLiteral("下一页"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前已是最后一页!"));

    // the page size, and a page from the other end of the list
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("7")));
    buttonOf(w, QStringLiteral("修改每页记录数"))->click();
    QCOMPARE(pageText(w), QStringLiteral("共90条. 7条/页.共13页第1页.当前页：7条"));
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("11")));
    buttonOf(w, QStringLiteral("到指定页"))->click();
    QCOMPARE(shown(w), plain(QString(), QStringLiteral(" order by lsh desc"), QStringLiteral(" rows 71 to 77")));

    // status filters
    w->MianBan->ChkShenHe->click();
    QCOMPARE(
        shown(w),
        plain(QStringLiteral("where ysh = 1"), QStringLiteral(" order by lsh desc"), QStringLiteral(" rows 1 to 7")));
    QVERIFY(pageText(w).startsWith(
        QStringLiteral("共%1条.").arg(m_zt->scalar("select count(*) from shdzbst where ysh = 1"))));
    w->MianBan->RbWeiShenHe->click();
    w->MianBan->ChkZhangKuan->click();
    w->MianBan->RbWeiJieQing->click();
    const QString open = QStringLiteral("where ysh = 0 and yjq = 0");
    QCOMPARE(shown(w), plain(open, QStringLiteral(" order by lsh desc"), QStringLiteral(" rows 1 to 7")));
    // a month of the tree on top of the statuses
    w->MianBan->Tv1->setCurrentItem(monthNode(w->MianBan->Tv1, 2024, 6));
    QCOMPARE(shown(w),
             plain(open + QStringLiteral(" and extract(year from ywrq) = 2024 and extract(month from ywrq) = 6"),
                   QStringLiteral(" order by lsh desc"), QStringLiteral(" rows 1 to 7")));
    w->MianBan->ChkShenHe->click();
    w->MianBan->ChkZhangKuan->click();
    w->MianBan->Tv1->setCurrentItem(nodeNamed(w->MianBan->Tv1, QStringLiteral("2025年")));
    QVERIFY(pageText(w).startsWith(QStringLiteral("共%1条.").arg(
        m_zt->scalar("select count(*) from shdzbst where extract(year from ywrq) = 2025"))));
    QCOMPARE(shown(w),
             plain(QStringLiteral("where extract(year from ywrq) = 2025"), QStringLiteral(" order by lsh desc"),
                   QStringLiteral(" rows 1 to 7")));
    frame.close();
}

void tst_SonHuoDanGuanLi::deepPagesStartAtTheirDay()
{
    auto *w = openWindow();
    w->fDirectSkip = 0;   // every page but the first asks the kept counts where it starts
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("6")));
    buttonOf(w, QStringLiteral("修改每页记录数"))->click();
    for (int page = 2; page <= 15; ++page) {
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QString::number(page)));
        buttonOf(w, QStringLiteral("到指定页"))->click();
        QCOMPARE(shown(w),
                 plain(QString(), QStringLiteral(" order by lsh desc"),
                       QStringLiteral(" rows %1 to %2").arg(page * 6 - 5).arg(page * 6)));
    }
    // within a year, oldest first
    w->MianBan->Tv1->setCurrentItem(nodeNamed(w->MianBan->Tv1, QStringLiteral("2024年")));
    emit w->DbGrd1->titleClicked(QStringLiteral("LSH"), w->DbGrd1->positionOfField(QStringLiteral("LSH")));
    buttonOf(w, QStringLiteral("到尾页"))->click();
    const QStringList year = plain(QStringLiteral("where extract(year from ywrq) = 2024"),
                                   QStringLiteral(" order by lsh asc"));
    QCOMPARE(shown(w), year.mid((year.size() - 1) / 6 * 6));
    buttonOf(w, QStringLiteral("上一页"))->click();
    QCOMPARE(shown(w), year.mid((year.size() - 1) / 6 * 6 - 6, 6));

    // the open notes of all dates by business date, both ways, every page
    w->MianBan->Tv1->setCurrentItem(w->MianBan->Tv1->topLevelItem(0));
    w->MianBan->ChkZhangKuan->click();
    w->MianBan->RbWeiJieQing->click();
    for (int click = 0; click < 2; ++click) {
        emit w->DbGrd1->titleClicked(QStringLiteral("YWRQ"), w->DbGrd1->positionOfField(QStringLiteral("YWRQ")));
        bool desc = false;
        QVERIFY(DjglSql::SortsByOnly(w->Zbzd(), QStringLiteral("YWRQ"), &desc));
        const QString dir = desc ? QStringLiteral("desc") : QStringLiteral("asc");
        const QStringList open = plain(QStringLiteral("where yjq = 0"),
                                       QStringLiteral(" order by ywrq %1, lsh %1").arg(dir));
        QVERIFY(open.size() > 30);
        QVERIFY(pageText(w).startsWith(QStringLiteral("共%1条.").arg(open.size())));
        for (int page = 1; page <= (open.size() + 5) / 6; ++page) {
            m_dialogs->modalHandlers.enqueue(typeAndConfirm(QString::number(page)));
            buttonOf(w, QStringLiteral("到指定页"))->click();
            QCOMPARE(shown(w), open.mid((page - 1) * 6, 6));
        }
    }

    // all notes by amount, both ways, every page
    w->MianBan->ChkZhangKuan->click();
    for (int click = 0; click < 2; ++click) {
        emit w->DbGrd1->titleClicked(QStringLiteral("DJJE"), w->DbGrd1->positionOfField(QStringLiteral("DJJE")));
        bool desc = false;
        QVERIFY(DjglSql::SortsByOnly(w->Zbzd(), QStringLiteral("DJJE"), &desc));
        const QStringList all = plain(QString(), QStringLiteral(" order by djje %1, lsh %1").arg(desc ? "desc" : "asc"));
        for (int page = 1; page <= (all.size() + 5) / 6; ++page) {
            m_dialogs->modalHandlers.enqueue(typeAndConfirm(QString::number(page)));
            buttonOf(w, QStringLiteral("到指定页"))->click();
            QCOMPARE(shown(w), all.mid((page - 1) * 6, 6));
        }
    }
}

void tst_SonHuoDanGuanLi::settingsRemembered()
{
    // a stored panel width below the minimum opens at the minimum
    IniWriteInt(QStringLiteral("PnlLeftWidth"), QStringLiteral("ShdGlSname"), 50, ZtInfo.IniFile);
    auto *w = openWindow();
    QCOMPARE(w->PnlLeft->width(), 186);
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("20")));
    buttonOf(w, QStringLiteral("修改每页记录数"))->click();
    w->Cbb1->setCurrentText(QStringLiteral("经手人"));
    w->BtnCb->click();   // lines hidden
    w->close();
    QCOMPARE(IniReadInt(QStringLiteral("fRecordInAPage"), QStringLiteral("ShdGlSname"), ZtInfo.IniFile, 0), 20);
    QCOMPARE(IniReadInt(QStringLiteral("PnlLeftWidth"), QStringLiteral("ShdGlSname"), ZtInfo.IniFile, 0), 186);
    QCOMPARE(IniReadBool(QStringLiteral("DbGrdCbVisible"), QStringLiteral("ShdGlSname"), ZtInfo.IniFile, true), false);
    QVERIFY(QFile::exists(ZtInfo.Path + QStringLiteral("ShdGlSname_db1.db")));
    QVERIFY(QFile::exists(ZtInfo.Path + QStringLiteral("ShdGlSname_db2.db")));

    auto *again = openWindow();
    QCOMPARE(pageText(again), QStringLiteral("共90条. 20条/页.共5页第1页.当前页：20条"));
    QCOMPARE(again->Cbb1->currentText(), QStringLiteral("经手人"));
    QCOMPARE(again->BtnCb->text(), QStringLiteral("∧"));
    QVERIFY(!again->DbGrd2->isVisibleTo(again));

    // settings that cannot be written are reported on closing, and logged
    m_dialogs->clear();
    QTemporaryDir blocked;
    again->fIniFile = blocked.path();   // a folder where the file should be: no write succeeds, not even as root
    again->close();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("窗口关闭时出错，请将此错误报告给我们。错误号：201010140742")});
    QVERIFY(readTextFile(AppInfo.LogFile).contains(QStringLiteral("33333")));
}

void tst_SonHuoDanGuanLi::columnAndSortDialogs()
{
    auto *w = openWindow();
    // 设置 → 主表列显示设置: the handler's column hidden
    m_dialogs->modalHandlers.enqueue([](QDialog *d) {
        auto *dlg = static_cast<TFrmColInfoSet *>(d);
        for (int r = 1; r < dlg->grid()->RowCount(); ++r)
            if (dlg->grid()->Cells(1, r) == QStringLiteral("经手人")) {
                dlg->grid()->setCurrentCell_(1, r);
                dlg->btnXs->click();
            }
        dlg->btnSave->click();
        return d->result();
    });
    w->SetMenu->actions().at(0)->trigger();
    QVERIFY(!w->DbGrd1->isColumnVisible(w->DbGrd1->positionOfField(QStringLiteral("JSR"))));
    QVERIFY(w->DbGrd1->isColumnVisible(w->DbGrd1->positionOfField(QStringLiteral("WLDW"))));

    // 排序: by customer, then by amount from the largest; the list reads its rows again
    m_dialogs->modalHandlers.enqueue([](QDialog *d) {
        auto *dlg = static_cast<TFrmPaiXuSeZhi *>(d);
        dlg->rbMulti->setChecked(true);
        while (!dlg->grdSort->Cells(0, 1).isEmpty()) {
            dlg->grdSort->setCurrentCell_(0, 1);
            dlg->btnRemove->click();
        }
        for (const auto &[caption, direction] : {std::pair{QStringLiteral("客户名称"), QStringLiteral("升")},
                                                 std::pair{QStringLiteral("单据金额"), QStringLiteral("降")}}) {
            dlg->lstAvail->setCurrentItem(dlg->lstAvail->findItems(caption, Qt::MatchExactly).value(0));
            dlg->btnAdd->click();
            for (int r = 1; r < dlg->grdSort->RowCount(); ++r)
                if (dlg->grdSort->Cells(0, r) == caption)
                    dlg->grdSort->setCells(1, r, direction);
        }
        dlg->btnSave->click();
        return d->result();
    });
    w->BtnPaiXu->click();
    QVERIFY(m_dialogs->modalHandlers.isEmpty());
    const QString order = QStringLiteral(" order by wldw asc, djje desc, lsh desc");
    QCOMPARE(shown(w), plain(QString(), order, QStringLiteral(" rows 1 to 50")));
    buttonOf(w, QStringLiteral("到尾页"))->click();
    QCOMPARE(shown(w), plain(QString(), order, QStringLiteral(" rows 51 to 100")));
    QCOMPARE(w->BtnPaiXu->text(), SortModeCaption(w->Zbzd()));
    QCOMPARE(m_dialogs->unscripted, 0);

    // both are kept with the window's column file
    w->close();
    auto *again = openWindow();
    QVERIFY(!again->DbGrd1->isColumnVisible(again->DbGrd1->positionOfField(QStringLiteral("JSR"))));
    QCOMPARE(again->Zbzd().SortType, MuiltFieldSort);
    QCOMPARE(shown(again), plain(QString(), order, QStringLiteral(" rows 1 to 50")));
}

void tst_SonHuoDanGuanLi::viewModeChooser()
{
    auto *w = openWindow();
    const QStringList all = shown(w);
    // cancelled: the box is unticked again, the list unchanged
    m_dialogs->modalHandlers.enqueue(viewChooser(m_dialogs.get(), QString(), QString()));
    w->MianBan->ChkKeHu->click();
    QVERIFY(!w->MianBan->ChkKeHu->isChecked());
    QCOMPARE(shown(w), all);
    // a customer by name, through the partner chooser
    m_dialogs->modalHandlers.enqueue(viewChooser(m_dialogs.get(), QStringLiteral("A2"), QString()));
    w->MianBan->ChkKeHu->click();
    QVERIFY(w->MianBan->ChkKeHu->isChecked());
    QCOMPARE(w->MianBan->EdtKeHu->text(), QStringLiteral("A2"));
    QCOMPARE(shown(w), plain(QStringLiteral("where wldw = 'A2'")));
    // "更改" to a category with its sub-categories, then without
    m_dialogs->modalHandlers.enqueue(viewChooser(m_dialogs.get(), QString(), QStringLiteral("甲")));
    w->MianBan->BtnKeHu->click();
    QVERIFY(w->MianBan->RbKeHuFl->isChecked());
    QCOMPARE(w->MianBan->EdtKeHu->text(), QStringLiteral("(所有)\\甲"));
    QCOMPARE(shown(w), plain(QStringLiteral("where wldwlbbh in ('ca', 'ca1')")));
    m_dialogs->modalHandlers.enqueue(viewChooser(m_dialogs.get(), QString(), QStringLiteral("甲"), false));
    w->MianBan->BtnKeHu->click();
    QCOMPARE(shown(w), plain(QStringLiteral("where wldwlbbh = 'ca'")));
    // a handler on top
    m_dialogs->modalHandlers.enqueue(viewChooser(m_dialogs.get(), QStringLiteral("H2"), QString()));
    w->MianBan->ChkJsr->click();
    QCOMPARE(shown(w), plain(QStringLiteral("where wldwlbbh = 'ca' and jsr = 'H2'")));
    // unticking drops the condition
    w->MianBan->ChkKeHu->click();
    w->MianBan->ChkJsr->click();
    QCOMPARE(shown(w), all);
    // the accessibility action toggles the box without a click: the chooser opens all the same
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(w->MianBan->ChkKeHu);
    QVERIFY(box && box->actionInterface());
    m_dialogs->modalHandlers.enqueue(viewChooser(m_dialogs.get(), QStringLiteral("A2"), QString()));
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(m_dialogs->modalHandlers.isEmpty());
    QVERIFY(w->MianBan->ChkKeHu->isChecked());
    QCOMPARE(shown(w), plain(QStringLiteral("where wldw = 'A2'")));
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!w->MianBan->ChkKeHu->isChecked());
    QCOMPARE(shown(w), all);

    // the chooser's own refusals keep it open
    TFrmCaKanXuanZeBase c;
    c.RbMinCen->click();
    buttonOf(&c, QStringLiteral("确定"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("名称不能为空！"));
    c.RbFenLei->click();
    buttonOf(&c, QStringLiteral("确定"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("要选择一个分类！不能为：(所有)"));
    QVERIFY(!c.HadSelect);
    c.FlTb = QStringLiteral("wldwfl");
    m_dialogs->modalHandlers.enqueue([](QDialog *d) {
        auto *f = static_cast<TfrmFenLeiXuanZe *>(d);
        d->show();
        QTest::qWaitFor([&] { return f->Tv1->topLevelItemCount() > 0; }, 5000);
        f->Tv1->setCurrentItem(f->Tv1->topLevelItem(0));
        f->Choose();
        return d->result();
    });
    c.BtnFenLei->click();
    QCOMPARE(m_dialogs->lastText(),
             QStringLiteral("所选择分类为：(所有) ，请选择一个有效的分类，在为所有分类时，则无须选择按分类查看！"));
}

void tst_SonHuoDanGuanLi::searchAndSort()
{
    auto *w = openWindow();
    w->Cbb1->setCurrentText(QStringLiteral("客户名称"));
    QCOMPARE(w->Cbb2->currentText(), QStringLiteral("包含"));
    w->Cbb2->setCurrentText(QStringLiteral("等于"));
    w->Edt1->setFocus();
    QTest::keyClicks(w->Edt1, QStringLiteral("B1"));
    QTest::keyClick(w->Edt1, Qt::Key_Return);
    QVERIFY(w->SearchShown());
    QCOMPARE(w->MianBan->Tv1->currentItem()->text(0), QStringLiteral("(查找结果)"));
    QCOMPARE(shown(w), plain(QStringLiteral("where wldw = 'B1'")));
    // a decimal field that is given no number
    w->Cbb1->setCurrentText(QStringLiteral("单据金额"));
    QCOMPARE(w->Cbb2->currentText(), QStringLiteral("="));
    w->Edt1->setText(QStringLiteral("abc"));
    buttonOf(w, QStringLiteral("查找"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("请输入正确的“数字”"));
    QCOMPARE(shown(w), plain(QStringLiteral("where wldw = 'B1'")));
    // the root again: the search node goes, the panel applies
    w->MianBan->Tv1->setCurrentItem(w->MianBan->Tv1->topLevelItem(0));
    QVERIFY(!w->SearchShown());
    QCOMPARE(w->MianBan->Tv1->topLevelItemCount(), 1);
    QCOMPARE(shown(w), plain(QString(), QStringLiteral(" order by lsh desc"), QStringLiteral(" rows 1 to 50")));

    // a title click sorts by amount, a second one turns it round; the arrows follow
    const int col = w->DbGrd1->positionOfField(QStringLiteral("DJJE"));
    emit w->DbGrd1->titleClicked(QStringLiteral("DJJE"), col);
    QCOMPARE(shown(w),
             plain(QString(), QStringLiteral(" order by djje asc, lsh asc"), QStringLiteral(" rows 1 to 50")));
    QCOMPARE(w->DbGrd1->titleCaption(col), QStringLiteral("单据金额↑"));
    emit w->DbGrd1->titleClicked(QStringLiteral("DJJE"), col);
    buttonOf(w, QStringLiteral("到尾页"))->click();
    QCOMPARE(shown(w),
             plain(QString(), QStringLiteral(" order by djje desc, lsh desc"), QStringLiteral(" rows 51 to 100")));
    QCOMPARE(w->DbGrd1->titleCaption(col), QStringLiteral("单据金额↓"));
}

void tst_SonHuoDanGuanLi::linesWithTotals()
{
    auto *w = openWindow();
    const int row = 3;
    w->DbGrd1->setCurrentRow(row);
    const QString lsh = shown(w).at(row);
    const MemTable &lines = w->ClientDataSetCb();
    const MemTable expected = m_zt->read(
        QStringLiteral("select xh, spmc, je from shdcb where lsh = '%1' order by xh").arg(lsh));
    QVERIFY(expected.rowCount() > 0);
    QCOMPARE(lines.rowCount(), expected.rowCount());
    for (int r = 0; r < lines.rowCount(); ++r)
        QCOMPARE(lines.value(r, lines.indexOf(QStringLiteral("SPMC"))).toString(), expected.value(r, 1).toString());
    const QString total = m_zt->scalar(QStringLiteral("select djje from shdzb where lsh = '%1'").arg(lsh));
    const int je = w->DbGrd2->positionOfField(QStringLiteral("JE"));
    QCOMPARE(w->DbGrd2->footerText(je), QString::number(total.toDouble(), 'f', 2));
    const int sl = w->DbGrd2->positionOfField(QStringLiteral("SL"));
    QCOMPARE(w->DbGrd2->footerText(sl), QString::number(expected.rowCount()) + QStringLiteral(".00"));
    QCOMPARE(w->DbGrd2->footerText(w->DbGrd2->positionOfField(QStringLiteral("XH"))), QStringLiteral("合计"));
    // hidden lines are not read; shown again they are
    w->BtnCb->click();
    QCOMPARE(w->BtnCb->text(), QStringLiteral("∧"));
    w->DbGrd1->setCurrentRow(0);
    w->BtnCb->click();
    QCOMPARE(w->ClientDataSetCb().value(0, w->ClientDataSetCb().indexOf(QStringLiteral("lsh"))).toString(),
             shown(w).at(0));
}

void tst_SonHuoDanGuanLi::commandsChangeTheDatabaseAndTheRow()
{
    auto *w = openWindow();
    auto *other = openWindow();
    const QString lsh = plain(QStringLiteral("where ysh = 0 and yjje = 0")).first();
    w->DbGrd1->setCurrentRow(rowOf(w, lsh));
    const int rows = w->ClientDataSetZb().rowCount();
    const auto db = [&](const QString &col) {
        return m_zt->scalar(QStringLiteral("select %1 from shdzbst where lsh = '%2'").arg(col, lsh));
    };

    buttonOf(w, QStringLiteral("审核"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("单据审核成功！"));
    QCOMPARE(db(QStringLiteral("ysh")), QStringLiteral("1"));
    QCOMPARE(cell(w, lsh, QStringLiteral("YSH")).toInt(), 0);   // the list follows the command, not the call
    drain();
    QCOMPARE(cell(w, lsh, QStringLiteral("YSH")).toInt(), 1);
    QCOMPARE(cell(w, lsh, QStringLiteral("SHR")).toString(), QStringLiteral("默认员工"));
    QCOMPARE(cell(other, lsh, QStringLiteral("YSH")).toInt(), 1);
    QCOMPARE(w->ClientDataSetZb().rowCount(), rows);

    buttonOf(w, QStringLiteral("修改"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("单据已审核，如需修改请先反审本单！"));
    buttonOf(w, QStringLiteral("反审"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("单据反审成功！"));
    drain();
    QCOMPARE(db(QStringLiteral("ysh")), QStringLiteral("0"));
    QCOMPARE(cell(w, lsh, QStringLiteral("YSH")).toInt(), 0);
    QVERIFY(cell(w, lsh, QStringLiteral("SHR")).isNull() || cell(w, lsh, QStringLiteral("SHR")).toString().isEmpty());

    // payment replaces the amount received; the prompt offers the receivable
    const double bdys = db(QStringLiteral("bdys")).toDouble();
    QStringList prompts;
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("7"), &prompts));
    buttonOf(w, QStringLiteral("收款"))->click();
    QCOMPARE(prompts.first(), QStringLiteral("当前单据应收金额为：%1 请输入已收金额！").arg(bdys, 0, 'f', 2));
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("修改已收金额成功！"));
    QCOMPARE(db(QStringLiteral("yjje")).toDouble(), 7.0);
    drain();
    QCOMPARE(cell(w, lsh, QStringLiteral("YJJE")).toDouble(), 7.0);
    QCOMPARE(cell(w, lsh, QStringLiteral("YJYE")).toDouble(), bdys - 7);
    // no number: refused before anything is written
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("七")));
    buttonOf(w, QStringLiteral("收款"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("请输入正确的数字类型！"));
    QCOMPARE(db(QStringLiteral("yjje")).toDouble(), 7.0);
    // a negative amount or one above the receivable is asked about: No writes nothing,
    // Yes takes it (customers do overpay)
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("-1")));
    m_dialogs->answers.enqueue(Answer::No);
    buttonOf(w, QStringLiteral("收款"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("已收金额为负数：-1.00，确定要保存吗？"));
    QCOMPARE(db(QStringLiteral("yjje")).toDouble(), 7.0);
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QString::number(bdys + 1, 'f', 2)));
    m_dialogs->answers.enqueue(Answer::Yes);
    buttonOf(w, QStringLiteral("收款"))->click();
    QCOMPARE(m_dialogs->texts().at(m_dialogs->texts().size() - 2),
             QStringLiteral("已收金额大于本单应收金额：%1，确定要保存吗？").arg(bdys, 0, 'f', 2));
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("修改已收金额成功！"));
    QCOMPARE(db(QStringLiteral("yjje")).toDouble(), bdys + 1);
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("7")));
    buttonOf(w, QStringLiteral("收款"))->click();
    QCOMPARE(db(QStringLiteral("yjje")).toDouble(), 7.0);

    // discount through the context menu's entry
    prompts.clear();
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("3"), &prompts));
    for (QAction *a : w->ListMenu->actions())
        if (a->text() == QStringLiteral("修改优惠金额"))
            a->trigger();
    QCOMPARE(prompts.first(), QStringLiteral("当前单据应收余额为：%1 请输入优惠金额！").arg(bdys - 7, 0, 'f', 2));
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("修改优惠金额成功！"));
    QCOMPARE(db(QStringLiteral("yhje")).toDouble(), 3.0);
    drain();
    QCOMPARE(cell(w, lsh, QStringLiteral("BDYS")).toDouble(), bdys - 3);

    // delete: No keeps it, Yes removes it from the database and from both lists
    const int count = w->Fy.RecordCount();
    m_dialogs->answers.enqueue(Answer::No);
    buttonOf(w, QStringLiteral("删除"))->click();
    QCOMPARE(db(QStringLiteral("count(*)")), QStringLiteral("1"));
    m_dialogs->answers.enqueue(Answer::Yes);
    buttonOf(w, QStringLiteral("删除"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("单据删除成功！"));
    QCOMPARE(db(QStringLiteral("count(*)")), QStringLiteral("0"));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from shdcb where lsh = '%1'").arg(lsh)), QStringLiteral("0"));
    drain();
    QCOMPARE(rowOf(w, lsh), -1);
    QCOMPARE(rowOf(other, lsh), -1);
    QCOMPARE(w->Fy.RecordCount(), count - 1);
    QCOMPARE(other->Fy.RecordCount(), count - 1);
    QCOMPARE(pageText(w), QStringLiteral("共89条. 50条/页.共2页第1页.当前页：49条"));
}

void tst_SonHuoDanGuanLi::commandRefusals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("permission");
    QTest::addColumn<QString>("message");

    QTest::newRow("audit") << "审核" << int(Qx::SonHuoDanSenHe) << "当前用户没有“审核”权限！";
    QTest::newRow("un-audit") << "反审" << int(Qx::SonHuoDanFanSen) << "当前用户没有“反审”权限！";
    QTest::newRow("delete") << "删除" << int(Qx::SonHuoDanSanCu) << "当前用户没有“删除”权限！";
    QTest::newRow("edit") << "修改" << int(Qx::SonHuoDanXiuGai) << "当前用户没有“修改”权限！";
    QTest::newRow("add") << "添加" << int(Qx::SonHuoDanTianJia) << "当前用户没有“添加”权限！";
    QTest::newRow("payment") << "收款" << int(Qx::SonHuoDanSouKuan) << "当前用户没有“收款”权限！";
}

void tst_SonHuoDanGuanLi::commandRefusals()
{
    QFETCH(QString, command);
    QFETCH(int, permission);
    QFETCH(QString, message);
    auto *w = openWindow();
    const QString before = m_zt->scalar(QStringLiteral("select list(lsh || ysh || yjje) from shdzb"));
    CurrentUser.QuanXian[permission - 1] = u'0';
    buttonOf(w, command)->click();
    QCOMPARE(m_dialogs->lastText(), message);
    QCOMPARE(m_zt->scalar(QStringLiteral("select list(lsh || ysh || yjje) from shdzb")), before);

    // with no row at all every command on a note says so first
    w->Cbb1->setCurrentText(QStringLiteral("单据编号"));
    w->Cbb2->setCurrentText(QStringLiteral("等于"));
    w->Edt1->setText(QStringLiteral("NoSuch"));
    w->SearchNow();
    QVERIFY(shown(w).isEmpty());
    buttonOf(w, command)->click();
    QCOMPARE(m_dialogs->lastText(),
             command == QStringLiteral("添加") ? message : QStringLiteral("当前没有可供操作的记录！"));
}

void tst_SonHuoDanGuanLi::changeCommandsFollowTheFilter()
{
    auto *all = openWindow();
    auto *a1 = openWindow();
    m_dialogs->modalHandlers.enqueue(viewChooser(m_dialogs.get(), QStringLiteral("A1"), QString()));
    a1->MianBan->ChkKeHu->click();
    QCOMPARE(shown(a1), plain(QStringLiteral("where wldw = 'A1'")));
    auto *search = openWindow();
    search->Cbb1->setCurrentText(QStringLiteral("经手人"));
    search->Cbb2->setCurrentText(QStringLiteral("等于"));
    search->Edt1->setText(QStringLiteral("H2"));
    search->SearchNow();
    QCOMPARE(shown(search), plain(QStringLiteral("where jsr = 'H2'")));
    const int allCount = all->Fy.RecordCount(), a1Count = a1->Fy.RecordCount(), searchCount = search->Fy.RecordCount();
    all->DbGrd1->setCurrentRow(2);
    const QString current = shown(all).at(2);

    // notes saved elsewhere, as the entry window saves them
    TCols_kv zb;
    SonHuoDanZbzdSet(zb);
    TCommandInfo add;
    add.MessageID = Cmd::JiLuTianJia;
    add.Par1 = QStringLiteral("Shdzbst");
    const QStringList sync{zb.GetSql() + QStringLiteral(" from Shdzbst where lsh = ||L|S|H||")};
    const QString b1 = m_zt->save({QStringLiteral("B1"), QStringLiteral("H1"), QDate(2031, 2, 3), 1, "9", "0", 1}, add,
                                  sync);
    const QString a1New = m_zt->save({QStringLiteral("A1"), QStringLiteral("H2"), QDate(2024, 2, 3), 2, "4", "0", 1},
                                     add, sync);
    QVERIFY(!b1.isEmpty() && !a1New.isEmpty());
    drain();
    // the unfiltered list takes both at its end, keeps its current row, counts them
    QCOMPARE(shown(all).mid(shown(all).size() - 2), (QStringList{b1, a1New}));
    QCOMPARE(all->Fy.RecordCount(), allCount + 2);
    QCOMPARE(shown(all).at(all->DbGrd1->currentRow()), current);
    // a year after the newest grows the tree at the top
    QCOMPARE(all->MianBan->Tv1->topLevelItem(0)->child(0)->text(0), QStringLiteral("2031年"));
    // the customer list only the note of its customer; the search only its handler's
    QVERIFY(!shown(a1).contains(b1));
    QVERIFY(shown(a1).contains(a1New));
    QCOMPARE(a1->Fy.RecordCount(), a1Count + 1);
    QVERIFY(!shown(search).contains(b1));
    QVERIFY(shown(search).contains(a1New));
    QCOMPARE(search->Fy.RecordCount(), searchCount + 1);

    // a list of unaudited notes drops a note audited elsewhere, and its count
    auto *open = openWindow();
    open->MianBan->ChkShenHe->click();
    open->MianBan->RbWeiShenHe->click();
    const int openCount = open->Fy.RecordCount();
    QVERIFY(shown(open).contains(a1New));
    TCommandInfo change;
    change.MessageID = Cmd::JiLuXiuGai;
    change.Par1 = QStringLiteral("shdzbst");
    QString reStr;
    QVERIFY(m_zt->dm->dmDjsh(Qx::SonHuoDanSenHe, reStr,
                             {zb.GetSql() + QStringLiteral(" from shdzbst where lsh = '") + a1New + u'\''}, true,
                             change, QStringLiteral("shdzb"), a1New));
    drain();
    QVERIFY(!shown(open).contains(a1New));
    QCOMPARE(open->Fy.RecordCount(), openCount - 1);
    QCOMPARE(cell(all, a1New, QStringLiteral("YSH")).toInt(), 1);

    // a note deleted elsewhere that is not on the page: the count is read again
    const QString far = plain(QString()).last();
    QCOMPARE(rowOf(all, far), -1);
    TCommandInfo del;
    del.MessageID = Cmd::JiLuSanCu;
    del.Par1 = QStringLiteral("shdzbst");
    del.Par2 = far;
    QVERIFY(m_zt->dm->dmDjSc(Qx::SonHuoDanSanCu, reStr, del, QStringLiteral("shdzb"), far));
    drain();
    QCOMPARE(all->Fy.RecordCount(), allCount + 1);
    QCOMPARE(a1->Fy.RecordCount(), int(plain(QStringLiteral("where wldw = 'A1'")).size()));
}

void tst_SonHuoDanGuanLi::entryWindowThroughTheSeam()
{
    auto *w = openWindow();
    // no entry window yet: said plainly
    buttonOf(w, QStringLiteral("添加"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("单据录入窗口暂不可用，无法打开单据！"));

    using enum XianShiFangShi;
    QList<std::pair<XianShiFangShi, QString>> opened;
    QString saved;
    TCols_kv zb;
    SonHuoDanZbzdSet(zb);
    SetDanJuXinXiOpener(SonHuoDanGuanLiPeiZhi(),
                        [&](const TDanJuGuanLiPeiZhi &pz, XianShiFangShi mode, const QString &lsh, quintptr hwnd,
                            QWidget *) {
                            opened.append({mode, lsh});
                            if (mode != TianJia)
                                return;
                            // the entry window saves for the window that opened it
                            TCommandInfo cmd;
                            cmd.MessageID = Cmd::JiLuTianJia;
                            cmd.Par1 = pz.zSt();
                            cmd.CtrlFormHandle = hwnd;
                            saved = m_zt->save(
                                {QStringLiteral("C1"), QStringLiteral("H1"), QDate(2024, 1, 9), 1, "5", "0", 1}, cmd,
                                {zb.GetSql() + QStringLiteral(" from shdzbst where lsh = ||L|S|H||")});
                        });
    buttonOf(w, QStringLiteral("添加"))->click();
    drain();
    QVERIFY(!saved.isEmpty());
    QCOMPARE(shown(w).last(), saved);
    QCOMPARE(shown(w).at(w->DbGrd1->currentRow()), saved);   // its own note becomes current
    QCOMPARE(w->ClientDataSetCb().rowCount(), 1);            // with its lines
    const QString unaudited = plain(QStringLiteral("where ysh = 0")).first();
    w->DbGrd1->setCurrentRow(rowOf(w, unaudited));
    buttonOf(w, QStringLiteral("修改"))->click();
    buttonOf(w, QStringLiteral("查看"))->click();
    QCOMPARE(
        opened,
        (QList<std::pair<XianShiFangShi, QString>>{{TianJia, QString()}, {XiuGai, unaudited}, {ChaKan, unaudited}}));
}

void tst_SonHuoDanGuanLi::printing()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_zt->dm->ConToDyMbDb());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("note.pdf"));
    auto *w = openWindow();
    const QString notAudited = plain(QStringLiteral("where ysh = 0")).first();
    w->DbGrd1->setCurrentRow(rowOf(w, notAudited));
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("打印")));
    buttonOf(w, QStringLiteral("打印"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("此单据未审核，不能打印！"));
    QVERIFY(!QFile::exists(pdf));

    const QString audited = plain(QStringLiteral("where ysh = 1")).first();
    w->DbGrd1->setCurrentRow(rowOf(w, audited));
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("打印")));
    m_dialogs->fileNames.enqueue(pdf);   // our PDF printer asks where to write
    buttonOf(w, QStringLiteral("打印"))->click();
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(m_zt->scalar(QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(audited))),
             qPrintable(text + m_dialogs->texts().join(u'|')));
    QVERIFY(text.contains(m_zt->scalar(QStringLiteral("select wldw from shdzb where lsh = '%1'").arg(audited))));

    // without the permission: after the template, before reading the note
    CurrentUser.QuanXian[int(Qx::SonHuoDanDaYin) - 1] = u'0';
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("打印")));
    buttonOf(w, QStringLiteral("打印"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前用户没有“打印”权限！"));
}

void tst_SonHuoDanGuanLi::batchSettlement()
{
    auto *w = openWindow();
    const QStringList open = plain(QStringLiteral("where yx = 1 and yjq = 0"));
    QVERIFY(open.size() > 3);
    const auto djbh = [&](const QString &lsh) {
        return m_zt->scalar(QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(lsh));
    };
    const QString settled = plain(QStringLiteral("where yx = 1 and yjq = 1")).first();
    const QString numbers = djbh(open.at(0)) + QStringLiteral("   ") + djbh(open.at(1)) + QStringLiteral("  ")
        + djbh(settled) + QStringLiteral(" NoSuch");
    m_dialogs->modalHandlers.enqueue([&](QDialog *d) {
        auto *j = static_cast<TFrmPiLiangJieZang *>(d);
        j->rb1->click();
        j->EdtDanJuBianHao->setText(numbers);
        m_dialogs->answers.enqueue(Answer::Yes);
        buttonOf(j, QStringLiteral("按条件结账"))->click();
        return d->result();
    });
    buttonOf(w, QStringLiteral("批量结账"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("批量结账成功！共结账2张单据。"));
    QCOMPARE(plain(QStringLiteral("where yx = 1 and yjq = 0")), open.mid(2));
    drain();
    QCOMPARE(cell(w, open.at(0), QStringLiteral("YJQ")).toInt(), 1);

    // nothing left to settle by those numbers: said, nothing written
    m_dialogs->modalHandlers.enqueue([&](QDialog *d) {
        auto *j = static_cast<TFrmPiLiangJieZang *>(d);
        j->rb1->click();
        j->EdtDanJuBianHao->setText(numbers);
        m_dialogs->answers.enqueue(Answer::Yes);
        buttonOf(j, QStringLiteral("按条件结账"))->click();
        return d->result();
    });
    buttonOf(w, QStringLiteral("批量结账"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("没有符合条件的未结清单据，未结账任何单据！"));
    QCOMPARE(m_zt->dm->commands().CmdCount(), 0);

    // by customer and a date range
    const QString cond = QStringLiteral(
        "where yx = 1 and yjq = 0 and wldw = 'B1' and ywrq between '2024-1-1' and '2024-12-31'");
    const int expected = plain(cond).size();
    QVERIFY(expected > 0);
    m_dialogs->modalHandlers.enqueue([&](QDialog *d) {
        auto *j = static_cast<TFrmPiLiangJieZang *>(d);
        j->EdtKeHuMin->setText(QStringLiteral(" B1 "));
        j->cbb3->setCurrentText(QStringLiteral("去年"));
        j->dtpQ->setDate(QDate(2024, 1, 1));
        j->dtpZ->setDate(QDate(2024, 12, 31));
        m_dialogs->answers.enqueue(Answer::Yes);
        buttonOf(j, QStringLiteral("按条件结账"))->click();
        return d->result();
    });
    buttonOf(w, QStringLiteral("批量结账"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("批量结账成功！共结账%1张单据。").arg(expected));
    QVERIFY(plain(cond).isEmpty());
    // the open and the settled notes the list counts follow both settlements
    w->MianBan->ChkZhangKuan->click();
    for (QRadioButton *state : {w->MianBan->RbWeiJieQing, w->MianBan->RbYiJieQing}) {
        state->click();
        const QString where = QStringLiteral("where yjq = %1").arg(state == w->MianBan->RbYiJieQing);
        QVERIFY(pageText(w).startsWith(QStringLiteral("共%1条.").arg(plain(where).size())));
        QCOMPARE(shown(w), plain(where, QStringLiteral(" order by lsh desc"), QStringLiteral(" rows 1 to 50")));
    }
    w->MianBan->ChkZhangKuan->click();

    // refused by the data service without the permission
    CurrentUser.QuanXian[int(Qx::SonHuoDanPiLiangJieZang) - 1] = u'0';
    m_zt->write({QStringLiteral("update ygzl set qx = '%1' where ygxm = '默认员工'").arg(CurrentUser.QuanXian)});
    m_dialogs->modalHandlers.enqueue([&](QDialog *d) {
        auto *j = static_cast<TFrmPiLiangJieZang *>(d);
        j->chkKeHu->setChecked(false);
        j->dtpQ->setDate(QDate(2000, 1, 1));
        j->dtpZ->setDate(QDate(2040, 1, 1));
        m_dialogs->answers.enqueue(Answer::Yes);
        buttonOf(j, QStringLiteral("按条件结账"))->click();
        return d->result();
    });
    buttonOf(w, QStringLiteral("批量结账"))->click();
    QVERIFY2(m_dialogs->lastText().startsWith(QStringLiteral("批量结账失败！错误：该操作需要：送货单批量结账 权限")),
             qPrintable(m_dialogs->lastText()));
    QVERIFY(!plain(QStringLiteral("where yx = 1 and yjq = 0")).isEmpty());
}

void tst_SonHuoDanGuanLi::batchSettlementDialog()
{
    setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    TFrmPiLiangJieZang j;
    j.show();
    // opens on "上月" by customer, the customer box focused
    QVERIFY(j.rb2->isChecked());
    QCOMPARE(j.cbb3->currentText(), QStringLiteral("上月"));
    QCOMPARE(j.dtpQ->date(), QDate(2024, 2, 1));
    QCOMPARE(j.dtpZ->date(), QDate(2024, 2, 29));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(j.EdtKeHuMin));
    // every shortcut of the list sets both dates, seen from the clock's day
    QCOMPARE(j.cbb3->count(), 8);
    for (int i = 0; i < j.cbb3->count(); ++i) {
        j.cbb3->setCurrentIndex(i);
        const auto [from, to] = TFrmPiLiangJieZang::RiQiFanWei(j.cbb3->itemText(i), QDate(2024, 3, 15));
        QVERIFY2(from.isValid() && from <= to, qPrintable(j.cbb3->itemText(i)));
        QCOMPARE(j.dtpQ->date(), from);
        QCOMPARE(j.dtpZ->date(), to);
    }
    j.cbb3->setCurrentText(QStringLiteral("本周"));
    QCOMPARE(j.dtpQ->date(), QDate(2024, 3, 10));
    // the pickers put the chosen customer and handler into their boxes; cancelled,
    // the box keeps its text
    const auto pick = [this](const QString &field, const QString &name) {
        m_dialogs->modalHandlers.enqueue([=](QDialog *d) {
            auto *list = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(d);
            d->show();
            if (!QTest::qWaitFor([&] { return list->ClientDataSetZb().rowCount() > 0; }, 5000))
                return int(QDialog::Rejected);
            if (name.isEmpty()) {
                d->reject();
                return int(QDialog::Rejected);
            }
            list->DbGrd1->setCurrentRow(list->ClientDataSetZb().findRow(field, name));
            list->ChooseRecord();
            return d->result();
        });
    };
    j.chkJinSouRen->click();
    pick(QStringLiteral("DWMC"), QStringLiteral("B1"));
    j.BtnKeHu->click();
    QCOMPARE(j.EdtKeHuMin->text(), QStringLiteral("B1"));
    pick(QStringLiteral("YGXM"), QStringLiteral("H2"));
    j.BtnJinSouRen->click();
    QCOMPARE(j.EdtJinSouRen->text(), QStringLiteral("H2"));
    pick(QStringLiteral("DWMC"), QString());
    j.BtnKeHu->click();
    QCOMPARE(j.EdtKeHuMin->text(), QStringLiteral("B1"));
    QVERIFY(m_dialogs->modalHandlers.isEmpty());
    const DjglSql::TJieZang chosen = j.JieZang();
    QVERIFY(chosen.KeHu && chosen.JinSouRen);
    QCOMPARE(chosen.KeHuMin, QStringLiteral("B1"));
    QCOMPARE(chosen.JinSouRenMin, QStringLiteral("H2"));
    QCOMPARE(chosen.Qi, QDate(2024, 3, 10));
    j.chkJinSouRen->click();
    j.activateWindow();   // back from the pickers
    QVERIFY(QTest::qWaitForWindowActive(&j));
    // unticking empties and disables the box
    j.EdtKeHuMin->setText(QStringLiteral("A1"));
    j.chkKeHu->click();
    QVERIFY(j.EdtKeHuMin->text().isEmpty() && !j.EdtKeHuMin->isEnabled());
    j.chkKeHu->click();
    QVERIFY(j.EdtKeHuMin->isEnabled());
    QPushButton *go = buttonOf(&j, QStringLiteral("按条件结账"));
    go->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("选择了客户，则客户名称不能为空！"));
    j.EdtKeHuMin->setText(QStringLiteral("A1"));
    j.chkJinSouRen->click();
    go->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("选择了经手人，则经手人不能为空！"));
    j.chkJinSouRen->click();
    j.dtpQ->setDate(QDate(2024, 3, 2));
    j.dtpZ->setDate(QDate(2024, 3, 1));
    go->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("止日应该大于等于起日！"));
    j.rb1->click();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(j.EdtDanJuBianHao));
    j.EdtDanJuBianHao->setText(QStringLiteral("   "));
    go->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("单据编号不能为空！"));
    // No to the warning keeps the dialog and its input
    j.EdtDanJuBianHao->setText(QStringLiteral("No-1 No-2"));
    m_dialogs->answers.enqueue(Answer::No);
    go->click();
    QVERIFY(m_dialogs->lastText().startsWith(QStringLiteral("执行此操作后，所有符合条件的单据")));
    QVERIFY(!j.SelOk);
    QVERIFY(j.isVisible());
    QCOMPARE(j.EdtDanJuBianHao->text(), QStringLiteral("No-1 No-2"));
    setClock({});
}

QTEST_MAIN(tst_SonHuoDanGuanLi)
#include "tst_SonHuoDanGuanLi.moc"

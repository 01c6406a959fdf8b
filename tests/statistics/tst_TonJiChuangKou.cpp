// The statement and statistics windows driven as a user drives them: opened from the
// main menu, conditions typed and ticked, "生成报表", the grid and its footer against
// the books, sorting by titles, the refusals, "查看单据", printing through the default
// template to PDF read back with pdftotext, the spreadsheet read back by
// LibreOffice, and the chart's series against the grid.
#include "DaYinBase.h"
#include "DanJuMuBanXuanZe.h"
#include "DanJuTonJiBase.h"
#include "FenLeiXuanZe.h"
#include "IniCaoZuo.h"
#include "JiBenZiLiaoGuanLiBase.h"
#include "KvDbGrid.h"
#include "LibreOfficeConvert.h"
#include "PdfText.h"
#include "ScriptedDialogs.h"
#include "TonJiChuangKou.h"
#include "TonJiFixtures.h"
#include "TonJiTuBiao.h"
#include "TonJiWindowSteps.h"
#include "XiaoSouTonJiBase.h"
#include "ZuCuangKou.h"

#include <QAreaSeries>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QValueAxis>
#include <QLabel>
#include <QtTest>

namespace {

// Typing as a user with a Chinese input method does: Latin keys one by one, the rest
// committed by the input method.
void typeText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClicks(edit, QString(ch));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

int fieldPos(TKvDbGrid *g, const QString &field)
{
    return g->positionOfField(field);
}

}   // namespace

class tst_TonJiChuangKou : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuOpensAllThirteen();
    void noteStatementEndToEnd();
    void lineStatementChecksAndView();
    void monthViewWithChart();
    void pickersFillTheConditions();
    void statementsReadInBatches_data();
    void statementsReadInBatches();
    void productViewReadInBatches();

private:
    void login();
    TFrmBase *openFromMenu(TFrmZuCuangKou &frame, const QString &menu, const QString &item);
    TestInstall m_install;
    TonJiZhangTao m_zt;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_out;
};

void tst_TonJiChuangKou::initTestCase()
{
    QVERIFY2(m_install.isValid(), qPrintable(m_install.errorText()));
    QString why;
    QVERIFY2(m_zt.open(m_install, QStringLiteral("e2e"), &why), qPrintable(why));
    QVERIFY2(m_zt.fillSample(&why), qPrintable(why));
    RegisterTonJiMenu();
}

void tst_TonJiChuangKou::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_out = std::make_unique<QTemporaryDir>();
}

void tst_TonJiChuangKou::login()
{
    QString reStr;
    QVERIFY(m_zt.dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr));
}

void tst_TonJiChuangKou::cleanup()
{
    SetChaKanDanJu(nullptr);
    m_dialogs.reset();
}

TFrmBase *tst_TonJiChuangKou::openFromMenu(TFrmZuCuangKou &frame, const QString &menu, const QString &item)
{
    const auto *entry = frame.menuEntry(menu, item);
    if (!entry || !entry->action || !entry->action->isEnabled()) {
        qWarning("menu entry %s/%s: %s", qPrintable(menu), qPrintable(item),
                 !entry               ? "missing"
                     : !entry->action ? "no action"
                                      : "disabled");
        return nullptr;
    }
    const int before = int(frame.childForms().size());
    entry->action->trigger();
    if (frame.childForms().size() != before + 1) {
        qWarning("no window opened: %s", qPrintable(m_dialogs->texts().join(u'|')));
        return nullptr;
    }
    return frame.childForms().last();
}

void tst_TonJiChuangKou::menuOpensAllThirteen()
{
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    login();   // the frame starts with nobody logged in
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QList<std::pair<QString, QString>> entries = {
        {"送货对账", "送货明细对账"}, {"送货对账", "送货单据对账"}, {"明细统计", "日报表"},
        {"明细统计", "月报表"},       {"明细统计", "年报表"},       {"明细统计", "客户报表"},
        {"明细统计", "经手人报表"},   {"明细统计", "商品报表"},     {"整体统计", "日报表"},
        {"整体统计", "月报表"},       {"整体统计", "年报表"},       {"整体统计", "客户报表"},
        {"整体统计", "经手人报表"}};
    const QStringList captions = {"送货明细对账",           "送货单据对账",         "销售明细情况日报表",
                                  "销售明细情况月报表",     "销售明细情况年报表",   "销售明细情况客户报表",
                                  "销售明细情况经手人报表", "销售明细统计商品报表", "销售整体情况日报表",
                                  "销售整体情况月报表",     "销售整体情况年报表",   "销售整体情况客户报表",
                                  "销售整体情况经手人报表"};
    for (int i = 0; i < entries.size(); ++i) {
        TFrmBase *w = openFromMenu(frame, entries[i].first, entries[i].second);
        QVERIFY2(w, qPrintable(entries[i].first + u'/' + entries[i].second));
        QCOMPARE(w->windowTitle(), captions[i]);
        QVERIFY(w->minimumWidth() >= 800);
        w->close();
    }
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
}

// The note statement: unsettled notes of the walk-in customer over four years, its footer
// and sort, printed through the default template and exported.
void tst_TonJiChuangKou::noteStatementEndToEnd()
{
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    login();   // the frame starts with nobody logged in
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *w = qobject_cast<TFrmDanJuTonJiBase *>(openFromMenu(frame, "送货对账", "送货单据对账"));
    QVERIFY(w);
    TFraTonJiTiaoJian *p = w->Panel;
    QVERIFY(!p->SangPin.box->isVisible());   // the note statement has no product panel
    QVERIFY(p->BoxZuangTai->isVisible());
    QCOMPARE(p->cbb3->currentText(), QStringLiteral("前1月"));
    QCOMPARE(w->DbGrd1->rowCount(), 0);
    p->dtpQ->setDate(QDate(2010, 1, 1));
    p->dtpZ->setDate(QDate(2013, 12, 31));
    QTest::mouseClick(p->ChkZangKuan, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(p->CbbZangKuan->isEnabled());
    p->CbbZangKuan->setCurrentText(QStringLiteral("未结清"));
    p->WangLai.chk->click();
    QVERIFY(p->WangLai.min->isEnabled());
    QVERIFY(!p->WangLai.fl->isEnabled());
    typeText(p->WangLai.min, QStringLiteral("  散客 "));
    QTest::mouseClick(p->BtnShenCheng, Qt::LeftButton);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(p->WangLai.min->text(), QStringLiteral("散客"));   // trimmed

    const MemTable base = m_zt.read(QStringLiteral(
        "select count(*), sum(djje), sum(yjje), sum(djje - yhje - yjje) from shdzb where yx = 1 and wldw = '散客' "
        "and yjje < djje - yhje and ywrq between '2010-1-1' and '2013-12-31'"));
    const int notes = base.value(0, 0).toInt();
    QVERIFY(notes > 2);
    QCOMPARE(w->DbGrd1->rowCount(), notes);
    QCOMPARE(w->DbGrd1->footerText(fieldPos(w->DbGrd1, "djje")), curOf(base.value(0, 1)).toString(2));
    QCOMPARE(w->DbGrd1->footerText(fieldPos(w->DbGrd1, "yjye")), curOf(base.value(0, 3)).toString(2));
    QCOMPARE(w->DbGrd1->footerText(0), QStringLiteral("合计"));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("ZangKuanZuangTai")).toString(), QStringLiteral("未结清"));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("WangLaiDanWeiMin")).toString(), QStringLiteral("散客"));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("JinSouRenMin")).toString(), QStringLiteral("不限"));

    // a title click sorts ascending ("↓"), the next one descending ("↑")
    const int djbh = fieldPos(w->DbGrd1, "djbh");
    emit w->DbGrd1->titleClicked(QStringLiteral("DJBH"), djbh);
    QVERIFY(w->DbGrd1->titleCaption(djbh).endsWith(QStringLiteral("↓")));
    QStringList numbers;
    for (int r = 0; r < w->DbGrd1->rowCount(); ++r)
        numbers << w->DbGrd1->data().value(r, QStringLiteral("djbh")).toString();
    QStringList sorted = numbers;
    sorted.sort();
    QCOMPARE(numbers, sorted);
    emit w->DbGrd1->titleClicked(QStringLiteral("DJBH"), djbh);
    QVERIFY(w->DbGrd1->titleCaption(djbh).endsWith(QStringLiteral("↑")));
    QCOMPARE(w->DbGrd1->data().value(0, QStringLiteral("djbh")).toString(), sorted.last());

    // printed through the default template: the totals read back from the PDF
    const QString pdf = m_out->filePath(QStringLiteral("对账.pdf"));
    m_dialogs->modalHandlers.enqueue(previewDefaultTemplate());
    m_dialogs->modalHandlers.enqueue(saveAsPdf(m_dialogs.get(), pdf));
    byText(w->Tb->actions(), QStringLiteral("打印报表"))->trigger();
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QVERIFY(QFileInfo::exists(pdf));
    if (havePdfToText()) {
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(thousands(curOf(base.value(0, 1)))), qPrintable(text));
        QVERIFY2(text.contains(thousands(curOf(base.value(0, 3)))), qPrintable(text));
    }

    // the spreadsheet, read back by LibreOffice
    const QString xlsx = m_out->filePath(QStringLiteral("对账.xlsx"));
    m_dialogs->fileNames.enqueue(xlsx);
    byText(w->Tb->actions(), QStringLiteral("保存Excel"))->trigger();
    QVERIFY2(QFileInfo::exists(xlsx), qPrintable(m_dialogs->texts().join(u'|')));
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("soffice is not installed: the spreadsheet was written but not read back");
    QProcess lo;
    lo.setWorkingDirectory(m_out->path());
    lo.start(QStringLiteral("soffice"),
             {QStringLiteral("-env:UserInstallation=file://") + m_out->filePath("lo"), QStringLiteral("--headless"),
              QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"),
              QStringLiteral("--outdir"), m_out->path(), xlsx});
    QVERIFY(lo.waitForFinished(120000));
    QFile csv(m_out->filePath(QStringLiteral("对账.csv")));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(lo.readAllStandardError())));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), notes + 1);   // titles and one line per note
    const int col = int(lines.first().split(u';').indexOf(QStringLiteral("单据金额")));
    QVERIFY(col >= 0);
    Currency sum;
    for (int i = 1; i < lines.size(); ++i)
        QVERIFY(sum.add(
            Currency::parse(QString(lines[i].split(u';').at(col)).remove(u'"').remove(u',')).value_or(Currency(-1))));
    // the sheet holds the amounts as the grid shows them (two decimals)
    Currency shown;
    const int djjePos = fieldPos(w->DbGrd1, "djje");
    for (int r = 0; r < w->DbGrd1->rowCount(); ++r)
        QVERIFY(shown.add(*Currency::parse(w->DbGrd1->cellText(r, djjePos))));
    QCOMPARE(sum, shown);
    QVERIFY(qAbs((sum - curOf(base.value(0, 1)))->toDouble()) <= 0.005 * notes);
}

// The line statement: its refusals, the relation of a name with a quote, and
// "查看单据" through the registered opener.
void tst_TonJiChuangKou::lineStatementChecksAndView()
{
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    login();   // the frame starts with nobody logged in
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *w = qobject_cast<TFrmDanJuTonJiBase *>(openFromMenu(frame, "送货对账", "送货明细对账"));
    QVERIFY(w);
    TFraTonJiTiaoJian *p = w->Panel;
    QVERIFY(!p->BoxZuangTai->isVisible());
    p->dtpQ->setDate(QDate(2010, 1, 1));
    p->dtpZ->setDate(QDate(2013, 12, 31));
    byText(w->Tb->actions(), QStringLiteral("查看单据"))->trigger();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前没有可供操作的记录！"));

    p->SangPin.chk->click();
    p->ChkXinHao->click();
    QTest::mouseClick(p->BtnShenCheng, Qt::LeftButton);
    // a model alone still needs the product's name
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("选择了按商品名统计，则商品名不能为空！"));
    p->ChkPinMin->click();   // a name typed and then unticked stays in its box
    typeText(p->EdtPinMin, QStringLiteral("螺丝"));
    p->ChkPinMin->click();
    QTest::mouseClick(p->BtnShenCheng, Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("选择了按型号统计，则型号不能为空！"));
    typeText(p->EdtXinHao, QStringLiteral("M3"));
    p->WangLai.chk->click();
    typeText(p->WangLai.min, QStringLiteral("批发'总店"));
    m_dialogs->clear();
    QTest::mouseClick(p->BtnShenCheng, Qt::LeftButton);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    const MemTable base = m_zt.read(QStringLiteral(
        "select count(*), sum(c.sl) from shdcb c join shdzb z on z.lsh = c.lsh where z.yx = 1 and c.xhgg = 'M3' "
        "and z.wldw = '批发''总店'"));
    QVERIFY(base.value(0, 0).toInt() > 0);
    QCOMPARE(w->DbGrd1->rowCount(), base.value(0, 0).toInt());
    QCOMPARE(w->DbGrd1->footerText(fieldPos(w->DbGrd1, "sl")), curOf(base.value(0, 1)).toString(2));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("SenHeZuangTai")).toString(), QStringLiteral("不限"));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("XinHao")).toString(), QStringLiteral("M3"));
    QCOMPARE(w->CdsTonJiTiaoJian.value(0, QStringLiteral("PinMin")).toString(), QStringLiteral("不限"));

    byText(w->Tb->actions(), QStringLiteral("查看单据"))->trigger();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("查看单据暂不可用：送货单录入窗口尚未接入。"));
    QString opened;
    TFrmBase *owner = nullptr;
    SetChaKanDanJu([&](const QString &lsh, TFrmBase *o) {
        opened = lsh;
        owner = o;
    });
    w->DbGrd1->setCurrentRow(1);
    byText(w->Tb->actions(), QStringLiteral("查看单据"))->trigger();
    QCOMPARE(opened, w->DbGrd1->data().value(1, QStringLiteral("lsh")).toString());
    QCOMPARE(owner, w);

    // a withdrawn permission stops the generation before any check
    CurrentUser.QuanXian[int(Qx::SenChenDuiZangDan) - 1] = u'0';
    QTest::mouseClick(p->BtnShenCheng, Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("当前用户没有“生成对账单”的权限"));
    CurrentUser.QuanXian = QString(300, u'1');
}

// The detail month view: snapping, the totals against the books, the series holding
// the grid's values, a hidden series staying hidden, colours kept, the printout.
void tst_TonJiChuangKou::monthViewWithChart()
{
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    login();   // the frame starts with nobody logged in
    frame.resize(1200, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *w = qobject_cast<TFrmXiaoSouTonJiBase *>(openFromMenu(frame, "明细统计", "月报表"));
    QVERIFY(w);
    TFraTonJiTiaoJian *p = w->Panel;
    QCOMPARE(p->cbb3->currentText(), QStringLiteral("今年"));
    QCOMPARE(p->dtpQ->date(), QDate(QDate::currentDate().year(), 1, 1));
    QVERIFY(!p->BoxZuangTai->isVisible());
    QCOMPARE(w->PgcJieGuo->tabText(0), QStringLiteral("折线图"));
    QCOMPARE(w->PgcJieGuo->tabText(1), QStringLiteral("报表"));
    p->dtpQ->setDate(QDate(2011, 3, 15));
    emit p->dtpQ->editingFinished();
    QCOMPARE(p->dtpQ->date(), QDate(2011, 3, 1));
    p->dtpZ->setDate(QDate(2012, 2, 3));
    emit p->dtpZ->editingFinished();
    QCOMPARE(p->dtpZ->date(), QDate(2012, 2, 29));

    w->TuBiao->xianShi(1)->click();   // hide "均价"
    QVERIFY(!w->TuBiao->yanSeHe(1)->isEnabled());
    // the box shows Chinese colour names; the stored name stays what the settings file keeps
    QCOMPARE(w->TuBiao->yanSeHe(0)->currentText(), QStringLiteral("红色"));
    w->TuBiao->yanSeHe(2)->setCurrentText(QStringLiteral("蓝色"));
    QCOMPARE(w->TuBiao->YanSe(2), QStringLiteral("clBlue"));
    p->JinSouRen.chk->click();
    p->JinSouRen.rbFl->click();
    p->JinSouRen.fl->setText(QStringLiteral("(所有)\\销售部"));
    p->JinSouRen.code = QStringLiteral("Y1");
    p->JinSouRen.list = QStringLiteral("'Y11','Y1'");
    p->JinSouRen.hanZi->click();
    QTest::mouseClick(p->BtnShenCheng, Qt::LeftButton);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(w->fCaXunTiaoJian,
             QStringLiteral("“日期范围”在“2011/3/1至2012/2/29” 且 “经手人分类”包含于“(所有)\\销售部”"));

    const MemTable base = m_zt.read(QStringLiteral(
        "select extract(year from z.ywrq), extract(month from z.ywrq), sum(c.sl), sum(c.je) from shdcb c join shdzb z "
        "on z.lsh = c.lsh join ygzl y on y.ygxm = z.jsr where z.yx = 1 and y.lbbh in ('Y1', 'Y11') and z.ywrq between "
        "'2011-3-1' and '2012-2-29' group by 1, 2 order by 1, 2"));
    const MemTable &got = w->DbGrd1->data();
    QCOMPARE(got.rowCount(), base.rowCount());
    Currency total;
    for (int r = 0; r < base.rowCount(); ++r) {
        QCOMPARE(got.value(r, QStringLiteral("rq")).toString(),
                 QStringLiteral("%1年%2月").arg(base.value(r, 0).toInt()).arg(base.value(r, 1).toInt()));
        QCOMPARE(curOf(got.value(r, QStringLiteral("zje"))), curOf(base.value(r, 3)));
        QVERIFY(total.add(curOf(base.value(r, 3))));
    }
    QCOMPARE(w->DbGrd1->footerText(fieldPos(w->DbGrd1, "zje")), total.toString(2));
    QCOMPARE(w->DbGrd1->footerText(fieldPos(w->DbGrd1, "pjj")), QString());

    // every series holds the grid's values, labelled by rq
    TFraTonJiTuBiao *chart = w->TuBiao;
    QCOMPARE(chart->labels().size(), got.rowCount());
    for (int s = 0; s < chart->xiLieCount(); ++s) {
        const QString field = QString::fromLatin1(chart->peiZhi(s).field);
        QList<QPointF> want;
        for (int r = 0; r < got.rowCount(); ++r)
            if (!got.value(r, field).isNull())
                want << QPointF(r, curOf(got.value(r, field)).toDouble());
        QCOMPARE(chart->xiLie(s)->points(), want);
    }
    QVERIFY(!chart->xiLie(1)->isVisible());   // still hidden after the generation
    QVERIFY(chart->xiLie(0)->isVisible());
    QCOMPARE(chart->xiLie(2)->color(), QColor(Qt::blue));
    chart->Chk3D->click();
    const auto ribbons = chart->chart()->series();
    int shownRibbons = 0;
    for (QAbstractSeries *s : ribbons)
        if (auto *a = qobject_cast<QAreaSeries *>(s); a && a->isVisible())
            ++shownRibbons;
    QCOMPARE(shownRibbons, 2);   // the two shown series get their depth

    // a look by eye: the chart page as the user sees it
    w->PgcJieGuo->setCurrentIndex(0);
    QTest::qWait(200);   // the chart lays out its new axes on the next paint
    const QString shot = QString::fromLocal8Bit(qgetenv("SHDGL_BUILD_DIR")) + QStringLiteral("/statistics_chart.png");
    QVERIFY(chart->grab().save(shot));

    // printed through the default template: the condition text and the total
    const QString pdf = m_out->filePath(QStringLiteral("月报.pdf"));
    m_dialogs->modalHandlers.enqueue(previewDefaultTemplate());
    m_dialogs->modalHandlers.enqueue(saveAsPdf(m_dialogs.get(), pdf));
    byText(w->Tb->actions(), QStringLiteral("打印报表"))->trigger();
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    if (havePdfToText()) {
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(thousands(total)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("合计")), qPrintable(text));
    }

    // the colours are kept under the window's settings name
    const QString ini = w->fIniFile;
    w->close();
    QCOMPARE(IniReadStr(QStringLiteral("ColorBoxZonJinE"), QStringLiteral("XsMxtjAnYSName"), ini, QString()),
             QStringLiteral("clBlue"));
}

// The category chooser: its root is refused, a category without subcategories gives
// an "in" list of one number; the product picker fills name and model.
void tst_TonJiChuangKou::pickersFillTheConditions()
{
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    login();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *w = qobject_cast<TFrmXiaoSouTonJiBase *>(openFromMenu(frame, "明细统计", "日报表"));
    QVERIFY(w);
    TFraTonJiTiaoJian *p = w->Panel;
    auto chooseCategory = [](const QString &code) {
        return [code](QDialog *dlg) {
            auto *c = static_cast<TfrmFenLeiXuanZe *>(dlg);
            dlg->show();
            if (!QTest::qWaitFor([&] { return c->Tv1->topLevelItemCount() > 0; }, 5000))
                return int(QDialog::Rejected);
            QTreeWidgetItem *node = c->Tv1->topLevelItem(0);
            for (QTreeWidgetItemIterator it(c->Tv1); *it; ++it)
                if (!code.isEmpty() && (*it)->text(0) == code)
                    node = *it;
            c->Tv1->setCurrentItem(node);
            c->Choose();
            return dlg->result();
        };
    };
    p->WangLai.chk->click();
    p->WangLai.rbFl->click();
    QVERIFY(p->WangLai.btnFl->isEnabled());
    m_dialogs->modalHandlers.enqueue(chooseCategory(QString()));   // the root "(所有)"
    p->WangLai.btnFl->click();
    QCOMPARE(m_dialogs->lastText(),
             QStringLiteral("所选择分类为：(所有) ，请选择一个有效的分类，在为所有分类时，则无须选择按分类查看！"));
    QVERIFY(p->WangLai.fl->text().isEmpty());
    m_dialogs->modalHandlers.enqueue(chooseCategory(QStringLiteral("零售")));
    p->WangLai.btnFl->click();
    QCOMPARE(p->WangLai.fl->text(), QStringLiteral("(所有)\\零售"));
    QCOMPARE(p->WangLai.list, QStringLiteral("'W2'"));
    p->WangLai.hanZi->click();
    const TTonJiTiaoJian c = p->DuQu();
    QVERIFY(TonJi::SqlTiaoJian(c, TonJi::WhereKaiTou::RiQiXian).endsWith(QStringLiteral(" and WLDWLBBH in ('W2')")));

    // the customer and handler pickers: the management windows as choosers; the
    // chosen name goes into the condition quoted, a cancelled chooser changes nothing
    auto chooseNamed = [](const QString &field, const QString &name) {
        return [field, name](QDialog *dlg) {
            auto *m = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(dlg);
            dlg->show();
            if (!QTest::qWaitFor([&] { return m->ClientDataSetZb().rowCount() > 0; }, 5000))
                return int(QDialog::Rejected);
            const MemTable &t = m->ClientDataSetZb();
            for (int r = 0; r < t.rowCount(); ++r)
                if (t.value(r, field).toString() == name)
                    m->DbGrd1->setCurrentRow(r);
            if (t.value(m->CurrentRow(), field).toString() != name)
                return int(QDialog::Rejected);
            m->ChooseRecord();
            return dlg->result();
        };
    };
    p->WangLai.rbMin->click();
    m_dialogs->modalHandlers.enqueue(chooseNamed(QStringLiteral("dwmc"), QStringLiteral("批发'总店")));
    p->WangLai.btnMin->click();
    QCOMPARE(p->WangLai.min->text(), QStringLiteral("批发'总店"));
    m_dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        dlg->reject();
        return int(QDialog::Rejected);
    });
    p->WangLai.btnMin->click();
    QCOMPARE(p->WangLai.min->text(), QStringLiteral("批发'总店"));
    p->JinSouRen.chk->click();
    m_dialogs->modalHandlers.enqueue(chooseNamed(QStringLiteral("ygxm"), QStringLiteral("李四")));
    p->JinSouRen.btnMin->click();
    QCOMPARE(p->JinSouRen.min->text(), QStringLiteral("李四"));
    const QString where = TonJi::SqlTiaoJian(p->DuQu(), TonJi::WhereKaiTou::RiQiXian);
    QVERIFY2(where.contains(QStringLiteral(" and wldw ='批发''总店'")) && where.endsWith(QStringLiteral(" and jsr ='李四'")),
             qPrintable(where));
    p->WangLai.chk->click();
    p->JinSouRen.chk->click();

    // the product picker: the management window as a chooser
    p->SangPin.chk->click();
    m_dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        auto *m = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(dlg);
        dlg->show();
        if (!QTest::qWaitFor([&] { return m->ClientDataSetZb().rowCount() > 0; }, 5000))
            return int(QDialog::Rejected);
        m->DbGrd1->setCurrentRow(0);
        m->ChooseRecord();
        return dlg->result();
    });
    p->SangPin.btnMin->click();
    QVERIFY2(!p->EdtPinMin->text().isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QVERIFY(p->ChkPinMin->isChecked());
    QVERIFY(p->ChkXinHao->isChecked());
    QCOMPARE(p->CbbPinMinGx->currentText(), QStringLiteral("等于"));
    w->close();
}

// A statement in its own order comes in batches of notes: the footer holds the
// totals of the whole statement from the start, the grid reads on as its last row
// comes into view, and export reads the rest first; the rows, in order, are those
// of the statement read whole.
void tst_TonJiChuangKou::statementsReadInBatches_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("model");     // a product condition on the lines
    QTest::addColumn<bool>("unsettled");    // a status condition on the notes
    QTest::addColumn<bool>("ownOrder");     // the statement's own order, not a serial key sort
    QTest::newRow("lines") << QStringLiteral("送货明细对账") << QString() << false << false;
    QTest::newRow("lines in their own order") << QStringLiteral("送货明细对账") << QString() << false << true;
    QTest::newRow("lines of a model in their own order")
        << QStringLiteral("送货明细对账") << QStringLiteral("M3") << false << true;
    QTest::newRow("lines of a model") << QStringLiteral("送货明细对账") << QStringLiteral("M3") << false << false;
    QTest::newRow("unsettled notes") << QStringLiteral("送货单据对账") << QString() << true << false;
}

void tst_TonJiChuangKou::statementsReadInBatches()
{
    QFETCH(QString, item);
    QFETCH(QString, model);
    QFETCH(bool, unsettled);
    QFETCH(bool, ownOrder);
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    login();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *w = qobject_cast<TFrmDanJuTonJiBase *>(openFromMenu(frame, "送货对账", item));
    QVERIFY(w);
    w->PiCiDanJuShu = 4;
    // the columns as they come before any are saved, or as a saved set reads them back
    // (sorted by the first column, serial key, newest first)
    w->Pz.zbzdSet(w->Lbzd());
    if (!ownOrder)
        w->Lbzd().SetSingleSort(QStringLiteral("LSH"), QStringLiteral("desc"));
    QCOMPARE(DuiZangPiCiOf(w->Lbzd()), ownOrder ? DuiZangPiCi::RiQi : DuiZangPiCi::LshJiang);
    TFraTonJiTiaoJian *p = w->Panel;
    p->dtpQ->setDate(QDate(2010, 1, 1));
    p->dtpZ->setDate(QDate(2013, 12, 31));
    if (!model.isEmpty()) {
        p->SangPin.chk->click();
        p->ChkPinMin->click();   // the name box holds a name, not ticked as a condition
        typeText(p->EdtPinMin, QStringLiteral("螺丝"));
        p->ChkPinMin->click();
        p->ChkXinHao->click();
        typeText(p->EdtXinHao, model);
    }
    if (unsettled) {
        QTest::mouseClick(p->ChkZangKuan, Qt::LeftButton, {}, QPoint(5, 5));
        p->CbbZangKuan->setCurrentText(QStringLiteral("未结清"));
    }
    QTest::mouseClick(p->BtnShenCheng, Qt::LeftButton);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));

    // the statement read whole, as it was before batches
    const TDuiZangPeiZhi &row = w->Pz;
    TTonJiTiaoJian c = p->DuQu();
    SheZhiYinCang(c, row.hiddenPanel);
    const MemTable whole = m_zt.read(DuiZangSql(row, w->Lbzd(), TonJi::SqlTiaoJian(c, row.whereStart)));
    QVERIFY(whole.rowCount() > 12);
    QVERIFY(w->DbGrd1->rowCount() < whole.rowCount());
    QVERIFY(w->HaiYouPiCi());
    QVERIFY(w->LblPiCi->isVisible());
    QVERIFY2(w->LblPiCi->text().contains(QStringLiteral(" / %1 行").arg(whole.rowCount())), qPrintable(w->LblPiCi->text()));
    for (const char *f : row.sumFields) {
        Currency sum;
        for (int r = 0; r < whole.rowCount(); ++r)
            QVERIFY(sum.add(curOf(whole.value(r, QString::fromLatin1(f)))));
        QCOMPARE(w->DbGrd1->footerText(fieldPos(w->DbGrd1, QString::fromLatin1(f))), sum.toString(2));
    }

    // the last row coming into view reads the next batch, the current row stays
    const int before = w->DbGrd1->rowCount();
    w->DbGrd1->setCurrentRow(before - 1);
    QVERIFY(w->DbGrd1->rowCount() > before);
    QCOMPARE(w->DbGrd1->currentRow(), before - 1);

    // export reads the whole statement for the file alone (tst_DuiZangDaoChu reads it
    // back); the grid keeps what it shows
    const QString xlsx = m_out->filePath(QStringLiteral("分批.xlsx"));
    m_dialogs->fileNames.enqueue(xlsx);
    const int shown = w->DbGrd1->rowCount();
    byText(w->Tb->actions(), QStringLiteral("保存Excel"))->trigger();
    QVERIFY2(QFileInfo::exists(xlsx), qPrintable(m_dialogs->texts().join(u'|')));
    QVERIFY(w->HaiYouPiCi());
    QCOMPARE(w->DbGrd1->rowCount(), shown);
    // reading on to the end
    while (w->HaiYouPiCi())
        QVERIFY(w->DuQuXiaYiPi());
    QVERIFY(!w->LblPiCi->isVisible());
    // the same rows in the same order of notes (a sort by serial key alone leaves the
    // lines of a note in no order of their own)
    const MemTable &got = w->DbGrd1->data();
    QCOMPARE(got.rowCount(), whole.rowCount());
    const bool lines = got.indexOf(QStringLiteral("xh")) >= 0;
    auto rowsOf = [lines](const MemTable &t) {
        QStringList notes, keys;
        for (int r = 0; r < t.rowCount(); ++r) {
            const QString lsh = t.value(r, QStringLiteral("lsh")).toString();
            if (notes.isEmpty() || notes.last() != lsh)
                notes << lsh;
            keys << lsh + u'/' + (lines ? t.value(r, QStringLiteral("xh")).toString() : QString());
        }
        keys.sort();
        return std::pair{notes, keys};
    };
    QCOMPARE(rowsOf(got), rowsOf(whole));
    w->close();
}

// The product view comes in batches of products: the footer holds the totals of the
// whole view from the start, the grid and the chart read on as the last row comes into
// view, and export writes every product, read back by LibreOffice.
void tst_TonJiChuangKou::productViewReadInBatches()
{
    TFrmZuCuangKou frame;
    frame.autoStart = false;
    login();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *w = qobject_cast<TFrmXiaoSouTonJiBase *>(openFromMenu(frame, "明细统计", "商品报表"));
    QVERIFY(w);
    w->PiCiHangShu = 2;
    TFraTonJiTiaoJian *p = w->Panel;
    p->dtpQ->setDate(QDate(2010, 1, 1));
    p->dtpZ->setDate(QDate(2013, 12, 31));
    QTest::mouseClick(p->BtnShenCheng, Qt::LeftButton);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));

    TTonJiTiaoJian c = p->DuQu();
    SheZhiYinCang(c, YinCangMianBan(w->Pz));
    const MemTable whole = m_zt.read(XiaoSouSql(w->Pz, c));
    QVERIFY(whole.rowCount() > 3);
    QCOMPARE(w->DbGrd1->rowCount(), 2);
    QVERIFY(w->HaiYouPiCi());
    QVERIFY(w->LblPiCi->isVisible());
    for (const char *f : {"zsl", "zje"}) {
        Currency sum;
        for (int r = 0; r < whole.rowCount(); ++r)
            QVERIFY(sum.add(curOf(whole.value(r, QString::fromLatin1(f)))));
        QCOMPARE(w->DbGrd1->footerText(fieldPos(w->DbGrd1, QString::fromLatin1(f))), sum.toString(2));
    }

    // the last row coming into view reads the next batch into the grid and the chart
    w->PgcJieGuo->setCurrentIndex(1);
    w->DbGrd1->setCurrentRow(1);
    QVERIFY(w->DbGrd1->rowCount() > 2);
    QCOMPARE(w->TuBiao->labels().size(), w->DbGrd1->rowCount());

    const QString xlsx = m_out->filePath(QStringLiteral("商品.xlsx"));
    m_dialogs->fileNames.enqueue(xlsx);
    const int shown = w->DbGrd1->rowCount();
    byText(w->Tb->actions(), QStringLiteral("保存Excel"))->trigger();
    QVERIFY2(QFileInfo::exists(xlsx), qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(w->DbGrd1->rowCount(), shown);
    while (w->HaiYouPiCi())
        QVERIFY(w->DuQuXiaYiPi());
    QVERIFY(!w->LblPiCi->isVisible());
    const MemTable &got = w->DbGrd1->data();
    QCOMPARE(got.rowCount(), whole.rowCount());
    for (int r = 0; r < whole.rowCount(); ++r) {
        QCOMPARE(got.value(r, QStringLiteral("rq")).toString(), whole.value(r, QStringLiteral("rq")).toString());
        QCOMPARE(curOf(got.value(r, QStringLiteral("zje"))), curOf(whole.value(r, QStringLiteral("zje"))));
    }

    QString why;
    const QString csvPath = convertWithLibreOffice(
        xlsx, QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false"), m_out->path(), &why);
    if (csvPath.isEmpty())
        QSKIP(qPrintable(why));
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), whole.rowCount() + 1);
    for (int r = 0; r < whole.rowCount(); ++r)
        QVERIFY2(lines[r + 1].startsWith(whole.value(r, QStringLiteral("rq")).toString() + u';'),
                 qPrintable(lines[r + 1]));
    w->close();
}

QTEST_MAIN(tst_TonJiChuangKou)
#include "tst_TonJiChuangKou.moc"

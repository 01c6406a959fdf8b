// The delivery note entry window end to end on a real account set, driven as a user
// drives it: keys typed with QTest into the fields and the line grid, the drop-downs,
// the reference price dialog and the template chooser answered through the dialog
// seam, the buttons clicked. What was saved is read back from shdzb and shdcb, the
// change command from the data service's queue, the printout from its PDF.
#include "CanKaoDanJia.h"
#include "DanJuMuBanXuanZe.h"
#include "EntryFixtures.h"
#include "IniCaoZuo.h"
#include "MyStringGrid2.h"
#include "PrinterChoice.h"
#include "KvDbGrid.h"
#include "ShiShiTiShiBase.h"
#include "SonHuoDanXinXi.h"
#include "ZiLiaoSouSuo.h"
#include "ZuCuangKou.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

std::function<int(QDialog *)> chooseTemplate(const QString &how)
{
    return [how](QDialog *dlg) {
        dlg->show();
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
            return int(QDialog::Rejected);
        if (how.isEmpty()) {
            c->onCancel();
            return int(QDialog::Rejected);
        }
        c->printerList()->setCurrentText(PdfDaYinJiMin());
        button(c, how)->click();
        return dlg->result();
    };
}

// Takes candidate `index` of the reference price dialog; records what it showed.
std::function<int(QDialog *)> takeReferencePrice(int index, QStringList *shown)
{
    return [index, shown](QDialog *dlg) {
        dlg->show();
        auto *c = static_cast<TFrmCanKaoDanJia *>(dlg);
        if (!QTest::qWaitFor([&] { return c->loaded(); }, 5000))
            return int(QDialog::Rejected);
        for (auto &d : c->DanJiaS)
            *shown << d.DanJiaEdt->text();
        c->DanJiaS[index].DanJiaRBtn->click();
        c->onOk();
        return dlg->result();
    };
}

// Employees, partners and products: a refused save must have recorded none.
const QString kBasicDataCount = QStringLiteral("select (select count(*) from ygzl) + (select count(*) from wldwzl) + "
                                               "(select count(*) from spzl) from rdb$database");

// A window that registers for change commands, as every open list does.
class Listener : public TCmdReceiver {
public:
    void ExecuteCmd(const TCommandInfo &cmd) override { received << cmd; }
    QList<TCommandInfo> received;
};

}   // namespace

class tst_SonHuoDanXinXi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newNoteByKeyboard_data();
    void newNoteByKeyboard();
    void saveAuditPrintEndsInPdf();
    void cancelledPrintAsksNothingFurther();
    void reopenShowsAndEditKeeps();
    void storedAmountsStayUntilTouched();
    void beforeSaveChecks_data();
    void beforeSaveChecks();
    void amountsOutOfRange_data();
    void amountsOutOfRange();
    void overLongTexts_data();
    void overLongTexts();
    void unknownPartnerWithCreationOff();
    void productNotRecordedWhenCreationOff();
    void upDownOnlyMoveTheDropDown();
    void keysReadOnOwnControlsOnly();
    void partnerDropDownByKeys();
    void dropDownIsAnnounced();
    void viewModeIsReadOnly();
    void menuFactoryOpensNewNote();
    void settingsKeptBetweenOpenings();
    void gridRows();

private:
    TFrmSonHuoDanXinXi *open(XianShiFangShi mode = TFrmDanJuXinXiBase::TianJia, const QString &lsh = QString());
    QWidget *focused() const;
    void type(const QString &text);
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void gridGo(int col, int row);
    QString cell(const QString &title, int row) const;
    QString saveNoteDirect(const QStringList &lineSqls, const QString &headerExtra = QString(),
                           const QString &headerValues = QString());
    void distributeAll();

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<EntryAccountSet> m_zt;
    std::unique_ptr<QTemporaryDir> m_out;
    TFrmSonHuoDanXinXi *m_w = nullptr;
    std::function<TFrmSonHuoDanXinXi *()> m_make;   // the window open() makes; a plain one when empty
    int m_n = 0;
};

namespace {

// The entry window, counting what its key filter is shown: events of objects
// that are not its own, and the objects of its own it saw.
class CountingEntry : public TFrmSonHuoDanXinXi
{
public:
    int foreign = 0;
    QSet<QObject *> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QObject *o = watched;   // a drop-down is a window of its own, still a child of this one
        while (o && o != this)
            o = o->parent();
        if (o)
            seen.insert(watched);
        else
            ++foreign;
        return TFrmSonHuoDanXinXi::eventFilter(watched, event);
    }
};

}   // namespace

void tst_SonHuoDanXinXi::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_SonHuoDanXinXi::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<EntryAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("xx%1").arg(++m_n), &why), qPrintable(why));
    XtszInfo.QiYonShiShiTiShi = true;
    XtszInfo.ShiShiTiShiHs = 10;
    m_out = std::make_unique<QTemporaryDir>();
    setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); });
}

void tst_SonHuoDanXinXi::cleanup()
{
    delete m_w;
    m_w = nullptr;
    setClock({});
    TZiLiaoSouSuo::SangPin().Invalidate();
    TZiLiaoSouSuo::WangLaiDanWei().Invalidate();
    m_zt.reset();
    m_dialogs.reset();
}

TFrmSonHuoDanXinXi *tst_SonHuoDanXinXi::open(XianShiFangShi mode, const QString &lsh)
{
    delete m_w;
    m_w = m_make ? m_make() : new TFrmSonHuoDanXinXi;
    m_w->DanJuXianShiFangShi = mode;
    m_w->fLSH = lsh;
    m_w->CmdFormHwnd = 4242;
    m_w->ChuShiZhi();
    m_w->show();
    QApplication::setActiveWindow(m_w);
    if (!QTest::qWaitFor([this] { return m_w->loaded() || !m_w->isVisible(); }, 5000))
        return nullptr;
    QCoreApplication::processEvents();
    return m_w;
}

QWidget *tst_SonHuoDanXinXi::focused() const
{
    return m_w->focusWidget();
}

void tst_SonHuoDanXinXi::type(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(focused(), char(c.unicode()));
        else   // what an input method hands over: the text of the key
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key(0), QString(c), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
}

void tst_SonHuoDanXinXi::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(focused(), k, mods);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void tst_SonHuoDanXinXi::gridGo(int col, int row)
{
    m_w->StrGrd1->setFocus();
    m_w->StrGrd1->setCurrentCell_(col, row);
    QCoreApplication::processEvents();
}

QString tst_SonHuoDanXinXi::cell(const QString &title, int row) const
{
    return m_w->StrGrd1->Cells(m_w->colOf(title), row);
}

void tst_SonHuoDanXinXi::distributeAll()
{
    while (Dm1->commands().CmdCount() > 0)
        Dm1->DistributeOneCommand();
}

QString tst_SonHuoDanXinXi::saveNoteDirect(const QStringList &lineSqls, const QString &headerExtra,
                                           const QString &headerValues)
{
    QStringList sqls{QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje%1) values "
                                    "(||L|S|H||, ||D|J|B|H||, '华东五金有限公司', '张三', '2024-3-4', 15.5%2)")
                         .arg(headerExtra, headerValues)};
    for (const QString &l : lineSqls)
        sqls << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (||L|S|H||, %1)").arg(l);
    QString reStr, lsh;
    TCommandInfo cmd;
    if (!Dm1->dmDjbcA(sqls, {}, Qx::SonHuoDanTianJia, cmd, QStringLiteral("Shdzbst"), reStr, lsh))
        qWarning("%s", qPrintable(reStr));
    distributeAll();
    return lsh;
}

// A new note of three lines with totals at 2 and 4 decimals: one product from the
// drop-down by its help code, one through the reference price dialog, one new
// product recorded on save; saved and audited with "保存/审核".
void tst_SonHuoDanXinXi::newNoteByKeyboard_data()
{
    QTest::addColumn<int>("decimals");
    QTest::newRow("2 decimals") << 2;
    QTest::newRow("4 decimals") << 4;
}

void tst_SonHuoDanXinXi::newNoteByKeyboard()
{
    QFETCH(int, decimals);
    XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = decimals;
    const auto fmt = [decimals](double v) { return QString::number(v, 'f', decimals); };
    // an earlier sale of 平垫圈 to this customer: the reference price dialog offers it
    saveNoteDirect({QStringLiteral("1, '平垫圈', 'D8', '只', 0.55, 1, 0.55")});
    Listener listener;
    QVERIFY(open());
    const QString shownNumber = m_w->EdtDjbh->text();
    QCOMPARE(shownNumber, QStringLiteral("No-2024030002"));
    QCOMPARE(m_w->EdtJinSouRen->text(), QStringLiteral("默认员工"));

    // customer: "hdwj" (help code) shows the partner drop-down, Enter takes it
    QVERIFY(focused() == m_w->EdtWangLaiDanWei);
    type(QStringLiteral("hdwj"));
    QVERIFY(m_w->WldwSsTs->isVisible());
    QCOMPARE(m_w->WldwSsTs->Cds1().rowCount(), 1);
    key(Qt::Key_Return);
    QCOMPARE(m_w->EdtWangLaiDanWei->text(), QStringLiteral("华东五金有限公司"));
    QCOMPARE(m_w->EdtDuiFangDiZhi->text(), QStringLiteral("城东仓库"));
    QCOMPARE(m_w->EdtDuiFangLianXiRen->text(), QStringLiteral("王五"));
    QVERIFY(!m_w->WldwSsTs->isVisible());

    // line 1: part of the help code in the product cell, Enter takes the product
    gridGo(m_w->colOf(QStringLiteral("商品名称")), 1);
    type(QStringLiteral("jls"));
    QVERIFY(m_w->SpSsTs->isVisible());
    QCOMPARE(m_w->SpSsTs->fieldOfCurrent(QStringLiteral("spmc")), QStringLiteral("六角螺栓"));
    key(Qt::Key_Return);
    QVERIFY(!m_w->SpSsTs->isVisible());
    QCOMPARE(cell(QStringLiteral("商品名称"), 1), QStringLiteral("六角螺栓"));
    QCOMPARE(cell(QStringLiteral("型号规格"), 1), QStringLiteral("M8"));
    QCOMPARE(cell(QStringLiteral("单位"), 1), QStringLiteral("只"));
    QCOMPARE(cell(QStringLiteral("单价"), 1), fmt(1.25));   // preset price
    QCOMPARE(m_w->StrGrd1->Col(), m_w->colOf(QStringLiteral("数量")));
    type(QStringLiteral("8"));
    key(Qt::Key_Return);   // on to the next cell

    // line 2: the whole name, then the reference price of the last sale to this customer
    gridGo(m_w->colOf(QStringLiteral("商品名称")), 2);
    type(QStringLiteral("平垫圈"));
    key(Qt::Key_Return);
    QCOMPARE(cell(QStringLiteral("型号规格"), 2), QStringLiteral("D8"));
    gridGo(m_w->colOf(QStringLiteral("单价")), 2);
    QStringList offered;
    m_dialogs->modalHandlers.enqueue(takeReferencePrice(2, &offered));
    type(QStringLiteral("1"));   // opens the editor with its ellipsis
    key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(offered, (QStringList{fmt(0.1), fmt(0.55), fmt(0.55)}));
    QCOMPARE(cell(QStringLiteral("单价"), 2), fmt(0.55));
    gridGo(m_w->colOf(QStringLiteral("数量")), 2);
    type(QStringLiteral("10"));
    key(Qt::Key_Return);

    // line 3: a product nobody recorded yet, typed cell by cell
    gridGo(m_w->colOf(QStringLiteral("商品名称")), 3);
    type(QStringLiteral("新螺母"));
    key(Qt::Key_Return);   // the drop-down finds nothing: Enter moves on
    QCOMPARE(m_w->StrGrd1->Col(), m_w->colOf(QStringLiteral("型号规格")));
    type(QStringLiteral("M6"));
    key(Qt::Key_Tab);
    type(QStringLiteral("ge"));
    key(Qt::Key_Tab);
    type(QStringLiteral("0.3"));
    key(Qt::Key_Tab);
    type(QStringLiteral("100"));
    key(Qt::Key_Tab);
    m_w->EdtYouHuiJinE->setFocus();
    m_w->EdtYouHuiJinE->selectAll();
    type(QStringLiteral("1"));
    key(Qt::Key_Return);   // Enter leaves the field for the next one
    QCOMPARE(m_w->EdtYouHuiJinE->text(), fmt(1));
    QVERIFY(focused() != m_w->EdtYouHuiJinE);
    QCOMPARE(cell(QStringLiteral("金额"), 1), fmt(10));
    QCOMPARE(cell(QStringLiteral("金额"), 2), fmt(5.5));
    QCOMPARE(cell(QStringLiteral("金额"), 3), fmt(30));
    QCOMPARE(m_w->EdtDanJuJinE->text(), fmt(45.5));
    QCOMPARE(m_w->EdtYinSouJinE->text(), fmt(44.5));

    m_dialogs->clear();
    button(m_w, QStringLiteral("保存/审核"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    const QString lsh = m_w->fLSH;
    const auto h = m_zt->rows(
        QStringLiteral("select djbh, wldw, dfdz, jsr, djje, yhje, ysh, shr from shdzb where lsh = '%1'").arg(lsh));
    QCOMPARE(h.size(), 1);
    QCOMPARE(h[0][0].toString(), shownNumber);
    QCOMPARE(h[0][1].toString(), QStringLiteral("华东五金有限公司"));
    QCOMPARE(h[0][2].toString(), QStringLiteral("城东仓库"));
    QCOMPARE(h[0][3].toString(), QStringLiteral("默认员工"));
    QCOMPARE(h[0][4].toDouble(), 45.5);
    QCOMPARE(h[0][5].toDouble(), 1.0);
    QCOMPARE(h[0][6].toInt(), 1);
    QCOMPARE(h[0][7].toString(), QStringLiteral("默认员工"));
    const auto l = m_zt->rows(
        QStringLiteral("select xh, spmc, xhgg, dw, dj, sl, je from shdcb where lsh = '%1' order by xh").arg(lsh));
    QCOMPARE(l.size(), 3);
    QCOMPARE(l[0][1].toString() + l[0][4].toString() + u'|' + l[0][5].toString(), QStringLiteral("六角螺栓1.25|8"));
    QCOMPARE(l[1][4].toDouble(), 0.55);
    QCOMPARE(l[2][1].toString() + u'/' + l[2][2].toString() + u'/' + l[2][3].toString(),
             QStringLiteral("新螺母/M6/ge"));
    QCOMPARE(l[2][6].toDouble(), 30.0);
    // the new product was recorded once
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from spzl where spmc = '新螺母' and xhgg = 'M6'")), 1);

    // the change command with the new header row reaches every registered window
    distributeAll();
    bool seen = false;
    for (const TCommandInfo &c : listener.received) {
        // the view by the row's name; every receiver compares names without case
        if (c.MessageID != Cmd::JiLuTianJia
            || c.Par1.toString().compare(SonHuoDanGuanLiPeiZhi().zSt(), Qt::CaseInsensitive) != 0)
            continue;
        MemTable row;
        QVERIFY(DataPacket::fromVariant(c.NeiRon.toList().value(0), &row));
        QCOMPARE(row.value(0, QStringLiteral("lsh")).toString(), lsh);
        QCOMPARE(row.value(0, QStringLiteral("djbh")).toString(), shownNumber);
        QCOMPARE(row.value(0, QStringLiteral("bdys")).value<Currency>(), *Currency::parse(u"44.5"));
        QCOMPARE(c.CtrlFormHandle, quintptr(4242));
        seen = true;
    }
    QVERIFY(seen);
    // continue adding: the window is empty again with the next number
    QVERIFY(m_w->isVisible());
    QCOMPARE(m_w->EdtWangLaiDanWei->text(), QString());
    QCOMPARE(cell(QStringLiteral("商品名称"), 1), QString());
    QCOMPARE(m_w->EdtJinSouRen->text(), QStringLiteral("默认员工"));
    QCOMPARE(m_w->EdtDjbh->text(), QStringLiteral("No-2024030003"));
}

void tst_SonHuoDanXinXi::saveAuditPrintEndsInPdf()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pdf = m_out->filePath(QStringLiteral("note.pdf"));
    QVERIFY(open());
    m_w->EdtWangLaiDanWei->setText(QStringLiteral("华东五金有限公司"));
    gridGo(m_w->colOf(QStringLiteral("商品名称")), 1);
    type(QStringLiteral("ljls"));
    key(Qt::Key_Return);
    type(QStringLiteral("12"));
    key(Qt::Key_Return);
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("打印")));
    m_dialogs->fileNames.enqueue(pdf);   // our PDF printer asks where to write
    button(m_w, QStringLiteral("保存/审核/打印"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("No-2024030001")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("华东五金有限公司")));
    QVERIFY2(
        text.contains(QRegularExpression(QStringLiteral("六角螺栓\\s+M8\\s+只\\s+12(\\.00)?\\s+1\\.25\\s+15\\.00"))),
        qPrintable(text));
}

void tst_SonHuoDanXinXi::cancelledPrintAsksNothingFurther()
{
    QVERIFY(open());
    m_w->EdtWangLaiDanWei->setText(QStringLiteral("华东五金有限公司"));
    gridGo(m_w->colOf(QStringLiteral("商品名称")), 1);
    type(QStringLiteral("pdq"));
    key(Qt::Key_Return);
    type(QStringLiteral("3"));
    key(Qt::Key_Return);
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QString()));
    button(m_w, QStringLiteral("保存/审核/打印"))->click();
    // the chooser cancelled is the user's choice: saved and audited, nothing further asked
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from shdzb where ysh = 1")), 1);
}

// A note stored with amounts that differ from price × quantity (the decimals changed
// since) keeps them while the user only walks through it; a line the user changes
// is computed again, the others stay.
void tst_SonHuoDanXinXi::storedAmountsStayUntilTouched()
{
    const QString lsh = saveNoteDirect({QStringLiteral("1, '六角螺栓', 'M8', '只', 1.25, 8, 10.01"),
                                        QStringLiteral("2, '平垫圈', 'D8', '只', 0.55, 10, 5.51")});
    QVERIFY(!lsh.isEmpty());
    QVERIFY(open(TFrmDanJuXinXiBase::XiuGai, lsh));
    gridGo(m_w->colOf(QStringLiteral("数量")), 1);
    gridGo(m_w->colOf(QStringLiteral("数量")), 2);
    gridGo(m_w->colOf(QStringLiteral("单价")), 1);
    m_w->JiSuanJinE();
    QCOMPARE(cell(QStringLiteral("金额"), 1), QStringLiteral("10.01"));
    QCOMPARE(cell(QStringLiteral("金额"), 2), QStringLiteral("5.51"));
    QCOMPARE(m_w->EdtDanJuJinE->text(), QStringLiteral("15.52"));
    // the quantity of line 2 typed again: that line follows price × quantity
    gridGo(m_w->colOf(QStringLiteral("数量")), 2);
    type(QStringLiteral("10"));
    key(Qt::Key_Return);
    m_w->JiSuanJinE();
    QCOMPARE(cell(QStringLiteral("金额"), 2), QStringLiteral("5.50"));
    QCOMPARE(cell(QStringLiteral("金额"), 1), QStringLiteral("10.01"));
    QCOMPARE(m_w->EdtDanJuJinE->text(), QStringLiteral("15.51"));
}

// View shows what was saved, lines in entry order, receiver and logistics fields
// although their groups were off; an edit of one line keeps the rest.
void tst_SonHuoDanXinXi::reopenShowsAndEditKeeps()
{
    // lines written out of order; logistics stored while the group is off
    const QString lsh = saveNoteDirect({QStringLiteral("2, '平垫圈', 'D8', '只', 0.55, 10, 5.5"),
                                        QStringLiteral("1, '六角螺栓', 'M8', '只', 1.25, 8, 10")},
                                       QStringLiteral(", wldwxx, wlxx, dfdz, cydw, ydhm, yhje, bz"),
                                       QStringLiteral(", 0, 0, '城东仓库', '顺风物流', 'YD9', 1, '急'"));
    QVERIFY(!lsh.isEmpty());
    QVERIFY(open(TFrmDanJuXinXiBase::ChaKan, lsh));
    QVERIFY(m_w->windowTitle().endsWith(QStringLiteral(" @ 查看")));
    QCOMPARE(m_w->EdtDjbh->text(), QStringLiteral("No-2024030001"));
    QCOMPARE(m_w->EdtWangLaiDanWei->text(), QStringLiteral("华东五金有限公司"));
    QCOMPARE(m_w->EdtJinSouRen->text(), QStringLiteral("张三"));
    QCOMPARE(m_w->dtpYeWuRiQi->date(), QDate(2024, 3, 4));
    QCOMPARE(m_w->EdtBeiZu->text(), QStringLiteral("急"));
    QCOMPARE(m_w->EdtDanJuJinE->text(), QStringLiteral("15.50"));
    QCOMPARE(m_w->EdtYouHuiJinE->text(), QStringLiteral("1.00"));
    QCOMPARE(m_w->EdtYinSouJinE->text(), QStringLiteral("14.50"));
    QCOMPARE(m_w->EdtDuiFangDiZhi->text(), QStringLiteral("城东仓库"));
    QCOMPARE(m_w->EdtCenYunDanWei->text(), QStringLiteral("顺风物流"));
    QCOMPARE(cell(QStringLiteral("商品名称"), 1), QStringLiteral("六角螺栓"));   // ordered by xh
    QCOMPARE(cell(QStringLiteral("单价"), 2), QStringLiteral("0.55"));
    QCOMPARE(cell(QStringLiteral("数量"), 2), QStringLiteral("10.00"));

    QVERIFY(open(TFrmDanJuXinXiBase::XiuGai, lsh));
    QVERIFY(m_w->windowTitle().endsWith(QStringLiteral(" @ 修改")));
    gridGo(m_w->colOf(QStringLiteral("数量")), 2);
    type(QStringLiteral("20"));
    key(Qt::Key_Return);
    m_dialogs->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(!m_w->isVisible());   // edit mode never continues
    const auto l = m_zt->rows(
        QStringLiteral("select xh, spmc, sl, je from shdcb where lsh = '%1' order by xh").arg(lsh));
    QCOMPARE(l.size(), 2);
    QCOMPARE(l[0][1].toString(), QStringLiteral("六角螺栓"));
    QCOMPARE(l[0][2].toDouble(), 8.0);
    QCOMPARE(l[1][2].toDouble(), 20.0);
    QCOMPARE(l[1][3].toDouble(), 11.0);
    QCOMPARE(m_zt->scalar(QStringLiteral("select dfdz || cydw || ydhm || djje from shdzb"), true).toString(),
             QStringLiteral("城东仓库顺风物流YD921.0000"));

    // audited: the edit is refused with the data service's message
    QString reStr;
    TCommandInfo cmd;
    QVERIFY(Dm1->dmDjsh(Qx::SonHuoDanSenHe, reStr, {}, true, cmd, QStringLiteral("Shdzb"), lsh));
    QVERIFY(open(TFrmDanJuXinXiBase::XiuGai, lsh));
    m_dialogs->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存到数据库失败！此单据已审核，如需修改请先反审本单！")});
    QVERIFY(m_w->isVisible());
}

void tst_SonHuoDanXinXi::beforeSaveChecks_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("logistics");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message");
    QTest::newRow("no customer") << "" << false << "六角螺栓"
                                 << "1"
                                 << "客户名称不能为空！";
    QTest::newRow("logistics without carrier") << "华东五金有限公司" << true << "六角螺栓"
                                               << "1"
                                               << "使用物流信息为勾选状态，则承运单位一栏不能为空！";
    QTest::newRow("no line") << "华东五金有限公司" << false << ""
                             << ""
                             << "至少有一个商品条目！";
    QTest::newRow("quantity 0") << "华东五金有限公司" << false << "六角螺栓"
                                << "0"
                                << "第1行商品数量不能为0!";
}

void tst_SonHuoDanXinXi::beforeSaveChecks()
{
    QFETCH(QString, customer);
    QFETCH(bool, logistics);
    QFETCH(QString, product);
    QFETCH(QString, quantity);
    QVERIFY(open());
    m_w->EdtWangLaiDanWei->setText(customer);
    m_w->ChkWuLiuXinXi->setChecked(logistics);
    m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("商品名称")), 1, product);
    m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("数量")), 1, quantity);
    m_dialogs->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QTEST(m_dialogs->lastText(), "message");
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from shdzb")), 0);
    QVERIFY(m_w->isVisible());
    // an empty handler is refused before anything else is looked at
    m_w->EdtJinSouRen->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("经手人不能为空！"));
}

// Lines and totals at and past the money range (9000亿 either side of zero), typed
// into the grid and the header with 2 decimals: at the range the note is stored
// exactly; past it the save is refused with the line and the column named, before the
// handler, the customer or a product is recorded. Each line is "grid row|price|quantity".
void tst_SonHuoDanXinXi::amountsOutOfRange_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");   // djje as stored, when saved
    const QString limit = QStringLiteral("超出允许范围（绝对值不能超过9000亿）！");
    QTest::newRow("amount at the limit") << QStringList{"1|1000|900000000"} << ""
                                         << ""
                                         << "保存成功！"
                                         << "900000000000.0000";
    QTest::newRow("three lines at the limit")
        << QStringList{"1|300000000000|1", "2|299999999999.99|1", "3|300000000000.01|1"} << ""
        << ""
        << "保存成功！"
        << "900000000000.0000";
    // the product once wrapped to 776 627 963 145 224.19 and was reported as saved
    QTest::newRow("1e8 times 1e8") << QStringList{"1|100000000|100000000"} << ""
                                   << ""
                                   << "第1行金额" + limit << "";
    QTest::newRow("three lines of 9e14") << QStringList{"1|1000000|900000000", "2|1000000|900000000",
                                                        "3|1000000|900000000"}
                                         << ""
                                         << ""
                                         << "第1行金额" + limit << "";
    QTest::newRow("price a cent past") << QStringList{"1|900000000000.01|1"} << ""
                                       << ""
                                       << "第1行单价" + limit << "";
    QTest::newRow("quantity past, after an empty row") << QStringList{"1|1|2", "3|0.01|900000000001"} << ""
                                                       << ""
                                                       << "第3行数量" + limit << "";
    QTest::newRow("total a cent past") << QStringList{"1|450000000000|1", "2|450000000000.01|1"} << ""
                                       << ""
                                       << "加上第2行后，单据金额" + limit << "";
    QTest::newRow("negative total past") << QStringList{"1|-500000000000|1", "2|-500000000000|1"} << ""
                                         << ""
                                         << "加上第2行后，单据金额" + limit << "";
    QTest::newRow("total quantity past") << QStringList{"1|0.01|500000000000", "2|0.01|500000000000"} << ""
                                         << ""
                                         << "加上第2行后，数量合计" + limit << "";
    QTest::newRow("receivable past") << QStringList{"1|100000000000|1"} << ""
                                     << "-800000000000.01"
                                     << "本单应收" + limit << "";
    QTest::newRow("freight past") << QStringList{"1|1|1"} << "99999999999999999999"
                                  << ""
                                  << "“运费”" + limit << "";
}

void tst_SonHuoDanXinXi::amountsOutOfRange()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, freight);
    QFETCH(QString, discount);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QVERIFY(open());
    m_w->EdtJinSouRen->setText(QStringLiteral("新经手人"));
    m_w->EdtWangLaiDanWei->setText(QStringLiteral("新客户"));
    m_w->EdtYuSuFeiYon->setText(freight);
    m_w->EdtYouHuiJinE->setText(discount);
    m_w->StrGrd1->setRowCount_(5);
    for (const QString &line : lines) {
        const QStringList f = line.split(u'|');
        const int row = f[0].toInt();
        m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("商品名称")), row, QStringLiteral("新商品%1").arg(row));
        m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("单价")), row, f[1]);
        m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("数量")), row, f[2]);
    }
    const int basicData = m_zt->count(kBasicDataCount);
    m_dialogs->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    if (!stored.isEmpty()) {
        const QList<QVariantList> r = m_zt->rows(QStringLiteral("select cast(djje as varchar(40)) from shdzb"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toString(), stored);
        return;
    }
    QVERIFY(m_w->isVisible());
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from shdzb")), 0);
    QCOMPARE(m_zt->count(kBasicDataCount), basicData);
    // a product past the range shows as such in its line and the totals, never wrapped
    if (QTest::currentDataTag() == QLatin1String("1e8 times 1e8")) {
        QCOMPARE(cell(QStringLiteral("金额"), 1), QStringLiteral("超出范围"));
        QCOMPARE(m_w->EdtDanJuJinE->text(), QStringLiteral("超出范围"));
        QCOMPARE(m_w->EdtYinSouJinE->text(), QStringLiteral("超出范围"));
    }
}

// Texts longer than their columns hold are refused by name before anything is
// written (once three raw "Malformed string" boxes); at the limit they are stored
// whole, characters outside the BMP counted once as the database counts them.
void tst_SonHuoDanXinXi::overLongTexts_data()
{
    QTest::addColumn<QString>("field");   // a header edit by its label, or "单位" of line 2
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString wide = QString::fromUcs4(U"\U00020000");
    QTest::newRow("remark at the limit") << "备注" << wide.repeated(500) << "保存成功！";
    QTest::newRow("remark past") << "备注" << QString(501, u'备') << "“备注”最多只能输入500个字！";
    QTest::newRow("address past") << "收货地址" << QString(201, u'路') << "“收货地址”最多只能输入200个字！";
    QTest::newRow("order number past") << "订单号" << QString(51, u'9') << "“订单号”最多只能输入50个字！";
    QTest::newRow("receiver past") << "收货人" << QString(51, u'李') << "“收货人”最多只能输入50个字！";
    QTest::newRow("unit of line 2 at the limit") << "单位" << QString(20, u'箱') << "保存成功！";
    QTest::newRow("unit of line 2 past") << "单位" << QString(21, u'箱') << "第2行“单位”最多只能输入20个字！";
}

void tst_SonHuoDanXinXi::overLongTexts()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(open());
    m_w->chkWangLaiDanWei->setChecked(true);
    m_w->EdtJinSouRen->setText(QStringLiteral("新经手人"));
    m_w->EdtWangLaiDanWei->setText(QStringLiteral("新客户"));
    for (int row : {1, 2}) {
        m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("商品名称")), row, QStringLiteral("新商品%1").arg(row));
        m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("数量")), row, QStringLiteral("1"));
    }
    if (field == QStringLiteral("单位")) {
        m_w->StrGrd1->setCells(m_w->colOf(field), 2, text);
    } else {
        QLineEdit *edit = nullptr;
        for (QLabel *l : m_w->findChildren<QLabel *>())
            if (l->text() == field)
                edit = qobject_cast<QLineEdit *>(l->buddy());
        QVERIFY2(edit, qPrintable(field));
        edit->setText(text);
    }
    const int basicData = m_zt->count(kBasicDataCount);
    m_dialogs->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    if (message == QStringLiteral("保存成功！")) {
        const QString sql = field == QStringLiteral("单位") ? QStringLiteral("select dw from shdcb where xh = 2")
                                                           : QStringLiteral("select bz from shdzb");
        const QList<QVariantList> r = m_zt->rows(sql);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toString(), text);
        return;
    }
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from shdzb")), 0);
    QCOMPARE(m_zt->count(kBasicDataCount), basicData);
}

void tst_SonHuoDanXinXi::unknownPartnerWithCreationOff()
{
    XtszInfo.ZiDonJiXinDanWei = false;
    QVERIFY(open());
    m_w->EdtWangLaiDanWei->setText(QStringLiteral("无此户"));
    m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("商品名称")), 1, QStringLiteral("六角螺栓"));
    m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("数量")), 1, QStringLiteral("1"));
    m_dialogs->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！")});
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from wldwzl where dwmc = '无此户'")), 0);
    // with creation on, the same note records the partner and saves
    XtszInfo.ZiDonJiXinDanWei = true;
    m_dialogs->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from wldwzl where dwmc = '无此户'")), 1);
}

void tst_SonHuoDanXinXi::productNotRecordedWhenCreationOff()
{
    XtszInfo.ZiDonJiXinSangPin = false;
    QVERIFY(open());
    m_w->EdtWangLaiDanWei->setText(QStringLiteral("华东五金有限公司"));
    m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("商品名称")), 1, QStringLiteral("未登记商品"));
    m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("数量")), 1, QStringLiteral("2"));
    m_dialogs->clear();
    button(m_w, QStringLiteral("保存"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from shdcb where spmc = '未登记商品'")), 1);
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from spzl where spmc = '未登记商品'")), 0);
}

// Up and Down belong to a visible drop-down only; otherwise they move in the grid.
void tst_SonHuoDanXinXi::upDownOnlyMoveTheDropDown()
{
    QVERIFY(open());
    gridGo(m_w->colOf(QStringLiteral("单位")), 2);
    key(Qt::Key_Down);   // no drop-down: nothing moves
    QCOMPARE(m_w->StrGrd1->Row(), 2);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    QCOMPARE(m_w->StrGrd1->Row(), 2);
    // with the drop-down showing two products, Down moves its highlight, not the grid
    gridGo(m_w->colOf(QStringLiteral("商品名称")), 2);
    type(QStringLiteral("垫圈"));
    QVERIFY(m_w->SpSsTs->isVisible());
    QCOMPARE(m_w->SpSsTs->Cds1().rowCount(), 2);
    const QString first = m_w->SpSsTs->fieldOfCurrent(QStringLiteral("spmc"));
    key(Qt::Key_Down);
    QCOMPARE(m_w->StrGrd1->Row(), 2);
    QVERIFY(m_w->SpSsTs->fieldOfCurrent(QStringLiteral("spmc")) != first);
    const QString second = m_w->SpSsTs->fieldOfCurrent(QStringLiteral("spmc"));
    key(Qt::Key_Return);
    QCOMPARE(cell(QStringLiteral("商品名称"), 2), second);
}

void tst_SonHuoDanXinXi::keysReadOnOwnControlsOnly()
{
    CountingEntry *w = nullptr;
    m_make = [&w] { return w = new CountingEntry; };
    QVERIFY(open());
    m_make = {};
    // typing elsewhere in the program never passes through the note window
    QLineEdit outside;
    outside.show();
    QTest::keyClicks(&outside, QStringLiteral("abc"));
    QTest::keyClick(&outside, Qt::Key_Return);
    QCOMPARE(w->foreign, 0);
    // a control made after the window opened (the cell editor, the product list)
    // is read all the same: the product suggestion takes its pick by keys
    gridGo(m_w->colOf(QStringLiteral("商品名称")), 1);
    type(QStringLiteral("垫圈"));
    QVERIFY(m_w->SpSsTs->isVisible());
    QVERIFY(w->seen.contains(focused()));
    const QString first = m_w->SpSsTs->fieldOfCurrent(QStringLiteral("spmc"));
    key(Qt::Key_Return);
    QCOMPARE(cell(QStringLiteral("商品名称"), 1), first);
    QCOMPARE(w->foreign, 0);
}

void tst_SonHuoDanXinXi::partnerDropDownByKeys()
{
    QVERIFY(open());
    m_w->ChkWuLiuXinXi->setChecked(true);
    m_w->EdtCenYunDanWei->setFocus();
    type(QStringLiteral("sf"));
    QVERIFY(m_w->WldwSsTs->isVisible());
    QVERIFY(m_w->WldwSsTs->ownered() == m_w->EdtCenYunDanWei);
    key(Qt::Key_Return);
    QCOMPARE(m_w->EdtCenYunDanWei->text(), QStringLiteral("顺风物流"));
    QVERIFY(focused() == m_w->EdtCenYunRen);
    // suggestions switched off: no drop-down ever shows
    XtszInfo.QiYonShiShiTiShi = false;
    m_w->EdtWangLaiDanWei->setFocus();
    type(QStringLiteral("hd"));
    QVERIFY(!m_w->WldwSsTs->isVisible());
}

// The focus stays in the edit box, so the drop-down describes itself to a screen
// reader: how many rows it offers and which one is current, kept as the row moves.
void tst_SonHuoDanXinXi::dropDownIsAnnounced()
{
    QVERIFY(open());
    m_w->EdtWangLaiDanWei->setFocus();
    type(QStringLiteral("w"));   // both help codes hold a W
    TFraShiShiTiShiBase *drop = m_w->WldwSsTs;
    QVERIFY(drop->isVisible());
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(drop);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("往来单位提示"));
    QVERIFY2(frame->text(QAccessible::Description).startsWith(QStringLiteral("共2条，第1条：")),
             qPrintable(frame->text(QAccessible::Description)));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(drop->grid()->view());
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("实时提示"));
    const QString second = table->tableInterface()->cellAt(1, 0)->text(QAccessible::Name);
    key(Qt::Key_Down);
    QCOMPARE(drop->currentRow(), 1);
    QVERIFY(focused() == m_w->EdtWangLaiDanWei);
    QVERIFY(frame->text(QAccessible::Description).startsWith(QStringLiteral("共2条，第2条：") + second));
}

void tst_SonHuoDanXinXi::viewModeIsReadOnly()
{
    const QString lsh = saveNoteDirect({QStringLiteral("1, '六角螺栓', 'M8', '只', 1.25, 8, 10")});
    QVERIFY(open(TFrmDanJuXinXiBase::ChaKan, lsh));
    QVERIFY(!button(m_w, QStringLiteral("保存")));
    QVERIFY(button(m_w, QStringLiteral("打印")));
    QVERIFY(m_w->EdtWangLaiDanWei->isReadOnly());
    gridGo(m_w->colOf(QStringLiteral("商品名称")), 1);
    type(QStringLiteral("x"));
    QCOMPARE(cell(QStringLiteral("商品名称"), 1), QStringLiteral("六角螺栓"));
    key(Qt::Key_Down);
    QCOMPARE(m_w->StrGrd1->Row(), 1);
    m_dialogs->clear();
    m_w->LieSeZhi();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("在查看单据时不可以进行列设置！")});
    // an unaudited note is not printed
    m_dialogs->clear();
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("打印")));
    button(m_w, QStringLiteral("打印"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("此单据未审核，不能打印！")});
    QVERIFY(m_w->isVisible());
}

void tst_SonHuoDanXinXi::menuFactoryOpensNewNote()
{
    RegisterSonHuoDanMenu();
    const TFrmZuCuangKou::WindowFactory create = TFrmZuCuangKou::windowFactory(CaiDanXiang::XinZengSonHuoDan);
    QVERIFY(create);
    std::unique_ptr<TFrmBase> form(create(nullptr));
    auto *w = qobject_cast<TFrmSonHuoDanXinXi *>(form.get());
    QVERIFY(w);
    QCOMPARE(w->DanJuXianShiFangShi, TFrmDanJuXinXiBase::TianJia);
    // the opening protocol as a dialog (no "IsShowModal" stored): a new note, cancelled
    bool shown = false;
    m_dialogs->modalHandlers.enqueue([&shown](QDialog *dlg) {
        dlg->show();
        auto *x = static_cast<TFrmSonHuoDanXinXi *>(dlg);
        shown = QTest::qWaitFor([x] { return x->loaded(); }, 5000)
            && x->windowTitle().endsWith(QStringLiteral(" @ 添加"))
            && x->EdtDjbh->text() == QStringLiteral("No-2024030001");
        x->btn2Click();
        return dlg->result();
    });
    XinZenSonHuoDan();
    QVERIFY(shown);
}

// What the user left in the window comes back at the next opening.
void tst_SonHuoDanXinXi::settingsKeptBetweenOpenings()
{
    QVERIFY(open());
    m_w->CbbZiDonDanJia->setCurrentIndex(3);
    m_w->chkWangLaiDanWei->setChecked(true);
    m_w->ChkWuLiuXinXi->setChecked(true);
    m_w->chkAfterSaveAdd->setChecked(false);
    m_w->RBtnBqck->click();   // the next opening as a tab
    QCOMPARE(IniReadBool(QStringLiteral("IsShowModal"), SonHuoDanGuanLiPeiZhi().xinXiName(), ZtInfo.IniFile, true),
             false);
    m_w->ZhuiJiaYiHang();
    const int rows = m_w->StrGrd1->RowCount();
    QCOMPARE(rows, 9);
    m_w->close();
    QVERIFY(open());
    QCOMPARE(m_w->CbbZiDonDanJia->currentIndex(), 3);
    QVERIFY(m_w->chkWangLaiDanWei->isChecked());
    QVERIFY(m_w->EdtDuiFangDiZhi->isEnabled());
    QVERIFY(m_w->ChkWuLiuXinXi->isChecked());
    QVERIFY(!m_w->chkAfterSaveAdd->isChecked());
    QCOMPARE(m_w->StrGrd1->RowCount(), rows);
    // not continuing: the window closes after the save
    m_w->EdtWangLaiDanWei->setText(QStringLiteral("华东五金有限公司"));
    m_w->ChkWuLiuXinXi->setChecked(false);
    m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("商品名称")), 1, QStringLiteral("六角螺栓"));
    m_w->StrGrd1->setCells(m_w->colOf(QStringLiteral("数量")), 1, QStringLiteral("1"));
    button(m_w, QStringLiteral("保存"))->click();
    QVERIFY(!m_w->isVisible());
}

// "+", "-" (never below two line rows), "删除当前行" (the following rows move up,
// the totals follow) and the column settings' question, answered No.
void tst_SonHuoDanXinXi::gridRows()
{
    QVERIFY(open());
    QCOMPARE(m_w->StrGrd1->RowCount(), 8);
    m_w->ZhuiJiaYiHang();
    QCOMPARE(m_w->StrGrd1->RowCount(), 9);
    const int name = m_w->colOf(QStringLiteral("商品名称"));
    const int qty = m_w->colOf(QStringLiteral("数量"));
    const int price = m_w->colOf(QStringLiteral("单价"));
    for (int r = 1; r <= 3; ++r) {
        m_w->StrGrd1->setCells(name, r, QStringLiteral("商品%1").arg(r));
        m_w->StrGrd1->setCells(qty, r, QString::number(r));
        m_w->StrGrd1->setCells(price, r, QStringLiteral("10"));
    }
    m_w->JiSuanJinE();
    QCOMPARE(m_w->EdtDanJuJinE->text(), QStringLiteral("60.00"));
    gridGo(m_w->colOf(QStringLiteral("单位")), 2);
    m_w->SanChuDangQianHang();
    QCOMPARE(m_w->StrGrd1->RowCount(), 8);
    QCOMPARE(cell(QStringLiteral("商品名称"), 2), QStringLiteral("商品3"));
    QCOMPARE(m_w->EdtDanJuJinE->text(), QStringLiteral("40.00"));
    for (int i = 0; i < 10; ++i)
        m_w->JianShaoYiHang();
    QCOMPARE(m_w->StrGrd1->RowCount(), 3);   // the title row and two lines
    m_dialogs->answers.enqueue(Answer::No);
    m_w->LieSeZhi();
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("注意，执行此操作，将会清空表格内的数据！！！"));
    QCOMPARE(cell(QStringLiteral("商品名称"), 1), QStringLiteral("商品1"));
}

QTEST_MAIN(tst_SonHuoDanXinXi)
#include "tst_SonHuoDanXinXi.moc"

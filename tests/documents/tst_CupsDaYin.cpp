// Printing on a real print queue: the cups-pdf queue of scripts/test-cups.sh. A
// delivery note saved, audited and printed from the entry window through the whole
// print path (controls found through the accessibility interface by what the user
// sees), the PDF that cups-pdf wrote read back (its text, and its words where the
// document sent has them); the print dialog's copies; cairo's PostScript for cups-pdf
// queues only; queues that refuse the job, are stopped or go away between choosing
// and printing.
#include "AccessibleFind.h"
#include "CupsTestQueue.h"
#include "DaYinShuChu.h"
#include "DanJuMuBanXuanZe.h"
#include "EntryPrinting.h"
#include "IniCaoZuo.h"
#include "MyStringGrid2.h"
#include "My_WenBenCuLi.h"
#include "PrinterChoice.h"
#include "ReportEngine.h"
#include "SonHuoDanXinXi.h"
#include "ZiLiaoSouSuo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QString pdfInfo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The size of the first page as a viewer shows it, in points: its media box
// turned by its /Rotate.
QSizeF shownSize(const QString &info)
{
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
    static const QRegularExpression rot(QStringLiteral("Page rot:\\s+(\\d+)"));
    const QRegularExpressionMatch m = size.match(info);
    if (!m.hasMatch())
        return {};
    const QSizeF s(m.captured(1).toDouble(), m.captured(2).toDouble());
    return rot.match(info).captured(1).toInt() % 180 == 90 ? s.transposed() : s;
}

// Each word of a PDF's text layer with its box, in points on the page as shown.
QMap<QString, QRectF> wordBoxes(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QMap<QString, QRectF> boxes;
    for (auto m = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        boxes.insert(w.captured(5),
                     QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                            QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())));
    }
    return boxes;
}

// One landscape A4 page with one line of text.
report::PreparedReport landscapeReport()
{
    report::ReportEngine engine;
    if (!engine.loadFromData(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="P" PaperWidth="297" PaperHeight="210" Orientation="poLandscape">
<TfrxReportTitle Name="T" Height="40" Top="0" Width="1000">
<TfrxMemoView Name="M" Left="0" Top="0" Width="1000" Height="20" Memo.UTF8="横向报表 2024"/>
</TfrxReportTitle></TfrxReportPage></TfrxReport>)"))
        return {};
    return engine.prepare();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}   // namespace

class tst_CupsDaYin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noteOnTheQueue();
    void printDialogCopies();
    void landscapePaper();
    void onlyPdfWritersGetCairo_data();
    void onlyPdfWritersGetCairo();
    void refusedJobIsNotPrinted_data();
    void refusedJobIsNotPrinted();

private:
    // The chooser driven through the accessibility interface: the printer typed into
    // the printer list (as a keyboard user picks it), then "打印" or "预览".
    std::function<int(QDialog *)> choose(const QString &printer, const QString &how,
                                         const std::function<void()> &after = {});

    QString m_queue;
    QStringList m_extraQueues;
    bool m_chooserReached = false;
    EntryPrinting m_fx;
    int m_n = 0;
};

void tst_CupsDaYin::initTestCase()
{
    QString why;
    QVERIFY2(m_fx.initTestCase(&why), qPrintable(why));
    m_queue = cupstest::queue();
    if (m_queue.isEmpty()) {
        if (cupstest::required())
            QFAIL("the test print queue of scripts/test-cups.sh is missing");
        QSKIP("no test print queue: run under scripts/test.sh, or eval \"$(bash scripts/test-cups.sh start)\" first");
    }
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void tst_CupsDaYin::init()
{
    QString why;
    QVERIFY2(m_fx.init(QStringLiteral("cups%1").arg(++m_n), &why), qPrintable(why));
    m_chooserReached = false;
}

void tst_CupsDaYin::cleanup()
{
    for (const QString &q : std::as_const(m_extraQueues))
        cupstest::admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q});
    m_extraQueues.clear();
    m_fx.cleanup();
}

std::function<int(QDialog *)> tst_CupsDaYin::choose(const QString &printer, const QString &how,
                                                    const std::function<void()> &after)
{
    return [this, printer, how, after](QDialog *dlg) {
        dlg->show();
        QApplication::setActiveWindow(dlg);
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
            return int(QDialog::Rejected);
        QAccessibleInterface *box = findAccessible(dlg, QAccessible::ComboBox, QStringLiteral("当前打印机"));
        QAccessibleInterface *button = findAccessible(dlg, QAccessible::Button, how);
        if (!box || !button || !focusAccessible(box))
            return int(QDialog::Rejected);
        QTest::keyClicks(c->printerList(), printer);
        m_chooserReached = box->text(QAccessible::Value) == printer
            && findAccessible(dlg, QAccessible::List, QStringLiteral("模板列表"));
        pressAccessible(button);
        if (after)
            after();
        return dlg->result();
    };
}

void tst_CupsDaYin::noteOnTheQueue()
{
    QVERIFY(m_fx.openAndFill());
    const int before = cupstest::lastJob(m_queue);
    m_fx.dialogs->modalHandlers.enqueue(choose(m_queue, QStringLiteral("打印")));
    QVERIFY(pressAccessible(findAccessible(m_fx.w, QAccessible::Button, QStringLiteral("保存/审核/打印"))));
    QCOMPARE(m_fx.dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(m_chooserReached);
    QVERIFY(cupstest::waitIdle(m_queue));
    const int job = cupstest::lastJob(m_queue);
    QCOMPARE(cupstest::jobsAfter(m_queue, before), 1);
    QCOMPARE(cupstest::jobState(m_queue, job), int(IPP_JSTATE_COMPLETED));
    // What the queue printed: cups-pdf's PDF, one page on the template's paper
    // (241 × 140 mm, shown landscape) as it is, not fitted onto the default paper,
    // and its text read back from it: the note's text survived the queue's trip
    // through PostScript.
    const QString pdf = cupstest::pdfOfJob(job);
    QVERIFY2(!pdf.isEmpty(), qPrintable(cupstest::outDir()));
    const QString info = pdfInfo(pdf);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(info));
    const QSizeF shown = shownSize(info);
    QVERIFY2(qAbs(shown.width() - 683.1) < 1.5 && qAbs(shown.height() - 396.9) < 1.5, qPrintable(info));
    QCOMPARE(m_fx.missingFromNote(pdfText(pdf)), QString());
    // the figures among the Chinese, which a queue loses first
    QVERIFY2(pdfText(pdf).contains(QRegularExpression(QStringLiteral("日期：2024-03-05\\s+单号：No-2024030001"))),
             qPrintable(pdfText(pdf)));
    // and each where the document the queue received has it: the sheet neither
    // turned over nor shifted
    const QMap<QString, QRectF> sent = wordBoxes(cupstest::documentOfJob(job)), printed = wordBoxes(pdf);
    for (const QString &w : {m_fx.company, QStringLiteral("单号：No-2024030001"), QStringLiteral("合计：15.00"),
                             QStringLiteral("第1页/共1页")}) {
        QVERIFY2(sent.contains(w) && printed.contains(w), qPrintable(w));
        const QPointF off = printed[w].center() - sent[w].center();
        QVERIFY2(qAbs(off.x()) < 1.5 && qAbs(off.y()) < 1.5,
                 qPrintable(QStringLiteral("%1 moved by %2, %3").arg(w).arg(off.x()).arg(off.y())));
    }
    QCOMPARE(cupstest::jobAttribute(job, "media"), QStringLiteral("Custom.241x140mm"));
    // the printer is remembered for every type
    QCOMPARE(IniReadStr(QStringLiteral("Cbb1Text"), QStringLiteral("frmDanJuMuBanXuanZe"), ZtInfo.IniFile, QString()),
             m_queue);
}

void tst_CupsDaYin::printDialogCopies()
{
    QVERIFY(m_fx.openAndFill());
    m_fx.dialogs->modalHandlers.enqueue(choose(m_queue, QStringLiteral("打印")));
    m_fx.w->btn4Click();
    QVERIFY(cupstest::waitIdle(m_queue));
    const QString lsh = m_fx.zt->scalar(QStringLiteral("select lsh from shdzb"), true).toString();

    // view mode: "打印" → the chooser's "预览" → the preview's "打印" → the print dialog
    QVERIFY(m_fx.openAndFill(TFrmDanJuXinXiBase::ChaKan, lsh));
    const int before = cupstest::lastJob(m_queue);
    bool cancelledStayed = false;
    m_fx.dialogs->clear();
    m_fx.dialogs->modalHandlers.enqueue(choose(m_queue, QStringLiteral("预览")));
    m_fx.dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        QAccessibleInterface *print = findAccessible(dlg, QAccessible::Button, QStringLiteral("打印"));
        m_fx.dialogs->modalHandlers.enqueue(
            [](QDialog *d) { return qobject_cast<QPrintDialog *>(d) ? int(QDialog::Rejected) : -1; });
        pressAccessible(print);   // cancelled: nothing sent, the preview stays
        cancelledStayed = dlg->isVisible() && cupstest::lastJob(m_queue) == before;
        m_fx.dialogs->modalHandlers.enqueue([](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            if (!pd)
                return -1;
            pd->printer()->setCopyCount(2);
            return int(QDialog::Accepted);
        });
        pressAccessible(print);
        return dlg->result();
    });
    QVERIFY(pressAccessible(findAccessible(m_fx.w, QAccessible::Button, QStringLiteral("打印"))));
    QVERIFY2(m_fx.dialogs->shown.isEmpty(), qPrintable(m_fx.dialogs->texts().join(u'|')));
    QCOMPARE(m_fx.dialogs->unscripted, 0);
    QVERIFY(cancelledStayed);
    QVERIFY(cupstest::waitIdle(m_queue));
    const int job = cupstest::lastJob(m_queue);
    QCOMPARE(cupstest::jobsAfter(m_queue, before), 1);
    QCOMPARE(cupstest::jobAttribute(job, "copies"), QStringLiteral("2"));
    QVERIFY(pdfText(cupstest::pdfOfJob(job)).contains(QStringLiteral("No-2024030001")));
}

void tst_CupsDaYin::landscapePaper()
{
    // a landscape A4 template goes out as A4 turned, not shrunk onto portrait paper
    const report::PreparedReport r = landscapeReport();
    QVERIFY(!r.pages.isEmpty());
    DaYinRenWu job;
    job.settings.printerName = m_queue;
    job.title = QStringLiteral("横向");
    const int before = cupstest::lastJob(m_queue);
    QString error;
    QCOMPARE(DaYinBaoBiao(r, job, nullptr, &error), DaYinJieGuo::YiDaYin);
    QVERIFY(cupstest::waitIdle(m_queue));
    const int id = cupstest::lastJob(m_queue);
    QCOMPARE(cupstest::jobsAfter(m_queue, before), 1);
    QCOMPARE(cupstest::jobAttribute(id, "media"), QStringLiteral("A4"));
    QCOMPARE(cupstest::jobAttribute(id, "orientation-requested"), QStringLiteral("landscape"));
    // on A4: the page itself turned, or its text running up the portrait sheet
    const QString pdf = cupstest::pdfOfJob(id);
    const QString info = pdfInfo(pdf);
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    const QMap<QString, QRectF> words = wordBoxes(pdf);
    QVERIFY2(words.contains(QStringLiteral("横向报表")) && words.contains(QStringLiteral("2024")),
             qPrintable(QStringList(words.keys()).join(u'|')));
    static const QRegularExpression turned(QStringLiteral("842(\\.\\d+)? x 595|Page rot:\\s+(90|270)"));
    if (!info.contains(turned)) {
        const QRectF box = words.value(QStringLiteral("横向报表"));
        QVERIFY(box.height() > 2 * box.width());   // the line runs up the sheet
        QVERIFY(box.left() < 100);   // from the long edge's margin, not shrunk into the middle
    }
}

void tst_CupsDaYin::onlyPdfWritersGetCairo_data()
{
    QTest::addColumn<bool>("pdfWriter");
    QTest::addColumn<QString>("renderer");
    QTest::newRow("cups-pdf") << true << QStringLiteral("pdftocairo");
    QTest::newRow("printer on the network") << false << QString();
}

void tst_CupsDaYin::onlyPdfWritersGetCairo()
{
    // A real printer gets the PDF as written and the filters' own renderer; only
    // a cups-pdf queue gets cairo's PostScript and the fonts without their names,
    // appended as an update to the same file.
    QFETCH(bool, pdfWriter);
    QFETCH(QString, renderer);
    QString queue = m_queue;
    if (!pdfWriter) {
        queue = QStringLiteral("shdgl-socket-%1").arg(m_n);
        QCOMPARE(cupstest::admin(QStringLiteral("lpadmin"),
                                 {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                  QStringLiteral("socket://127.0.0.1:9"), QStringLiteral("-P"),
                                  QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-o"),
                                  QStringLiteral("printer-error-policy=abort-job")}),
                 QString());
        m_extraQueues << queue;
    }
    DaYinRenWu job;
    job.settings.printerName = queue;
    job.title = QStringLiteral("横向");
    const int before = cupstest::lastJob(queue);
    QString error;
    QCOMPARE(DaYinBaoBiao(landscapeReport(), job, nullptr, &error), DaYinJieGuo::YiDaYin);
    const int id = cupstest::lastJob(queue);
    QCOMPARE(cupstest::jobsAfter(queue, before), 1);
    QCOMPARE(cupstest::jobAttribute(id, "pdftops-renderer"), renderer);
    const QByteArray sent = readAll(cupstest::documentOfJob(id));
    QVERIFY(sent.startsWith("%PDF-"));
    QCOMPARE(sent.count("%%EOF"), pdfWriter ? 2 : 1);
    QCOMPARE(sent.contains("/Prev "), pdfWriter);
    QVERIFY(pdfText(cupstest::documentOfJob(id)).contains(QStringLiteral("横向报表 2024")));
    if (pdfWriter)
        QVERIFY(cupstest::waitIdle(queue));
}

void tst_CupsDaYin::refusedJobIsNotPrinted_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refusing jobs") << QStringLiteral("cupsreject") << QStringLiteral("拒绝接受打印任务");
    QTest::newRow("stopped") << QStringLiteral("cupsdisable") << QStringLiteral("已停用");
    QTest::newRow("gone after choosing") << QStringLiteral("lpadmin -x") << QStringLiteral("找不到打印机");
}

void tst_CupsDaYin::refusedJobIsNotPrinted()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    const QString other = QStringLiteral("shdgl-refuse-%1").arg(m_n);
    QCOMPARE(cupstest::addQueueLike(m_queue, other), QString());
    m_extraQueues << other;
    QVERIFY(m_fx.openAndFill());
    const int before = cupstest::lastJob(other);
    QStringList args = how.split(u' ');
    const QString program = args.takeFirst();
    // the queue changes after the user chose it and before the print is sent
    m_fx.dialogs->modalHandlers.enqueue(
        choose(other, QStringLiteral("打印"), [&] { QCOMPARE(cupstest::admin(program, args << other), QString()); }));
    m_fx.w->btn4Click();
    QVERIFY(m_chooserReached);
    QCOMPARE(m_fx.dialogs->texts().size(), 3);
    QCOMPARE(m_fx.dialogs->texts().at(0), QStringLiteral("保存成功！"));
    QVERIFY2(m_fx.dialogs->texts().at(1).startsWith(QStringLiteral("打印失败：打印机“%1”").arg(other))
                 || m_fx.dialogs->texts().at(1) == QStringLiteral("打印失败：找不到打印机“%1”").arg(other),
             qPrintable(m_fx.dialogs->texts().at(1)));
    QVERIFY2(m_fx.dialogs->texts().at(1).contains(reason), qPrintable(m_fx.dialogs->texts().at(1)));
    QCOMPARE(m_fx.dialogs->texts().at(2), m_fx.notPrinted);
    QCOMPARE(m_fx.zt->count(QStringLiteral("select count(*) from shdzb where ysh = 1")), 1);
    QCOMPARE(cupstest::lastJob(other), before);   // no job reached the queue
    if (program == QStringLiteral("lpadmin"))
        QVERIFY(!DaYinJiLieBiao().contains(other));   // and it is no longer offered
}

QTEST_MAIN(tst_CupsDaYin)
#include "tst_CupsDaYin.moc"

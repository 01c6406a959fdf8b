// A statement read in batches, exported and printed whole: on an account set grown
// by ten thousand lines, "保存Excel" reads the statement in parts of notes behind a
// progress window and streams it into the file; "取消" part way leaves the old file
// as it was and nothing beside it; the finished file, read back by LibreOffice, holds
// every row with the figures of the database; printing reads the rest with progress
// and leaves the grid as it was; printed straight to the printer, the statement goes
// from its parts to the pages (a cancel leaves no file), every line once with the
// statement's totals. The refusal of a result the sheet cannot hold.
#include "DanJuTonJiBase.h"
#include "KvDbGrid.h"
#include "LibreOfficeConvert.h"
#include "PdfText.h"
#include "PrinterChoice.h"
#include "TonJiDaoChu.h"
#include "TonJiFixtures.h"
#include "TonJiWindowSteps.h"

#include <QDateEdit>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace {

// 2500 notes of four lines each add 10 000 lines, spread over the days of 2014.
constexpr int GrownNotes = 2500;   // four lines each, in 2014

// CSV of the sheet with the values themselves, not as the cells show them.
const QString kRawCsv = QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false");

}   // namespace

class tst_DuiZangDaoChu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportCancelledThenWhole();
    void printReadsTheRest();
    void printedStraightFromItsParts();
    void rowLimit_data();
    void rowLimit();

private:
    // The line statement over the range, generated: its first batch in the grid.
    std::unique_ptr<TFrmDanJuTonJiBase> openStatement(const QDate &to);
    // The install and the grown account set are shared by every test; the set is filled once in
    // initTestCase.
    TestInstall m_install;
    TonJiZhangTao m_zt;
    // Recreated in init for each test, so no queued answer or file name carries over.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // A fresh temporary folder per test, so directory listings see only this test's files.
    std::unique_ptr<QTemporaryDir> m_out;
};

void tst_DuiZangDaoChu::initTestCase()
{
    QVERIFY2(m_install.isValid(), qPrintable(m_install.errorText()));
    QString why;
    QVERIFY2(m_zt.open(m_install, QStringLiteral("grown"), &why), qPrintable(why));
    QVERIFY2(m_zt.fillSample(&why), qPrintable(why));
    // a year of busy days: amounts with cents, a name with markup characters
    QVERIFY2(
        m_zt.write(
            {QStringLiteral("insert into wldwzl (id, dwmc) values ('K9', '<A&B>')"),
             QStringLiteral(
                 "execute block as declare i integer = 0; declare j integer; declare lsh varchar(32); begin "
                 "while (i < %1) do begin lsh = 'G' || lpad(:i, 6, '0'); "
                 "insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yx) values (:lsh, 'G-' || :i, "
                 "iif(mod(:i, 3) = 0, '<A&B>', '华东五金'), '张三', dateadd(mod(:i, 365) day to date '2014-01-01'), "
                 "0, 1); j = 1; while (j <= 4) do begin insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values "
                 "(:lsh, :j, '螺丝', 'M' || :j, 1.25 + mod(:i, 7), :j, (1.25 + mod(:i, 7)) * :j); j = j + 1; end "
                 "i = i + 1; end end")
                 .arg(GrownNotes)},
            &why),
        qPrintable(why));
}

void tst_DuiZangDaoChu::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_out = std::make_unique<QTemporaryDir>();
}

void tst_DuiZangDaoChu::cleanup()
{
    m_dialogs.reset();   // the seam goes before the next test installs its own
}

std::unique_ptr<TFrmDanJuTonJiBase> tst_DuiZangDaoChu::openStatement(const QDate &to)
{
    // The batch sizes are set after ChuShiZhi and before the generate click: 40 notes per grid
    // batch and 170 notes per export part. The click loads only the first grid batch.
    auto w = std::make_unique<TFrmDanJuTonJiBase>(DuiZangPeiZhi("TFrmSonHuoMinXiTonJi"));
    w->ChuShiZhi();
    w->PiCiDanJuShu = 40;
    w->DaoChuPiDanJuShu = 170;
    w->show();
    w->Panel->dtpQ->setDate(QDate(2010, 1, 1));
    w->Panel->dtpZ->setDate(to);
    QTest::mouseClick(w->Panel->BtnShenCheng, Qt::LeftButton);
    return w;
}

void tst_DuiZangDaoChu::exportCancelledThenWhole()
{
    const std::unique_ptr<TFrmDanJuTonJiBase> w = openStatement(QDate(2014, 12, 31));
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    // The reference: the same statement in one query, built from the window's own column set and
    // condition.
    const MemTable whole = m_zt.read(DuiZangSql(w->Pz, w->Lbzd(), w->fSqlTiaoJian));
    QVERIFY(whole.rowCount() > GrownNotes * 4);
    QVERIFY(w->HaiYouPiCi());
    const int shown = w->DbGrd1->rowCount();
    QVERIFY(shown < whole.rowCount());

    const QString xlsx = m_out->filePath(QStringLiteral("对账.xlsx"));
    // Known contents let the test prove that a cancelled export leaves the old file untouched.
    QFile old(xlsx);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    old.close();

    // "取消" once the first batches are written: the bar and its figures moved
    QString label;
    int value = 0;
    // With interval 0 the timer fires on each turn of the event loop that the export's progress
    // window runs. It waits until the bar reaches 100, records label and value, and clicks the
    // dialog's button. The wasCanceled guard keeps it from clicking twice.
    QTimer canceller;
    canceller.setInterval(0);
    connect(&canceller, &QTimer::timeout, this, [&] {
        auto *progress = w->findChild<QProgressDialog *>();
        if (!progress || progress->value() < 100 || progress->wasCanceled())
            return;
        label = progress->labelText();
        value = progress->value();
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    });
    canceller.start();
    m_dialogs->fileNames.enqueue(xlsx);
    // The file already exists, so the overwrite question comes first and is answered "Yes".
    m_dialogs->answers.enqueue(Answer::Yes);   // overwrite
    byText(w->Tb->actions(), QStringLiteral("保存Excel"))->trigger();
    canceller.stop();
    QVERIFY2(value >= 100 && value < 1000, qPrintable(label));
    // The label reports the rows exported so far against the full count, which must equal the
    // reference's row count.
    QVERIFY2(label.startsWith(QStringLiteral("已导出 "))
                 && label.contains(QStringLiteral(" / %1 行").arg(whole.rowCount())),
             qPrintable(label));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("目标文件已存在，确认覆盖目标文件吗？")});
    // Hidden files are listed too, so any temporary file left beside the target would show here.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("对账.xlsx")});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old file"));
    old.close();
    // The progress window is gone once the cancel has finished.
    QVERIFY(!w->findChild<QProgressDialog *>());

    // the whole statement, streamed; the grid keeps what it showed
    m_dialogs->clear();
    m_dialogs->fileNames.enqueue(xlsx);
    m_dialogs->answers.enqueue(Answer::Yes);
    byText(w->Tb->actions(), QStringLiteral("保存Excel"))->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("目标文件已存在，确认覆盖目标文件吗？")});
    QCOMPARE(w->DbGrd1->rowCount(), shown);
    // The mask keeps the owner, group and other bits and drops the user bits, so the file must be
    // readable and writable by its owner only.
    QCOMPARE(QFile::permissions(xlsx) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    // LibreOffice turns the sheet into semicolon-separated raw values. Without it the check is
    // skipped, not failed.
    const QString csvPath = convertWithLibreOffice(xlsx, kRawCsv, m_out->path(), &why);
    if (csvPath.isEmpty())
        QSKIP(qPrintable(why));
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // One title line plus one line per row; SkipEmptyParts drops the empty piece after the last
    // newline.
    QCOMPARE(lines.size(), whole.rowCount() + 1);
    const QStringList titles = lines.first().split(u';');
    // Columns are found by their titles, so their order in the sheet does not matter.
    const int lsh = int(titles.indexOf(QStringLiteral("流水号"))), xh = int(titles.indexOf(QStringLiteral("序号")));
    const int kh = int(titles.indexOf(QStringLiteral("客户名称")));
    const int rq = int(titles.indexOf(QStringLiteral("业务日期")));
    const int sl = int(titles.indexOf(QStringLiteral("数量"))), je = int(titles.indexOf(QStringLiteral("金额")));
    QVERIFY(lsh >= 0 && xh >= 0 && kh >= 0 && rq >= 0 && sl >= 0 && je >= 0);
    Currency sum;
    for (int r = 0; r < whole.rowCount(); ++r) {
        const QStringList f = lines[r + 1].split(u';');
        // r + 2 is the sheet's row number: the titles fill row 1 and rows count from 1.
        const QString where = QStringLiteral("row %1: ").arg(r + 2) + lines[r + 1];
        QVERIFY2(f.size() == titles.size(), qPrintable(where));
        QVERIFY2(f[lsh] == whole.value(r, QStringLiteral("lsh")).toString(), qPrintable(where));
        QVERIFY2(f[xh] == whole.value(r, QStringLiteral("xh")).toString(), qPrintable(where));
        QVERIFY2(f[rq] == whole.value(r, QStringLiteral("ywrq")).toDate().toString(u"yyyy-MM-dd"), qPrintable(where));
        // Quotes are stripped because the CSV may quote a name such as "<A&B>".
        QVERIFY2(QString(f[kh]).remove(u'"') == whole.value(r, QStringLiteral("wldw")).toString(), qPrintable(where));
        QVERIFY2(Currency::parse(f[sl]) == curOf(whole.value(r, QStringLiteral("sl"))), qPrintable(where));
        const std::optional<Currency> amount = Currency::parse(f[je]);
        QVERIFY2(amount == curOf(whole.value(r, QStringLiteral("je"))), qPrintable(where));
        // The amount was just checked equal to the database value. QVERIFY fails if add reports
        // false.
        QVERIFY(sum.add(*amount));
    }
    // An independent total over every valid note (yx = 1) in the whole range must equal the sum of
    // the exported amounts.
    const MemTable total = m_zt.read(QStringLiteral(
        "select sum(je) from shdcb c join shdzb z on z.lsh = c.lsh where z.yx = 1 and z.ywrq between '2010-1-1' and "
        "'2014-12-31'"));
    QCOMPARE(sum, curOf(total.value(0, 0)));
}

void tst_DuiZangDaoChu::printReadsTheRest()
{
    // the sample's years only: pages enough to read back, batches enough to read on
    const std::unique_ptr<TFrmDanJuTonJiBase> w = openStatement(QDate(2013, 12, 31));
    // Tiny batches (4 notes for the grid, 3 per read part) force many reads. The second generate
    // click applies them.
    w->PiCiDanJuShu = 4;
    w->DaoChuPiDanJuShu = 3;
    QTest::mouseClick(w->Panel->BtnShenCheng, Qt::LeftButton);
    QVERIFY(w->HaiYouPiCi());
    const int shown = w->DbGrd1->rowCount();
    const MemTable whole = m_zt.read(DuiZangSql(w->Pz, w->Lbzd(), w->fSqlTiaoJian));
    QVERIFY(shown < whole.rowCount());
    Currency sum;
    for (int r = 0; r < whole.rowCount(); ++r)
        QVERIFY(sum.add(curOf(whole.value(r, QStringLiteral("je")))));

    bool progressShown = false;
    QTimer watch;
    watch.setInterval(0);
    // The watch records whether a progress window labelled "已读取 " appeared while printing read the
    // remaining parts.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto *p = w->findChild<QProgressDialog *>())
            progressShown = progressShown || p->labelText().startsWith(QStringLiteral("已读取 "));
    });
    watch.start();
    const QString pdf = m_out->filePath(QStringLiteral("对账.pdf"));
    // The chooser picks the default template and previews it; the preview saves to the PDF and
    // closes.
    m_dialogs->modalHandlers.enqueue(previewDefaultTemplate());
    m_dialogs->modalHandlers.enqueue(saveAsPdf(m_dialogs.get(), pdf));
    byText(w->Tb->actions(), QStringLiteral("打印报表"))->trigger();
    watch.stop();
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QVERIFY(progressShown);
    QVERIFY(QFileInfo::exists(pdf));
    // Reading the rest for printing leaves the grid with the rows it showed before.
    QCOMPARE(w->DbGrd1->rowCount(), shown);
    if (!havePdfToText())
        QSKIP("pdftotext is not installed: the PDF was written but not read back");
    const QString text = pdfText(pdf);
    // The statement's total must be printed in the templates' money format.
    QVERIFY2(text.contains(thousands(sum)), qPrintable(thousands(sum)));
}

void tst_DuiZangDaoChu::printedStraightFromItsParts()
{
    const std::unique_ptr<TFrmDanJuTonJiBase> w = openStatement(QDate(2014, 12, 31));
    QVERIFY(w->HaiYouPiCi());
    const int shown = w->DbGrd1->rowCount();
    const MemTable whole = m_zt.read(DuiZangSql(w->Pz, w->Lbzd(), w->fSqlTiaoJian));
    // Printing goes to the PDF printer, which takes its file name from the fileNames queue.
    SheZhiDangQianDaYinJi(PdfDaYinJiMin());
    const QString pdf = m_out->filePath(QStringLiteral("对账.pdf"));

    // "取消" once the bar moved: no file, nothing said
    QTimer canceller;
    canceller.setInterval(0);
    connect(&canceller, &QTimer::timeout, this, [&] {
        auto *progress = w->findChild<QProgressDialog *>();
        if (progress && progress->value() >= 100 && !progress->wasCanceled())
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    });
    canceller.start();
    m_dialogs->modalHandlers.enqueue(previewDefaultTemplate(true));
    m_dialogs->fileNames.enqueue(pdf);
    byText(w->Tb->actions(), QStringLiteral("打印报表"))->trigger();
    canceller.stop();
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    // The file name was taken, yet the folder is empty: the cancelled print left no file.
    QVERIFY(m_dialogs->fileNames.isEmpty());
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!w->findChild<QProgressDialog *>());

    QString label;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto *p = w->findChild<QProgressDialog *>())
            label = p->labelText();
    });
    watch.start();
    m_dialogs->modalHandlers.enqueue(previewDefaultTemplate(true));
    m_dialogs->fileNames.enqueue(pdf);
    byText(w->Tb->actions(), QStringLiteral("打印报表"))->trigger();
    watch.stop();
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    // Printing straight from the parts shows progress labelled "已打印 ".
    QVERIFY2(label.startsWith(QStringLiteral("已打印 ")), qPrintable(label));
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(w->DbGrd1->rowCount(), shown);
    if (!havePdfToText())
        QSKIP("pdftotext is not installed: the PDF was written but not read back");
    // every line once: the note numbers printed, counted, are those of the statement's lines
    const QString text = pdfText(pdf);
    QMap<QString, int> printed, expected;
    // Matches note numbers from the grown notes ("G-…") and from the sample ("No-…", including
    // "No-Z0") only between whitespace. Each one is counted and compared with one count per
    // statement line.
    static const QRegularExpression number(QStringLiteral("(?:^|\\s)((?:G|No)-[0-9Z]+)(?=\\s)"));
    for (auto m = number.globalMatch(text); m.hasNext();)
        ++printed[m.next().captured(1)];
    Currency sum;
    for (int r = 0; r < whole.rowCount(); ++r) {
        ++expected[whole.value(r, QStringLiteral("djbh")).toString()];
        QVERIFY(sum.add(curOf(whole.value(r, QStringLiteral("je")))));
    }
    QCOMPARE(printed, expected);
    QVERIFY2(text.contains(thousands(sum)), qPrintable(thousands(sum)));
    // pdftotext separates pages with form feeds, so their count is the page count, and the footer
    // must show that number as both the page and the total.
    const int pages = int(text.count(u'\f'));
    QVERIFY2(text.contains(QStringLiteral("第%1页/共%1页").arg(pages)), qPrintable(QString::number(pages)));
}

void tst_DuiZangDaoChu::rowLimit_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<bool>("fits");
    QTest::newRow("none") << qint64(0) << true;
    // 1048576 is the sheet's row limit. With the title row taking one of those rows, 1048575 data
    // rows fit and one more does not.
    QTest::newRow("the last row of the sheet") << qint64(1048575) << true;
    QTest::newRow("one more") << qint64(1048576) << false;
    QTest::newRow("five million") << qint64(5000000) << false;
}

void tst_DuiZangDaoChu::rowLimit()
{
    QFETCH(qint64, rows);
    QFETCH(bool, fits);
    // An empty text means the rows fit. A refusal must name both the row count and the limit.
    const QString refusal = TonJi::ExcelChaoXian(rows);
    QCOMPARE(refusal.isEmpty(), fits);
    if (!fits)
        QVERIFY2(refusal.contains(QString::number(rows)) && refusal.contains(QStringLiteral("1048576")),
                 qPrintable(refusal));
}

QTEST_MAIN(tst_DuiZangDaoChu)
#include "tst_DuiZangDaoChu.moc"

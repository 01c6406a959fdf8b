// The preview widget and printing.
#include "ReportFixtures.h"
#include "ReportPreview.h"
#include "ReportPrint.h"
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace report;

namespace {

PreparedReport deliveryNote(int lines)
{
    ReportEngine e;
    if (!e.loadFromFile(fixture(QStringLiteral("delivery_note.fr3"))))
        return {};
    DeliveryNoteData data(lines, 10);
    data.addTo(e);
    return e.prepare();
}

int darkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

}  // namespace

class tst_ReportPreview : public QObject {
    Q_OBJECT
private slots:
    void zoomIsClampedAndSizesThePage_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("expected");
        QTest::newRow("10%") << 0.1 << 0.1;
        QTest::newRow("150%") << 1.5 << 1.5;
        QTest::newRow("500%") << 5.0 << 5.0;
        QTest::newRow("below") << 0.01 << 0.1;
        QTest::newRow("above") << 9.0 << 5.0;
    }

    void zoomIsClampedAndSizesThePage()
    {
        QFETCH(double, asked);
        QFETCH(double, expected);
        ReportPreview preview;
        preview.setReport(deliveryNote(3));
        preview.setZoom(asked);
        QCOMPARE(preview.zoom(), expected);
        const QSizeF page = preview.report().pages[0].size * expected;
        QVERIFY(qAbs(preview.widget()->width() - page.width()) <= 1);
        QVERIFY(qAbs(preview.widget()->height() - page.height()) <= 1);
    }

    void navigatesPagesAndDrawsThem()
    {
        ReportPreview preview;
        QCOMPARE(preview.currentPage(), -1);
        preview.nextPage();  // nothing to show: no crash, still empty
        QCOMPARE(preview.currentPage(), -1);
        preview.setReport(deliveryNote(40));
        const int pages = preview.pageCount();
        QVERIFY(pages > 1);
        QSignalSpy spy(&preview, &ReportPreview::pageChanged);
        preview.nextPage();
        QCOMPARE(preview.currentPage(), 1);
        preview.lastPage();
        preview.nextPage();
        QCOMPARE(preview.currentPage(), pages - 1);
        preview.firstPage();
        preview.previousPage();
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(spy.count(), 3);
        preview.resize(900, 700);
        preview.show();
        QVERIFY(darkPixels(preview.widget()->grab().toImage()) > 1000);
    }

    void cancelledPrintDialogPrintsNothing()
    {
        ScriptedDialogs dlg;
        bool sawPrintDialog = false;
        dlg.modalHandlers.enqueue([&](QDialog *d) {
            sawPrintDialog = qobject_cast<QPrintDialog *>(d) != nullptr;
            return int(QDialog::Rejected);
        });
        QTemporaryDir dir;
        PrintOptions o;
        o.showDialog = true;
        o.outputFile = dir.filePath("out.pdf");
        QVERIFY(!printReport(deliveryNote(3), o));
        QVERIFY(sawPrintDialog);
        QVERIFY(!QFileInfo::exists(o.outputFile));
    }

    void acceptedPrintWritesEveryPage()
    {
        ScriptedDialogs dlg;
        dlg.modalHandlers.enqueue([](QDialog *) { return int(QDialog::Accepted); });
        QTemporaryDir dir;
        PrintOptions o;
        o.showDialog = true;
        o.outputFile = dir.filePath("out.pdf");
        const PreparedReport r = deliveryNote(40);
        QString error;
        QVERIFY2(printReport(r, o, nullptr, &error), qPrintable(error));
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        QProcess p;
        p.start("pdfinfo", {o.outputFile});
        QVERIFY(p.waitForFinished());
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(r.pages.size()))), qPrintable(info));
        // Without the dialog nothing is asked.
        o.showDialog = false;
        o.outputFile = dir.filePath("direct.pdf");
        QVERIFY(printReport(r, o));
        QVERIFY(QFileInfo(o.outputFile).size() > 1000);
        QCOMPARE(dlg.unscripted, 0);
        // A PDF file from printing copies out as drawn, 页 included.
        p.start("pdftotext", {"-f", "1", "-l", "1", o.outputFile, "-"});
        QVERIFY(p.waitForFinished());
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("第1页/共%1页").arg(r.pages.size())), qPrintable(text));
    }

    void unknownPrinterIsReported()
    {
        PrintOptions o;
        o.printerName = QStringLiteral("没有这台打印机");
        QString error;
        QVERIFY(!printReport(deliveryNote(3), o, nullptr, &error));
        QVERIFY2(error.contains(o.printerName), qPrintable(error));
    }
};

QTEST_MAIN(tst_ReportPreview)
#include "tst_ReportPreview.moc"

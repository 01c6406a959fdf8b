// The preview widget and printing.
#include "ReportFixtures.h"
#include "ReportPreview.h"
#include "ReportPrint.h"
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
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

    void printDialogGivesItsSettings()
    {
        ScriptedDialogs dlg;
        bool sawPrintDialog = false;
        dlg.modalHandlers.enqueue([&](QDialog *d) {
            sawPrintDialog = qobject_cast<QPrintDialog *>(d) != nullptr;
            return int(QDialog::Rejected);
        });
        PrintSettings s;
        s.copies = 3;
        QVERIFY(!askPrintSettings(s, 4));
        QVERIFY(sawPrintDialog);
        QCOMPARE(s.copies, 3);   // cancelled: untouched

        // accepted: what the dialog's printer holds comes back
        dlg.modalHandlers.enqueue([](QDialog *d) {
            QPrinter *p = static_cast<QPrintDialog *>(d)->printer();
            p->setPrintRange(QPrinter::PageRange);
            p->setFromTo(2, 3);
            p->setCollateCopies(false);
            return int(QDialog::Accepted);
        });
        QVERIFY(askPrintSettings(s, 4));
        QCOMPARE(s.copies, 3);
        QCOMPARE(s.fromPage, 2);
        QCOMPARE(s.toPage, 3);
        QVERIFY(!s.collate);
        QCOMPARE(dlg.unscripted, 0);
    }

    void pageRangesAreClamped_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("all") << 0 << 0 << QStringLiteral("第1页/共4页") << 4;
        QTest::newRow("middle") << 2 << 3 << QStringLiteral("第2页/共4页") << 2;
        QTest::newRow("open end") << 3 << 0 << QStringLiteral("第3页/共4页") << 2;
        QTest::newRow("beyond the end") << 3 << 99 << QStringLiteral("第3页/共4页") << 2;
        QTest::newRow("after the last") << 9 << 0 << QStringLiteral("第4页/共4页") << 1;
    }

    void pageRangesAreClamped()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, first);
        QFETCH(int, count);
        const PreparedReport r = deliveryNote(70);
        QCOMPARE(r.pages.size(), 4);
        const PreparedReport part = pagesToPrint(r, from, to);
        QCOMPARE(int(part.pages.size()), count);
        QVERIFY(part.texts(0).contains(first));
        QVERIFY(pagesToPrint(PreparedReport(), 0, 0).pages.isEmpty());
    }
};

QTEST_MAIN(tst_ReportPreview)
#include "tst_ReportPreview.moc"

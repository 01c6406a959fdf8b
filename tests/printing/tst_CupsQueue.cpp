// What a CUPS job asks for: the media keyword of a template's paper, and the
// refusals that need no print system (a queue that does not exist).
#include "CupsQueue.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_CupsQueue : public QObject {
    Q_OBJECT
private slots:
    void mediaOfThePaper_data()
    {
        QTest::addColumn<QSizeF>("mm");
        QTest::addColumn<QString>("media");
        QTest::newRow("A4") << QSizeF(210, 297) << QStringLiteral("A4");
        QTest::newRow("A4 landscape") << QSizeF(297, 210) << QStringLiteral("A4");
        QTest::newRow("A4 within a millimetre") << QSizeF(210.4, 296.6) << QStringLiteral("A4");
        QTest::newRow("A5 landscape") << QSizeF(210, 148) << QStringLiteral("A5");
        QTest::newRow("letter") << QSizeF(215.9, 279.4) << QStringLiteral("Letter");
        QTest::newRow("delivery note") << QSizeF(241, 140) << QStringLiteral("Custom.241x140mm");
        QTest::newRow("near A4, not it") << QSizeF(212, 297) << QStringLiteral("Custom.212x297mm");
    }

    void mediaOfThePaper()
    {
        QFETCH(QSizeF, mm);
        QFETCH(QString, media);
        QCOMPARE(cups::mediaFor(mm), media);
    }

    void missingQueueRefuses()
    {
        const QString name = QStringLiteral("shdgl-no-such-queue");
        const cups::QueueState s = cups::queueState(name);
        QVERIFY(!s.exists);
        QVERIFY(!s.accepting);
        QTemporaryDir dir;
        QFile pdf(dir.filePath(QStringLiteral("a.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n%%EOF\n");
        pdf.close();
        QString error;
        cups::JobOptions o;
        o.title = QStringLiteral("测试");
        QCOMPARE(cups::submitPdf(name, pdf.fileName(), o, &error), 0);
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(tst_CupsQueue)
#include "tst_CupsQueue.moc"

// The template fuzzer's kept findings, replayed in the ordinary suite: every
// input in tests/fuzz/regression/report/ holds what the fuzz target checks.
#include "../fuzz/report_fuzz_check.h"

#include <QDir>
#include <QtTest>

class tst_ReportFuzzInputs : public QObject {
    Q_OBJECT
private slots:
    void keptInputsHoldUp_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QString::fromLocal8Bit(qgetenv("SHDGL_SOURCE_DIR")) + QStringLiteral("/tests/fuzz/regression/report"));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }

    void keptInputsHoldUp()
    {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString failure = checkTemplateInput(f.readAll());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_MAIN(tst_ReportFuzzInputs)
#include "tst_ReportFuzzInputs.moc"

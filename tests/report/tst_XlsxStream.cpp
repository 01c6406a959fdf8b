// The streamed workbook writer: what it writes is read back by LibreOffice (texts
// with markup characters, spaces and controls, numbers with their decimals, empty
// cells keeping their place), a writer given up or failing leaves the old file as it
// was and no temporary file, the sheet's row limit, and the file's permissions.
#include "LibreOfficeConvert.h"
#include "XlsxStream.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using report::XlsxColumn;
using report::XlsxStream;

namespace {

// The sheet as LibreOffice reads it, one list of fields per row (";"-separated, UTF-8).
QList<QStringList> readBack(const QTemporaryDir &dir, const QString &xlsx, QString *why)
{
    const QString path = convertWithLibreOffice(xlsx, QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"),
                                                dir.filePath(QStringLiteral("csv")), why);
    QFile csv(path);
    if (path.isEmpty() || !csv.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u';');
    return rows;
}

QStringList files(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

}   // namespace

class tst_XlsxStream : public QObject {
    Q_OBJECT
private slots:
    void readBackByLibreOffice();
    void givenUpLeavesTheOldFile();
    void rowLimit();
    void unwritableFolder();
};

void tst_XlsxStream::readBackByLibreOffice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("表.xlsx"));
    XlsxStream x;
    QString error;
    QVERIFY2(
        x.open(path,
               {{QStringLiteral("名称"), 20, -1}, {QStringLiteral("金额"), 12, 2}, {QStringLiteral("数量"), 8, -1}},
               &error),
        qPrintable(error));
    x.beginRow();
    x.addText(QStringLiteral("A&B <c> \"d\""));
    x.addNumber(1234.5);
    x.addNumber(-0.25);
    QVERIFY(x.endRow(&error));
    x.beginRow();
    x.addText(QStringLiteral(" 前后空格 "));
    x.addEmpty();   // the place stays empty, the next cell stays in its column
    x.addNumber(3);
    QVERIFY(x.endRow(&error));
    x.beginRow();
    x.addText(QStringLiteral("控制\x01字符"));
    x.addNumber(9007199254.7401);
    QVERIFY(x.endRow(&error));
    x.beginRow();   // empty places first: the first cell is not in the first column
    x.addEmpty();
    x.addEmpty();
    x.addNumber(7);
    QVERIFY(x.endRow(&error));
    QCOMPARE(x.rows(), 5);
    QVERIFY2(x.finish(&error), qPrintable(error));
    QCOMPARE(files(dir.path()), QStringList{QStringLiteral("表.xlsx")});
    QCOMPARE(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QString why;
    const QList<QStringList> rows = readBack(dir, path, &why);
    if (rows.isEmpty())
        QSKIP(qPrintable(why));
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0], (QStringList{QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("数量")}));
    // the amount column shows two decimals, the others as they are
    QCOMPARE(
        rows[1],
        (QStringList{QStringLiteral("\"A&B <c> \"\"d\"\"\""), QStringLiteral("1234.50"), QStringLiteral("-0.25")}));
    QCOMPARE(rows[2], (QStringList{QStringLiteral(" 前后空格 "), QString(), QStringLiteral("3")}));
    QCOMPARE(rows[3], (QStringList{QStringLiteral("控制字符"), QStringLiteral("9007199254.74"), QString()}));
    QCOMPARE(rows[4], (QStringList{QString(), QString(), QStringLiteral("7")}));
}

void tst_XlsxStream::givenUpLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    old.close();
    for (int way = 0; way < 2; ++way) {
        {
            XlsxStream x;
            QString error;
            QVERIFY(x.open(path, {{QStringLiteral("n")}}, &error));
            for (int i = 0; i < 100000; ++i) {   // past the first deflated chunks
                x.beginRow();
                x.addNumber(i);
                QVERIFY(x.endRow(&error));
            }
            // the rows so far are in a temporary file (unnamed where the system allows),
            // never in the target
            QVERIFY(x.rows() > 1);
            QCOMPARE(QFileInfo(path).size(), qint64(12));
            if (way == 0)
                x.discard();
        }   // way 1: destroyed unfinished
        QCOMPARE(files(dir.path()), QStringList{QStringLiteral("old.xlsx")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old file"));
        old.close();
    }
}

void tst_XlsxStream::rowLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.xlsx"));
    XlsxStream x;
    QString error;
    QVERIFY(x.open(path, {{QStringLiteral("n")}}, &error));
    for (qint64 r = 1; r < XlsxStream::MaxRows; ++r) {
        x.beginRow();
        x.addEmpty();
        if (!x.endRow(&error))
            QFAIL(qPrintable(QStringLiteral("row %1: %2").arg(r).arg(error)));
    }
    QCOMPARE(x.rows(), XlsxStream::MaxRows);
    x.beginRow();
    x.addEmpty();
    QVERIFY(!x.endRow(&error));
    QVERIFY2(error.contains(QStringLiteral("1048576")), qPrintable(error));
    QVERIFY(!x.finish(&error));
    QVERIFY(files(dir.path()).isEmpty());
}

void tst_XlsxStream::unwritableFolder()
{
    XlsxStream x;
    QString error;
    QVERIFY(!x.open(QStringLiteral("/nonexistent-folder/x.xlsx"), {{QStringLiteral("n")}}, &error));
    QVERIFY2(error.contains(QStringLiteral("/nonexistent-folder/x.xlsx")), qPrintable(error));
    x.beginRow();   // a writer that did not open takes rows without harm and refuses them
    QVERIFY(!x.endRow(&error));
    QVERIFY(!x.finish(&error));
}

QTEST_MAIN(tst_XlsxStream)
#include "tst_XlsxStream.moc"

/*
 * Checks MD5 digests as lowercase hex against values computed outside the program. StrToMd5 hashes
 * the text after converting it to GBK, and a character GBK lacks becomes '?'. FileToMd5 hashes a
 * file's bytes, and a missing path or a folder gives an empty string.
 */
#include "Md5Routines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_Md5Routines : public QObject {
    Q_OBJECT
private slots:
    void strToMd5_data();
    void strToMd5();
    void fileToMd5();
};

// Expected digests computed outside the program, e.g. printf '中文' | iconv -t GBK | md5sum.
void tst_Md5Routines::strToMd5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("digits") << "123456" << "e10adc3949ba59abbe56e057f20f883e";
    QTest::newRow("chinese in GBK") << "中文" << "bcce109775e8e1972e9f5fcda3e12895";
    QTest::newRow("chinese in GBK 2") << "管理员" << "8178134ede762c42e41a7b1695082e28";
    QTest::newRow("not in GBK becomes ?") << "a\U0001F600" << "771d1f0f5e79495265522d3392ffbadb";
}

void tst_Md5Routines::strToMd5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(StrToMd5(text), digest);
}

void tst_Md5Routines::fileToMd5()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.fr3"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    QCOMPARE(FileToMd5(path), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // A missing file and a folder both give an empty QString rather than a digest.
    QCOMPARE(FileToMd5(dir.filePath(QStringLiteral("missing"))), QString());
    QCOMPARE(FileToMd5(dir.path()), QString());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    // A file truncated to zero bytes gives the same digest as the empty string, so an empty file
    // is hashed rather than treated as missing.
    QCOMPARE(FileToMd5(path), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

QTEST_GUILESS_MAIN(tst_Md5Routines)
#include "tst_Md5Routines.moc"

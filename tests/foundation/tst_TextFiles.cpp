#include "TextFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_TextFiles : public QObject {
    Q_OBJECT
private slots:
    void readDecodes_data();
    void readDecodes();
    void readMissingFile();
    void splitLines_data();
    void splitLines();
    void writeUsesCrLfAndUtf8();
    void failedWriteKeepsOldFile();
    void toGbkBytes_data();
    void toGbkBytes();

private:
    QString writeBytes(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.txt").arg(m_count++));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return path;
    }
    QTemporaryDir m_dir;
    int m_count = 0;
};

void tst_TextFiles::readDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87=1\r\n") << QStringLiteral("中文=1\r\n");
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD") << QStringLiteral("中");
    QTest::newRow("gbk") << QByteArray("[\xD6\xD0\xCE\xC4]\r\n") << QStringLiteral("[中文]\r\n");
    // A character outside GBK: U+1F600 is the four-byte sequence 94 39 FC 36 in GB18030.
    QTest::newRow("gb18030 four bytes") << QByteArray("a\x94\x39\xFC\x36") << QStringLiteral("a\U0001F600");
    QTest::newRow("neither: replacement characters") << QByteArray("ok\xFF") << QStringLiteral("ok\uFFFD");
    QTest::newRow("cut off gbk at end") << QByteArray("\xD6\xD0\xCE") << QStringLiteral("中\uFFFD");
    QTest::newRow("empty") << QByteArray() << QString();
}

void tst_TextFiles::readDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    bool exists = false;
    QCOMPARE(readTextFile(writeBytes(bytes), &exists), text);
    QVERIFY(exists);
}

void tst_TextFiles::readMissingFile()
{
    bool exists = true;
    QCOMPARE(readTextFile(m_dir.filePath(QStringLiteral("nothing.txt")), &exists), QString());
    QVERIFY(!exists);
    // A folder is there but is no text file.
    QCOMPARE(readTextFile(m_dir.path(), &exists), QString());
}

void tst_TextFiles::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no break") << "a" << QStringList{"a"};
    QTest::newRow("final break adds nothing") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("mixed breaks") << "a\nb\rc\r\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("blank lines kept") << "a\r\n\r\nb\r\n\r\n" << QStringList{"a", "", "b", ""};
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
}

void tst_TextFiles::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(splitTextLines(text), lines);
}

void tst_TextFiles::writeUsesCrLfAndUtf8()
{
    const QString path = m_dir.filePath(QStringLiteral("w.txt"));
    QVERIFY(writeTextFile(path, {QStringLiteral("[段]"), QStringLiteral("k=值"), QString()}));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[\xE6\xAE\xB5]\r\nk=\xE5\x80\xBC\r\n\r\n"));
    QVERIFY(writeTextFile(path, {}));
    QCOMPARE(QFileInfo(path).size(), qint64(0));
}

void tst_TextFiles::failedWriteKeepsOldFile()
{
    QVERIFY(!writeTextFile(m_dir.filePath(QStringLiteral("missing/folder/x.txt")), {QStringLiteral("a")}));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!writeTextFile(m_dir.path(), {QStringLiteral("a")}));  // a folder is no file

    // A folder in which nothing can be created: the old file stays as it was.
    const QString sub = m_dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/old.txt");
    QVERIFY(writeTextFile(path, {QStringLiteral("old")}));
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(sub).isWritable())
        QSKIP("running with rights that ignore folder permissions");
    QVERIFY(!writeTextFile(path, {QStringLiteral("new")}));
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(readTextFile(path), QStringLiteral("old\r\n"));
}

void tst_TextFiles::toGbkBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "abc" << QByteArray("abc");
    QTest::newRow("chinese") << "中文" << QByteArray("\xD6\xD0\xCE\xC4");
    QTest::newRow("not in gbk") << "a\U0001F600b" << QByteArray("a?b");
    QTest::newRow("two unencodable in a row") << "\u0E01\u0E02中" << QByteArray("??\xD6\xD0");
    QTest::newRow("empty") << "" << QByteArray();
}

void tst_TextFiles::toGbkBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toGbk(text), bytes);
}

QTEST_GUILESS_MAIN(tst_TextFiles)
#include "tst_TextFiles.moc"

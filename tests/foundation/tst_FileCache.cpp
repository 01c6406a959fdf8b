// The parsed-file cache: a file is parsed again whenever it may have changed, by
// this program or by another writer, and only then.
#include "FileCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

using TextCache = ParsedFileCache<QString>;

std::shared_ptr<const QString> asText(const QByteArray &bytes, bool exists)
{
    return std::make_shared<const QString>(exists ? QString::fromUtf8(bytes) : QStringLiteral("<missing>"));
}

// Rewrites the file in place (same inode), as an editor or another program may.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class tst_FileCache : public QObject {
    Q_OBJECT
private slots:
    void unchangedFileIsParsedOnce();
    void sameSizeRewritesAreSeenAtOnce();
    void settledFileStillSeesChanges();
    void replacedAndRemovedFiles();
    void leastRecentlyUsedFileLeaves();
};

void tst_FileCache::unchangedFileIsParsedOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    overwrite(path, "k=1");
    TextCache cache(asText);
    const auto first = cache.get(path);
    QCOMPARE(*first, QStringLiteral("k=1"));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(cache.get(path).get(), first.get());
    QCOMPARE(cache.parses(), 1);
}

// Writes that follow each other within one time-stamp tick leave size and times as
// they were; the cache must still never serve the old content.
void tst_FileCache::sameSizeRewritesAreSeenAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    TextCache cache(asText);
    for (int i = 0; i < 200; ++i) {
        const QByteArray text = "k=" + QByteArray::number(i % 10);
        overwrite(path, text);
        QCOMPARE(*cache.get(path), QString::fromLatin1(text));
    }
}

void tst_FileCache::settledFileStillSeesChanges()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    overwrite(path, "k=1");
    TextCache cache(asText, 8, 50'000'000);   // a racy window of 50 ms
    QCOMPARE(*cache.get(path), QStringLiteral("k=1"));
    QThread::msleep(120);
    QCOMPARE(*cache.get(path), QStringLiteral("k=1"));   // verified after the window: settled
    const int parses = cache.parses();
    QCOMPARE(*cache.get(path), QStringLiteral("k=1"));
    QCOMPARE(cache.parses(), parses);
    overwrite(path, "k=2");
    QCOMPARE(*cache.get(path), QStringLiteral("k=2"));
}

void tst_FileCache::replacedAndRemovedFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    const QString other = dir.filePath("b.ini");
    overwrite(path, "k=1");
    overwrite(other, "k=9");
    TextCache cache(asText);
    QCOMPARE(*cache.get(path), QStringLiteral("k=1"));
    QVERIFY(QFile::remove(path));
    QCOMPARE(*cache.get(path), QStringLiteral("<missing>"));
    QVERIFY(QFile::rename(other, path));   // how this program writes: a whole file renamed over
    QCOMPARE(*cache.get(path), QStringLiteral("k=9"));
    QCOMPARE(*cache.get(dir.path()), QString());   // a folder reads as an empty file
}

void tst_FileCache::leastRecentlyUsedFileLeaves()
{
    QTemporaryDir dir;
    TextCache cache(asText, 2);
    const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
    overwrite(a, "a");
    overwrite(b, "b");
    overwrite(c, "c");
    cache.get(a);
    cache.get(b);
    cache.get(a);
    cache.get(c);   // b is the least recently used
    QCOMPARE(cache.parses(), 3);
    cache.get(a);
    QCOMPARE(cache.parses(), 3);
    cache.get(b);
    QCOMPARE(cache.parses(), 4);
}

QTEST_GUILESS_MAIN(tst_FileCache)
#include "tst_FileCache.moc"

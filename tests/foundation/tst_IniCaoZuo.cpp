/*
 * Checks the settings-file reader and writer against a fixture that init() writes afresh before
 * every test, so each starts from the same bytes. Reads ignore case in section and key, take the
 * first match and fall back to the caller's default. Writes change only the lines they must and
 * leave every other byte alone, and IniDocument answers like the single calls from one parse.
 * Further tests cover GBK and malformed input, missing files and folders, and that a parsed copy
 * is never served after the file changes.
 */
#include "IniCaoZuo.h"
#include "TextFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A settings file as a user or an older installation may have left it.
static const char kFixture[] =
    "; comment line\r\n"
    "orphan=before any section\r\n"
    "[Sys]\r\n"
    "  QiYonShiShiTiShi = 2  \r\n"
    "ShiShiTiShiHangSu=15\r\n"
    "shishitishihangsu=99\r\n"
    "Neg=-7\r\n"
    "Plus=+12\r\n"
    "Hex=0x1F\r\n"
    "HexAll=0xFFFFFFFF\r\n"
    "HexLong=0x100000000\r\n"
    "Big=2147483648\r\n"
    "Zero=0\r\n"
    "Word=abc\r\n"
    "Mixed=12abc\r\n"
    "Empty=\r\n"
    "DQuoted=\"  spaced  \"\r\n"
    "SQuoted='x'\r\n"
    "Unmatched=\"x'\r\n"
    "OneQuote=\"\r\n"
    "Eq=a=b\r\n"
    "=emptykey\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "K=other\r\n"
    "[sys]\r\n"
    "Late=from the second [sys]\r\n";

class tst_IniCaoZuo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void readStr_data();
    void readStr();
    void readInt_data();
    void readInt();
    void readBool_data();
    void readBool();
    void missingFileGivesDefaults();
    void gbkFileReads();
    void malformedFileGivesDefaults();
    void writeReplacesInPlace();
    void writeAppendsKeyAndSection();
    void writeIntoMissingFolderDoesNothing();
    void writeFlattensLineBreaks();
    void writeRoundTrip();
    void everyChangeIsReadBack();
    void repeatedReadsOfLargeFile();
    void readStrArr_data();
    void readStrArr();
    void sectionsAndPairs();

private:
    // Every test shares one temporary folder for the object's lifetime; fixture() is the file that
    // init() rewrites.
    QString fixture() const { return m_dir.filePath(QStringLiteral("Set.Ini")); }
    QByteArray fileBytes() const
    {
        QFile f(fixture());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

void tst_IniCaoZuo::init()
{
    QFile f(fixture());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kFixture);
}

void tst_IniCaoZuo::readStr_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Blanks around key and value are trimmed, and neither key nor section name depends on case.
    QTest::newRow("blanks around key and value") << "sys" << "qiyonshishitishi" << "2";
    QTest::newRow("first occurrence wins") << "SYS" << "ShiShiTiShiHangSu" << "15";
    // The file holds [Sys] and later [sys]; only the first of two same-named sections is searched,
    // so Late is not found.
    QTest::newRow("first section only") << "sys" << "Late" << "<def>";
    QTest::newRow("section name trimmed") << "other" << "k" << "other";
    QTest::newRow("double quotes removed, inside kept") << "sys" << "DQuoted" << "  spaced  ";
    QTest::newRow("single quotes removed") << "sys" << "SQuoted" << "x";
    // Quotes are removed only as a matching pair at both ends; a mismatched pair or a single quote
    // character stays in the value.
    QTest::newRow("unmatched quotes kept") << "sys" << "Unmatched" << "\"x'";
    QTest::newRow("lone quote kept") << "sys" << "OneQuote" << "\"";
    // Only the first '=' splits key from value.
    QTest::newRow("value holds '='") << "sys" << "Eq" << "a=b";
    QTest::newRow("empty value is a value") << "sys" << "Empty" << "";
    // An empty key is a key: it matches the line "=emptykey".
    QTest::newRow("empty key") << "sys" << "" << "emptykey";
    QTest::newRow("missing key") << "sys" << "Nope" << "<def>";
    QTest::newRow("missing section") << "Nope" << "K" << "<def>";
    // Lines before the first section header belong to no section, not even to one with an empty
    // name.
    QTest::newRow("key outside sections") << "" << "orphan" << "<def>";
    QTest::newRow("comment is no key") << "sys" << "; comment line" << "<def>";
}

void tst_IniCaoZuo::readStr()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(IniReadStr(key, section, fixture(), QStringLiteral("<def>")), expected);
}

void tst_IniCaoZuo::readInt_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "ShiShiTiShiHangSu" << 15;
    QTest::newRow("negative") << "Neg" << -7;
    QTest::newRow("plus sign") << "Plus" << 12;
    QTest::newRow("hex") << "Hex" << 31;
    // A hex value is taken as an unsigned 32-bit pattern, so 0xFFFFFFFF reads as -1, while
    // 0x100000000 needs 33 bits and gives the default. Decimal values must fit int, and 2147483648
    // is one past its top.
    QTest::newRow("hex as 32-bit pattern") << "HexAll" << -1;
    QTest::newRow("hex too long: default") << "HexLong" << 42;
    QTest::newRow("out of range: default") << "Big" << 42;
    QTest::newRow("zero") << "Zero" << 0;
    QTest::newRow("word: default") << "Word" << 42;
    // The whole value must be a number: 12abc, an empty value and the unquoted x from SQuoted all
    // give the default.
    QTest::newRow("digits then letters: default") << "Mixed" << 42;
    QTest::newRow("empty: default") << "Empty" << 42;
    QTest::newRow("quoted number") << "SQuoted" << 42;
    QTest::newRow("missing: default") << "Nope" << 42;
}

void tst_IniCaoZuo::readInt()
{
    QFETCH(QString, key);
    QFETCH(int, expected);
    QCOMPARE(IniReadInt(key, QStringLiteral("sys"), fixture(), 42), expected);
}

void tst_IniCaoZuo::readBool_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    // Any nonzero number counts as true, negative ones too; a value that is no number falls back
    // to the default in either direction.
    QTest::newRow("\"2\" is yes") << "QiYonShiShiTiShi" << false << true;
    QTest::newRow("negative is yes") << "Neg" << false << true;
    QTest::newRow("0 is no") << "Zero" << true << false;
    QTest::newRow("word: default yes") << "Word" << true << true;
    QTest::newRow("word: default no") << "Word" << false << false;
    QTest::newRow("missing: default yes") << "Nope" << true << true;
}

void tst_IniCaoZuo::readBool()
{
    QFETCH(QString, key);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    QCOMPARE(IniReadBool(key, QStringLiteral("sys"), fixture(), def), expected);
}

void tst_IniCaoZuo::missingFileGivesDefaults()
{
    const QString none = m_dir.filePath(QStringLiteral("none.ini"));
    // A missing file gives every default, and the section readers give empty results.
    QCOMPARE(IniReadStr(QStringLiteral("k"), QStringLiteral("s"), none, QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(IniReadInt(QStringLiteral("k"), QStringLiteral("s"), none, 8), 8);
    QCOMPARE(IniReadBool(QStringLiteral("k"), QStringLiteral("s"), none, true), true);
    QVERIFY(IniReadSections(none).isEmpty());
    QVERIFY(IniReadSection(QStringLiteral("s"), none).isEmpty());
}

void tst_IniCaoZuo::gbkFileReads()
{
    // "[打印]\r\n打印机=默认\r\n" in GBK, as an older installation wrote it.
    const QString path = m_dir.filePath(QStringLiteral("gbk.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // QFile writes these bytes unchanged, so the file holds exactly this byte sequence.
    f.write("[\xB4\xF2\xD3\xA1]\r\n\xB4\xF2\xD3\xA1\xBB\xFA=\xC4\xAC\xC8\xCF\r\n");
    f.close();
    QCOMPARE(IniReadStr(QStringLiteral("打印机"), QStringLiteral("打印"), path, {}), QStringLiteral("默认"));

    // Writing converts the file to UTF-8 and keeps what was there.
    IniWriteStr(QStringLiteral("新"), QStringLiteral("打印"), QStringLiteral("值"), path);
    // readTextFile shows the whole file rewritten as UTF-8 with CRLF endings, and the new key
    // placed after the old one.
    QCOMPARE(readTextFile(path), QStringLiteral("[打印]\r\n打印机=默认\r\n新=值\r\n"));
}

void tst_IniCaoZuo::malformedFileGivesDefaults()
{
    const QString path = m_dir.filePath(QStringLiteral("bad.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[\0\xFF\xFE]]\r[\r\n=\n[s\nk\x81=\x81\n]\n[]\n=\n\xFF\xFF\xFF", 36));
    f.close();
    QCOMPARE(IniReadStr(QStringLiteral("k"), QStringLiteral("s"), path, QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(IniReadInt(QStringLiteral("k"), QStringLiteral("s"), path, 3), 3);
    // "[s" has no closing bracket and opens no section; "[]" is a section with an empty name.
    const QStringList sections = IniReadSections(path);
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections.last(), QString());
    // Writing into it still works and keeps the key readable.
    IniWriteInt(QStringLiteral("k"), QStringLiteral("s"), 5, path);
    QCOMPARE(IniReadInt(QStringLiteral("k"), QStringLiteral("s"), path, 3), 5);
}

void tst_IniCaoZuo::writeReplacesInPlace()
{
    const QByteArray before = fileBytes();
    // Key and section are given in upper case. The existing line keeps its spelling and only its
    // value changes, and the byte comparison proves nothing else moved, including the duplicate
    // lowercase key.
    IniWriteStr(QStringLiteral("SHISHITISHIHANGSU"), QStringLiteral("SYS"), QStringLiteral("20"), fixture());
    QByteArray expected = before;
    expected.replace("ShiShiTiShiHangSu=15\r\n", "ShiShiTiShiHangSu=20\r\n");
    QCOMPARE(fileBytes(), expected);
    QCOMPARE(IniReadInt(QStringLiteral("shishitishihangsu"), QStringLiteral("sys"), fixture(), 0), 20);
}

void tst_IniCaoZuo::writeAppendsKeyAndSection()
{
    const QByteArray before = fileBytes();
    // New key: after the last line of the first [Sys], before the blank line that ends it.
    IniWriteInt(QStringLiteral("New"), QStringLiteral("sys"), 5, fixture());
    QByteArray expected = before;
    expected.replace("=emptykey\r\n", "=emptykey\r\nNew=5\r\n");
    QCOMPARE(fileBytes(), expected);
    // Into the first [Sys], not the later [sys]; and into a middle section.
    IniWriteBool(QStringLiteral("Flag"), QStringLiteral("SYS"), false, fixture());
    IniWriteBool(QStringLiteral("Flag2"), QStringLiteral("other"), true, fixture());
    // false is written as 0 and true as 1, and each new key goes at the end of its own section.
    expected.replace("New=5\r\n", "New=5\r\nFlag=0\r\n");
    expected.replace("K=other\r\n", "K=other\r\nFlag2=1\r\n");
    QCOMPARE(fileBytes(), expected);
    // New section at the end.
    IniWriteStr(QStringLiteral("Cbb1Text"), QStringLiteral("ShdGlSname"), QStringLiteral("单据编号"), fixture());
    // The value is stored as UTF-8 bytes, and the new section follows the last line with no blank
    // line before it.
    expected += "[ShdGlSname]\r\nCbb1Text=\xE5\x8D\x95\xE6\x8D\xAE\xE7\xBC\x96\xE5\x8F\xB7\r\n";
    QCOMPARE(fileBytes(), expected);

    // A new file.
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.ini"));
    IniWriteInt(QStringLiteral("FormWidth"), QStringLiteral("ztxzSname"), 640, fresh);
    IniWriteInt(QStringLiteral("FormHeight"), QStringLiteral("ztxzSname"), 480, fresh);
    // The second write finds the section the first one created, so the header appears once.
    QCOMPARE(readTextFile(fresh), QStringLiteral("[ztxzSname]\r\nFormWidth=640\r\nFormHeight=480\r\n"));
}

void tst_IniCaoZuo::writeIntoMissingFolderDoesNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("no/such/Set.Ini"));
    IniWriteStr(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("v"), path);
    IniWriteInt(QStringLiteral("k"), QStringLiteral("s"), 1, path);
    // The write functions return nothing, so only the file system can show that no folder was
    // made.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("no"))));
    QCOMPARE(IniReadStr(QStringLiteral("k"), QStringLiteral("s"), path, QStringLiteral("d")), QStringLiteral("d"));
}

void tst_IniCaoZuo::writeFlattensLineBreaks()
{
    // Line breaks in a value could start a new section or key. Here each break becomes a single
    // space, a CRLF pair counting once, so the sections and the old value of QiYonShiShiTiShi stay
    // as they were.
    IniWriteStr(QStringLiteral("Cbb1Text"), QStringLiteral("Other"), QStringLiteral("a\r\n[sys]\nQiYonShiShiTiShi=0"),
                fixture());
    QCOMPARE(IniReadStr(QStringLiteral("Cbb1Text"), QStringLiteral("Other"), fixture(), {}),
             QStringLiteral("a [sys] QiYonShiShiTiShi=0"));
    QCOMPARE(IniReadSections(fixture()), (QStringList{"Sys", "Other"}));
    QVERIFY(IniReadBool(QStringLiteral("QiYonShiShiTiShi"), QStringLiteral("sys"), fixture(), false));
}

void tst_IniCaoZuo::writeRoundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("rt.ini"));
    IniWriteStr(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("含'引号'和=号"), path);
    // The lowest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit int
    // before it is negated.
    IniWriteInt(QStringLiteral("i"), QStringLiteral("a"), -2147483647 - 1, path);
    IniWriteBool(QStringLiteral("b"), QStringLiteral("a"), true, path);
    // An empty key round-trips; it is read back below through IniReadInt with a null key.
    IniWriteStr(QStringLiteral(""), QStringLiteral("LastSelectDanJia"), QStringLiteral("3"), path);
    QCOMPARE(IniReadStr(QStringLiteral("s"), QStringLiteral("a"), path, {}), QStringLiteral("含'引号'和=号"));
    QCOMPARE(IniReadInt(QStringLiteral("i"), QStringLiteral("a"), path, 0), -2147483647 - 1);
    QCOMPARE(IniReadBool(QStringLiteral("b"), QStringLiteral("a"), path, false), true);
    QCOMPARE(IniReadInt(QString(), QStringLiteral("LastSelectDanJia"), path, 1), 3);
    // An empty value written reads back as empty, not as the default.
    IniWriteStr(QStringLiteral("s"), QStringLiteral("a"), QString(), path);
    QCOMPARE(IniReadStr(QStringLiteral("s"), QStringLiteral("a"), path, QStringLiteral("d")), QString());
}

// Reads are served from a parsed copy while the file is unchanged; writes of this
// program and of anyone else in between must show at the next read.
void tst_IniCaoZuo::everyChangeIsReadBack()
{
    const QString path = fixture();
    const QString key = QStringLiteral("ShiShiTiShiHangSu");
    const QString section = QStringLiteral("sys");
    QCOMPARE(IniReadInt(key, section, path, 0), 15);
    for (int i = 0; i < 50; ++i) {
        IniWriteInt(key, section, 20 + i % 10, path);
        QCOMPARE(IniReadInt(key, section, path, 0), 20 + i % 10);
        // another program rewrites the file in place, keeping its size
        QByteArray bytes = fileBytes();
        // 7 is the length of "HangSu=", so at is the first digit and at + 1 the second digit of
        // the two-digit value. After writing 20 at i = 0, the file is edited to 25 at the same
        // size.
        const qsizetype at = bytes.indexOf("HangSu=") + 7;
        bytes[at + 1] = char('0' + (i + 5) % 10);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QCOMPARE(IniReadInt(key, section, path, 0), 20 + (i + 5) % 10);
    }
    QVERIFY(QFile::remove(path));
    // Once the file is removed it gives the default, so a cached copy must not outlive it.
    QCOMPARE(IniReadInt(key, section, path, -1), -1);
}

// A settings file that has grown large (a window's section written with hundreds of
// thousands of keys) is parsed once, not at every read.
void tst_IniCaoZuo::repeatedReadsOfLargeFile()
{
    const QString path = m_dir.filePath(QStringLiteral("large.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes = "[sys]\r\n";
        // The reads below ask for Key29000 up to Key290000, all within the 300 000 keys, with
        // values up to 2 030 000.
        for (int i = 0; i < 300'000; ++i)
            bytes += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\r\n";
        f.write(bytes);
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(IniReadInt(QStringLiteral("Key0"), QStringLiteral("sys"), path, -1), 0);
    const qint64 first = clock.nsecsElapsed();
    for (int i = 1; i <= 10; ++i) {
        clock.restart();
        QCOMPARE(IniReadInt(QStringLiteral("Key%1").arg(i * 29'000), QStringLiteral("sys"), path, -1), i * 29'000 * 7);
        const qint64 again = clock.nsecsElapsed();
        // Each later read must take under a quarter of the first, which included the parse, so a
        // read that parsed again would fail.
        QVERIFY2(again * 4 < first, qPrintable(QStringLiteral("first read %1 ms, read %2: %3 ms")
                                                  .arg(first / 1e6).arg(i).arg(again / 1e6)));
    }
}

void tst_IniCaoZuo::readStrArr_data()
{
    QTest::addColumn<QString>("stored");  // "<absent>": no such key
    QTest::addColumn<QStringList>("def");
    QTest::addColumn<QStringList>("expected");
    const QStringList def{"a", "b"};
    // IniReadStrArr gives the default when the key is absent or its trimmed value equals the
    // default joined with commas, so "x,y,z" keeps the two-item default. Otherwise it splits at
    // commas, keeping empty and untrimmed parts but adding none for a trailing comma.
    QTest::newRow("absent keeps default") << "<absent>" << def << def;
    QTest::newRow("equal to joined default") << "a,b" << def << def;
    QTest::newRow("equal after trimming") << "  a,b " << def << def;
    QTest::newRow("default item with comma survives") << "<absent>" << QStringList{"x,y", "z"}
                                                       << QStringList{"x,y", "z"};
    QTest::newRow("stored equals joined comma default") << "x,y,z" << QStringList{"x,y", "z"}
                                                        << QStringList{"x,y", "z"};
    QTest::newRow("different value is split") << "c,d,e" << def << QStringList{"c", "d", "e"};
    QTest::newRow("no comma: one item") << "c" << def << QStringList{"c"};
    QTest::newRow("empty value: no items") << "" << def << QStringList{};
    QTest::newRow("empty parts kept") << "c,,d" << def << QStringList{"c", "", "d"};
    QTest::newRow("leading comma") << ",c" << def << QStringList{"", "c"};
    QTest::newRow("trailing comma adds nothing") << "c,d," << def << QStringList{"c", "d"};
    QTest::newRow("parts not trimmed") << "c , d" << def << QStringList{"c ", " d"};
    QTest::newRow("empty default, absent") << "<absent>" << QStringList{} << QStringList{};
    QTest::newRow("empty default, empty value") << "" << QStringList{} << QStringList{};
}

void tst_IniCaoZuo::readStrArr()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, def);
    QFETCH(QStringList, expected);
    const QString path = m_dir.filePath(QStringLiteral("arr.ini"));
    QFile::remove(path);
    if (stored != QLatin1String("<absent>"))
        IniWriteStr(QStringLiteral("Cols"), QStringLiteral("ColSortConfig"), stored, path);
    // The output starts with leftover items to show it is replaced, not appended to.
    TStrArr_kv out{"left", "over"};
    IniReadStrArr(QStringLiteral("Cols"), QStringLiteral("ColSortConfig"), path, out, def);
    QCOMPARE(out, expected);
}

void tst_IniCaoZuo::sectionsAndPairs()
{
    QCOMPARE(IniReadSections(fixture()), (QStringList{"Sys", "Other"}));
    const auto pairs = IniReadSection(QStringLiteral("SYS"), fixture());
    // The first [Sys] holds 19 key lines. The repeated ShiShiTiShiHangSu keeps only its first,
    // leaving 18, so Neg is at index 2 and DQuoted at 12.
    QCOMPARE(pairs.size(), 18);
    QCOMPARE(pairs.at(0), (QPair<QString, QString>{"QiYonShiShiTiShi", "2"}));
    QCOMPARE(pairs.at(1), (QPair<QString, QString>{"ShiShiTiShiHangSu", "15"}));
    QCOMPARE(pairs.at(2).first, QStringLiteral("Neg"));
    QCOMPARE(pairs.at(12), (QPair<QString, QString>{"DQuoted", "  spaced  "}));
    QCOMPARE(pairs.last(), (QPair<QString, QString>{"", "emptykey"}));
    QVERIFY(IniReadSection(QStringLiteral("none"), fixture()).isEmpty());

    // The document read once answers like the single calls.
    const IniDocument doc(fixture());
    QVERIFY(doc.exists());
    bool found = false;
    // readStr reports through found whether the key exists, so an empty value is told apart from a
    // missing key.
    QCOMPARE(doc.readStr(QStringLiteral("EMPTY"), QStringLiteral("sys"), QStringLiteral("d"), &found), QString());
    QVERIFY(found);
    QCOMPARE(doc.readInt(QStringLiteral("hex"), QStringLiteral("Sys"), 0), 31);
    QVERIFY(doc.readBool(QStringLiteral("qiyonshishitishi"), QStringLiteral("sys"), false));
    TStrArr_kv arr;
    // A single value with no comma is one item, even when it holds '='.
    doc.readStrArr(QStringLiteral("Eq"), QStringLiteral("sys"), arr, {});
    QCOMPARE(arr, QStringList{"a=b"});
    QVERIFY(!IniDocument(m_dir.filePath(QStringLiteral("none.ini"))).exists());
}

QTEST_GUILESS_MAIN(tst_IniCaoZuo)
#include "tst_IniCaoZuo.moc"

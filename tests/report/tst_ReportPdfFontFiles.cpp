// The fonts of an exported PDF without their PostScript names, as a cups-pdf
// queue gets them: read back through the same trip as there (poppler's cairo
// PostScript, then ghostscript's pdfwrite), the page drawn as before, and files
// that are not ours left alone.
#include "PdfFontFiles.h"
#include "PdfFonts.h"
#include "ReportExport.h"
#include "ReportFixtures.h"

#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace report;

namespace {

quint32 be(const QByteArray &d, qint64 at, int bytes)
{
    quint32 v = 0;
    for (int k = 0; k < bytes; ++k)
        v = v << 8 | uchar(d.at(at + k));
    return v;
}

// The name ids of a font's name records, one per record.
QList<quint32> nameIds(const QByteArray &sfnt)
{
    QList<quint32> ids;
    for (quint32 i = 0, n = be(sfnt, 4, 2); i < n; ++i) {
        const qint64 r = 12 + qint64(i) * 16;
        if (sfnt.mid(r, 4) != "name")
            continue;
        const qint64 at = be(sfnt, r + 8, 4);
        for (quint32 k = 0, count = be(sfnt, at + 2, 2); k < count; ++k)
            ids << be(sfnt, at + 6 + qint64(k) * 12 + 6, 2);
    }
    return ids;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The font names of cairo's PostScript for a PDF, one per font it defines.
QStringList cairoFontNames(const QString &pdf, const QString &ps)
{
    run(QStringLiteral("pdftocairo"), {QStringLiteral("-ps"), pdf, ps});
    static const QRegularExpression name(QStringLiteral("^/FontName /(\\S+) def"), QRegularExpression::MultilineOption);
    QStringList names;
    for (auto m = name.globalMatch(QString::fromLatin1(readAll(ps))); m.hasNext();)
        names << m.next().captured(1);
    return names;
}

QImage rendered(const QString &pdf, const QString &stem)
{
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
         stem});
    return QImage(stem + QStringLiteral(".png"));
}

// Fifteen lines of 40 different ideographs each, with figures: more glyphs of
// one face than one of cairo's subsets holds.
QStringList manyCharacterLines()
{
    QStringList lines;
    for (int i = 0; i < 15; ++i) {
        QString line;
        for (int k = 0; k < 40; ++k)
            line += QChar(char16_t(0x4E00 + (i * 40 + k) * 7));
        lines << line + QStringLiteral(" 2024-%1 No.%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i * 37);
    }
    return lines;
}

QString manyCharacters()
{
    QString memos;
    const QStringList lines = manyCharacterLines();
    for (int i = 0; i < lines.size(); ++i)
        memos += QStringLiteral(R"(<TfrxMemoView Name="M%1" Left="0" Top="%2" Width="1000" Height="20" Memo.UTF8="%3"/>)")
                     .arg(i)
                     .arg(i * 22)
                     .arg(lines[i]);
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="P" PaperWidth="297" PaperHeight="210">
<TfrxReportTitle Name="T" Height="400" Top="0" Width="1000">%1</TfrxReportTitle></TfrxReportPage></TfrxReport>)")
        .arg(memos);
}

}   // namespace

class tst_ReportPdfFontFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        for (const char *tool : {"pdftotext", "pdftocairo", "pdftoppm"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("poppler-utils is not installed");
        ReportEngine e;
        QVERIFY(e.loadFromFile(fixture(QStringLiteral("delivery_note.fr3"))));
        DeliveryNoteData data(3, 10);
        data.addTo(e);
        QString error;
        QVERIFY2(exportPdf(e.prepare(), m_dir.filePath(QStringLiteral("note.pdf")), &error), qPrintable(error));
        m_pdf = readAll(m_dir.filePath(QStringLiteral("note.pdf")));
        ReportEngine many;
        QVERIFY(many.loadFromData(manyCharacters().toUtf8()));
        QVERIFY2(exportPdf(many.prepare(), m_dir.filePath(QStringLiteral("many.pdf")), &error), qPrintable(error));
    }

    // What cups-pdf does to a job: cairo's PostScript, ghostscript's PDF. With the
    // names left in, cairo gives its subsets of a face (Latin, then 256 glyphs each)
    // the same name and ghostscript loses text: the figures among Chinese, or all
    // but the first subset's characters.
    void textSurvivesThePostScriptTrip_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("delivery note") << QStringLiteral("note.pdf")
                                       << QStringList{QStringLiteral("栖桐商贸送货单"), QStringLiteral("单据编号：SH001"),
                                                      QStringLiteral("螺丝3"), QStringLiteral("37.50"),
                                                      QStringLiteral("合计：75.00"), QStringLiteral("第1页/共1页")};
        QTest::newRow("600 characters of one face") << QStringLiteral("many.pdf") << manyCharacterLines();
    }

    void textSurvivesThePostScriptTrip()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        const QString original = m_dir.filePath(source);
        const QByteArray bytes = readAll(original);
        const QString pdf = m_dir.filePath(QStringLiteral("unnamed.pdf"));
        QVERIFY(writeAll(pdf, bytes));
        QString error;
        QVERIFY2(fontsWithoutPostScriptNames(pdf, &error), qPrintable(error));
        const QByteArray updated = readAll(pdf);
        QVERIFY(updated.size() > bytes.size() && updated.startsWith(bytes));   // appended, Qt's bytes kept

        const QStringList before = cairoFontNames(original, m_dir.filePath(QStringLiteral("before.ps")));
        QVERIFY2(QSet<QString>(before.begin(), before.end()).size() < before.size(), qPrintable(before.join(u' ')));
        const QString ps = m_dir.filePath(QStringLiteral("after.ps"));
        const QStringList after = cairoFontNames(pdf, ps);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(QSet<QString>(after.begin(), after.end()).size(), after.size());

        QCOMPARE(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}),
                 run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), original, QStringLiteral("-")}));
        if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
            QSKIP("ghostscript is not installed");
        const QString back = m_dir.filePath(QStringLiteral("back.pdf"));
        run(QStringLiteral("gs"),
            {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
             QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOutputFile=") + back, ps});
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), back, QStringLiteral("-")});
        for (const QString &line : expected)
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + text));
    }

    void pageIsDrawnAsBefore()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("drawn.pdf"));
        QVERIFY(writeAll(pdf, m_pdf));
        QVERIFY(fontsWithoutPostScriptNames(pdf, nullptr));
        const QImage was = rendered(m_dir.filePath(QStringLiteral("note.pdf")), m_dir.filePath(QStringLiteral("was")));
        QVERIFY(!was.isNull());
        QCOMPARE(rendered(pdf, m_dir.filePath(QStringLiteral("is"))), was);
    }

    // Each font loses its PostScript name records and nothing else.
    void fontKeepsAllButItsPostScriptName()
    {
        const QMap<int, QByteArray> fonts = embeddedTrueTypeFonts(m_pdf);
        QVERIFY(!fonts.isEmpty());
        for (const QByteArray &font : fonts) {
            const QList<quint32> ids = nameIds(font);
            QVERIFY(ids.contains(6));
            const QByteArray unnamed = withoutPostScriptName(font);
            QList<quint32> kept = ids;
            kept.removeAll(6);
            QCOMPARE(nameIds(unnamed), kept);
            const QRawFont a(font, 20), b(unnamed, 20);
            QVERIFY(b.isValid());
            for (const char *tag : {"glyf", "loca", "hmtx", "hhea", "maxp", "OS/2"})
                QCOMPARE(b.fontTable(tag), a.fontTable(tag));
            QCOMPARE(withoutPostScriptName(unnamed), unnamed);   // nothing left to take
        }
    }

    // Files not written as we write them (or already updated) are left as they are.
    void otherFilesLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a PDF") << QByteArray("PK\x03\x04 not a pdf at all");
        QTest::newRow("cut short") << m_pdf.left(m_pdf.size() / 2);
        QTest::newRow("a font of another length") << QByteArray(m_pdf).replace("/Length1 ", "/Length1 9");
        QTest::newRow("xref pointing past the end") << QByteArray(m_pdf).replace("startxref\n", "startxref\n9");
        QByteArray updated = m_pdf;
        QTest::newRow("updated before") << withFontPrograms(updated, embeddedTrueTypeFonts(updated));
    }

    void otherFilesLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        const QString pdf = m_dir.filePath(QStringLiteral("other.pdf"));
        QVERIFY(writeAll(pdf, bytes));
        QString error;
        QVERIFY2(fontsWithoutPostScriptNames(pdf, &error), qPrintable(error));
        QCOMPARE(readAll(pdf), bytes);
    }

    void fontsNotOursLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("font");
        const QByteArray font = embeddedTrueTypeFonts(m_pdf).first();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("table directory cut") << font.left(40);
        QTest::newRow("tables cut") << font.left(font.size() / 2);
        QTest::newRow("unknown version") << QByteArray("wOFF").append(font.mid(4));
    }

    void fontsNotOursLeftAlone()
    {
        QFETCH(QByteArray, font);
        QCOMPARE(withoutPostScriptName(font), font);
    }

    void unreadableFileIsReported()
    {
        QString error;
        QVERIFY(!fontsWithoutPostScriptNames(m_dir.filePath(QStringLiteral("missing.pdf")), &error));
        QVERIFY(error.contains(QStringLiteral("missing.pdf")));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_pdf;
};

QTEST_MAIN(tst_ReportPdfFontFiles)
#include "tst_ReportPdfFontFiles.moc"

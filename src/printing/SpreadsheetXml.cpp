/*
 * Writes prepared report pages as an XML Spreadsheet 2003 workbook with a single worksheet. The
 * columns are found first, from the rounded left edges of every non-empty text across all pages.
 * Then each page's texts are grouped into rows by rounded top and placed in the column of their
 * left edge, and written row by row. Output goes through QSaveFile, so the target is replaced only
 * when commit succeeds.
 */
#include "SpreadsheetXml.h"

#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

// Accepts an optional minus, digits and an optional fraction: "-12.5" matches, while "1,000",
// "1e3" and "+3" do not and stay strings.
bool isPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return number.match(text).hasMatch();
}

}   // namespace

bool exportSpreadsheetXml(const report::PreparedReport &report, const QString &path, QString *error)
{
    // Columns are shared by all pages so that a column of figures stays one column.
    QSet<int> lefts;
    for (const report::PreparedPage &page : report.pages)
        for (const report::PreparedItem &item : page.items)
            if (item.kind == report::PreparedItem::Text && !item.text.isEmpty())
                lefts.insert(qRound(item.rect.left()));
    QList<int> columns(lefts.begin(), lefts.end());
    std::sort(columns.begin(), columns.end());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    xml.writeStartElement(QStringLiteral("Workbook"));
    xml.writeDefaultNamespace(ss);
    xml.writeNamespace(ss, QStringLiteral("ss"));
    xml.writeStartElement(QStringLiteral("Worksheet"));
    xml.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Sheet1"));
    xml.writeStartElement(QStringLiteral("Table"));
    for (const report::PreparedPage &page : report.pages) {
        QMap<int, QMap<int, QString>> rows;   // top -> column -> text
        for (const report::PreparedItem &item : page.items) {
            if (item.kind != report::PreparedItem::Text || item.text.isEmpty())
                continue;
            // Every text's rounded left is one of the columns, so lower_bound lands on its exact
            // position; e.g. columns {20, 150, 300} and a left of 150 give column 1.
            const int col = int(std::lower_bound(columns.begin(), columns.end(), qRound(item.rect.left()))
                                - columns.begin());
            // Texts with the same rounded top on a page share a row, and two texts in one cell are
            // joined with a space. Rows are keyed per page, so equal tops on different pages
            // become separate rows.
            QString &cell = rows[qRound(item.rect.top())][col];
            cell = cell.isEmpty() ? item.text : cell + u' ' + item.text;
        }
        // QMap iterates in key order, so rows go out top to bottom and cells left to right.
        for (const QMap<int, QString> &row : rows) {
            xml.writeStartElement(QStringLiteral("Row"));
            for (auto it = row.begin(); it != row.end(); ++it) {
                xml.writeStartElement(QStringLiteral("Cell"));
                // ss:Index is 1-based and lets a row skip its empty columns.
                xml.writeAttribute(ss, QStringLiteral("Index"), QString::number(it.key() + 1));
                xml.writeStartElement(QStringLiteral("Data"));
                const bool number = isPlainNumber(it.value());
                xml.writeAttribute(ss, QStringLiteral("Type"),
                                   number ? QStringLiteral("Number") : QStringLiteral("String"));
                xml.writeCharacters(it.value());
                xml.writeEndElement();
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    }
    xml.writeEndDocument();
    // If commit is not reached or fails, QSaveFile discards the temporary file and the target
    // stays as it was.
    if (xml.hasError() || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

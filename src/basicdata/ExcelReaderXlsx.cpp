// The .xlsx reader of ExcelReader: the workbook, shared strings, styles and sheet
// parts of an Office Open XML package, read with QXmlStreamReader.
#include "ExcelReaderParts.h"
#include "ZipPackage.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

namespace ExcelReader::Parts {

namespace {

// ---------------------------------------------------------------------------
// .xlsx: a zip package of XML parts

// The text of the <t> elements inside the current element (a shared string or an
// inline string), leaving out phonetic runs; the reader ends on its end element. No
// more than maxText + 1 characters are kept: enough for textCell to see it is too long.
QString runText(QXmlStreamReader &x, int maxText)
{
    // Starts at depth 1 for the element the caller is on. Each other child element raises the
    // depth and each end element lowers it, so depth reaches 0 on that element's own end tag. The
    // rPh and t elements are read to their ends, so they never change it. For
    // <si><r><t>ab</t></r></si>: <r> raises it to 2, </r> lowers it to 1, and </si> ends the loop.
    QString text;
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh") {
                x.skipCurrentElement();
            } else if (x.name() == u"t") {
                const QString run = x.readElementText(QXmlStreamReader::SkipChildElements);
                // With maxText 3, text "ab" and a run "cdef": 2 <= 3, so left(2) appends "cd" and
                // gives "abcd". Later runs are skipped because 4 > 3.
                if (text.size() <= maxText)
                    text += QStringView(run).left(maxText + 1 - text.size());
            } else {
                ++depth;
            }
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// The relationship id attribute (r:id) whatever the namespace's prefix.
QString relationshipId(const QXmlStreamAttributes &attributes)
{
    // Only a namespaced attribute matches, so an unprefixed Id is never taken. An empty result
    // makes the caller fall back to the sheet's position.
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return QString();
}

// Column index of a cell reference such as "AB12" (0 = A); -1 when it has no letters.
int columnOfReference(QStringView ref)
{
    // Letters count in bijective base 26, and lowercase counts as uppercase. For "AB12": A gives
    // 1, B gives 1*26+2 = 28, the digit stops the loop, and 27 is returned. Stopping at MaxColumns
    // also keeps a long run of letters from overflowing col.
    int col = 0;
    int letters = 0;
    for (QChar ch : ref) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        col = col * 26 + (u - u'A' + 1);
        if (col > MaxColumns)
            return MaxColumns;   // beyond the last column: refused by the caller
        ++letters;
    }
    return letters ? col - 1 : -1;
}

// open reads the sheet list, shared strings and styles once. Each ReadSheet then unpacks and
// parses one sheet part afresh from m_zip, using m_strings, m_xfKinds and m_date1904. open must
// succeed before ReadSheet, which OpenXlsx ensures.
class XlsxWorkbook : public TExcelWorkbook {
public:
    // Clamped so that 0 or a negative value still keeps one character, and a larger value keeps
    // MaxCellText.
    explicit XlsxWorkbook(int maxText) : m_maxText(qBound(1, maxText, MaxCellText)) {}

    bool open(const QByteArray &bytes, QString *error)
    {
        if (!m_zip.open(bytes, error))
            return false;
        QString workbook = QStringLiteral("xl/workbook.xml");
        QByteArray data;
        // The package's own relationships name the workbook part; the usual name serves
        // when they are missing.
        if (readPart(QStringLiteral("_rels/.rels"), &data, error)) {
            // Targets here resolve against the package root, so the folder is empty.
            const QHash<QString, QString> types = relationshipsByType(data, QString());
            for (auto it = types.cbegin(); it != types.cend(); ++it)
                if (it.key().endsWith(QLatin1String("/officeDocument")))
                    workbook = it.value();
        }
        // Unlike .rels, the workbook part itself is required.
        if (!readPart(workbook, &data, error))
            return false;
        if (!readWorkbook(data, error))
            return false;
        // For "xl/workbook.xml" the folder is "xl/" and relsName is "xl/_rels/workbook.xml.rels".
        // A workbook at the root gives "_rels/workbook.xml.rels".
        const QString folder = workbook.contains(u'/') ? workbook.left(workbook.lastIndexOf(u'/') + 1) : QString();
        const QString relsName = folder + QStringLiteral("_rels/") + workbook.mid(folder.size())
            + QStringLiteral(".rels");
        QHash<QString, QString> byId;
        QHash<QString, QString> byType;
        // Without this part both maps stay empty, and every sheet and part falls back to its usual
        // name.
        if (readPart(relsName, &data, error)) {
            byId = relationshipsById(data, folder);
            byType = relationshipsByType(data, folder);
        }
        // A sheet whose rid has no relationship gets its name by position: position 0 gives
        // "xl/worksheets/sheet1.xml".
        for (Sheet &s : m_sheets)
            s.part = byId.value(s.rid, folder + QStringLiteral("worksheets/sheet%1.xml").arg(s.position + 1));
        // Shared strings and styles are optional, so a missing part is not an error. A part that
        // is present but fails to parse still fails open through *error.
        QString ignored;
        const QString sst = partOfType(byType, QLatin1String("/sharedStrings"),
                                       folder + QStringLiteral("sharedStrings.xml"));
        if (readPart(sst, &data, &ignored) && !readSharedStrings(data, error))
            return false;
        const QString styles = partOfType(byType, QLatin1String("/styles"), folder + QStringLiteral("styles.xml"));
        if (readPart(styles, &data, &ignored) && !readStyles(data, error))
            return false;
        return true;
    }

    QStringList SheetNames() const override
    {
        QStringList names;
        for (const Sheet &s : m_sheets)
            names << s.name;
        return names;
    }

    bool ReadSheet(int sheet, QList<TExcelRow> *rows, QString *error) override
    {
        rows->clear();
        if (sheet < 0 || sheet >= m_sheets.size()) {
            *error = QStringLiteral("no sheet %1").arg(sheet);
            return false;
        }
        QByteArray data;
        // Nothing is cached between calls: each read unpacks the part again.
        if (!readPart(m_sheets.at(sheet).part, &data, error))
            return false;
        return readSheetData(data, rows, error);
    }

private:
    // rid comes from the workbook's r:id, part is the resolved path in the package, and position
    // is the index in workbook order.
    struct Sheet {
        QString name;
        QString rid;
        QString part;
        int position = 0;
    };

    // The recorded size is checked before anything is unpacked; the zip reader never
    // unpacks more than it (a part that inflates further is damaged).
    bool readPart(const QString &name, QByteArray *out, QString *error)
    {
        // The size recorded in the zip is checked, so an oversized part is refused before any
        // inflation.
        if (m_zip.unpackedSize(name) > MaxPartBytes) {
            *error = OverLimit(QStringLiteral("part %1 of %2 bytes").arg(name).arg(m_zip.unpackedSize(name)));
            return false;
        }
        return m_zip.read(name, MaxPartBytes, out, error);
    }

    // Targets are relative to the folder of the part that owns the relationships,
    // or absolute from the package root.
    static QString resolve(const QString &folder, const QString &target)
    {
        // With folder "xl/", "worksheets/s.xml" becomes "xl/worksheets/s.xml" and "/xl/styles.xml"
        // becomes "xl/styles.xml". A target that cleans to a path above the root gives an empty
        // string, which relationships drops.
        QString path = target.startsWith(u'/') ? target.mid(1) : folder + target;
        path = QDir::cleanPath(path);
        return path.startsWith(QLatin1String("../")) ? QString() : path;
    }

    // Shared by both lookups. Only the key lambda differs. External targets name nothing inside
    // the package and are skipped. A repeated key keeps the later target. A parse error ends the
    // loop, and what was gathered before it is returned.
    template <typename Key>
    static QHash<QString, QString> relationships(const QByteArray &data, const QString &folder, Key key)
    {
        QHash<QString, QString> out;
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship") {
                const QXmlStreamAttributes a = x.attributes();
                if (a.value(QLatin1String("TargetMode")) == u"External")
                    continue;
                const QString target = resolve(folder, a.value(QLatin1String("Target")).toString());
                if (!target.isEmpty())
                    out.insert(key(a), target);
            }
        }
        return out;
    }
    static QHash<QString, QString> relationshipsById(const QByteArray &data, const QString &folder)
    {
        return relationships(data, folder,
                             [](const QXmlStreamAttributes &a) { return a.value(QLatin1String("Id")).toString(); });
    }
    static QHash<QString, QString> relationshipsByType(const QByteArray &data, const QString &folder)
    {
        return relationships(data, folder,
                             [](const QXmlStreamAttributes &a) { return a.value(QLatin1String("Type")).toString(); });
    }
    // Returns the first type in hash order that ends with suffix, or fallback when none does.
    static QString partOfType(const QHash<QString, QString> &byType, QLatin1String suffix, const QString &fallback)
    {
        for (auto it = byType.cbegin(); it != byType.cend(); ++it)
            if (it.key().endsWith(suffix))
                return it.value();
        return fallback;
    }

    // sheet elements are appended in document order, so position equals the index used by
    // ReadSheet and SheetNames.
    bool readWorkbook(const QByteArray &data, QString *error)
    {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"workbookPr") {
                const auto v = x.attributes().value(QLatin1String("date1904"));
                // Either spelling of a true boolean turns on the 1904 date base that
                // SerialToDateTime later uses.
                m_date1904 = v == u"1" || v == u"true";
            } else if (x.name() == u"sheet") {
                Sheet s;
                s.name = x.attributes().value(QLatin1String("name")).toString();
                s.rid = relationshipId(x.attributes());
                s.position = int(m_sheets.size());
                m_sheets << s;
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("workbook: ") + x.errorString();
            return false;
        }
        return true;
    }

    // Each string is kept once, cut to the longest text the import can use; the cells
    // that name it share it.
    bool readSharedStrings(const QByteArray &data, QString *error)
    {
        // The index in m_strings follows the order of the si elements, which is what a cell of
        // type "s" names.
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                m_strings << textCell(runText(x, m_maxText), m_maxText);
                // Counts CellBytes plus two bytes for each UTF-16 character. "abc" adds CellBytes
                // + 6, and the total starts every sheet's budget.
                m_stringBytes += CellBytes + 2 * m_strings.last().value.toString().size();
                if (m_stringBytes > MaxSheetBytes) {
                    *error = OverLimit(QStringLiteral("shared strings beyond %1 bytes").arg(MaxSheetBytes));
                    return false;
                }
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("shared strings: ") + x.errorString();
            return false;
        }
        return true;
    }

    bool readStyles(const QByteArray &data, QString *error)
    {
        // custom must be filled before cellXfs is reached. A numFmt seen later would leave its
        // styles on the built-in kind.
        QHash<int, FormatKind> custom;
        QXmlStreamReader x(data);
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt") {
                    const QXmlStreamAttributes a = x.attributes();
                    custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                  KindOfFormat(a.value(QLatin1String("formatCode")).toString()));
                } else if (x.name() == u"cellXfs") {
                    // The flag keeps xf elements of other lists out of m_xfKinds, so its index
                    // matches a cell's s attribute.
                    inCellXfs = true;
                } else if (inCellXfs && x.name() == u"xf") {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    m_xfKinds << custom.value(id, KindOfBuiltinFormat(id));
                    x.skipCurrentElement();
                }
            } else if (x.isEndElement() && x.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("styles: ") + x.errorString();
            return false;
        }
        return true;
    }

    // A sheet that is damaged as a whole gives no rows at all, not the rows before the damage.
    bool readSheetData(const QByteArray &data, QList<TExcelRow> *rows, QString *error)
    {
        if (readSheetRows(data, rows, error))
            return true;
        rows->clear();
        return false;
    }

    bool readSheetRows(const QByteArray &data, QList<TExcelRow> *rows, QString *error)
    {
        QXmlStreamReader x(data);
        qint64 cells = 0;
        // The strings' bytes count against every sheet, since its cells share them.
        qint64 bytes = m_stringBytes;   // what the rows and the strings they share hold
        int lastRow = 0;
        TExcelRow row;
        bool inRow = false;
        int lastColumn = -1;
        auto finishRow = [&] {
            trimRow(row);
            if (!row.cells.isEmpty())
                rows->append(std::move(row));
            row = TExcelRow();
            inRow = false;
        };
        while (!x.atEnd()) {
            x.readNext();
            // Handled before the start-element filter so that a row's end closes it.
            if (x.isEndElement() && x.name() == u"row" && inRow) {
                finishRow();
                continue;
            }
            if (!x.isStartElement())
                continue;
            if (x.name() == u"row") {
                // A new row while one is open finishes the open one first.
                if (inRow)
                    finishRow();
                const auto r = x.attributes().value(QLatin1String("r"));
                // A missing r takes the next number, so the first row becomes 1. A non-numeric r
                // reads as 0, and 0 <= lastRow fails as out of order.
                const int number = r.isEmpty() ? lastRow + 1 : r.toInt();
                // Rows come in ascending order; anything else is a damaged sheet.
                if (number <= lastRow || number > MaxRows) {
                    *error = QStringLiteral("row number %1 out of order").arg(r.toString());
                    return false;
                }
                lastRow = number;
                row.number = number;
                inRow = true;
                lastColumn = -1;
            } else if (x.name() == u"c" && inRow) {
                const QXmlStreamAttributes a = x.attributes();
                int column = columnOfReference(a.value(QLatin1String("r")));
                // A reference without letters places the cell right after the previous one in the
                // row.
                if (column < 0)
                    column = lastColumn + 1;
                if (column >= MaxColumns) {
                    *error = QStringLiteral("column out of range in row %1").arg(row.number);
                    return false;
                }
                lastColumn = column;
                bool ownText = false;
                TExcelCell cell = readCell(x, a, &ownText);
                // Slots are added only for a non-empty cell past the row's end. With 2 cells and a
                // value at F (5), cells grows by 4, bytes by 4*CellBytes, and the row is resized
                // to 6.
                if (column >= row.cells.size()) {
                    if (cell.kind == TExcelCell::Empty)
                        continue;
                    cells += column + 1 - row.cells.size();
                    bytes += CellBytes * (column + 1 - row.cells.size());
                    if (cells > MaxCells) {
                        *error = OverLimit(QStringLiteral("more than %1 cells").arg(MaxCells));
                        return false;
                    }
                    row.cells.resize(column + 1);
                }
                // Shared strings were already counted in m_stringBytes, so only a cell's own text
                // adds here.
                if (ownText)
                    bytes += 2 * cell.value.toString().size();
                if (bytes > MaxSheetBytes) {
                    *error = OverLimit(QStringLiteral("sheet beyond %1 bytes").arg(MaxSheetBytes));
                    return false;
                }
                // A repeated column in one row replaces the earlier value.
                row.cells[column] = std::move(cell);
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("sheet: ") + x.errorString();
            return false;
        }
        // A row still open at the end of the document is kept.
        if (inRow)
            finishRow();
        return true;
    }

    // One <c> element: its value by the type attribute and, for numbers, the style.
    // *ownText: the cell holds a text of its own (not a shared string).
    TExcelCell readCell(QXmlStreamReader &x, const QXmlStreamAttributes &a, bool *ownText)
    {
        // Only end elements lower depth, because v and is are read to their ends and other
        // children are skipped. The first end element seen is therefore </c>.
        const QString type = a.value(QLatin1String("t")).toString();
        bool hasValue = false;
        QString v;
        QString inlineText;
        int depth = 1;
        while (depth > 0 && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"v") {
                    v = x.readElementText(QXmlStreamReader::SkipChildElements);
                    hasValue = true;
                } else if (x.name() == u"is") {
                    inlineText = runText(x, m_maxText);
                    hasValue = true;
                } else {
                    x.skipCurrentElement();   // formulas and extensions
                }
            } else if (x.isEndElement()) {
                --depth;
            }
        }
        // Values other than strings are short in any sound file; a long one is cut like a text.
        if (v.size() > m_maxText)
            v.truncate(m_maxText);
        *ownText = true;
        // An inline string cell uses the is text even without an is child. An empty text then
        // gives an empty cell.
        if (type == u"inlineStr")
            return textCell(inlineText, m_maxText);
        if (!hasValue)
            return TExcelCell();
        if (type == u"s") {
            *ownText = false;
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            // An index outside the table, such as "5" with 3 strings, or a non-numeric one, gives
            // an unreadable cell holding v.
            return ok && i >= 0 && i < m_strings.size() ? m_strings.at(i) : unreadable(v);
        }
        if (type == u"str")
            return textCell(v, m_maxText);
        if (type == u"e")
            return unreadable(v);
        if (type == u"b") {
            // Only 0 and 1 are accepted, after trimming.
            if (v.trimmed() != u"0" && v.trimmed() != u"1")
                return unreadable(v);
            TExcelCell c;
            c.kind = TExcelCell::Boolean;
            c.value = v.trimmed() == u"1";
            return c;
        }
        if (type == u"d")
            return isoDate(v);
        // Any other type name is refused, and a missing type reads as a number.
        if (!type.isEmpty() && type != u"n")
            return unreadable(v);
        if (v.trimmed().isEmpty())
            return TExcelCell();
        bool ok = false;
        const double d = v.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return unreadable(v);
        // A missing s reads as 0, the first cellXfs entry. An index past the list keeps the plain
        // number.
        const int s = a.value(QLatin1String("s")).toInt();
        const FormatKind kind = s >= 0 && s < m_xfKinds.size() ? m_xfKinds.at(s) : FormatKind::Number;
        if (kind != FormatKind::Number) {
            TExcelCell c;
            // A date kind turns the serial into a date, or into a date and time for DateTime, on
            // the workbook's date base. A serial it cannot convert is unreadable.
            return SerialToDateTime(d, m_date1904, kind == FormatKind::DateTime, &c) ? c : unreadable(v);
        }
        TExcelCell c;
        c.kind = TExcelCell::Number;
        c.value = d;
        return c;
    }

    static TExcelCell isoDate(const QString &v)
    {
        // A full date-time is tried first, then a plain date. A time of exactly 00:00 is stored as
        // a Date, and any other time as a UTC DateTime.
        QDateTime dt = QDateTime::fromString(v.trimmed(), Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(v.trimmed(), Qt::ISODate);
            if (!d.isValid())
                return unreadable(v);
            TExcelCell c;
            c.kind = TExcelCell::Date;
            c.value = d;
            return c;
        }
        TExcelCell c;
        if (dt.time() == QTime(0, 0)) {
            c.kind = TExcelCell::Date;
            c.value = dt.date();
        } else {
            c.kind = TExcelCell::DateTime;
            c.value = QDateTime(dt.date(), dt.time(), Qt::UTC);
        }
        return c;
    }

    // Kept for the workbook's lifetime, because ReadSheet unpacks sheet parts from it after open.
    TZipPackage m_zip;
    QList<Sheet> m_sheets;
    int m_maxText = MaxCellText;
    QList<TExcelCell> m_strings;   // the shared strings as cells
    qint64 m_stringBytes = 0;
    // Indexed by a cell's s attribute, in cellXfs order.
    QList<FormatKind> m_xfKinds;
    bool m_date1904 = false;
};

}   // namespace

// Gives null with *error set when the package or its workbook part cannot be read.
std::unique_ptr<TExcelWorkbook> OpenXlsx(const QByteArray &bytes, QString *error, int maxText)
{
    auto wb = std::make_unique<XlsxWorkbook>(maxText);
    return wb->open(bytes, error) ? std::move(wb) : nullptr;
}

}   // namespace ExcelReader::Parts

/*
 * Turns each field of a basic-data table and each row of a worksheet into the insert statement
 * that adds the row, or into a refusal that names the row and the field. ImportFields and
 * SetMaxLengths build the field list from the column set and from the database's text lengths, and
 * ReaderTextLimit derives from it how much text the reader keeps. SheetTable turns the rows read
 * into column titles and records, and MapColumns and MissingMapping tie the fields to those
 * titles. InsertPrefix is built once; RowSql then checks every cell of a row through CellLiteral.
 * RowFailure, Summary, ProgressText and OverLimitText give the window its texts.
 */
#include "ExcelImportSql.h"

#include "Currency.h"
#include "FbConnection.h"
#include "My_WenBenCuLi.h"
#include "SqlQuote.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <cmath>

namespace ExcelImportSql {

namespace {

// Beyond this a value no longer fits the NUMERIC(18,4) columns.
constexpr double kMaxNumber = 1e14;

QString quoted(const QString &caption)
{
    return QStringLiteral("“") + caption + QStringLiteral("”");
}

// Characters as the database counts them (a character beyond the basic plane is one).
qsizetype characters(const QString &text)
{
    // Each character beyond the basic plane takes two UTF-16 units and only the second is a low
    // surrogate, so a text of one basic character and one such character has size 3 and counts 2.
    qsizetype n = text.size();
    for (QChar c : text)
        if (c.isLowSurrogate())
            --n;
    return n;
}

QString notANumber(const YinSe &f)
{
    return quoted(f.Caption) + QStringLiteral("必须是数字！");
}

// Dates typed as text, as people and the list's own export write them.
QDateTime dateTimeOfText(const QString &text, bool *hasTime)
{
    static const char *const dateTimes[] = {"yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-M-d H:m", "yyyy/M/d H:m",
                                            "yyyy-M-dTH:m:s"};
    static const char *const dates[] = {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy年M月d日", "yyyyMMdd"};
    for (const char *f : dateTimes) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) {
            *hasTime = true;
            return dt;
        }
    }
    for (const char *f : dates) {
        // The plain-date patterns hold non-Latin characters (年, 月, 日), so they are decoded as
        // UTF-8 rather than taken as Latin-1 like the date-time patterns.
        const QDate d = QDate::fromString(text, QString::fromUtf8(f));
        if (d.isValid()) {
            *hasTime = false;
            return QDateTime(d, QTime(0, 0));
        }
    }
    // An invalid QDateTime is how the caller learns that no pattern matched.
    return QDateTime();
}

// A date or date-time field's value, or false when the cell holds no date.
bool cellDateTime(const TExcelCell &cell, QDateTime *out)
{
    switch (cell.kind) {
    case TExcelCell::Date:
        *out = QDateTime(cell.value.toDate(), QTime(0, 0));
        return true;
    case TExcelCell::DateTime:
        *out = cell.value.toDateTime();
        return true;
    case TExcelCell::Number: {
        // A date whose cell lost its date format still counts days as the sheet does.
        TExcelCell c;
        // The cell alone does not say which date system the sheet used, so the 1900 system is
        // assumed; withTime keeps a fractional day as the time of day.
        if (!ExcelReader::SerialToDateTime(cell.value.toDouble(), false, true, &c))
            return false;
        *out = c.value.toDateTime();
        return true;
    }
    case TExcelCell::Text: {
        bool hasTime = false;
        *out = dateTimeOfText(cell.value.toString().trimmed(), &hasTime);
        return out->isValid();
    }
    default:
        return false;
    }
}

QString numberLiteral(const TExcelCell &cell, const YinSe &f, QString *refusal)
{
    std::optional<Currency> value;
    // An empty cell is not refused: it takes a default-constructed Currency.
    if (cell.kind == TExcelCell::Empty) {
        value = Currency();
    } else if (cell.kind == TExcelCell::Number) {
        const double d = cell.value.toDouble();
        // The range is checked on the double before it is converted to a Currency.
        if (std::fabs(d) >= kMaxNumber) {
            *refusal = quoted(f.Caption) + QStringLiteral("的值超出范围！");
            return QString();
        }
        value = Currency::fromDouble(d);
    } else if (cell.kind == TExcelCell::Text) {
        value = Currency::parse(cell.value.toString().trimmed());
        if (value && std::fabs(value->toDouble()) >= kMaxNumber) {
            *refusal = quoted(f.Caption) + QStringLiteral("的值超出范围！");
            return QString();
        }
    }
    // value stays unset for a text that does not parse and for any kind not handled above, such as
    // a date or boolean cell, so all of these get the same refusal.
    if (!value) {
        *refusal = notANumber(f);
        return QString();
    }
    if (f.Sjlx == sjlxZs) {
        // For an integer field, 2.5 leaves a remainder of raw over Scale and is refused, while 3
        // passes and is written as raw / Scale, which is 3.
        if (value->raw() % Currency::Scale != 0) {
            *refusal = quoted(f.Caption) + QStringLiteral("必须是整数！");
            return QString();
        }
        return QString::number(value->raw() / Currency::Scale);
    }
    // A negative XsWs means the field gives no decimals, so the most that Currency holds are
    // written.
    return FormatNumStr(f.XsWs < 0 ? Currency::MaxDecimals : f.XsWs, *value);
}

QString logicalLiteral(const TExcelCell &cell, const YinSe &f, QString *refusal)
{
    switch (cell.kind) {
    case TExcelCell::Empty:
        return QStringLiteral("0");
    case TExcelCell::Boolean:
        return cell.value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case TExcelCell::Number:
        return cell.value.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case TExcelCell::Text: {
        static const QSet<QString> yes = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("是"),
                                          QStringLiteral("真")};
        static const QSet<QString> no = {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("否"),
                                         QStringLiteral("假")};
        // The text is lowercased before lookup, so "TRUE" and "True" match "true"; "TRUE" is also
        // what TExcelCell::text writes for a boolean.
        const QString t = cell.value.toString().trimmed().toLower();
        if (yes.contains(t))
            return QStringLiteral("1");
        if (no.contains(t))
            return QStringLiteral("0");
        break;
    }
    default:
        break;
    }
    *refusal = quoted(f.Caption) + QStringLiteral("必须是“是”或“否”！");
    return QString();
}

}   // namespace

YinSeArr ImportFields(const TCols_kv &lbzd)
{
    YinSeArr out;
    for (const TColInfo_kv &c : lbzd.ColInfos) {
        // Only columns marked importable become fields, in set order; MaxLength stays 0 until
        // SetMaxLengths.
        if (!c.CanInport)
            continue;
        YinSe y;
        y.TbFd = c.DbZdm;
        y.Sjlx = c.Sjlx;
        y.XsWs = c.XSWS;
        y.Caption = c.CxXsm;
        out << y;
    }
    return out;
}

QString ColumnLengthsSql(const QString &tbName)
{
    // Firebird keeps unquoted names in upper case and pads them with blanks, hence upper() on the
    // table and trim() on the field names; fields without a character length (numbers, dates) are
    // left out.
    return QStringLiteral("select trim(rf.rdb$field_name) as zdm, f.rdb$character_length as cd "
                          "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                          "where rf.rdb$relation_name = upper(")
        + QuotedStr(tbName) + QStringLiteral(") and f.rdb$character_length is not null");
}

void SetMaxLengths(YinSeArr &fields, const QList<QPair<QString, int>> &lengths)
{
    // Names match case-insensitively and a field no row names keeps its MaxLength; a negative
    // length is stored as 0, which means unknown.
    for (YinSe &f : fields)
        for (const auto &l : lengths)
            if (f.TbFd.compare(l.first, Qt::CaseInsensitive) == 0)
                f.MaxLength = qMax(l.second, 0);
}

int ReaderTextLimit(const YinSeArr &fields)
{
    int longest = 0;
    for (const YinSe &f : fields) {
        // One text field of unknown length is enough to keep whole cells for every field.
        if (f.Sjlx == sjlxWb && f.MaxLength <= 0)
            return ExcelReader::MaxCellText;   // a text field of unknown length: keep what a cell holds
        longest = qMax(longest, f.MaxLength);
    }
    // Numbers and dates typed as text are short; a column title is kept whole up to this.
    // The reader counts UTF-16 units, two for a character beyond the basic plane.
    return qBound(64, 2 * longest + 1, ExcelReader::MaxCellText);
}

TExcelTable SheetTable(const QList<TExcelRow> &rows)
{
    TExcelTable t;
    int first = 0;
    // Blank rows above the first filled row are skipped; if every row is blank the table has no
    // names and no rows.
    while (first < rows.size() && rows.at(first).isBlank())
        ++first;
    if (first == rows.size())
        return t;
    int columns = 0;
    // The width comes from the widest row from the header down, so a record wider than its header
    // still gets names for its extra columns.
    for (int i = first; i < rows.size(); ++i)
        columns = qMax(columns, int(rows.at(i).cells.size()));
    const TExcelRow &header = rows.at(first);
    for (int c = 0; c < columns; ++c) {
        QString name = header.cell(c).text().trimmed();
        // A column without a title, or with the title of one before it, still needs a
        // name of its own to be mapped.
        if (name.isEmpty() || t.Names.contains(name))
            name = QStringLiteral("F%1").arg(c + 1);
        // A second column titled "名称" as the first one was, in column 2, becomes "F2".
        t.Names << name;
    }
    // Blank rows below the header are dropped, but each kept row keeps its number in the sheet for
    // the failure messages.
    for (int i = first + 1; i < rows.size(); ++i)
        if (!rows.at(i).isBlank())
            t.Rows << rows.at(i);
    return t;
}

void MapColumns(YinSeArr &fields, const QStringList &names)
{
    // Captions are used only if every field's caption is among the names; an empty field list
    // leaves byCaption false and the loop does nothing.
    bool byCaption = !fields.isEmpty();
    for (const YinSe &f : fields)
        byCaption = byCaption && names.contains(f.Caption);
    for (int i = 0; i < fields.size(); ++i) {
        if (byCaption)
            fields[i].XlsFd = fields.at(i).Caption;
        else if (i < names.size())
            fields[i].XlsFd = names.at(i);
    }
}

int MissingMapping(const YinSeArr &fields, const QStringList &names)
{
    // The result is 1-based so that 0 can mean that every field is mapped.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).XlsFd.isEmpty() || !names.contains(fields.at(i).XlsFd))
            return i + 1;
    return 0;
}

QString MissingMappingText(int n)
{
    return QStringLiteral("第%1个映射字段在Excel文件中不存在！").arg(n);
}

QString InsertPrefix(const QString &tbName, const YinSeArr &fields)
{
    QStringList names;
    for (const YinSe &f : fields)
        names << f.TbFd;
    // id is always the first column, and RowSql puts the row's id right after this prefix.
    return QStringLiteral("insert into ") + tbName + QStringLiteral("(id,") + names.join(u',')
        + QStringLiteral(") values (");
}

QString CellLiteral(const TExcelCell &cell, const YinSe &f, QString *refusal)
{
    // A cell the file could not give is never replaced by a guess (such as the value
    // of the row before): its row is refused.
    if (cell.kind == TExcelCell::Unreadable) {
        const QString held = cell.value.toString();
        *refusal = quoted(f.Caption) + QStringLiteral("的单元格无法读取")
            + (held.isEmpty() ? QString() : QStringLiteral("（") + held + QStringLiteral("）")) + QStringLiteral("！");
        return QString();
    }
    // A text the reader cut is longer than any field takes; what was kept of it says nothing.
    if (cell.overLong || (f.Sjlx == sjlxWb && f.MaxLength > 0 && characters(cell.text().trimmed()) > f.MaxLength)) {
        *refusal = f.Sjlx == sjlxWb && f.MaxLength > 0
            ? quoted(f.Caption) + QStringLiteral("的内容超过了%1个字符！").arg(f.MaxLength)
            : quoted(f.Caption) + QStringLiteral("的内容太长，不是有效的值！");
        return QString();
    }
    // Every literal returned below is non-empty, even for an empty text (two quotes) or an empty
    // date ("null"), so an empty result can only mean a refusal.
    switch (f.Sjlx) {
    case sjlxWb:
        return QuotedStr(cell.text().trimmed());
    case sjlxZs:
    case sjlxXs:
        return numberLiteral(cell, f, refusal);
    case sjlxLj:
        return logicalLiteral(cell, f, refusal);
    case sjlxRq:
    case sjlxRqsj: {
        // An empty date cell is stored as null, not refused.
        if (cell.kind == TExcelCell::Empty)
            return QStringLiteral("null");
        QDateTime dt;
        if (!cellDateTime(cell, &dt)) {
            *refusal = quoted(f.Caption) + QStringLiteral("不是有效的日期！");
            return QString();
        }
        // A date field keeps only the date part even when the cell had a time.
        return QuotedStr(f.Sjlx == sjlxRq ? dt.date().toString(QStringLiteral("yyyy-M-d"))
                                          : dt.toString(QStringLiteral("yyyy-M-d hh:mm:ss")));
    }
    }
    *refusal = quoted(f.Caption) + QStringLiteral("的数据类型无法导入！");
    return QString();
}

QString RowSql(const QString &prefix, const QString &id, const YinSeArr &fields, const QList<int> &columns,
               const TExcelRow &row, const TJiBenZiLiaoPeiZhi *kind, QString *refusal)
{
    // The id is quoted like a text.
    QString sql = prefix + QuotedStr(id);
    const QString rowText = QStringLiteral("第%1行：").arg(row.number);
    for (int i = 0; i < fields.size(); ++i) {
        const YinSe &f = fields.at(i);
        // A field with no column index asks for column -1, and TExcelRow::cell gives an empty cell
        // for it.
        const TExcelCell &cell = row.cell(i < columns.size() ? columns.at(i) : -1);
        QString why;
        const QString literal = CellLiteral(cell, f, &why);
        // The first field that fails refuses the whole row; the fields after it are not checked.
        if (literal.isEmpty()) {
            *refusal = rowText + why;
            return QString();
        }
        // The record's name may not be empty, as in the edit form.
        if (kind && f.TbFd.compare(QLatin1String(kind->BiTianZd), Qt::CaseInsensitive) == 0
            && literal == QLatin1String("''")) {
            *refusal = rowText + QString::fromUtf8(kind->BiTianTiShi);
            return QString();
        }
        // Literals follow the prefix's field order, so fields and columns must be in the same
        // order as when InsertPrefix was built.
        sql += u',' + literal;
    }
    return sql + u')';
}

QString RowFailure(int rowNumber, const QString &dbError)
{
    QString why;
    // A duplicate key and a text too long for its column get their own wording; any other error is
    // shown with the database's own text.
    if (classifyDbError(dbError) == DbErrorKind::UniqueKey)
        why = QStringLiteral("数据库中已存在相同记录！");
    else if (dbError.contains(QLatin1String("string right truncation"), Qt::CaseInsensitive))
        why = QStringLiteral("内容超出字段允许的长度！");
    else
        why = QStringLiteral("保存到数据库失败！") + dbError;
    return QStringLiteral("第%1行：").arg(rowNumber) + why;
}

QString Summary(int rows, int failed)
{
    return QStringLiteral("Excel文件共有：%1 条数据，其中导入失败：%2 条。").arg(rows).arg(failed);
}

QString ProgressText(int rows)
{
    return QStringLiteral("正在导入记录，共需要导入：%1条记录。").arg(rows);
}

QString OverLimitText()
{
    // With the limits of ExcelReader.h the ceiling is 64 + 128 + 128 + 128 MiB, so the text says
    // 448 MB.
    return QStringLiteral("该Excel文件太大或内容过多，超出了导入允许使用的内存（%1 MB），"
                          "请把数据分成几个较小的文件后再导入！")
        .arg(ExcelReader::MemoryCeilingBytes / (1024 * 1024));
}

}   // namespace ExcelImportSql

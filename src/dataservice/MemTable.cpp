/*
 * Implements an in-memory table whose cells are QVariants kept row-major in one list inside a
 * QSharedData block, together with a cursor and MemField handles that read and write at the
 * cursor's row. Every value written through setValue or the list form of appendRow first passes
 * coerceToFieldType, which turns the input into the column's stored type or rejects it. Null is
 * always stored as an invalid QVariant. Column names are looked up case-insensitively through an
 * upper-cased index, and a name that is not found is reported through a replaceable handler. Row
 * removals call clampCursor so the cursor stays on an existing row.
 */
#include "MemTable.h"

#include <atomic>
#include <cmath>
#include <limits>

struct MemTable::Data : public QSharedData {
    QList<MemColumn> columns;
    QHash<QString, int> index;   // upper-cased name -> column
    QList<QVariant> values;      // row-major, rows * columns.size()

    // The row count is derived from the cell count, for example 12 values over 3 columns give 4
    // rows; a table without columns has no rows.
    int rows() const { return columns.isEmpty() ? 0 : int(values.size() / columns.size()); }
};

namespace {

// value() returns a reference, so an out-of-range read needs a static invalid variant that
// outlives the call.
const QVariant &nullValue()
{
    static const QVariant v;
    return v;
}

// Succeeds only when the value is exactly an integer: a float must be whole and in range, a
// Currency must have no fraction, and anything else is parsed from its trimmed text, so 3.0 gives
// 3 while 3.5 and "abc" give false.
bool toInt64(const QVariant &in, qlonglong *out)
{
    switch (in.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Long:
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::Bool: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::ULong:
        *out = in.toLongLong();
        return true;
    case QMetaType::ULongLong: {
        const qulonglong u = in.toULongLong();
        // Values above the largest qlonglong are rejected instead of wrapping to negative numbers.
        if (u > qulonglong(std::numeric_limits<qlonglong>::max()))
            return false;
        *out = qlonglong(u);
        return true;
    }
    case QMetaType::Double: case QMetaType::Float: {
        const double d = in.toDouble();
        // The bound stays below the largest qlonglong (about 9.22e18), so the cast that follows
        // cannot overflow.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18)
            return false;
        *out = qlonglong(d);
        return true;
    }
    default:
        break;
    }
    if (in.metaType() == QMetaType::fromType<Currency>()) {
        const Currency c = in.value<Currency>();
        // The raw value is scaled by Currency::Scale, so raw 5*Scale gives 5 and any remainder
        // rejects the value.
        if (c.raw() % Currency::Scale != 0)
            return false;
        *out = c.raw() / Currency::Scale;
        return true;
    }
    bool ok = false;
    const qlonglong v = in.toString().trimmed().toLongLong(&ok);
    if (ok)
        *out = v;
    return ok;
}

bool toCurrency(const QVariant &in, Currency *out)
{
    if (in.metaType() == QMetaType::fromType<Currency>()) {
        *out = in.value<Currency>();
        return true;
    }
    switch (in.typeId()) {
    case QMetaType::Double: case QMetaType::Float: {
        const double d = in.toDouble();
        const CurrencyResult c = Currency::fromDouble(d);
        // fromDouble reports a double that cannot be held as a Currency, and such a value is
        // rejected.
        if (!c)
            return false;
        *out = *c;
        return true;
    }
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::UShort: {
        const qlonglong v = in.toLongLong();
        // Checks before multiplying, so v * Scale always fits in qint64.
        if (v > std::numeric_limits<qint64>::max() / Currency::Scale
            || v < std::numeric_limits<qint64>::min() / Currency::Scale)
            return false;
        *out = Currency::fromRaw(v * Currency::Scale);
        return true;
    }
    default:
        break;
    }
    // Other types, strings included, go through their text form and Currency::parse.
    const auto parsed = Currency::parse(in.toString());
    if (parsed)
        *out = *parsed;
    return parsed.has_value();
}

bool isNullInput(const QVariant &in)
{
    // An invalid variant and a typed null both count as null.
    return !in.isValid() || in.isNull();
}

} // namespace

bool isStorableDate(QDate d)
{
    // QDate also accepts years outside 1..9999; such dates are refused for storage.
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

// Maps an input to the stored form of a column type; *out is written only on success, and null
// input always succeeds as an invalid variant.
bool coerceToFieldType(FieldType type, const QVariant &in, QVariant *out)
{
    if (isNullInput(in)) {
        *out = QVariant();
        return true;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::TextBlob:
        // Byte arrays are read as UTF-8 text.
        if (in.typeId() == QMetaType::QByteArray)
            *out = QString::fromUtf8(in.toByteArray());
        else if (in.metaType() == QMetaType::fromType<Currency>())
            *out = in.value<Currency>().toString();
        else if (in.canConvert<QString>())
            *out = in.toString();
        else
            return false;
        return true;
    case FieldType::SmallInt:
    case FieldType::Integer: {
        qlonglong v = 0;
        if (!toInt64(in, &v))
            return false;
        // SmallInt allows -32768..32767 and Integer the int range, so 40000 is refused for
        // SmallInt but stored as an int for Integer.
        const qlonglong lo = type == FieldType::SmallInt ? -32768 : std::numeric_limits<int>::min();
        const qlonglong hi = type == FieldType::SmallInt ? 32767 : std::numeric_limits<int>::max();
        if (v < lo || v > hi)
            return false;
        *out = int(v);
        return true;
    }
    case FieldType::BigInt: {
        qlonglong v = 0;
        if (!toInt64(in, &v))
            return false;
        *out = v;
        return true;
    }
    case FieldType::Fixed: {
        Currency c;
        if (!toCurrency(in, &c))
            return false;
        *out = QVariant::fromValue(c);
        return true;
    }
    case FieldType::Double: {
        if (in.metaType() == QMetaType::fromType<Currency>()) {
            *out = in.value<Currency>().toDouble();
            return true;
        }
        bool ok = false;
        // Strings are trimmed before parsing, so " 2.5 " gives 2.5.
        const double d = in.typeId() == QMetaType::QString ? in.toString().trimmed().toDouble(&ok)
                                                           : in.toDouble(&ok);
        if (!ok)
            return false;
        *out = d;
        return true;
    }
    case FieldType::Date: {
        QDate d;
        if (in.typeId() == QMetaType::QDate)
            d = in.toDate();
        else if (in.typeId() == QMetaType::QDateTime)
            d = in.toDateTime().date();
        else
            d = QDate::fromString(in.toString().trimmed(), Qt::ISODate);
        if (!isStorableDate(d))
            return false;
        *out = d;
        return true;
    }
    case FieldType::Time: {
        QTime t;
        if (in.typeId() == QMetaType::QTime)
            t = in.toTime();
        else if (in.typeId() == QMetaType::QDateTime)
            t = in.toDateTime().time();
        else
            t = QTime::fromString(in.toString().trimmed(), Qt::ISODateWithMs);
        if (!t.isValid())
            return false;
        *out = t;
        return true;
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (in.typeId() == QMetaType::QDateTime)
            dt = toWallClock(in.toDateTime());
        else if (in.typeId() == QMetaType::QDate)
            dt = wallClock(in.toDate(), QTime(0, 0));
        else
            dt = toWallClock(QDateTime::fromString(in.toString().trimmed(), Qt::ISODateWithMs));
        if (!dt.isValid() || !isStorableDate(dt.date()))
            return false;
        *out = dt;
        return true;
    }
    case FieldType::BinaryBlob:
        if (in.typeId() == QMetaType::QByteArray)
            *out = in.toByteArray();
        else if (in.typeId() == QMetaType::QString)
            *out = in.toString().toUtf8();
        else
            return false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------- MemField

bool MemField::isValid() const
{
    // A field is readable only with a table, a found column and a current row, so a field made
    // from a missing name (column -1) reads as null.
    return m_table && m_column >= 0 && m_table->currentRow() >= 0;
}

QVariant MemField::value() const
{
    return isValid() ? m_table->value(m_table->currentRow(), m_column) : QVariant();
}

bool MemField::isNull() const
{
    // Null means an invalid stored variant, the form coerceToFieldType gives to every null input.
    return !value().isValid();
}

QString MemField::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QString();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    // The shortest form that reads back as the same double.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return v.toString();
    }
}

int MemField::asInteger() const
{
    // Truncates the 64-bit value to int.
    return int(asLargeInt());
}

qlonglong MemField::asLargeInt() const
{
    qlonglong v = 0;
    const QVariant in = value();
    if (in.metaType() == QMetaType::fromType<Currency>()) {
        // at the very end of the range a half cannot round up: the whole part is nearest
        const Currency c = in.value<Currency>();
        return c.rounded(0).value_or(c).raw() / Currency::Scale;
    }
    if (in.typeId() == QMetaType::Double)
        return qlonglong(std::llround(in.toDouble()));
    // Values that cannot be converted exactly, such as "abc", give 0.
    return toInt64(in, &v) ? v : 0;
}

Currency MemField::asCurrency() const
{
    Currency c;
    const QVariant in = value();
    // A null or unconvertible cell gives a default-constructed Currency.
    return in.isValid() && toCurrency(in, &c) ? c : Currency();
}

double MemField::asFloat() const
{
    const QVariant in = value();
    if (in.metaType() == QMetaType::fromType<Currency>())
        return in.value<Currency>().toDouble();
    bool ok = false;
    const double d = in.toDouble(&ok);
    return ok ? d : 0.0;
}

bool MemField::asBoolean() const
{
    const QVariant in = value();
    if (!in.isValid())
        return false;
    if (in.typeId() == QMetaType::QString) {
        const QString s = in.toString().trimmed();
        // Only "1" or "true" in any case count as true for strings, so the string "2" is false
        // while the integer 2 is true.
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return asLargeInt() != 0;
}

QDateTime MemField::asDateTime() const
{
    const QVariant in = value();
    switch (in.typeId()) {
    case QMetaType::QDate: return wallClock(in.toDate(), QTime(0, 0));
    // A time alone is placed on the fixed base day written here.
    case QMetaType::QTime: return wallClock(QDate(1899, 12, 30), in.toTime());
    case QMetaType::QDateTime: return toWallClock(in.toDateTime());
    default: return QDateTime();
    }
}

QByteArray MemField::asBytes() const
{
    const QVariant in = value();
    if (in.typeId() == QMetaType::QByteArray)
        return in.toByteArray();
    // Anything other than a byte array is turned into its asString text as UTF-8.
    return asString().toUtf8();
}

bool MemField::setValue(const QVariant &v)
{
    // False when there is no current row or when the value cannot be coerced to the column's type.
    return isValid() && m_table->setValue(m_table->currentRow(), m_column, v);
}

void MemField::clear()
{
    setValue(QVariant());
}

// ---------------------------------------------------------------------------- MemTable

MemTable::MemTable() : d(new Data) {}
MemTable::MemTable(const MemTable &) = default;
MemTable &MemTable::operator=(const MemTable &) = default;
MemTable::MemTable(MemTable &&o) noexcept
    : d(std::move(o.d)), m_row(o.m_row), m_eof(o.m_eof), m_bof(o.m_bof)
{
    // The source is left a usable empty table with no current row, not with an empty d.
    o.d = new Data;
    o.m_row = -1;
    o.m_eof = o.m_bof = true;
}
MemTable &MemTable::operator=(MemTable &&o) noexcept
{
    // Swapping hands this table's old contents to the source, which then releases them.
    d.swap(o.d);
    std::swap(m_row, o.m_row);
    std::swap(m_eof, o.m_eof);
    std::swap(m_bof, o.m_bof);
    return *this;
}
MemTable::~MemTable() = default;

int MemTable::columnCount() const
{
    return int(d->columns.size());
}

const MemColumn &MemTable::column(int index) const
{
    return d->columns.at(index);
}

QList<MemColumn> MemTable::columns() const
{
    return d->columns;
}

// Returns the new column's index. Because cells are row-major, existing rows are rebuilt with one
// null cell added at each row's end: 2 rows of [a b c d] become [a b null c d null].
int MemTable::addColumn(const QString &name, FieldType type, int size, int decimals)
{
    const int oldCount = columnCount();
    const int rows = rowCount();
    Data *w = d.data();
    w->columns.append(MemColumn{name, type, size, decimals});
    const QString key = name.toUpper();
    if (!w->index.contains(key))   // the first of two equal names wins, as in a select list
        w->index.insert(key, oldCount);
    if (rows > 0) {
        QList<QVariant> grown;
        grown.reserve(qsizetype(rows) * (oldCount + 1));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < oldCount; ++c)
                grown.append(w->values.at(qsizetype(r) * oldCount + c));
            grown.append(QVariant());
        }
        w->values = std::move(grown);
    }
    return oldCount;
}

namespace {

void defaultMissingField(const QString &name, const QStringList &columns)
{
    qWarning("MemTable: no field \"%s\" among %s", qUtf8Printable(name), qUtf8Printable(columns.join(u',')));
    // Q_ASSERT_X stops the program only in debug builds; release builds only log the warning.
    Q_ASSERT_X(false, "MemTable", "field name not in the table");
}

// Atomic so the handler can be swapped while other threads look up names.
std::atomic<MissingFieldHandler> g_missingField{&defaultMissingField};

} // namespace

MissingFieldHandler setMissingFieldHandler(MissingFieldHandler handler)
{
    // A null handler restores the default one; the previous handler is returned.
    return g_missingField.exchange(handler ? handler : &defaultMissingField);
}

int MemTable::indexOf(const QString &name) const
{
    // Case-insensitive, since the index holds upper-cased names; -1 when missing, with no report.
    return d->index.value(name.toUpper(), -1);
}

int MemTable::fieldIndex(const QString &name) const
{
    const int c = indexOf(name);
    if (c < 0) {
        QStringList names;
        for (const MemColumn &col : d->columns)
            names << col.name;
        // After the report -1 is still returned, so reads give null and writes are refused.
        g_missingField.load()(name, names);
    }
    return c;
}

// Compares count, type and name ignoring case; size and decimals are not compared.
bool MemTable::sameColumns(const MemTable &other) const
{
    if (columnCount() != other.columnCount())
        return false;
    for (int c = 0; c < columnCount(); ++c) {
        const MemColumn &a = column(c);
        const MemColumn &b = other.column(c);
        if (a.type != b.type || a.name.compare(b.name, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

int MemTable::rowCount() const
{
    return d->rows();
}

const QVariant &MemTable::value(int row, int column) const
{
    const Data *cd = d.constData();
    const int cols = int(cd->columns.size());
    // Any out-of-range cell, including column -1 from a missing name, reads as null.
    if (row < 0 || column < 0 || column >= cols || row >= cd->rows())
        return nullValue();
    return cd->values.at(qsizetype(row) * cols + column);
}

const QVariant *MemTable::rowCells(int row) const
{
    const Data *cd = d.constData();
    if (row < 0 || row >= cd->rows())
        return nullptr;
    return cd->values.constData() + qsizetype(row) * cd->columns.size();
}

QVariant MemTable::value(int row, const QString &columnName) const
{
    return value(row, fieldIndex(columnName));
}

bool MemTable::setValue(int row, int column, const QVariant &v)
{
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount())
        return false;
    QVariant stored;
    if (!coerceToFieldType(this->column(column).type, v, &stored))
        return false;
    // Row-major index: row 2, column 1 in a 3-column table is cell 7.
    d->values[qsizetype(row) * columnCount() + column] = std::move(stored);
    return true;
}

QVariantList MemTable::rowValues(int row) const
{
    QVariantList out;
    if (row < 0 || row >= rowCount())
        return out;
    const int cols = columnCount();
    out.reserve(cols);
    for (int c = 0; c < cols; ++c)
        out.append(d->values.at(qsizetype(row) * cols + c));
    return out;
}

int MemTable::appendRow()
{
    // Without columns no row can exist, since rows() would stay 0.
    if (columnCount() == 0)
        return -1;
    Data *w = d.data();
    // The new cells are null and the cursor moves to the new row.
    w->values.resize(w->values.size() + w->columns.size());
    const int row = rowCount() - 1;
    setCurrentRow(row);
    return row;
}

bool MemTable::appendRow(const QVariantList &values)
{
    const int cols = columnCount();
    // A shorter list leaves trailing cells null and a longer one is refused; one failed coercion
    // refuses the whole row with the table unchanged.
    if (cols == 0 || values.size() > cols)
        return false;
    QList<QVariant> coerced(cols);
    for (int c = 0; c < values.size(); ++c) {
        if (!coerceToFieldType(column(c).type, values.at(c), &coerced[c]))
            return false;
    }
    appendRawRow(coerced.data());
    setCurrentRow(rowCount() - 1);
    return true;
}

bool MemTable::insertRow(int before)
{
    const int cols = columnCount();
    if (cols == 0 || before < 0 || before > rowCount())
        return false;
    // Inserts one row of null cells at the start of row before; before == rowCount appends.
    d->values.insert(qsizetype(before) * cols, cols, QVariant());
    setCurrentRow(before);
    return true;
}

bool MemTable::deleteRow(int row)
{
    const int cols = columnCount();
    if (row < 0 || row >= rowCount())
        return false;
    d->values.remove(qsizetype(row) * cols, cols);
    // Keeps the cursor on a row: deleting the last row while standing on it moves to the new last
    // row.
    clampCursor();
    return true;
}

void MemTable::clearRows()
{
    d->values.clear();
    clampCursor();
}

void MemTable::clear()
{
    // Unlike clearRows, a fresh Data also drops the columns and the name index.
    d = new Data;
    clampCursor();
}

void MemTable::reserveRows(int rows)
{
    d->values.reserve(qsizetype(rows) * columnCount());
}

// Moves cells in without coercion; values must point at columnCount cells already in stored form.
void MemTable::appendRawRow(QVariant *values)
{
    Data *w = d.data();
    const qsizetype cols = w->columns.size();
    for (qsizetype c = 0; c < cols; ++c)
        w->values.append(std::move(values[c]));
}

// No coercion either; returns the first new cell, or nullptr when the cell count does not match
// the columns.
QVariant *MemTable::appendRawRowCopy(const QList<QVariant> &cells)
{
    Data *w = d.data();
    if (cells.size() != w->columns.size())
        return nullptr;
    const qsizetype start = w->values.size();
    w->values.append(cells);
    return w->values.data() + start;
}

bool MemTable::appendTable(const MemTable &other, QString *error)
{
    if (!sameColumns(other)) {
        if (error)
            *error = QStringLiteral("数据包的列与表的列不同，不能追加");
        return false;
    }
    if (other.rowCount() == 0)
        return true;
    const QList<QVariant> src = other.d->values;   // keeps a self-append safe
    d->values.append(src);
    // The cursor goes to the first row only if there was no current row.
    if (m_row < 0)
        first();
    return true;
}

void MemTable::clampCursor()
{
    const int rows = rowCount();
    if (rows == 0) {
        m_row = -1;
        m_eof = m_bof = true;
    } else if (m_row >= rows || m_row < 0) {
        // A negative row goes to 0 and one past the end to the last row, so with 5 rows an index
        // of 5 becomes 4.
        m_row = m_row < 0 ? 0 : rows - 1;
        m_eof = m_bof = false;
    }
}

void MemTable::first()
{
    m_row = rowCount() > 0 ? 0 : -1;
    // On an empty table eof is set and the row is -1; bof is always set.
    m_eof = m_row < 0;
    m_bof = true;
}

void MemTable::last()
{
    m_row = rowCount() - 1;
    // eof is set at once, so eof() is true right after last().
    m_eof = true;
    m_bof = m_row < 0;
}

void MemTable::next()
{
    if (m_row + 1 < rowCount()) {
        ++m_row;
        m_bof = false;
        m_eof = false;
    } else {
        // At the last row the cursor stays where it is and only eof is set.
        m_eof = true;
    }
}

void MemTable::prior()
{
    if (m_row > 0) {
        --m_row;
        m_eof = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

bool MemTable::eof() const
{
    // An empty table is always at both eof and bof, whatever the flags say.
    return m_eof || rowCount() == 0;
}

bool MemTable::bof() const
{
    return m_bof || rowCount() == 0;
}

bool MemTable::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    m_row = row;
    m_eof = m_bof = false;
    return true;
}

MemField MemTable::fieldByName(const QString &name)
{
    // A missing name gives a field with column -1 that reads null and refuses writes.
    return MemField(this, fieldIndex(name));
}

QVariant MemTable::fieldValue(const QString &name) const
{
    return value(m_row, fieldIndex(name));
}

namespace {

bool keyMatches(const QVariant &cell, const QVariant &wanted, FieldType type, LocateOptions options)
{
    // A null key matches only null cells.
    if (!wanted.isValid() || wanted.isNull())
        return !cell.isValid();
    if (!cell.isValid())
        return false;
    if (type == FieldType::String || type == FieldType::TextBlob) {
        const QString have = cell.toString();
        const QString want = wanted.toString();
        const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive)
                                           ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // PartialKey turns the test into a prefix match, so "ab" matches "abc".
        if (options.testFlag(LocateOption::PartialKey))
            return have.startsWith(want, cs);
        return have.compare(want, cs) == 0;
    }
    QVariant coerced;
    // Other types coerce the wanted value to the column's type before comparing, so "12" finds an
    // Integer 12; an unconvertible value never matches.
    if (!coerceToFieldType(type, wanted, &coerced))
        return false;
    return coerced == cell;
}

} // namespace

int MemTable::findRow(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const
{
    // Names are separated by ';' and empty pieces are skipped, so "A;;B" names two fields.
    const QStringList names = keyFields.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty())
        return -1;
    QList<int> cols;
    for (const QString &n : names) {
        const int c = fieldIndex(n.trimmed());
        if (c < 0)
            return -1;
        cols.append(c);
    }
    QVariantList wanted;
    // A single key may be given bare; otherwise the value must be a list with one element per
    // field, or the search gives -1.
    if (cols.size() == 1 && keyValues.typeId() != QMetaType::QVariantList)
        wanted.append(keyValues);
    else
        wanted = keyValues.toList();
    if (wanted.size() != cols.size())
        return -1;
    const int rows = rowCount();
    // Linear scan; the first matching row wins.
    for (int r = 0; r < rows; ++r) {
        bool all = true;
        for (int k = 0; k < cols.size() && all; ++k)
            all = keyMatches(value(r, cols[k]), wanted[k], column(cols[k]).type, options);
        if (all)
            return r;
    }
    return -1;
}

bool MemTable::locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    const int r = findRow(keyFields, keyValues, options);
    if (r < 0)
        return false;
    // The cursor moves only when a row is found.
    return setCurrentRow(r);
}

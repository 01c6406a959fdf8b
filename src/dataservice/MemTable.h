#pragma once
// The in-memory result table: a column list and rows of values, kept in one flat
// vector (row-major). Copies share their data until one of them is changed
// (copy-on-write); each copy keeps its own cursor.
//
// Values per column type (a null cell is an invalid QVariant):
//   String, TextBlob -> QString        SmallInt, Integer -> int     BigInt -> qlonglong
//   Fixed -> Currency                  Double -> double             Date -> QDate
//   Time -> QTime                      DateTime -> QDateTime (local) BinaryBlob -> QByteArray
#include "Currency.h"

#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

enum class FieldType : quint8 {
    String,
    SmallInt,
    Integer,
    BigInt,
    Fixed,
    Double,
    Date,
    Time,
    DateTime,
    TextBlob,
    BinaryBlob,
};
inline constexpr int FieldTypeCount = int(FieldType::BinaryBlob) + 1;

struct MemColumn {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;      // characters for String; precision for Fixed; 0 otherwise
    int decimals = 0;  // scale for Fixed

    bool operator==(const MemColumn &) const = default;
};

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// Dates the database can hold: 0001-01-01 to 9999-12-31.
bool isStorableDate(QDate d);

// Converts a value to the stored form of a column type. A null or empty-invalid input
// gives a null cell. Returns false when the value cannot be represented (then *out is
// left untouched).
bool coerceToFieldType(FieldType type, const QVariant &in, QVariant *out);
// (Dates and timestamps outside the storable range are refused.)

// Timestamps are wall-clock values (the database's TIMESTAMP has no time zone): the
// in-memory table keeps them as QDateTime with the UTC spec, holding the same date and
// time of day. That is exact across daylight-saving changes and cheap to build.
inline QDateTime wallClock(const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC); }
inline QDateTime toWallClock(const QDateTime &dt)
{
    return dt.timeSpec() == Qt::UTC || !dt.isValid() ? dt : QDateTime(dt.date(), dt.time(), Qt::UTC);
}

class MemTable;

// Called when a field is addressed by a name its table does not have: fieldByName,
// fieldValue, value by name, the key fields of locate/findRow. Hundreds of field
// names are typed into windows, and a typo must not pass for a null value. The
// default handler logs a warning and, in debug builds, fails an assertion; test
// programs install one that fails the running test. indexOf() is the quiet lookup
// for code that asks whether a field exists.
using MissingFieldHandler = void (*)(const QString &name, const QStringList &columns);
// Installs a handler (nullptr: the default) and returns the one it replaces.
MissingFieldHandler setMissingFieldHandler(MissingFieldHandler handler);

// A cell of the current row addressed by column name, as returned by fieldByName().
// An unknown field is reported (see MissingFieldHandler) and reads as null;
// isValid() tells it apart.
class MemField {
public:
    MemField() = default;
    MemField(MemTable *table, int column) : m_table(table), m_column(column) {}

    bool isValid() const;
    bool isNull() const;
    QVariant value() const;
    QString asString() const;      // display text (Fixed in shortest exact form, dates ISO)
    int asInteger() const;
    qlonglong asLargeInt() const;
    Currency asCurrency() const;
    double asFloat() const;
    bool asBoolean() const;        // non-zero number or "1"/"true"
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // Writes into the current row; false when there is no row, no such field or the
    // value does not fit the column type.
    bool setValue(const QVariant &v);
    void clear();                  // sets the cell to null

private:
    MemTable *m_table = nullptr;
    int m_column = -1;
};

class MemTable {
public:
    MemTable();
    MemTable(const MemTable &);
    MemTable &operator=(const MemTable &);
    MemTable(MemTable &&) noexcept;
    MemTable &operator=(MemTable &&) noexcept;
    ~MemTable();

    // Columns. Adding a column to a table that holds rows gives every row a null cell.
    int columnCount() const;
    const MemColumn &column(int index) const;
    QList<MemColumn> columns() const;
    int addColumn(const QString &name, FieldType type, int size = 0, int decimals = 0);
    // Case-insensitive lookup, -1 when absent (quiet: no missing-field report).
    int indexOf(const QString &name) const;
    // The same lookup for a field the caller relies on: a missing one is reported
    // through the missing-field handler, then -1.
    int fieldIndex(const QString &name) const;
    bool sameColumns(const MemTable &other) const;

    // Rows.
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    const QVariant &value(int row, int column) const;
    QVariant value(int row, const QString &columnName) const;
    // Coerces to the column type; false for a bad position or an unfit value.
    bool setValue(int row, int column, const QVariant &v);
    QVariantList rowValues(int row) const;
    // The row's cells in column order, for readers that walk many rows; nullptr for a
    // bad row. Valid until the table is next changed.
    const QVariant *rowCells(int row) const;

    int appendRow();                          // a row of nulls; returns its index; cursor moves to it
    bool appendRow(const QVariantList &values); // values coerced in column order
    bool insertRow(int before);               // row of nulls at position; cursor moves to it
    bool deleteRow(int row);
    void clearRows();
    void clear();                             // rows and columns
    void reserveRows(int rows);
    // Raw append used by loaders: moves already-coerced values of one row in.
    void appendRawRow(QVariant *values);
    // Raw append used by loaders that decode in place: appends a copy of `cells` (one
    // value of the column's type per column) and returns the new row's first cell, or
    // nullptr when the count is wrong. The caller stores values of the column types
    // only. The pointer stays valid until the table is next changed.
    QVariant *appendRawRowCopy(const QList<QVariant> &cells);
    // Appends the rows of a table with the same columns (names case-insensitive, types
    // equal); refuses otherwise with a message in *error.
    bool appendTable(const MemTable &other, QString *error = nullptr);

    // Cursor (0-based row index; -1 on an empty table).
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    int currentRow() const { return m_row; }
    int recNo() const { return m_row + 1; }   // 1-based; 0 on an empty table
    bool setCurrentRow(int row);

    MemField fieldByName(const QString &name);
    QVariant fieldValue(const QString &name) const;  // current row

    // Moves the cursor to the first row whose key columns equal the values. keyFields is
    // a ";"-separated list of column names; keyValues holds one value per key column
    // (a single value may be passed bare for one column). CaseInsensitive compares texts
    // without case; PartialKey accepts a text that starts with the value.
    bool locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    int findRow(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {}) const;

private:
    struct Data;
    QSharedDataPointer<Data> d;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;

    void clampCursor();
};

Q_DECLARE_METATYPE(MemTable)

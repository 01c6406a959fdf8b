#pragma once
// Reading the parts of a zip package (an .xlsx workbook) with zlib. The program
// cannot use a zip library that brings its own copy of minizip's functions: the
// spreadsheet writer of the grids and reports calls the system's minizip by the same
// names, and in one process one of the two would get the other's. So the few things
// a workbook needs are read here: the central directory, stored and deflated parts,
// their CRC. Anything else (encryption, zip64, other methods) is refused with a
// reason; sizes recorded in the file are never trusted beyond the caller's limit.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TZipPackage {
public:
    // Reads the central directory of a whole zip file held in memory.
    bool open(const QByteArray &data, QString *error);
    QStringList names() const;
    // The unpacked size the directory records for a part; -1 when there is none.
    qint64 unpackedSize(const QString &name) const;
    // The unpacked content of a part, found by name without regard to case (as
    // package part names compare). Refused when larger than maxBytes.
    bool read(const QString &name, qint64 maxBytes, QByteArray *out, QString *error) const;

private:
    struct Entry {
        QString name;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    QByteArray m_data;
    QList<Entry> m_entries;
    QHash<QString, int> m_byName;   // lower-case name -> entry
};

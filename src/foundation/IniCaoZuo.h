#pragma once
// Settings (INI) files with the semantics of the Windows profile functions:
// sections and keys compare without regard to case, the first occurrence wins,
// blanks around keys and values are ignored and a value in matching double or
// single quotes loses them; a missing file, section or key gives the default.
// Every call opens the file, does one read or write, and closes it again.
// Writes are silent: a file that cannot be written (say, its folder is missing)
// is simply left as it was.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

using TStrArr_kv = QStringList;

QString IniReadStr(const QString &key, const QString &section, const QString &fileName, const QString &def);
// Decimal text with an optional sign, or "0x" followed by up to 8 hex digits (read as
// a 32-bit pattern, so "0xFFFFFFFF" is -1). Anything else, or an out-of-range
// number, gives the default.
int IniReadInt(const QString &key, const QString &section, const QString &fileName, int def);
// Any non-zero integer is yes, 0 is no; a value that is not a number gives the default.
bool IniReadBool(const QString &key, const QString &section, const QString &fileName, bool def);
// Comma-separated list. The stored value replaces the default only when it differs
// from the default joined with ","; so a default item that itself holds a comma
// survives as long as nothing else was stored.
void IniReadStrArr(const QString &key, const QString &section, const QString &fileName, TStrArr_kv &out,
                   const TStrArr_kv &def);

// Replaces the first occurrence of the key in place, or appends the key at the end
// of its section, or appends a new section at the end of the file. Line breaks in
// the value are written as blanks so that a value can never start a line of its own.
// False when the file could not be written (it is then left as it was).
bool IniWriteStr(const QString &key, const QString &section, const QString &value, const QString &fileName);
bool IniWriteInt(const QString &key, const QString &section, int value, const QString &fileName);
bool IniWriteBool(const QString &key, const QString &section, bool value, const QString &fileName);

// All section names in file order (each once, spelled as first met).
QStringList IniReadSections(const QString &fileName);
// The key/value pairs of a section in file order, values as IniReadStr returns them;
// a key that occurs twice is listed once, with its first value.
QList<QPair<QString, QString>> IniReadSection(const QString &section, const QString &fileName);

// A settings file read once, for callers that read many keys in a row (column
// files). Same rules as the functions above, which are built on it. The parsed file
// is kept between reads while the file stays unchanged (FileCache.h), so repeated
// reads of a large file do not parse it again; copies share it.
class IniDocument {
public:
    explicit IniDocument(const QString &fileName);
    bool exists() const { return m_content->exists; }

    // found (optional) tells whether the key is there.
    QString readStr(const QString &key, const QString &section, const QString &def, bool *found = nullptr) const;
    int readInt(const QString &key, const QString &section, int def) const;
    bool readBool(const QString &key, const QString &section, bool def) const;
    void readStrArr(const QString &key, const QString &section, TStrArr_kv &out, const TStrArr_kv &def) const;
    QStringList sections() const;
    QList<QPair<QString, QString>> section(const QString &name) const;

    // The parsed file.
    struct Section {
        QString name;
        QList<QPair<QString, QString>> pairs;  // first occurrence of each key, in file order
        QHash<QString, qsizetype> index;       // case-folded key -> position in pairs
    };
    struct Content {
        bool exists = false;
        QList<Section> sections;               // first occurrence of each section, in file order
        QHash<QString, qsizetype> index;       // case-folded name -> position in sections
    };

private:
    const Section *find(const QString &name) const;

    std::shared_ptr<const Content> m_content;
};

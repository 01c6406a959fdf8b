#pragma once
// Reading and writing the system's own text files: settings files, the error log
// and column files. Files are written as UTF-8 with CR LF line ends; a file that is
// not valid UTF-8 (one carried over from an older Windows installation) is read
// as GB18030.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The whole text of a file. Valid UTF-8 (with or without BOM) decodes as UTF-8,
// anything else as GB18030 (bytes that are not GB18030 either become U+FFFD).
// A missing or unreadable file gives an empty text; *exists tells whether the
// file is there at all.
QString readTextFile(const QString &path, bool *exists = nullptr);
// The same decoding for bytes already read.
QString decodeTextBytes(QByteArray bytes);

// Splits a text into lines at CR LF, LF or CR. A line break at the very end does
// not start another (empty) line; an empty text has no lines.
QStringList splitTextLines(const QString &text);

// Writes the lines as UTF-8, each followed by CR LF. The file is replaced only when
// the whole text was written, so a failed write leaves the old file. Returns false
// on failure (for example when the folder does not exist).
bool writeTextFile(const QString &path, const QStringList &lines);

// The text in code page 936 (GBK). A character that GBK cannot encode becomes "?".
QByteArray toGbk(const QString &text);

#pragma once
// The text of a template file: its bytes decoded by the byte order mark or the
// XML declaration. Templates are written back in UTF-8, so only encodings that
// decode strictly and keep the markup's ASCII characters as they are are read
// (UTF-8, UTF-16, UTF-32 and the common legacy code pages such as GBK or
// windows-1252); anything else, such as UTF-7, is refused with a message rather
// than read into something that would not save the same.
#include <QByteArray>
#include <QString>

namespace report {

// False with *error set (naming the encoding, and the line where the bytes stop
// being valid) when the bytes cannot be read as template text.
// *note, when given, is set when the bytes were read in another encoding than
// the declared one.
bool decodeTemplateBytes(const QByteArray &bytes, QString *text, QString *error, QString *note = nullptr);

}  // namespace report

#pragma once
// MD5 digests (RFC 1321) as 32 lower-case hex digits.
#include <QString>

// Digest of the text's GBK (code page 936) bytes, as the stored password digests are.
QString StrToMd5(const QString &text);
// Digest of the file's bytes; an empty text when the file cannot be read.
QString FileToMd5(const QString &fileName);

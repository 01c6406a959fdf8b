#pragma once
// Data packets: the two travelling forms of an in-memory table.
//
// XML packet (client-dataset style):
//   <?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>
//   <FIELD attrname="DJBH" fieldtype="string.uni" WIDTH="42"/>...</FIELDS><PARAMS/></METADATA>
//   <ROWDATA><ROW DJBH="No-1" .../></ROWDATA></DATAPACKET>
// A null cell is an absent attribute. Field types: "string.uni" (WIDTH in bytes, two per
// character; "string" with WIDTH in characters is read too), "i2", "i4", "i8", "r8",
// "fixed" (WIDTH precision, DECIMALS scale), "date" (yyyymmdd), "time" (hh:mm:sszzz),
// "dateTime" (yyyymmddThh:mm:sszzz), "bin.hex" with SUBTYPE="Text" (plain text) or
// SUBTYPE="Binary" (base64). A column name that is not a valid, unique XML name is
// written with a made-up attrname and its real name in "fieldname".
// XML 1.0 cannot carry control characters other than tab, CR and LF (nor unpaired
// surrogates); such characters are written as U+FFFD. The byte form keeps every
// character of valid Unicode text (texts are stored as UTF-8).
//
// Byte packet: "SHDP" magic, version, columns, rows, one flag byte per cell and the value,
// all integers big-endian, texts as UTF-8 with a 32-bit length.
//
// Readers never trust their input: a malformed packet gives false and a message that
// starts with "数据包格式错误".
#include "MemTable.h"

#include <QByteArray>
#include <QString>

namespace DataPacket {

QString toXml(const MemTable &table);
bool fromXml(const QString &xml, MemTable *out, QString *error = nullptr);

QByteArray toBytes(const MemTable &table);
bool fromBytes(const QByteArray &bytes, MemTable *out, QString *error = nullptr);

// A packet as it travels in a packet list: QString = XML, QByteArray = byte form.
bool fromVariant(const QVariant &packet, MemTable *out, QString *error = nullptr);

// Appends the rows of a packet with the same columns to a table.
bool appendPacket(MemTable &table, const QVariant &packet, QString *error = nullptr);

inline constexpr quint32 ByteMagic = 0x53484450;   // "SHDP"
inline constexpr quint16 ByteVersion = 1;

} // namespace DataPacket

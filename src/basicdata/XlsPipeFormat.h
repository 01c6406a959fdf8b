#pragma once
// The stream in which the .xls reading child (shdxls) hands a workbook to the program:
// a header, then records of one tag byte, a 32-bit little-endian payload length and
// the payload. Plain C++ without Qt: the child writes it, XlsPipe.h reads it back and
// trusts none of it.
//
//   header  "SHX1"
//   'S'     a sheet name, UTF-8
//   'C'     a cell: u32 row (0 = the first), u16 column, u8 kind, then by kind:
//             Text, OverLong, Unreadable: UTF-8 text (OverLong: the text's beginning)
//             Number: 8-byte IEEE double; Boolean: u8 0 or 1
//             Date: u16 year, u8 month, u8 day; DateTime: the date, u8 hour, minute, second
//           cells come row by row, each row's columns ascending
//   'E'     a failure: u8 FailCode, then UTF-8 detail; nothing follows but 'Z'
//   'Z'     the end; a stream without it was cut short
#include <cstdint>
#include <string>
#include <string_view>

namespace XlsPipe {

inline constexpr std::string_view Header = "SHX1";
enum Tag : char { SheetTag = 'S', CellTag = 'C', ErrorTag = 'E', EndTag = 'Z' };
enum CellKind : uint8_t {
    KText = 1,
    KOverLong = 2,
    KNumber = 3,
    KDate = 4,
    KDateTime = 5,
    KUnreadable = 6,
    KBoolean = 7
};
enum FailCode : uint8_t { FailDamaged = 1, FailLimit = 2, FailEncrypted = 3 };
// No record is longer: a cell's text is cut to at most 32 767 characters of up to four
// UTF-8 bytes, and a sheet name or a failure's detail to less.
inline constexpr uint32_t MaxRecordBytes = 4 * 32767 + 16;

inline void putU16(std::string &out, uint16_t v)
{
    out += char(v & 0xff);
    out += char(v >> 8);
}

inline void putU32(std::string &out, uint32_t v)
{
    putU16(out, uint16_t(v & 0xffff));
    putU16(out, uint16_t(v >> 16));
}

inline void putRecord(std::string &out, Tag tag, std::string_view payload)
{
    out += char(tag);
    putU32(out, uint32_t(payload.size()));
    out += payload;
}

// The head of a cell record's payload; the caller appends the value.
inline std::string cellHead(uint32_t row, uint16_t column, CellKind kind)
{
    std::string p;
    putU32(p, row);
    putU16(p, column);
    p += char(kind);
    return p;
}

// The first maxChars characters of a UTF-8 text (never more than MaxRecordBytes - 16
// bytes), and whether the text was longer.
inline std::string_view utf8Prefix(std::string_view text, uint32_t maxChars, bool *cut)
{
    size_t at = 0;
    uint32_t chars = 0;
    while (at < text.size() && chars < maxChars && at < MaxRecordBytes - 16 - 4) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        at = at + length > text.size() ? text.size() : at + length;
        ++chars;
    }
    *cut = at < text.size();
    return text.substr(0, at);
}

}   // namespace XlsPipe

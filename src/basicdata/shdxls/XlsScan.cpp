/*
 * Pulls a workbook stream out of a compound file held in memory and checks the sheet sizes its
 * records claim. Container::open() validates the header and gathers the allocation table's sector
 * numbers from the header and any chained lists. It then loads the table and reads the directory
 * and small-stream table through their chains. stream() finds a named entry and reads it through
 * the main table or, below the size cutoff, in 64-byte pieces of the root entry's small-stream
 * area. Every chain walk is bounded by the file's sector count, so a looping chain ends in
 * failure. Check() compares the largest rows × columns claim with an allowance that grows with the
 * stream's size.
 */
#include "XlsScan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace XlsScan {

namespace {

constexpr uint32_t kEndOfChain = 0xfffffffe;
constexpr uint32_t kFreeSector = 0xffffffff;
constexpr size_t kHeaderBytes = 512;
constexpr size_t kEntryBytes = 128;

uint16_t u16(std::string_view d, size_t at)
{
    return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}

uint32_t u32(std::string_view d, size_t at)
{
    return uint32_t(u16(d, at)) | (uint32_t(u16(d, at + 2)) << 16);
}

// The compound file's sectors, its allocation table and its directory.
class Container {
public:
    bool open(std::string_view file, std::string *why)
    {
        m_file = file;
        if (file.size() < kHeaderBytes || file.substr(0, 8) != std::string_view("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8))
            return fail(why, "no compound file header");
        // The sector size is stored as a power of two; only 9 and 12, i.e. 512- or 4096-byte
        // sectors, are accepted.
        const uint16_t shift = u16(file, 0x1e);
        if (shift != 9 && shift != 12)
            return fail(why, "sector size");
        m_sector = size_t(1) << shift;
        m_miniCutoff = u32(file, 0x38);
        // E.g. a 10,000-byte file with 512-byte sectors gives 20. No table may list more sectors
        // than that, and no chain may take more steps.
        m_sectors = (file.size() + m_sector - 1) / m_sector;   // an upper bound of any chain's length
        // The table's sectors: 109 in the header, the rest in a chain of further lists.
        std::vector<uint32_t> fatSectors;
        const uint32_t fatCount = u32(file, 0x2c);
        if (fatCount > m_sectors)
            return fail(why, "allocation table larger than the file");
        // The header holds up to 109 table-sector numbers from 0x4c; only fatCount of them are
        // taken.
        for (size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(file, 0x4c + 4 * i));
        uint32_t difat = u32(file, 0x44);
        // Further numbers come from list sectors chained from 0x44. The step bound stops a list
        // that loops back on itself.
        for (size_t steps = 0; fatSectors.size() < fatCount; ++steps) {
            if (steps > m_sectors || !sectorFits(difat))
                return fail(why, "damaged allocation list");
            const size_t at = offsetOf(difat);
            // Each list sector holds sector/4 − 1 numbers and ends with the next list sector's
            // number, e.g. 127 numbers per 512-byte sector.
            for (size_t i = 0; i + 1 < m_sector / 4 && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(file, at + 4 * i));
            difat = u32(file, at + m_sector - 4);
        }
        // Each table sector adds sector/4 next-sector numbers, so m_fat is indexed directly by
        // sector number.
        for (uint32_t s : fatSectors) {
            if (!sectorFits(s))
                return fail(why, "allocation table outside the file");
            for (size_t i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(file, offsetOf(s) + 4 * i));
        }
        // The directory and the small-stream table are read to their chain's end (SIZE_MAX, not
        // exact). A small-stream table whose start is the free marker stays empty.
        return chain(m_fat, u32(file, 0x30), &m_directory, SIZE_MAX, why, false)
            && chain(m_fat, u32(file, 0x3c), &m_miniFatBytes, SIZE_MAX, why, false);
    }

    // The named stream's bytes (names compare without regard to ASCII case).
    bool stream(const char *const *names, std::string *out, std::string *why)
    {
        if (m_directory.size() < kEntryBytes)
            return fail(why, "no directory");
        const std::string_view dir(m_directory);
        const uint32_t miniStart = u32(dir, 0x74);   // the root entry holds the small streams
        const uint32_t miniSize = u32(dir, 0x78);
        // Entries are tried in order. The first whose type byte is 2 and whose name matches one of
        // names is read, and no later entry is looked at.
        for (size_t at = 0; at + kEntryBytes <= dir.size(); at += kEntryBytes) {
            if (dir[at + 0x42] != 2 || !nameIs(dir.substr(at, kEntryBytes), names))
                continue;
            const uint32_t size = u32(dir, at + 0x78);
            const uint32_t start = u32(dir, at + 0x74);
            // Streams at or above the header's cutoff are read through the main table with an
            // exact size. Smaller ones are cut from the root entry's small-stream area.
            if (size >= m_miniCutoff)
                return chain(m_fat, start, out, size, why, true);
            std::string mini;
            if (!chain(m_fat, miniStart, &mini, miniSize, why, true))
                return false;
            std::vector<uint32_t> miniFat;
            for (size_t i = 0; i + 4 <= m_miniFatBytes.size(); i += 4)
                miniFat.push_back(u32(m_miniFatBytes, i));
            return miniChain(miniFat, mini, start, size, out, why);
        }
        return fail(why, "no workbook stream");
    }

private:
    static bool fail(std::string *why, const char *text)
    {
        *why = text;
        return false;
    }

    bool sectorFits(uint32_t s) const { return s < m_sectors && offsetOf(s) + m_sector <= m_file.size(); }
    // Sector numbers count from the end of the header: sector 0 begins one sector size in, e.g. at
    // byte 512, and sector 3 at 2,048.
    size_t offsetOf(uint32_t s) const { return (size_t(s) + 1) * m_sector; }

    // Follows a chain of sectors; exact: the chain must hold size bytes.
    bool chain(const std::vector<uint32_t> &fat, uint32_t s, std::string *out, size_t size, std::string *why,
               bool exact)
    {
        out->clear();
        for (size_t steps = 0; s != kEndOfChain && out->size() < size; ++steps) {
            if (s == kFreeSector && !exact && out->empty())
                return true;   // an optional chain that is absent
            if (steps > m_sectors || s >= fat.size() || !sectorFits(s))
                return fail(why, "damaged sector chain");
            out->append(m_file.substr(offsetOf(s), m_sector));
            s = fat[s];
        }
        if (out->size() < size && exact)
            return fail(why, "stream shorter than its size");
        if (out->size() > size)
            out->resize(size);
        return true;
    }

    // Runs until size bytes are gathered, with no end marker looked for. Each step must stay
    // within the small table, and the small area must hold the whole 64-byte piece.
    static bool miniChain(const std::vector<uint32_t> &miniFat, const std::string &mini, uint32_t s, size_t size,
                          std::string *out, std::string *why)
    {
        constexpr size_t kMini = 64;
        out->clear();
        for (size_t steps = 0; out->size() < size; ++steps) {
            if (steps > miniFat.size() || s >= miniFat.size() || (size_t(s) + 1) * kMini > mini.size())
                return fail(why, "damaged small stream");
            out->append(mini, size_t(s) * kMini, kMini);
            s = miniFat[s];
        }
        out->resize(size);
        return true;
    }

    // The length at 0x40 counts UTF-16 bytes including the closing null. So "Workbook" (8
    // characters) is stored as 18 bytes, and 18/2 − 1 = 8 matches. A non-ASCII code unit fails;
    // ASCII letters compare after bit 0x20 is set on both sides.
    static bool nameIs(std::string_view entry, const char *const *names)
    {
        const uint16_t bytes = u16(entry, 0x40);
        if (bytes < 2 || bytes > 64)
            return false;
        for (const char *const *n = names; *n; ++n) {
            const std::string_view name(*n);
            if (size_t(bytes / 2 - 1) != name.size())
                continue;
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i) {
                const uint16_t c = u16(entry, 2 * i);
                same = c < 128 && (char(c) | 0x20) == (name[i] | 0x20);
            }
            if (same)
                return true;
        }
        return false;
    }

    std::string_view m_file;
    size_t m_sector = 512;
    size_t m_sectors = 0;
    uint32_t m_miniCutoff = 4096;
    std::vector<uint32_t> m_fat;
    std::string m_directory;
    std::string m_miniFatBytes;
};

}   // namespace

bool WorkbookStream(std::string_view file, std::string *stream, std::string *why)
{
    // The list ends at nullptr, which nameIs relies on to stop.
    static const char *const names[] = {"Workbook", "Book", nullptr};
    Container c;
    return c.open(file, why) && c.stream(names, stream, why);
}

Result Check(std::string_view file)
{
    Result r;
    std::string stream;
    if (!WorkbookStream(file, &stream, &r.detail))
        return r;
    r.streamBytes = uint32_t(stream.size());
    // E.g. a 10,000-byte stream may claim 65,536 + 640,000 = 705,536 cells. From 30,694 bytes on,
    // the 2,000,000 cell limit is the smaller.
    const uint64_t allowed = std::min<uint64_t>(MaxCells, FreeCells + CellsPerByte * stream.size());
    // DIMENSIONS (0x0200; 0x0000 in the oldest files): rows and columns up to which the
    // sheet's cells reach, 32-bit rows in the newest layout (14 bytes), 16-bit before.
    for (size_t at = 0; at + 4 <= stream.size();) {
        // Each record is a 16-bit type and a 16-bit length followed by its body. substr cuts a
        // body that runs past the stream's end, and at then passes the end, which ends the walk.
        const uint16_t type = u16(stream, at);
        const uint16_t length = u16(stream, at + 2);
        const std::string_view body = std::string_view(stream).substr(at + 4, length);
        at += 4 + size_t(length);
        if (type != 0x0200 && type != 0x0000)
            continue;
        uint64_t rows = 0;
        uint64_t columns = 0;
        // A body of 14 bytes or more is read in the newer layout, and one of 8 to 13 bytes in the
        // older. Shorter DIMENSIONS records are skipped.
        if (body.size() >= 14) {
            rows = u32(body, 4);
            columns = u16(body, 10);
        } else if (body.size() >= 8) {
            rows = u16(body, 2);
            columns = u16(body, 6);
        } else {
            continue;   // too short to be read by anyone
        }
        // A 32-bit row count times a 16-bit column count always fits in 64 bits. Only the largest
        // claim over all records is kept.
        r.largestClaim = std::max(r.largestClaim, rows * columns);
    }
    if (r.largestClaim > allowed) {
        r.verdict = Verdict::OverLimit;
        r.detail = "a sheet claims " + std::to_string(r.largestClaim) + " cells, a workbook stream of "
            + std::to_string(stream.size()) + " bytes may claim " + std::to_string(allowed);
        return r;
    }
    r.verdict = Verdict::Ok;
    return r;
}

}   // namespace XlsScan

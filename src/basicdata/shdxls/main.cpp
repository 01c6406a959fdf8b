// shdxls: reads one .xls workbook for the program in a process of its own. The program
// starts it with the file as standard input, limits its memory and takes its rights
// (ExcelReaderXls.cpp); it answers on standard output in the stream of XlsPipeFormat.h.
//   shdxls names                  the sheet names
//   shdxls sheet <index> <chars>  the cells of a sheet, texts cut to <chars> characters
// FreeXL runs only here: whatever a crafted file does to it stays in this process.
#include "XlsPipeFormat.h"
#include "XlsScan.h"

#include <freexl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace XlsPipe;

// Output is collected here. record() flushes it once it passes 64 KiB, and finish() writes the
// rest before exiting.
std::string g_out;

// write may take only part of the buffer, so it is retried from where it stopped. A failed or zero
// write exits at once with status 3, as no answer can be sent any more.
void flushOut()
{
    size_t at = 0;
    while (at < g_out.size()) {
        const ssize_t n = write(STDOUT_FILENO, g_out.data() + at, g_out.size() - at);
        if (n <= 0)
            _exit(3);
        at += size_t(n);
    }
    g_out.clear();
}

void record(Tag tag, std::string_view payload)
{
    putRecord(g_out, tag, payload);
    if (g_out.size() > 1 << 16)
        flushOut();
}

// Every answer, success or failure, ends with an end record that is flushed before the process
// exits.
[[noreturn]] void finish(int code)
{
    record(EndTag, {});
    flushOut();
    std::exit(code);
}

// A failure is sent as an answer: an error record whose first byte is the failure code, followed
// by the detail cut by utf8Prefix to 1000, then the end record and exit status 0.
[[noreturn]] void failure(FailCode code, const std::string &detail)
{
    std::string p(1, char(code));
    bool cut = false;
    p += utf8Prefix(detail, 1000, &cut);
    record(ErrorTag, p);
    finish(0);
}

// The whole file from standard input, for the scan (the program checked its size).
std::string readInput()
{
    std::string data;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0)
            failure(FailDamaged, "cannot read the file");
        if (n == 0)
            break;
        data.append(buffer, size_t(n));
        // Reading stops with a limit failure once more than 64 MiB (67,108,864 bytes) have
        // arrived.
        if (data.size() > (64u << 20))
            failure(FailLimit, "file larger than 64 MiB");
    }
    return data;
}

void textCell(uint32_t row, uint16_t column, const char *text, uint32_t maxChars)
{
    // Missing or empty texts send no record at all. A text cut to maxChars is sent as KOverLong
    // instead of KText.
    if (!text || !*text)
        return;
    bool cut = false;
    const std::string_view kept = utf8Prefix(text, maxChars, &cut);
    std::string p = cellHead(row, column, cut ? KOverLong : KText);
    p += kept;
    record(CellTag, p);
}

void unreadableCell(uint32_t row, uint16_t column, const char *held)
{
    std::string p = cellHead(row, column, KUnreadable);
    bool cut = false;
    if (held)
        p += utf8Prefix(held, 64, &cut);
    record(CellTag, p);
}

// FreeXL gives dates as "yyyy-mm-dd" and date-times as "yyyy-mm-dd hh:mm:ss".
void dateCell(uint32_t row, uint16_t column, const char *text, bool withTime)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const int wanted = withTime ? 6 : 3;
    // sscanf must fill 3 fields for a date and 6 for a date-time; for a date the time fields stay
    // 0, which pass their ranges. Any field out of range makes the cell unreadable.
    if (!text || std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < wanted || y < 1 || y > 9999
        || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
        unreadableCell(row, column, text);
        return;
    }
    std::string p = cellHead(row, column, withTime ? KDateTime : KDate);
    // The year goes as 16 bits and every other field as one byte. E.g. "2021-07-04 09:30:00" adds
    // 2021, then 7, 4, 9, 30 and 0.
    putU16(p, uint16_t(y));
    p += char(mo);
    p += char(d);
    if (withTime) {
        p += char(h);
        p += char(mi);
        p += char(s);
    }
    record(CellTag, p);
}

void numberCell(uint32_t row, uint16_t column, double value)
{
    // Infinite and NaN values become unreadable cells instead of numbers.
    if (!std::isfinite(value)) {
        unreadableCell(row, column, nullptr);
        return;
    }
    std::string p = cellHead(row, column, KNumber);
    char bytes[8];
    // The double's 8 bytes go in this machine's byte order; memcpy copies them without reading the
    // double through a char pointer.
    std::memcpy(bytes, &value, 8);
    p.append(bytes, 8);
    record(CellTag, p);
}

void cell(const void *book, uint32_t row, uint16_t column, uint32_t maxChars)
{
    FreeXL_CellValue v;
    if (freexl_get_cell_value(book, row, column, &v) != FREEXL_OK) {
        unreadableCell(row, column, nullptr);
        return;
    }
    // Empty cells send nothing and times travel as text. A failed read or any type not listed
    // becomes an unreadable cell.
    switch (v.type) {
    case FREEXL_CELL_NULL:
        return;
    case FREEXL_CELL_INT:
        numberCell(row, column, double(v.value.int_value));
        return;
    case FREEXL_CELL_DOUBLE:
        numberCell(row, column, v.value.double_value);
        return;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        textCell(row, column, v.value.text_value, maxChars);
        return;
    case FREEXL_CELL_DATE:
        dateCell(row, column, v.value.text_value, false);
        return;
    case FREEXL_CELL_DATETIME:
        dateCell(row, column, v.value.text_value, true);
        return;
    default:
        unreadableCell(row, column, nullptr);
    }
}

void run(int argc, char **argv)
{
    const bool names = argc == 2 && std::strcmp(argv[1], "names") == 0;
    const bool sheet = argc == 4 && std::strcmp(argv[1], "sheet") == 0;
    // A wrong command line exits with status 2 before the header, so nothing reaches standard
    // output.
    if (!names && !sheet) {
        std::fputs("usage: shdxls names | shdxls sheet <index> <chars>  (the .xls file on standard input)\n", stderr);
        std::exit(2);
    }
    g_out.assign(Header);
    // The scan runs before FreeXL sees the file. A claim above the allowance fails as a limit, and
    // any other scan failure as damage.
    const XlsScan::Result scan = XlsScan::Check(readInput());
    if (scan.verdict != XlsScan::Verdict::Ok)
        failure(scan.verdict == XlsScan::Verdict::OverLimit ? FailLimit : FailDamaged, scan.detail);
    // FreeXL reads by name: the file this process was given, opened anew.
    const void *book = nullptr;
    // freexl_open takes a path, so standard input is named through /proc/self/fd/0.
    const int rc = freexl_open("/proc/self/fd/0", &book);
    if (rc != FREEXL_OK)
        failure(rc == FREEXL_INSUFFICIENT_MEMORY ? FailLimit : FailDamaged, "FreeXL " + std::to_string(rc));
    unsigned int info = 0;
    if (freexl_get_info(book, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN)
        failure(FailEncrypted, "encrypted workbook");
    unsigned int sheets = 0;
    if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        failure(FailDamaged, "no sheet count");
    if (names) {
        // Sheet indices stop at 0xffff because FreeXL takes them as unsigned short. The first name
        // that cannot be read ends the list, and each name is cut to 255.
        for (unsigned int i = 0; i < sheets && i < 0xffff; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(book, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                break;
            bool cut = false;
            record(SheetTag, utf8Prefix(name ? name : "", 255, &cut));
        }
        finish(0);
    }
    const long index = std::strtol(argv[2], nullptr, 10);
    const long maxChars = std::strtol(argv[3], nullptr, 10);
    // Out-of-range index or character count is answered as a damaged request before FreeXL selects
    // anything.
    if (index < 0 || index >= long(sheets) || index > 0xffff || maxChars < 0 || maxChars > 32767)
        failure(FailDamaged, "no sheet " + std::string(argv[2]));
    const int selected = freexl_select_active_worksheet(book, static_cast<unsigned short>(index));
    if (selected != FREEXL_OK)
        failure(selected == FREEXL_INSUFFICIENT_MEMORY ? FailLimit : FailDamaged, "cannot select the sheet");
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(book, &rows, &columns) != FREEXL_OK)
        failure(FailDamaged, "no sheet dimensions");
    // FreeXL's own dimensions are checked once more against the cell limit before any cell is
    // read.
    if (uint64_t(rows) * columns > XlsScan::MaxCells)
        failure(FailLimit, "sheet of " + std::to_string(uint64_t(rows) * columns) + " cells");
    // Cells go out row by row, each row in column order.
    for (uint32_t r = 0; r < rows; ++r)
        for (uint16_t c = 0; c < columns; ++c)
            cell(book, r, c, uint32_t(maxChars));
    freexl_close(book);
    finish(0);
}

}   // namespace

int main(int argc, char **argv)
{
    // Nothing the program had open is this process's business (its databases above all).
    if (close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
    try {
        run(argc, argv);
    } catch (const std::bad_alloc &) {
        failure(FailLimit, "out of memory");
    }
    return 0;
}

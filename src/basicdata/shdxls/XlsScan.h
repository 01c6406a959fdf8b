#pragma once
// What an .xls file claims before FreeXL believes it: the workbook stream is found in
// the compound file and its records are walked, and every sheet's dimension record
// (rows × columns, for which FreeXL allocates a cell table at once) is checked against
// the cell limit and against what a stream of the file's real size can describe.
// Plain C++ without Qt, run in the child before FreeXL opens the file; the fuzzer
// runs it too.
#include <cstdint>
#include <string>
#include <string_view>

namespace XlsScan {

// Cells a sheet may claim: the import's cell limit, and for a small stream no more
// than a fixed allowance plus CellsPerByte per byte of the workbook stream (a cell
// record takes bytes; a sheet mostly empty is still a sheet someone filled).
inline constexpr uint64_t MaxCells = 2000000;
inline constexpr uint64_t FreeCells = 65536;
inline constexpr uint64_t CellsPerByte = 64;

enum class Verdict { Ok, Damaged, OverLimit };
struct Result {
    Verdict verdict = Verdict::Damaged;
    std::string detail;          // why, for the log
    uint64_t largestClaim = 0;   // the most cells one dimension record claims
    uint32_t streamBytes = 0;    // the workbook stream's size
};

// The compound file in bytes; the workbook stream's bytes into *stream, or false with
// the reason.
bool WorkbookStream(std::string_view file, std::string *stream, std::string *why);
Result Check(std::string_view file);

}   // namespace XlsScan

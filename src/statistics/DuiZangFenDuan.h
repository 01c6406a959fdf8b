#pragma once
// A whole statement for printing and export, read in parts of about n notes each in
// the statement's order. One statement over years of lines has the engine sort every
// row at its full width before the first (a million lines: a gigabyte spilled to
// disk); a part is sorted in memory, or not at all: the lines in date order come with
// their notes walked through the (date, key) index, and each note's lines are put in
// their numbers' order here. In date order a part is a run of whole days: the walk of
// the date index finds the day of its n-th note, and the part is the statement over
// those days. By serial key a part runs to its n-th note's key.
#include "MemTable.h"
#include "TonJiPeiZhi.h"

#include <functional>

namespace TonJi {

using DuQuFn = std::function<bool(const QString &sql, MemTable &result)>;   // false: the read failed
using NaQuFn = std::function<bool(const MemTable &part)>;                   // false: stop reading

enum class FenDuanJieGuo { Done, Stopped, Failed };

// Reads the statement of row with columns cols under the conditions c part by part
// through read (each statement one result) and hands each part's rows to take in the
// statement's order. order is the statement's (DuiZangPiCiOf(cols), not Wu).
FenDuanJieGuo DuiZangQuanBu(const TDuiZangPeiZhi &row, const TCols_kv &cols, DuiZangPiCi order, const TTonJiTiaoJian &c,
                            int notes, const DuQuFn &read, const NaQuFn &take);

// The statement of one part: c's conditions over [from, to] in date order, or past
// afterLsh up to and with toLsh by serial key (empty: no bound on that side).
QString DuiZangDuanSql(const TDuiZangPeiZhi &row, const TCols_kv &cols, DuiZangPiCi order, const TTonJiTiaoJian &c,
                       const QString &afterLsh, const QString &toLsh);

}   // namespace TonJi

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

// The same parts one at a time, as a reader asks for them (the report engine walking
// the rows): next() reads the following part, restart() goes back to the first.
class DuiZangFenDuanDu {
public:
    DuiZangFenDuanDu(const TDuiZangPeiZhi &row, const TCols_kv &cols, DuiZangPiCi order, const TTonJiTiaoJian &c,
                     int notes, DuQuFn read);
    enum class Step { Part, End, Failed };
    // The next part's rows (never empty) into part; End when none are left.
    Step next(MemTable &part);
    void restart();

private:
    const TDuiZangPeiZhi &m_row;
    TCols_kv m_cols;
    DuiZangPiCi m_order;
    TTonJiTiaoJian m_c;
    int m_notes;
    DuQuFn m_read;
    TTonJiTiaoJian m_part;   // in date order: the days not read yet
    QString m_lastLsh;       // by serial key: the last note read
    bool m_end = false;
};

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

#pragma once
// The fold of the kept totals' and counts' change rows (shdtjsp, shdtjkh, shdtjrq,
// shdtjjs, shdzbjs, shdzbje; schema/data/0014, 0017, 0021, 0018) in slices: each slice folds a bounded number
// of change rows in a transaction of its own, so the fold never holds the totals long
// and can run whenever the program has time. Every read sums folded and unfolded rows
// alike, so what the windows show never depends on how far the fold has come.
#include <QSqlDatabase>
#include <QString>

namespace TonJiHeBing {

// Folds at most rows change rows on db for at most ms milliseconds (0: no bound of
// that kind; the clock is read before each row after the first, so a slice always
// folds a row) and commits. The tables are folded in turn within the one bound, each
// once the one before it has nothing left to fold. Returns how many rows it folded, -1 on failure with *error
// set (nothing of the slice stays; another fold working at the same rows gives that).
// *more tells whether it stopped at a bound with change rows left; *foldMs gets the
// time the fold itself took, without the commit's wait for the disk.
int YiPian(QSqlDatabase db, int rows, int ms, QString *error, bool *more = nullptr, qint64 *foldMs = nullptr);

// The change rows a slice deletes stay in the hb index until the engine collects
// them, and the next slice's walk would pay for that before it folds a row (1.3 s for
// the first slice after a long fold). SaoChu walks each table's change rows up to the
// first still waiting, which collects those behind it; the upkeep runs it after each
// slice, outside the fold lock, so no read waits for it.
bool SaoChu(QSqlDatabase db, QString *error);

// Whether a statement reads a table the fold writes. A read committed statement sees
// what commits while it runs: a slice that commits between the total rows and the
// change rows it walks would be missed or counted twice, so such a read runs in a
// snapshot of its own (TDm1's reads) and waits for no slice.
bool DuHeBingBiao(const QString &sql);
// The same for the statistics views' totals alone (not the note list's counts): over
// the network a read's snapshot costs round trips and the kept statements
// (TChiJiuDu::ToSnapshot), which the figures a user prints and exports are worth and
// the note list's page counts, read with every page and read again after every
// change, are not.
bool DuTonJiBiao(const QString &sql);

// The upkeep thread's slices: short enough that a fold on another connection, which
// gives way to it, never waits long, and that the engine and the disk are shared with
// the windows between them.
constexpr int SliceMs = 20;
constexpr int SliceRows = 5000;

// How many rows the next slice folds. A slice's time is its fold and its commit, and
// the commit writes every page the slice changed, each with the disk's flush (a few
// milliseconds apiece on a busy disk): the total rows a slice updates lie on pages of
// their own, so the commit grows with the rows, not with the fold's clock. The size
// follows what the last slice took: as many rows as fill TargetMs at its pace, at most
// half as many again as the last size and at least a quarter of it (a slow disk
// shrinks the slices quickly, one fast slice does not grow them much). The target is
// a third of the longest slice allowed: a commit's writes wait on a shared disk, and
// the same rows took up to three times the median under load. The fold itself gets a
// quarter of the target: the pages a commit writes follow the fold's time more than
// its rows (new total rows and their index entries, the last slice's garbage met on
// the way), and a slice that spent its whole fold budget wrote up to four times as
// long as it folded.
class PianChiCun {
public:
    static constexpr int TargetMs = 16;
    static constexpr int FirstRows = 16;

    int rows() const { return m_rows; }
    int foldMs() const { return TargetMs / 4; }
    // A slice folded `folded` rows in wallMs with its commit; more: it stopped at a
    // bound with rows left (a slice that ran out of rows says little of the pace,
    // unless it was too slow even so).
    void record(int folded, qint64 wallMs, bool more);

private:
    int m_rows = FirstRows;
};

}   // namespace TonJiHeBing

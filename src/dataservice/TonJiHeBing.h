#pragma once
// The fold of the product totals' change rows (shdtjsp, schema/data/0014) in slices:
// each slice folds a bounded number of change rows in a transaction of its own, so
// the fold never holds the totals long and can run whenever the program has time.
// The statistics read folded and unfolded rows alike, so what they show never
// depends on how far the fold has come.
#include <QSqlDatabase>
#include <QString>

namespace TonJiHeBing {

// Folds at most rows change rows on db for at most ms milliseconds (0: no bound of
// that kind; the clock is read before each row after the first, so a slice always
// folds a row when there is one) and
// commits. Returns how many it folded, -1 on failure with *error set (nothing of the
// slice stays; another fold working at the same rows gives that). *more tells
// whether it stopped at a bound with change rows left; *foldMs gets the time the
// fold itself took, without the commit's wait for the disk.
int YiPian(QSqlDatabase db, int rows, int ms, QString *error, bool *more = nullptr, qint64 *foldMs = nullptr);

// The upkeep thread's slices: short enough that a fold on another connection, which
// gives way to a running slice, never waits long, and that the engine is shared
// with the windows between them.
constexpr int SliceMs = 20;
constexpr int SliceRows = 5000;

}   // namespace TonJiHeBing

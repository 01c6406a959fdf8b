#pragma once
// The fold of the product totals' change rows (shdtjsp, schema/data/0014) in slices:
// each slice folds a bounded number of change rows in a transaction of its own, so
// the fold never holds the totals long and can run whenever the program has time.
// The statistics read folded and unfolded rows alike, so what they show never
// depends on how far the fold has come.
#include <QSqlDatabase>
#include <QString>

namespace TonJiHeBing {

// Folds at most rows change rows on db and commits. Returns how many it folded (fewer
// than rows: none is left that this transaction sees), -1 on failure with *error set
// (nothing of the slice stays; another fold working at the same rows gives that).
// *foldMs gets the time the fold itself took, without the commit's wait for the disk.
int YiPian(QSqlDatabase db, int rows, QString *error, qint64 *foldMs = nullptr);

// The next slice's rows, from the last slice's rows and its time: slices aim at
// TargetMs, grow while they stay well under it and shrink at once when they pass it.
constexpr int TargetMs = 20;
constexpr int MinRows = 20;
constexpr int MaxRows = 5000;
constexpr int FirstRows = 200;
int XiaYiPian(int rows, qint64 elapsedMs);

}   // namespace TonJiHeBing

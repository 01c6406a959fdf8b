#pragma once
// What another workstation's change becomes here: the change command its window
// would have queued on this workstation, with the queries that read the changed
// rows. The libraries of the windows register, per table, how a journal row of that
// table reads as a command (they know the view, the columns and the command's
// parameters); a table nobody registered stays silent.
#include "BianGengRiZhi.h"
#include "KvClasses.h"

#include <QStringList>
#include <functional>
#include <optional>

struct TRiZhiMingLing {
    TCommandInfo cmd;       // kind and parameters; its rows come from syncSqls
    QStringList syncSqls;   // run after the journal was read, as a local write's synchronisation
    // Completes the command from the rows the synchronisation read (a parameter the
    // journal row does not carry); optional.
    std::function<void(TCommandInfo &cmd)> wanCheng;
};

using TRiZhiFanYi = std::function<std::optional<TRiZhiMingLing>(const TRiZhiHang &row)>;

// How a table's rows read: one command per row, or, for more than ManyRows rows of
// the table in one reading (a batch settlement, an import), the one command that has
// its windows read the table again instead of a command per row.
struct TRiZhiDuFa {
    TRiZhiFanYi one;
    std::function<TCommandInfo()> many;
};
constexpr int ManyRiZhiRows = 20;

// The reading of a list's records: an insert 1134 and a change 1135 naming the view,
// with the record's list row (rowSql of its key), a delete 1136 with its key; many
// rows at once the command many.
TRiZhiDuFa JiLuDuFa(const QString &view, const std::function<QString(const QString &key)> &rowSql,
                    const TCommandInfo &many);

// Registers (or, with an empty reading, removes) the reading of a table's rows
// (table names compare without regard to case).
void SetRiZhiFanYi(const QString &table, const TRiZhiDuFa &duFa);
// The commands of one reading's rows (folded first, HeBingRiZhi), in the order of the
// rows; a table without a reading stays silent.
QList<TRiZhiMingLing> RiZhiFanYi(const QList<TRiZhiHang> &rows);

// The commands that have every registered table's windows read it again (the
// readings' many), for a workstation that missed rows the journal no longer holds.
QList<TCommandInfo> RiZhiChongDu();

// The rows of one reading folded to one per table and key, in the order of each
// key's first row: what a window needs is the key's state now. An insert followed by
// updates is an insert, anything followed by a delete a delete, an insert that was
// deleted again nothing; the id is the last row's.
QList<TRiZhiHang> HeBingRiZhi(const QList<TRiZhiHang> &rows);

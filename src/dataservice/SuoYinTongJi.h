#pragma once
// Index statistics kept current. The engine plans every statement from the
// selectivity each index was given when it was made or last measured (SET STATISTICS
// INDEX); an index made on the empty template keeps 0, and as an account set grows
// the engine goes on choosing plans made for empty tables (the fold of the product
// totals read every folded row of a two-valued index for each change row). So the
// indexes of a table are measured again when its rows have changed a lot since they
// were last measured; sytj remembers how many rows each table held then, so a pass
// over an account set where nothing changed counts rows and writes nothing.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

namespace SuoYinTongJi {

// Whether a table that held `then` rows when its indexes were last measured (none:
// never measured) and holds `now` rows needs them measured again: a fifth more or
// less, and at least MinChange rows either way (a handful of rows plans alike). An
// index of selectivity 0 on a table with rows was made on an empty table or filled
// after it was made (an upgrade step, a restore) and never measured: unmeasured.
constexpr qint64 MinChange = 100;
bool GuoShi(std::optional<qint64> then, qint64 now, bool unmeasured = false);

struct BaoGao {
    int tables = 0;         // tables counted
    QStringList measured;   // tables whose indexes were measured again
    bool complete = true;   // false: the time ran out or a stop was asked; the rest waits for the next pass
    QString error;          // a statement that failed (the pass stops there)
};

// One pass over the tables of db that have indexes: counts each table's rows and
// measures its indexes again when GuoShi says so, then remembers the count. Stops
// between two tables once budgetMs have passed or *stop is set. Runs its own
// transactions (each measurement is committed at once); call it on a connection of
// its own, off the window thread: counting a million lines takes half a second.
BaoGao GengXin(QSqlDatabase db, qint64 budgetMs, const std::atomic<bool> *stop = nullptr);

}   // namespace SuoYinTongJi

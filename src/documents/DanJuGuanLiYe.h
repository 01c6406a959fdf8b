#pragma once
// The list of the management window as the data service reads it: its condition
// (the left panel's, or a search's) and one page of it with the list's count, the page
// placed by the kept counts where that spares the database skipping rows.
#include "DanJuGuanLiSql.h"

#include <optional>

class TDm1;

namespace DjglSql {

struct TLieBiao {
    QString where;      // without " where "
    QString countSql;   // the count of the condition
    bool kept = true;   // the kept counts count it (no search, customer or handler)
    TMianBan panel;     // the panel the condition came from
};
TLieBiao PanelLieBiao(const TDanJuGuanLiPeiZhi &pz, const TMianBan &panel);
// A search replaces the panel's condition; the panel stays for the page planning.
TLieBiao SearchLieBiao(const TDanJuGuanLiPeiZhi &pz, const QString &where, const TMianBan &panel);
// The statement that counts the list: the kept counts where they count it.
QString LieBiaoCountSql(const TDanJuGuanLiPeiZhi &pz, const TLieBiao &list);

struct TYeWeiZhi {
    int page = 1;
    int recordInAPage = 50;
    qint64 known = -1;          // the count read before; -1: none
    qint64 directSkip = 2000;   // rows all notes may skip before the kept counts place the page
    bool dateRange = false;     // the notes' newest and oldest date read with the count
};
struct TYe {
    qint64 records = 0;   // the list's count
    MemTable rows;
    QDate newest, oldest;   // with dateRange: of the valid notes, invalid when there are none
};
// Reads a page and the count; false when a read failed.
bool ReadPage(TDm1 &dm, const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const TLieBiao &list, const TYeWeiZhi &at,
              TYe *out);
// The lines of the note lsh; false when the read failed.
bool ReadLines(TDm1 &dm, const TDanJuGuanLiPeiZhi &pz, const TCols_kv &cbzd, const QString &lsh, MemTable *out);
// Whether the note lsh belongs to the list; nullopt when the read failed.
std::optional<bool> InLieBiao(TDm1 &dm, const TDanJuGuanLiPeiZhi &pz, const TLieBiao &list, const QString &lsh);

}   // namespace DjglSql

#pragma once
// Account-set administration in the networked edition. The books lie on the server,
// so creating, deleting, backing up and restoring them is the server administrator's
// work: the administrator's password is asked for the one step and forgotten after it
// (no workstation keeps it). It takes the place of the management password, which in
// this edition would lie readable in the server's list. The questions, forms and
// messages are the standalone edition's.
#include <QString>

class TDm1;

namespace ZangTaoFuWuQi {
inline constexpr qint64 ErrLieBiao = 202612132110;   // the list on the server could not be read or written

bool XinJian(TDm1 &dm);
bool SanCu(TDm1 &dm, const QString &ztm);
// The current account set's books into a file of this workstation.
void BeiFen();
// A backup of this workstation restored over the current account set: into a new
// database, which the list then names; the old one goes after that. On success the
// program closes as the standalone edition's restore does.
void HuiFu(TDm1 &dm);
}   // namespace ZangTaoFuWuQi

#pragma once
// A template save writes two files: the account set's copy in data.mdb (table dymb,
// through the data service) and the local copy in dymb.mdb that the chooser and the
// print windows read. Two commits are not one, so a save is a two-phase commit with a
// log of its own: before the first commit the intent (type, name and the MD5 of the
// new bytes) is written beside the databases and forced to disk; after data.mdb has
// committed, the bytes are copied into dymb.mdb and the intent is removed. Whoever
// finds an intent finishes it - the next save, or the next start when a kill came
// in between: when data.mdb holds the bytes the intent names, its commit happened and
// they are copied into dymb.mdb; when it does not, neither file changed. So both
// copies end as they were before the save, or both with the new template.
//
// Not chosen: rebuilding dymb.mdb from data.mdb at every start would bring back the
// templates a user renamed or deleted (in this edition those change dymb.mdb only);
// the driver offers no transaction across two attachments, and the engine's own
// two-phase commit leaves a killed, prepared transaction in limbo until gfix
// resolves it.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace MuBanTongBu {

// The intent file of the account set in folder ztPath ("…/dymb.mdb.save").
QString YiXiangWenJian(const QString &ztPath);

// Writes the intent for the bytes about to be saved as (mblx, mbm): complete or
// absent (written under a temporary name, forced to disk, renamed), readable by the
// owner only. False with the reason.
bool XieYiXiang(const QString &file, const QString &mblx, const QString &mbm, const QByteArray &mb, QString *error);
// Forgets an intent whose first commit did not happen.
void QingYiXiang(const QString &file);

// Finishes the intent in `file`, if there is one: copies the template from data.mdb
// into dymb.mdb when data.mdb holds the bytes it names, then removes the intent. True
// when nothing was left to do or the copy is done; false with the reason (the intent
// stays for the next try).
bool WanCheng(QSqlDatabase data, QSqlDatabase dymb, const QString &file, QString *error);

// Called between the two commits of a save, for the kill tests; none in the program.
void SetJieFengHook(std::function<void()> hook);
void JieFeng();

}   // namespace MuBanTongBu

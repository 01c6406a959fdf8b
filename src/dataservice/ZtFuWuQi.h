#pragma once
// Account sets on the networked edition's server. The server keeps every account
// set's data.mdb in its one folder, under a name that changes with each restore:
// "<folder name>.<n>.mdb". A restore makes the next name and the account-set list is
// pointed at it only once it is complete, so the books in use stay until the new ones
// are whole (a server cannot rename a database file for a workstation). These steps
// attach as the server's administrator, whose password is typed for the one step.
#include "FbServerService.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ZtFuWuQi {

// The database file of generation n of an account set: "<ztdir>.<n>.mdb".
QString KuMin(const QString &ztdir, int n);
// The generation of a file name KuMin made for ztdir; 0 for any other name.
int ShiDai(const QString &ztdir, const QString &sjk);
// The name after sjk (generation 1 when sjk is not one of ztdir's).
QString XiaYiGe(const QString &ztdir, const QString &sjk);
// The path the server knows: its folder, then the file.
QString LuJing(const TFuWuQi &server, const QString &sjk);

// A new account set's database at serverDb, made from the installation's template
// data.mdb (templateDb, read through a private copy) and emptied as a new local
// account set is. Nothing stays on the server when a step fails.
bool XinJian(const FbServerLogin &admin, const QString &templateDb, const QString &serverDb,
             const FbStreamProgress &progress, QString *error);

// A backup restored into serverDb (a new name), checked to hold an account set this
// version can use, and brought up to date when an earlier version made it. Nothing
// stays on the server when a step fails.
bool HuiFu(const FbServerLogin &admin, const QString &backupFile, const QString &serverDb,
           const FbStreamProgress &progress, QString *error);

// The operators of an account set (kdl = 1), read as the administrator: those a new
// account set starts with, or those restored books hold.
struct CaoZuoYuan {
    QString id;
    QString ygxm;
    QString qx;
    QString dbyh;   // the database user the books name for them (ygdbyh), empty for none
};
bool CaoZuoYuanLieBiao(const FbServerLogin &admin, const QString &serverDb, QList<CaoZuoYuan> *out, QString *error);
// The database users of an account set's operators (ygdbyh).
bool YongHuLieBiao(const FbServerLogin &admin, const QString &serverDb, QStringList *users, QString *error);
// Which of the operators' user names (CaoZuoYuanYongHu::ShiYongHuMin; others are
// left out) the server has, asked on serverDb.
bool YiYouYongHu(const FbServerLogin &admin, const QString &serverDb, const QStringList &users, QStringList *existing,
                 QString *error);
// Statements on serverDb as the administrator in one transaction: all or nothing, the
// server's users made or dropped there included (the engine administers users inside
// the transaction).
bool YiShiWu(const FbServerLogin &admin, const QString &serverDb, const QStringList &sqls, QString *error);

}   // namespace ZtFuWuQi

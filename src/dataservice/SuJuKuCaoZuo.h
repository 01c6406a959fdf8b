#pragma once
// Database routines below the data service: numbering rules, the login check and
// the account-set routines (initialisation, backup, restore).
#include "BianHaoGuiZe.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QSqlQuery;

// Where the routines below get their statements: the query for sql, prepared (or a
// kept one, TChiJiuDu), forward only; null with the database's words in *error.
using SqlPrepare = std::function<QSqlQuery *(const QString &sql, QString *error)>;
// Statements prepared on con, one at a time in holder.
SqlPrepare PrepareOn(QSqlQuery &holder);

// Reads the rule of a view from bhgz; no row (or several) gives the default rule.
// A failed query is logged (201003162138) and gives false.
bool GetBianHaoGuiZe(QSqlDatabase &con, const QString &viewName, TBianHaoGuiZeInfo &rule);
bool GetBianHaoGuiZe(const SqlPrepare &prepare, const QString &viewName, TBianHaoGuiZeInfo &rule);
// The next number for today (by the clock seam); empty when a lookup failed (logged, 20100316).
void GetNewBianHao(QSqlDatabase &con, const TBianHaoGuiZeInfo &rule, const QString &viewName, QString &number);
void GetNewBianHao(const SqlPrepare &prepare, const TBianHaoGuiZeInfo &rule, const QString &viewName, QString &number);
// The rule of viewName and the next number by it with one statement where the rule is
// as guessed (the one read last time): the rule's row comes with the latest number of
// the guessed rule's head, and only a rule that makes another head or length is looked
// up again. guess receives the rule read. False when the rule could not be read; an
// empty number when a lookup failed (both logged).
bool GetBianHaoGuiZeAndNumber(const SqlPrepare &prepare, const QString &viewName, TBianHaoGuiZeInfo &guess,
                              QString &number);

// Login check: the operator (variant form of TUser; name and digest used) must exist
// exactly once with kdl = 1 and its stored digest (empty or null = empty password)
// must match. On success the variant form receives ID, Name, Pass and QuanXian.
// Messages: "此用户不存在！", "用户密码错误！", "用户验证失败！" (query failed, logged 201101241450).
bool YongHuYanZen(QSqlDatabase &con, QVariant &userOle, QString &message);
// The same check with its statement from prepare.
bool YongHuYanZen(const SqlPrepare &prepare, QVariant &userOle, QString &message);

// Runs sqls on the attachment, each committed on its own (the driver commits a
// statement run outside a transaction), up to the first that fails: false with the
// engine's words and that statement in *error; those before it stay done.
bool ExecEachCommitted(const QSqlDatabase &db, const QStringList &sqls, QString *error);

// --- account sets

// The statements that turn a copy of the template account set into an empty one:
// no notes, partners, products, categories or settings, the numbering rule of
// delivery notes and the one operator "默认员工" with every permission and no password.
// Also run by "清除所有数据".
QStringList ZangTaoChuShiHua();
// Opens a private connection to the file and runs ZangTaoChuShiHua, each statement
// committed on its own. Failures are shown ("创建数据库时失败002" 201102231628,
// "初始数据库时失败002" 201102231629); statements before a failing one stay done.
bool InitZangTaoDb(const QString &dbPath);
// Copies the folder tree from -> to, replacing files of the same name; the copies
// are private to the user (folders 0700, files 0600). False when a folder cannot be
// made or a file cannot be copied.
bool CopyZtFolder(const QString &from, const QString &to);

// One line of a service's verbose output, as the service produced it.
using FbServiceLineFn = std::function<void(const QString &line)>;
namespace Firebird {
class IXpbBuilder;
class CheckStatusWrapper;
}
// Attaches the service manager of the embedded engine, starts the action that
// addAction writes into the start buffer and reads the verbose output line by line
// until it ends. A service that fails reports it through the status of its last
// query: false, with the database's message in *error.
bool FbRunService(const std::function<void(Firebird::IXpbBuilder *, Firebird::CheckStatusWrapper *)> &addAction,
                  const FbServiceLineFn &onLine, QString *error);
// Makes path an empty folder only its owner can enter (what was there goes). The
// engine gives a database it creates mode 0660: a restore writes into such a
// folder until its file has its final mode and place.
bool MakePrivateFolder(const QString &path, QString *error);
// The database's own backup through the services API (embedded, no server), verbose.
// The backup file is created for its owner only (0600).
// onLine (may be empty) receives every output line while the service runs. On
// failure *error holds the database's message and false is returned.
bool FbServiceBackup(const QString &dbPath, const QString &backupFile, const FbServiceLineFn &onLine,
                     QString *error);
// The database's own restore into targetDb (replaced if it exists), verbose. A run
// whose output stops before gbak's closing line (a cut-off backup file) is a failure.
bool FbServiceRestore(const QString &backupFile, const QString &targetDb, int pageSize,
                      const FbServiceLineFn &onLine, QString *error);

// The backup file name offered for an account-set folder: the folder name, the date
// of the clock seam as " yyyy-MM-dd ", then "备份.KvBak".
QString ZtBackupFileName(const QString &dirName);

#pragma once
// The template store: the statements on the table dymb, the naming rule of
// imported templates, the rename refusals and fetching a template into the
// account set's scratch file "temp.fr3". No widgets: the chooser and the print
// windows call these.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace MuBanSql {
// Type and names go in as quoted literals; the template bytes as the bound :mbb.
QString list(const QString &mblx);
QString fetch(const QString &mblx, const QString &mbm);
QString insert(const QString &mblx, const QString &mbm);
QString rename(const QString &mblx, const QString &oldName, const QString &newName);
QString remove(const QString &mblx, const QString &mbm);
}   // namespace MuBanSql

// The name an imported file gets: its file name without folder and without any
// occurrence of its extension text, then "(1)", "(2)" ... after it while the name
// is taken.
QString MuBanDaoRuMin(const QString &filePath, const QStringList &existing);

// Why a rename to newName is refused (empty when it is allowed). An empty name
// or one that another template of the type already has would leave a template
// that cannot be chosen or break the store's key.
QString MuBanGaiMinJuJue(const QString &newName, const QString &oldName, const QStringList &existing);

// The account set's scratch copy of the chosen template.
QString MuBanTempFile();

// Fetches the template into toFile (GetDyMb). Shows what went wrong and returns
// false: a failed query or write (logged), or not exactly one record.
bool GetDyMb(QSqlDatabase db, const QString &mblx, const QString &mbm, const QString &toFile);

// The names of a type, in the store's order; false with the database's text.
bool ReadMuBanList(QSqlDatabase db, const QString &mblx, QStringList *names, QString *error);
// One committed statement, the template bytes bound as :mbb when given.
bool ExecMuBanSql(QSqlDatabase db, const QString &sql, const QByteArray *mb, QString *error);
// The one-record packet (blob field mb) the data service's template operations take.
QVariant MuBanPacket(const QByteArray &mb);

// Saves a template into both copies as one step (MuBanTongBu.h): data.mdb through
// dmMbJr (an import) or dmMbXg (a design saved), then dymb.mdb. A kill between the
// two is finished at the next start. The caller shows the failure after its text.
enum class MuBanBaoCunJieGuo { ChengGong, ZhuKuShiBai, BenDiShiBai };   // saved, data.mdb failed, dymb.mdb failed
MuBanBaoCunJieGuo BaoCunMuBan(bool daoRu, const QString &mblx, const QString &mbm, const QByteArray &mb,
                              QString *error);

// Whether the current operator may manage templates ("打印模板管理"), asked of the
// data service so that a withdrawn permission counts at once. A refusal is shown:
// "此操作需要：打印模板管理 权限！", or the gate's own words when the operator no
// longer passes the login check.
bool MuBanGuanLiQuanXian();

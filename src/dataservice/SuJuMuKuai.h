#pragma once
// The data-service unit: the pool of read connections (TNetCon, TNetConClass) and
// the one data-service object TDm1 through which every window reads and writes.
#include "FbConnection.h"
#include "KvClasses.h"
#include "ZtDbSession.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <vector>

// One pooled connection: an own attachment cloned from the source connection.
class TNetCon {
public:
    // Clones source; check SqlCon.isOpen() / SqlCon.errorText() afterwards.
    explicit TNetCon(const QSqlDatabase &source);

    FbConnection SqlCon;
    // Set while a caller holds the connection; the holder sets it back to false
    // when done, also after a failed query. Atomic because the holder clears it
    // without the pool lock while GetCon may be reading it under the lock.
    std::atomic<bool> OnUse{false};
};

// The pool of read connections cloned from the account set's connection. It never
// shrinks; all connections live until the pool is destroyed.
class TNetConClass {
public:
    explicit TNetConClass(const QSqlDatabase &sourceCon);
    ~TNetConClass();
    TNetConClass(const TNetConClass &) = delete;
    TNetConClass &operator=(const TNetConClass &) = delete;

    // Hands out the first free connection, marked in use, or a new clone when all are
    // busy. A failed clone is written to the error log (201110061024) and gives false.
    bool GetCon(TNetCon *&netCon);
    int Count() const;

    static constexpr qint64 CloneErrorNo = 201110061024;

private:
    std::vector<std::unique_ptr<TNetCon>> NetCons;   // creation order
    QSqlDatabase SourceCon;                          // not owned
    mutable QMutex fLock;
};

// Holds a pooled connection for one scope and gives it back (OnUse = false) on every
// way out, also when the read fails.
class NetConLease {
public:
    explicit NetConLease(TNetCon *con) : m_con(con) {}
    ~NetConLease() { if (m_con) m_con->OnUse = false; }
    NetConLease(const NetConLease &) = delete;
    NetConLease &operator=(const NetConLease &) = delete;
    TNetCon *get() const { return m_con; }

private:
    TNetCon *m_con;
};

// Reads, writes, document operations and change commands. Every read and write
// passes the permission gate with the current operator first; writes run in one
// transaction on SqlCon1 and queue a change command that the 300 ms timer hands to
// every registered window, one command per tick.
class TDm1 : public QObject {
    Q_OBJECT
public:
    explicit TDm1(QObject *parent = nullptr);
    ~TDm1() override;

    static constexpr int CmdIntervalMs = 300;

    // --- connections
    bool dmConToZtDb();
    bool ConToZangTaoLieBiao();
    bool ConToDyMbDb();
    bool dmConToServer() { return true; }
    void CloseDm();

    // --- permission gate: the operator (variant form) must still pass the login
    // check, and the stored permission text must grant the index.
    bool QuanXianYanZen(QString &message, const QVariant &userOle, int index);

    // --- reads. Statement i gives packet i. A failing statement shows one error box
    // ("数据库查询失败！", 201101261431) and stops; packets holds what was read before it.
    bool dmGetSj1(const QStringList &sqls, QVariantList &packets, int index);   // byte packets
    bool dmGetSj2(const QStringList &sqls, QVariantList &packets, int index);   // XML packets
    // The same read into in-memory tables, for windows that need no packet text.
    bool dmGetTables(const QStringList &sqls, QList<MemTable> &tables, int index);
    bool dmGetZtList(QString &xmlData);
    bool dmGetUserNameList(QString &xmlData);

    // --- writes. Returns true once the statements are committed. A synchronisation
    // that breaks down after the commit still returns true, with a notice in reStr
    // ("命令执行成功，但数据同步发生错误，不影响正常使用。"): the data is saved.
    bool dmExcSql(const QStringList &sqls, const QStringList &syncSqls, QString &reStr,
                  const TCommandInfo &cmd, int index);

    // --- numbering and document operations
    QString dmGetNewBianHao(const QString &stName);
    bool dmDjbcA(const QStringList &sqls, const QStringList &syncSqls, int index, const TCommandInfo &cmd,
                 const QString &viewName, QString &reStr, QString &lsh);
    bool dmDjBcU(const QStringList &sqls, const QStringList &syncSqls, int index, const TCommandInfo &cmd,
                 const QString &table, const QString &lsh, QString &reStr);
    bool dmDjSc(int index, QString &reStr, const TCommandInfo &cmd, const QString &table, const QString &lsh);
    bool dmDjsh(int index, QString &reStr, const QStringList &syncSqls, bool audit, const TCommandInfo &cmd,
                const QString &table, const QString &lsh);

    // --- login
    bool dmDenLuYanZen(const QString &userName, const QString &userPass, QString &reStr);

    // --- templates are kept in the local template database in this edition
    bool dmMbJr(const QString &, const QString &, QString &, int, const QByteArray &) { return true; }
    bool dmMbXg(const QString &, const QString &, QString &, int, const QByteArray &) { return true; }

    // Serial key of a new document: the clock as yyyymmddhhnnsszzz, stepped past the
    // last key this process issued so two saves within one millisecond never collide.
    static QString NewLsh();

    // Runs the synchronisation queries on SqlCon1 into cmd.NeiRon (XML packets). A
    // failing query is logged (201101272257) and turns the command into -1. Returns
    // false when the step itself broke down.
    bool SuJuTonBu(TCommandInfo &cmd, const QStringList &syncSqls);
    // Fills the settings record from a packet list holding "select * from xtsz".
    static void XtszInfoFromXml(const QVariant &neiRon);

    TCommandList &commands() { return fCmdList; }
    QSqlDatabase SqlCon1() const { return fSqlCon1.database(); }
    QSqlDatabase SqlConZangTaoLieBiao() const { return fSqlConZangTaoLieBiao.database(); }
    QSqlDatabase SqlConXiangGuanSeZhi() const { return fSqlConXiangGuanSeZhi.database(); }
    TNetConClass *pool() const { return fNetCon.get(); }

    // Hands the oldest queued command to every registered window (one timer tick).
    void DistributeOneCommand();

private:
    enum class StateCheck { Ok, Failed, Missing };
    // The gate on a given connection (inside the caller's transaction).
    bool gateOn(QSqlDatabase con, QString &message, const QVariant &userOle, int index);
    bool readInto(const QStringList &sqls, int index, const std::function<void(int, const MemTable &)> &store);
    StateCheck queryState(const QString &table, const QString &lsh, int *ysh, QString &reStr);
    // Steps shared by the document operations. Every failing step rolls back.
    bool beginDocument(QString &reStr);
    StateCheck beginExistingDocument(int index, const QString &table, const QString &lsh, int *ysh, QString &reStr);
    bool failDocument(QString &reStr, const QString &text);
    bool runDocumentStatements(const QStringList &sqls, const std::function<QString(const QString &)> &prepare,
                               QString &reStr);
    bool execDocumentUpdate(const QString &sql, QString &reStr);
    bool commitDocument(QString &reStr, const QString &failText, qint64 errorNo);
    void queueDocumentCommand(const TCommandInfo &cmd, const QStringList &syncSqls, QString &reStr,
                              bool queueAfterBreakdown);
    bool execStatement(const QString &sql, QString *error);
    void rollback();
    void onTimer();

    FbConnection fSqlCon1;
    FbConnection fSqlConXiangGuanSeZhi;
    FbConnection fSqlConZangTaoLieBiao;
    QTimer tmr1;
    QString fClientID;
    std::unique_ptr<TNetConClass> fNetCon;
    bool IsWangLuo = false;
    TCommandList fCmdList;
    // The session on the account set's data.mdb: begun (checked, repaired after an
    // unclean exit) before SqlCon1 first connects to it, ended by CloseDm.
    ZtDbSession fSession;

    // --- account sets (main.mdb) and backup/restore of the current account set
public:
    // Asks for the management password ("请输入管理密码(默认密码为“123”)："); yes when
    // it equals the single row of ztglmm exactly.
    bool ZangTaoGuanLiMiMaYanZen();
    // Management password, the new-account-set form, checks against the list, a copy
    // of defzt initialised with ZangTaoChuShiHua, and the row in ztlb.
    bool dmXinJianZangTao();
    // Management password, the question, then the row of ztm leaves ztlb (its folder
    // goes with the next orphan-folder sweep).
    bool dmSanCuZangTao(const QString &ztm);
    // Management password, the new password twice; an empty one is accepted.
    bool dmXiuGaiGuanLiMiMa();
    // Backs up the current account set (permission 6 "数据备份").
    void Ztbf();
    // Restores the current account set (permission 7 "数据恢复"). On success the
    // close question is switched off and closeRequested() asks the main window to
    // close; otherwise the account set stays (or is again) connected.
    void ZtHf();

    static constexpr qint64 ErrGuanLiMiMa = 201011111719;
    static constexpr qint64 ErrZtListCreate = 201105100812;
    static constexpr qint64 ErrSanCuZangTao = 201011111812;
    static constexpr qint64 ErrXiuGaiMiMa = 201011120109;

signals:
    // The program must end now (after a restore): the main window closes itself.
    void closeRequested();

private:
    bool ensureZangTaoLieBiao();
    bool execOnZangTaoLieBiao(const QString &sql, QString *error);
    // One statement on main.mdb: the success text shown, or the failure with its number.
    bool writeZangTaoLieBiao(const QString &sql, const QString &done, const QString &failed, qint64 errorNo);
};

// The one data service of the program (null until the main window creates it).
extern TDm1 *Dm1;

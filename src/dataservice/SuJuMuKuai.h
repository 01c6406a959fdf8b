#pragma once
// The data-service unit: the pool of read connections (TNetCon, TNetConClass) and
// the one data-service object TDm1 through which every window reads and writes.
#include "BianGengRiZhi.h"
#include "ChiJiuDu.h"
#include "DenLuJianShi.h"
#include "FbConnection.h"
#include "HouTaiWeiHu.h"
#include "KvClasses.h"
#include "SuJuKuCaoZuo.h"
#include "ZtDbSession.h"
#include "ZtLbJianTing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class WriteTransaction;

// One pooled connection: an own attachment cloned from the source connection.
class TNetCon {
public:
    // Clones source; check SqlCon.isOpen() / SqlCon.errorText() afterwards.
    explicit TNetCon(const QSqlDatabase &source);

    FbConnection SqlCon;
    // Networked edition: the connection's kept read transaction and statements (null
    // in the standalone edition, where a statement costs no round trip).
    std::unique_ptr<TChiJiuDu> Kept;
    // Where this connection's statements come from: kept ones when it keeps them,
    // otherwise prepared in holder.
    SqlPrepare Prepare(QSqlQuery &holder);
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
    static constexpr int GateFreshMs = 2000;

    // --- connections
    bool dmConToZtDb();
    bool ConToZangTaoLieBiao();
    bool ConToDyMbDb();
    void CloseDm();

    // --- permission gate: the operator (variant form) must still pass the login
    // check, and the stored permission text must grant the index.
    bool QuanXianYanZen(QString &message, const QVariant &userOle, Qx index);

    // --- reads. Statement i gives packet i. A failing statement shows one error box
    // ("数据库查询失败！", 201101261431) and stops; packets holds what was read before it.
    bool dmGetSj1(const QStringList &sqls, QVariantList &packets, Qx index);   // byte packets
    bool dmGetSj2(const QStringList &sqls, QVariantList &packets, Qx index);   // XML packets
    // The same read into in-memory tables, for windows that need no packet text.
    bool dmGetTables(const QStringList &sqls, QList<MemTable> &tables, Qx index);
    // The same with values bound to the statements' "?" (binds[i] for statement i): a
    // statement whose text stays the same is prepared once over the network.
    bool dmGetTables(const QStringList &sqls, QList<MemTable> &tables, Qx index, const QList<QVariantList> &binds);
    // A result too large to hold whole (a statement printed or exported): the rows of
    // one statement handed to take in tables of at most batchRows rows, behind the
    // same gate and in one transaction. take returns false to stop reading (Stopped,
    // nothing shown); a failing statement shows the read's error box (Failed), a
    // refusing gate stays silent (Failed).
    enum class BatchRead { Done, Stopped, Failed };
    BatchRead dmGetBatches(const QString &sql, Qx index, int batchRows,
                           const std::function<bool(const MemTable &)> &take);
    bool dmGetZtList(QString &xmlData);
    bool dmGetUserNameList(QString &xmlData);

    // --- writes. Returns true once the statements are committed. A synchronisation
    // that breaks down after the commit still returns true, with a notice in reStr
    // ("命令执行成功，但数据同步发生错误，不影响正常使用。"): the data is saved.
    bool dmExcSql(const QStringList &sqls, const QStringList &syncSqls, QString &reStr,
                  const TCommandInfo &cmd, Qx index);
    // A batch of independent rows (a spreadsheet import): the statements run one by one
    // in one transaction on SqlCon1 after the gate. The engine undoes a failing
    // statement by itself, so a failure touches only its own row: it is listed in
    // failures (statement index and the database's words) and the batch goes on, or,
    // with allOrNothing, everything is rolled back at the first failure. progress(i)
    // is called after statement i. Returns true once committed (cmd queued, with no
    // content); false when nothing was stored, with the reason in reStr.
    struct SqlFailure {
        int index;
        QString error;
    };
    bool dmExcSqlEach(const QStringList &sqls, QString &reStr, const TCommandInfo &cmd, Qx index, bool allOrNothing,
                      QList<SqlFailure> &failures, const std::function<void(int)> &progress = {});

    // Folds change rows of the kept totals now, in a transaction of its own: at most
    // one slice of the upkeep's size (TonJiHeBing::PianChiCun), and never more than
    // ReadFoldRows rows and ReadFoldMs milliseconds; the session's upkeep thread folds
    // the rest (HouTaiWeiHu.h). The statistics windows do not call it: their reads sum
    // folded and unfolded rows alike in a snapshot and wait for no fold. Quiet: while
    // the upkeep folds it gives way (true), and when the fold meets another user's fold
    // it gives way too (false, logged).
    static constexpr int ReadFoldRows = 2000;
    static constexpr int ReadFoldMs = 50;
    bool dmHeBingTonJi();
    // The session's upkeep (fold slices, index statistics); null without an account set.
    THouTaiWeiHu *weiHu() const { return fWeiHu.get(); }

    // --- numbering and document operations
    QString dmGetNewBianHao(const QString &stName);
    // The statements write the new number and serial key as bare placeholders
    // (SqlPlaceholders.h); the synchronisation queries the serial key. Another
    // workstation that took the number (or the key) meanwhile, or a counter row it
    // holds, makes the save start again with the next number: up to SaveAttempts
    // times, never shown to the user.
    static constexpr int SaveAttempts = 200;
    bool dmDjbcA(const QStringList &sqls, const QStringList &syncSqls, Qx index, const TCommandInfo &cmd,
                 const QString &viewName, QString &reStr, QString &lsh);
    // With banBen, the version of the note's row its window read (BanBenSql): when
    // another workstation changed the note since, or is writing it, nothing is saved
    // and reStr is BeiXiuGaiText; after a save *banBen is the new version.
    bool dmDjBcU(const QStringList &sqls, const QStringList &syncSqls, Qx index, const TCommandInfo &cmd,
                 const QString &table, const QString &lsh, QString &reStr, qint64 *banBen = nullptr);
    // The version the engine keeps of a document's row (the transaction that wrote it
    // last), read with the document by the window that will save it.
    static QString BanBenSql(const QString &table, const QString &lsh);
    static inline const QString BeiXiuGaiText = QStringLiteral(
        "其他工作站已修改或正在修改此单据，本次修改没有保存！您输入的内容仍在窗口中，可对照后关闭窗口，重新打开此单据再修改。");
    static constexpr qint64 ErrBeiXiuGai = 202612132035;
    bool dmDjSc(Qx index, QString &reStr, const TCommandInfo &cmd, const QString &table, const QString &lsh);
    bool dmDjsh(Qx index, QString &reStr, const QStringList &syncSqls, bool audit, const TCommandInfo &cmd,
                const QString &table, const QString &lsh);

    // --- templates. The account set keeps its templates twice: the master copy in
    // data.mdb and the local copy in dymb.mdb that the chooser reads. These two pass
    // the gate with the permission given and write the master copy (packet: one
    // record whose blob field mb holds the template file); the caller then writes
    // the local copy. A master row left behind by a rename or delete must not block
    // a later import of the same name, so both write by (mblx, mbm) whether the row
    // exists or not.
    bool dmMbJr(const QString &mblx, const QString &mbm, QString &reStr, Qx index, const QVariant &packet);
    bool dmMbXg(const QString &mblx, const QString &mbm, QString &reStr, Qx index, const QVariant &packet);
    // The networked edition renames and deletes on the server's copy first (the local
    // one is a cache made at login): one statement of the template store, the same gate.
    bool dmMbGx(const QString &sql, QString &reStr, Qx index);
    // The local template database (dymb.mdb), open after ConToDyMbDb.
    QSqlDatabase SqlConXiangGuanSeZhi() const { return fSqlConXiangGuanSeZhi.database(); }

    // --- login. In the networked edition the operator logs in to the server as their
    // own database user (found through czy_public) with the typed password; every
    // later attachment of the account set uses that login, and a login of the same
    // operator on another workstation is told by yiZaiQiTaWeiZhiDenLu.
    bool dmDenLuYanZen(const QString &userName, const QString &userPass, QString &reStr, const QString &password = {});
    // After the logged-in operator changed their own password: later attachments
    // log in with the new one (networked edition; nothing to do standalone).
    void dmZiJiMiMaGaiBian(const QString &password);

    // --- operator management. The statements on data.mdb (database users, their
    // grants, the employee rows) run in one transaction on an attachment of the
    // logged-in operator with the server's administrator role, and those on
    // dymb.mdb (grants) in one on that database; the template grants commit first,
    // as they are brought up to the permission text again by any later change,
    // then the rest, so a failure leaves users and rows as they were. After the gate
    // with index. The standalone edition runs dataSqls as dmExcSql does.
    bool dmCaoZuoYuanYongHu(const QStringList &dataSqls, const QStringList &dymbSqls, const QStringList &syncSqls,
                            QString &reStr, const TCommandInfo &cmd, Qx index);

    // Serial key of a new document: the clock as yyyymmddhhnnsszzz, stepped past the
    // last key this process issued so two saves within one millisecond never collide.
    static QString NewLsh();

    // Runs the synchronisation queries on SqlCon1 into cmd.NeiRon (XML packets). A
    // failing query is logged (201101272257) and turns the command into -1. Returns
    // false when the step itself broke down.
    // Over the network, a boundLsh written in the queries as a literal goes as a
    // parameter instead, so the query is prepared once (a new note's row).
    bool SuJuTonBu(TCommandInfo &cmd, const QStringList &syncSqls, const QString &boundLsh = {});

    TCommandList &commands() { return fCmdList; }
    QSqlDatabase SqlCon1() const { return fSqlCon1.database(); }
    TNetConClass *pool() const { return fNetCon.get(); }

    // Hands the oldest queued command to every registered window (one timer tick),
    // its packets decoded once for all of them (ChangeView.h).
    void DistributeOneCommand();

    // The networked edition's listener on the account set's journal (null in the
    // standalone edition, or when it could not start: the lists then show other
    // workstations' changes when they are read again).
    TBianGengRiZhi *riZhi() const { return fRiZhi.get(); }

private:
    enum class StateCheck { Ok, Failed, Missing };
    // The gate on a given connection (inside the caller's transaction).
    bool gateOn(QSqlDatabase con, QString &message, const QVariant &userOle, Qx index);
    bool gateOn(TNetCon *con, QString &message, const QVariant &userOle, Qx index);
    // The operator's row as the login check read it last (networked edition): it stands
    // for the checks of the next GateFreshMs unless the row may have changed meanwhile
    // (a journal row of ygzl, a write of it here), so the reads of one action ask
    // the server once. The server checks every statement by itself anyway.
    bool freshOperatorRow(QVariant &userOle);
    void keepOperatorRow(const QVariant &asked, const QVariant &row);
    void forgetOperatorRow();
    void forgetOperatorRowAfter(const QStringList &sqls);   // when a statement names ygzl
    // Runs use on a pooled connection held for the call; false when none can be had.
    bool onPooled(const std::function<bool(TNetCon *)> &use);
    // A read on a pooled connection: the gate and read(con) in one read transaction.
    bool readOn(const QStringList &sqls, Qx index, const std::function<bool(TNetCon *)> &read);
    bool readInto(const QStringList &sqls, Qx index, const std::function<void(int, const MemTable &)> &store,
                  const QList<QVariantList> &binds = {});
    StateCheck queryState(const QString &table, const QString &lsh, int *ysh, QString &reStr);
    // Steps shared by the document operations, inside the operation's transaction:
    // a step that fails leaves it to roll back when the operation returns.
    StateCheck existingDocument(const WriteTransaction &transaction, const QString &table, const QString &lsh, int *ysh,
                                QString &reStr);
    // The rule of viewName and the next number by it; false when the rule could not be
    // read. Inside the given transaction, or over the network on a read connection.
    bool takeNumber(const QString &viewName, QString &number, QSqlDatabase *inTransaction);
    // The same for a save, with its message in reStr.
    bool numberFor(const QString &viewName, QString &djbh, QString &reStr, QSqlDatabase *inTransaction);
    // One attempt of dmDjbcA, in a transaction of its own.
    bool djbcAOnce(const QStringList &sqls, const QString &viewName, QString &reStr, QString &lsh, QString &djbh,
                   QString &failedSql);
    // A failing statement is logged, or, with failedSql, handed to the caller to log.
    bool runDocumentStatements(WriteTransaction &transaction, const QStringList &sqls,
                               const std::function<QString(const QString &)> &prepare, QString &reStr,
                               QString *failedSql = nullptr);
    bool execDocumentUpdate(WriteTransaction &transaction, const QString &sql, QString &reStr);
    // Inside the save's transaction: the row is still the version the window read, and
    // now held by this transaction; false with reStr when another wrote it meanwhile.
    bool holdVersion(const QString &table, const QString &lsh, qint64 banBen, QString &reStr);
    qint64 versionOf(const QString &table, const QString &lsh);
    bool commitDocument(WriteTransaction &transaction, QString &reStr, const QString &failText, qint64 errorNo);
    void queueDocumentCommand(const TCommandInfo &cmd, const QStringList &syncSqls, QString &reStr,
                              bool queueAfterBreakdown, const QString &boundLsh = {});
    bool conToMuBanHuanCun();
    // Opens SqlCon1 and the pool on the account set's data.mdb; false with the
    // connection's words in *error (the caller tells the user).
    bool connectZtDb(QString *error, bool *held);
    bool networkedLogin(const QString &userName, const QString &password, QString &reStr);
    bool writeMasterTemplate(const QString &mblx, const QString &mbm, QString &reStr, Qx index, const QVariant &packet);
    void onTimer();
    void afterWrite(bool batch = false);
    void startRiZhi();
    // A failure of the database: when it says the server is gone, 1129 (once).
    void checkLost(const QString &error);
    void onLianJieDuanKai();
    // Other workstations' changes become the change commands their windows would
    // have queued here, their rows read now, and join the queue.
    void onRiZhi(const QList<TRiZhiHang> &rows);
    // 1140 queued for the logged-in operator when another workstation changed their
    // permission text; true when queued.
    bool ownPermissionsChanged(const QList<TRiZhiHang> &rows);
    // The journal rows written through con are this workstation's own.
    void tellRiZhiOwn(const QSqlDatabase &con);

    FbConnection fSqlCon1;
    FbConnection fSqlConXiangGuanSeZhi;
    FbConnection fSqlConZangTaoLieBiao;
    QTimer tmr1;
    std::unique_ptr<TNetConClass> fNetCon;
    std::unique_ptr<THouTaiWeiHu> fWeiHu;
    std::unique_ptr<TDenLuJianShi> fDenLu;
    std::unique_ptr<TBianGengRiZhi> fRiZhi;
    // Where the last listener stopped, to go on from there after a new login.
    QString fRiZhiPath;
    qint64 fRiZhiLast = -1;
    std::unique_ptr<TZtLbJianTing> fZtLb;
    int fSoonCommands = 0;   // commands to hand out without the pause (onRiZhi)
    QMutex fGateLock;        // the operator's row of the last check (freshOperatorRow)
    QString fGateAsked;
    QVariant fGateRow;
    QElapsedTimer fGateRead;
    QMutex fRuleLock;   // the numbering rule of each view as last read (takeNumber)
    QHash<QString, TBianHaoGuiZeInfo> fRuleGuess;
    bool fDuanKai = false;   // 1129 told; until the next connection
    TCommandList fCmdList;
    // The session on the account set's data.mdb: begun (checked, repaired after an
    // unclean exit) before SqlCon1 first connects to it, ended by CloseDm.
    ZtDbSession fSession;
    // The same for the account-set list (main.mdb, while its connection is open)
    // and the account set's template database (dymb.mdb).
    ZtDbSession fMainSession;
    ZtDbSession fDymbSession;

    // --- the account-set list (main.mdb). The administration flows that ask for the
    // management password and open forms (ZangTaoGuanLi in the shell) run on these.
public:
    // Opens the list's connection when it is not open yet.
    bool ensureZangTaoLieBiao();
    // Networked edition: while on, an account set another workstation adds becomes
    // the command 1128 for the chooser (the list's event, ZtLbJianTing.h). A listener
    // that cannot start is logged; the chooser then shows the list of its last reading.
    void dmTingZtLieBiao(bool on);
    // One statement on main.mdb, committed; the database's message in *error on failure.
    bool execOnZangTaoLieBiao(const QString &sql, QString *error);
    // A query on main.mdb into result; the database's message in *error on failure.
    bool readZangTaoLieBiao(const QString &sql, MemTable &result, QString *error);

signals:
    // The program must end now (after a restore): the main window closes itself.
    void closeRequested();
    // 1142: the logged-in operator has logged in on another workstation.
    void yiZaiQiTaWeiZhiDenLu();
    // Networked edition: the connection to the server is gone. Told once, and as the
    // change command 1129 to every window; a new login connects again.
    void lianJieDuanKai();
};

// The one data service of the program (null until the main window creates it).
extern TDm1 *Dm1;

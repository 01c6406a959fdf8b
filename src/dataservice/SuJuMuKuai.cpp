#include "SuJuMuKuai.h"

#include "AppInfo.h"
#include "AppState.h"
#include "CaoZuoYuanYongHu.h"
#include "ChangeView.h"
#include "Clock.h"
#include "CmdReceiver.h"
#include "DataPacket.h"
#include "FbTransactions.h"
#include "MuBanHuanCun.h"
#include "MuBanTongBu.h"
#include "My_DlgBox.h"
#include "QuanXian.h"
#include "RiZhiMingLing.h"
#include "SqlPlaceholders.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "TonJiHeBing.h"
#include "WangLuoBan.h"
#include "WriteTransaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <optional>

#include <QMutexLocker>

TNetCon::TNetCon(const QSqlDatabase &source)
{
    // over the network a read's transaction and prepare each cost a round trip
    if (SqlCon.cloneFrom(source) && FuWuQi.WangLuoBan())
        Kept = std::make_unique<TChiJiuDu>(SqlCon.database());
}

SqlPrepare TNetCon::Prepare(QSqlQuery &holder)
{
    if (!Kept || !Kept->active())
        return PrepareOn(holder);
    return [this](const QString &sql, QString *error) { return Kept->statement(sql, error); };
}

TNetConClass::TNetConClass(const QSqlDatabase &sourceCon) : SourceCon(sourceCon) {}

TNetConClass::~TNetConClass()
{
    QMutexLocker lock(&fLock);
    NetCons.clear();   // each FbConnection closes its attachment
}

bool TNetConClass::GetCon(TNetCon *&netCon)
{
    QMutexLocker lock(&fLock);
    for (const auto &c : NetCons) {
        if (!c->OnUse) {
            c->OnUse = true;
            netCon = c.get();
            return true;
        }
    }
    auto fresh = std::make_unique<TNetCon>(SourceCon);
    if (!fresh->SqlCon.isOpen()) {
        LogError(fresh->SqlCon.errorText(), AppInfo.LogFile, CloneErrorNo);
        netCon = nullptr;
        return false;
    }
    fresh->OnUse = true;
    netCon = fresh.get();
    NetCons.push_back(std::move(fresh));
    return true;
}

int TNetConClass::Count() const
{
    QMutexLocker lock(&fLock);
    return int(NetCons.size());
}

// ---------------------------------------------------------------------------
// TDm1

namespace {
constexpr qint64 kErrRead = 201101261431;
constexpr qint64 kErrSyncQuery = 201101272257;
constexpr qint64 kErrWindow = 201103041323;
constexpr qint64 kErrUserList = 201101231816;
constexpr qint64 kErrZtList = 201101201346;
constexpr qint64 kErrDymb = 201104140944;
constexpr qint64 kErrMbTongBu = 202612131530;
constexpr qint64 kErrDocStatement = 201102131138;
constexpr qint64 kErrDocSync = 201102131429;
constexpr qint64 kErrDocState = 201102131527;
constexpr qint64 kErrDocWrite = 201102151218;
constexpr qint64 kErrLogin = 201101241450;
constexpr qint64 kErrRiZhi = 202612131940;

const QString kSyncBrokeExc = QStringLiteral("命令执行成功，但数据同步发生错误，不影响正常使用。");
const QString kSyncBrokeDoc = QStringLiteral("数据已正常写入，但在执行数据同步时失败，并不影响正常使用！");
// A transaction around queries that only read: one start and one end for all of
// them. Without it the driver starts and commits a transaction per query, and its
// column lookups (one query per NUMERIC column) each do the same; with forced
// writes every one of those costs a synchronous write. Ends by committing when
// finished, rolling back otherwise; does nothing if the connection already has a
// transaction open.
class ReadTransaction {
public:
    explicit ReadTransaction(QSqlDatabase db) : m_db(db), m_own(db.isOpen() && db.transaction()) {}
    ~ReadTransaction()
    {
        if (m_own)
            m_db.rollback();
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;
    void finish()
    {
        if (m_own && !m_db.commit())
            m_db.rollback();
        m_own = false;
    }

private:
    QSqlDatabase m_db;
    bool m_own;
};

// The end of a plain write: the database's words after the error number, logged.
bool commitWrite(WriteTransaction &transaction, QString &reStr)
{
    if (transaction.commit())
        return true;
    reStr = QString::number(kErrRead) + transaction.errorText();
    LogError(transaction.errorText(), AppInfo.LogFile, kErrRead);
    return false;
}
} // namespace

TDm1 *Dm1 = nullptr;

TDm1::TDm1(QObject *parent) : QObject(parent)
{
    CloseConfirm = true;
    tmr1.setSingleShot(true);
    connect(&tmr1, &QTimer::timeout, this, &TDm1::onTimer);
    tmr1.start(CmdIntervalMs);
}

TDm1::~TDm1()
{
    CloseDm();
    fSqlConXiangGuanSeZhi.close();
    fDymbSession.end();
}

// --- connections

bool TDm1::connectZtDb(QString *error, bool *held)
{
    if (fRiZhi)
        fRiZhiLast = fRiZhi->lastSeen();
    fRiZhi.reset();
    fWeiHu.reset();
    fNetCon.reset();
    fSqlCon1.close();
    *held = false;
    const QString dataDb = ZtDataDb(ZtInfo);
    // on a server the server keeps its files; here the settings folder must exist
    if (FuWuQi.WangLuoBan())
        QDir().mkpath(ZtInfo.Path);
    else if (fSession.begin(dataDb).inUse) {
        *held = true;
        return false;
    }
    if (!fSqlCon1.open(dataDb)) {
        *error = fSqlCon1.errorText();
        *held = isHeldByAnotherProcess(*error);
        return false;
    }
    fNetCon = std::make_unique<TNetConClass>(fSqlCon1.database());
    forgetOperatorRow();
    THouTaiWeiHu::WangLuo wangLuo;
    if (FuWuQi.WangLuoBan())
        wangLuo = {FbConnection::serverUser(), fSqlCon1.database().password()};
    fWeiHu = std::make_unique<THouTaiWeiHu>(dataDb, THouTaiWeiHu::Timing(), wangLuo);
    fDuanKai = false;
    startRiZhi();
    return true;
}

bool TDm1::dmConToZtDb()
{
    QString error;
    bool held = false;
    if (connectZtDb(&error, &held))
        return true;
    ShowPrompt(held ? AlreadyRunningText() : QStringLiteral("连接到账套数据库失败！"));
    return false;
}

void TDm1::checkLost(const QString &error)
{
    if (FuWuQi.WangLuoBan() && isConnectionLost(error))
        onLianJieDuanKai();
}

void TDm1::onLianJieDuanKai()
{
    if (fDuanKai)
        return;
    fDuanKai = true;
    fCmdList.AddCommand(Cmd::LianJieDuanKai, {}, {}, {});
    tmr1.start(0);
    emit lianJieDuanKai();
}

namespace {
// Settings saved on another workstation: 1138 with the settings row, which this data
// service applies first and the lists after it, as after a save here.
TRiZhiDuFa xiTonSeZhiDuFa()
{
    TRiZhiDuFa duFa;
    duFa.one = [](const TRiZhiHang &) -> std::optional<TRiZhiMingLing> {
        TRiZhiMingLing ml;
        ml.cmd.MessageID = Cmd::XiTonSeZhi;
        ml.syncSqls << QStringLiteral("select * from xtsz");
        return ml;
    };
    return duFa;
}
}   // namespace

void TDm1::startRiZhi()
{
    if (!FuWuQi.WangLuoBan())
        return;
    SetRiZhiFanYi(QStringLiteral("xtsz"), xiTonSeZhiDuFa());
    QSqlQuery q(fSqlCon1.database());
    QString error;
    if (!q.exec(QStringLiteral("select current_connection from rdb$database")) || !q.next()) {
        LogError(sqlErrorText(q.lastError()), AppInfo.LogFile, kErrRiZhi);
        return;
    }
    const qint64 own = q.value(0).toLongLong();
    q.finish();
    auto riZhi = std::make_unique<TBianGengRiZhi>();
    // after a lost connection: on from the last row seen, so no change made meanwhile is lost
    const QString path = ZtDataDb(ZtInfo);
    if (!riZhi->start(path, &error, path == fRiZhiPath ? fRiZhiLast : -1)) {
        LogError(error, AppInfo.LogFile, kErrRiZhi);
        return;
    }
    fRiZhiPath = path;
    riZhi->setOwnAttachment(own);
    connect(riZhi.get(), &TBianGengRiZhi::changed, this, &TDm1::onRiZhi);
    connect(riZhi.get(), &TBianGengRiZhi::missed, this, [this] {
        for (const TCommandInfo &cmd : RiZhiChongDu())
            fCmdList.AddCommand(cmd);
        tmr1.start(0);
    });
    connect(riZhi.get(), &TBianGengRiZhi::connectionLost, this, &TDm1::onLianJieDuanKai);
    fRiZhi = std::move(riZhi);
}

void TDm1::onRiZhi(const QList<TRiZhiHang> &rows)
{
    if (std::any_of(rows.cbegin(), rows.cend(),
                    [](const TRiZhiHang &r) { return r.tbl.compare(QLatin1String("ygzl"), Qt::CaseInsensitive) == 0; }))
        forgetOperatorRow();
    bool queued = ownPermissionsChanged(rows);
    for (const TRiZhiMingLing &ml : RiZhiFanYi(rows)) {
        TCommandInfo cmd = ml.cmd;
        if (!SuJuTonBu(cmd, ml.syncSqls))
            continue;   // logged; the lists show the change when they read again
        if (ml.wanCheng && cmd.MessageID != Cmd::Invalid)
            ml.wanCheng(cmd);
        fCmdList.AddCommand(cmd);
        queued = true;
    }
    // Handed out one by one without the pause between ticks, up to the last one queued
    // now: the changes have spent their time on the way here already.
    if (queued) {
        fSoonCommands = fCmdList.CmdCount();
        tmr1.start(0);
    }
}

// The logged-in operator's row changed on another workstation (operator management
// there): a new permission text becomes 1140 here, as after a change made here, so
// the program's own gate agrees with the server's at once.
bool TDm1::ownPermissionsChanged(const QList<TRiZhiHang> &rows)
{
    const bool own = std::any_of(rows.cbegin(), rows.cend(), [](const TRiZhiHang &r) {
        return r.tbl.compare(QLatin1String("ygzl"), Qt::CaseInsensitive) == 0 && r.key == CurrentUser.ID;
    });
    if (!own || CurrentUser.ID.isEmpty())
        return false;
    QSqlQuery q(fSqlCon1.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select qx from ygzl where kdl = 1 and id = ?"));
    q.addBindValue(CurrentUser.ID);
    if (!q.exec()) {
        LogError(sqlErrorText(q.lastError()), AppInfo.LogFile, kErrRiZhi);
        return false;
    }
    if (!q.next())
        return false;   // no longer an operator: the server refuses the next login
    const QString qx = q.value(0).toString();
    q.finish();
    if (qx == CurrentUser.QuanXian)
        return false;
    fCmdList.AddCommand(Cmd::QuanXianXiuGai, CurrentUser.Name, qx, {});
    return true;
}

// The journal's rows written through con are this workstation's own: the listener
// leaves them out as it does the writing connection's.
void TDm1::tellRiZhiOwn(const QSqlDatabase &con)
{
    if (!fRiZhi)
        return;
    QSqlQuery q(con);
    if (q.exec(QStringLiteral("select current_connection from rdb$database")) && q.next())
        fRiZhi->addOwnAttachment(q.value(0).toLongLong());
}

bool TDm1::ConToZangTaoLieBiao()
{
    fSqlConZangTaoLieBiao.close();
    const QString mainDb = ZangTaoLieBiaoDb();
    // the networked edition reads the list as the guest, before and after a login
    if (FuWuQi.WangLuoBan())
        fSqlConZangTaoLieBiao.setOwnLogin(FbConnection::GuestName, FbConnection::GuestPassword);
    else if (fMainSession.begin(mainDb).inUse) {
        ShowPrompt(AlreadyRunningText());
        return false;
    }
    if (!fSqlConZangTaoLieBiao.open(mainDb)) {
        const QString error = fSqlConZangTaoLieBiao.errorText();
        ShowPrompt(isHeldByAnotherProcess(error) ? AlreadyRunningText()
                                                 : QStringLiteral("连接账套数据库失败!错误信息如下:") + u'\n' + error);
        return false;
    }
    return true;
}

bool TDm1::ConToDyMbDb()
{
    QDir::setCurrent(AppInfo.SetPath);
    fSqlConXiangGuanSeZhi.close();
    if (FuWuQi.WangLuoBan())
        return conToMuBanHuanCun();
    const QString dymbDb = ZtDbFolder(ZtInfo) + QStringLiteral("dymb.mdb");
    // Another process's session on the file ends here as a refused open does.
    if ((!FuWuQi.WangLuoBan() && fDymbSession.begin(dymbDb).inUse) || !fSqlConXiangGuanSeZhi.open(dymbDb)) {
        ShowError(QStringLiteral("读取系统设置库失败!请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！"),
                  fSqlConXiangGuanSeZhi.errorText(), AppInfo.LogFile, kErrDymb);
        return false;
    }
    // a template save that a kill cut off between its two commits is finished now
    QString error;
    if (!MuBanTongBu::WanCheng(fSqlCon1.database(), fSqlConXiangGuanSeZhi.database(),
                               MuBanTongBu::YiXiangWenJian(ZtInfo.Path), &error))
        ShowError(QStringLiteral("同步打印模板失败！打印时可能仍使用修改前的模板。"), error, AppInfo.LogFile,
                  kErrMbTongBu);
    return true;
}

bool TDm1::conToMuBanHuanCun()
{
    // The templates come from the server at every login; a failed copy is shown and
    // printing goes on with the copy of the last login.
    const QString cache = MuBanHuanCun::WenJian(ZtInfo.Path);
    const MuBanHuanCun::JieGuo copied = MuBanHuanCun::QuHui(fSqlCon1.database(),
                                                            AppInfo.AppPath + QStringLiteral("defzt/dymb.mdb"), cache);
    if (!copied.ok)
        ShowError(QStringLiteral("从服务器取回打印模板时出错！"), copied.error, AppInfo.LogFile,
                  MuBanHuanCun::errorNo(copied.step));
    // a save cut off between the server and the cache needs no finishing: the copy
    // just made holds whatever the server committed
    MuBanTongBu::QingYiXiang(MuBanTongBu::YiXiangWenJian(ZtInfo.Path));
    if (!fSqlConXiangGuanSeZhi.openLocal(cache)) {
        ShowError(QStringLiteral("读取系统设置库失败!请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！"),
                  fSqlConXiangGuanSeZhi.errorText(), AppInfo.LogFile, kErrDymb);
        return false;
    }
    return true;
}

void TDm1::CloseDm()
{
    fDenLu.reset();
    fZtLb.reset();
    fRiZhi.reset();
    fSqlConZangTaoLieBiao.close();
    fMainSession.end();
    fWeiHu.reset();
    fNetCon.reset();
    fSqlCon1.close();
    fSession.end();
}

// --- permission gate

bool TDm1::QuanXianYanZen(QString &message, const QVariant &userOle, Qx index)
{
    // over the network on a read connection, where the check is a kept statement
    bool passed = false;
    if (FuWuQi.WangLuoBan()
        && onPooled([&](TNetCon *con) { return passed = gateOn(con, message, userOle, index), true; }))
        return passed;
    return gateOn(fSqlCon1.database(), message, userOle, index);
}

bool TDm1::onPooled(const std::function<bool(TNetCon *)> &use)
{
    TNetCon *netCon = nullptr;
    if (!fNetCon || !fNetCon->GetCon(netCon))
        return false;
    NetConLease lease(netCon);
    return use(netCon);
}

namespace {
QString askedBy(const QVariant &userOle)
{
    TUser user;
    user.FromOle(userOle);
    return user.Name + u'\n' + user.Pass;
}
}   // namespace

bool TDm1::freshOperatorRow(QVariant &userOle)
{
    QMutexLocker lock(&fGateLock);
    if (!fGateRead.isValid() || fGateRead.hasExpired(GateFreshMs) || fGateAsked != askedBy(userOle))
        return false;
    userOle = fGateRow;
    return true;
}

void TDm1::keepOperatorRow(const QVariant &asked, const QVariant &row)
{
    QMutexLocker lock(&fGateLock);
    fGateAsked = askedBy(asked);
    fGateRow = row;
    fGateRead.start();
}

void TDm1::forgetOperatorRow()
{
    QMutexLocker lock(&fGateLock);
    fGateRead.invalidate();
}

namespace {
// Whether the operator row read by the check grants index; the refusal in message.
bool grants(const QVariant &row, Qx index, QString &message)
{
    TUser user;
    user.FromOle(row);
    if (user.GetQuanXian(index))
        return true;
    message = QStringLiteral("该操作需要：") + QuanXianMinCen(index) + QStringLiteral(" 权限");
    return false;
}
}   // namespace

bool TDm1::gateOn(TNetCon *con, QString &message, const QVariant &userOle, Qx index)
{
    QVariant fresh = userOle;
    if (!con->Kept || !freshOperatorRow(fresh)) {
        QSqlQuery holder(con->SqlCon.database());
        if (!YongHuYanZen(con->Prepare(holder), fresh, message))
            return false;
        if (con->Kept)
            keepOperatorRow(userOle, fresh);
    }
    return grants(fresh, index, message);
}

bool TDm1::gateOn(QSqlDatabase con, QString &message, const QVariant &userOle, Qx index)
{
    QVariant fresh = userOle;
    return YongHuYanZen(con, fresh, message) && grants(fresh, index, message);
}

// --- reads

bool TDm1::readOn(const QStringList &sqls, Qx index, const std::function<bool(TNetCon *)> &read)
{
    QString message;
    TNetCon *netCon = nullptr;
    if (!fNetCon || !fNetCon->GetCon(netCon)) {
        // a refusing gate stays silent, also when no connection can be had
        if (!QuanXianYanZen(message, CurrentUser.ToOle(), index))
            return false;
        ShowPrompt(QStringLiteral("取得数据库连接时失败！"));
        return false;
    }
    NetConLease lease(netCon);
    // A read of the kept totals or counts runs in a snapshot (TonJiHeBing::DuHeBingBiao):
    // a fold slice that commits while it runs, this session's or another workstation's,
    // stays out of what it sees, and the read never waits for one. Over the network
    // only the statistics views' reads take one (TonJiHeBing::DuTonJiBiao).
    const auto reads = [&sqls](bool (*of)(const QString &)) { return std::any_of(sqls.cbegin(), sqls.cend(), of); };
    const bool snapshot = reads(netCon->Kept ? TonJiHeBing::DuTonJiBiao : TonJiHeBing::DuHeBingBiao);
    // The gate and the statements share one transaction: outside a transaction every
    // query starts and commits its own. A connection that keeps its transaction has one.
    std::optional<ReadTransaction> transaction;
    if (!netCon->Kept) {
        std::optional<FbSnapshotReadStart> startAs;
        if (snapshot)
            startAs.emplace();
        transaction.emplace(netCon->SqlCon.database());
    } else if (snapshot && !netCon->Kept->ToSnapshot()) {
        netCon->Kept->FromSnapshot();
        ShowPrompt(QStringLiteral("取得数据库连接时失败！"));
        return false;
    }
    const bool done = gateOn(netCon, message, CurrentUser.ToOle(), index) && read(netCon);
    if (transaction && done)
        transaction->finish();
    if (netCon->Kept && snapshot)
        netCon->Kept->FromSnapshot();
    return done;
}

namespace {
// One statement from prepare, run and read whole into out, as TMyDataSet::Open does.
bool openInto(const SqlPrepare &prepare, const QString &sql, MemTable *out, QString *error,
              const QVariantList &binds = {})
{
    QSqlQuery *q = prepare(sql, error);
    if (q) {
        for (const QVariant &v : binds)
            q->addBindValue(v);
    }
    if (q && !q->exec())
        *error = sqlErrorText(q->lastError());
    else if (q && fetchQueryResult(*q, out, error))
        return true;
    if (error->isEmpty())
        *error = QStringLiteral("SQL 语句执行失败");
    return false;
}

void showReadError(const QString &error, const QString &sql)
{
    ShowError(QStringLiteral("数据库查询失败！"), error + QStringLiteral(" ML:") + sql, AppInfo.LogFile, kErrRead);
}
}   // namespace

bool TDm1::readInto(const QStringList &sqls, Qx index, const std::function<void(int, const MemTable &)> &store,
                    const QList<QVariantList> &binds)
{
    return readOn(sqls, index, [&](TNetCon *con) {
        QSqlQuery holder(con->SqlCon.database());
        const SqlPrepare prepare = con->Prepare(holder);
        for (int i = 0; i < sqls.size(); ++i) {
            MemTable table;
            QString error;
            if (!openInto(prepare, sqls.at(i), &table, &error, binds.value(i))) {
                if (FuWuQi.WangLuoBan() && isConnectionLost(error))
                    onLianJieDuanKai();   // 1129 says it for every window
                else
                    showReadError(error, sqls.at(i));
                return false;
            }
            store(i, table);
        }
        return true;
    });
}

TDm1::BatchRead TDm1::dmGetBatches(const QString &sql, Qx index, int batchRows,
                                   const std::function<bool(const MemTable &)> &take)
{
    FetchEnd end = FetchEnd::Failed;
    readOn({sql}, index, [&](TNetCon *con) {
        QSqlQuery q(con->SqlCon.database());
        q.setForwardOnly(true);
        QString error;
        if (!q.exec(sql)) {
            error = sqlErrorText(q.lastError());
        } else {
            end = fetchQueryBatches(q, batchRows, take, &error);
            if (end != FetchEnd::Failed)
                return end == FetchEnd::Done;
        }
        if (FuWuQi.WangLuoBan() && isConnectionLost(error))
            onLianJieDuanKai();
        else
            showReadError(error.isEmpty() ? QStringLiteral("SQL 语句执行失败") : error, sql);
        return false;
    });
    return end == FetchEnd::Done ? BatchRead::Done : end == FetchEnd::Stopped ? BatchRead::Stopped : BatchRead::Failed;
}

bool TDm1::dmGetSj1(const QStringList &sqls, QVariantList &packets, Qx index)
{
    packets.clear();
    return readInto(sqls, index, [&](int, const MemTable &t) { packets.append(DataPacket::toBytes(t)); });
}

bool TDm1::dmGetSj2(const QStringList &sqls, QVariantList &packets, Qx index)
{
    packets.clear();
    return readInto(sqls, index, [&](int, const MemTable &t) { packets.append(DataPacket::toXml(t)); });
}

bool TDm1::dmGetTables(const QStringList &sqls, QList<MemTable> &tables, Qx index)
{
    tables.clear();
    return readInto(sqls, index, [&](int, const MemTable &t) { tables.append(t); });
}

bool TDm1::dmGetTables(const QStringList &sqls, QList<MemTable> &tables, Qx index, const QList<QVariantList> &binds)
{
    tables.clear();
    return readInto(
        sqls, index, [&](int, const MemTable &t) { tables.append(t); }, binds);
}

namespace {
// One unguarded read into an XML packet; a failure is only logged.
bool readXmlPacket(const QSqlDatabase &con, const QString &sql, qint64 errorNo, QString &xmlData)
{
    TMyDataSet ds(con);
    ds.setCommandText(sql);
    QString error;
    if (!ds.Open(&error)) {
        LogError(error, AppInfo.LogFile, errorNo);
        return false;
    }
    xmlData = ds.XmlData();
    return true;
}
} // namespace

bool TDm1::dmGetZtList(QString &xmlData)
{
    // the networked edition's guest reads the names and folders only
    const QString sql = FuWuQi.WangLuoBan() ? QStringLiteral("select * from ztlb_public order by jlrq asc")
                                            : QStringLiteral("select * from ZTLB order by jlrq asc");
    return ConToZangTaoLieBiao() && readXmlPacket(fSqlConZangTaoLieBiao.database(), sql, kErrZtList, xmlData);
}

namespace {
// The account set's data.mdb as the guest, for what is read before a login.
bool openAsGuest(FbConnection &guest)
{
    guest.setOwnLogin(FbConnection::GuestName, FbConnection::GuestPassword);
    if (guest.open(ZtDataDb(ZtInfo)))
        return true;
    ShowPrompt(QStringLiteral("连接到账套数据库失败！"));
    return false;
}
}   // namespace

bool TDm1::dmGetUserNameList(QString &xmlData)
{
    if (FuWuQi.WangLuoBan()) {
        FbConnection guest;
        return openAsGuest(guest)
            && readXmlPacket(guest.database(), QStringLiteral("select ygxm from czy_public order by ygxm asc"),
                             kErrUserList, xmlData);
    }
    return dmConToZtDb()
        && readXmlPacket(fSqlCon1.database(), QStringLiteral("Select ygxm from ygzl where kdl = 1 order by ygxm asc"),
                         kErrUserList, xmlData);
}

// --- writes

bool TDm1::SuJuTonBu(TCommandInfo &cmd, const QStringList &syncSqls, const QString &boundLsh)
{
    try {
        if (syncSqls.isEmpty())
            return true;
        QVariantList neiRon;
        for (int i = 0; i < syncSqls.size(); ++i)
            neiRon.append(QVariant());
        const auto read = [&](const SqlPrepare &prepare) {
            for (int i = 0; i < syncSqls.size(); ++i) {
                const QString sql = syncSqls.at(i).trimmed();
                if (sql.isEmpty())
                    continue;
                MemTable table;
                QString error;
                // over the network the note's key as a parameter: the statement is
                // prepared once and kept for every later save
                QString run = sql;
                QVariantList binds;
                if (!boundLsh.isEmpty() && FuWuQi.WangLuoBan()) {
                    const QString literal = QuotedStr(boundLsh);
                    for (int n = run.count(literal); n > 0; --n)
                        binds << boundLsh;
                    run.replace(literal, QStringLiteral("?"));
                }
                if (!openInto(prepare, run, &table, &error, binds)) {
                    LogError(error + QStringLiteral(" sql:") + sql, AppInfo.LogFile, kErrSyncQuery);
                    cmd.MessageID = Cmd::Invalid;
                    break;
                }
                neiRon[i] = DataPacket::toXml(table);
            }
        };
        // Over the network on a read connection, with no transaction of its own to
        // start and commit: it sees what was committed before it ran, as SqlCon1 would.
        const bool pooled = FuWuQi.WangLuoBan() && onPooled([&](TNetCon *con) {
                                QSqlQuery holder(con->SqlCon.database());
                                read(con->Prepare(holder));
                                return true;
                            });
        if (!pooled) {
            ReadTransaction transaction(fSqlCon1.database());
            QSqlQuery holder(fSqlCon1.database());
            read(PrepareOn(holder));
            transaction.finish();
        }
        cmd.NeiRon = neiRon;
        return true;
    } catch (const std::exception &e) {
        LogError(QString::fromLocal8Bit(e.what()), AppInfo.LogFile, kErrSyncQuery);
        return false;
    }
}

bool TDm1::dmExcSql(const QStringList &sqls, const QStringList &syncSqls, QString &reStr,
                    const TCommandInfo &cmd, Qx index)
{
    reStr.clear();
    if (!QuanXianYanZen(reStr, CurrentUser.ToOle(), index))
        return false;
    WriteTransaction transaction(fSqlCon1.database());
    for (const QString &sql : sqls) {
        if (!transaction.isActive() || !transaction.exec(sql)) {
            reStr = QString::number(kErrRead) + transaction.errorText();
            LogError(transaction.errorText() + QStringLiteral(" ML:") + sql, AppInfo.LogFile, kErrRead);
            checkLost(transaction.errorText());
            return false;
        }
    }
    if (!commitWrite(transaction, reStr)) {
        checkLost(reStr);
        return false;
    }
    afterWrite();
    forgetOperatorRowAfter(sqls);
    TCommandInfo queued = cmd;
    if (!SuJuTonBu(queued, syncSqls)) {
        reStr = kSyncBrokeExc;
        return true;   // committed: the caller must treat the data as saved
    }
    fCmdList.AddCommand(queued);
    return true;
}

bool TDm1::dmHeBingTonJi()
{
    if (!fWeiHu)
        return false;
    std::unique_lock slice(fWeiHu->sliceLock(), std::try_to_lock);
    if (!slice.owns_lock()) {
        fWeiHu->QingQiuHeBing();   // the upkeep is folding: the read gives way
        return true;
    }
    QString error;
    bool more = false;
    // a slice of the upkeep's size
    TonJiHeBing::PianChiCun &size = fWeiHu->chiCun();
    QElapsedTimer clock;
    clock.start();
    const int folded = TonJiHeBing::YiPian(fSqlCon1.database(), qMin(ReadFoldRows, size.rows()),
                                           qMin(ReadFoldMs, size.foldMs()), &error, &more);
    size.record(folded, clock.elapsed(), more);
    if (folded < 0)
        LogError(error, AppInfo.LogFile, kErrRead);
    else if (more)
        fWeiHu->QingQiuHeBing();
    return folded >= 0;
}

void TDm1::forgetOperatorRowAfter(const QStringList &sqls)
{
    if (std::any_of(sqls.cbegin(), sqls.cend(),
                    [](const QString &sql) { return sql.contains(QLatin1String("ygzl"), Qt::CaseInsensitive); }))
        forgetOperatorRow();
}

void TDm1::afterWrite(bool batch)
{
    if (!fWeiHu)
        return;
    fWeiHu->QingQiuHeBing();
    if (batch)
        fWeiHu->QingQiuTongJi();
}

bool TDm1::dmExcSqlEach(const QStringList &sqls, QString &reStr, const TCommandInfo &cmd, Qx index, bool allOrNothing,
                        QList<SqlFailure> &failures, const std::function<void(int)> &progress)
{
    reStr.clear();
    failures.clear();
    if (!QuanXianYanZen(reStr, CurrentUser.ToOle(), index))
        return false;
    WriteTransaction transaction(fSqlCon1.database());
    if (!transaction.isActive()) {
        reStr = QString::number(kErrRead) + transaction.errorText();
        LogError(transaction.errorText(), AppInfo.LogFile, kErrRead);
        return false;
    }
    for (int i = 0; i < sqls.size(); ++i) {
        if (!transaction.exec(sqls.at(i))) {
            const QString error = transaction.errorText();
            LogError(error + QStringLiteral(" ML:") + sqls.at(i), AppInfo.LogFile, kErrRead);
            failures.append({i, error});
            if (allOrNothing) {
                reStr = error;
                return false;
            }
        }
        if (progress)
            progress(i);
    }
    if (!commitWrite(transaction, reStr)) {
        checkLost(reStr);
        return false;
    }
    afterWrite(true);
    forgetOperatorRowAfter(sqls);
    fCmdList.AddCommand(cmd);
    return true;
}

// --- numbering and documents

QString TDm1::dmGetNewBianHao(const QString &stName)
{
    QString number;
    takeNumber(stName, number, nullptr);
    return number;
}

namespace {
// The rule of viewName and the next number by it; false when the rule could not be read.
bool readNumber(const SqlPrepare &prepare, const QString &viewName, QString &number)
{
    number.clear();
    TBianHaoGuiZeInfo rule;
    if (!GetBianHaoGuiZe(prepare, viewName, rule))
        return false;
    GetNewBianHao(prepare, rule, viewName, number);
    return true;
}
}   // namespace

bool TDm1::takeNumber(const QString &viewName, QString &number, QSqlDatabase *inTransaction)
{
    // Over the network on a read connection's kept statements: the rule and the last
    // number are read as the save's own read-committed transaction would read them,
    // and a number taken meanwhile is met by the save's retry.
    // The rule is guessed as the one read last time, so that rule and number come in
    // one statement (GetBianHaoGuiZeAndNumber).
    bool read = false;
    if (FuWuQi.WangLuoBan() && onPooled([&](TNetCon *con) {
            QSqlQuery holder(con->SqlCon.database());
            QMutexLocker lock(&fRuleLock);
            auto guess = fRuleGuess.find(viewName);
            if (guess == fRuleGuess.end())
                guess = fRuleGuess.insert(viewName, DefaultBianHaoGuiZe(viewName));
            read = GetBianHaoGuiZeAndNumber(con->Prepare(holder), viewName, *guess, number);
            return true;
        }))
        return read;
    if (inTransaction) {
        QSqlQuery holder(*inTransaction);
        return readNumber(PrepareOn(holder), viewName, number);
    }
    QSqlDatabase con = fSqlCon1.database();
    ReadTransaction transaction(con);
    QSqlQuery holder(con);
    read = readNumber(PrepareOn(holder), viewName, number);
    transaction.finish();
    return read;
}

QString TDm1::NewLsh()
{
    static qint64 lastKey = 0;
    static QMutex lock;
    QMutexLocker locker(&lock);
    qint64 key = Now().toString(QStringLiteral("yyyyMMddhhmmsszzz")).toLongLong();
    if (key <= lastKey)
        key = lastKey + 1;
    lastKey = key;
    return QString::number(key);
}

TDm1::StateCheck TDm1::queryState(const QString &table, const QString &lsh, int *ysh, QString &reStr)
{
    const QString sql = QStringLiteral("select yx, ysh from ") + table + QStringLiteral(" where lsh = ") + QuotedStr(lsh);
    QSqlQuery q(fSqlCon1.database());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        reStr = QStringLiteral("在查询这张单据时失败！");
        checkLost(sqlErrorText(q.lastError()));
        LogError(sqlErrorText(q.lastError()) + QStringLiteral(" sql:") + sql, AppInfo.LogFile, kErrDocState);
        return StateCheck::Failed;
    }
    int rows = 0;
    while (q.next()) {
        if (++rows == 1)
            *ysh = q.value(1).toInt();
    }
    return rows == 1 ? StateCheck::Ok : StateCheck::Missing;
}

TDm1::StateCheck TDm1::existingDocument(const WriteTransaction &transaction, const QString &table, const QString &lsh,
                                        int *ysh, QString &reStr)
{
    if (!transaction.isActive()) {
        reStr = transaction.errorText();
        checkLost(reStr);
        return StateCheck::Failed;
    }
    return queryState(table, lsh, ysh, reStr);
}

bool TDm1::runDocumentStatements(WriteTransaction &transaction, const QStringList &sqls,
                                 const std::function<QString(const QString &)> &prepare, QString &reStr,
                                 QString *failedSql)
{
    QStringList prepared;
    for (const QString &raw : sqls)
        prepared << prepare(raw.trimmed());
    // over the network a note's statements go as few blocks, each sent as one request:
    // a round trip each instead of two or three per statement
    const bool network = FuWuQi.WangLuoBan();
    if (network)
        prepared = JoinedStatements(prepared);
    for (const QString &sql : std::as_const(prepared)) {
        if (!(network && ReturnsNoRows(sql) ? transaction.execDirect(sql) : transaction.exec(sql))) {
            reStr = transaction.errorText();
            checkLost(reStr);
            if (failedSql)
                *failedSql = sql;   // the caller logs what it does not retry
            else
                LogError(reStr + QStringLiteral(" sql: ") + sql, AppInfo.LogFile, kErrDocStatement);
            return false;
        }
    }
    return true;
}

bool TDm1::commitDocument(WriteTransaction &transaction, QString &reStr, const QString &failText, qint64 errorNo)
{
    if (transaction.commit()) {
        afterWrite();
        return true;
    }
    LogError(transaction.errorText(), AppInfo.LogFile, errorNo);
    checkLost(transaction.errorText());
    reStr = failText.isEmpty() ? transaction.errorText() : failText;
    return false;
}

void TDm1::queueDocumentCommand(const TCommandInfo &cmd, const QStringList &syncSqls, QString &reStr,
                                bool queueAfterBreakdown, const QString &boundLsh)
{
    TCommandInfo queued = cmd;
    if (!SuJuTonBu(queued, syncSqls, boundLsh)) {
        LogError(QStringLiteral("数据同步失败"), AppInfo.LogFile, kErrDocSync);
        reStr = kSyncBrokeDoc;
        if (!queueAfterBreakdown)
            return;
    }
    fCmdList.AddCommand(queued);
}

bool TDm1::dmDjbcA(const QStringList &sqls, const QStringList &syncSqls, Qx /*index*/, const TCommandInfo &cmd,
                   const QString &viewName, QString &reStr, QString &lsh)
{
    for (int attempt = 1;; ++attempt) {
        reStr.clear();
        QString djbh, failedSql;
        if (djbcAOnce(sqls, viewName, reStr, lsh, djbh, failedSql))
            break;
        // taken meanwhile: the number or key this attempt drew (the engine names the
        // value), or a row another writer held
        const bool taken = classifyDbError(reStr) == DbErrorKind::UniqueKey && !djbh.isEmpty()
            && (reStr.contains(djbh) || reStr.contains(lsh));
        if ((!taken && !isConcurrentWriteConflict(reStr)) || attempt == SaveAttempts) {
            if (!failedSql.isEmpty())
                LogError(reStr + QStringLiteral(" sql: ") + failedSql, AppInfo.LogFile, kErrDocStatement);
            return false;
        }
        // the others are committing what they took: a moment's pause, longer after
        // each loss, so that the same workstations do not meet again at once
        QThread::usleep(QRandomGenerator::global()->bounded(200, 1000 + 200 * qMin(attempt, 20)));
    }
    QStringList sync = syncSqls;
    for (QString &q : sync)
        q = FillSqlPlaceholders(q, {{kLshPlaceholder, lsh}});
    queueDocumentCommand(cmd, sync, reStr, false, lsh);
    return true;
}

bool TDm1::numberFor(const QString &viewName, QString &djbh, QString &reStr, QSqlDatabase *inTransaction)
{
    if (!takeNumber(viewName, djbh, inTransaction)) {
        reStr = QStringLiteral("取得编号规则失败！");
        return false;
    }
    if (djbh.isEmpty()) {
        reStr = QStringLiteral("取得新编号失败！");
        return false;
    }
    return true;
}

bool TDm1::djbcAOnce(const QStringList &sqls, const QString &viewName, QString &reStr, QString &lsh, QString &djbh,
                     QString &failedSql)
{
    // over the network the number is read before the transaction starts, on a read
    // connection (takeNumber); here inside it, as always
    const bool first = FuWuQi.WangLuoBan();
    if (first && !numberFor(viewName, djbh, reStr, nullptr))
        return false;
    WriteTransaction transaction(fSqlCon1.database());
    if (!transaction.isActive()) {
        reStr = transaction.errorText();
        checkLost(reStr);
        return false;
    }
    QSqlDatabase db = transaction.database();
    if (!first && !numberFor(viewName, djbh, reStr, &db))
        return false;
    lsh = NewLsh();
    // Placeholders only where the caller wrote them, never inside a user's text, and
    // the values as quoted literals (SqlPlaceholders.h).
    const auto fill = [&](const QString &sql) {
        return FillSqlPlaceholders(sql, {{kDjbhPlaceholder, djbh}, {kLshPlaceholder, lsh}});
    };
    return runDocumentStatements(transaction, sqls, fill, reStr, &failedSql)
        && commitDocument(transaction, reStr, QString(), kErrDocStatement);
}

QString TDm1::BanBenSql(const QString &table, const QString &lsh)
{
    return QStringLiteral("select rdb$record_version from ") + table + QStringLiteral(" where lsh = ") + QuotedStr(lsh);
}

bool TDm1::holdVersion(const QString &table, const QString &lsh, qint64 banBen, QString &reStr)
{
    // Held until the commit: a writer that comes later waits for this save and then
    // finds the version moved on; one that is writing now makes this wait and fail.
    const QString sql = QStringLiteral("select 1 from ") + table + QStringLiteral(" where lsh = ") + QuotedStr(lsh)
        + QStringLiteral(" and rdb$record_version = ") + QString::number(banBen) + QStringLiteral(" with lock");
    QSqlQuery q(fSqlCon1.database());
    q.setForwardOnly(true);
    const bool ok = q.exec(sql);
    const bool same = ok && q.next();
    const QString error = ok ? QString() : sqlErrorText(q.lastError());
    q.finish();
    if (same)
        return true;
    if (!ok && !isConcurrentWriteConflict(error)) {
        reStr = QStringLiteral("在查询这张单据时失败！");
        LogError(error + QStringLiteral(" sql:") + sql, AppInfo.LogFile, kErrDocState);
        return false;
    }
    reStr = BeiXiuGaiText;
    LogError(QStringLiteral("%1 %2: ").arg(table, lsh) + (ok ? QStringLiteral("version moved on") : error),
             AppInfo.LogFile, ErrBeiXiuGai);
    return false;
}

qint64 TDm1::versionOf(const QString &table, const QString &lsh)
{
    QSqlQuery q(fSqlCon1.database());
    q.setForwardOnly(true);
    return q.exec(BanBenSql(table, lsh)) && q.next() ? q.value(0).toLongLong() : 0;
}

bool TDm1::dmDjBcU(const QStringList &sqls, const QStringList &syncSqls, Qx index, const TCommandInfo &cmd,
                   const QString &table, const QString &lsh, QString &reStr, qint64 *banBen)
{
    reStr.clear();
    if (!QuanXianYanZen(reStr, CurrentUser.ToOle(), index))
        return false;
    WriteTransaction transaction(fSqlCon1.database());
    int ysh = 0;
    switch (existingDocument(transaction, table, lsh, &ysh, reStr)) {
    case StateCheck::Failed:
        return false;
    case StateCheck::Missing:
        reStr = QStringLiteral("此单据不存在！");
        return false;
    case StateCheck::Ok:
        break;
    }
    if (ysh == 1) {
        reStr = QStringLiteral("此单据已审核，如需修改请先反审本单！");
        return false;
    }
    if (banBen && *banBen != 0 && !holdVersion(table, lsh, *banBen, reStr))
        return false;
    if (!runDocumentStatements(
            transaction, sqls, [](const QString &sql) { return sql; }, reStr))
        return false;
    const qint64 saved = banBen ? versionOf(table, lsh) : 0;
    if (!commitDocument(transaction, reStr, QString(), kErrDocStatement))
        return false;
    if (banBen)
        *banBen = saved;
    queueDocumentCommand(cmd, syncSqls, reStr, true);
    return true;
}

bool TDm1::dmDjSc(Qx index, QString &reStr, const TCommandInfo &cmd, const QString &table, const QString &lsh)
{
    reStr.clear();
    if (!QuanXianYanZen(reStr, CurrentUser.ToOle(), index))
        return false;
    WriteTransaction transaction(fSqlCon1.database());
    int ysh = 0;
    const StateCheck state = existingDocument(transaction, table, lsh, &ysh, reStr);
    if (state == StateCheck::Failed)
        return false;
    // a document that is already gone counts as deleted
    if (state == StateCheck::Ok) {
        if (ysh == 1) {
            reStr = QStringLiteral("此单据已审核，如需删除请先反审本单！");
            return false;
        }
        const QString sql = QStringLiteral("delete from ") + table + QStringLiteral(" where lsh = ") + QuotedStr(lsh);
        if (!execDocumentUpdate(transaction, sql, reStr))
            return false;
    }
    if (!commitDocument(transaction, reStr, QStringLiteral("数据库操作失败！"), kErrDocWrite))
        return false;
    fCmdList.AddCommand(cmd);
    return true;
}

bool TDm1::execDocumentUpdate(WriteTransaction &transaction, const QString &sql, QString &reStr)
{
    if (transaction.exec(sql))
        return true;
    LogError(transaction.errorText() + QStringLiteral(" sql: ") + sql, AppInfo.LogFile, kErrDocWrite);
    reStr = QStringLiteral("数据库操作失败！");
    return false;
}

bool TDm1::dmDjsh(Qx index, QString &reStr, const QStringList &syncSqls, bool audit, const TCommandInfo &cmd,
                  const QString &table, const QString &lsh)
{
    reStr.clear();
    if (!QuanXianYanZen(reStr, CurrentUser.ToOle(), index))
        return false;
    WriteTransaction transaction(fSqlCon1.database());
    int ysh = 0;
    switch (existingDocument(transaction, table, lsh, &ysh, reStr)) {
    case StateCheck::Failed:
        return false;
    case StateCheck::Missing:
        reStr = QStringLiteral("此单据不存在！");
        return false;
    case StateCheck::Ok:
        break;
    }
    // a document already in the requested state is left as it is
    QString sql;
    if (audit && ysh != 1)
        sql = QStringLiteral("update ") + table + QStringLiteral(" set shr = ") + QuotedStr(CurrentUser.Name)
            + QStringLiteral(", shsj = current_timestamp, ysh = 1 where lsh = ") + QuotedStr(lsh);
    else if (!audit && ysh != 0)
        sql = QStringLiteral("update ") + table + QStringLiteral(" set shr = null, shsj = null, ysh = 0 where lsh = ")
            + QuotedStr(lsh);
    if (!sql.isEmpty() && !execDocumentUpdate(transaction, sql, reStr))
        return false;
    if (!commitDocument(transaction, reStr, QStringLiteral("数据库操作失败！"), kErrDocWrite))
        return false;
    queueDocumentCommand(cmd, syncSqls, reStr, true);
    return true;
}

// --- login

bool TDm1::dmDenLuYanZen(const QString &userName, const QString &userPass, QString &reStr, const QString &password)
{
    reStr.clear();
    if (FuWuQi.WangLuoBan() ? !networkedLogin(userName, password, reStr) : !dmConToZtDb())
        return false;
    TUser user;
    user.Name = userName;
    user.Pass = userPass;
    QVariant ole = user.ToOle();
    QSqlDatabase con = fSqlCon1.database();
    if (!YongHuYanZen(con, ole, reStr))
        return false;
    CurrentUser.FromOle(ole);
    if (FuWuQi.WangLuoBan()) {
        // the mark of this workstation; without it the login still stands
        fDenLu = std::make_unique<TDenLuJianShi>();
        connect(fDenLu.get(), &TDenLuJianShi::loggedInElsewhere, this, &TDm1::yiZaiQiTaWeiZhiDenLu);
        QString error;
        if (!fDenLu->start(ZtDataDb(ZtInfo), &error))
            LogError(error, AppInfo.LogFile, kErrLogin);
    }
    return true;
}

// The operator's database user, through the guest's view, then the account set's
// database as that user with the typed password: the server checks it (SRP).
bool TDm1::networkedLogin(const QString &userName, const QString &password, QString &reStr)
{
    fDenLu.reset();
    QString user;
    {
        FbConnection guest;
        if (!openAsGuest(guest))
            return false;
        QSqlQuery q(guest.database());
        q.setForwardOnly(true);
        const QString sql = QStringLiteral("select dbyh from czy_public where ygxm = ") + QuotedStr(userName);
        if (!q.exec(sql)) {
            reStr = QStringLiteral("用户验证失败！");
            LogError(sqlErrorText(q.lastError()) + QStringLiteral(" Sql:") + sql, AppInfo.LogFile, kErrLogin);
            return false;
        }
        int rows = 0;
        while (q.next()) {
            ++rows;
            user = q.value(0).toString().trimmed();
        }
        if (rows != 1 || !CaoZuoYuanYongHu::ShiYongHuMin(user)) {
            reStr = QStringLiteral("此用户不存在！");
            return false;
        }
    }
    FbConnection::setServerLogin(user, CaoZuoYuanYongHu::FuWuQiMiMa(password), FbConnection::OperatorRole);
    QString error;
    bool held = false;
    if (connectZtDb(&error, &held))
        return true;
    FbConnection::setServerLogin(FbConnection::GuestName, FbConnection::GuestPassword);
    // the server's words for a wrong password (or a user it does not know)
    if (error.contains(QLatin1String("user name and password are not defined"), Qt::CaseInsensitive))
        reStr = QStringLiteral("用户密码错误！");
    else
        ShowPrompt(QStringLiteral("连接到账套数据库失败！"));
    return false;
}

void TDm1::dmZiJiMiMaGaiBian(const QString &password)
{
    if (!FuWuQi.WangLuoBan())
        return;
    const QString serverPassword = CaoZuoYuanYongHu::FuWuQiMiMa(password);
    FbConnection::setServerLogin(FbConnection::serverUser(), serverPassword, FbConnection::OperatorRole);
    // the pool clones SqlCon1 with the password it was opened with
    QSqlDatabase con = fSqlCon1.database();
    con.setPassword(serverPassword);
}

bool TDm1::dmCaoZuoYuanYongHu(const QStringList &dataSqls, const QStringList &dymbSqlsGiven, const QStringList &syncSqls,
                              QString &reStr, const TCommandInfo &cmd, Qx index)
{
    if (!FuWuQi.WangLuoBan())
        return dmExcSql(dataSqls, syncSqls, reStr, cmd, index);
    reStr.clear();
    if (!QuanXianYanZen(reStr, CurrentUser.ToOle(), index))
        return false;
    // the operator's own login with the role that may make users and grant
    const QString user = FbConnection::serverUser();
    QString password = fSqlCon1.database().password();
    FbConnection dataAdmin, dymbAdmin;
    for (FbConnection *c : {&dataAdmin, &dymbAdmin})
        c->setOwnLogin(user, password, FbConnection::AdminRole);
    const auto fail = [&](const QString &error, const QString &sql) {
        reStr = QString::number(kErrRead) + error;
        LogError(error + QStringLiteral(" ML:") + sql, AppInfo.LogFile, kErrRead);
        return false;
    };
    if (!dataAdmin.open(ZtDataDb(ZtInfo)))
        return fail(dataAdmin.errorText(), QString());
    tellRiZhiOwn(dataAdmin.database());   // its changes are distributed here as they commit
    // an account set the program made on the server keeps its templates in data.mdb
    // alone (guarded there by the permission trigger): no grants elsewhere to keep
    const QStringList &dymbSqls = ZtDymbOnServer(ZtInfo) ? dymbSqlsGiven : QStringList();
    if (!dymbSqls.isEmpty() && !dymbAdmin.open(ZtDbFolder(ZtInfo) + QStringLiteral("dymb.mdb")))
        return fail(dymbAdmin.errorText(), QString());
    WriteTransaction data(dataAdmin.database());
    std::optional<WriteTransaction> dymb;
    if (!dymbSqls.isEmpty())
        dymb.emplace(dymbAdmin.database());
    for (const QString &sql : dataSqls)
        if (!data.isActive() || !data.exec(sql))
            return fail(data.errorText(), sql);
    for (const QString &sql : dymbSqls)
        if (!dymb->isActive() || !dymb->exec(sql))
            return fail(dymb->errorText(), sql);
    if (dymb && !dymb->commit())
        return fail(dymb->errorText(), QStringLiteral("commit"));
    forgetOperatorRow();   // whatever happened to the rows, read them again
    if (!commitWrite(data, reStr))
        return false;
    TCommandInfo queued = cmd;
    if (!SuJuTonBu(queued, syncSqls)) {
        reStr = kSyncBrokeExc;
        return true;
    }
    fCmdList.AddCommand(queued);
    return true;
}

// --- change commands

void TDm1::DistributeOneCommand()
{
    TCommandInfo cmd;
    if (!fCmdList.FirstCommand(&cmd))
        return;
    // decoded once here; every window reads these tables through its ChangeView
    cmd.Rows = DecodeChangeRows(cmd.NeiRon);
    const ChangeView change(cmd);
    if (change.kind() == Cmd::QuanXianXiuGai && change.table() == CurrentUser.Name)
        CurrentUser.QuanXian = change.key();
    else if (change.kind() == Cmd::XiTonSeZhi && change.has(0))
        FillXtszInfo(change.rows(0), XtszInfo, false);   // the switches belong to the settings window
    const QList<TCmdReceiver *> windows = TCmdReceiver::receivers();
    for (TCmdReceiver *w : windows) {
        if (!TCmdReceiver::receivers().contains(w))
            continue;   // closed by an earlier window's handling
        try {
            w->ExecuteCmd(cmd);
        } catch (const std::exception &e) {
            LogError(QString::fromUtf8(e.what()), AppInfo.LogFile, kErrWindow);
        } catch (...) {
            LogError(QStringLiteral("处理刷新命令时发生未知错误"), AppInfo.LogFile, kErrWindow);
        }
    }
    fCmdList.DelFirstCommand();
}

void TDm1::onTimer()
{
    DistributeOneCommand();
    fSoonCommands = qMax(0, fSoonCommands - 1);
    tmr1.start(fSoonCommands > 0 ? 0 : CmdIntervalMs);
}

// --- account sets

void TDm1::dmTingZtLieBiao(bool on)
{
    if (!on || !FuWuQi.WangLuoBan()) {
        fZtLb.reset();
        return;
    }
    if (fZtLb && fZtLb->listening())
        return;
    auto listener = std::make_unique<TZtLbJianTing>();
    QString error;
    if (!listener->start(ZangTaoLieBiaoDb(), &error)) {
        LogError(error, AppInfo.LogFile, kErrZtList);
        return;
    }
    connect(listener.get(), &TZtLbJianTing::added, this, [this] {
        fCmdList.AddCommand(Cmd::ZhangTaoTianJia, {}, {}, {});
        tmr1.start(0);
    });
    fZtLb = std::move(listener);
}

bool TDm1::ensureZangTaoLieBiao()
{
    return fSqlConZangTaoLieBiao.isOpen() || ConToZangTaoLieBiao();
}

bool TDm1::execOnZangTaoLieBiao(const QString &sql, QString *error)
{
    QSqlQuery q(fSqlConZangTaoLieBiao.database());
    if (q.exec(sql))
        return true;
    *error = sqlErrorText(q.lastError());
    return false;
}

bool TDm1::readZangTaoLieBiao(const QString &sql, MemTable &result, QString *error)
{
    if (!ensureZangTaoLieBiao())
        return false;
    TMyDataSet ds(fSqlConZangTaoLieBiao.database());
    ds.setCommandText(sql);
    if (!ds.Open(error))
        return false;
    result = ds.Cds();
    return true;
}

// --- templates

bool TDm1::dmMbJr(const QString &mblx, const QString &mbm, QString &reStr, Qx index, const QVariant &packet)
{
    return writeMasterTemplate(mblx, mbm, reStr, index, packet);
}

bool TDm1::dmMbXg(const QString &mblx, const QString &mbm, QString &reStr, Qx index, const QVariant &packet)
{
    return writeMasterTemplate(mblx, mbm, reStr, index, packet);
}

bool TDm1::dmMbGx(const QString &sql, QString &reStr, Qx index)
{
    reStr.clear();
    if (!QuanXianYanZen(reStr, CurrentUser.ToOle(), index))
        return false;
    WriteTransaction transaction(fSqlCon1.database());
    if (!transaction.isActive() || !transaction.exec(sql) || !transaction.commit()) {
        reStr = transaction.errorText();
        return false;
    }
    return true;
}

bool TDm1::writeMasterTemplate(const QString &mblx, const QString &mbm, QString &reStr, Qx index,
                               const QVariant &packet)
{
    reStr.clear();
    if (!QuanXianYanZen(reStr, CurrentUser.ToOle(), index))
        return false;
    MemTable record;
    QString error;
    if (!DataPacket::fromVariant(packet, &record, &error) || record.rowCount() != 1
        || record.indexOf(QStringLiteral("mb")) < 0) {
        reStr = error.isEmpty() ? QStringLiteral("模板数据包无效") : error;
        return false;
    }
    WriteTransaction transaction(fSqlCon1.database());
    if (!transaction.isActive()) {
        reStr = transaction.errorText();
        return false;
    }
    {
        QSqlQuery q(transaction.database());
        const bool ok = q.prepare(QStringLiteral("update or insert into dymb (mblx, mbm, mb) values (%1, %2, :mbb) "
                                                 "matching (mblx, mbm)")
                                      .arg(QuotedStr(mblx), QuotedStr(mbm)))
            && (q.bindValue(QStringLiteral(":mbb"), record.value(0, QStringLiteral("mb")).toByteArray()), q.exec());
        if (!ok) {
            reStr = sqlErrorText(q.lastError());
            return false;
        }
    }   // the statement is finished before the commit
    if (!transaction.commit()) {
        reStr = transaction.errorText();
        return false;
    }
    return true;
}

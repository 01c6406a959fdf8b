#include "FbConnection.h"

#include "FbTransactions.h"
#include "WangLuoBan.h"

#include <QAtomicInteger>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <ibase.h>
#include <limits>

#include <algorithm>
#include <memory>

namespace {

QMutex &serverLoginMutex()
{
    static QMutex m;
    return m;
}

struct ServerLogin {
    QString user, password, role;
};

ServerLogin &serverLoginSlot()
{
    static ServerLogin login{FbConnection::GuestName, FbConnection::GuestPassword, {}};
    return login;
}

// The administrator's login of an account-set step on this thread (AdminLogin).
thread_local std::optional<std::pair<QString, QString>> threadLogin;

// Worker threads open attachments too: the login is read under the lock.
ServerLogin serverLogin()
{
    if (threadLogin)
        return {threadLogin->first, threadLogin->second, {}};
    QMutexLocker lock(&serverLoginMutex());
    return serverLoginSlot();
}

QString newConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("fbcon_%1").arg(++counter);
}

// Firebird's sqltype codes (ibase.h) as the QIBASE driver reports them in typeID(),
// with the nullable bit cleared.
enum : int {
    FbText = 452, FbVarying = 448, FbShort = 500, FbLong = 496, FbInt64 = 580,
    FbFloat = 482, FbDouble = 480, FbTimestamp = 510, FbBlob = 520, FbTime = 560,
    FbDate = 570, FbBoolean = 32764,
};

enum class Load { AsIs, ToFixed, BytesToText, FixedChar, ToWallClock };

MemColumn columnFor(const QSqlField &f)
{
    MemColumn c;
    c.name = f.name();
    const int sqlType = f.typeID() & ~1;
    const int scale = f.precision();
    switch (sqlType) {
    case FbText:
    case FbVarying:
        c.type = FieldType::String;
        // UTF8 columns report their length in bytes, four per character.
        c.size = f.length() % 4 == 0 ? f.length() / 4 : f.length();
        return c;
    case FbShort:
    case FbLong:
    case FbInt64:
        if (scale > 0) {
            c.type = FieldType::Fixed;
            c.size = f.length();
            c.decimals = qMin(scale, Currency::MaxDecimals);
        } else {
            c.type = sqlType == FbShort ? FieldType::SmallInt
                   : sqlType == FbLong ? FieldType::Integer : FieldType::BigInt;
        }
        return c;
    case FbFloat:
    case FbDouble: c.type = FieldType::Double; return c;
    case FbDate: c.type = FieldType::Date; return c;
    case FbTime: c.type = FieldType::Time; return c;
    case FbTimestamp: c.type = FieldType::DateTime; return c;
    case FbBlob:
        // For blobs the driver passes the character set in the scale: non-zero for text.
        c.type = scale != 0 ? FieldType::TextBlob : FieldType::BinaryBlob;
        return c;
    case FbBoolean: c.type = FieldType::SmallInt; return c;
    default:
        break;
    }
    // Another driver: go by the value type.
    switch (f.metaType().id()) {
    case QMetaType::Short: case QMetaType::UShort: c.type = FieldType::SmallInt; break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Bool: c.type = FieldType::Integer; break;
    case QMetaType::LongLong: case QMetaType::ULongLong: c.type = FieldType::BigInt; break;
    case QMetaType::Double: case QMetaType::Float: c.type = FieldType::Double; break;
    case QMetaType::QDate: c.type = FieldType::Date; break;
    case QMetaType::QTime: c.type = FieldType::Time; break;
    case QMetaType::QDateTime: c.type = FieldType::DateTime; break;
    case QMetaType::QByteArray: c.type = FieldType::BinaryBlob; break;
    default: c.type = FieldType::String; c.size = qMax(0, f.length()); break;
    }
    return c;
}

int storedTypeId(FieldType t)
{
    switch (t) {
    case FieldType::String: case FieldType::TextBlob: return QMetaType::QString;
    case FieldType::SmallInt: case FieldType::Integer: return QMetaType::Int;
    case FieldType::BigInt: return QMetaType::LongLong;
    case FieldType::Double: return QMetaType::Double;
    case FieldType::Date: return QMetaType::QDate;
    case FieldType::Time: return QMetaType::QTime;
    case FieldType::DateTime: return QMetaType::QDateTime;
    case FieldType::BinaryBlob: return QMetaType::QByteArray;
    case FieldType::Fixed: break;
    }
    return QMetaType::UnknownType;
}

} // namespace

QString sqlErrorText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    const QString drv = error.driverText().trimmed();
    if (db.isEmpty())
        return drv;
    if (drv.isEmpty())
        return db;
    return db + u' ' + drv;
}

namespace {

// The columns of a result, as the driver describes them. The QIBASE driver answers
// record() with a query of its own per NUMERIC column, which costs more than a page
// of rows; so the layout is kept per connection and statement, with a paging clause
// ("rows a to b") left out, and forgotten when the connection closes.
struct QueryLayout {
    MemTable columns;
    QList<Load> load;
    QList<int> expected;
};

struct LayoutCache {
    QMutex lock;
    QHash<const QSqlDriver *, QHash<QString, QueryLayout>> byDriver;
    // per connection and table: the declared precision of each scaled column
    QHash<const QSqlDriver *, QHash<QString, QHash<QString, int>>> precisions;
};

LayoutCache &layoutCache()
{
    static LayoutCache cache;
    return cache;
}

QString layoutKey(const QString &sql)
{
    static const QRegularExpression paging(QStringLiteral("\\s+rows\\s+\\d+(\\s+to\\s+\\d+)?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString key = sql.trimmed();
    key.remove(paging);
    return key;
}

QueryLayout describe(const QSqlRecord &rec)
{
    QueryLayout l;
    const int cols = rec.count();
    l.load.resize(cols);
    l.expected.resize(cols);
    for (int c = 0; c < cols; ++c) {
        const MemColumn col = columnFor(rec.field(c));
        l.columns.addColumn(col.name, col.type, col.size, col.decimals);
        l.expected[c] = storedTypeId(col.type);
        l.load[c] = col.type == FieldType::Fixed ? Load::ToFixed
                  : col.type == FieldType::TextBlob ? Load::BytesToText
                  : (rec.field(c).typeID() & ~1) == FbText ? Load::FixedChar
                  : col.type == FieldType::DateTime ? Load::ToWallClock : Load::AsIs;
    }
    return l;
}

// The statement's output as the engine describes it (the driver keeps the
// description from the prepare: no round trip), null when the query has none.
std::unique_ptr<XSQLDA, void (*)(void *)> describedOutput(const QSqlQuery &query)
{
    std::unique_ptr<XSQLDA, void (*)(void *)> none(nullptr, std::free);
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<isc_stmt_handle>()
        || query.driver()->dbmsType() != QSqlDriver::Interbase)
        return none;
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle *>(handle.constData());
    ISC_STATUS_ARRAY status;
    short columns = 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<XSQLDA, void (*)(void *)> da(static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(columns))),
                                                     std::free);
        da->version = SQLDA_VERSION1;
        da->sqln = columns;
        if (isc_dsql_describe(status, &stmt, SQLDA_VERSION1, da.get()))
            return none;
        if (da->sqld <= da->sqln)
            return da;
        columns = da->sqld;
    }
    return none;
}

// The declared precision of the scaled columns of the given tables, read once per
// connection: the driver's own record() asks the catalogue once per such column of
// every statement, a round trip each on a server.
void knowPrecisions(const QSqlQuery &query, const QStringList &tables)
{
    LayoutCache &cache = layoutCache();
    const QSqlDriver *driver = query.driver();
    QStringList missing;
    {
        QMutexLocker locker(&cache.lock);
        const auto &known = cache.precisions[driver];
        for (const QString &t : tables)
            if (!known.contains(t) && !missing.contains(t))
                missing << t;
    }
    if (missing.isEmpty())
        return;
    QStringList quoted;
    for (const QString &t : std::as_const(missing))
        quoted << u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\'';
    QHash<QString, QHash<QString, int>> found;
    for (const QString &t : std::as_const(missing))
        found[t];
    QSqlQuery q(driver->createResult());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select a.rdb$relation_name, a.rdb$field_name, b.rdb$field_precision "
                               "from rdb$relation_fields a join rdb$fields b on b.rdb$field_name = a.rdb$field_source "
                               "where b.rdb$field_scale < 0 and a.rdb$relation_name in (%1)")
                    .arg(quoted.join(u','))))
        return;   // asked again next time; the lengths stay the described ones meanwhile
    while (q.next())
        found[q.value(0).toString().trimmed()].insert(q.value(1).toString().trimmed(), q.value(2).toInt());
    if (q.lastError().isValid())
        return;
    QMutexLocker locker(&cache.lock);
    auto &known = cache.precisions[driver];
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        known.insert(it.key(), it.value());
}

// The record the driver's record() gives (name, type, length, scale), made from the
// statement's description and the cached precisions.
QSqlRecord recordOf(const QSqlQuery &query)
{
    const auto da = describedOutput(query);
    if (!da)
        return query.record();
    QStringList tables;
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        if (v.sqlscale < 0 && v.relname_length > 0)
            tables << QString::fromLatin1(v.relname, v.relname_length);
    }
    knowPrecisions(query, tables);
    QSqlRecord rec;
    LayoutCache &cache = layoutCache();
    QMutexLocker locker(&cache.lock);
    const auto &known = cache.precisions[query.driver()];
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        QSqlField f(QString::fromLatin1(v.aliasname, v.aliasname_length).simplified(), QMetaType(),
                    QString::fromLatin1(v.relname, v.relname_length));
        f.setLength(v.sqllen);
        f.setPrecision(qAbs(v.sqlscale));
        if (v.sqlscale < 0) {
            const auto table = known.constFind(QString::fromLatin1(v.relname, v.relname_length));
            if (table != known.constEnd()) {
                const auto precision = table->constFind(QString::fromLatin1(v.sqlname, v.sqlname_length));
                if (precision != table->constEnd())
                    f.setLength(*precision);
            }
        }
        f.setSqlType(v.sqltype);
        rec.append(f);
    }
    return rec;
}

QueryLayout layoutOf(QSqlQuery &query)
{
    const QSqlDriver *driver = query.driver();
    const QString key = layoutKey(query.lastQuery());
    LayoutCache &cache = layoutCache();
    {
        QMutexLocker locker(&cache.lock);
        const auto d = cache.byDriver.constFind(driver);
        if (d != cache.byDriver.constEnd()) {
            const auto l = d->constFind(key);
            if (l != d->constEnd())
                return *l;
        }
    }
    QueryLayout l = describe(recordOf(query));
    if (l.columns.columnCount() > 0 && driver) {
        QMutexLocker locker(&cache.lock);
        auto &forDriver = cache.byDriver[driver];
        if (forDriver.size() >= 512)
            forDriver.clear();
        forDriver.insert(key, l);
    }
    return l;
}

void forgetLayouts(const QSqlDriver *driver)
{
    LayoutCache &cache = layoutCache();
    QMutexLocker locker(&cache.lock);
    cache.byDriver.remove(driver);
    cache.precisions.remove(driver);
}

} // namespace

FbConnection::FbConnection() : m_name(newConnectionName()) {}

FbConnection::~FbConnection()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

bool FbConnection::openPrepared(QSqlDatabase db)
{
    if (!db.isValid()) {
        m_error = QStringLiteral("QIBASE 数据库驱动不可用");
        return false;
    }
    if (!FbReadCommittedInForce())
        qWarning("FbConnection: transactions of this program are not read committed (start routine not exported)");
    if (!db.open()) {
        m_error = sqlErrorText(db.lastError());
        if (m_error.isEmpty())
            m_error = QStringLiteral("不能打开数据库 ") + db.databaseName();
        return false;
    }
    m_error.clear();
    return true;
}

bool FbConnection::open(const QString &path)
{
    close();
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    // on a server "host/port:path" with the server's path, as FbAttachName writes it
    // for every tool (the driver's own host and port would not bracket an IPv6 address)
    db.setDatabaseName(FbAttachName(FuWuQi, path));
    QString options = ConnectOptions;
    if (FuWuQi.WangLuoBan()) {
        const ServerLogin login = m_ownUser.isEmpty() ? serverLogin()
                                                      : ServerLogin{m_ownUser, m_ownPassword, m_ownRole};
        db.setUserName(login.user);
        db.setPassword(login.password);
        // a clone takes the options along, and with them the role
        if (!login.role.isEmpty())
            options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + login.role;
    } else {
        db.setUserName(UserName);
        db.setPassword(Password);
    }
    db.setConnectOptions(options);
    return openPrepared(db);
}

bool FbConnection::openLocal(const QString &path)
{
    close();
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    db.setDatabaseName(path);
    db.setUserName(UserName);
    db.setPassword(Password);
    db.setConnectOptions(ConnectOptions);
    return openPrepared(db);
}

void FbConnection::setOwnLogin(const QString &user, const QString &password, const QString &role)
{
    m_ownUser = user;
    m_ownPassword = password;
    m_ownRole = role;
}

void FbConnection::setServerLogin(const QString &user, const QString &password, const QString &role)
{
    QMutexLocker lock(&serverLoginMutex());
    serverLoginSlot() = {user, password, role};
}

QString FbConnection::serverUser()
{
    return serverLogin().user;
}

FbConnection::AdminLogin::AdminLogin(const QString &user, const QString &password) : m_previous(threadLogin)
{
    threadLogin = std::pair{user, password};
}

FbConnection::AdminLogin::~AdminLogin()
{
    threadLogin = m_previous;
}

bool FbConnection::cloneFrom(const QSqlDatabase &source)
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    if (!source.isValid()) {
        m_error = QStringLiteral("没有可复制的数据库连接");
        return false;
    }
    return openPrepared(QSqlDatabase::cloneDatabase(source, m_name));
}

void FbConnection::close()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        forgetLayouts(db.driver());
        db.close();
    }
}

bool FbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase FbConnection::database() const
{
    return QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false) : QSqlDatabase();
}

namespace {

enum class Fetched { Full, Last, Failed };

// Appends up to maxRows rows of the query to table (of the layout's columns): Full
// when it stopped at maxRows, Last when the rows ran out.
Fetched fetchRows(QSqlQuery &query, const QueryLayout &layout, MemTable &table, int maxRows, QString *error)
{
    const int cols = table.columnCount();
    const QList<Load> &load = layout.load;
    const QList<int> &expected = layout.expected;
    if (cols > 0) {
        QList<QVariant> row(cols);
        for (int n = 0; n < maxRows && query.next(); ++n) {
            for (int c = 0; c < cols; ++c) {
                QVariant v = query.value(c);
                if (v.isNull()) {
                    row[c] = QVariant();
                    continue;
                }
                switch (load[c]) {
                case Load::ToFixed:
                    // a value beyond the range goes on to the checked conversion below,
                    // which refuses it instead of clipping it
                    if (v.typeId() == QMetaType::Double) {
                        if (const CurrencyResult fixed = Currency::fromDouble(v.toDouble())) {
                            row[c] = QVariant::fromValue(*fixed);
                            continue;
                        }
                    }
                    break;
                case Load::BytesToText:
                    if (v.typeId() == QMetaType::QByteArray) {
                        row[c] = QString::fromUtf8(v.toByteArray());
                        continue;
                    }
                    break;
                case Load::FixedChar:
                    // The driver pads CHAR(n) to its byte length (4n in UTF8): cut the
                    // padding back to n characters.
                    if (v.typeId() == QMetaType::QString) {
                        QString text = v.toString();
                        const int n = table.column(c).size;
                        if (text.size() > n && QStringView(text).sliced(n).trimmed().isEmpty())
                            text.truncate(n);
                        row[c] = std::move(text);
                        continue;
                    }
                    break;
                case Load::ToWallClock:
                    if (v.typeId() == QMetaType::QDateTime) {
                        row[c] = toWallClock(v.toDateTime());
                        continue;
                    }
                    break;
                case Load::AsIs:
                    if (v.typeId() == expected[c]) {
                        row[c] = std::move(v);
                        continue;
                    }
                    break;
                }
                if (!coerceToFieldType(table.column(c).type, v, &row[c])) {
                    if (error)
                        *error = QStringLiteral("字段 %1 的值不能读取").arg(table.column(c).name);
                    return Fetched::Failed;
                }
            }
            table.appendRawRow(row.data());
        }
        if (table.rowCount() >= maxRows)
            return Fetched::Full;
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = sqlErrorText(query.lastError());
        return Fetched::Failed;
    }
    return Fetched::Last;
}

}   // namespace

bool fetchQueryResult(QSqlQuery &query, MemTable *out, QString *error)
{
    const QueryLayout layout = layoutOf(query);
    MemTable table = layout.columns;
    if (fetchRows(query, layout, table, std::numeric_limits<int>::max(), error) == Fetched::Failed)
        return false;
    table.first();
    *out = std::move(table);
    return true;
}

FetchEnd fetchQueryBatches(QSqlQuery &query, int batchRows, const std::function<bool(const MemTable &)> &take,
                           QString *error)
{
    const QueryLayout layout = layoutOf(query);
    for (;;) {
        MemTable batch = layout.columns;
        batch.reserveRows(batchRows);
        const Fetched f = fetchRows(query, layout, batch, batchRows, error);
        if (f == Fetched::Failed)
            return FetchEnd::Failed;
        if (batch.rowCount() > 0) {
            batch.first();
            if (!take(batch))
                return FetchEnd::Stopped;
        }
        if (f == Fetched::Last || batch.columnCount() == 0)
            return FetchEnd::Done;
    }
}

DbErrorKind classifyDbError(const QString &errorText)
{
    if (errorText.contains(QLatin1String("CtrlMemberCanNotDelete"), Qt::CaseInsensitive))
        return DbErrorKind::CtrlMemberCanNotDelete;
    if (errorText.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
        return DbErrorKind::ForeignKey;
    if (errorText.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("UNIQUE KEY constraint"), Qt::CaseInsensitive))
        return DbErrorKind::UniqueKey;
    return DbErrorKind::Other;
}

bool isConcurrentWriteConflict(const QString &errorText)
{
    return errorText.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

bool isConnectionLost(const QString &errorText)
{
    static const char *const lost[] = {
        "Error reading data from the connection",
        "Error writing data to the connection",
        "Unable to complete network request",
        "connection shutdown",
        "Connection lost to database",
        "connection lost",
        "Connection reset by peer",
        "Broken pipe",
    };
    return std::any_of(std::begin(lost), std::end(lost),
                       [&](const char *text) { return errorText.contains(QLatin1String(text), Qt::CaseInsensitive); });
}

bool isHeldByAnotherProcess(const QString &errorText)
{
    return errorText.contains(QLatin1String("Database already opened with engine instance"))
        || errorText.contains(QLatin1String("incompatible with current"));
}

#include "SchemaUpgrade.h"

#include "FbConnection.h"
#include "ZtDbSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <mutex>

namespace {

QString kindFolder(SchemaKind kind)
{
    switch (kind) {
    case SchemaKind::Main:
        return QStringLiteral("main");
    case SchemaKind::Data:
        return QStringLiteral("data");
    case SchemaKind::Dymb:
        break;
    }
    return QStringLiteral("dymb");
}

QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("schema resource %s missing", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

QList<SchemaStep> loadSteps(SchemaKind kind)
{
    const QString folder = QStringLiteral(":/schema/") + kindFolder(kind);
    QStringList files = QDir(folder).entryList({QStringLiteral("[0-9][0-9][0-9][0-9]_*.sql")}, QDir::Files, QDir::Name);
    QList<SchemaStep> steps;
    for (const QString &file : files) {
        SchemaStep step;
        step.version = file.left(4).toInt();
        step.name = file;
        step.script = readResource(folder + u'/' + file);
        // the build refuses a gap (MakeDb.cmake); so does the program
        if (step.version != steps.size() + 1)
            qFatal("schema step %s out of order", qPrintable(file));
        steps.append(step);
    }
    return steps;
}

// What a database made before the version table holds: the object each early step
// added, by the version it reaches. A database holds the objects of its version and
// of every version below it, and none of those above.
struct LegacyMarker {
    int version;
    const char *catalogue;   // system table and its name column
    const char *name;
};

constexpr LegacyMarker kDataMarkers[] = {
    {1, "rdb$relations where rdb$relation_name", "SHDZB"},
    {2, "rdb$indices where rdb$index_name", "IX_SHDZB_DJBH_DESC"},
    {3, "rdb$indices where rdb$index_name", "IX_SPZL_SPMC_DESC"},
    {4, "rdb$indices where rdb$index_name", "IX_SHDZB_LSH_DESC"},
    {5, "rdb$relations where rdb$relation_name", "SHDZBJS"},
    {6, "rdb$relations where rdb$relation_name", "SHDMXTJ"},
    {7, "rdb$exceptions where rdb$exception_name", "E_SPZL_IN_USE"},
    {8, "rdb$relations where rdb$relation_name", "SHDTJDJ"},
    {9, "rdb$relations where rdb$relation_name", "SHDZBJE"},
    {10, "rdb$relations where rdb$relation_name", "SHDTJSPST"},
    {11, "rdb$procedures where rdb$procedure_name", "SHDTJDJ_HANG"},
};
constexpr LegacyMarker kMainMarkers[] = {{1, "rdb$relations where rdb$relation_name", "ZTLB"}};
constexpr LegacyMarker kDymbMarkers[] = {{1, "rdb$relations where rdb$relation_name", "DYMB"}};

QList<LegacyMarker> legacyMarkers(SchemaKind kind)
{
    switch (kind) {
    case SchemaKind::Main:
        return {std::begin(kMainMarkers), std::end(kMainMarkers)};
    case SchemaKind::Data:
        return {std::begin(kDataMarkers), std::end(kDataMarkers)};
    case SchemaKind::Dymb:
        break;
    }
    return {std::begin(kDymbMarkers), std::end(kDymbMarkers)};
}

bool countOf(QSqlDatabase db, const QString &sql, qint64 *n, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    *n = q.value(0).toLongLong();
    return true;
}

// The version of a database without the version table, -1 when its objects fit none.
bool recogniseLegacy(QSqlDatabase db, SchemaKind kind, int *version, QString *error)
{
    qint64 userRelations = 0;
    if (!countOf(db, QStringLiteral("select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0"),
                 &userRelations, error))
        return false;
    if (userRelations == 0) {
        *version = 0;   // a new, empty database
        return true;
    }
    int reached = 0;
    bool gap = false;
    for (const LegacyMarker &m : legacyMarkers(kind)) {
        qint64 n = 0;
        if (!countOf(
                db,
                QStringLiteral("select count(*) from %1 = '%2'").arg(QLatin1String(m.catalogue), QLatin1String(m.name)),
                &n, error))
            return false;
        if (n > 0 && gap) {
            *version = -1;   // a later object without an earlier one
            return true;
        }
        if (n > 0)
            reached = m.version;
        else
            gap = true;
    }
    *version = reached == 0 ? -1 : reached;
    return true;
}

SchemaState readState(QSqlDatabase db, SchemaKind kind)
{
    SchemaState state;
    qint64 hasTable = 0;
    if (!countOf(db, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'SJKBB'"), &hasTable,
                 &state.error))
        return state;
    if (hasTable == 0) {
        int version = -1;
        if (!recogniseLegacy(db, kind, &version, &state.error))
            return state;
        state.read = true;
        state.version = version;
        return state;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select bbh from sjkbb where id = 1"))) {
        state.error = sqlErrorText(q.lastError());
        return state;
    }
    state.read = true;
    state.versioned = true;
    state.version = q.next() ? q.value(0).toInt() : -1;
    return state;
}

bool execOne(QSqlDatabase db, const QString &sql, QString *error)
{
    db.transaction();
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = sqlErrorText(q.lastError());
        q.finish();
        db.rollback();
        return false;
    }
    q.finish();
    if (!db.commit()) {
        *error = sqlErrorText(db.lastError());
        return false;
    }
    return true;
}

// The first line of a statement, for the progress display.
QString headline(const QString &statement)
{
    QString line = statement.section(u'\n', 0, 0).simplified();
    if (line.size() > 60)
        line = line.left(57) + QStringLiteral("...");
    return line;
}

// Records read per unit of a statement's weight: about what the engine reads in the time
// an ordinary DDL statement of a step takes to commit.
constexpr qint64 kRecordsPerWeight = 10000;

qint64 statementWeight(const StatementWork &work)
{
    return 1 + work.expected() / kRecordsPerWeight;
}

// The row counts after a statement: what it inserted and deleted.
void countChanges(const QMap<QString, TableWork> &changes, RowCounts *rows)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        (*rows)[it.key()] += it->inserts - it->deletes;
}

qint64 attachmentIdOf(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select current_connection from rdb$database")) && q.next() ? q.value(0).toLongLong()
                                                                                             : -1;
}

}   // namespace

const QList<SchemaStep> &SchemaSteps(SchemaKind kind)
{
    static const QList<SchemaStep> main = loadSteps(SchemaKind::Main);
    static const QList<SchemaStep> data = loadSteps(SchemaKind::Data);
    static const QList<SchemaStep> dymb = loadSteps(SchemaKind::Dymb);
    switch (kind) {
    case SchemaKind::Main:
        return main;
    case SchemaKind::Data:
        return data;
    case SchemaKind::Dymb:
        break;
    }
    return dymb;
}

int NewestSchemaVersion(SchemaKind kind)
{
    return int(SchemaSteps(kind).size());
}

QString SchemaFileName(SchemaKind kind)
{
    return kindFolder(kind) + QStringLiteral(".mdb");
}

QStringList SplitSqlScript(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto finish = [&] {
        const QString text = current.trimmed();
        current.clear();
        if (text.isEmpty())
            return;
        const QRegularExpressionMatch m = setTerm.match(text);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        if (text.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0
            || text.compare(QStringLiteral("COMMIT WORK"), Qt::CaseInsensitive) == 0)
            return;
        statements << text;
    };
    while (i < n) {
        const QChar c = script[i];
        const bool atStart = current.isEmpty();   // leading blanks and comments are not kept
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end + 1;
            if (!atStart)
                current += script.mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            if (!atStart)
                current += script.mid(i, stop - i);
            i = stop;
        } else if (c == u'\'' || c == u'"') {
            // a quoted text or name; a doubled quote stays inside
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype stop = j < n ? j + 1 : n;
            current += script.mid(i, stop - i);
            i = stop;
        } else if (QStringView(script).mid(i).startsWith(term)) {
            i += term.size();
            finish();
        } else {
            if (!(atStart && c.isSpace()))
                current += c;
            ++i;
        }
    }
    finish();
    return statements;
}

SchemaState ReadSchemaState(const QString &dbPath, SchemaKind kind)
{
    FbConnection con;
    if (!con.open(dbPath)) {
        SchemaState state;
        state.error = con.errorText();
        return state;
    }
    QSqlDatabase db = con.database();
    db.transaction();
    SchemaState state = readState(db, kind);
    db.commit();
    return state;
}

bool RunSchemaSteps(const QString &dbPath, SchemaKind kind, const SchemaProgressFn &onProgress, QString *error,
                    RowCounts rows)
{
    // the statements' lines and the watch's shares come from two threads: one at a time
    std::mutex sayMutex;
    auto say = [&](int permille, const QString &line) {
        std::lock_guard lock(sayMutex);
        if (onProgress)
            onProgress(permille, line);
    };
    FbConnection con;
    if (!con.open(dbPath)) {
        *error = con.errorText();
        return false;
    }
    QSqlDatabase db = con.database();
    db.transaction();
    const SchemaState state = readState(db, kind);
    db.commit();
    if (!state.read) {
        *error = state.error;
        return false;
    }
    if (state.version < 0 || state.newerThanProgram(kind)) {
        *error = QStringLiteral("不能识别的数据库版本");
        return false;
    }
    if (!state.versioned) {
        const QStringList create = SplitSqlScript(readResource(QStringLiteral(":/schema/version.sql")));
        for (const QString &sql : create) {
            if (!execOne(db, sql, error))
                return false;
        }
        if (!execOne(db, QStringLiteral("INSERT INTO sjkbb (id, bbh) VALUES (1, %1)").arg(state.version), error))
            return false;
    }
    if (rows.isEmpty() && !TableRowCounts(dbPath, &rows, error))
        return false;

    // A statement weighs one, and one more for every so many records it works through:
    // the bar's share of each statement follows the time it takes. A table a statement
    // fills is taken to get as many rows as the statement reads (at most that, for the
    // steps' fills), so that what reads it later weighs something.
    struct Todo {
        const SchemaStep *step;
        QStringList statements;
        QList<qint64> weights;
    };
    QList<Todo> todo;
    qint64 total = 0;
    RowCounts foreseen = rows;
    for (const SchemaStep &step : SchemaSteps(kind)) {
        if (step.version <= state.version)
            continue;
        Todo item{&step, SplitSqlScript(step.script), {}};
        for (const QString &sql : std::as_const(item.statements)) {
            const StatementWork work = WorkOf(sql, foreseen);
            item.weights << statementWeight(work);
            total += item.weights.last();
            if (!work.target.isEmpty()) {
                for (const qint64 n : work.tables)
                    foreseen[work.target] += n;
            }
        }
        total += 1;
        todo << item;
    }
    qint64 done = 0;
    qint64 weight = 0;   // of the statement that runs
    auto permille = [&](int share) { return total ? int((done * 1000 + weight * share) / total) : 0; };
    StatementWatch watch(dbPath, attachmentIdOf(db), [&](int share) { say(permille(share), QString()); });
    for (const Todo &item : todo) {
        say(permille(0),
            QStringLiteral("第 %1 步（共 %2 步）：%3")
                .arg(item.step->version)
                .arg(NewestSchemaVersion(kind))
                .arg(item.step->name));
        for (qsizetype i = 0; i < item.statements.size(); ++i) {
            const QString &sql = item.statements.at(i);
            const StatementWork work = WorkOf(sql, rows);
            weight = item.weights.at(i);
            say(permille(0), QStringLiteral("  ") + headline(sql));
            // only a statement that reads a table is watched: the others take no time
            const bool watched = !work.tables.isEmpty();
            if (watched)
                watch.start(work);
            const bool ok = execOne(db, sql, error);
            if (watched)
                countChanges(watch.finish(), &rows);
            if (!ok) {
                *error = QStringLiteral("第 %1 步 %2 失败：").arg(item.step->version).arg(item.step->name) + *error;
                return false;
            }
            done += weight;
            weight = 0;
        }
        if (!execOne(db, QStringLiteral("UPDATE sjkbb SET bbh = %1").arg(item.step->version), error))
            return false;
        ++done;
    }
    say(1000, QStringLiteral("数据库结构已是第 %1 版").arg(NewestSchemaVersion(kind)));
    return true;
}

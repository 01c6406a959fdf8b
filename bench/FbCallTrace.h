#pragma once
// Where an action's round trips go: the client library's calls that the QIBASE driver
// (and the program) make on the main thread, each with the round trips the relay
// counted while it ran, tallied per call and statement. The executable defines the
// calls (FbCallTrace.dynlist exports them, so the driver plugin binds here) and hands
// each on to the client library. Include in one source file only.
//
// isc_start_transaction stays the program's own (FbTransactions.h); it starts through
// isc_start_multiple, which is traced instead.
#include <dlfcn.h>
#include <ibase.h>

#include <QHash>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace FbCallTrace {

struct Tally {
    long calls = 0;
    long trips = 0;
};

struct State {
    std::function<long()> trips;   // the relay's count; empty: not tracing
    long waits = 0;                // calls that waited for the server
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex lock;
    std::map<std::pair<QString, QString>, Tally> byCall;        // (call, statement)
    QHash<quintptr, QString> statements;                        // statement handle -> its text
    bool inOrder = qEnvironmentVariableIntValue("TRACE") > 1;   // each call as it happens
};

inline State &state()
{
    static State s;
    return s;
}

inline void start(std::function<long()> trips)
{
    State &s = state();
    std::lock_guard g(s.lock);
    s.trips = std::move(trips);
    s.byCall.clear();
    s.waits = 0;
}

// The calls since start() that waited for an answer of the server: the action's
// round trips as the program meets them (a call either waits for one answer or
// for none; the relay's own count also sees answers nobody waits for).
inline long waits()
{
    std::lock_guard g(state().lock);
    return state().waits;
}

inline void stop()
{
    State &s = state();
    std::lock_guard g(s.lock);
    s.trips = {};
    s.byCall.clear();
}

// Prints the tally since start() under the label, most round trips first.
inline void report(const char *label)
{
    State &s = state();
    std::lock_guard g(s.lock);
    std::vector<std::pair<std::pair<QString, QString>, Tally>> rows(s.byCall.begin(), s.byCall.end());
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second.trips > b.second.trips; });
    long total = 0;
    for (const auto &r : rows)
        total += r.second.trips;
    std::fprintf(stderr, "# %s: %ld round trips\n", label, total);
    for (const auto &[key, t] : rows)
        std::fprintf(stderr, "#   %3ld trips %3ld calls  %-24s %s\n", t.trips, t.calls, qPrintable(key.first),
                     qPrintable(key.second.left(110)));
}

template <typename Fn>
Fn next(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Runs the real call and books it with the round trips it took.
template <typename Call>
ISC_STATUS traced(const char *name, quintptr statement, Call call)
{
    State &s = state();
    const bool on = s.trips && std::this_thread::get_id() == s.mainThread;
    const long before = on ? s.trips() : 0;
    const auto began = std::chrono::steady_clock::now();
    const ISC_STATUS r = call();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (on) {
        const long used = s.trips() - before;
        std::lock_guard g(s.lock);
        Tally &t = s.byCall[{QString::fromLatin1(name), s.statements.value(statement)}];
        ++t.calls;
        t.trips += used;
        if (used > 0)
            ++s.waits;
        if ((used > 0 || ms > 2) && s.inOrder)
            std::fprintf(stderr, "#     %ld %6.1f ms %-14s %s\n", used, ms, name,
                         qPrintable(s.statements.value(statement).left(100)));
    }
    return r;
}

inline void name(quintptr statement, const char *sql)
{
    State &s = state();
    std::lock_guard g(s.lock);
    s.statements.insert(statement, QString::fromUtf8(sql).simplified());
}

}   // namespace FbCallTrace

#define FB_TRACE_NEXT(fn) static const auto real = FbCallTrace::next<decltype(&fn)>(#fn)

extern "C" {

ISC_STATUS ISC_EXPORT isc_start_multiple(ISC_STATUS *st, isc_tr_handle *tr, short count, void *teb)
{
    FB_TRACE_NEXT(isc_start_multiple);
    return FbCallTrace::traced("start", 0, [&] { return real(st, tr, count, teb); });
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS *st, isc_tr_handle *tr)
{
    FB_TRACE_NEXT(isc_commit_transaction);
    return FbCallTrace::traced("commit", 0, [&] { return real(st, tr); });
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS *st, isc_tr_handle *tr)
{
    FB_TRACE_NEXT(isc_rollback_transaction);
    return FbCallTrace::traced("rollback", 0, [&] { return real(st, tr); });
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS *st, isc_db_handle *db, isc_stmt_handle *stmt)
{
    FB_TRACE_NEXT(isc_dsql_allocate_statement);
    return FbCallTrace::traced("allocate", 0, [&] { return real(st, db, stmt); });
}

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS *st, isc_tr_handle *tr, isc_stmt_handle *stmt, unsigned short len,
                                       const ISC_SCHAR *sql, unsigned short dialect, XSQLDA *da)
{
    FB_TRACE_NEXT(isc_dsql_prepare);
    FbCallTrace::name(quintptr(*stmt), sql);
    return FbCallTrace::traced("prepare", quintptr(*stmt), [&] { return real(st, tr, stmt, len, sql, dialect, da); });
}

ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS *st, isc_stmt_handle *stmt, unsigned short v, XSQLDA *da)
{
    FB_TRACE_NEXT(isc_dsql_describe);
    return FbCallTrace::traced("describe", quintptr(*stmt), [&] { return real(st, stmt, v, da); });
}

ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS *st, isc_stmt_handle *stmt, unsigned short v, XSQLDA *da)
{
    FB_TRACE_NEXT(isc_dsql_describe_bind);
    return FbCallTrace::traced("describe_bind", quintptr(*stmt), [&] { return real(st, stmt, v, da); });
}

ISC_STATUS ISC_EXPORT isc_dsql_sql_info(ISC_STATUS *st, isc_stmt_handle *stmt, short il, const ISC_SCHAR *items,
                                        short bl, ISC_SCHAR *buf)
{
    FB_TRACE_NEXT(isc_dsql_sql_info);
    return FbCallTrace::traced("sql_info", quintptr(*stmt), [&] { return real(st, stmt, il, items, bl, buf); });
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS *st, isc_tr_handle *tr, isc_stmt_handle *stmt, unsigned short v,
                                       const XSQLDA *in)
{
    FB_TRACE_NEXT(isc_dsql_execute);
    return FbCallTrace::traced("execute", quintptr(*stmt), [&] { return real(st, tr, stmt, v, in); });
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS *st, isc_tr_handle *tr, isc_stmt_handle *stmt, unsigned short v,
                                        const XSQLDA *in, const XSQLDA *out)
{
    FB_TRACE_NEXT(isc_dsql_execute2);
    return FbCallTrace::traced("execute2", quintptr(*stmt), [&] { return real(st, tr, stmt, v, in, out); });
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS *st, isc_db_handle *db, isc_tr_handle *tr,
                                                 unsigned short len, const ISC_SCHAR *sql, unsigned short dialect,
                                                 const XSQLDA *in)
{
    FB_TRACE_NEXT(isc_dsql_execute_immediate);
    // the text names the call: it has no statement handle
    const auto key = quintptr(-1) - quintptr(std::hash<std::string_view>{}(sql));
    FbCallTrace::name(key, sql);
    return FbCallTrace::traced("execute_immediate", key, [&] { return real(st, db, tr, len, sql, dialect, in); });
}

ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS *st, isc_stmt_handle *stmt, unsigned short v, const XSQLDA *out)
{
    FB_TRACE_NEXT(isc_dsql_fetch);
    return FbCallTrace::traced("fetch", quintptr(*stmt), [&] { return real(st, stmt, v, out); });
}

ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS *st, isc_stmt_handle *stmt, unsigned short option)
{
    FB_TRACE_NEXT(isc_dsql_free_statement);
    const quintptr handle = quintptr(*stmt);
    return FbCallTrace::traced(option == DSQL_drop ? "free(drop)" : "free(close)", handle,
                               [&] { return real(st, stmt, option); });
}

ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS *st, isc_db_handle *db, isc_tr_handle *tr, isc_blob_handle *blob,
                                     ISC_QUAD *id, ISC_USHORT bl, const ISC_UCHAR *bpb)
{
    FB_TRACE_NEXT(isc_open_blob2);
    return FbCallTrace::traced("open_blob", 0, [&] { return real(st, db, tr, blob, id, bl, bpb); });
}

ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS *st, isc_blob_handle *blob, unsigned short *len, unsigned short max,
                                      ISC_SCHAR *buf)
{
    FB_TRACE_NEXT(isc_get_segment);
    return FbCallTrace::traced("get_segment", 0, [&] { return real(st, blob, len, max, buf); });
}

ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS *st, isc_blob_handle *blob)
{
    FB_TRACE_NEXT(isc_close_blob);
    return FbCallTrace::traced("close_blob", 0, [&] { return real(st, blob); });
}

}   // extern "C"

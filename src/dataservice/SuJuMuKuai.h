#pragma once
// The data-service unit: the pool of read connections (TNetCon, TNetConClass).
// The data-service object TDm1 joins this unit later.
#include "FbConnection.h"

#include <QMutex>
#include <QSqlDatabase>
#include <memory>
#include <vector>

// One pooled connection: an own attachment cloned from the source connection.
class TNetCon {
public:
    // Clones source; check SqlCon.isOpen() / SqlCon.errorText() afterwards.
    explicit TNetCon(const QSqlDatabase &source);

    FbConnection SqlCon;
    // Set while a caller holds the connection; the holder sets it back to false
    // when done, also after a failed query.
    bool OnUse = false;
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

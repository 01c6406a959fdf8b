#pragma once
// A connection to one database file of a test installation, with the few
// calls the schema tests need: run a statement and keep the engine's error
// text, read rows, read one value.
#include "Currency.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class SchemaDb {
public:
    explicit SchemaDb(const QString &path)
        : m_name(QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("sysdba"));
        db.setPassword(QStringLiteral("quiltbone"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open())
            m_openError = db.lastError().text();
    }
    ~SchemaDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    SchemaDb(const SchemaDb &) = delete;
    SchemaDb &operator=(const SchemaDb &) = delete;

    bool isOpen() const { return m_openError.isEmpty(); }
    QString openError() const { return m_openError; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs one statement (committed on its own). The engine's text of a
    // failure is kept in lastError().
    bool exec(const QString &sql)
    {
        QSqlQuery q(db());
        if (q.exec(sql)) {
            m_lastError.clear();
            return true;
        }
        m_lastError = q.lastError().databaseText() + u' ' + q.lastError().driverText();
        return false;
    }
    QString lastError() const { return m_lastError; }

    QList<QSqlRecord> rows(const QString &sql)
    {
        QList<QSqlRecord> out;
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            m_lastError = q.lastError().databaseText();
            return out;
        }
        while (q.next())
            out.append(q.record());
        return out;
    }
    QVariant value(const QString &sql)
    {
        const QList<QSqlRecord> r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    int count(const QString &table) { return value(QStringLiteral("select count(*) from ") + table).toInt(); }
    static Currency money(const QVariant &v) { return Currency::fromDouble(v.toDouble()).value(); }

private:
    QString m_name;
    QString m_openError;
    QString m_lastError;
};

#include "WriteTransaction.h"

#include "FbConnection.h"
#include "FbTransactions.h"

#include <ibase.h>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

WriteTransaction::WriteTransaction(QSqlDatabase db) : m_db(db)
{
    m_active = m_db.isOpen() && m_db.transaction();
    if (!m_active)
        m_error = m_db.isOpen() ? sqlErrorText(m_db.lastError()) : QStringLiteral("数据库连接未打开");
    else if (FbReadCommittedInForce() && m_db.driver()->dbmsType() == QSqlDriver::Interbase)
        m_handle = FbLastStartedTransaction();
}

WriteTransaction::~WriteTransaction()
{
    rollback();
}

bool WriteTransaction::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_error = sqlErrorText(q.lastError());
    if (m_error.isEmpty())
        m_error = QStringLiteral("SQL 语句执行失败");
    return false;
}

bool WriteTransaction::execDirect(const QString &sql)
{
    const QVariant attachment = m_db.driver()->handle();
    if (!m_active || m_handle == 0 || !attachment.isValid()
        || attachment.metaType() != QMetaType::fromType<isc_db_handle>())
        return exec(sql);
    isc_db_handle db = *static_cast<const isc_db_handle *>(attachment.constData());
    isc_tr_handle tr = m_handle;
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    if (!isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr))
        return true;
    // the engine's words as the driver gives them: what the callers look for in them
    // (constraints, conflicts, a lost connection) reads the same either way
    const ISC_STATUS *s = status;
    char line[512];
    QString words;
    while (fb_interpret(line, sizeof line, &s)) {
        if (!words.isEmpty())
            words += QStringLiteral(" - ");
        words += QString::fromUtf8(line);
    }
    const ISC_LONG code = isc_sqlcode(status);
    m_error = sqlErrorText(QSqlError(QStringLiteral("Unable to execute query"), words, QSqlError::StatementError,
                                     code != -1 ? QString::number(code) : QString()));
    if (m_error.isEmpty())
        m_error = QStringLiteral("SQL 语句执行失败");
    return false;
}

bool WriteTransaction::commit()
{
    if (!m_active)
        return false;
    if (m_db.commit()) {
        m_active = false;
        return true;
    }
    m_error = sqlErrorText(m_db.lastError());
    rollback();
    return false;
}

void WriteTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_db.isOpen())
        m_db.rollback();
}

namespace {
bool changesRows(const QString &sql)
{
    static const QRegularExpression dml(QStringLiteral("^(insert|update|delete|merge)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return dml.match(sql).hasMatch();
}

const QString kBlockHead = QStringLiteral("execute block as begin\n");
}   // namespace

bool ReturnsNoRows(const QString &sql)
{
    static const QRegularExpression returning(QStringLiteral("\\breturning\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return sql.startsWith(kBlockHead) || (changesRows(sql) && !returning.match(sql).hasMatch());
}

QStringList JoinedStatements(const QStringList &sqls, int maxBytes)
{
    const QString &head = kBlockHead;
    static const QString tail = QStringLiteral("end");
    QStringList out;
    QStringList block;
    qsizetype bytes = 0;
    const auto flush = [&] {
        if (block.size() == 1)
            out << block.first();
        else if (!block.isEmpty())
            out << head + block.join(QStringLiteral(";\n")) + QStringLiteral(";\n") + tail;
        block.clear();
        bytes = head.size() + tail.size();
    };
    flush();
    for (const QString &raw : sqls) {
        QString sql = raw.trimmed();
        while (sql.endsWith(u';'))
            sql.chop(1);
        if (!changesRows(sql)) {
            flush();
            out << sql;
            continue;
        }
        const qsizetype size = sql.toUtf8().size() + 2;
        if (!block.isEmpty() && bytes + size > maxBytes)
            flush();
        block << sql;
        bytes += size;
    }
    flush();
    return out;
}

#include "WriteTransaction.h"

#include "FbConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

WriteTransaction::WriteTransaction(QSqlDatabase db) : m_db(db)
{
    m_active = m_db.isOpen() && m_db.transaction();
    if (!m_active)
        m_error = m_db.isOpen() ? sqlErrorText(m_db.lastError()) : QStringLiteral("数据库连接未打开");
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
}   // namespace

QStringList JoinedStatements(const QStringList &sqls, int maxBytes)
{
    static const QString head = QStringLiteral("execute block as begin\n");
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

#include "WriteTransaction.h"

#include "FbConnection.h"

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

#include "ChiJiuDu.h"

#include "FbConnection.h"
#include "FbTransactions.h"

#include <QSqlError>

TChiJiuDu::TChiJiuDu(QSqlDatabase db) : m_db(db)
{
    FbReadOnlyStart readOnly;
    m_active = m_db.isOpen() && m_db.transaction();
}

template <class Start>
bool TChiJiuDu::restart()
{
    m_kept.clear();
    if (m_active)
        m_db.rollback();   // read only: nothing to keep
    Start start;
    m_active = m_db.isOpen() && m_db.transaction();
    return m_active;
}

bool TChiJiuDu::ToSnapshot()
{
    return restart<FbSnapshotReadStart>();
}

bool TChiJiuDu::FromSnapshot()
{
    return restart<FbReadOnlyStart>();
}

TChiJiuDu::~TChiJiuDu()
{
    m_kept.clear();   // every statement goes before its transaction
    if (m_active && m_db.isOpen())
        m_db.rollback();
}

QSqlQuery *TChiJiuDu::statement(const QString &sql, QString *error)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->first == sql) {
            m_kept.splice(m_kept.begin(), m_kept, it);
            return m_kept.front().second.get();
        }
    }
    auto q = std::make_unique<QSqlQuery>(m_db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        *error = sqlErrorText(q->lastError());
        if (error->isEmpty())
            *error = QStringLiteral("SQL 语句执行失败");
        return nullptr;
    }
    if (int(m_kept.size()) >= MaxKept)
        m_kept.pop_back();
    m_kept.emplace_front(sql, std::move(q));
    return m_kept.front().second.get();
}

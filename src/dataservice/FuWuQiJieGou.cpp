#include "FuWuQiJieGou.h"

#include "FbConnection.h"

#include <QFile>
#include <QSqlQuery>

bool RunServerSchema(const QString &dbPath, SchemaKind kind, QString *error)
{
    const QString name = kind == SchemaKind::Main ? QStringLiteral("main")
        : kind == SchemaKind::Dymb                ? QStringLiteral("dymb")
                                                  : QString();
    if (name.isEmpty())
        return true;
    QFile file(QStringLiteral(":/schema/server/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    FbConnection con;
    if (!con.open(dbPath)) {
        *error = con.errorText();
        return false;
    }
    // each statement committed on its own, as the schema steps run
    for (const QString &sql : SplitSqlScript(QString::fromUtf8(file.readAll()))) {
        QSqlQuery q(con.database());
        if (!q.exec(sql)) {
            *error = sqlErrorText(q.lastError()) + QStringLiteral(" ML:") + sql;
            return false;
        }
    }
    return true;
}

#include "FuWuQiJieGou.h"

#include "FbConnection.h"
#include "SuJuKuCaoZuo.h"

#include <QFile>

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
    return ExecEachCommitted(con.database(), SplitSqlScript(QString::fromUtf8(file.readAll())), error);
}

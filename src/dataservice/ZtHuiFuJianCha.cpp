/*
 * Decides whether a restored database may take an account set's place. It first checks that ygzl
 * can be counted, then checks the schema version, and upgrades an older version through the
 * caller's function.
 */
#include "ZtHuiFuJianCha.h"

#include "FbConnection.h"
#include "SchemaUpgrade.h"

#include <QSqlQuery>

bool JianChaHuiFuDeZangTao(const QString &db, const ZtShengJiFn &upgrade, QString *error)
{
    {
        // This checking connection closes at the end of the block, before ReadSchemaState and the
        // upgrade each attach on their own.
        FbConnection check;
        if (!check.open(db)) {
            *error = check.errorText();
            return false;
        }
        QSqlQuery q(check.database());
        if (!q.exec(QStringLiteral("select count(*) from ygzl")) || !q.next()) {
            *error = QStringLiteral("备份文件中没有账套数据。") + sqlErrorText(q.lastError());
            return false;
        }
    }
    const SchemaState state = ReadSchemaState(db, SchemaKind::Data);
    if (!state.read) {
        *error = state.error;
        return false;
    }
    // A negative version is refused in the same way as a version newer than the program.
    if (state.version < 0 || state.newerThanProgram(SchemaKind::Data)) {
        *error = QStringLiteral("备份文件由较新版本的软件建立，或不是本软件的账套备份，本软件不能使用它（数据库版本 "
                                "%1，本软件只能使用到版本 %2）。")
                     .arg(state.version)
                     .arg(NewestSchemaVersion(SchemaKind::Data));
        return false;
    }
    QString why;
    // The upgrade runs only when the version is behind; a database that is already current returns
    // true untouched.
    if (!state.upToDate(SchemaKind::Data) && !upgrade(db, &why)) {
        *error = QStringLiteral("备份文件来自较早的版本，升级它时失败：") + why;
        return false;
    }
    return true;
}

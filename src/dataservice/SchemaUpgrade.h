#pragma once
// The schema version of the program's databases and the steps that upgrade them.
//
// Every database keeps its version in the one row of sjkbb (schema/version.sql): the
// number of the last step it has been through. The steps are the files
// schema/<main|data|dymb>/NNNN_name.sql, built into the program; step n takes a
// database from version n-1 to n. The build makes the template databases by running
// every step from version 0 (cmake/MakeDb.cmake), and an older database is upgraded
// by running the steps it lacks, so both end with the same metadata.
//
// Databases made before the version table existed are told apart by what they hold
// (the objects each early step added); one whose objects fit no version is refused.
#include "UpgradeWatch.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum class SchemaKind { Main, Data, Dymb };

struct SchemaStep {
    int version = 0;   // the version the step reaches
    QString name;      // its file name
    QString script;    // its text, isql syntax (SET TERM allowed)
};

// The steps of one database in order, read from the program's resources.
const QList<SchemaStep> &SchemaSteps(SchemaKind kind);
// The version this program makes and reads: the number of the last step.
int NewestSchemaVersion(SchemaKind kind);
// The database file name of a kind ("main.mdb", "data.mdb", "dymb.mdb").
QString SchemaFileName(SchemaKind kind);

// Splits an isql script into statements: ends a statement at the current terminator
// outside quotes and comments, follows "SET TERM", drops comments before a statement
// and "COMMIT" (the runner commits every statement).
QStringList SplitSqlScript(const QString &script);

struct SchemaState {
    bool read = false;        // false: the file could not be read; error says why
    bool versioned = false;   // holds the version table
    int version = -1;         // -1: not recognised
    QString error;

    bool upToDate(SchemaKind kind) const { return versioned && version == NewestSchemaVersion(kind); }
    bool newerThanProgram(SchemaKind kind) const { return version > NewestSchemaVersion(kind); }
};
// Attaches the file and reads its version (or recognises it when it has none).
SchemaState ReadSchemaState(const QString &dbPath, SchemaKind kind);

// Progress of an upgrade: a value out of 1000 and a line saying what runs (empty when
// only the value moved, inside a long statement).
using SchemaProgressFn = std::function<void(int permille, const QString &line)>;

// Brings the database at dbPath to the newest version in place, each statement
// committed on its own: a failure leaves the file part way, so run it on a copy
// (UpgradeDbFile, DbFileUpgrade.h) or on a file that may be thrown away. Nothing else
// may be attached. False with the failing step and the database's message in *error.
// rows: the tables' row counts (TableRowCounts), counted here when not given; they
// weigh the statements on the bar, and a statement that reads through a large table
// reports its share while it runs (StatementWatch, UpgradeWatch.h).
bool RunSchemaSteps(const QString &dbPath, SchemaKind kind, const SchemaProgressFn &onProgress, QString *error,
                    RowCounts rows = {});

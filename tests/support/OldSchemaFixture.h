#pragma once
// Databases of schemas earlier builds made, rebuilt with isql-fb from the schema files
// those builds shipped (tests/fixtures/oldschema: data_v<version>_<commit>.sql, the
// data.mdb schema at the parent of that commit; main_v1.sql and dymb_v1.sql, which
// never changed before versions were kept) and filled with books.sql, or any other
// script written against the first schema.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct OldSchema {
    const char *name;   // the row name in tests
    const char *file;   // under tests/fixtures/oldschema
    int version;        // the version the program must recognise
};

// The three schemas: as first landed, before the kept note counters, before the kept
// statistics totals.
inline const OldSchema kOldDataSchemas[] = {
    {"first landed", "data_v2_0e317aa.sql", 2},
    {"before kept note counts", "data_v4_5624b3c.sql", 4},
    {"before kept statistics totals", "data_v7_ad633a8.sql", 7},
};

inline QString oldSchemaDir()
{
#ifdef SHDGL_SOURCE_DIR
    return QStringLiteral(SHDGL_SOURCE_DIR "/tests/fixtures/oldschema/");
#else
    return qEnvironmentVariable("SHDGL_SOURCE_DIR") + QStringLiteral("/tests/fixtures/oldschema/");
#endif
}

inline QString isqlProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    return found.isEmpty() ? QStringLiteral("isql") : found;
}

// Creates out (replacing it) from the schema file and, when given, a data script, both
// under tests/fixtures/oldschema or absolute. False with isql's words in *error.
inline bool MakeOldSchemaDb(const QString &schemaFile, const QString &dataScript, const QString &out, QString *error,
                            int timeoutMs = 120000)
{
    auto read = [](const QString &name, QByteArray *text) {
        QFile f(name.startsWith(u'/') ? name : oldSchemaDir() + name);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        *text = f.readAll();
        return true;
    };
    QByteArray schema, data;
    if (!read(schemaFile, &schema) || (!dataScript.isEmpty() && !read(dataScript, &data))) {
        *error = QStringLiteral("fixture files missing");
        return false;
    }
    QFile::remove(out);
    const QByteArray script = "SET SQL DIALECT 3;\nSET NAMES UTF8;\nCREATE DATABASE '" + QFile::encodeName(out)
        + "' USER 'SYSDBA' PASSWORD 'quiltbone' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" + schema + "\nCOMMIT;\n"
        + data + "\nCOMMIT;\n";
    QProcess isql;
    isql.start(isqlProgram(),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8")});
    if (!isql.waitForStarted()) {
        *error = QStringLiteral("isql-fb does not start");
        return false;
    }
    isql.write(script);
    isql.closeWriteChannel();
    if (!isql.waitForFinished(timeoutMs)) {
        isql.kill();
        isql.waitForFinished();
        *error = QStringLiteral("isql-fb did not finish");
        return false;
    }
    const QString err = QString::fromUtf8(isql.readAllStandardError());
    if (isql.exitCode() != 0 || !err.trimmed().isEmpty()) {
        *error = err + QString::fromUtf8(isql.readAllStandardOutput());
        return false;
    }
    return true;
}

// The database's metadata as isql-fb extracts it, without the line naming the file.
inline QString ExtractMetadata(const QString &dbFile, QString *error)
{
    QProcess isql;
    isql.start(isqlProgram(),
               {QStringLiteral("-x"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-u"),
                QStringLiteral("sysdba"), dbFile});
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        *error = QString::fromUtf8(isql.readAllStandardError());
        return {};
    }
    QStringList lines = QString::fromUtf8(isql.readAllStandardOutput()).split(u'\n');
    lines.removeIf([](const QString &l) { return l.contains(QStringLiteral("CREATE DATABASE")); });
    return lines.join(u'\n');
}

#pragma once
// The books of the statistics and repair benches: delivery notes of five lines each
// over five years with a catalogue of 100 000 products (bench/statistics_bench_data.sql),
// made by the engine itself through isql-fb once and kept in
// build/bench/statistics_cache/, keyed by the template database they were made from
// and their size. A bench that includes this is given ISQL_FB, SHDGL_SOURCE_DIR and
// SHDGL_BUILD_DIR by bench/CMakeLists.txt.
#include "BenchSupport.h"
#include "DbFileUpgrade.h"
#include "Md5Routines.h"

#include <QDirIterator>

// The two sizes: 200 000 notes with 1 000 000 lines, and 1 000 000 with 5 000 000.
constexpr int BooksNotes = 200000;
constexpr int LargeBooksNotes = 1000000;
constexpr int BooksLinesPerNote = 5;

// The account set's schema steps this program has, one line each (file name and the
// digest of its text): kept beside cached books as "<books>.steps", so books made by an
// earlier program whose steps are a beginning of these can be brought up to date by
// the upgrade instead of being generated again (an hour at the large size).
inline QByteArray booksStepList()
{
    QByteArray list;
    for (const SchemaStep &step : SchemaSteps(SchemaKind::Data))
        list += step.name.toUtf8() + ' ' + StrToMd5(step.script).toLatin1() + '\n';
    return list;
}

inline void writeBooksSteps(const QString &books)
{
    QFile f(books + QStringLiteral(".steps"));
    if (!f.open(QIODevice::WriteOnly) || f.write(booksStepList()) < 0)
        die(QStringLiteral("cannot write ") + f.fileName());
}

// Cached books of this size made by an earlier program, upgraded to this one's steps
// into `target`; false when there are none to start from.
inline bool upgradeEarlierBooks(const QString &cacheDir, int notes, const QString &target)
{
    const QByteArray steps = booksStepList();
    const QString suffix = u'-' + QString::number(notes) + QStringLiteral(".mdb");
    QDirIterator it(cacheDir, {QStringLiteral("books-*") + suffix}, QDir::Files);
    while (it.hasNext()) {
        const QString earlier = it.next();
        QFile list(earlier + QStringLiteral(".steps"));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        const QByteArray done = list.readAll();
        if (done.isEmpty() || !steps.startsWith(done))
            continue;   // another branch's steps, or a later program's
        const QString making = target + QStringLiteral(".making-") + QString::number(QCoreApplication::applicationPid());
        QFile::remove(making);
        if (!QFile::copy(earlier, making))
            die(QStringLiteral("cannot copy ") + earlier);
        QFile::setPermissions(making, QFile::ReadOwner | QFile::WriteOwner);
        std::fprintf(stderr, "upgrading the books of %d notes made by an earlier program...\n", notes);
        QString error;
        if (!UpgradeDisposableDb(making, SchemaKind::Data, {}, &error))
            die(QStringLiteral("cannot upgrade the cached books: ") + error);
        writeBooksSteps(target);
        if (!QFile::rename(making, target))
            die(QStringLiteral("cannot keep the upgraded books"));
        return true;
    }
    return false;
}

// The generated books of notes notes for the current template database: made once,
// then copied. SHDGL_BENCH_CACHE names another cache folder (several checkouts can
// share one).
inline QString cachedBooks(const QString &lockDir, int notes = BooksNotes)
{
    const QString stageDb = QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb");
    const QString cacheDir = qEnvironmentVariableIsSet("SHDGL_BENCH_CACHE")
        ? qEnvironmentVariable("SHDGL_BENCH_CACHE")
        : QStringLiteral(SHDGL_BUILD_DIR "/bench/statistics_cache");
    QDir().mkpath(cacheDir);
    const QString cached = cacheDir + QStringLiteral("/books-") + FileToMd5(stageDb).left(12) + u'-'
        + QString::number(notes) + QStringLiteral(".mdb");
    if (QFile::exists(cached)) {
        if (!QFile::exists(cached + QStringLiteral(".steps")))
            writeBooksSteps(cached);   // made before the list was kept: made by these steps
        return cached;
    }
    if (upgradeEarlierBooks(cacheDir, notes, cached))
        return cached;
    const QString making = cached + QStringLiteral(".making-") + QString::number(QCoreApplication::applicationPid());
    QFile::remove(making);
    if (!QFile::copy(stageDb, making))
        die(QStringLiteral("cannot copy the template account set"));
    QFile::setPermissions(making, QFile::ReadOwner | QFile::WriteOwner);
    QFile data(QStringLiteral(SHDGL_SOURCE_DIR "/bench/statistics_bench_data.sql"));
    if (!data.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read statistics_bench_data.sql"));
    const QByteArray text = data.readAll().replace("@NOTES@", QByteArray::number(notes));
    const qsizetype part = text.indexOf("-- NOTES");
    const qsizetype kept = text.indexOf("-- KEPT");
    QByteArray script = "CONNECT '" + QFile::encodeName(making) + "' USER 'SYSDBA';\n" + text.left(part);
    // the notes in parts of 50 000, each committed: one transaction would keep the
    // undo of millions of rows
    for (int from = 0; from < notes; from += 50000)
        script += text.mid(part, kept - part)
                      .replace("@FROM@", QByteArray::number(from))
                      .replace("@TO@", QByteArray::number(std::min(from + 50000, notes)));
    // the kept totals made at the end; a read sweeps the change rows their fold deleted
    script += text.mid(kept) + "SELECT COUNT(*) FROM shdzbje;\nCOMMIT;\n";
    std::fprintf(stderr, "generating the books of %d notes once (minutes; the large size most of an hour)...\n", notes);
    runIsqlScript(QStringLiteral(ISQL_FB), script, lockDir);
    writeBooksSteps(cached);
    if (!QFile::rename(making, cached))
        die(QStringLiteral("cannot keep the generated books"));
    return cached;
}

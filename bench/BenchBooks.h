#pragma once
// The books of the statistics and repair benches: 200 000 delivery notes with
// 1 000 000 lines (bench/statistics_bench_data.sql), made by the engine itself
// through isql-fb once and kept in build/bench/statistics_cache/, keyed by the
// template database they were made from. A bench that includes this is given
// ISQL_FB, SHDGL_SOURCE_DIR and SHDGL_BUILD_DIR by bench/CMakeLists.txt.
#include "BenchSupport.h"
#include "Md5Routines.h"

// The generated books for the current template database: made once, then copied.
inline QString cachedBooks(const QString &lockDir)
{
    const QString stageDb = QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb");
    const QString cacheDir = QStringLiteral(SHDGL_BUILD_DIR "/bench/statistics_cache");
    QDir().mkpath(cacheDir);
    const QString cached = cacheDir + QStringLiteral("/books-") + FileToMd5(stageDb).left(12) + QStringLiteral(".mdb");
    if (QFile::exists(cached))
        return cached;
    const QString making = cached + QStringLiteral(".making");
    QFile::remove(making);
    if (!QFile::copy(stageDb, making))
        die(QStringLiteral("cannot copy the template account set"));
    QFile::setPermissions(making, QFile::ReadOwner | QFile::WriteOwner);
    QFile data(QStringLiteral(SHDGL_SOURCE_DIR "/bench/statistics_bench_data.sql"));
    if (!data.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read statistics_bench_data.sql"));
    // The generated lines arrive as change rows of the product month totals; the books
    // are kept folded, as an account set is once its statistics have been opened, and
    // the million folded rows are swept by a read here (the first read after a fold
    // removes the deleted rows: an account set folds a day's rows at a time).
    const QByteArray script = "CONNECT '" + QFile::encodeName(making) + "' USER 'SYSDBA';\n" + data.readAll()
        + "\nEXECUTE PROCEDURE shdtjsp_hb;\nCOMMIT;\nSELECT COUNT(*) FROM shdtjsp;\nCOMMIT;\n";
    std::fprintf(stderr, "generating the books once (a few minutes)...\n");
    runIsqlScript(QStringLiteral(ISQL_FB), script, lockDir);
    if (!QFile::rename(making, cached))
        die(QStringLiteral("cannot keep the generated books"));
    return cached;
}

// What the start of an account set costs: the clean start (leftover check, header
// read, marker) that every session now pays, and after an unclean exit the full
// validation and the rebuild through backup and restore (with its two halves timed
// on their own). The account set (default
// 20 000 notes with 10 lines each; the first argument sets the number of notes) is
// generated from the staged defzt/data.mdb in a temporary folder.
// Prints "name = value unit" lines.
#include "AppInfo.h"
#include "BenchSupport.h"
#include "FbConnection.h"
#include "FbDbMaintenance.h"
#include "ZtDbSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int LinesPerNote = 10;

void exec(QSqlQuery &q)
{
    if (!q.exec())
        die(sqlErrorText(q.lastError()));
}

void generate(const QString &db, int notes)
{
    FbConnection con;
    if (!con.open(db))
        die(con.errorText());
    QSqlDatabase d = con.database();
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"))
        || !q.exec(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲公司', 'c')"))
        || !q.exec(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj) values ('p1', '商品', '', '个', 1)")))
        die(sqlErrorText(q.lastError()));
    d.transaction();
    QSqlQuery head(d), line(d);
    head.prepare(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, djje) values (?, ?, '甲公司', '默认员工', 10)"));
    line.prepare(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values (?, ?, '商品', '', 1, 1, 1)"));
    for (int n = 0; n < notes; ++n) {
        const QString lsh = QStringLiteral("L%1").arg(n, 8, 10, QLatin1Char('0'));
        head.bindValue(0, lsh);
        head.bindValue(1, QStringLiteral("No-%1").arg(n));
        exec(head);
        for (int x = 1; x <= LinesPerNote; ++x) {
            line.bindValue(0, lsh);
            line.bindValue(1, x);
            exec(line);
        }
    }
    d.commit();
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int notes = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    if (!dir.isValid())
        die(QStringLiteral("no temporary folder"));
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        QDir().mkpath(dir.path() + QStringLiteral("/fblock"));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path() + QStringLiteral("/fblock")));
    }
    FillAppInfo(AppInfo, dir.path());
    const QString db = dir.path() + QStringLiteral("/data.mdb");
    if (!QFile::copy(QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb"), db))
        die(QStringLiteral("no staged defzt/data.mdb"));
    QFile::setPermissions(db, QFile::permissions(db) | QFile::WriteOwner);
    generate(db, notes);
    print("repair_notes", notes, "notes");
    print("repair_db_size", double(QFileInfo(db).size()) / 1048576.0, "MiB");

    QElapsedTimer t;
    {
        t.start();
        ZtDbSession session;
        session.begin(db);
        print("repair_clean_start", seconds(t) * 1000.0, "ms");
    }   // a clean end
    t.start();
    const FbValidation v = FbValidateFull(db, {});
    print("repair_validate_full", seconds(t), "s");
    if (!v.ran || !v.findings.isEmpty())
        die(QStringLiteral("validation: ") + v.error + v.findings.join(u';'));
    // the two halves of a rebuild on their own, to see where its time goes
    QString error;
    const QString bak = dir.path() + QStringLiteral("/split.fbk");
    t.start();
    if (!FbServiceBackup(db, bak, {}, &error))
        die(error);
    print("repair_backup_part", seconds(t), "s");
    t.start();
    if (!FbServiceRestore(bak, dir.path() + QStringLiteral("/split.fdb"), 8192, {}, &error))
        die(error);
    print("repair_restore_part", seconds(t), "s");
    t.start();
    if (!RebuildZtDb(db, {}, &error))
        die(error);
    print("repair_rebuild", seconds(t), "s");
    return 0;
}

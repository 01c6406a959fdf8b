// Speed of reading a large result into the in-memory table and of both packet forms.
// Makes a copy of the staged template account set, fills it with delivery notes whose
// lines give the wanted number of shdmxst rows (default 100 000; first argument
// overrides), then prints one "name = value unit" line per figure.
#include "BenchSupport.h"
#include "DataPacket.h"
#include "FbConnection.h"
#include "KvClasses.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int LinesPerNote = 10;
constexpr int Partners = 50;
constexpr int Employees = 20;
constexpr int Products = 500;
constexpr int Repeats = 3;

// Writes a count in the same "name = value unit" form with a whole-number conversion; flushing
// straight away keeps each line visible at once when the output goes to a pipe.
void printCount(const char *name, qint64 value, const char *unit)
{
    std::printf("%s = %lld %s\n", name, static_cast<long long>(value), unit);
    std::fflush(stdout);
}

// Fills the account set inside one transaction, reusing each prepared statement with positional
// binds. The notes name partners and employees by the same text as their dwmc and ygxm rows.
void fill(QSqlDatabase db, int rows)
{
    if (!db.transaction())
        die(sqlErrorText(db.lastError()));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into wldwzl (id, dwmc, lxr, qcys) values (?, ?, ?, ?)"));
    for (int i = 0; i < Partners; ++i) {
        q.addBindValue(QStringLiteral("W%1").arg(i));
        q.addBindValue(QStringLiteral("客户单位%1号").arg(i));
        q.addBindValue(QStringLiteral("联系人%1").arg(i));
        q.addBindValue(i * 10.5);
        run(q);
    }
    q.prepare(QStringLiteral("insert into ygzl (id, ygxm, kdl) values (?, ?, 0)"));
    for (int i = 0; i < Employees; ++i) {
        q.addBindValue(QStringLiteral("Y%1").arg(i));
        q.addBindValue(QStringLiteral("员工%1").arg(i));
        run(q);
    }
    q.prepare(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj) values (?, ?, ?, ?, ?)"));
    for (int i = 0; i < Products; ++i) {
        q.addBindValue(QStringLiteral("S%1").arg(i));
        q.addBindValue(QStringLiteral("商品%1").arg(i));
        q.addBindValue(QStringLiteral("型号-%1").arg(i % 37));
        q.addBindValue(QStringLiteral("个"));
        q.addBindValue(1.25 + i);
        run(q);
    }
    // Rounds up so no row is lost: rows = 25 gives (25 + 9) / 10 = 3 notes.
    const int notes = (rows + LinesPerNote - 1) / LinesPerNote;
    QSqlQuery head(db);
    head.prepare(QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yhje, yjje, bz, lry) "
                                "values (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int made = 0;
    for (int n = 0; n < notes; ++n) {
        const QString lsh = QStringLiteral("L%1").arg(n, 8, 10, QLatin1Char('0'));
        // The last note takes only what is left, so 25 rows give lines of 10, 10 and 5, and the
        // line total equals rows exactly, as main checks.
        const int lines = std::min(LinesPerNote, rows - made);
        head.addBindValue(lsh);
        head.addBindValue(QStringLiteral("No-2024%1").arg(n, 6, 10, QLatin1Char('0')));
        head.addBindValue(QStringLiteral("客户单位%1号").arg(n % Partners));
        head.addBindValue(QStringLiteral("员工%1").arg(n % Employees));
        head.addBindValue(QDate(2024, 1, 1).addDays(n % 365));
        head.addBindValue(lines * 12.5);
        // Every third note has yjje equal to its djje; the others have 0.
        head.addBindValue(n % 3 == 0 ? lines * 12.5 : 0.0);
        // The remark holds a quote, an ampersand and angle brackets, which XML must escape, so the
        // XML packet's escaping is exercised.
        head.addBindValue(QStringLiteral("备注 \"%1\" & <x>").arg(n));
        head.addBindValue(QStringLiteral("默认员工"));
        run(head);
        for (int x = 1; x <= lines; ++x) {
            const int p = (n * LinesPerNote + x) % Products;
            line.addBindValue(lsh);
            line.addBindValue(x);
            line.addBindValue(QStringLiteral("商品%1").arg(p));
            line.addBindValue(QStringLiteral("型号-%1").arg(p % 37));
            line.addBindValue(QStringLiteral("个"));
            line.addBindValue(2.5);
            line.addBindValue(5.0);
            line.addBindValue(12.5);
            // Every fourth line gets a null remark, so both packet forms carry nulls as well as
            // strings.
            line.addBindValue(x % 4 == 0 ? QVariant() : QVariant(QStringLiteral("行备注%1").arg(x)));
            run(line);
        }
        made += lines;
    }
    if (!db.commit())
        die(sqlErrorText(db.lastError()));
}

// Best of a few runs, in milliseconds.
double best(const std::function<void()> &f)
{
    // Starts above any real time so the first run always sets the best.
    double t = 1e300;
    for (int i = 0; i < Repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t = std::min(t, timer.nsecsElapsed() / 1e6);
    }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing or non-numeric argument gives toInt() 0, which the floor of 1 turns into a single
    // row.
    const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;

    QTemporaryDir dir;
    if (!dir.isValid())
        die(QStringLiteral("cannot make a temporary folder"));
    QDir().mkpath(dir.path() + QStringLiteral("/fblock"));
    // FIREBIRD_LOCK sends the embedded engine's lock files into the temporary folder.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path() + QStringLiteral("/fblock")));
    const QString dbPath = dir.path() + QStringLiteral("/data.mdb");
    if (!QFile::copy(QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb"), dbPath))
        die(QStringLiteral("cannot copy the staged defzt/data.mdb"));
    // Makes the copy writable for its owner, whatever permissions the staged file had, so the
    // engine can fill it.
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);

    FbConnection con;
    if (!con.open(dbPath))
        die(con.errorText());

    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(con.database(), rows);
    print("fill_ms", fillTimer.nsecsElapsed() / 1e6, "ms");

    const QString sql = QStringLiteral("select * from shdmxst");
    qint64 bareRows = 0;
    const auto bare = [&] {
        QSqlQuery q(con.database());
        // Forward-only lets the driver drop rows once read, so this figure is the plain fetch, the
        // baseline for the ratios below.
        q.setForwardOnly(true);
        if (!q.exec(sql))
            die(sqlErrorText(q.lastError()));
        const int cols = q.record().count();
        qint64 n = 0, nonNull = 0;
        while (q.next()) {
            // Each column's value is read and checked for null, so the bare fetch pays for every
            // field as the table load does.
            for (int c = 0; c < cols; ++c) {
                const QVariant v = q.value(c);
                nonNull += v.isNull() ? 0 : 1;
            }
            ++n;
        }
        bareRows = n + (nonNull < 0 ? 1 : 0);   // keeps the reads from being optimised away
    };
    MemTable table;
    const auto load = [&] {
        TMyDataSet ds(con.database());
        ds.Close();
        ds.setCommandText(sql);
        QString error;
        if (!ds.Open(&error))
            die(error);
        // The table from the last load is kept as the input of all packet timings.
        table = ds.Cds();
    };

    bare();   // warms the database cache
    const double bareMs = best(bare);
    const double loadMs = best(load);
    // Both readers must see exactly the rows fill made, or the timings would compare different
    // amounts of data.
    if (bareRows != rows || table.rowCount() != rows)
        die(QStringLiteral("expected %1 rows, bare fetch gave %2, table holds %3").arg(rows).arg(bareRows).arg(table.rowCount()));

    QString xml;
    const double toXmlMs = best([&] { xml = DataPacket::toXml(table); });
    MemTable fromXml;
    // Each repeat decodes into the same table.
    const double fromXmlMs = best([&] {
        QString error;
        if (!DataPacket::fromXml(xml, &fromXml, &error))
            die(error);
    });
    QByteArray bytes;
    const double toBytesMs = best([&] { bytes = DataPacket::toBytes(table); });
    MemTable fromBytes;
    const double fromBytesMs = best([&] {
        QString error;
        if (!DataPacket::fromBytes(bytes, &fromBytes, &error))
            die(error);
    });
    // Re-encoding both decoded tables must reproduce the original bytes exactly, which checks both
    // packet forms give the table back unchanged.
    if (fromXml.rowCount() != rows || fromBytes.rowCount() != rows
        || DataPacket::toBytes(fromXml) != bytes || DataPacket::toBytes(fromBytes) != bytes)
        die(QStringLiteral("a packet did not give the table back"));

    printCount("rows", rows, "rows");
    printCount("columns", table.columnCount(), "columns");
    print("bare_fetch_ms", bareMs, "ms");
    print("memtable_load_ms", loadMs, "ms");
    // Ratios divide by the bare fetch, so 2.0 means twice as long as reading the rows directly.
    print("memtable_load_vs_bare", loadMs / bareMs, "ratio");
    print("to_xml_ms", toXmlMs, "ms");
    print("from_xml_ms", fromXmlMs, "ms");
    print("xml_round_trip_vs_bare", (toXmlMs + fromXmlMs) / bareMs, "ratio");
    // QString::size() counts UTF-16 code units of two bytes each, so this is the string's size in
    // memory.
    print("xml_size", double(xml.size()) * 2 / 1024 / 1024, "MiB");
    print("to_bytes_ms", toBytesMs, "ms");
    print("from_bytes_ms", fromBytesMs, "ms");
    print("bytes_round_trip_vs_bare", (toBytesMs + fromBytesMs) / bareMs, "ratio");
    print("bytes_size", double(bytes.size()) / 1024 / 1024, "MiB");
    return 0;
}

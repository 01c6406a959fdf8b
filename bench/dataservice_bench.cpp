// Speed of the data service on a large account set: a 50-row page of shdzbst through
// dmGetSj2 against the same SQL through a bare QSqlQuery, a 20-line new delivery note
// through dmDjbcA, and a new document number through dmGetNewBianHao.
//
// The account set (default 200 000 notes with 5 lines each; the first argument sets the
// number of notes) is generated once from the staged defzt/data.mdb and cached in the
// temporary folder under a key made of the generator's version, the sizes and the
// template's digest, so a rerun skips generation and a changed schema regenerates it.
// Each run measures a fresh copy of the cached file. Prints "name = value unit" lines.
#include "AppInfo.h"
#include "AppState.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DataPacket.h"
#include "FbConnection.h"
#include "Md5Routines.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Bump when the generated content changes, so old caches are not reused.
constexpr const char *GeneratorVersion = "dsbench-3";

// Lines written per generated note; cacheKey includes it, so changing it generates a new account
// set.
constexpr int LinesPerNote = 5;
constexpr int Months = 24;            // 2023-01 .. 2024-12
constexpr int Partners = 2000;
constexpr int Carriers = 40;
constexpr int Employees = 60;
constexpr int Products = 5000;
constexpr int TopCategories = 8;
constexpr int SubCategories = 6;      // per top category
// Notes per transaction while generating: the default 200 000 notes commit in 10 transactions,
// which bounds the size of each.
constexpr int NotesPerTransaction = 20000;
// Lines in each note the save test writes; the final check expects (saves + 1) × SaveLines lines.
constexpr int SaveLines = 20;
const QDate FirstMonth(2023, 1, 1);
// The employee name the notes are entered and audited under, and the user the data service logs in
// as.
const QString Operator = QStringLiteral("默认员工");

void printCount(const char *name, qint64 value, const char *unit)
{
    // Each figure goes out as one "name = value unit" line, flushed at once so a reader on a pipe
    // sees it as soon as it is measured.
    std::printf("%s = %lld %s\n", name, static_cast<long long>(value), unit);
    std::fflush(stdout);
}

void note(const QString &text)
{
    // Remarks start with "#", so they can be told apart from the figure lines.
    std::printf("# %s\n", qPrintable(text));
    std::fflush(stdout);
}

void begin(QSqlDatabase &db)
{
    // Generation stops on the first refused start or commit, through die, with the driver's error
    // text.
    if (!db.transaction())
        die(sqlErrorText(db.lastError()));
}

void commit(QSqlDatabase &db)
{
    if (!db.commit())
        die(sqlErrorText(db.lastError()));
}

// Numbers are zero-padded to a fixed width, e.g. partnerName(7) gives "客户单位0007有限公司", so names of
// one kind have one length and sort in index order.
QString partnerName(int i) { return QStringLiteral("客户单位%1有限公司").arg(i, 4, 10, QLatin1Char('0')); }
QString carrierName(int i) { return QStringLiteral("承运物流%1").arg(i, 2, 10, QLatin1Char('0')); }
QString employeeName(int i) { return QStringLiteral("业务员%1").arg(i, 2, 10, QLatin1Char('0')); }
QString productName(int i) { return QStringLiteral("商品%1").arg(i, 4, 10, QLatin1Char('0')); }
// Only 53 distinct models: product i and product i + 53 share one.
QString productModel(int i) { return QStringLiteral("规格-%1").arg(i % 53); }

// Category trees: TopCategories top-level categories with SubCategories children each.
// Returns the leaf keys.
QStringList fillCategories(QSqlDatabase db, const QString &table, const QString &label)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values (?, ?, ?, ?)").arg(table));
    QStringList leaves;
    for (int t = 0; t < TopCategories; ++t) {
        // Keys are a ten-digit prefix plus seven digits, 17 characters in all, e.g. t = 3 gives
        // 20230101000000003; the prefixes ending 00 to 04 keep top categories, subcategories,
        // partners, employees and products apart.
        const QString top = QStringLiteral("2023010100%1").arg(t, 7, 10, QLatin1Char('0'));
        q.addBindValue(top);
        q.addBindValue(QStringLiteral("%1类%2").arg(label).arg(t));
        // A null string as parent marks a top-level category; the level cc is 1 here and 2 for its
        // children.
        q.addBindValue(QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(1);
        run(q);
        for (int s = 0; s < SubCategories; ++s) {
            // Subcategory numbers run on across top categories: t = 2, s = 4 gives 16, key
            // 20230101010000016.
            const QString sub = QStringLiteral("2023010101%1").arg(t * SubCategories + s, 7, 10, QLatin1Char('0'));
            q.addBindValue(sub);
            q.addBindValue(QStringLiteral("%1类%2-%3").arg(label).arg(t).arg(s));
            q.addBindValue(top);
            q.addBindValue(2);
            run(q);
            // Only subcategories are returned, 48 per table, so every data row below hangs on a
            // leaf.
            leaves << sub;
        }
    }
    return leaves;
}

void fillBasicData(QSqlDatabase db)
{
    begin(db);
    // Categories come first because partners, employees and products take their lbbh from these
    // leaf lists.
    const QStringList partnerCats = fillCategories(db, QStringLiteral("wldwfl"), QStringLiteral("客户"));
    const QStringList employeeCats = fillCategories(db, QStringLiteral("ygfl"), QStringLiteral("部门"));
    const QStringList productCats = fillCategories(db, QStringLiteral("spfl"), QStringLiteral("商品"));

    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into wldwzl (id, dwmc, lxr, lxdh, lxdz, lbbh, jm, qcys) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Carriers are stored in the partner table after the partners: rows 2000 to 2039 get
    // carrierName(0) to carrierName(39).
    for (int i = 0; i < Partners + Carriers; ++i) {
        const bool carrier = i >= Partners;
        q.addBindValue(QStringLiteral("2023010102%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(carrier ? carrierName(i - Partners) : partnerName(i));
        q.addBindValue(QStringLiteral("联系人%1").arg(i));
        q.addBindValue(QStringLiteral("0571-8%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("浙江省杭州市某路%1号").arg(i));
        // Rows are dealt over the 48 leaves in turn, e.g. partner 50 lands in leaf 2.
        q.addBindValue(partnerCats.at(i % partnerCats.size()));
        q.addBindValue(QStringLiteral("KH%1").arg(i));
        q.addBindValue(double(i % 17) * 100.0);
        run(q);
    }
    q.prepare(QStringLiteral("insert into ygzl (id, ygxm, lbbh, sjhm, kdl) values (?, ?, ?, ?, 0)"));
    for (int i = 0; i < Employees; ++i) {
        q.addBindValue(QStringLiteral("2023010103%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(employeeName(i));
        q.addBindValue(employeeCats.at(i % employeeCats.size()));
        q.addBindValue(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
        run(q);
    }
    q.prepare(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, lbbh, jm) values (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Products; ++i) {
        q.addBindValue(QStringLiteral("2023010104%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(productName(i));
        q.addBindValue(productModel(i));
        q.addBindValue(i % 3 == 0 ? QStringLiteral("箱") : QStringLiteral("个"));
        // The price depends only on i % 200, from 1.5 up to 51.25; fillNotes and newNoteStatements
        // price lines with the same formula, so their prices match the product list.
        q.addBindValue(1.5 + (i % 200) * 0.25);
        q.addBindValue(productCats.at(i % productCats.size()));
        q.addBindValue(QStringLiteral("SP%1").arg(i));
        run(q);
    }
    commit(db);
}

// Notes are spread evenly over Months months in date order, numbered "No-yyyymm####"
// from 0001 within each month (the account set's rule "4204"); their keys are the
// entry time on the business day, as the clock makes them.
void fillNotes(QSqlDatabase db, int notes)
{
    // Ceiling division: 200 000 notes over 24 months gives 8 334 per month, and the last month
    // holds the remaining 8 318.
    const int perMonth = (notes + Months - 1) / Months;
    QSqlQuery head(db);
    QSqlQuery line(db);
    const auto prepare = [&] {
        // a statement prepared in a transaction does not survive its commit
        head.prepare(QStringLiteral(
            "insert into shdzb (lsh, djbh, ddh, wldw, dflxr, dfdh, dfdz, jsr, cydw, cyr, ydhm, yf, djje, yjje, yhje, "
            "ywrq, lrsj, lry, bz, ysh, shr, shsj) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        line.prepare(QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    };
    begin(db);
    prepare();
    for (int n = 0; n < notes; ++n) {
        // Commits every NotesPerTransaction notes and opens a new transaction, then prepares both
        // statements again.
        if (n > 0 && n % NotesPerTransaction == 0) {
            commit(db);
            begin(db);
            prepare();
        }
        // Note 100 000 falls in month 11 (2023-12) at position 100000 − 11 × 8334 = 8326.
        const int month = n / perMonth;
        const int inMonth = n % perMonth;
        const QDate first = FirstMonth.addMonths(month);
        // Spreads a month's notes evenly over its days: in a 31-day month with 8 334 notes,
        // position 4 167 gives 4167 × 31 / 8334 = 15, the 16th.
        const QDate day = first.addDays(qint64(inMonth) * first.daysInMonth() / perMonth);
        // entry times between 08:00 and 18:00, increasing through the day
        const int perDay = perMonth / first.daysInMonth() + 1;
        const QTime time = QTime(8, 0).addMSecs(int(qint64(inMonth % perDay) * 36000000 / perDay) + n % 997);
        const QDateTime entered(day, time);
        // The key is the entry time as 17 digits, year to milliseconds, so keys sort by entry
        // time, e.g. 20230116080000000.
        const QString lsh = entered.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
        // Numbers restart in each month: the first note of 2023-03 is No-2023030001; four digits
        // hold up to 9 999 notes a month.
        const QString djbh = QStringLiteral("No-") + first.toString(QStringLiteral("yyyyMM"))
            + QStringLiteral("%1").arg(inMonth + 1, 4, 10, QLatin1Char('0'));

        struct Line {
            int xh;
            int product;
            double price;
            double qty;
        };
        // The lines are computed before the header so the header can carry their total.
        Line lines[LinesPerNote];
        double total = 0;
        for (int x = 1; x <= LinesPerNote; ++x) {
            // n = 0, x = 1 picks product 104729 % 5000 = 4729, priced 1.5 + 129 × 0.25 = 33.75,
            // with quantity 1 + 1 % 40 = 2.
            const int p = int((qint64(n) * 7919 + x * 104729) % Products);
            lines[x - 1] = {x, p, 1.5 + (p % 200) * 0.25, double(1 + (n + x) % 40)};
            total += lines[x - 1].price * lines[x - 1].qty;
        }
        // Notes of all but the last two months are audited; the newest two months stay open.
        const bool old = month < Months - 2;
        // 31 and 2000 share no factor, so any 2000 consecutive notes name each partner once.
        const int partner = int((qint64(n) * 31) % Partners);
        head.addBindValue(lsh);
        head.addBindValue(djbh);
        head.addBindValue(QStringLiteral("DD%1").arg(n));
        head.addBindValue(partnerName(partner));
        head.addBindValue(QStringLiteral("联系人%1").arg(partner));
        head.addBindValue(QStringLiteral("0571-8%1").arg(partner, 7, 10, QLatin1Char('0')));
        head.addBindValue(QStringLiteral("浙江省杭州市某路%1号").arg(partner));
        head.addBindValue(employeeName(n % Employees));
        // One note in five has a carrier, driver and waybill and a freight of 20; the others bind
        // typed null strings for these columns.
        head.addBindValue(n % 5 == 0 ? QVariant(carrierName(n % Carriers)) : QVariant(QMetaType(QMetaType::QString)));
        head.addBindValue(n % 5 == 0 ? QVariant(QStringLiteral("司机%1").arg(n % 13)) : QVariant(QMetaType(QMetaType::QString)));
        head.addBindValue(n % 5 == 0 ? QVariant(QStringLiteral("YD%1").arg(n)) : QVariant(QMetaType(QMetaType::QString)));
        head.addBindValue(n % 5 == 0 ? 20.0 : 0.0);
        head.addBindValue(total);
        // yjje equals the amount for three in four audited notes; open notes and every fourth note
        // get 0.
        head.addBindValue(old && n % 4 != 0 ? total : 0.0);
        head.addBindValue(n % 10 == 0 ? 5.0 : 0.0);
        head.addBindValue(day);
        head.addBindValue(entered);
        head.addBindValue(Operator);
        head.addBindValue(n % 7 == 0 ? QVariant(QStringLiteral("送货上门")) : QVariant(QMetaType(QMetaType::QString)));
        head.addBindValue(old ? 1 : 0);
        head.addBindValue(old ? QVariant(Operator) : QVariant(QMetaType(QMetaType::QString)));
        // Audited notes record the audit one hour after entry.
        head.addBindValue(old ? QVariant(entered.addSecs(3600)) : QVariant(QMetaType(QMetaType::QDateTime)));
        run(head);
        // Each line carries the note's key lsh, which ties it to the header just inserted.
        for (const Line &l : lines) {
            line.addBindValue(lsh);
            line.addBindValue(l.xh);
            line.addBindValue(productName(l.product));
            line.addBindValue(productModel(l.product));
            line.addBindValue(l.product % 3 == 0 ? QStringLiteral("箱") : QStringLiteral("个"));
            line.addBindValue(l.price);
            line.addBindValue(l.qty);
            line.addBindValue(l.price * l.qty);
            // Of line numbers 1 to 5 only 4 carries the remark "加急".
            line.addBindValue(l.xh % 4 == 0 ? QVariant(QStringLiteral("加急")) : QVariant(QMetaType(QMetaType::QString)));
            run(line);
        }
    }
    commit(db);
}

QString cacheKey(int notes)
{
    // The key covers the template's bytes, so a changed schema in the staged file gives a new key
    // and a new cache folder.
    QFile tmpl(QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb"));
    if (!tmpl.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read the staged defzt/data.mdb"));
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(&tmpl);
    // e.g. "dsbench-3-200000x5-" followed by the first 12 hex digits of the template's MD5.
    return QStringLiteral("%1-%2x%3-%4")
        .arg(QLatin1String(GeneratorVersion))
        .arg(notes)
        .arg(LinesPerNote)
        .arg(QString::fromLatin1(md5.result().toHex().left(12)));
}

// Makes (or finds) the cached account set and returns its path.
QString cachedAccountSet(int notes)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/shdgl-dataservice-bench/") + cacheKey(notes);
    const QString path = dir + QStringLiteral("/data.mdb");
    // Only the finished name counts as a hit: generation writes data.mdb.part and renames it at
    // the end, so a run cut short leaves nothing a later run would reuse.
    if (QFile::exists(path)) {
        note(QStringLiteral("reusing the cached account set %1 (generation skipped)").arg(path));
        return path;
    }
    note(QStringLiteral("generating the account set into %1").arg(path));
    QDir().mkpath(dir);
    const QString building = dir + QStringLiteral("/data.mdb.part");
    // A .part left by an interrupted run is removed before the template is copied again.
    QFile::remove(building);
    if (!QFile::copy(QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb"), building))
        die(QStringLiteral("cannot copy the staged defzt/data.mdb"));
    // Owner read and write, so the engine can write to the copy whatever the staged template's
    // permissions are.
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);

    QElapsedTimer timer;
    timer.start();
    {
        FbConnection con;
        if (!con.open(building))
            die(con.errorText());
        fillBasicData(con.database());
        fillNotes(con.database(), notes);
        con.close();
    }
    print("generate_ms", timer.nsecsElapsed() / 1e6, "ms");
    if (!QFile::rename(building, path))
        die(QStringLiteral("cannot move the generated account set to %1").arg(path));
    return path;
}

// The true median: an even count of runs gives the mean of the two in the middle.
double middleOf(std::vector<double> v)
{
    // Sorts a copy: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5 and {5, 1, 3} gives 3. Every caller here
    // passes at least 21 values.
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    // Dividing nanoseconds by 1e6 keeps fractions of a millisecond, which the short reads need.
    return timer.nsecsElapsed() / 1e6;
}

// The header and 20 lines as the entry window writes a new note.
QStringList newNoteStatements(int k)
{
    // Each k gives another partner, employee and set of products, so successive saves do not write
    // the same rows.
    const QString partner = QuotedStr(partnerName((k * 37) % Partners));
    QStringList sqls;
    double total = 0;
    QStringList lines;
    for (int x = 1; x <= SaveLines; ++x) {
        // k = 0, x = 1 gives product 13 at 1.5 + 13 × 0.25 = 4.75, quantity 2, line amount 9.50.
        const int p = (k * 101 + x * 13) % Products;
        const double price = 1.5 + (p % 200) * 0.25;
        const int qty = 1 + x % 9;
        total += price * qty;
        // The statements carry the marker ||L|S|H|| where the key goes and ||D|J|B|H|| where the
        // number goes; the saved key comes back to the caller in lsh.
        lines << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values "
                                "(||L|S|H||, %1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(x)
                     .arg(QuotedStr(productName(p)), QuotedStr(productModel(p)),
                          QuotedStr(p % 3 == 0 ? QStringLiteral("箱") : QStringLiteral("个")),
                          QString::number(price, 'f', 2), QString::number(qty) + QStringLiteral(".00"),
                          QString::number(price * qty, 'f', 2), QuotedStr(QString()));
    }
    // The header's djje is the sum of the 20 line amounts; the header comes first in the list and
    // the lines follow.
    sqls << QStringLiteral("insert into shdzb (lsh, djbh, ddh, wldw, dflxr, dfdh, dfdz, jsr, cydw, cyr, cydh, ydhm, "
                           "yf, djje, yjje, yhje, fphm, ywrq, lry, bz, wldwxx, wlxx, yx, ysh) values "
                           "(||L|S|H||, ||D|J|B|H||, '', %1, '联系人', '0571-80000000', '某路1号', %2, '', '', '', '', "
                           "0.00, %3, 0.00, 0.00, '', '2024-12-31', %4, '', 0, 0, 1, 0)")
                .arg(partner, QuotedStr(employeeName(k % Employees)), QString::number(total, 'f', 2),
                     QuotedStr(Operator));
    sqls << lines;
    return sqls;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least Months notes, so each month gets at least one (perMonth ≥ 1); an argument that is
    // not a number gives 0 and so 24.
    const int notes = argc > 1 ? std::max(Months, QByteArray(argv[1]).toInt()) : 200000;
    // Every figure is dominated by the engine's synchronous writes (forced writes are
    // on), whose latency follows the disk's load: many runs, interleaved, median.
    // DSBENCH_REPEATS raises the count, for profiling.
    const int repeats = std::max(31, qEnvironmentVariableIntValue("DSBENCH_REPEATS"));

    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("cannot make a temporary folder"));
    const QString lockDir = work.path() + QStringLiteral("/fblock");
    QDir().mkpath(lockDir);
    // Set before the first connection opens, the generator's included, so the engine's lock files
    // go to this run's own folder.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));

    // Its connection is closed by the time it returns, before the data service opens the copy.
    const QString cached = cachedAccountSet(notes);

    // The installation and the account set the data service opens: a copy of the cache.
    FillAppInfo(AppInfo, work.path() + u'/');
    QDir().mkpath(AppInfo.SetPath);
    QDir().mkpath(AppInfo.DataPath);
    const QString dbPath = benchAccountSet(cached);

    // The last generated day, late evening: numbering looks at a month that already
    // holds its share of the notes, and new keys come after every generated one.
    const QDateTime benchNow(FirstMonth.addMonths(Months).addDays(-1), QTime(23, 30));
    // The clock is fixed for the whole run, so every numbering call sees December 2024.
    setClock([benchNow] { return benchNow; });

    TDm1 dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(Operator, StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);

    // A second connection beside the data service, used for the counts, the bare reads and the
    // final check.
    FbConnection bareCon;
    if (!bareCon.open(dbPath))
        die(bareCon.errorText());

    {
        QSqlQuery q(bareCon.database());
        q.setForwardOnly(true);
        // Counts both tables in one statement against the one-row rdb$database.
        if (!q.exec(QStringLiteral("select (select count(*) from shdzb), (select count(*) from shdcb) from rdb$database"))
            || !q.next())
            die(sqlErrorText(q.lastError()));
        printCount("notes", q.value(0).toLongLong(), "rows");
        printCount("lines", q.value(1).toLongLong(), "rows");
    }

    QString middleLsh;
    {
        QSqlQuery q(bareCon.database());
        q.setForwardOnly(true);
        // The 100th note of 2024-01, No-2024010100, mid-range; it exists only when each month
        // holds at least 100 notes, or the run dies here.
        const QString djbh = QStringLiteral("No-") + FirstMonth.addMonths(Months / 2).toString(QStringLiteral("yyyyMM"))
            + QStringLiteral("0100");
        if (!q.exec(QStringLiteral("select lsh from shdzb where djbh = ") + QuotedStr(djbh)) || !q.next())
            die(QStringLiteral("no note numbered ") + djbh);
        middleLsh = q.value(0).toString();
    }

    // The floor under every figure: one empty transaction (start and commit).
    {
        QSqlDatabase db = bareCon.database();
        std::vector<double> ms;
        for (int i = 0; i < repeats; ++i)
            ms.push_back(timeMs([&] {
                if (!db.transaction() || !db.commit())
                    die(sqlErrorText(db.lastError()));
            }));
        print("empty_transaction_ms", middleOf(ms), "ms");
    }

    // --- a page of the note list, through the data service and bare
    struct Page {
        const char *name;
        QString sql;
    };
    // The two pages sort one view both ways; the third reads the five lines of the middle note.
    const std::vector<Page> pages{
        {"page_asc", QStringLiteral("select * from shdzbst order by djbh rows 1 to 50")},
        {"page_desc", QStringLiteral("select * from shdzbst order by djbh desc rows 1 to 50")},
        {"lines_of_note", QStringLiteral("select * from shdmxst where lsh = %1 order by xh").arg(QuotedStr(middleLsh))},
    };
    for (const Page &page : pages) {
        // The bare read takes the column count once: the driver's record() looks up
        // every NUMERIC column in the system tables, which is not part of the SQL's cost.
        int cols = 0;
        {
            QSqlQuery q(bareCon.database());
            q.setForwardOnly(true);
            if (!q.exec(page.sql))
                die(sqlErrorText(q.lastError()) + QStringLiteral(" ML:") + page.sql);
            // Taken on an untimed query; the timed reads loop over this count.
            cols = q.record().count();
        }
        qint64 bareRows = 0;
        const auto bare = [&] {
            QSqlQuery q(bareCon.database());
            q.setForwardOnly(true);
            if (!q.exec(page.sql))
                die(sqlErrorText(q.lastError()) + QStringLiteral(" ML:") + page.sql);
            qint64 n = 0, nonNull = 0;
            while (q.next()) {
                for (int c = 0; c < cols; ++c)
                    nonNull += q.value(c).isNull() ? 0 : 1;
                ++n;
            }
            // nonNull is never negative, so this adds 0; reading it ties every value read to
            // bareRows.
            bareRows = n + (nonNull < 0 ? 1 : 0);   // keeps the reads from being optimised away
        };
        qint64 dmRows = 0;
        const auto viaDm = [&] {
            QVariantList packets;
            if (!dm.dmGetSj2({page.sql}, packets, Qx::WuXu))
                die(QStringLiteral("dmGetSj2 failed on ") + page.sql);
            MemTable t;
            if (packets.size() != 1 || !DataPacket::fromVariant(packets.first(), &t))
                die(QStringLiteral("dmGetSj2 gave no packet"));
            // Only the warm-up and the final check set dmRows; the timed loop uses its own call.
            dmRows = t.rowCount();
        };
        // warm both paths (statement cache, pool connection, database pages)
        bare();
        viaDm();
        std::vector<double> bareMs, dmMs;
        // The two paths alternate within each run, so a change in the disk's load falls on both
        // alike.
        for (int i = 0; i < repeats; ++i) {
            bareMs.push_back(timeMs(bare));
            // the packet is checked outside the timing: only dmGetSj2 itself counts
            QVariantList packets;
            // packets lives outside the timed call, so building the list and freeing it are not
            // counted.
            dmMs.push_back(timeMs([&] {
                if (!dm.dmGetSj2({page.sql}, packets, Qx::WuXu))
                    die(QStringLiteral("dmGetSj2 failed on ") + page.sql);
            }));
        }
        // Where dmGetSj2's time goes: the gate alone (in a transaction of its own), the
        // read into memory tables (gate included) and the XML of the page.
        std::vector<double> gateMs, tablesMs, xmlMs;
        for (int i = 0; i < repeats; ++i) {
            QString gateMessage;
            gateMs.push_back(timeMs([&] {
                if (!dm.QuanXianYanZen(gateMessage, CurrentUser.ToOle(), Qx::WuXu))
                    die(QStringLiteral("the gate refused: ") + gateMessage);
            }));
            QList<MemTable> tables;
            tablesMs.push_back(timeMs([&] {
                if (!dm.dmGetTables({page.sql}, tables, Qx::WuXu))
                    die(QStringLiteral("dmGetTables failed on ") + page.sql);
            }));
            QString xml;
            // tables holds the page just read in this run, so the XML time covers exactly one
            // page.
            xmlMs.push_back(timeMs([&] { xml = DataPacket::toXml(tables.first()); }));
        }
        // One more read refreshes dmRows for the comparison: page_asc must give 50 rows on both
        // paths, lines_of_note 5.
        viaDm();
        if (bareRows == 0 || bareRows != dmRows)
            die(QStringLiteral("%1: bare read gave %2 rows, dmGetSj2 %3").arg(QLatin1String(page.name)).arg(bareRows).arg(dmRows));
        const QByteArray name(page.name);
        printCount((name + "_rows").constData(), bareRows, "rows");
        print((name + "_bare_ms").constData(), middleOf(bareMs), "ms");
        print((name + "_dmGetSj2_ms").constData(), middleOf(dmMs), "ms");
        // Ratio of the medians, not the median of ratios; above 1 means the data service is slower
        // than the bare read.
        print((name + "_vs_bare").constData(), middleOf(dmMs) / middleOf(bareMs), "ratio");
        print((name + "_gate_alone_ms").constData(), middleOf(gateMs), "ms");
        print((name + "_tables_ms").constData(), middleOf(tablesMs), "ms");
        print((name + "_xml_ms").constData(), middleOf(xmlMs), "ms");
    }

    // --- numbering
    const QString expectedHead = QStringLiteral("No-") + benchNow.toString(QStringLiteral("yyyyMM"));
    QString number;
    number = dm.dmGetNewBianHao(QStringLiteral("Shdzbst"));
    // December already holds notes from 0001 up, so a number of another month, or one at 0001 or
    // below, stops the run.
    if (!number.startsWith(expectedHead) || number.mid(expectedHead.size()).toInt() < 2)
        die(QStringLiteral("unexpected new number ") + number);
    std::vector<double> numberMs;
    // Twice the repeat count, 62 by default; the call above is the untimed warm-up.
    for (int i = 0; i < repeats * 2; ++i)
        numberMs.push_back(timeMs([&] { number = dm.dmGetNewBianHao(QStringLiteral("Shdzbst")); }));
    note(QStringLiteral("new number %1").arg(number));
    print("dmGetNewBianHao_ms", middleOf(numberMs), "ms");

    // --- saving a new note with 20 lines
    const QStringList sync{QStringLiteral("select * from shdzbst where lsh = ||L|S|H||")};
    TCommandInfo cmd;
    // The command passed with each save; what the save queues is drained after it.
    cmd.MessageID = Cmd::JiLuTianJia;
    cmd.Par1 = QStringLiteral("shdzbst");
    std::vector<double> saveMs;
    QString firstSaved, lastSaved;
    // 21 timed saves plus one untimed first save, 22 notes in all.
    const int saves = 21;
    for (int k = 0; k < saves + 1; ++k) {
        const QStringList sqls = newNoteStatements(k);
        QString lsh;
        const double ms = timeMs([&] {
            if (!dm.dmDjbcA(sqls, sync, Qx::SonHuoDanTianJia, cmd, QStringLiteral("Shdzbst"), reStr, lsh))
                die(QStringLiteral("dmDjbcA failed: ") + reStr);
        });
        // A message left in reStr counts as failure even when dmDjbcA returned true.
        if (!reStr.isEmpty())
            die(QStringLiteral("dmDjbcA: ") + reStr);
        // Deletes the commands each save queued until CmdCount is 0, so the queue does not grow
        // over the run.
        while (dm.commands().CmdCount() > 0)
            dm.commands().DelFirstCommand();
        if (k == 0)
            firstSaved = lsh;   // the first save warms the statement paths
        else
            saveMs.push_back(ms);
        lastSaved = lsh;
    }
    {
        QSqlQuery q(bareCon.database());
        q.setForwardOnly(true);
        // Counts lines whose key lies between the first and last saved key; 22 notes × 20 lines
        // must give 440.
        if (!q.exec(QStringLiteral("select count(*) from shdcb c join shdzb z on z.lsh = c.lsh where z.lsh between %1 and %2")
                        .arg(QuotedStr(firstSaved), QuotedStr(lastSaved)))
            || !q.next())
            die(sqlErrorText(q.lastError()));
        if (q.value(0).toInt() != (saves + 1) * SaveLines)
            die(QStringLiteral("the saved notes hold %1 lines").arg(q.value(0).toInt()));
    }
    print("dmDjbcA_20_lines_ms", middleOf(saveMs), "ms");

    // The bare connection is closed before the data service.
    bareCon.close();
    dm.CloseDm();
    return 0;
}

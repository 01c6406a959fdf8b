// killtrial: the working half of the kill campaign (scripts/kill-campaign.sh).
//
//   killtrial setup <dir>          a fresh installation folder with one account set
//                                  ("kt") holding a partner, products and 20 notes
//   killtrial work save|edit|entry|backup|template <dir> [seed]
//                                  starts like the program, prints "ready", then saves
//                                  new notes (dmDjbcA), edits existing ones (dmDjBcU:
//                                  header update, lines deleted, new lines inserted),
//                                  saves new notes through the delivery note entry
//                                  window as a user does ("entry": lines typed into its
//                                  grid, "保存" clicked, the window continuing with the
//                                  next note; offscreen) or backs the account set up to
//                                  <dir>/backups/kt.KvBak as the backup menu does, or
//                                  saves print templates as the designer and the import
//                                  do ("template": into data.mdb, then dymb.mdb), until
//                                  it is killed; with KILLTRIAL_KILL_AT=template-between
//                                  the first template save kills itself between its two
//                                  commits
//   killtrial templates <dir>      the two copies of the templates (data.mdb, dymb.mdb)
//                                  must be equal: prints the mismatches, exits 1 on any
//   killtrial start <dir>          what the program does at its next start: connect
//                                  and log in through the data service, open the
//                                  template database, then close
//   killtrial check <dir>          every note's line count through the primary key
//                                  index, by a natural scan and as the note records it
//
// Every note records its line count in its remark ("lines:N") and its amount in
// djje, so a resurrected or lost line shows as a disagreement. The check prints
// "name = value unit" lines and exits 1 when anything disagrees.
#include "AppInfo.h"
#include "AppState.h"
#include "DanJuGuanLiPeiZhi.h"
#include "DialogSeam.h"
#include "FbConnection.h"
#include "Md5Routines.h"
#include "MuBanCunChu.h"
#include "MuBanTongBu.h"
#include "MyStringGrid2.h"
#include "SonHuoDanXinXi.h"
#include "SqlQuote.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "ZtBackupFile.h"
#include "ZtDbSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <QCryptographicHash>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>

namespace {

const QString kDir = QStringLiteral("kt");
const QString kOperator = QStringLiteral("默认员工");
const QString kPartner = QStringLiteral("测试客户");
constexpr int kProducts = 40;

[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "killtrial: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::exit(2);
}

void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Boxes are printed instead of shown: the campaign reads what a user would see.
class ConsoleDialogs : public DialogSeam {
public:
    void message(const QString &caption, const QString &text, MessageIcon) override
    {
        say(QStringLiteral("# box: ") + caption + QStringLiteral(" | ") + QString(text).replace(u'\n', u' '));
    }
    Answer question(const QString &caption, const QString &text) override
    {
        message(caption, text, MessageIcon::None);
        return Answer::No;
    }
    bool inputText(const QString &prompt, QString &, QChar, int) override
    {
        message(QString(), prompt, MessageIcon::None);
        return false;
    }
    int execModal(QDialog *) override { return 0; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
};

void useInstallation(const QString &dir)
{
    FillAppInfo(AppInfo, QDir(dir).absolutePath());
    ZtInfo = ZtInfoOf(QStringLiteral("杀进程试验"), kDir);
    QDir::setCurrent(AppInfo.SetPath);
}

void login(TDm1 &dm)
{
    QString reStr;
    if (!dm.dmDenLuYanZen(kOperator, StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);
}

QString productName(int i)
{
    return QStringLiteral("商品%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The lines of a note and the header values that record them.
struct NoteBody {
    QStringList lineSqls;   // with ||L|S|H|| for the key when new
    int count = 0;
    qint64 amountCents = 0;
};

NoteBody makeLines(QRandomGenerator &rng, const QString &keySql)
{
    NoteBody body;
    body.count = 20 + int(rng.bounded(41));   // 20 .. 60 lines
    for (int xh = 1; xh <= body.count; ++xh) {
        const int p = int(rng.bounded(kProducts));
        const int qty = 1 + int(rng.bounded(20));
        const int priceCents = 100 + int(rng.bounded(10000));
        body.amountCents += qint64(qty) * priceCents;
        body.lineSqls << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values (%1, %2, %3, '', '个', %4, %5, %6, %7)")
                             .arg(keySql)
                             .arg(xh)
                             .arg(QuotedStr(productName(p)))
                             .arg(priceCents / 100.0, 0, 'f', 2)
                             .arg(qty)
                             .arg(qint64(qty) * priceCents / 100.0, 0, 'f', 2)
                             .arg(QuotedStr(QStringLiteral("行备注 %1").arg(rng.generate())));
    }
    return body;
}

QString recordedCount(int n)
{
    return QStringLiteral("lines:%1").arg(n);
}

bool saveNote(TDm1 &dm, QRandomGenerator &rng)
{
    NoteBody body = makeLines(rng, QStringLiteral("||L|S|H||"));
    QStringList sqls;
    sqls << QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, bz) values (||L|S|H||, ||D|J|B|H||, %1, %2, current_date, %3, %4)")
                .arg(QuotedStr(kPartner), QuotedStr(kOperator))
                .arg(body.amountCents / 100.0, 0, 'f', 2)
                .arg(QuotedStr(recordedCount(body.count)));
    sqls << body.lineSqls;
    QString reStr, lsh;
    TCommandInfo cmd;
    cmd.MessageID = Cmd::JiLuTianJia;
    cmd.Par1 = QStringLiteral("Shdzbst");
    const bool ok = dm.dmDjbcA(sqls, {QStringLiteral("select * from shdzbst where lsh = ||L|S|H||")}, Qx::WuXu, cmd,
                               QStringLiteral("SHDZBST"), reStr, lsh);
    dm.commands().DelFirstCommand();
    if (!ok)
        say(QStringLiteral("# save failed: ") + reStr);
    return ok;
}

QStringList noteKeys(TDm1 &dm)
{
    QList<MemTable> tables;
    if (!dm.dmGetTables({QStringLiteral("select lsh from shdzb")}, tables, Qx::WuXu))
        die(QStringLiteral("cannot list notes"));
    QStringList keys;
    for (int r = 0; r < tables.first().rowCount(); ++r)
        keys << tables.first().value(r, 0).toString();
    return keys;
}

bool editNote(TDm1 &dm, QRandomGenerator &rng, const QStringList &keys)
{
    const QString lsh = keys.at(int(rng.bounded(keys.size())));
    NoteBody body = makeLines(rng, QuotedStr(lsh));
    QStringList sqls;
    sqls << QStringLiteral("update shdzb set djje = %1, bz = %2 where lsh = %3")
                .arg(body.amountCents / 100.0, 0, 'f', 2)
                .arg(QuotedStr(recordedCount(body.count)), QuotedStr(lsh));
    sqls << QStringLiteral("delete from shdcb where lsh = ") + QuotedStr(lsh);
    sqls << body.lineSqls;
    QString reStr;
    TCommandInfo cmd;
    cmd.MessageID = Cmd::JiLuXiuGai;
    cmd.Par1 = QStringLiteral("Shdzbst");
    const bool ok = dm.dmDjBcU(sqls, {QStringLiteral("select * from shdzbst where lsh = ") + QuotedStr(lsh)}, Qx::WuXu, cmd,
                               QStringLiteral("Shdzb"), lsh, reStr);
    dm.commands().DelFirstCommand();
    if (!ok)
        say(QStringLiteral("# edit failed: ") + reStr);
    return ok;
}

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + u'/' + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else if (!QFile::copy(src, dst))
            return false;
        else
            QFile::setPermissions(dst, QFile::permissions(dst) | QFile::WriteOwner);
    }
    return true;
}

int setup(const QString &dir)
{
    const QString stage = QStringLiteral(SHDGL_STAGE_DIR);
    for (const char *sub : {"data", "set", "defzt"}) {
        if (!copyTree(stage + u'/' + QLatin1String(sub), dir + u'/' + QLatin1String(sub)))
            die(QStringLiteral("cannot copy the staged installation from ") + stage);
    }
    useInstallation(dir);
    if (!CopyZtFolder(AppInfo.AppPath + QStringLiteral("defzt"), ZtInfo.Path) || !InitZangTaoDb(ZtInfo.Path + QStringLiteral("data.mdb")))
        die(QStringLiteral("cannot create the account set"));
    TDm1 dm;
    login(dm);
    QStringList sqls;
    sqls << QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)");
    sqls << QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', %1, 'c')").arg(QuotedStr(kPartner));
    for (int i = 0; i < kProducts; ++i)
        sqls << QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj) values ('p%1', %2, '', '个', 1)")
                    .arg(i)
                    .arg(QuotedStr(productName(i)));
    QString reStr;
    if (!dm.dmExcSql(sqls, {}, reStr, TCommandInfo(), Qx::WuXu))
        die(QStringLiteral("cannot fill basic data: ") + reStr);
    dm.commands().DelFirstCommand();
    QRandomGenerator rng(1);
    for (int i = 0; i < 20; ++i) {
        if (!saveNote(dm, rng))
            die(QStringLiteral("cannot save the first notes"));
    }
    say(QStringLiteral("# set up ") + ZtInfo.Path + QStringLiteral("data.mdb"));
    return 0;
}

// Backs up again and again to one file name, each backup replacing the last.
[[noreturn]] void backUp(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/backups"));
    const QString file = QDir(dir).absoluteFilePath(QStringLiteral("backups/kt.KvBak"));
    say(QStringLiteral("ready"));
    for (qint64 n = 1;; ++n) {
        QString error;
        if (!ZtBackupToFile(ZtInfo.Path + QStringLiteral("data.mdb"), file, {}, &error))
            die(QStringLiteral("backup failed: ") + error);
        say(QStringLiteral("# %1 backups").arg(n));
    }
}

// Saves templates again and again as the designer (a changed "默认模板") and the import
// (a new name) do, each into both copies.
[[noreturn]] void saveTemplates(TDm1 &dm, quint32 seed)
{
    Dm1 = &dm;
    if (!dm.ConToDyMbDb())
        die(QStringLiteral("cannot open dymb.mdb"));
    if (qgetenv("KILLTRIAL_KILL_AT") == "template-between")
        MuBanTongBu::SetJieFengHook([] { std::raise(SIGKILL); });
    const QString mblx = SonHuoDanGuanLiPeiZhi().muBanName();
    const QString tempFile = MuBanTempFile();
    if (!GetDyMb(dm.SqlConXiangGuanSeZhi(), mblx, QStringLiteral("默认模板"), tempFile))
        die(QStringLiteral("no default template"));
    QFile f(tempFile);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read ") + tempFile);
    const QByteArray base = f.readAll();
    say(QStringLiteral("ready"));
    for (qint64 n = 1;; ++n) {
        const bool import = (n + seed) % 3 == 0;
        const QByteArray mb = base + QStringLiteral("\n<!-- %1 %2 -->\n").arg(seed).arg(n).toUtf8();
        const QString name = import ? QStringLiteral("导入%1-%2").arg(seed).arg(n) : QStringLiteral("默认模板");
        QString error;
        if (BaoCunMuBan(import, mblx, name, mb, &error) != MuBanBaoCunJieGuo::ChengGong)
            die(QStringLiteral("template save failed: ") + error);
        if (n % 10 == 0)
            say(QStringLiteral("# %1 writes").arg(n));
    }
}

int work(const QString &kind, const QString &dir, quint32 seed)
{
    useInstallation(dir);
    TDm1 dm;
    login(dm);
    if (kind == QLatin1String("backup"))
        backUp(dir);
    if (kind == QLatin1String("template"))
        saveTemplates(dm, seed);
    QRandomGenerator rng(seed);
    QStringList keys = noteKeys(dm);
    if (keys.isEmpty())
        die(QStringLiteral("no notes to edit"));
    say(QStringLiteral("ready"));
    for (qint64 n = 1;; ++n) {
        if (kind == QLatin1String("save"))
            saveNote(dm, rng);
        else
            editNote(dm, rng, keys);
        if (n % 10 == 0)
            say(QStringLiteral("# %1 writes").arg(n));
    }
}

// The entry window saving note after note: each with 20 .. 60 lines typed into its
// grid and the count in its remark, "保存" clicked, the window emptied for the next.
[[noreturn]] void workEntry(const QString &dir, quint32 seed)
{
    useInstallation(dir);
    TDm1 dm;
    Dm1 = &dm;
    login(dm);
    QRandomGenerator rng(seed);
    TFrmSonHuoDanXinXi w;
    w.DanJuXianShiFangShi = TFrmDanJuXinXiBase::TianJia;
    w.ChuShiZhi();
    w.show();
    while (!w.loaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    w.chkAfterSaveAdd->setChecked(true);
    const int cName = w.colOf(QStringLiteral("商品名称"));
    const int cPrice = w.colOf(QStringLiteral("单价"));
    const int cQty = w.colOf(QStringLiteral("数量"));
    say(QStringLiteral("ready"));
    for (qint64 n = 1;; ++n) {
        const int lines = 20 + int(rng.bounded(41));
        w.StrGrd1->setRowCount_(lines + 1);
        for (int r = 1; r <= lines; ++r) {
            w.StrGrd1->setCells(cName, r, productName(int(rng.bounded(kProducts))));
            w.StrGrd1->setCells(cPrice, r, QString::number(1 + rng.bounded(10000) / 100.0, 'f', 2));
            w.StrGrd1->setCells(cQty, r, QString::number(1 + rng.bounded(20)));
        }
        w.EdtWangLaiDanWei->setText(kPartner);
        w.EdtBeiZu->setText(recordedCount(lines));
        w.btn1Click();
        while (dm.commands().CmdCount() > 0)
            dm.commands().DelFirstCommand();
        QCoreApplication::processEvents();
        if (n % 10 == 0)
            say(QStringLiteral("# %1 writes").arg(n));
    }
}

int start(const QString &dir)
{
    useInstallation(dir);
    // the lines the program's progress window would show
    SetZtProgressFactory([](const QString &title) -> FbServiceLineFn {
        say(QStringLiteral("# progress: ") + title);
        return [](const QString &line) { say(QStringLiteral("# progress: ") + line); };
    });
    const bool unfinished = QFile::exists(MuBanTongBu::YiXiangWenJian(ZtInfo.Path));
    TDm1 dm;
    login(dm);
    // as the program does right after login: finishes a template save a kill cut off
    if (!dm.ConToDyMbDb())
        die(QStringLiteral("cannot open dymb.mdb"));
    if (unfinished)
        say(QStringLiteral("# template save finished at start"));
    dm.CloseDm();
    return 0;
}

// (type, name) → MD5 of the template bytes, as one copy holds them.
std::map<std::pair<QString, QString>, QByteArray> templatesOf(const QString &file)
{
    FbConnection con;
    if (!con.open(file))
        die(QStringLiteral("cannot open ") + file + QStringLiteral(": ") + con.errorText());
    QSqlQuery q(con.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select mblx, mbm, mb from dymb")))
        die(sqlErrorText(q.lastError()));
    std::map<std::pair<QString, QString>, QByteArray> out;
    while (q.next())
        out[{q.value(0).toString(), q.value(1).toString()}] =
            QCryptographicHash::hash(q.value(2).toByteArray(), QCryptographicHash::Md5).toHex();
    return out;
}

int templates(const QString &dir)
{
    useInstallation(dir);
    const auto master = templatesOf(ZtInfo.Path + QStringLiteral("data.mdb"));
    const auto local = templatesOf(ZtInfo.Path + QStringLiteral("dymb.mdb"));
    int mismatched = 0;
    for (const auto &[key, md5] : master) {
        const auto it = local.find(key);
        if (it == local.end() || it->second != md5) {
            ++mismatched;
            say(QStringLiteral("# template %1/%2: %3 in dymb.mdb")
                    .arg(key.first, key.second,
                         it == local.end() ? QStringLiteral("missing") : QStringLiteral("different")));
        }
    }
    for (const auto &[key, md5] : local) {
        if (!master.count(key)) {
            ++mismatched;
            say(QStringLiteral("# template %1/%2: missing in data.mdb").arg(key.first, key.second));
        }
    }
    say(QStringLiteral("check_templates = %1 count").arg(master.size()));
    say(QStringLiteral("check_template_mismatches = %1 count").arg(mismatched));
    return mismatched == 0 ? 0 : 1;
}

int check(const QString &dir)
{
    useInstallation(dir);
    FbConnection con;
    if (!con.open(ZtInfo.Path + QStringLiteral("data.mdb"))) {
        say(QStringLiteral("# cannot open: ") + con.errorText());
        say(QStringLiteral("check_open_failed = 1 count"));
        return 1;
    }
    QSqlDatabase db = con.database();
    db.transaction();
    QSqlQuery q(db);
    q.setForwardOnly(true);

    struct Note { int recorded = -1; int byIndex = 0; int natural = 0; };
    QHash<QString, Note> notes;
    if (!q.exec(QStringLiteral("select lsh, bz from shdzb plan (shdzb natural)")))
        die(sqlErrorText(q.lastError()));
    while (q.next()) {
        const QString bz = q.value(1).toString();
        notes[q.value(0).toString()].recorded = bz.startsWith(QLatin1String("lines:")) ? bz.mid(6).toInt() : -1;
    }
    int duplicates = 0;
    int orphans = 0;
    QSet<QString> seenKeys;
    if (!q.exec(QStringLiteral("select lsh, xh from shdcb plan (shdcb natural)")))
        die(sqlErrorText(q.lastError()));
    while (q.next()) {
        const QString lsh = q.value(0).toString();
        const QString key = lsh + u'#' + q.value(1).toString();
        if (seenKeys.contains(key))
            ++duplicates;
        seenKeys.insert(key);
        auto it = notes.find(lsh);
        if (it == notes.end())
            ++orphans;
        else
            ++it->natural;
    }
    QSqlQuery byIndex(db);
    byIndex.setForwardOnly(true);
    if (!byIndex.prepare(QStringLiteral("select count(*) from shdcb where lsh = ? plan (shdcb index (pk_shdcb))")))
        die(sqlErrorText(byIndex.lastError()));
    int mismatched = 0;
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        byIndex.bindValue(0, it.key());
        if (!byIndex.exec() || !byIndex.next())
            die(sqlErrorText(byIndex.lastError()));
        it->byIndex = byIndex.value(0).toInt();
        if (it->byIndex != it->natural || it->natural != it->recorded) {
            ++mismatched;
            say(QStringLiteral("# note %1: index %2, natural %3, recorded %4")
                    .arg(it.key())
                    .arg(it->byIndex)
                    .arg(it->natural)
                    .arg(it->recorded));
        }
    }
    db.commit();
    say(QStringLiteral("check_notes = %1 count").arg(notes.size()));
    say(QStringLiteral("check_mismatched_notes = %1 count").arg(mismatched));
    say(QStringLiteral("check_duplicate_keys = %1 count").arg(duplicates));
    say(QStringLiteral("check_orphan_lines = %1 count").arg(orphans));
    return mismatched + duplicates + orphans == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The entry window needs the widget application (offscreen when unset); the
    // other modes run without one.
    const bool entry = argc > 2 && qstrcmp(argv[2], "entry") == 0;
    if (entry && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(entry ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    const QStringList args = app->arguments();
    ConsoleDialogs console;
    setDialogSeam(&console);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        die(QStringLiteral("set FIREBIRD_LOCK to the lock folder the campaign shares with gfix"));
    const QString mode = args.value(1);
    if (mode == QLatin1String("setup") && args.size() == 3)
        return setup(args.at(2));
    if (mode == QLatin1String("work") && args.size() >= 4
        && (args.at(2) == QLatin1String("save") || args.at(2) == QLatin1String("edit")
            || args.at(2) == QLatin1String("backup") || args.at(2) == QLatin1String("template")))
        return work(args.at(2), args.at(3), args.size() > 4 ? args.at(4).toUInt() : 1);
    if (mode == QLatin1String("work") && args.size() >= 4 && entry)
        workEntry(args.at(3), args.size() > 4 ? args.at(4).toUInt() : 1);
    if (mode == QLatin1String("start") && args.size() == 3)
        return start(args.at(2));
    if (mode == QLatin1String("check") && args.size() == 3)
        return check(args.at(2));
    if (mode == QLatin1String("templates") && args.size() == 3)
        return templates(args.at(2));
    std::fprintf(stderr,
                 "usage: killtrial setup|start|check|templates <dir> | "
                 "killtrial work save|edit|entry|backup|template <dir> [seed]\n");
    return 2;
}

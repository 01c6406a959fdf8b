// Export of a whole five-year line statement (1 000 000 lines of the books of
// statistics_bench, BenchBooks.h) to .xlsx as a user does it: the statement window
// over the whole range shows its totals and first batch, "保存Excel" asks for the
// file (answered here), and the statement is read in parts of notes (DuiZangFenDuan.h)
// behind the progress window and streamed into the file. Three runs: the median and
// the spread of the export, the rows and size of the file, the progress window's
// updates, and how far the process's peak memory grew over the export (the rows
// are never held whole). Then the same read with the rows thrown away, to tell the
// read from the writing. Run with QT_QPA_PLATFORM=offscreen. Prints
// "name = value unit" lines.
#include "AppInfo.h"
#include "AppState.h"
#include "BenchBooks.h"
#include "BenchSupport.h"
#include "DanJuTonJiBase.h"
#include "DialogSeam.h"
#include "DuiZangFenDuan.h"
#include "Md5Routines.h"
#include "SuJuMuKuai.h"
#include "TonJiPeiZhi.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Lines = 1000000;

// Answers the save dialog with the bench's file and every question with yes.
class ExportDialogs : public DialogSeam {
public:
    void message(const QString &, const QString &text, MessageIcon) override { shown << text; }
    Answer question(const QString &, const QString &) override { return Answer::Yes; }
    bool inputText(const QString &, QString &, QChar, int) override { return false; }
    int execModal(QDialog *) override { return 0; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return file; }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
    QString file;
    QStringList shown;
};

// The process's peak resident memory so far (VmHWM), in MB.
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

QAction *action(TFrmDanJuTonJiBase &w, const QString &text)
{
    for (QAction *a : w.Tb->actions())
        if (a->text() == text)
            return a;
    die(QStringLiteral("no action ") + text);
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    useInstallationIn(work);
    const QString books = cachedBooks(work.path() + QStringLiteral("/fblock"));
    benchAccountSet(books);
    XtszInfo = DefaultXtszInfo();

    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);
    ExportDialogs seam;
    seam.file = work.path() + QStringLiteral("/statement.xlsx");
    setDialogSeam(&seam);

    TFrmDanJuTonJiBase w(DuiZangPeiZhi("TFrmSonHuoMinXiTonJi"));
    w.ChuShiZhi();
    w.show();
    w.Panel->dtpQ->setDate(QDate(2019, 1, 1));
    w.Panel->dtpZ->setDate(QDate(2023, 12, 31));
    const double shown = timed([&] { w.ShenChengBaoBiao(); });
    if (!w.HaiYouPiCi())
        die(QStringLiteral("the statement is not read in batches: ") + seam.shown.join(u'|'));
    print("statement_totals_and_first_batch_ms", shown, "ms");

    // CPU time of the process (the embedded engine's threads included): the machine
    // may be shared, the wall clock then says more about the neighbours
    auto cpuMs = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };

    // the read alone, first: the same parts of the statement, the rows thrown away
    qint64 rows = 0;
    double before = peakMb(), cpu = cpuMs();
    TTonJiTiaoJian c;
    c.qiRi = QDate(2019, 1, 1);
    c.zhiRi = QDate(2023, 12, 31);
    SheZhiYinCang(c, unsigned(w.Pz.hiddenPanel));
    const auto readPart = [&](const QString &sql, MemTable &part) {
        QList<MemTable> t;
        if (!dm.dmGetTables({sql}, t, Qx::WuXu) || t.isEmpty())
            return false;
        part = t.first();
        return true;
    };
    const double read = timed([&] {
        TonJi::DuiZangQuanBu(w.Pz, w.DaoChuLie(), DuiZangPiCiOf(w.Lbzd()), c, w.DaoChuPiDanJuShu, readPart,
                             [&](const MemTable &part) {
                                 rows += part.rowCount();
                                 return true;
                             });
    });
    if (rows < Lines * 9 / 10 || rows != w.ZongHangShu())
        die(QStringLiteral("the statement holds %1 rows").arg(rows));
    print("statement_rows", double(rows), "rows");
    print("statement_read_in_batches_ms", read, "ms");
    print("statement_read_in_batches_cpu_ms", cpuMs() - cpu, "ms");
    print("statement_read_peak_memory_growth_mb", peakMb() - before, "MB");

    // the progress window's updates: counted by a zero timer that runs whenever the
    // export lets the window repaint
    int updates = 0, lastValue = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *p = w.findChild<QProgressDialog *>(); p && p->value() != lastValue) {
            lastValue = p->value();
            ++updates;
        }
    });
    const int runs = argc > 1 ? std::max(0, atoi(argv[1])) : 3;
    std::vector<double> walls, cpus;
    before = peakMb();
    for (int i = 0; i < runs; ++i) {
        QFile::remove(seam.file);
        cpu = cpuMs();
        watch.start();
        walls.push_back(timed([&] { action(w, QStringLiteral("保存Excel"))->trigger(); }));
        watch.stop();
        cpus.push_back(cpuMs() - cpu);
        if (!seam.shown.isEmpty() || !QFile::exists(seam.file))
            die(QStringLiteral("the export failed: ") + seam.shown.join(u'|'));
    }
    if (runs == 0)
        return 0;
    std::sort(walls.begin(), walls.end());
    print("export_1m_lines_xlsx_ms", median(walls), "ms");
    print("export_1m_lines_xlsx_min_ms", walls.front(), "ms");
    print("export_1m_lines_xlsx_max_ms", walls.back(), "ms");
    print("export_1m_lines_xlsx_cpu_ms", median(cpus), "ms");
    print("export_file_mb", double(QFileInfo(seam.file).size()) / (1024 * 1024), "MB");
    print("export_progress_updates_per_run", double(updates) / runs, "updates");
    // beyond what the read alone reached: what the writing holds
    print("export_peak_memory_growth_beyond_read_mb", peakMb() - before, "MB");
    w.close();
    setDialogSeam(nullptr);
    Dm1 = nullptr;
    return 0;
}

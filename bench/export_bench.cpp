// Export of a whole five-year line statement (1 000 000 lines of the books of
// statistics_bench, BenchBooks.h) to .xlsx as a user does it: the statement window
// over the whole range shows its totals and first batch, "保存Excel" asks for the
// file (answered here), and the statement is read in parts of notes (DuiZangFenDuan.h)
// behind the progress window and streamed into the file. Three runs: the median and
// the spread of the export, the rows and size of the file, the progress window's
// updates, and how far the process's peak memory grew over the export (the rows
// are never held whole). Then the same read with the rows thrown away, to tell the
// read from the writing. Then "打印报表" straight to our PDF printer with the default
// template over one month and over three months of the statement: the time, the
// pages, and how far peak memory grew (the pages go to the file one by one, the rows
// come in parts: the growth should not follow the months); beside it the same month
// laid out whole in memory as a preview does. Run with QT_QPA_PLATFORM=offscreen.
// Prints "name = value unit" lines.
#include "AppInfo.h"
#include "AppState.h"
#include "BaoBiaoDaYinBase.h"
#include "BenchBooks.h"
#include "BenchSupport.h"
#include "DanJuMuBanXuanZe.h"
#include "DanJuTonJiBase.h"
#include "DialogSeam.h"
#include "DuiZangFenDuan.h"
#include "Md5Routines.h"
#include "PrinterChoice.h"
#include "SuJuMuKuai.h"
#include "TonJiPeiZhi.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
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
    // the template chooser: the default template, printed
    int execModal(QDialog *d) override
    {
        auto *chooser = qobject_cast<TfrmDanJuMuBanXuanZe *>(d);
        if (!chooser)
            return 0;
        chooser->show();
        QElapsedTimer t;
        t.start();
        while (!chooser->listLoaded() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const auto hit = chooser->templateList()->findItems(QStringLiteral("默认模板"), Qt::MatchExactly);
        if (!hit.isEmpty())
            chooser->templateList()->setCurrentItem(hit.first());
        chooser->onPrint();
        return chooser->result();
    }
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

// "打印报表" straight to the PDF printer over [from, to]: the time, the pages, the peak
// memory growth.
void printStraight(TFrmDanJuTonJiBase &w, ExportDialogs &seam, const QString &dir, const QDate &from, const QDate &to,
                   const char *name)
{
    w.Panel->dtpQ->setDate(from);
    w.Panel->dtpZ->setDate(to);
    if (!w.ShenChengBaoBiao() || !w.HaiYouPiCi())
        die(QStringLiteral("the statement is not read in batches"));
    seam.file = dir + QStringLiteral("/%1.pdf").arg(QLatin1String(name));
    const double before = peakMb();
    print((std::string(name) + "_rows").c_str(), double(w.ZongHangShu()), "rows");
    print((std::string(name) + "_ms").c_str(), timed([&] { action(w, QStringLiteral("打印报表"))->trigger(); }), "ms");
    if (!seam.shown.isEmpty() || !QFile::exists(seam.file))
        die(QStringLiteral("the print failed: ") + seam.shown.join(u'|'));
    print((std::string(name) + "_peak_memory_growth_mb").c_str(), peakMb() - before, "MB");
    print((std::string(name) + "_pdf_mb").c_str(), double(QFileInfo(seam.file).size()) / (1024 * 1024), "MB");
}

void printBench(TFrmDanJuTonJiBase &w, ExportDialogs &seam, const QString &dir)
{
    if (!Dm1->ConToDyMbDb())   // the templates
        die(QStringLiteral("dymb.mdb does not open"));
    SheZhiDangQianDaYinJi(PdfDaYinJiMin());
    printStraight(w, seam, dir, QDate(2021, 1, 1), QDate(2021, 1, 31), "print_straight_one_month");
    printStraight(w, seam, dir, QDate(2021, 2, 1), QDate(2021, 4, 30), "print_straight_three_months");
    // the same month as a preview lays it out: the rows whole, then every page
    w.Panel->dtpQ->setDate(QDate(2021, 1, 1));
    w.Panel->dtpZ->setDate(QDate(2021, 1, 31));
    w.ShenChengBaoBiao();
    const double before = peakMb();
    MemTable all;
    TTonJiTiaoJian c;
    c.qiRi = QDate(2021, 1, 1);
    c.zhiRi = QDate(2021, 1, 31);
    SheZhiYinCang(c, unsigned(w.Pz.hiddenPanel));
    const auto read = [](const QString &sql, MemTable &part) {
        QList<MemTable> t;
        if (!Dm1->dmGetTables({sql}, t, Qx::WuXu) || t.isEmpty())
            return false;
        part = t.first();
        return true;
    };
    TonJi::DuiZangQuanBu(w.Pz, w.Lbzd(), DuiZangPiCiOf(w.Lbzd()), c, w.DaoChuPiDanJuShu, read, [&](const MemTable &p) {
        if (all.columnCount() == 0)
            all = p;
        else
            all.appendTable(p);
        return true;
    });
    const std::unique_ptr<TFrmDaYinBase> report = DaYinChuangKouFor(QString::fromLatin1(w.Pz.mblx));
    auto *r = static_cast<TFrmBaoBiaoDaYinBase *>(report.get());
    r->MuBanFile = qEnvironmentVariable("SHDGL_SOURCE_DIR") + QStringLiteral("/schema/templates/ShMxTjMb.fr3");
    r->SetZhuBiao(all);
    if (!r->ShowReport())
        die(QStringLiteral("the template does not load"));
    print("print_in_memory_one_month_pages", double(r->prepared().pages.size()), "pages");
    print("print_in_memory_one_month_peak_memory_growth_mb", peakMb() - before, "MB");
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    useInstallationIn(work);
    const QString books = cachedBooks(work.path() + QStringLiteral("/fblock"));
    benchAccountSet(books);
    // the templates the print chooses from
    const QString dymb = ZtInfo.Path + QStringLiteral("dymb.mdb");
    if (!QFile::copy(QStringLiteral(SHDGL_STAGE_DIR "/defzt/dymb.mdb"), dymb))
        die(QStringLiteral("cannot copy the templates"));
    QFile::setPermissions(dymb, QFile::ReadOwner | QFile::WriteOwner);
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
    printBench(w, seam, work.path());
    w.close();
    setDialogSeam(nullptr);
    Dm1 = nullptr;
    return 0;
}

// From the template chooser to the shown preview, as a user prints: a 200-line
// delivery note (chooser, the note's header and line queries, the print window,
// the prepared first page on screen) and a 2 000-line delivery detail statement
// (chooser, print window over the statistics result). Goals: under 300 ms and
// under 1.5 s. Runs on a fresh account set made from the staged template folder.
// Prints "name = value unit" lines (medians of several runs).
#include "AppInfo.h"
#include "AppState.h"
#include "BaoBiaoDaYinBase.h"
#include "BenchSupport.h"
#include "DanJuGuanLiPeiZhi.h"
#include "DanJuMuBanXuanZe.h"
#include "DefaultColInfos.h"
#include "DialogSeam.h"
#include "Md5Routines.h"
#include "ReportPreview.h"
#include "SonHuoDanDaYin.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

// Answers the chooser with "预览" on the default template and shows a print window
// until its preview holds a page, then closes it. Every box is a failure.
class BenchDialogs : public DialogSeam {
public:
    qint64 previewShownAt = -1;
    QElapsedTimer *clock = nullptr;

    void message(const QString &, const QString &text, MessageIcon) override { die(QStringLiteral("box: ") + text); }
    Answer question(const QString &, const QString &text) override { die(QStringLiteral("question: ") + text); }
    bool inputText(const QString &, QString &, QChar, int) override { return false; }
    int execModal(QDialog *dialog) override
    {
        dialog->show();
        if (auto *chooser = qobject_cast<TfrmDanJuMuBanXuanZe *>(dialog)) {
            if (!QTest::qWaitFor([&] { return chooser->listLoaded(); }, 10000))
                die(QStringLiteral("the chooser did not load"));
            chooser->onPreview();
        } else if (auto *window = qobject_cast<TFrmDaYinBase *>(dialog)) {
            QCoreApplication::processEvents();
            if (window->preview()->pageCount() == 0)
                die(QStringLiteral("no page in the preview"));
            previewShownAt = clock->elapsed();
            dialog->reject();
        }
        return dialog->result();
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void exec(const QString &sql)
{
    QString reStr;
    if (!Dm1->dmExcSql({sql}, {}, reStr, TCommandInfo(), Qx::WuXu))
        die(reStr + QStringLiteral(" ML:") + sql);
}

QString saveNote(int lines)
{
    exec(QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"));
    exec(QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '华东五金有限公司', 'c')"));
    exec(QStringLiteral("insert into spfl (lbbh, lbmc, cc) values ('p', '五金', 1)"));
    QStringList sqls{QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq) values (||L|S|H||, ||D|J|B|H||, "
                                    "'华东五金有限公司', '默认员工', '2024-3-5')")};
    for (int i = 1; i <= lines; ++i) {
        exec(QStringLiteral("insert into spzl (id, spmc, lbbh) values ('s%1', '不锈钢螺丝 M%1', 'p')").arg(i));
        sqls << QStringLiteral("insert into shdcb (lsh, xh, spmc, dw, dj, sl, je) values (||L|S|H||, %1, "
                               "'不锈钢螺丝 M%1', '只', 1.25, %1, %2)")
                    .arg(i)
                    .arg(1.25 * i, 0, 'f', 2);
    }
    QString reStr, lsh;
    TCommandInfo cmd;
    if (!Dm1->dmDjbcA(sqls, {}, Qx::SonHuoDanTianJia, cmd, QStringLiteral("Shdzbst"), reStr, lsh)
        || !Dm1->dmDjsh(Qx::SonHuoDanSenHe, reStr, {}, true, cmd, QStringLiteral("Shdzb"), lsh))
        die(reStr);
    return lsh;
}

double notePreview(BenchDialogs &seam, const QString &lsh)
{
    QElapsedTimer clock;
    seam.clock = &clock;
    clock.start();
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    TCols_kv zb, cb;
    SonHuoDanZbzdSet(zb);
    SonHuoDanCbzdSet(cb);
    QList<MemTable> tables;
    if (!Dm1->dmGetTables({zb.GetSql() + QStringLiteral(" from shdzbst where lsh = ") + QuotedStr(lsh),
                           cb.GetSql() + QStringLiteral(" from shdcb where lsh = ") + QuotedStr(lsh)
                               + QStringLiteral(" order by xh")},
                          tables, Qx::SonHuoDanDaYin))
        die(QStringLiteral("note query failed"));
    TFrmSonHuoDanDaYin w;
    w.MuBanLeiXin = SonHuoDanGuanLiPeiZhi().muBanName();
    w.MuBanMin = choice.name;
    w.MuBanFile = choice.file;
    w.SetZhuBiao(tables[0]);
    w.SetConBiao(tables[1]);
    w.YuLan();
    return double(seam.previewShownAt);
}

MemTable statement(const TCols_kv &cols, int rows)
{
    MemTable t;
    for (const TColInfo_kv &c : cols.ColInfos)
        t.addColumn(c.DbZdm,
                    c.Sjlx == sjlxXs                           ? FieldType::Fixed
                        : c.Sjlx == sjlxRq                     ? FieldType::Date
                        : c.Sjlx == sjlxZs || c.Sjlx == sjlxLj ? FieldType::Integer
                                                               : FieldType::String,
                    c.Sjlx == sjlxXs ? 18 : 100, c.Sjlx == sjlxXs ? 4 : 0);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (const TColInfo_kv &c : cols.ColInfos)
            row << (c.Sjlx == sjlxXs       ? QVariant::fromValue(Currency::fromRaw(12500 * (r % 50 + 1)))
                        : c.Sjlx == sjlxRq ? QVariant(QDate(2024, 1, 1).addDays(r % 365))
                        : c.Sjlx == sjlxZs || c.Sjlx == sjlxLj ? QVariant(r % 20 + 1)
                                                               : QVariant(c.CxXsm + QString::number(r)));
        t.appendRow(row);
    }
    return t;
}

double statementPreview(BenchDialogs &seam, const MemTable &result)
{
    QElapsedTimer clock;
    seam.clock = &clock;
    clock.start();
    const MuBanXuanZe choice = XuanZeMuBan(QStringLiteral("ShMxTjMb"));
    std::unique_ptr<TFrmDaYinBase> w = DaYinChuangKouFor(QStringLiteral("ShMxTjMb"));
    auto *rpt = static_cast<TFrmBaoBiaoDaYinBase *>(w.get());
    rpt->MuBanLeiXin = QStringLiteral("ShMxTjMb");
    rpt->MuBanMin = choice.name;
    rpt->MuBanFile = choice.file;
    rpt->SetZhuBiao(result);
    MemTable tj = TiaoJianBiao(rpt->peiZhi());
    rpt->SetTiaoJian(tj);
    rpt->SetOtherCds();
    rpt->YuLan();
    return double(seam.previewShownAt);
}

}   // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("cannot make a temporary folder"));
    const QString lockDir = work.path() + QStringLiteral("/fblock");
    QDir().mkpath(lockDir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    FillAppInfo(AppInfo, work.path() + u'/');
    QDir().mkpath(AppInfo.SetPath);
    ZtInfo = ZtInfoOf(QStringLiteral("bench"), QStringLiteral("bench"));
    QDir().mkpath(ZtInfo.Path);
    for (const char *db : {"data.mdb", "dymb.mdb"}) {
        const QString to = ZtInfo.Path + QString::fromLatin1(db);
        if (!QFile::copy(QStringLiteral(SHDGL_STAGE_DIR "/defzt/") + QString::fromLatin1(db), to))
            die(QStringLiteral("cannot copy the template folder"));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    BenchDialogs seam;
    setDialogSeam(&seam);
    XtszInfo = DefaultXtszInfo();
    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr) || !dm.ConToDyMbDb())
        die(QStringLiteral("login failed: ") + reStr);

    const QString lsh = saveNote(200);
    TCols_kv mx;
    SonHuoMinXiZbzdSet(mx);
    const MemTable result = statement(mx, 2000);
    const int runs = 7;
    QList<double> note, stmt;
    for (int i = 0; i < runs; ++i) {
        note << notePreview(seam, lsh);
        stmt << statementPreview(seam, result);
    }
    print("chooser_to_preview_note_200_lines", median(note), "ms");
    print("chooser_to_preview_statement_2000_lines", median(stmt), "ms");
    setDialogSeam(nullptr);
    Dm1 = nullptr;
    return 0;
}

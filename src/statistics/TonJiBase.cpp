#include "TonJiBase.h"

#include "AppState.h"
#include "BaoBiaoDaYinBase.h"
#include "DanJuMuBanXuanZe.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "SuJuMuKuai.h"
#include "TonJiDaoChu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <future>
#include <memory>

namespace {
const QString kNoRecords = QStringLiteral("当前没有可供操作的记录！");
}

TFrmTonJiBase::TFrmTonJiBase(const QString &caption, QWidget *parent) : TFrmLieBiaoBase(parent)
{
    setWindowTitle(caption);
    setMinimumSize(800, 600);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Tb = new QToolBar(this);
    Tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(Tb);

    m_split = new QSplitter(Qt::Horizontal, this);
    PgcTiaoJian = new QTabWidget(m_split);
    Panel = new TFraTonJiTiaoJian(PgcTiaoJian);
    PgcTiaoJian->addTab(Panel, QStringLiteral("查询条件"));
    PgcTiaoJian->setMinimumWidth(200);

    m_right = new QWidget(m_split);
    auto *row = new QHBoxLayout(m_right);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BtnYinCang = new QToolButton(m_right);
    BtnYinCang->setText(QStringLiteral("<"));
    BtnYinCang->setAccessibleName(QStringLiteral("隐藏查询条件"));
    BtnYinCang->setFixedWidth(12);
    row->addWidget(BtnYinCang, 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    LblTitle = new QLabel(caption, m_right);
    QFont bold = LblTitle->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    LblTitle->setFont(bold);
    LblTitle->setAlignment(Qt::AlignCenter);
    col->addWidget(LblTitle);
    row->addLayout(col, 1);
    m_split->setStretchFactor(1, 1);
    lay->addWidget(m_split, 1);

    DbGrd1 = new TKvDbGrid(this);
    DbGrd1->setAccessibleName(QStringLiteral("统计结果"));
    DbGrd1->setFooterVisible(true);

    connect(BtnYinCang, &QToolButton::clicked, this, &TFrmTonJiBase::QieHuanTiaoJian);
    connect(Panel, &TFraTonJiTiaoJian::shenCheng, this, [this] { ShenChengBaoBiao(); });
    resize(1000, 640);
}

void TFrmTonJiBase::SetResultArea(QWidget *result)
{
    static_cast<QVBoxLayout *>(m_right->layout()->itemAt(1)->layout())->addWidget(result, 1);
}

void TFrmTonJiBase::FormShow()
{
    TFrmLieBiaoBase::FormShow();
    Panel->SheZhiKeYon();
    PgcTiaoJian->setFocus();
}

void TFrmTonJiBase::QieHuanTiaoJian()
{
    const bool show = !PgcTiaoJian->isVisible();
    PgcTiaoJian->setVisible(show);
    BtnYinCang->setText(show ? QStringLiteral("<") : QStringLiteral(">"));
}

void TFrmTonJiBase::ChuShiTiaoJianJiLu()
{
    if (DanJuDaYin)
        CdsTonJiTiaoJian = TiaoJianBiao(*DanJuDaYin);
}

bool TFrmTonJiBase::ShenChengBaoBiao()
{
    if (!CurrentUser.GetQuanXian(TonJiQx)) {
        ShowPrompt(QStringLiteral("当前用户没有“") + QuanXianMinCen(TonJiQx) + QStringLiteral("”的权限"));
        return false;
    }
    const TTonJiTiaoJian c = Panel->DuQu();
    const QString refusal = TonJi::BeforeTonJiCheck(c);
    if (!refusal.isEmpty()) {
        ShowPrompt(refusal);
        return false;
    }
    if (!SetSqlTiaoJian(c) || !OpenDb())
        return false;
    SetJieGuoCap();
    m_jieGuo = true;
    return true;
}

void TFrmTonJiBase::ExecuteCmd(const TCommandInfo &cmd)
{
    TFrmLieBiaoBase::ExecuteCmd(cmd);
    switch (cmd.MessageID) {
    case Cmd::JiLuTianJia:
    case Cmd::JiLuXiuGai:
    case Cmd::JiLuSanCu:
    case Cmd::PiLiangJieZang:
    case Cmd::ExcelDaoRu:
        break;
    default:
        return;
    }
    if (!m_jieGuo)
        return;
    // read again where the user left it: the focus stays where it was
    QPointer<QWidget> focus = QApplication::focusWidget();
    const int row = DbGrd1->currentRow();
    if (OpenDb())
        SetJieGuoCap();
    if (row >= 0 && row < DbGrd1->rowCount())
        DbGrd1->setCurrentRow(row);
    if (focus)
        focus->setFocus();
}

bool TFrmTonJiBase::RunQuery(const QString &sql)
{
    QList<MemTable> tables;
    if (!Dm1 || !Dm1->dmGetTables({sql}, tables, TonJiQx) || tables.isEmpty())
        return false;   // the data service has said why; the old result stays
    ShowTable(0, tables.first());
    if (DbGrd1->rowCount() > 0)
        DbGrd1->setCurrentRow(0);
    return true;
}

void TFrmTonJiBase::SheZhiHeJi(std::span<const char *const> sumFields)
{
    DbGrd1->clearFooters();
    QStringList sums;
    for (const char *f : sumFields) {
        DbGrd1->setFooterSum(QString::fromLatin1(f));
        sums << QString::fromLatin1(f).toLower();
    }
    for (int i = 0; i < DbGrd1->columnCount(); ++i) {
        const QString field = DbGrd1->columnField(i);
        if (DbGrd1->isColumnVisible(i) && !sums.contains(field.toLower())) {
            DbGrd1->setFooterText(field, QStringLiteral("合计"));
            break;
        }
    }
}

void TFrmTonJiBase::DaYinBaoBiao()
{
    if (DbGrd1->rowCount() == 0) {
        ShowPrompt(kNoRecords);
        return;
    }
    const MuBanXuanZe choice = XuanZeMuBan(DanJuMuBanName, this);
    if (choice.result == MbXzQx)
        return;
    std::unique_ptr<TFrmDaYinBase> w = DaYinChuangKouFor(DanJuMuBanName, this);
    auto *report = dynamic_cast<TFrmBaoBiaoDaYinBase *>(w.get());
    if (!report) {
        ShowPrompt(QStringLiteral("没有打印此报表的窗口：") + DanJuMuBanName);
        return;
    }
    report->MuBanLeiXin = DanJuMuBanName;
    report->MuBanMin = choice.name;
    report->MuBanFile = choice.file;
    report->SetTiaoJian(CdsTonJiTiaoJian);
    if (const FenDuanDataSet::DuQu parts = QuanBuFenDuan(); parts && choice.result != MbXzYl) {
        daYinFenDuan(*report, parts);
        return;
    }
    MemTable all;
    if (!QuanBuJieGuo(all))
        return;
    report->SetZhuBiao(all);
    report->SetOtherCds();
    if (choice.result == MbXzYl)
        report->YuLan();
    else
        report->ZhiJieDaYin();
}

void TFrmTonJiBase::daYinFenDuan(TFrmBaoBiaoDaYinBase &report, const FenDuanDataSet::DuQu &parts)
{
    // the rows are read once per pass of the layout: the bar runs over both
    report::ReportEngine probe;
    const int passes = probe.loadFromFile(report.MuBanFile) ? probe.passes() : 1;
    QProgressDialog jinDu(this);
    const auto onPart = MeiBuFenJinDu(jinDu, QStringLiteral("打印"), JieGuoHangShu() * passes,
                                      [](const MemTable &) { return true; });
    bool going = true;
    FenDuanDataSet rows(report.zbDataSet().userName(), JieGuoHangShu(), [&](bool fromStart, MemTable &part) {
        going = going && parts(fromStart, part) && onPart(part);
        return going;
    });
    rows.setAliases(report.zbDataSet().aliases());
    report.engine().addDataSet(&rows);   // in the place of the result's data set, by its name
    report.SetOtherCds();
    report.ZhiJieDaYinLiuShi([&] {
        QCoreApplication::processEvents();
        return going && !jinDu.wasCanceled();
    });
    report.engine().addDataSet(&report.zbDataSet());
}

bool TFrmTonJiBase::QuanBuJieGuo(MemTable &all)
{
    all = DbGrd1->data();
    return true;
}

qint64 TFrmTonJiBase::JieGuoHangShu() const
{
    return DbGrd1->rowCount();
}

void TFrmTonJiBase::BaoCunExcel()
{
    if (DbGrd1->rowCount() == 0) {
        ShowPrompt(kNoRecords);
        return;
    }
    // a result the sheet cannot hold is refused before anything is read or written
    const QString tooMany = TonJi::ExcelChaoXian(JieGuoHangShu());
    if (!tooMany.isEmpty()) {
        ShowPrompt(tooMany);
        return;
    }
    const QString file = TKvDbGrid::askExcelFileName(this);
    if (!file.isEmpty())
        XieExcel(file);
}

bool TFrmTonJiBase::XieExcel(const QString &file)
{
    QString error;
    if (DbGrd1->exportToXlsx(file, &error))
        return true;
    ShowPrompt(error);
    return false;
}

std::function<bool(const MemTable &)> TFrmTonJiBase::MeiBuFenJinDu(QProgressDialog &jinDu, const QString &verb,
                                                                   qint64 total,
                                                                   const std::function<bool(const MemTable &)> &take)
{
    jinDu.setWindowTitle(windowTitle());
    jinDu.setWindowModality(Qt::ApplicationModal);
    auto *bar = new QProgressBar(&jinDu);
    bar->setAccessibleName(verb + QStringLiteral("进度"));
    jinDu.setBar(bar);
    jinDu.setCancelButtonText(QStringLiteral("取消"));
    jinDu.setAutoClose(false);
    jinDu.setAutoReset(false);
    jinDu.setMinimumDuration(0);
    jinDu.setRange(0, total > 0 ? 1000 : 0);   // not known: a busy bar
    jinDu.setLabelText(TonJi::JinDuWenBen(verb, 0, total, 0));
    jinDu.show();
    QCoreApplication::processEvents();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [&jinDu, verb, total, take, clock, done = qint64(0)](const MemTable &part) mutable {
        if (jinDu.wasCanceled() || !take(part))
            return false;
        done += part.rowCount();
        if (total > 0)
            jinDu.setValue(int(qMin<qint64>(1000, done * 1000 / total)));
        jinDu.setLabelText(TonJi::JinDuWenBen(verb, done, qMax(done, total), clock->elapsed() / 1000));
        QCoreApplication::processEvents();
        return !jinDu.wasCanceled();
    };
}

bool TFrmTonJiBase::DuQuQuanBu(const QString &sql, const QString &verb, qint64 total,
                               const std::function<bool(const MemTable &)> &take)
{
    if (!Dm1)
        return false;
    QProgressDialog jinDu(this);
    const TDm1::BatchRead end =
        Dm1->dmGetBatches(sql, TonJiQx, QuanBuPiHangShu, MeiBuFenJinDu(jinDu, verb, total, take));
    return end == TDm1::BatchRead::Done;
}

bool TFrmTonJiBase::DuQuQuanBuDao(const QString &sql, qint64 total, MemTable &all)
{
    all = MemTable();
    return DuQuQuanBu(sql, QStringLiteral("读取"), total, [&all](const MemTable &batch) {
        if (all.columnCount() == 0)
            all = batch;
        else
            all.appendTable(batch);
        return true;
    });
}

bool TFrmTonJiBase::XieExcelQuanBu(const QString &file, const QString &sql, qint64 total)
{
    return XieExcelLiuShi(file, [&](const std::function<bool(const MemTable &)> &take) {
        return DuQuQuanBu(sql, QStringLiteral("导出"), total, take);
    });
}

bool TFrmTonJiBase::XieExcelLiuShi(const QString &file, const QuanBuDu &read)
{
    const KvXlsxPlan plan = DbGrd1->xlsxPlan();
    report::XlsxStream sheet;
    QString error;
    if (!sheet.open(file, plan.sheet, &error)) {
        ShowPrompt(error);
        return false;
    }
    // Each part is made into cells and deflated on a thread of its own while the next
    // part is read: the read and the writing take about as long each, and one waits
    // for the other only when it runs ahead by a part (two parts in memory at most).
    std::future<bool> writing;
    QString writeError;
    bool ok = true;
    const auto waitForWrite = [&] {
        if (writing.valid() && !writing.get())
            ok = false;
        return ok;
    };
    const bool allRead = read([&](const MemTable &part) {
        if (!waitForWrite())
            return false;
        writing = std::async(std::launch::async, [&sheet, &plan, &writeError, part] {
            return TKvDbGrid::writeXlsxRows(sheet, plan, part, &writeError);
        });
        return true;
    });
    if (!waitForWrite())
        error = writeError;
    else if (allRead && sheet.finish(&error))
        return true;
    sheet.discard();   // cancelled or failed: the old file stays as it was
    if (!error.isEmpty())
        ShowPrompt(error);
    return false;
}

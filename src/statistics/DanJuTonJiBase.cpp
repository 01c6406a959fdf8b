/*
 * Shows a reconciliation statement described by one configuration row: the constructor builds the
 * grid, a batch-progress label, the toolbar and the sort button, and ChuShiZhi copies the row's
 * names and permission into the base. SetSqlTiaoJian must succeed before OpenDb, since it stores
 * the condition and WHERE text that every query here uses. OpenDb reads the result whole when the
 * column set has no batch mode; otherwise it reads the totals row, then the first batch of notes,
 * and each scroll to the grid's end reads the next batch. Print, export and whole-result requests
 * on an unfinished statement read it again in larger parts instead of the grid's batches.
 */
#include "DanJuTonJiBase.h"

#include "AppState.h"
#include "ColInfoSet.h"
#include "DuiZangFenDuan.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "PaiXuSeZhi.h"
#include "SuJuMuKuai.h"
#include "TonJiDaoChu.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QToolBar>
#include <QToolButton>

namespace {
// The function-local static stays empty until SetChaKanDanJu stores a viewer, and ChaKanDanJu
// tests it before each call.
ChaKanDanJuFn &chaKanDanJu()
{
    static ChaKanDanJuFn open;
    return open;
}
}   // namespace

void SetChaKanDanJu(ChaKanDanJuFn open)
{
    chaKanDanJu() = std::move(open);
}

TFrmDanJuTonJiBase::TFrmDanJuTonJiBase(const TDuiZangPeiZhi &row, QWidget *parent)
    : TFrmTonJiBase(QString::fromUtf8(row.caption), parent), Pz(row)
{
    // The object name is the row's class name without its first character.
    setObjectName(QString::fromLatin1(row.className).mid(1));
    auto *result = new QWidget(this);
    auto *resultLay = new QVBoxLayout(result);
    resultLay->setContentsMargins(0, 0, 0, 0);
    resultLay->addWidget(DbGrd1, 1);
    LblPiCi = new QLabel(result);
    LblPiCi->setAccessibleName(QStringLiteral("读取进度"));
    resultLay->addWidget(LblPiCi);
    SetResultArea(result);
    // Scrolling to the end reads more only while notes remain; after the last batch, or for a
    // whole read, the signal does nothing.
    connect(DbGrd1, &TKvDbGrid::reachedEnd, this, [this] {
        if (HaiYouPiCi())
            DuQuXiaYiPi();
    });
    connect(Tb->addAction(QStringLiteral("查看单据")), &QAction::triggered, this, &TFrmDanJuTonJiBase::ChaKanDanJu);
    connect(Tb->addAction(QStringLiteral("置列显示")), &QAction::triggered, this, &TFrmDanJuTonJiBase::ZhiLieXianShi);
    connect(Tb->addAction(QStringLiteral("打印报表")), &QAction::triggered, this, &TFrmDanJuTonJiBase::DaYinBaoBiao);
    connect(Tb->addAction(QStringLiteral("保存Excel")), &QAction::triggered, this, &TFrmDanJuTonJiBase::BaoCunExcel);
    auto *spacer = new QWidget(Tb);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Tb->addWidget(spacer);
    BtnPaiXu = new QToolButton(Tb);
    BtnPaiXu->setToolTip(QStringLiteral("排序方式设置"));
    Tb->addWidget(BtnPaiXu);
    connect(BtnPaiXu, &QToolButton::clicked, this, &TFrmDanJuTonJiBase::PaiXuFangShi);
    connect(DbGrd1, &TKvDbGrid::titleClicked, this, [this](const QString &field) { onTitleClicked(field); });
    connect(DbGrd1, &TKvDbGrid::rowDoubleClicked, this, &TFrmDanJuTonJiBase::ChaKanDanJu);
    Panel->YinCangMianBan(unsigned(row.hiddenPanel));
}

void TFrmDanJuTonJiBase::ChuShiZhi()
{
    sName = QString::fromLatin1(Pz.sName);
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
    StName = QString::fromLatin1(Pz.stName);
    TonJiQx = Qx::SenChenDuiZangDan;
    DanJuMuBanName = QString::fromLatin1(Pz.mblx);
    DanJuDaYin = Pz.printWindow;
    AddListGrid(DbGrd1, Pz.zbzdSet, QStringLiteral("_db1.db"));
    ChuShiTiaoJianJiLu();
}

void TFrmDanJuTonJiBase::FormShow()
{
    TFrmTonJiBase::FormShow();
    showSortMode();
}

bool TFrmDanJuTonJiBase::SetSqlTiaoJian(const TTonJiTiaoJian &c)
{
    QString error;
    // An empty WHERE means the condition was rejected: the error is shown and the previous
    // condition and WHERE text stay in force.
    const QString where = TonJi::SqlTiaoJian(c, Pz.whereStart, &error);
    if (where.isEmpty()) {
        ShowPrompt(error);
        return false;
    }
    fSqlTiaoJian = where;
    m_tiaoJian = c;
    TonJi::FillTiaoJianJiLu(CdsTonJiTiaoJian, c, true, QString());
    return true;
}

bool TFrmDanJuTonJiBase::OpenDb()
{
    // Cleared first so that a failed batched read, or a whole read, leaves no batches pending.
    m_haiYou = false;
    m_piCi = DuiZangPiCiOf(Lbzd());
    // The batch mode comes from the current column set; Wu runs one query for the whole result.
    const bool ok = m_piCi != DuiZangPiCi::Wu ? openInBatches() : RunQuery(DuiZangSql(Pz, Lbzd(), fSqlTiaoJian));
    if (ok)
        DbGrd1->SetSortArrows(Lbzd(), false);
    // Runs even on failure, so the label is hidden whenever no batches remain.
    showBatchState();
    return ok;
}

bool TFrmDanJuTonJiBase::openInBatches()
{
    QList<MemTable> tables;
    if (!Dm1 || !Dm1->dmGetTables({DuiZangHeJiSql(Pz, m_tiaoJian)}, tables, TonJiQx) || tables.isEmpty())
        return false;
    m_heJi = tables.first();
    // Column "n" of the totals row is the statement's row count, used by the progress label, the
    // progress window and JieGuoHangShu.
    m_zongHangShu = m_heJi.value(0, QStringLiteral("n")).toLongLong();
    // Empty resume keys make the next DuQuXiaYiPi count as the first batch.
    m_lastDay = QDate();
    m_lastLsh.clear();
    m_haiYou = true;
    return DuQuXiaYiPi();
}

bool TFrmDanJuTonJiBase::DuQuXiaYiPi()
{
    if (!HaiYouPiCi() || !Dm1)
        return false;
    QList<MemTable> keys;
    // The key query returns at most PiCiDanJuShu notes after the resume point, with the serial key
    // in column 0 and the note's day in column 1.
    if (!Dm1->dmGetTables({DuiZangJianSql(Pz, m_piCi, m_tiaoJian, m_lastDay, m_lastLsh, PiCiDanJuShu)}, keys, TonJiQx)
        || keys.isEmpty())
        return false;
    const MemTable &k = keys.first();
    QStringList lshs;
    for (int r = 0; r < k.rowCount(); ++r)
        lshs << k.value(r, 0).toString();
    // Tested before m_lastLsh moves on: the first batch replaces the grid's data, later ones are
    // appended.
    const bool first = m_lastLsh.isEmpty();
    if (k.rowCount() > 0) {
        m_lastLsh = lshs.last();
        m_lastDay = k.value(k.rowCount() - 1, 1).toDate();
    }
    // A full batch means more may follow: with 300 per batch, 300 keys read again and 120 keys
    // stop; an exact multiple ends with one empty read.
    m_haiYou = k.rowCount() == PiCiDanJuShu;
    const QString sql = DuiZangPiCiSql(Pz, Lbzd(), m_tiaoJian, lshs);
    QList<MemTable> rows;
    // The first batch goes through RunQuery to load the grid; later batches are read into rows and
    // appended, keeping what the grid already shows.
    const bool read = first ? RunQuery(sql) : Dm1->dmGetTables({sql}, rows, TonJiQx) && !rows.isEmpty();
    if (!read) {
        m_haiYou = false;
        return false;
    }
    if (!first)
        DbGrd1->appendData(rows.first());
    showBatchState();
    return true;
}

bool TFrmDanJuTonJiBase::duQuQuanBu(const QString &verb, const TCols_kv &cols,
                                    const std::function<bool(const MemTable &)> &take)
{
    if (!Dm1)
        return false;
    // In parts of a few thousand notes, each sorted by the engine in memory
    // (DuiZangFenDuan.h), not the window's batches of a few hundred.
    QProgressDialog jinDu(this);
    // The progress window measures its parts against the statement's total from the totals row.
    const auto onPart = MeiBuFenJinDu(jinDu, verb, m_zongHangShu, take);
    const TonJi::FenDuanJieGuo end = TonJi::DuiZangQuanBu(Pz, cols, m_piCi, m_tiaoJian, DaoChuPiDanJuShu, duQuDuan(),
                                                          onPart);
    return end == TonJi::FenDuanJieGuo::Done;
}

TonJi::DuQuFn TFrmDanJuTonJiBase::duQuDuan() const
{
    // Only the permission is captured; Dm1 is looked up on every read, so a missing module fails
    // that read.
    return [qx = TonJiQx](const QString &sql, MemTable &result) {
        QList<MemTable> tables;
        if (!Dm1 || !Dm1->dmGetTables({sql}, tables, qx) || tables.isEmpty())
            return false;
        result = tables.first();
        return true;
    };
}

FenDuanDataSet::DuQu TFrmDanJuTonJiBase::QuanBuFenDuan()
{
    // An empty reader is returned when nothing remains to be read.
    if (!HaiYouPiCi())
        return {};
    // Shared so every copy of the returned function moves through one reader; fromStart rewinds
    // it.
    auto parts = std::make_shared<TonJi::DuiZangFenDuanDu>(Pz, Lbzd(), m_piCi, m_tiaoJian, DaoChuPiDanJuShu,
                                                           duQuDuan());
    return [parts](bool fromStart, MemTable &part) {
        if (fromStart)
            parts->restart();
        return parts->next(part) == TonJi::DuiZangFenDuanDu::Step::Part;
    };
}

bool TFrmDanJuTonJiBase::QuanBuJieGuo(MemTable &all)
{
    if (!HaiYouPiCi())
        return TFrmTonJiBase::QuanBuJieGuo(all);
    all = MemTable();
    return duQuQuanBu(QStringLiteral("读取"), Lbzd(), [&all](const MemTable &batch) {
        // The first part supplies the columns, later parts are appended to it.
        if (all.columnCount() == 0)
            all = batch;
        else
            all.appendTable(batch);
        return true;
    });
}

qint64 TFrmDanJuTonJiBase::JieGuoHangShu() const
{
    // The larger of the known total and the rows read: 5000 in the statement with 600 read gives
    // 5000.
    return HaiYouPiCi() ? qMax<qint64>(m_zongHangShu, DbGrd1->rowCount()) : TFrmTonJiBase::JieGuoHangShu();
}

bool TFrmDanJuTonJiBase::XieExcel(const QString &file)
{
    if (!HaiYouPiCi())
        return TFrmTonJiBase::XieExcel(file);
    // Streams each part into the spreadsheet with only the exported columns, not the grid's
    // buffered rows.
    return XieExcelLiuShi(file, [this](const std::function<bool(const MemTable &)> &take) {
        return duQuQuanBu(QStringLiteral("导出"), DaoChuLie(), take);
    });
}

TCols_kv TFrmDanJuTonJiBase::DaoChuLie() const
{
    // the hidden category codes are a lookup each per row: half the engine's work on
    // a million lines
    const KvXlsxPlan plan = DbGrd1->xlsxPlan();
    TCols_kv shown = Lbzd();
    // Drops columns the grid's spreadsheet plan does not show, matching field names
    // case-insensitively; if none would remain, every column is exported.
    shown.ColInfos.removeIf([&plan](const TColInfo_kv &col) {
        return std::none_of(plan.columns.begin(), plan.columns.end(), [&col](const KvXlsxPlan::Column &c) {
            return c.field.compare(col.DbZdm, Qt::CaseInsensitive) == 0;
        });
    });
    return shown.ColInfos.isEmpty() ? Lbzd() : shown;
}

void TFrmDanJuTonJiBase::showBatchState()
{
    if (!m_haiYou) {
        LblPiCi->clear();
        LblPiCi->hide();
        return;
    }
    LblPiCi->setText(QStringLiteral("已读取 %1 / %2 行，滚动到底部继续读取").arg(DbGrd1->rowCount()).arg(m_zongHangShu));
    LblPiCi->show();
}

void TFrmDanJuTonJiBase::SetJieGuoCap()
{
    SheZhiHeJi(Pz.sumFields);
    // read in batches, the footer shows the statement's totals, not those of the
    // rows read so far
    if (m_piCi == DuiZangPiCi::Wu || m_heJi.rowCount() == 0)
        return;
    // Moves to the totals row before the fields are read from it.
    m_heJi.first();
    for (const char *f : Pz.sumFields) {
        const QString field = QString::fromLatin1(f);
        DbGrd1->setFooterTotal(field, m_heJi.fieldByName(field).asCurrency());
    }
}

void TFrmDanJuTonJiBase::onTitleClicked(const QString &field)
{
    // A title click on an empty grid neither sorts nor reloads.
    if (DbGrd1->rowCount() == 0)
        return;
    if (TitleClickReload(Lbzd(), field))
        OpenDb();
}

void TFrmDanJuTonJiBase::showSortMode()
{
    BtnPaiXu->setText(SortModeCaption(Lbzd()));
}

void TFrmDanJuTonJiBase::PaiXuFangShi()
{
    // Reloads only when a condition has already been set; the caption is refreshed either way.
    if (RunSortDialog(this, Lbzd()) && !fSqlTiaoJian.isEmpty())
        OpenDb();
    showSortMode();
}

void TFrmDanJuTonJiBase::ZhiLieXianShi()
{
    if (!RunColumnDialog(this, Lbzd(), DbGrd1))
        return;
    // The column dialog may change the sort columns, so the arrows and footer totals are rebuilt.
    DbGrd1->SetSortArrows(Lbzd(), false);
    SetJieGuoCap();
}

void TFrmDanJuTonJiBase::ChaKanDanJu()
{
    const int row = DbGrd1->currentRow();
    // Both an empty grid and a missing current row get the same prompt.
    if (DbGrd1->rowCount() == 0 || row < 0) {
        ShowPrompt(QStringLiteral("当前没有可供操作的记录！"));
        return;
    }
    if (!chaKanDanJu()) {
        ShowPrompt(QStringLiteral("查看单据暂不可用：送货单录入窗口尚未接入。"));
        return;
    }
    // The note is opened by the "lsh" value of the current row, with this window as owner.
    chaKanDanJu()(DbGrd1->data().value(row, QStringLiteral("lsh")).toString(), this);
}

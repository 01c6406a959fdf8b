/*
 * Runs one sales statistics view from its configuration row: it builds a chart tab and a grid tab,
 * configures the condition panel, and turns the panel's conditions into SQL. When XiaoSouFenPi
 * asks for it, results are read in batches: a totals query first, then a key-bounded page each
 * time the grid is scrolled to the end. Full printing and Excel export then re-read the whole
 * query rather than only the rows loaded. Chart colours are read from the account set's settings
 * file on first show and written back on close.
 */
#include "XiaoSouTonJiBase.h"

#include "AppState.h"
#include "IniCaoZuo.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "SuJuMuKuai.h"
#include "TonJiTuBiao.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

TFrmXiaoSouTonJiBase::TFrmXiaoSouTonJiBase(const TXiaoSouPeiZhi &row, QWidget *parent)
    : TFrmTonJiBase(QString::fromUtf8(row.caption), parent), Pz(row)
{
    // The object name is the configured class name minus its first character.
    setObjectName(QString::fromLatin1(row.className).mid(1));
    PgcJieGuo = new QTabWidget(this);
    TuBiao = new TFraTonJiTuBiao(JiaZuPeiZhi(row.family).series, PgcJieGuo);
    PgcJieGuo->addTab(TuBiao, QStringLiteral("折线图"));
    PgcJieGuo->addTab(DbGrd1, QStringLiteral("报表"));
    auto *result = new QWidget(this);
    auto *resultLay = new QVBoxLayout(result);
    resultLay->setContentsMargins(0, 0, 0, 0);
    resultLay->addWidget(PgcJieGuo, 1);
    LblPiCi = new QLabel(result);
    LblPiCi->setAccessibleName(QStringLiteral("读取进度"));
    LblPiCi->hide();
    resultLay->addWidget(LblPiCi);
    SetResultArea(result);
    // Scrolling the grid to its end loads the next batch, but only while batches remain.
    connect(DbGrd1, &TKvDbGrid::reachedEnd, this, [this] {
        if (HaiYouPiCi())
            DuQuXiaYiPi();
    });
    connect(Tb->addAction(QStringLiteral("打印报表")), &QAction::triggered, this, &TFrmXiaoSouTonJiBase::DaYinBaoBiao);
    connect(Tb->addAction(QStringLiteral("保存Excel")), &QAction::triggered, this, &TFrmXiaoSouTonJiBase::BaoCunExcel);
    // Panels are hidden before the date kind is set, so the first conditions read come from the
    // panes the view shows.
    Panel->YinCangMianBan(YinCangMianBan(row));
    Panel->SetRiQiLei(row.riQi, QString::fromUtf8(row.firstShortcut), row.snapOnChange);
}

void TFrmXiaoSouTonJiBase::ChuShiZhi()
{
    sName = QString::fromLatin1(Pz.sName);
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
    TonJiQx = Qx::XiaoSouQingKuangTonJi;
    DanJuMuBanName = QString::fromLatin1(Pz.mblx);
    DanJuDaYin = Pz.printWindow;
    // the view's own order: titles take no clicks and carry no arrows
    AddListGrid(DbGrd1, Pz.zbzdSet, QStringLiteral("_db1.db"), true);
    ChuShiTiaoJianJiLu();
}

void TFrmXiaoSouTonJiBase::FormShow()
{
    TFrmTonJiBase::FormShow();
    // Colours are read only once per window and only when the settings file is known; later shows
    // keep what the user picked.
    if (m_colorsRead || fIniFile.isEmpty())
        return;
    m_colorsRead = true;
    for (int i = 0; i < TuBiao->xiLieCount(); ++i) {
        const TTuBiaoXiLie &s = TuBiao->peiZhi(i);
        // The key is the series' colour box name under the view's section, with the series default
        // when no key is present.
        TuBiao->SheZhiYanSe(
            i, IniReadStr(QString::fromLatin1(s.colorBox), sName, fIniFile, QString::fromLatin1(s.defaultColor)));
    }
}

void TFrmXiaoSouTonJiBase::FormClose()
{
    if (!fIniFile.isEmpty())
        for (int i = 0; i < TuBiao->xiLieCount(); ++i)
            IniWriteStr(QString::fromLatin1(TuBiao->peiZhi(i).colorBox), sName, TuBiao->YanSe(i), fIniFile);
    TFrmTonJiBase::FormClose();
}

// An empty WHERE means the conditions were rejected: the message is shown and the previous
// conditions, including m_tiaoJian, stay in force.
bool TFrmXiaoSouTonJiBase::SetSqlTiaoJian(const TTonJiTiaoJian &c)
{
    QString error;
    const QString where = TonJi::SqlTiaoJian(c, TonJi::WhereKaiTou::RiQiXian, &error);
    if (where.isEmpty()) {
        ShowPrompt(error);
        return false;
    }
    fSqlTiaoJian = where;
    m_tiaoJian = c;
    fCaXunTiaoJian = TonJi::CaXunTiaoJian(c);
    TonJi::FillTiaoJianJiLu(CdsTonJiTiaoJian, c, false, fCaXunTiaoJian);
    return true;
}

bool TFrmXiaoSouTonJiBase::OpenDb()
{
    // no fold first: the read sums the change rows the upkeep has not folded yet
    m_haiYou = false;
    // m_haiYou is cleared first, so an unbatched read or a failed batched read never leaves the
    // "more rows" label showing.
    m_fenPi = XiaoSouFenPi(Pz, m_tiaoJian);
    const bool ok = m_fenPi ? openInBatches() : RunQuery(XiaoSouSql(Pz, m_tiaoJian));
    showBatchState();
    return ok;
}

// The totals are read before any rows, so the footer can show the whole view's sums; the key and
// batch count are reset so the first page starts from the beginning.
bool TFrmXiaoSouTonJiBase::openInBatches()
{
    QList<MemTable> tables;
    if (!Dm1 || !Dm1->dmGetTables({XiaoSouHeJiSql(Pz, m_tiaoJian)}, tables, TonJiQx) || tables.isEmpty())
        return false;
    m_heJi = tables.first();
    m_after = TPiCiJian();
    m_piCi = 0;
    m_haiYou = true;
    return DuQuXiaYiPi();
}

// Each batch takes two queries: one finds the key that ends the next PiCiHangShu rows after
// m_after, and the second reads the rows up to that key. The first batch goes through RunQuery
// like an unbatched read; later ones are appended to the grid and the chart is rebound. Any
// failure stops further batches.
bool TFrmXiaoSouTonJiBase::DuQuXiaYiPi()
{
    if (!HaiYouPiCi() || !Dm1)
        return false;
    QList<MemTable> end;
    if (!Dm1->dmGetTables({XiaoSouPiCiJieSql(Pz, m_tiaoJian, m_after, PiCiHangShu)}, end, TonJiQx) || end.isEmpty()) {
        m_haiYou = false;
        return false;
    }
    const TPiCiJian upTo = PiCiJianOf(end.first());
    const QString sql = XiaoSouPiCiSql(Pz, m_tiaoJian, m_after, upTo);
    const bool first = m_piCi == 0;
    QList<MemTable> rows;
    const bool read = first ? RunQuery(sql) : Dm1->dmGetTables({sql}, rows, TonJiQx) && !rows.isEmpty();
    if (!read) {
        m_haiYou = false;
        return false;
    }
    ++m_piCi;
    m_after = upTo;
    // More batches remain only while the end key returned is marked on.
    m_haiYou = upTo.on;
    if (!first) {
        DbGrd1->appendData(rows.first());
        TuBiao->BangDing(DbGrd1->data());
    }
    showBatchState();
    return true;
}

void TFrmXiaoSouTonJiBase::showBatchState()
{
    LblPiCi->setVisible(m_haiYou);
    if (m_haiYou)
        LblPiCi->setText(QStringLiteral("已读取 %1 行，滚动到底部继续读取").arg(DbGrd1->rowCount()));
}

// While batches remain, the rows loaded are not the whole result, so the full query is read
// instead.
bool TFrmXiaoSouTonJiBase::QuanBuJieGuo(MemTable &all)
{
    if (!HaiYouPiCi())
        return TFrmTonJiBase::QuanBuJieGuo(all);
    return DuQuQuanBuDao(XiaoSouSql(Pz, m_tiaoJian), 0, all);
}

bool TFrmXiaoSouTonJiBase::XieExcel(const QString &file)
{
    if (!HaiYouPiCi())
        return TFrmTonJiBase::XieExcel(file);
    return XieExcelQuanBu(file, XiaoSouSql(Pz, m_tiaoJian), 0);
}

void TFrmXiaoSouTonJiBase::SetJieGuoCap()
{
    const TXiaoSouJiaZu &f = JiaZuPeiZhi(Pz.family);
    SheZhiHeJi(f.sumFields);
    // read in batches, the footer shows the view's totals, not those of the rows read
    if (m_fenPi && m_heJi.rowCount() > 0) {
        m_heJi.first();
        for (const char *field : f.sumFields) {
            const QString name = QString::fromLatin1(field);
            DbGrd1->setFooterTotal(name, m_heJi.fieldByName(name).asCurrency());
        }
    }
    TuBiao->BangDing(DbGrd1->data());
    PgcJieGuo->setFocus();
}

TFrmXiaoSouTonJiBase *XiaoSouTonJiChuangKou(const TXiaoSouPeiZhi &row, QWidget *parent)
{
    return new TFrmXiaoSouTonJiBase(row, parent);
}

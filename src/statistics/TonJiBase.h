#pragma once
// What the reconciliation statements and the sales statistics share: the condition
// page with its panel, the narrow button that hides it, the title over the result,
// the result grid with its column set and footer, the permission and the checks of
// a generation, the condition record, printing through the template chooser and
// the spreadsheet export. The two family bases add their result area and query.
#include "DaYinPeiZhi.h"
#include "FenDuanDataSet.h"
#include "LieBiaoBase.h"
#include "QuanXian.h"
#include "TonJiTiaoJianMianBan.h"

#include <functional>

class QLabel;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TKvDbGrid;

class QProgressDialog;
class TFrmBaoBiaoDaYinBase;

class TFrmTonJiBase : public TFrmLieBiaoBase {
    Q_OBJECT
public:
    // The grid and the panel are built here; result is what sits right of the
    // condition page (the grid itself, or the chart and grid pages).
    TFrmTonJiBase(const QString &caption, QWidget *parent = nullptr);

    Qx TonJiQx = Qx::WuXu;
    QString DanJuMuBanName;    // template type
    const BaoBiaoDaYinPeiZhi *DanJuDaYin = nullptr;   // the row of the print window
    QString fSqlTiaoJian;
    MemTable CdsTonJiTiaoJian;
    int QuanBuPiHangShu = 5000;   // rows per batch of a whole read (DuQuQuanBu)

    // "生成报表": permission, checks, the clause, the query, the totals. True when
    // a new result is shown.
    bool ShenChengBaoBiao();
    void DaYinBaoBiao();
    void BaoCunExcel();
    // The narrow button: hides or shows the condition page.
    void QieHuanTiaoJian();
    // A changed note or record, here or on another workstation: a result on screen is
    // read again with its conditions, so it never shows what the books no longer say.
    void ExecuteCmd(const TCommandInfo &cmd) override;

    TFraTonJiTiaoJian *Panel = nullptr;
    QTabWidget *PgcTiaoJian = nullptr;
    QToolBar *Tb = nullptr;
    QLabel *LblTitle = nullptr;
    TKvDbGrid *DbGrd1 = nullptr;
    QToolButton *BtnYinCang = nullptr;

protected:
    // Builds fSqlTiaoJian and the condition record from the panel's conditions.
    virtual bool SetSqlTiaoJian(const TTonJiTiaoJian &c) = 0;
    virtual bool OpenDb() = 0;
    virtual void SetJieGuoCap() = 0;
    // The whole result for printing: the grid's rows, unless a result read in parts
    // reads it; false when the read failed (the data service has said why) or the
    // user cancelled it.
    virtual bool QuanBuJieGuo(MemTable &all);
    // A result read in parts, printed straight to the printer from its parts (never
    // whole in memory): the reader of its parts (FenDuanDataSet); none (the default)
    // prints what QuanBuJieGuo gives.
    virtual FenDuanDataSet::DuQu QuanBuFenDuan() { return {}; }
    // Rows of the whole result, for the spreadsheet's row limit.
    virtual qint64 JieGuoHangShu() const;
    // Writes the whole result to the spreadsheet file (asked and confirmed already);
    // the base writes the grid's rows. A failure is shown; nothing half written stays.
    virtual bool XieExcel(const QString &file);

    // Runs a statement under TonJiQx into the grid; false leaves the old result.
    bool RunQuery(const QString &sql);
    // A result read in batches, printed or exported whole: the statement is read in
    // one go, QuanBuPiHangShu rows at a time handed to take (false stops the read),
    // behind a progress window with "取消" that is modal for the whole program (the
    // window keeps repainting, nothing else may read or close it meanwhile); verb
    // names the work, total is the rows expected (0: not known). True when every row
    // was taken.
    // Feeds the parts of a whole read to `take` behind a progress window: modal for the
    // whole program (rows are read while the window keeps repainting, and nothing else
    // may start a read or close the window meanwhile), a bar named after the verb,
    // "取消"; total 0: not known, a busy bar. False from `take` or a cancel stops.
    std::function<bool(const MemTable &)> MeiBuFenJinDu(QProgressDialog &jinDu, const QString &verb, qint64 total,
                                                        const std::function<bool(const MemTable &)> &take);
    bool DuQuQuanBu(const QString &sql, const QString &verb, qint64 total,
                    const std::function<bool(const MemTable &)> &take);
    // The whole statement into `all` through DuQuQuanBu.
    bool DuQuQuanBuDao(const QString &sql, qint64 total, MemTable &all);
    // A whole read (`read` feeds its parts to the function it is given) streamed into
    // the spreadsheet file; a cancel or failure leaves the old file as it was.
    using QuanBuDu = std::function<bool(const std::function<bool(const MemTable &)> &take)>;
    bool XieExcelLiuShi(const QString &file, const QuanBuDu &read);
    // The whole statement into the spreadsheet file, batch by batch as DuQuQuanBu
    // reads them; cancelled or failed, the old file stays as it was (a failure is shown).
    bool XieExcelQuanBu(const QString &file, const QString &sql, qint64 total);
    // Footer: sums of these fields, "合计" in the first visible other column.
    void SheZhiHeJi(std::span<const char *const> sumFields);
    // Puts the result area right of the condition page (once, in the constructor).
    void SetResultArea(QWidget *result);
    // The condition record's table for the print window.
    void ChuShiTiaoJianJiLu();
    void FormShow() override;

private:
    // Prints straight to the printer from the parts, behind a progress window with "取消".
    void daYinFenDuan(TFrmBaoBiaoDaYinBase &report, const FenDuanDataSet::DuQu &parts);
    bool m_jieGuo = false;   // a result was generated
    QSplitter *m_split = nullptr;
    QWidget *m_right = nullptr;
};

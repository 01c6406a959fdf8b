#pragma once
// The base of every print window: the engine with its data sets and the program's
// functions, the preview with its toolbar ("重显报表", "打印", "显示比例",
// "设计模板", "导出文件"), direct printing, exports and the designer's save-back.
// A window is created, filled and then either shown modally (preview) or told to
// print (ZhiJieDaYin) by the window that prints, which frees it afterwards.
#include "BaseForm.h"
#include "DaYinShuChu.h"
#include "MemTableDataSet.h"
#include "PreparedReport.h"
#include "ReportEngine.h"

#include <QVariant>

#include <functional>

class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
namespace report {
class ReportPreview;
}

class TFrmDaYinBase : public TFrmBase {
    Q_OBJECT
public:
    ~TFrmDaYinBase() override;

    QString MuBanLeiXin;   // template type
    QString MuBanMin;      // template name
    QString MuBanFile;     // the chooser's scratch file
    QVariant fFunResult;   // the last custom function's result

    // Loads the template and shows the prepared report; false (and said) when the
    // template does not load.
    bool ShowReport();
    // Prints on the current printer without a dialog. False, with the reason shown,
    // when the template does not load or nothing could be printed.
    bool ZhiJieDaYin();
    // The same print with the pages handed from the engine to the printer's PDF one by
    // one (ReportEngine::prepare with a sink): a page in memory, whatever the data's
    // length. goOn is asked after every page of either pass: false stops, and nothing is
    // printed or written. False also when stopped.
    bool ZhiJieDaYinLiuShi(const std::function<bool()> &goOn);
    // Shows the window modally (the preview).
    int YuLan();

    // The engine's callback for the program's functions: every name resolves here,
    // the result is what is left in fFunResult (0 for a name nobody answers).
    virtual QVariant FrxRpt1UserFunction(const QString &MethodName, const QVariantList &Params);

    report::ReportEngine &engine() { return m_engine; }
    report::ReportPreview *preview() const { return m_preview; }
    const report::PreparedReport &prepared() const { return m_prepared; }
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *exportMenu() const { return m_exportMenu; }
    QComboBox *zoomBox() const { return m_zoom; }
    const MemTableDataSet &xtszDataSet() const { return m_xtsz; }

protected:
    explicit TFrmDaYinBase(QWidget *parent = nullptr);
    // The creation steps; the most derived constructor calls it, so that the
    // virtual steps below are its own.
    void ChuangJian();

    virtual void FuChuZhi() = 0;
    virtual void FrxAddFunction();
    virtual bool SetZhi() { return true; }
    // Fills the column sets and the aliases, registers the data sets.
    virtual void SheZhiSuJuJi() = 0;
    // "重显报表": the document window rebuilds its blank rows first.
    virtual void ChongXian() { ShowReport(); }

    void FormShow() override;

private:
    bool loadTemplate();
    // A print on the current printer, and printing the prepared pages as it says.
    DaYinRenWu renWu() const;
    bool daYin(const DaYinRenWu &job);
    // A print's end as the user sees it: true when printed, a failure shown.
    bool daYinJieGuo(DaYinJieGuo end, const QString &error);
    void fillXtsz();
    void onPrint();
    void onZoom();
    void onDesign();
    void exportAs(int kind);

    report::ReportEngine m_engine;
    report::PreparedReport m_prepared;
    MemTableDataSet m_xtsz{QStringLiteral("系统设置")};
    report::ReportPreview *m_preview;
    QToolBar *m_toolBar;
    QComboBox *m_zoom;
    QMenu *m_exportMenu;
};

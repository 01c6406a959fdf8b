#include "DaYinBase.h"

#include "AppState.h"
#include "DaYinPeiZhi.h"
#include "DaYinShuChu.h"
#include "Md5Routines.h"
#include "MuBanCunChu.h"
#include "My_DlgBox.h"
#include "PrinterChoice.h"
#include "ReportDesigner.h"
#include "ReportExport.h"
#include "ReportPreview.h"
#include "SpreadsheetXml.h"
#include "SuJuMuKuai.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLoadFailed = QStringLiteral("载入模板文件失败！请重试。错误号：200909051434");
const QString kNoPrinter = QStringLiteral("您电脑中没有安装打印机！");

enum ExportKind { Xlsx, Xml, Pdf, Jpg, Html, Rtf };

struct ExportEntry {
    ExportKind kind;
    const char *text;
    const char *filter;
};

constexpr ExportEntry kExports[] = {
    {Xlsx, "保存Xls格式(需要安装Excel)", "Excel 工作簿 (*.xlsx)"},
    {Xml, "保存XML格式(无需安装Excel)", "XML 表格 (*.xml)"},
    {Pdf, "保存PDF格式", "PDF 文件 (*.pdf)"},
    {Jpg, "保存JPG图像格式", "JPG 图像 (*.jpg)"},
    {Html, "保存HTML网页格式", "HTML 网页 (*.html)"},
    {Rtf, "保存RTF富文本格式", "RTF 文档 (*.rtf)"},
};

}   // namespace

TFrmDaYinBase::TFrmDaYinBase(QWidget *parent) : TFrmBase(parent)
{
    setWindowTitle(QStringLiteral("打印基础窗口"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addAction(QStringLiteral("重显报表"), this, [this] { ChongXian(); });
    m_toolBar->addAction(QStringLiteral("打印"), this, &TFrmDaYinBase::onPrint);
    auto *zoomLabel = new QLabel(QStringLiteral("显示比例"), this);
    m_zoom = new QComboBox(this);
    m_zoom->setAccessibleName(zoomLabel->text());
    zoomLabel->setBuddy(m_zoom);
    m_zoom->addItems({QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                      QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("250%"),
                      QStringLiteral("500%")});
    m_zoom->setCurrentText(QStringLiteral("100%"));
    connect(m_zoom, &QComboBox::currentTextChanged, this, &TFrmDaYinBase::onZoom);
    m_toolBar->addWidget(zoomLabel);
    m_toolBar->addWidget(m_zoom);
    m_toolBar->addAction(QStringLiteral("设计模板"), this, &TFrmDaYinBase::onDesign);
    m_exportMenu = new QMenu(this);
    for (const ExportEntry &e : kExports) {
        const ExportKind kind = e.kind;
        m_exportMenu->addAction(QString::fromUtf8(e.text), this, [this, kind] { exportAs(kind); });
    }
    auto *exportButton = new QToolButton(this);
    exportButton->setText(QStringLiteral("导出文件"));
    exportButton->setMenu(m_exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(exportButton);

    m_preview = new report::ReportPreview(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_preview, 1);
    resize(1000, 700);
}

TFrmDaYinBase::~TFrmDaYinBase() = default;

void TFrmDaYinBase::ChuangJian()
{
    fIniFile = ZtInfo.IniFile;
    sName = objectName();
    FuChuZhi();
    m_engine.functions().setCallback(
        [this](const QString &name, const QVariantList &params) { return FrxRpt1UserFunction(name, params); });
    FrxAddFunction();
    setWindowState(windowState() | Qt::WindowMaximized);
    fillXtsz();
    m_engine.addDataSet(&m_xtsz);
    SheZhiSuJuJi();
}

void TFrmDaYinBase::fillXtsz()
{
    MemTable t;
    const struct {
        const char *field;
        int size;
        const char *alias;
        QString value;
    } fields[] = {
        {"gsm", 50, "公司名称", XtszInfo.GonSiMin},
        {"GSDZ", 50, "公司地址", XtszInfo.GonSiDiZhi},
        {"LXR", 10, "联系人", XtszInfo.LianXiRen},
        {"DH", 20, "电话", XtszInfo.DianHua},
        {"CZ", 20, "传真", XtszInfo.CuanZen},
        {"YB", 20, "邮编", XtszInfo.YouBian},
        {"WZ", 50, "网站", XtszInfo.WangZan},
        {"YJ", 20, "邮件", XtszInfo.YouJian},
        // filled with the logged-in operator so that a template can print who printed
        {"Dlyh", 20, "当前操作员", CurrentUser.Name},
    };
    QStringList aliases;
    QVariantList row;
    for (const auto &f : fields) {
        t.addColumn(QString::fromUtf8(f.field), FieldType::String, f.size);
        aliases << QString::fromUtf8(f.field) + u'=' + QString::fromUtf8(f.alias);
        row << f.value;
    }
    t.appendRow(row);
    m_xtsz.setTable(t);
    m_xtsz.setAliases(aliases);
}

void TFrmDaYinBase::FrxAddFunction()
{
    ZhuCeJiChuHanShu(m_engine.functions());
}

QVariant TFrmDaYinBase::FrxRpt1UserFunction(const QString &MethodName, const QVariantList &Params)
{
    fFunResult = JiChuHanShuZhi(MethodName, Params).value_or(QVariant(0));
    return fFunResult;
}

void TFrmDaYinBase::FormShow()
{
    TFrmBase::FormShow();
    ShowReport();
    setWindowState(windowState() | Qt::WindowMaximized);
}

int TFrmDaYinBase::YuLan()
{
    return dialogs().execModal(this);
}

bool TFrmDaYinBase::loadTemplate()
{
    if (MuBanFile.isEmpty() || !m_engine.loadFromFile(MuBanFile)) {
        ShowPrompt(kLoadFailed);
        return false;
    }
    return true;
}

bool TFrmDaYinBase::ShowReport()
{
    if (!loadTemplate()) {
        m_prepared = {};
        m_preview->clear();
        return false;
    }
    m_prepared = m_engine.prepare();
    m_preview->setReport(m_prepared);
    return true;
}

bool TFrmDaYinBase::ZhiJieDaYin()
{
    if (!SetZhi() || !loadTemplate())
        return false;
    DaYinRenWu job = renWu();
    if (job.settings.printerName.isEmpty()) {
        ShowPrompt(kNoPrinter);
        return false;
    }
    m_prepared = m_engine.prepare();
    return daYin(job);
}

bool TFrmDaYinBase::ZhiJieDaYinLiuShi(const std::function<bool()> &goOn)
{
    if (!SetZhi() || !loadTemplate())
        return false;
    const DaYinRenWu job = renWu();
    if (job.settings.printerName.isEmpty()) {
        ShowPrompt(kNoPrinter);
        return false;
    }
    m_prepared = {};
    const auto write = [&](const QString &path, QSizeF *pageMm, QString *error) {
        report::PdfStream pdf(path, job.title);
        bool failed = false;
        const auto toPdf = [&](report::PreparedPage &&page) {
            if (pdf.pages() == 0)
                *pageMm = page.sizeMm;
            failed = !pdf.add(page, error);
            return !failed && goOn();
        };
        const report::ReportEngine::Handed handed = m_engine.prepare({toPdf, goOn});
        if (handed.stopped) {
            if (!failed)
                error->clear();   // the user's stop: nothing written, nothing to say
            return false;
        }
        return pdf.finish(error);
    };
    QString error;
    return daYinJieGuo(DaYinPdf(write, job, this, &error), error);
}

DaYinRenWu TFrmDaYinBase::renWu() const
{
    DaYinRenWu job;
    job.settings.printerName = DangQianDaYinJi();
    job.muBanLeiXin = MuBanLeiXin;
    job.title = windowTitle();
    return job;
}

bool TFrmDaYinBase::daYin(const DaYinRenWu &job)
{
    QString error;
    return daYinJieGuo(DaYinBaoBiao(m_prepared, job, this, &error), error);
}

bool TFrmDaYinBase::daYinJieGuo(DaYinJieGuo end, const QString &error)
{
    switch (end) {
    case DaYinJieGuo::YiDaYin:
        return true;
    case DaYinJieGuo::ShiBai:
        ShowPrompt(QStringLiteral("打印失败：") + error);
        return false;
    case DaYinJieGuo::QuXiao:
        return false;
    }
    return false;
}

void TFrmDaYinBase::onPrint()
{
    DaYinRenWu job = renWu();
    if (DaYinJiLieBiao().isEmpty() || job.settings.printerName.isEmpty()) {
        ShowPrompt(kNoPrinter);
        return;
    }
    if (!loadTemplate())
        return;
    m_prepared = m_engine.prepare();
    // Our PDF printer asks only for the file; a queue gets the platform's dialog
    // (copies, pages, another queue).
    if (!ShiPdfDaYinJi(job.settings.printerName)
        && !report::askPrintSettings(job.settings, int(m_prepared.pages.size()), this))
        return;
    if (daYin(job))
        accept();
}

void TFrmDaYinBase::onZoom()
{
    QString text = m_zoom->currentText();
    text.remove(u'%');
    bool ok = false;
    const double percent = text.toDouble(&ok);
    if (ok)
        m_preview->setZoom(percent / 100.0);
    m_preview->setFocus();
}

void TFrmDaYinBase::onDesign()
{
    if (!MuBanGuanLiQuanXian())
        return;
    const QString before = FileToMd5(MuBanFile);
    report::ReportDesigner::design(MuBanFile, m_engine.dataSets(), m_engine.functions(), this);
    if (FileToMd5(MuBanFile) == before) {
        ShowReport();
        return;
    }
    QFile file(MuBanFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowPrompt(QStringLiteral("保存模板失败！") + file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    QString error;
    switch (BaoCunMuBan(false, MuBanLeiXin, MuBanMin, bytes, &error)) {
    case MuBanBaoCunJieGuo::ZhuKuShiBai:
        ShowPrompt(QStringLiteral("保存模板失败！") + error);
        return;
    case MuBanBaoCunJieGuo::BenDiShiBai:
        ShowPrompt(QStringLiteral("更新本地模板失败！"));
        return;
    case MuBanBaoCunJieGuo::ChengGong:
        break;
    }
    ShowReport();
}

void TFrmDaYinBase::exportAs(int kind)
{
    const ExportEntry &entry = kExports[kind];
    const QString path = dialogs().saveFileName(this, QString::fromUtf8(entry.text), QString(),
                                                QString::fromUtf8(entry.filter));
    if (path.isEmpty())
        return;
    QString error;
    bool ok = false;
    switch (ExportKind(kind)) {
    case Xlsx:
        ok = report::exportXlsx(m_prepared, path, &error);
        break;
    case Xml:
        ok = exportSpreadsheetXml(m_prepared, path, &error);
        break;
    case Pdf:
        ok = report::exportPdf(m_prepared, path, &error, windowTitle());
        break;
    case Html:
        ok = report::exportHtml(m_prepared, path, &error, windowTitle());
        break;
    case Rtf:
        ok = report::exportRtf(m_prepared, path, &error);
        break;
    case Jpg: {
        const QFileInfo fi(path);
        ok = report::exportImages(m_prepared, fi.absolutePath(), fi.completeBaseName(), QStringLiteral("jpg"), 150,
                                  nullptr, &error);
        break;
    }
    }
    if (!ok) {
        ShowPrompt(error);
        return;
    }
    ShowReport();
}

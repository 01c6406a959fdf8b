// Printing on a machine without any print queue (ctest points libcups at a server
// that is not there): a delivery note saved, audited and printed from the entry
// window through our own PDF printer, every control on the way found through the
// accessibility interface by what the user sees; the preview and its PDF export;
// the file remembered per template type; the messages when even our printer is off.
#include "AccessibleFind.h"
#include "DaYinShuChu.h"
#include "DanJuGuanLiPeiZhi.h"
#include "DanJuMuBanXuanZe.h"
#include "EntryPrinting.h"
#include "IniCaoZuo.h"
#include "MyStringGrid2.h"
#include "My_WenBenCuLi.h"
#include "PrinterChoice.h"
#include "SonHuoDanDaYin.h"
#include "SonHuoDanXinXi.h"
#include "ZiLiaoSouSuo.h"

#include "ReportPreview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

namespace {

QStringList printersOf(const TfrmDanJuMuBanXuanZe &c)
{
    QStringList out;
    for (int i = 0; i < c.printerList()->count(); ++i)
        out << c.printerList()->itemText(i);
    return out;
}

}   // namespace

class tst_PdfDaYinJi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noteThroughThePdfPrinter();
    void cancelledFileIsNotPrinted();
    void pdfPrinterSwitchedOff();

private:
    // The real save dialog: the file name typed into its file name box, then "Save".
    std::function<int(QDialog *)> saveDialog(const QString &path, bool *reached);

    EntryPrinting m_fx;
    std::unique_ptr<QTemporaryDir> m_out;
    int m_n = 0;
};

void tst_PdfDaYinJi::initTestCase()
{
    QString why;
    QVERIFY2(m_fx.initTestCase(&why), qPrintable(why));
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("the platform lists print queues: this test needs a machine state without any (see CMakeLists.txt)");
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void tst_PdfDaYinJi::init()
{
    QString why;
    QVERIFY2(m_fx.init(QStringLiteral("pdf%1").arg(++m_n), &why), qPrintable(why));
    m_out = std::make_unique<QTemporaryDir>();
}

void tst_PdfDaYinJi::cleanup()
{
    IniWriteBool(QStringLiteral("PdfDaYinJi"), QStringLiteral("frmDanJuMuBanXuanZe"), true, AppInfo.IniFile);
    m_fx.cleanup();
}

std::function<int(QDialog *)> tst_PdfDaYinJi::saveDialog(const QString &path, bool *reached)
{
    return [path, reached](QDialog *dlg) {
        dlg->show();
        QAccessibleInterface *name = findAccessible(dlg, QAccessible::EditableText, QStringLiteral("File name:"));
        QAccessibleInterface *save = findAccessible(dlg, QAccessible::Button, QStringLiteral("Save"));
        *reached = qobject_cast<QFileDialog *>(dlg) && name && save;
        if (!*reached)
            return int(QDialog::Rejected);
        name->setText(QAccessible::Value, path);
        pressAccessible(save);
        return dlg->result();
    };
}

void tst_PdfDaYinJi::noteThroughThePdfPrinter()
{
    QVERIFY(m_fx.openAndFill());
    m_fx.dialogs->realSaveDialogs = true;
    const QString exported = m_out->filePath(QStringLiteral("导出.pdf"));
    const QString printed = m_out->filePath(QStringLiteral("打印"));   // the extension comes with the filter
    bool exportReached = false, printReached = false, previewShown = false;
    QStringList printers;
    bool chooserReached = false;
    m_fx.dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
            return int(QDialog::Rejected);
        printers = printersOf(*c);
        QAccessibleInterface *printerBox = findAccessible(dlg, QAccessible::ComboBox, QStringLiteral("当前打印机"));
        QAccessibleInterface *templates = findAccessible(dlg, QAccessible::List, QStringLiteral("模板列表"));
        QAccessibleInterface *preview = findAccessible(dlg, QAccessible::Button, QStringLiteral("预览"));
        chooserReached = printerBox && templates && preview && printerBox->text(QAccessible::Value) == PdfDaYinJiMin();
        pressAccessible(preview);
        return dlg->result();
    });
    m_fx.dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        auto *w = static_cast<TFrmDaYinBase *>(dlg);
        previewShown = w->preview()->pageCount() == 1;
        m_fx.dialogs->modalHandlers.enqueue(saveDialog(exported, &exportReached));
        for (QAction *a : w->exportMenu()->actions())
            if (a->text() == QStringLiteral("保存PDF格式"))
                a->trigger();
        m_fx.dialogs->modalHandlers.enqueue(saveDialog(printed, &printReached));
        pressAccessible(findAccessible(dlg, QAccessible::Button, QStringLiteral("打印")));
        return dlg->result();
    });
    QAccessibleInterface *saveAuditPrint = findAccessible(m_fx.w, QAccessible::Button,
                                                          QStringLiteral("保存/审核/打印"));
    QVERIFY(saveAuditPrint);
    QVERIFY(pressAccessible(saveAuditPrint));
    QCOMPARE(m_fx.dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(m_fx.dialogs->unscripted, 0);
    QCOMPARE(printers, QStringList{PdfDaYinJiMin()});   // no queue: our printer alone
    QVERIFY(chooserReached);
    QVERIFY(previewShown);
    QVERIFY(exportReached);
    QVERIFY(printReached);
    QCOMPARE(m_fx.missingFromNote(pdfText(exported)), QString());
    QCOMPARE(m_fx.missingFromNote(pdfText(printed + QStringLiteral(".pdf"))), QString());

    // printed again from the saved note: the same file is offered for this type
    // (written over after the platform dialog's own question), another type has none yet
    const QString lsh = m_fx.zt->scalar(QStringLiteral("select lsh from shdzb"), true).toString();
    QVERIFY(m_fx.openAndFill(TFrmDanJuXinXiBase::ChaKan, lsh));
    m_fx.dialogs->realSaveDialogs = false;
    m_fx.dialogs->offeredFiles.clear();
    m_fx.dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        c->LoadList();
        c->onPrint();
        return dlg->result();
    });
    const QString again = m_out->filePath(QStringLiteral("again.pdf"));
    m_fx.dialogs->fileNames.enqueue(again);
    QVERIFY(pressAccessible(findAccessible(m_fx.w, QAccessible::Button, QStringLiteral("打印"))));
    QCOMPARE(m_fx.dialogs->offeredFiles, QStringList{printed + QStringLiteral(".pdf")});
    QCOMPARE(m_fx.missingFromNote(pdfText(again)), QString());
    QVERIFY(!m_fx.w->isVisible());   // printed in view mode: the window closes
    QCOMPARE(IniReadStr(PdfFileKey(SonHuoDanGuanLiPeiZhi().muBanName()), QStringLiteral("frmDanJuMuBanXuanZe"),
                        ZtInfo.IniFile, QString()),
             again);
    QCOMPARE(IniReadStr(PdfFileKey(QStringLiteral("XstjAnRMb")), QStringLiteral("frmDanJuMuBanXuanZe"), ZtInfo.IniFile,
                        QStringLiteral("-")),
             QStringLiteral("-"));
}

void tst_PdfDaYinJi::cancelledFileIsNotPrinted()
{
    QVERIFY(m_fx.openAndFill());
    m_fx.dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        c->LoadList();
        c->onPrint();
        return dlg->result();
    });
    m_fx.dialogs->fileNames.enqueue(QString());   // the file question cancelled
    QVERIFY(pressAccessible(findAccessible(m_fx.w, QAccessible::Button, QStringLiteral("保存/审核/打印"))));
    QCOMPARE(m_fx.dialogs->texts(), (QStringList{QStringLiteral("保存成功！"), m_fx.notPrinted}));
    QCOMPARE(m_fx.zt->count(QStringLiteral("select count(*) from shdzb where ysh = 1")), 1);
    QVERIFY(QDir(m_out->path()).entryList(QDir::Files).isEmpty());
}

void tst_PdfDaYinJi::pdfPrinterSwitchedOff()
{
    IniWriteBool(QStringLiteral("PdfDaYinJi"), QStringLiteral("frmDanJuMuBanXuanZe"), false, AppInfo.IniFile);
    QVERIFY(DaYinJiLieBiao().isEmpty());
    TfrmDanJuMuBanXuanZe c;
    c.MuBanLeiXin = SonHuoDanGuanLiPeiZhi().muBanName();
    c.LoadList();
    QCOMPARE(m_fx.dialogs->texts(), QStringList{QStringLiteral("您电脑未安装打印机！")});
    QCOMPARE(c.printerList()->count(), 0);
    for (const QString &how : {QStringLiteral("预览"), QStringLiteral("打印")}) {
        m_fx.dialogs->clear();
        for (QPushButton *b : c.findChildren<QPushButton *>())
            if (b->text() == how)
                b->click();
        QCOMPARE(m_fx.dialogs->texts(), QStringList{QStringLiteral("本电脑没有安装打印机！")});
        QCOMPARE(c.XuanZeJieGuo, MbXzQx);
    }

    // a print window told to print directly, and its "打印", even with our printer
    // chosen while it was still on
    SheZhiDangQianDaYinJi(PdfDaYinJiMin());
    const QString tpl = m_out->filePath(QStringLiteral("t.fr3"));
    QFile f(tpl);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(defaultTemplate(*m_fx.zt, SonHuoDanGuanLiPeiZhi().muBanName()));
    f.close();
    TFrmSonHuoDanDaYin w;
    w.MuBanLeiXin = SonHuoDanGuanLiPeiZhi().muBanName();
    w.MuBanFile = tpl;
    m_fx.dialogs->clear();
    QVERIFY(!w.ZhiJieDaYin());
    QCOMPARE(m_fx.dialogs->texts(), QStringList{QStringLiteral("您电脑中没有安装打印机！")});
    m_fx.dialogs->clear();
    for (QAction *a : w.toolBar()->actions())
        if (a->text() == QStringLiteral("打印"))
            a->trigger();
    QCOMPARE(m_fx.dialogs->texts(), QStringList{QStringLiteral("您电脑中没有安装打印机！")});
    QCOMPARE(m_fx.dialogs->unscripted, 0);
}

QTEST_MAIN(tst_PdfDaYinJi)
#include "tst_PdfDaYinJi.moc"

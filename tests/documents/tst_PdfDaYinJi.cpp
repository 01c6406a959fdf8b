// Printing on a machine without any print queue (ctest points libcups at a server
// that is not there): a delivery note saved, audited and printed from the entry
// window through our own PDF printer, every control on the way found through the
// accessibility interface by what the user sees; the preview and its PDF export;
// the file remembered per template type; the messages when even our printer is off.
#include "AccessibleFind.h"
#include "DaYinShuChu.h"
#include "DanJuMuBanXuanZe.h"
#include "EntryFixtures.h"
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

const QString kCompany = QStringLiteral("栖桐商贸有限公司");
const QString kNotPrinted = QStringLiteral(
    "单据已保存并审核，但没有打印！如需打印请到单据管理窗口找到本单据进行打印。");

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
    bool openAndFill(int mode = TFrmDanJuXinXiBase::TianJia, const QString &lsh = QString());
    // The real save dialog: the file name typed into its file name box, then "Save".
    std::function<int(QDialog *)> saveDialog(const QString &path, bool *reached);
    void checkNote(const QString &text);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<EntryAccountSet> m_zt;
    std::unique_ptr<QTemporaryDir> m_out;
    TFrmSonHuoDanXinXi *m_w = nullptr;
    int m_n = 0;
};

void tst_PdfDaYinJi::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("the platform lists print queues: this test needs a machine state without any (see CMakeLists.txt)");
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void tst_PdfDaYinJi::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<EntryAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("pdf%1").arg(++m_n), &why), qPrintable(why));
    XtszInfo.GonSiMin = kCompany;
    XtszInfo.QiYonShiShiTiShi = true;
    XtszInfo.ShiShiTiShiHs = 10;
    m_out = std::make_unique<QTemporaryDir>();
    setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); });
}

void tst_PdfDaYinJi::cleanup()
{
    delete m_w;
    m_w = nullptr;
    IniWriteBool(QStringLiteral("PdfDaYinJi"), QStringLiteral("frmDanJuMuBanXuanZe"), true, AppInfo.IniFile);
    setClock({});
    TZiLiaoSouSuo::SangPin().Invalidate();
    TZiLiaoSouSuo::WangLaiDanWei().Invalidate();
    m_zt.reset();
    m_dialogs.reset();
}

bool tst_PdfDaYinJi::openAndFill(int mode, const QString &lsh)
{
    delete m_w;
    m_w = new TFrmSonHuoDanXinXi;
    m_w->DanJuXianShiFangShi = mode;
    m_w->fLSH = lsh;
    m_w->ChuShiZhi();
    m_w->show();
    QApplication::setActiveWindow(m_w);
    if (!QTest::qWaitFor([this] { return m_w->loaded(); }, 5000))
        return false;
    if (mode != TFrmDanJuXinXiBase::TianJia)
        return true;
    m_w->EdtWangLaiDanWei->setText(QStringLiteral("华东五金有限公司"));
    m_w->StrGrd1->setFocus();
    m_w->StrGrd1->setCurrentCell_(m_w->colOf(QStringLiteral("商品名称")), 1);
    // typed as a user does: a product by its help code from the drop-down, a quantity
    for (const char *keys : {"ljls", "12"}) {
        for (const char *k = keys; *k; ++k) {
            QTest::keyClick(m_w->focusWidget(), *k);
            QCoreApplication::processEvents();
        }
        QTest::keyClick(m_w->focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    return m_w->StrGrd1->Cells(m_w->colOf(QStringLiteral("金额")), 1) == QStringLiteral("15.00");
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

void tst_PdfDaYinJi::checkNote(const QString &text)
{
    QVERIFY2(text.contains(kCompany), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("No-2024030001")));
    QVERIFY(text.contains(QStringLiteral("华东五金有限公司")));
    QVERIFY(
        text.contains(QRegularExpression(QStringLiteral("六角螺栓\\s+M8\\s+只\\s+12(\\.00)?\\s+1\\.25\\s+15\\.00"))));
    QVERIFY(text.contains(QStringLiteral("合计：15.00")));
    QVERIFY(text.contains(JinEDaXie(15)));
}

void tst_PdfDaYinJi::noteThroughThePdfPrinter()
{
    QVERIFY(openAndFill());
    m_dialogs->realSaveDialogs = true;
    const QString exported = m_out->filePath(QStringLiteral("导出.pdf"));
    const QString printed = m_out->filePath(QStringLiteral("打印"));   // the extension comes with the filter
    bool exportReached = false, printReached = false, previewShown = false;
    QStringList printers;
    bool chooserReached = false;
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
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
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        auto *w = static_cast<TFrmDaYinBase *>(dlg);
        previewShown = w->preview()->pageCount() == 1;
        m_dialogs->modalHandlers.enqueue(saveDialog(exported, &exportReached));
        for (QAction *a : w->exportMenu()->actions())
            if (a->text() == QStringLiteral("保存PDF格式"))
                a->trigger();
        m_dialogs->modalHandlers.enqueue(saveDialog(printed, &printReached));
        pressAccessible(findAccessible(dlg, QAccessible::Button, QStringLiteral("打印")));
        return dlg->result();
    });
    QAccessibleInterface *saveAuditPrint = findAccessible(m_w, QAccessible::Button, QStringLiteral("保存/审核/打印"));
    QVERIFY(saveAuditPrint);
    QVERIFY(pressAccessible(saveAuditPrint));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(m_dialogs->unscripted, 0);
    QCOMPARE(printers, QStringList{PdfDaYinJiMin()});   // no queue: our printer alone
    QVERIFY(chooserReached);
    QVERIFY(previewShown);
    QVERIFY(exportReached);
    QVERIFY(printReached);
    checkNote(pdfText(exported));
    checkNote(pdfText(printed + QStringLiteral(".pdf")));

    // printed again from the saved note: the same file is offered for this type
    // (written over after the platform dialog's own question), another type has none yet
    const QString lsh = m_zt->scalar(QStringLiteral("select lsh from shdzb"), true).toString();
    QVERIFY(openAndFill(TFrmDanJuXinXiBase::ChaKan, lsh));
    m_dialogs->realSaveDialogs = false;
    m_dialogs->offeredFiles.clear();
    m_dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        c->LoadList();
        c->onPrint();
        return dlg->result();
    });
    const QString again = m_out->filePath(QStringLiteral("again.pdf"));
    m_dialogs->fileNames.enqueue(again);
    QVERIFY(pressAccessible(findAccessible(m_w, QAccessible::Button, QStringLiteral("打印"))));
    QCOMPARE(m_dialogs->offeredFiles, QStringList{printed + QStringLiteral(".pdf")});
    checkNote(pdfText(again));
    QVERIFY(!m_w->isVisible());   // printed in view mode: the window closes
    QCOMPARE(IniReadStr(PdfFileKey(QStringLiteral("ShdMb")), QStringLiteral("frmDanJuMuBanXuanZe"), ZtInfo.IniFile,
                        QString()),
             again);
    QCOMPARE(IniReadStr(PdfFileKey(QStringLiteral("XstjAnRMb")), QStringLiteral("frmDanJuMuBanXuanZe"), ZtInfo.IniFile,
                        QStringLiteral("-")),
             QStringLiteral("-"));
}

void tst_PdfDaYinJi::cancelledFileIsNotPrinted()
{
    QVERIFY(openAndFill());
    m_dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        c->LoadList();
        c->onPrint();
        return dlg->result();
    });
    m_dialogs->fileNames.enqueue(QString());   // the file question cancelled
    QVERIFY(pressAccessible(findAccessible(m_w, QAccessible::Button, QStringLiteral("保存/审核/打印"))));
    QCOMPARE(m_dialogs->texts(), (QStringList{QStringLiteral("保存成功！"), kNotPrinted}));
    QCOMPARE(m_zt->count(QStringLiteral("select count(*) from shdzb where ysh = 1")), 1);
    QVERIFY(QDir(m_out->path()).entryList(QDir::Files).isEmpty());
}

void tst_PdfDaYinJi::pdfPrinterSwitchedOff()
{
    IniWriteBool(QStringLiteral("PdfDaYinJi"), QStringLiteral("frmDanJuMuBanXuanZe"), false, AppInfo.IniFile);
    QVERIFY(DaYinJiLieBiao().isEmpty());
    TfrmDanJuMuBanXuanZe c;
    c.MuBanLeiXin = QStringLiteral("ShdMb");
    c.LoadList();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("您电脑未安装打印机！")});
    QCOMPARE(c.printerList()->count(), 0);
    for (const QString &how : {QStringLiteral("预览"), QStringLiteral("打印")}) {
        m_dialogs->clear();
        for (QPushButton *b : c.findChildren<QPushButton *>())
            if (b->text() == how)
                b->click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("本电脑没有安装打印机！")});
        QCOMPARE(c.XuanZeJieGuo, MbXzQx);
    }

    // a print window told to print directly, and its "打印", even with our printer
    // chosen while it was still on
    SheZhiDangQianDaYinJi(PdfDaYinJiMin());
    const QString tpl = m_out->filePath(QStringLiteral("t.fr3"));
    QFile f(tpl);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(defaultTemplate(*m_zt, QStringLiteral("ShdMb")));
    f.close();
    TFrmSonHuoDanDaYin w;
    w.MuBanLeiXin = QStringLiteral("ShdMb");
    w.MuBanFile = tpl;
    m_dialogs->clear();
    QVERIFY(!w.ZhiJieDaYin());
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("您电脑中没有安装打印机！")});
    m_dialogs->clear();
    for (QAction *a : w.toolBar()->actions())
        if (a->text() == QStringLiteral("打印"))
            a->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("您电脑中没有安装打印机！")});
    QCOMPARE(m_dialogs->unscripted, 0);
}

QTEST_MAIN(tst_PdfDaYinJi)
#include "tst_PdfDaYinJi.moc"

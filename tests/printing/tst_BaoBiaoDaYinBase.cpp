// The report print windows and the preview toolbar every print window shares:
// the result data set's name, zoom, the print button, the export entries.
#include "BaoBiaoDaYinBase.h"
#include "PrintFixtures.h"
#include "PrinterChoice.h"
#include "ReportPreview.h"

#include <QComboBox>
#include <QMenu>
#include <QToolBar>

namespace {

// A one-band template printing the first field of the named data set per row.
QByteArray listTemplate(const QString &dataSet)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
<TfrxReportTitle Name="T" Height="20" Top="0" Width="700"><TfrxMemoView Name="C" Width="700" Height="20" Memo.UTF8="条件：[统计条件.&#34;往来单位名称&#34;]"/></TfrxReportTitle>
<TfrxMasterData Name="M" Height="20" Top="30" Width="700" DataSetName="%1">
<TfrxMemoView Name="R" Width="300" Height="20" Memo.UTF8="行[%1.&#34;单据编号&#34;]"/>
</TfrxMasterData></TfrxReportPage></TfrxReport>)")
        .arg(dataSet)
        .toUtf8();
}

QAction *byText(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

}   // namespace

class tst_BaoBiaoDaYinBase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void detailWindowBindsOnlyItsOwnName_data();
    void detailWindowBindsOnlyItsOwnName();
    void toolbarAndZoom();
    void printButton();
    void exportsWriteTheirFormats();

private:
    std::unique_ptr<TFrmBaoBiaoDaYinBase> window(const char *className, const QByteArray &tpl);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<PrintAccountSet> m_zt;
    std::unique_ptr<QTemporaryDir> m_out;
    int m_n = 0;
};

void tst_BaoBiaoDaYinBase::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_BaoBiaoDaYinBase::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<PrintAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("bb%1").arg(++m_n), &why), qPrintable(why));
    m_out = std::make_unique<QTemporaryDir>();
}

void tst_BaoBiaoDaYinBase::cleanup()
{
    m_zt.reset();
    m_dialogs.reset();
}

std::unique_ptr<TFrmBaoBiaoDaYinBase> tst_BaoBiaoDaYinBase::window(const char *className, const QByteArray &tpl)
{
    const BaoBiaoDaYinPeiZhi *row = BaoBiaoDaYinPeiZhiOf(QString::fromLatin1(className));
    auto w = std::make_unique<TFrmBaoBiaoDaYinBase>(*row);
    const QString file = m_out->filePath(QStringLiteral("t%1.fr3").arg(m_n));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(tpl);
    f.close();
    w->MuBanFile = file;
    MemTable result;
    result.addColumn(QStringLiteral("DJBH"), FieldType::String, 50);
    result.appendRow({QStringLiteral("No-1")});
    result.appendRow({QStringLiteral("No-2")});
    w->SetZhuBiao(result);
    MemTable tj = TiaoJianBiao(row ? *row : *BaoBiaoDaYinBiao()[0]);
    QVariantList cond(tj.columnCount());
    cond[tj.indexOf(QStringLiteral("WangLaiDanWeiMin"))] = QStringLiteral("华东五金");
    tj.appendRow(cond);
    w->SetTiaoJian(tj);
    w->SetOtherCds();
    return w;
}

void tst_BaoBiaoDaYinBase::detailWindowBindsOnlyItsOwnName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<bool>("binds");
    QTest::newRow("detail window, 明细表") << "TFrmSonHuoMinXiDuiZangDaYin"
                                           << "明细表" << true;
    QTest::newRow("detail window, 主表") << "TFrmSonHuoMinXiDuiZangDaYin"
                                         << "主表" << false;
    QTest::newRow("note window, 主表") << "TFrmSonHuoDanJuDuiZangDaYin"
                                       << "主表" << true;
}

void tst_BaoBiaoDaYinBase::detailWindowBindsOnlyItsOwnName()
{
    QFETCH(QString, window);
    QFETCH(QString, dataSet);
    QFETCH(bool, binds);
    auto w = this->window(window.toLatin1().constData(), listTemplate(dataSet));
    QVERIFY(w->ShowReport());
    const QStringList texts = w->prepared().texts(0);
    QCOMPARE(texts.contains(QStringLiteral("行No-2")), binds);
    QVERIFY(texts.contains(QStringLiteral("条件：华东五金")));
    QCOMPARE(w->zbDataSet().userName(),
             window.contains(QStringLiteral("MinXi")) ? QStringLiteral("明细表") : QStringLiteral("主表"));
}

void tst_BaoBiaoDaYinBase::toolbarAndZoom()
{
    auto w = window("TFrmSonHuoDanJuDuiZangDaYin", listTemplate(QStringLiteral("主表")));
    QCOMPARE(w->windowTitle(), QStringLiteral("送货单对账打印"));
    for (const char *text : {"重显报表", "打印", "设计模板"})
        QVERIFY2(byText(w->toolBar()->actions(), QString::fromUtf8(text)), text);
    QStringList exports;
    for (QAction *a : w->exportMenu()->actions())
        exports << a->text();
    QCOMPARE(exports,
             (QStringList{QStringLiteral("保存Xls格式(需要安装Excel)"), QStringLiteral("保存XML格式(无需安装Excel)"),
                          QStringLiteral("保存PDF格式"), QStringLiteral("保存JPG图像格式"),
                          QStringLiteral("保存HTML网页格式"), QStringLiteral("保存RTF富文本格式")}));
    QCOMPARE(w->zoomBox()->accessibleName(), QStringLiteral("显示比例"));
    QCOMPARE(w->zoomBox()->count(), 9);
    QCOMPARE(w->zoomBox()->currentText(), QStringLiteral("100%"));
    w->zoomBox()->setCurrentText(QStringLiteral("250%"));
    QCOMPARE(w->preview()->zoom(), 2.5);
    w->zoomBox()->setCurrentText(QStringLiteral("10%"));
    QCOMPARE(w->preview()->zoom(), 0.1);
}

void tst_BaoBiaoDaYinBase::printButton()
{
    auto w = window("TFrmSonHuoDanJuDuiZangDaYin", listTemplate(QStringLiteral("主表")));
    QAction *printAction = byText(w->toolBar()->actions(), QStringLiteral("打印"));
    // on our PDF printer "打印" asks only for the file (a queue's dialog: tst_CupsDaYin)
    SheZhiDangQianDaYinJi(PdfDaYinJiMin());
    const QString pdf = m_out->filePath(QStringLiteral("printed.pdf"));
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        m_dialogs->fileNames.enqueue(QString());
        printAction->trigger();   // the file question cancelled: nothing printed, the window stays
        const bool stayed = dlg->isVisible() && !QFileInfo::exists(pdf);
        m_dialogs->fileNames.enqueue(pdf);
        printAction->trigger();   // a file named: printed, the window closes
        return stayed ? dlg->result() : -1;
    });
    const int result = w->YuLan();
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_dialogs->unscripted, 0);
    if (havePdfToText())
        QVERIFY(pdfText(pdf).contains(QStringLiteral("行No-2")));
    else
        QVERIFY(QFileInfo(pdf).size() > 0);
}

void tst_BaoBiaoDaYinBase::exportsWriteTheirFormats()
{
    auto w = window("TFrmSonHuoDanJuDuiZangDaYin", listTemplate(QStringLiteral("主表")));
    QVERIFY(w->ShowReport());
    const struct {
        const char *entry;
        const char *file;
        QByteArray head;
    } cases[] = {
        {"保存Xls格式(需要安装Excel)", "a.xlsx", "PK"}, {"保存XML格式(无需安装Excel)", "a.xml", "<?xml"},
        {"保存HTML网页格式", "a.html", "<!DOCTYPE"},    {"保存RTF富文本格式", "a.rtf", "{\\rtf"},
        {"保存JPG图像格式", "a.jpg", "\xff\xd8"},       {"保存PDF格式", "a.pdf", "%PDF"},
    };
    for (const auto &c : cases) {
        const QString path = m_out->filePath(QString::fromLatin1(c.file));
        m_dialogs->fileNames.enqueue(path);
        byText(w->exportMenu()->actions(), QString::fromUtf8(c.entry))->trigger();
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), c.file);
        QVERIFY2(f.read(16).startsWith(c.head), c.file);
    }
    QVERIFY(m_dialogs->shown.isEmpty());
    // a file that cannot be written is said
    m_dialogs->fileNames.enqueue(m_out->filePath(QStringLiteral("missing/dir/a.pdf")));
    byText(w->exportMenu()->actions(), QStringLiteral("保存PDF格式"))->trigger();
    QCOMPARE(m_dialogs->shown.size(), 1);
}

QTEST_MAIN(tst_BaoBiaoDaYinBase)
#include "tst_BaoBiaoDaYinBase.moc"

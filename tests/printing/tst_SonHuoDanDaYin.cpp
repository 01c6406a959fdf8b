// The delivery note's print window end to end on a real account set: a note saved
// and audited through the data service, chosen template, preview, export and
// direct print read back from the PDF; blank rows and the minimum per template;
// the program's functions; the designer's save-back.
#include "DaYinPeiZhi.h"
#include "DanJuGuanLiPeiZhi.h"
#include "DanJuMuBanXuanZe.h"
#include "DefaultColInfos.h"
#include "IniCaoZuo.h"
#include "MuBanCunChu.h"
#include "My_WenBenCuLi.h"
#include "PrintFixtures.h"
#include "PrinterChoice.h"
#include "ReportDesigner.h"
#include "ReportExport.h"
#include "ReportPreview.h"
#include "SonHuoDanDaYin.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace {

// Searches w and all its descendants for a push button whose visible text equals text exactly, and
// returns the first match. Returns nullptr when no button matches.
QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Looks through the window's toolbar actions in order and returns the first whose text matches
// exactly, or nullptr when none does.
QAction *toolAction(TFrmDaYinBase &w, const QString &text)
{
    for (QAction *a : w.toolBar()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Does the same lookup as toolAction, but over the actions of the window's export menu.
QAction *exportAction(TFrmDaYinBase &w, const QString &text)
{
    for (QAction *a : w.exportMenu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A chooser handler: the template named, then the button.
std::function<int(QDialog *)> chooseTemplate(const QString &name, const QString &how)
{
    // name and how are captured by value because the handler runs later, after chooseTemplate has
    // returned. It runs when XuanZeMuBan opens the chooser and the scripted dialogs hand it the
    // dialog instead of running it modally.
    return [name, how](QDialog *dlg) {
        // The dialog is shown by hand because the handler takes the place of the modal run.
        dlg->show();
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        // The template list fills asynchronously. If it has not loaded within five seconds, the
        // handler answers Rejected and never touches the list or the buttons.
        if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
            return int(QDialog::Rejected);
        const QList<QListWidgetItem *> hit = c->templateList()->findItems(name, Qt::MatchExactly);
        // When no item has exactly the given name, the current item stays as the chooser set it,
        // so the button then acts on that template.
        if (!hit.isEmpty())
            c->templateList()->setCurrentItem(hit.first());
        // Clicks the button whose text is how. The tests pass either the preview or the print
        // label. The dialog's result after the click is what XuanZeMuBan receives.
        button(c, how)->click();
        return dlg->result();
    };
}

// The numbers that stand alone on a line of the PDF text: the blank rows.
QList<int> loneNumbers(const QString &text)
{
    // Collects, in text order, the numbers that fill a whole line of extracted PDF text. A line
    // such as "  4 " gives 4. A printed note line such as "4 product 只 4 ..." does not match, so
    // only the numbered blank rows are counted.
    QList<int> out;
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression lone(QStringLiteral("^\\s*(\\d+)\\s*$"));
    for (const QString &line : text.split(u'\n')) {
        const QRegularExpressionMatch m = lone.match(line);
        if (m.hasMatch())
            out << m.captured(1).toInt();
    }
    return out;
}

// These two constants feed both the database rows and XtszInfo, and checkNote looks for them in
// the printed text. Changing one place alone makes the checks fail.
const QString kCustomer = QStringLiteral("华东五金有限公司");
const QString kCompany = QStringLiteral("栖桐商贸有限公司");

}   // namespace

// QtTest runs the private slots in declaration order. It calls initTestCase once, and init and
// cleanup around every other slot, so each test gets a fresh account set, fresh dialog scripting
// and a fresh output directory.
class tst_SonHuoDanDaYin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previewAndExportShowTheWholeNote();
    void directPrintToAPdfPrinter();
    void directPrintFailuresSayWhy();
    void minimumCountPerTemplate();
    void functionsAnswerInOnePlace();
    void systemSettingsCarryTheOperator();
    void designerWritesOnlyWhatChanged();
    void designerNeedsPermission();

private:
    // Saves and audits a note of the given lines through the data service.
    QString saveNote(int lines);
    // The caller's part: the header and line queries of the note into the window.
    void fill(TFrmSonHuoDanDaYin &w, const QString &lsh, const MuBanXuanZe &choice);
    // Asserts everything a printed note of `lines` lines must show, using `minimum` as the
    // blank-row target. It reads m_djbh, so saveNote must have run first.
    void checkNote(const QString &text, int lines, int minimum);

    // Created once in initTestCase and shared by every test. Each account set is opened against
    // this install.
    std::unique_ptr<TestInstall> m_install;
    // Rebuilt in init, so handlers and file names queued by one test cannot be consumed in the
    // next.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // A new account set per test, named dy1, dy2 and so on from m_n.
    std::unique_ptr<PrintAccountSet> m_zt;
    // Holds the PDF, XML and template files a test writes. Replacing it in init removes the
    // previous test's directory.
    std::unique_ptr<QTemporaryDir> m_out;
    // The note number assigned by the data service on save. saveNote reads it back from the
    // database and checkNote looks for it in the text.
    QString m_djbh;
    // Incremented before use in init, so the first account set is named dy1.
    int m_n = 0;
};

void tst_SonHuoDanDaYin::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    // A broken install fails the whole run here, before any account set is opened.
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    // Every test reads its results through pdfText, so without the tool all of them are skipped
    // rather than failed.
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void tst_SonHuoDanDaYin::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<PrintAccountSet>();
    QString why;
    // ++m_n makes every test's account set name unique. The reason for failure arrives through
    // why.
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("dy%1").arg(++m_n), &why), qPrintable(why));
    // The settings are set after the account set opens. The window's settings data set reads the
    // company name from here, and systemSettingsCarryTheOperator compares it with kCompany.
    XtszInfo.GonSiMin = kCompany;
    XtszInfo.GonSiDiZhi = QStringLiteral("杭州市西湖区文三路1号");
    XtszInfo.DianHua = QStringLiteral("0571-88888888");
    m_out = std::make_unique<QTemporaryDir>();
    // Inserts a customer category, the customer whose name the notes use, and the product category
    // 'p' that saveNote's product rows refer to.
    for (const QString &sql :
         {QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"),
          QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', '%1', 'c')").arg(kCustomer),
          QStringLiteral("insert into spfl (lbbh, lbmc, cc) values ('p', '五金', 1)")}) {
        QVERIFY2(m_zt->write(sql, &why), qPrintable(why));
    }
}

void tst_SonHuoDanDaYin::cleanup()
{
    // Closes the account set before the dialog scripting goes, the reverse of the order init
    // creates them in.
    m_zt.reset();
    m_dialogs.reset();
}

QString tst_SonHuoDanDaYin::saveNote(int lines)
{
    // The ||L|S|H|| and ||D|J|B|H|| markers stay in the SQL for dmDjbcA, which hands back the
    // assigned lsh. The amount is lines*(lines+1)/2*12.5, and the product in the numerator is
    // always even. For 3 lines: 3*4/2 = 6, times 12.5 gives 75.00.
    QStringList sqls{
        QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, lry, dfdz) values "
                       "(||L|S|H||, ||D|J|B|H||, '%1', '默认员工', '2024-3-5', %2, '默认员工', '城东仓库')")
            .arg(kCustomer)
            .arg(lines * (lines + 1) / 2 * 12.5, 0, 'f', 2)};
    for (int i = 1; i <= lines; ++i) {
        const QString product = QStringLiteral("螺丝M%1").arg(i);
        QString why;
        // A failed product insert only warns. The note's line rows carry the product name
        // themselves, so the save goes on.
        if (!m_zt->write(QStringLiteral("insert into spzl (id, spmc, lbbh, dw) values ('s%1', '%2', 'p', '只')")
                             .arg(i)
                             .arg(product),
                         &why))
            qWarning("%s", qPrintable(why));
        // xh = i fixes the line order that fill's "order by xh" and checkNote's per-line patterns
        // rely on.
        sqls
            << QStringLiteral(
                   "insert into shdcb (lsh, xh, spmc, dw, dj, sl, je) values (||L|S|H||, %1, '%2', '只', 12.5, %1, %3)")
                   .arg(i)
                   .arg(product)
                   .arg(12.5 * i, 0, 'f', 2);
    }
    QString reStr, lsh;
    TCommandInfo cmd;
    // The note is saved and then audited. If either call fails, the function warns with reStr and
    // returns an empty lsh, which tests detect through lsh.isEmpty() or through later failures.
    if (!Dm1->dmDjbcA(sqls, {}, Qx::SonHuoDanTianJia, cmd, QStringLiteral("Shdzbst"), reStr, lsh)
        || !Dm1->dmDjsh(Qx::SonHuoDanSenHe, reStr, {}, true, cmd, QStringLiteral("Shdzb"), lsh)) {
        qWarning("note not saved: %s", qPrintable(reStr));
        return {};
    }
    // The note number exists only after the service has saved the note, so it is read back by lsh.
    // checkNote needs it to find the number in the print.
    m_djbh = m_zt->scalar(QStringLiteral("select djbh from shdzb where lsh = %1").arg(QuotedStr(lsh)), true).toString();
    return lsh;
}

// Builds the header and line queries from the default column sets, runs them through the data
// service, and hands the results and the chosen template to the window, as a real caller would.
void tst_SonHuoDanDaYin::fill(TFrmSonHuoDanDaYin &w, const QString &lsh, const MuBanXuanZe &choice)
{
    TCols_kv zb, cb;
    SonHuoDanZbzdSet(zb);
    SonHuoDanCbzdSet(cb);
    QList<MemTable> tables;
    // The lines are ordered by xh so the printed rows follow the line numbers that checkNote
    // expects.
    QVERIFY(Dm1->dmGetTables(
        {zb.GetSql() + QStringLiteral(" from shdzbst where lsh = ") + QuotedStr(lsh),
         cb.GetSql() + QStringLiteral(" from shdcb where lsh = ") + QuotedStr(lsh) + QStringLiteral(" order by xh")},
        tables, Qx::SonHuoDanDaYin));
    // Exactly one header row, with ysh = 1, confirms that saveNote's audit took effect before
    // printing.
    QCOMPARE(tables[0].rowCount(), 1);
    QCOMPARE(tables[0].value(0, QStringLiteral("ysh")).toInt(), 1);
    // The template type, name and file come from the same configuration and chooser result that
    // XuanZeMuBan used.
    w.MuBanLeiXin = SonHuoDanGuanLiPeiZhi().muBanName();
    w.MuBanMin = choice.name;
    w.MuBanFile = choice.file;
    w.SetZhuBiao(tables[0]);
    w.SetConBiao(tables[1]);
}

void tst_SonHuoDanDaYin::checkNote(const QString &text, int lines, int minimum)
{
    QVERIFY2(text.contains(kCompany), qPrintable(text));
    QVERIFY(text.contains(m_djbh));
    QVERIFY(text.contains(kCustomer));
    QVERIFY(text.contains(QStringLiteral("2024-03-05")));
    for (int i = 1; i <= lines; ++i) {
        // Each line must read as number, product, unit, quantity, price and amount in that order.
        // For i = 2 the pattern is "2 螺丝M2 ... 只 2 12.50 25.00".
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b%1\\s+螺丝M%1\\s.*只\\s+%1\\s+12\\.50\\s+%2\\b")
                                                      .arg(i)
                                                      .arg(QString::number(12.5 * i, 'f', 2)))),
                 qPrintable(QStringLiteral("line %1").arg(i)));
    }
    // This mirrors saveNote's amount. For 12 lines it is 12*13/2 = 78, times 12.5 gives 975.00.
    const double total = lines * (lines + 1) / 2 * 12.5;
    QVERIFY2(text.contains(QStringLiteral("合计：") + QString::number(total, 'f', 2)), qPrintable(text));
    // The amount written in capital figures, as JinEDaXie produces it for the same total.
    QVERIFY(text.contains(JinEDaXie(total)));
    QList<int> blanks;
    // Blank rows run from lines+1 to minimum. With 3 lines and minimum 10 that is 4 to 10. With 12
    // lines and minimum 10 the list is empty.
    for (int xh = lines + 1; xh <= minimum; ++xh)
        blanks << xh;
    // The comparison is exact, so any other number standing alone on a line of the PDF would fail
    // it.
    QCOMPARE(loneNumbers(text), blanks);
    // The whole note must fit on a single page.
    QVERIFY(text.contains(QStringLiteral("第1页/共1页")));
}

void tst_SonHuoDanDaYin::previewAndExportShowTheWholeNote()
{
    const QString lsh = saveNote(3);
    QVERIFY(!lsh.isEmpty());
    // Handlers are consumed in queue order, so the chooser's handler is queued before XuanZeMuBan
    // opens the chooser.
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("默认模板"), QStringLiteral("预览")));
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    // MbXzYl is the result the preview button gives.
    QCOMPARE(choice.result, MbXzYl);

    TFrmSonHuoDanDaYin w;
    fill(w, lsh, choice);
    const QString pdf = m_out->filePath(QStringLiteral("送货单.pdf"));
    const QString xml = m_out->filePath(QStringLiteral("送货单.xml"));
    // The two file names are consumed by the two export triggers in order: the PDF first, then the
    // XML.
    m_dialogs->fileNames.enqueue(pdf);
    m_dialogs->fileNames.enqueue(xml);
    int pages = -1;
    // Runs while the preview window is modal. pages and the exports are captured there, because
    // the prepared report is only complete during the preview.
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        pages = w.preview()->pageCount();
        exportAction(w, QStringLiteral("保存PDF格式"))->trigger();
        exportAction(w, QStringLiteral("保存XML格式(无需安装Excel)"))->trigger();
        // Rejecting closes the preview, so YuLan returns.
        dlg->reject();
        return dlg->result();
    });
    w.YuLan();
    // No message box may appear during preview or export. Any that did are listed in the failure
    // text.
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(pages, 1);
    QVERIFY(w.prepared().errors.isEmpty());
    // 241 by 140 mm is the paper size the default template's prepared page reports.
    QCOMPARE(w.prepared().pages.first().sizeMm, QSizeF(241, 140));
    // Three lines against the default minimum of 10 leave the blank rows 4 to 10.
    checkNote(pdfText(pdf), 3, 10);
    // kept for a look by eye (docs/default-delivery-note.png is one of these)
    QVERIFY(report::exportImages(w.prepared(), QString::fromLocal8Bit(qgetenv("SHDGL_BUILD_DIR")),
                                 QStringLiteral("delivery_note_printed"), QStringLiteral("png"), 110, nullptr));

    QFile sheet(xml);
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    const QString sheetText = QString::fromUtf8(sheet.readAll());
    // The XML export must be a spreadsheet in this namespace. The customer name may appear either
    // escaped or raw.
    QVERIFY(sheetText.contains(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet")));
    QVERIFY(sheetText.contains(kCustomer.toHtmlEscaped()) || sheetText.contains(kCustomer));
}

void tst_SonHuoDanDaYin::directPrintToAPdfPrinter()
{
    // Twelve lines are more than the minimum of 10, so this print has no blank rows.
    const QString lsh = saveNote(12);
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("默认模板"), QStringLiteral("打印")));
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    // MbXzDy is the result the print button gives.
    QCOMPARE(choice.result, MbXzDy);
    const QString pdf = m_out->filePath(QStringLiteral("printed.pdf"));
    // Makes the PDF printer the current one. The single queued file name is where the print goes.
    SheZhiDangQianDaYinJi(PdfDaYinJiMin());
    m_dialogs->fileNames.enqueue(pdf);
    TFrmSonHuoDanDaYin w;
    fill(w, lsh, choice);
    QVERIFY(w.ZhiJieDaYin());
    // No messages appeared and no dialog opened without a queued handler.
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(m_dialogs->unscripted, 0);
    checkNote(pdfText(pdf), 12, 10);   // 12 lines: no blank rows
}

void tst_SonHuoDanDaYin::directPrintFailuresSayWhy()
{
    const QString lsh = saveNote(2);
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("默认模板"), QStringLiteral("打印")));
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    TFrmSonHuoDanDaYin w;
    fill(w, lsh, choice);

    // a printer the system does not have (any more)
    SheZhiDangQianDaYinJi(QStringLiteral("已卸载的打印机"));
    // The failed print reports exactly one message, naming the missing printer.
    QVERIFY(!w.ZhiJieDaYin());
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("打印失败：找不到打印机“已卸载的打印机”")});

    // a PDF file that cannot be written: said, and not printed
    m_dialogs->clear();
    SheZhiDangQianDaYinJi(PdfDaYinJiMin());
    // The folder in this path does not exist, so the PDF file cannot be created.
    m_dialogs->fileNames.enqueue(m_out->filePath(QStringLiteral("没有的文件夹/a.pdf")));
    QVERIFY(!w.ZhiJieDaYin());
    QCOMPARE(m_dialogs->shown.size(), 1);
    // Only the prefix is checked. The rest of the message is not fixed here.
    QVERIFY2(m_dialogs->lastText().startsWith(QStringLiteral("打印失败：")), qPrintable(m_dialogs->lastText()));

    // a template file that does not load
    m_dialogs->clear();
    // Overwrites the chosen template file with bytes that are not a template. The next print reads
    // the file again and fails.
    QFile f(choice.file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("kaputt");
    f.close();
    QVERIFY(!w.ZhiJieDaYin());
    // The message must match exactly, error number included.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("载入模板文件失败！请重试。错误号：200909051434")});
}

void tst_SonHuoDanDaYin::minimumCountPerTemplate()
{
    const QString lsh = saveNote(3);
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("默认模板"), QStringLiteral("预览")));
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    const QString section = QStringLiteral("FrmSonHuoDanDaYin");
    // The minimum is stored per template under MinNumKey. The second template gets 30 so the test
    // can show that changing one template's value leaves the other alone.
    IniWriteInt(MinNumKey(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("默认模板")), section, 5, ZtInfo.IniFile);
    IniWriteInt(MinNumKey(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("别的模板")), section, 30,
                ZtInfo.IniFile);
    TFrmSonHuoDanDaYin w;
    fill(w, lsh, choice);
    QList<int> shown, redisplayed;
    // Runs during preview. The first column of the blank-row data set lists the row numbers. With
    // 3 lines and minimum 5 that gives 4 and 5. After the spin box is set to 6 and the report is
    // redisplayed, it gives 4, 5 and 6.
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        for (int r = 0; r < w.khDataSet().rowCount(); ++r)
            shown << w.khDataSet().value(r, 0).toInt();
        w.minRowsBox()->setValue(6);
        toolAction(w, QStringLiteral("重显报表"))->trigger();
        for (int r = 0; r < w.khDataSet().rowCount(); ++r)
            redisplayed << w.khDataSet().value(r, 0).toInt();
        dlg->close();
        return dlg->result();
    });
    w.YuLan();
    QCOMPARE(shown, (QList<int>{4, 5}));
    QCOMPARE(redisplayed, (QList<int>{4, 5, 6}));
    // The redisplayed page must show the new blank row's number.
    QVERIFY(w.prepared().texts(0).contains(QStringLiteral("6")));
    // Changing the spin box wrote 6 back under the default template's key, while the other
    // template keeps 30.
    QCOMPARE(IniReadInt(MinNumKey(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("默认模板")), section,
                        ZtInfo.IniFile, 0),
             6);
    QCOMPARE(IniReadInt(MinNumKey(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("别的模板")), section,
                        ZtInfo.IniFile, 0),
             30);
    // The spin box accepts 1 to 50.
    QCOMPARE(w.minRowsBox()->minimum(), 1);
    QCOMPARE(w.minRowsBox()->maximum(), 50);
}

void tst_SonHuoDanDaYin::functionsAnswerInOnePlace()
{
    TFrmSonHuoDanDaYin w;
    MemTable lines;
    lines.addColumn(QStringLiteral("spmc"), FieldType::String, 100);
    lines.appendRow({QStringLiteral("a")});
    lines.appendRow({QStringLiteral("b")});
    // Two line rows make the line-count function answer 2.
    w.SetConBiao(lines);
    // The minimum-rows function answers whatever the spin box holds, here 8.
    w.minRowsBox()->setValue(8);
    QStringList names;
    for (const report::ReportFunctionInfo &f : w.engine().functions().functions())
        names << f.name;
    // The engine registers exactly four functions.
    QCOMPARE(names.size(), 4);
    // Each case gives the function name, its parameters and the expected result, compared as
    // strings. An unknown name answers 0.
    const struct {
        const char *name;
        QVariantList params;
        QVariant result;
    } cases[] = {
        {"f单个整数转中文数", {7}, QStringLiteral("柒")},
        {"F数字转大写金额", {100.1}, QStringLiteral("壹佰元零壹角整")},
        {"f细项记录数", {}, 2},
        {"F最少打印行", {}, 8},
        {"f没有这个函数", {1}, 0},
    };
    for (const auto &c : cases) {
        const QVariant got = w.FrxRpt1UserFunction(QString::fromUtf8(c.name), c.params);
        QCOMPARE(got.toString(), c.result.toString());
        // fFunResult keeps the value of the last call, the same as the return value.
        QCOMPARE(w.fFunResult.toString(), c.result.toString());
    }
    // and through the engine, as a template calls them
    const QString tpl = m_out->filePath(QStringLiteral("functions.fr3"));
    QFile f(tpl);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A minimal template whose memo calls three of the functions. The memo spells the minimum-rows
    // function with a lower-case f, while the table above uses F. The expected 8 shows both
    // spellings reach it.
    f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="50">
<TfrxReportTitle Name="T" Height="40" Top="0" Width="300">
<TfrxMemoView Name="M" Left="0" Top="0" Width="300" Height="20" Memo.UTF8="[f单个整数转中文数(7)]/[f细项记录数()]/[f最少打印行()]"/>
</TfrxReportTitle></TfrxReportPage></TfrxReport>)");
    f.close();
    // MuBanFile is set directly, with no chooser, because ShowReport loads whatever file it names.
    w.MuBanFile = tpl;
    // ShowReport loads the template and prepares the report, so texts(0) can be read right after
    // it.
    QVERIFY(w.ShowReport());
    QVERIFY(w.prepared().texts(0).contains(QStringLiteral("柒/2/8")));
}

void tst_SonHuoDanDaYin::systemSettingsCarryTheOperator()
{
    TFrmSonHuoDanDaYin w;
    const MemTableDataSet &xtsz = w.xtszDataSet();
    // The settings data set has one row with nine fields. The fields are looked up by alias, and
    // the operator is the account set's default employee.
    QCOMPARE(xtsz.rowCount(), 1);
    QCOMPARE(xtsz.fieldCount(), 9);
    const int company = xtsz.fieldIndex(QStringLiteral("公司名称"));
    const int op = xtsz.fieldIndex(QStringLiteral("当前操作员"));
    QVERIFY(company >= 0 && op >= 0);
    QCOMPARE(xtsz.value(0, company).toString(), kCompany);
    QCOMPARE(xtsz.value(0, op).toString(), QStringLiteral("默认员工"));
    QCOMPARE(w.windowTitle(), QStringLiteral("送货单打印"));
    // the header aliases come from the default column set
    QVERIFY(w.zbDataSet().aliases().contains(QStringLiteral("DJBH=单据编号")));
    QVERIFY(w.cbDataSet().aliases().contains(QStringLiteral("JE=金额")));
}

void tst_SonHuoDanDaYin::designerWritesOnlyWhatChanged()
{
    const QString lsh = saveNote(1);
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("默认模板"), QStringLiteral("预览")));
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    // The template is stored in the database twice, read once through scalar(sql) and once through
    // scalar(sql, true). Both copies are checked before and after the designer runs.
    const QString sql = QStringLiteral("select mb from dymb where mblx = 'ShdMb' and mbm = '默认模板'");
    const QByteArray local = m_zt->scalar(sql).toByteArray();
    const QByteArray master = m_zt->scalar(sql, true).toByteArray();
    TFrmSonHuoDanDaYin w;
    fill(w, lsh, choice);
    bool unchangedKept = false;
    // The designer can only be opened from the toolbar during preview, so both designer runs
    // happen inside this preview handler. Each designer handler is queued just before the action
    // that opens it.
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        // unchanged: closed at once
        m_dialogs->modalHandlers.enqueue([](QDialog *designer) {
            designer->reject();
            return int(QDialog::Rejected);
        });
        toolAction(w, QStringLiteral("设计模板"))->trigger();
        unchangedKept = m_zt->scalar(sql).toByteArray() == local && m_zt->scalar(sql, true).toByteArray() == master;
        // changed: the title edited and saved
        m_dialogs->modalHandlers.enqueue([](QDialog *dlg2) {
            auto *designer = static_cast<report::ReportDesigner *>(dlg2);
            // Edits the text of object 1 in band 0 as one undoable change, then saves before
            // closing.
            designer->document()->changeObject({0, 1}, QStringLiteral("edit"),
                                               [](report::ReportObject &o) { o.text = QStringLiteral("出 库 单"); });
            designer->save();
            designer->reject();
            return int(QDialog::Rejected);
        });
        toolAction(w, QStringLiteral("设计模板"))->trigger();
        dlg->reject();
        return dlg->result();
    });
    w.YuLan();
    QVERIFY(unchangedKept);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    // choice.file now holds the edited template, and both database copies must equal it byte for
    // byte.
    QFile file(choice.file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray edited = file.readAll();
    QVERIFY(edited != local);
    QCOMPARE(m_zt->scalar(sql).toByteArray(), edited);
    QCOMPARE(m_zt->scalar(sql, true).toByteArray(), edited);
    // The preview was prepared again from the edited file, so the new title shows on its first
    // page.
    QVERIFY(w.prepared().texts(0).contains(QStringLiteral("出 库 单")));   // the preview was reloaded
}

void tst_SonHuoDanDaYin::designerNeedsPermission()
{
    const QString lsh = saveNote(1);
    m_dialogs->modalHandlers.enqueue(chooseTemplate(QStringLiteral("默认模板"), QStringLiteral("预览")));
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    // Withdraws the permission to manage templates before the window opens.
    QVERIFY(m_zt->withdrawTemplatePermission());
    TFrmSonHuoDanDaYin w;
    fill(w, lsh, choice);
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        dlg->show();
        toolAction(w, QStringLiteral("设计模板"))->trigger();
        dlg->reject();
        return dlg->result();
    });
    w.YuLan();
    // The one message names the missing permission.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("此操作需要：打印模板管理 权限！")});
    // No designer handler was queued, so an opened designer would have counted as unscripted.
    QCOMPARE(m_dialogs->unscripted, 0);   // the designer did not open
}

QTEST_MAIN(tst_SonHuoDanDaYin)
#include "tst_SonHuoDanDaYin.moc"

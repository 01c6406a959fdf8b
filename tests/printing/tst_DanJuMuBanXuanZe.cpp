// The template store and the chooser on a real account set: list, memory of the
// last template and printer, print / preview / cancel, import with the naming
// rule, rename, delete and the permission they need.
#include "DanJuGuanLiPeiZhi.h"
#include "DanJuMuBanXuanZe.h"
#include "IniCaoZuo.h"
#include "MuBanCunChu.h"
#include "PrintFixtures.h"
#include "PrinterChoice.h"
#include "PromptAnswers.h"
#include "WangLuoBan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QStringList listed(const TfrmDanJuMuBanXuanZe &c)
{
    QStringList names;
    for (int i = 0; i < c.templateList()->count(); ++i)
        names << c.templateList()->item(i)->text();
    return names;
}

const QString kSection = QStringLiteral("frmDanJuMuBanXuanZe");

}   // namespace

class tst_DanJuMuBanXuanZe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importName_data();
    void importName();
    void renameRefusal_data();
    void renameRefusal();

    void opensOnLastTemplateAndPrinter();
    void fallbacksForVanishedTemplateAndPrinter();
    void emptyType();
    void previewExtractsTemplateAndRemembers();
    void printNeedsPrinterAndTemplateStillThere();
    void cancelChoosesNothing();
    void importStoresUnderFreeNameInBothDatabases();
    void importRefusesWhatTheEngineCannotLoad();
    void renameAndItsRefusals();
    void deleteAsksFirst();
    void managementNeedsPermission();
    void networkedChangesTheServerCopyFirst_data();
    void networkedChangesTheServerCopyFirst();

private:
    // Opens a chooser on a type and waits until its list is loaded.
    std::unique_ptr<TfrmDanJuMuBanXuanZe> chooser(const QString &mblx);
    QString writeFile(const QString &name, const QByteArray &bytes);
    void addLocal(const QString &mblx, const QString &mbm);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<PrintAccountSet> m_zt;
    std::unique_ptr<QTemporaryDir> m_files;
    int m_n = 0;
};

void tst_DanJuMuBanXuanZe::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_DanJuMuBanXuanZe::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<PrintAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("xz%1").arg(++m_n), &why), qPrintable(why));
    m_files = std::make_unique<QTemporaryDir>();
}

void tst_DanJuMuBanXuanZe::cleanup()
{
    m_zt.reset();
    m_dialogs.reset();
}

std::unique_ptr<TfrmDanJuMuBanXuanZe> tst_DanJuMuBanXuanZe::chooser(const QString &mblx)
{
    auto c = std::make_unique<TfrmDanJuMuBanXuanZe>();
    c->MuBanLeiXin = mblx;
    c->show();
    if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
        qWarning("the chooser did not load its list");
    return c;
}

QString tst_DanJuMuBanXuanZe::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_files->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

void tst_DanJuMuBanXuanZe::addLocal(const QString &mblx, const QString &mbm)
{
    const QByteArray tpl = defaultTemplate(*m_zt, SonHuoDanGuanLiPeiZhi().muBanName());
    QString error;
    QVERIFY2(ExecMuBanSql(Dm1->SqlConXiangGuanSeZhi(), MuBanSql::insert(mblx, mbm), &tpl, &error), qPrintable(error));
}

void tst_DanJuMuBanXuanZe::importName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::newRow("free") << "/x/送货单.fr3" << QStringList{} << "送货单";
    QTest::newRow("taken twice") << "/x/送货单.fr3" << QStringList{"送货单", "送货单(1)"} << "送货单(2)";
    QTest::newRow("gap is filled") << "送货单.fr3" << QStringList{"送货单", "送货单(2)"} << "送货单(1)";
    QTest::newRow("every extension text goes") << "/x/a.fr3.fr3" << QStringList{} << "a";
    QTest::newRow("other types do not count") << "/x/b.fr3" << QStringList{"B"} << "b";
}

void tst_DanJuMuBanXuanZe::importName()
{
    QFETCH(QString, file);
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QCOMPARE(MuBanDaoRuMin(file, existing), name);
}

void tst_DanJuMuBanXuanZe::renameRefusal_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("new name") << "新模板"
                              << "";
    QTest::newRow("empty") << ""
                           << "模板名不能为空！";
    QTest::newRow("blanks only") << "   "
                                 << "模板名不能为空！";
    QTest::newRow("another template's name") << "乙"
                                             << "已有同名模板！";
    QTest::newRow("its own name") << "甲"
                                  << "";
}

void tst_DanJuMuBanXuanZe::renameRefusal()
{
    QFETCH(QString, newName);
    QFETCH(QString, refusal);
    QCOMPARE(MuBanGaiMinJuJue(newName, QStringLiteral("甲"), {QStringLiteral("甲"), QStringLiteral("乙")}), refusal);
}

void tst_DanJuMuBanXuanZe::opensOnLastTemplateAndPrinter()
{
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("A模板"));
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("Z模板"));
    addLocal(QStringLiteral("XstjAnRMb"), QStringLiteral("其他"));
    IniWriteStr(QStringLiteral("ShdMbLastTemp"), kSection, QStringLiteral("Z模板"), ZtInfo.IniFile);
    IniWriteStr(QStringLiteral("Cbb1Text"), kSection, PdfDaYinJiMin(), ZtInfo.IniFile);
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    QCOMPARE(c->windowTitle(), QStringLiteral("请选择打印模板"));
    QCOMPARE(listed(*c), (QStringList{QStringLiteral("A模板"), QStringLiteral("Z模板"), QStringLiteral("默认模板")}));
    QCOMPARE(c->templateList()->currentItem()->text(), QStringLiteral("Z模板"));
    QCOMPARE(c->printerList()->currentText(), PdfDaYinJiMin());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void tst_DanJuMuBanXuanZe::fallbacksForVanishedTemplateAndPrinter()
{
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("A模板"));
    IniWriteStr(QStringLiteral("ShdMbLastTemp"), kSection, QStringLiteral("已删除"), ZtInfo.IniFile);
    IniWriteStr(QStringLiteral("Cbb1Text"), kSection, QStringLiteral("已卸载打印机"), ZtInfo.IniFile);
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    QCOMPARE(c->templateList()->currentItem()->text(), QStringLiteral("A模板"));
    QCOMPARE(c->printerList()->currentText(), DangQianDaYinJi());                           // the current printer
    QCOMPARE(c->printerList()->itemText(c->printerList()->count() - 1), PdfDaYinJiMin());   // ours, always
}

void tst_DanJuMuBanXuanZe::emptyType()
{
    // a type without templates says so and asks for one (the printers: tst_PdfDaYinJi)
    auto c2 = chooser(QStringLiteral("没有的类型"));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("没有可用打印模板！")});
    QVERIFY(listed(*c2).isEmpty());
    m_dialogs->clear();
    button(c2.get(), QStringLiteral("打印"))->click();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().caption, QStringLiteral("提示"));
    QCOMPARE(m_dialogs->shown.first().text, QStringLiteral("请选择一个模板"));
    QCOMPARE(m_dialogs->shown.first().icon, MessageIcon::Information);
    QCOMPARE(c2->XuanZeJieGuo, MbXzQx);
    QVERIFY(c2->isVisible());
}

void tst_DanJuMuBanXuanZe::previewExtractsTemplateAndRemembers()
{
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("A模板"));
    QFile::remove(MuBanTempFile());
    m_dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        dlg->show();
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
            return int(QDialog::Rejected);
        c->templateList()->setCurrentRow(c->templateList()->count() - 1);   // 默认模板
        c->printerList()->setCurrentText(PdfDaYinJiMin());
        button(c, QStringLiteral("预览"))->click();
        return dlg->result();
    });
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    QCOMPARE(choice.result, MbXzYl);
    QCOMPARE(choice.name, QStringLiteral("默认模板"));
    QCOMPARE(choice.file, ZtInfo.Path + QStringLiteral("temp.fr3"));
    QFile f(choice.file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), defaultTemplate(*m_zt, SonHuoDanGuanLiPeiZhi().muBanName()));
    QCOMPARE(DangQianDaYinJi(), PdfDaYinJiMin());
    QCOMPARE(IniReadStr(QStringLiteral("ShdMbLastTemp"), kSection, ZtInfo.IniFile, {}), QStringLiteral("默认模板"));
    QCOMPARE(IniReadStr(QStringLiteral("Cbb1Text"), kSection, ZtInfo.IniFile, {}), PdfDaYinJiMin());
    // the memory is per type
    QCOMPARE(IniReadStr(QStringLiteral("XstjAnRMbLastTemp"), kSection, ZtInfo.IniFile, QStringLiteral("-")),
             QStringLiteral("-"));
}

void tst_DanJuMuBanXuanZe::printNeedsPrinterAndTemplateStillThere()
{
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("A模板"));
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    // the template vanished after the list was read
    QString error;
    QVERIFY(ExecMuBanSql(Dm1->SqlConXiangGuanSeZhi(),
                         MuBanSql::remove(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("A模板")), nullptr,
                         &error));
    button(c.get(), QStringLiteral("打印"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("打印模板不存在！")});
    QVERIFY(c->isVisible());
    QCOMPARE(c->XuanZeJieGuo, MbXzQx);

    c->templateList()->setCurrentRow(1);   // 默认模板
    button(c.get(), QStringLiteral("打印"))->click();
    QCOMPARE(c->XuanZeJieGuo, MbXzDy);
    QCOMPARE(c->MuBanMin, QStringLiteral("默认模板"));
    QVERIFY(!c->isVisible());
}

void tst_DanJuMuBanXuanZe::cancelChoosesNothing()
{
    m_dialogs->modalHandlers.enqueue([](QDialog *dlg) {
        dlg->show();
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
            return int(QDialog::Rejected);
        button(c, QStringLiteral("取消"))->click();
        return dlg->result();
    });
    const MuBanXuanZe choice = XuanZeMuBan(SonHuoDanGuanLiPeiZhi().muBanName());
    QCOMPARE(choice.result, MbXzQx);
    QVERIFY(choice.file.isEmpty());
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(IniReadStr(QStringLiteral("ShdMbLastTemp"), kSection, ZtInfo.IniFile, QStringLiteral("-")),
             QStringLiteral("-"));
    // closed any other way: the same
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    c->close();
    QCOMPARE(c->XuanZeJieGuo, MbXzQx);
    QVERIFY(c->MubanFileName.isEmpty());
}

void tst_DanJuMuBanXuanZe::importStoresUnderFreeNameInBothDatabases()
{
    const QByteArray tpl = defaultTemplate(*m_zt, SonHuoDanGuanLiPeiZhi().muBanName());
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("送货单"));
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("送货单(1)"));
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    m_dialogs->fileNames.enqueue(writeFile(QStringLiteral("送货单.fr3"), tpl));
    m_dialogs->fileNames.enqueue(writeFile(QStringLiteral("O'Neil.fr3.fr3"), tpl));
    button(c.get(), QStringLiteral("加入模板"))->click();
    button(c.get(), QStringLiteral("加入模板"))->click();
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(listed(*c).mid(3), (QStringList{QStringLiteral("送货单(2)"), QStringLiteral("O'Neil")}));
    for (bool onData : {false, true}) {
        QCOMPARE(m_zt->scalar(QStringLiteral("select mb from dymb where mblx = 'ShdMb' and mbm = '送货单(2)'"), onData)
                     .toByteArray(),
                 tpl);
        QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = 'O''Neil'"), onData).toInt(), 1);
    }
    // a cancelled file dialog does nothing
    m_dialogs->fileNames.enqueue(QString());
    button(c.get(), QStringLiteral("加入模板"))->click();
    QCOMPARE(c->templateList()->count(), 5);
}

void tst_DanJuMuBanXuanZe::importRefusesWhatTheEngineCannotLoad()
{
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    const int before = m_zt->scalar(QStringLiteral("select count(*) from dymb")).toInt();
    for (const QByteArray &junk : {QByteArray("not a template"), QByteArray(), QByteArray("<TfrxReport><broken")}) {
        m_dialogs->clear();
        m_dialogs->fileNames.enqueue(writeFile(QStringLiteral("坏.fr3"), junk));
        button(c.get(), QStringLiteral("加入模板"))->click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("此文件不是合法的打印模板文件！")});
    }
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb")).toInt(), before);
    QCOMPARE(listed(*c), QStringList{QStringLiteral("默认模板")});
}

void tst_DanJuMuBanXuanZe::renameAndItsRefusals()
{
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("甲"));
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    c->templateList()->setCurrentRow(0);   // 甲
    QStringList prompts;
    int maxLength = -1;
    m_dialogs->modalHandlers.enqueue([&](QDialog *dlg) {
        if (auto *edit = dlg->findChild<QLineEdit *>())
            maxLength = edit->maxLength();
        return typeAndConfirm(QStringLiteral("默认模板"), &prompts)(dlg);
    });
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QString()));
    m_dialogs->modalHandlers.enqueue(cancelPrompt());
    m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("乙'模板")));
    for (int i = 0; i < 4; ++i)
        button(c.get(), QStringLiteral("修改名称"))->click();
    QCOMPARE(prompts, QStringList{QStringLiteral("请输入新的模板名：")});
    QCOMPARE(maxLength, 10);
    QCOMPARE(m_dialogs->texts(), (QStringList{QStringLiteral("已有同名模板！"), QStringLiteral("模板名不能为空！")}));
    QCOMPARE(listed(*c), (QStringList{QStringLiteral("乙'模板"), QStringLiteral("默认模板")}));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = '乙''模板'")).toInt(), 1);
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = '甲'")).toInt(), 0);
}

void tst_DanJuMuBanXuanZe::deleteAsksFirst()
{
    addLocal(SonHuoDanGuanLiPeiZhi().muBanName(), QStringLiteral("甲"));
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    c->templateList()->setCurrentRow(0);
    m_dialogs->answers.enqueue(Answer::No);
    m_dialogs->answers.enqueue(Answer::Yes);
    button(c.get(), QStringLiteral("删除模板"))->click();
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = '甲'")).toInt(), 1);
    button(c.get(), QStringLiteral("删除模板"))->click();
    QCOMPARE(m_dialogs->texts(), QStringList(2, QStringLiteral("模板被删除后将无法恢复！")));
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = '甲'")).toInt(), 0);
    QCOMPARE(listed(*c), QStringList{QStringLiteral("默认模板")});
}

void tst_DanJuMuBanXuanZe::managementNeedsPermission()
{
    const int stored = m_zt->scalar(QStringLiteral("select count(*) from dymb")).toInt();
    QVERIFY(m_zt->withdrawTemplatePermission());
    auto c = chooser(SonHuoDanGuanLiPeiZhi().muBanName());
    const QString refusal = QStringLiteral("此操作需要：打印模板管理 权限！");
    for (const QString &action : {QStringLiteral("加入模板"), QStringLiteral("修改名称"), QStringLiteral("删除模板")}) {
        m_dialogs->clear();
        button(c.get(), action)->click();
        QCOMPARE(m_dialogs->texts(), QStringList{refusal});
    }
    QCOMPARE(m_dialogs->unscripted, 0);   // no file dialog, input box or question was opened
    QCOMPARE(listed(*c), QStringList{QStringLiteral("默认模板")});
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb")).toInt(), stored);
    // choosing a template needs no such permission
    button(c.get(), QStringLiteral("预览"))->click();
    QCOMPARE(c->XuanZeJieGuo, MbXzYl);
}

void tst_DanJuMuBanXuanZe::networkedChangesTheServerCopyFirst_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("cacheFails");
    QTest::addColumn<QString>("message");
    QTest::newRow("rename") << false << false << QString();
    QTest::newRow("rename, cache fails") << false << true
                                         << "服务器中的模板名已修改，但在修改本机模板时出错！错误号为：201104171008";
    QTest::newRow("delete") << true << false << QString();
    QTest::newRow("delete, cache fails") << true << true
                                         << "模板已从服务器删除，但在删除本机模板时出错！错误号为：201104171008";
}

void tst_DanJuMuBanXuanZe::networkedChangesTheServerCopyFirst()
{
    QFETCH(bool, remove);
    QFETCH(bool, cacheFails);
    QFETCH(QString, message);
    // The account set's data.mdb stands for the server's copy and dymb.mdb for the
    // workstation's cache: both are open already, so naming a server changes only
    // what the chooser does.
    addLocal(QStringLiteral("ShdMb"), QStringLiteral("甲"));
    QVERIFY(m_zt->write({QStringLiteral("insert into dymb (mblx, mbm, mb) values ('ShdMb', '甲', 'x')")}));
    auto c = chooser(QStringLiteral("ShdMb"));
    c->templateList()->setCurrentRow(0);
    if (cacheFails)
        QVERIFY(QSqlQuery(Dm1->SqlConXiangGuanSeZhi()).exec(QStringLiteral("drop table dymb")));
    FuWuQi.Host = QStringLiteral("127.0.0.1");
    const auto local = qScopeGuard([] { FuWuQi = TFuWuQi(); });
    if (remove) {
        m_dialogs->answers.enqueue(Answer::Yes);
        button(c.get(), QStringLiteral("删除模板"))->click();
    } else {
        m_dialogs->modalHandlers.enqueue(typeAndConfirm(QStringLiteral("乙")));
        button(c.get(), QStringLiteral("修改名称"))->click();
    }
    // the server's copy changed whatever became of the cache
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = '甲'"), true).toInt(), 0);
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = '乙'"), true).toInt(), remove ? 0 : 1);
    QStringList texts = m_dialogs->texts();
    if (remove)
        texts.removeFirst();   // the question
    QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList{message});
    // the list follows the cache: an entry the cache could not change stays as it was
    QCOMPARE(c->templateList()->item(0)->text(),
             cacheFails   ? QStringLiteral("甲")
                 : remove ? QStringLiteral("默认模板")
                          : QStringLiteral("乙"));
}

QTEST_MAIN(tst_DanJuMuBanXuanZe)
#include "tst_DanJuMuBanXuanZe.moc"

// The 14 default templates of a new account set, each rendered by the print window
// of its type with a little data and read back from the PDF: title, company,
// condition, rows, totals and page numbers. PNGs of every template are left in
// <build>/print_templates for a look by eye.
#include "BaoBiaoDaYinBase.h"
#include "MuBanCunChu.h"
#include "PrintFixtures.h"
#include "ReportExport.h"
#include "SonHuoDanDaYin.h"

#include <QRegularExpression>
#include <QSpinBox>

namespace {

// A result table with the columns of a default column set and two rows: texts
// "<caption>1", "<caption>2", amounts 10.5 and 20, dates 2024-03-05.
MemTable resultTable(const TCols_kv &cols, int rows = 2)
{
    MemTable t;
    for (const TColInfo_kv &c : cols.ColInfos) {
        const FieldType type = c.Sjlx == sjlxXs    ? FieldType::Fixed
            : c.Sjlx == sjlxRq                     ? FieldType::Date
            : c.Sjlx == sjlxZs || c.Sjlx == sjlxLj ? FieldType::Integer
                                                   : FieldType::String;
        t.addColumn(c.DbZdm, type,
                    type == FieldType::String      ? 100
                        : type == FieldType::Fixed ? 18
                                                   : 0,
                    type == FieldType::Fixed ? 4 : 0);
    }
    for (int r = 1; r <= rows; ++r) {
        QVariantList row;
        for (const TColInfo_kv &c : cols.ColInfos) {
            switch (c.Sjlx) {
            case sjlxXs:
                row << (r == 1 ? 10.5 : 20.0);
                break;
            case sjlxRq:
                row << QDate(2024, 3, 5);
                break;
            case sjlxZs:
            case sjlxLj:
                row << r;
                break;
            default:
                row << c.CxXsm + QString::number(r);
            }
        }
        t.appendRow(row);
    }
    return t;
}

}   // namespace

class tst_MoRenMuBan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyDefaultTemplateRenders_data();
    void everyDefaultTemplateRenders();
    void cleanupTestCase();

private:
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<PrintAccountSet> m_zt;
    QTemporaryDir m_out;
};

void tst_MoRenMuBan::initTestCase()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<PrintAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("mr"), &why), qPrintable(why));
    XtszInfo.GonSiMin = QStringLiteral("栖桐商贸有限公司");
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = '默认模板'")).toInt(), 14);
    QCOMPARE(m_zt->scalar(QStringLiteral("select count(*) from dymb where mbm = '默认模板'"), true).toInt(), 14);
}

void tst_MoRenMuBan::cleanupTestCase()
{
    m_zt.reset();
    m_dialogs.reset();
}

void tst_MoRenMuBan::everyDefaultTemplateRenders_data()
{
    QTest::addColumn<QString>("mblx");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    const QStringList recon{QStringLiteral("2024-03-01 至 2024-03-31"), QStringLiteral("华东五金")};
    const QStringList stats{QStringLiteral("日期从2024-03-01到2024-03-31")};
    QTest::newRow("ShdMb") << "ShdMb"
                           << "送货单" << QStringList{"华东五金",    "No-001",         "商品名称1", "商品名称2",
                                                      "合计：30.50", "叁拾元零伍角整", "收货地址1"};
    QTest::newRow("ShMxTjMb") << "ShMxTjMb"
                              << "送货明细对账单" << recon + QStringList{"商品名称1", "30.50"};
    QTest::newRow("ShdjTjMb") << "ShdjTjMb"
                              << "送货单对账单" << recon + QStringList{"单据编号2", "30.50"};
    const struct {
        const char *mblx, *title, *first;
    } stat[] = {
        {"XsMxtjAnRMb", "销售明细情况报表（按日）", "日期1"},
        {"XsMxtjAnYMb", "销售明细情况报表（按月）", "日期1"},
        {"XsMxtjAnNMb", "销售明细情况报表（按年）", "日期1"},
        {"XsMxtjAnKhMb", "销售明细情况报表（按客户）", "客户名称1"},
        {"XsMxtjAnJsrMb", "销售明细情况报表（按经手人）", "经手人姓名1"},
        {"XsMxtjAnSpMb", "销售明细情况报表（按商品）", "商品1"},
        {"XstjAnRMb", "销售整体情况报表（按日）", "日期1"},
        {"XstjAnYMb", "销售整体情况报表（按月）", "日期1"},
        {"XstjAnNMb", "销售整体情况报表（按年）", "日期1"},
        {"XstjAnKhMb", "销售整体情况报表（按客户）", "客户名称1"},
        {"XstjAnJsrMb", "销售整体情况报表（按经手人）", "经手人姓名2"},
    };
    for (const auto &s : stat)
        QTest::newRow(s.mblx) << s.mblx << QString::fromUtf8(s.title)
                              << stats + QStringList{QString::fromUtf8(s.first), QStringLiteral("30.50")};
}

void tst_MoRenMuBan::everyDefaultTemplateRenders()
{
    QFETCH(QString, mblx);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    const QString file = m_out.filePath(mblx + QStringLiteral(".fr3"));
    QVERIFY(GetDyMb(Dm1->SqlConXiangGuanSeZhi(), mblx, QStringLiteral("默认模板"), file));
    std::unique_ptr<TFrmDaYinBase> w = DaYinChuangKouFor(mblx);
    QVERIFY(w);
    w->MuBanLeiXin = mblx;
    w->MuBanMin = QStringLiteral("默认模板");
    w->MuBanFile = file;
    if (auto *note = qobject_cast<TFrmSonHuoDanDaYin *>(w.get())) {
        MemTable header = resultTable(note->Zbzd, 1);
        header.setValue(0, header.indexOf(QStringLiteral("DJBH")), QStringLiteral("No-001"));
        header.setValue(0, header.indexOf(QStringLiteral("WLDW")), QStringLiteral("华东五金"));
        MemTable lines = resultTable(note->Cbzd);
        note->SetZhuBiao(header);
        note->SetConBiao(lines);
        note->minRowsBox()->setValue(5);
        note->buKonhang();
    } else {
        auto *rpt = qobject_cast<TFrmBaoBiaoDaYinBase *>(w.get());
        QVERIFY(rpt);
        rpt->SetZhuBiao(resultTable(rpt->Zbzd));
        MemTable tj = TiaoJianBiao(rpt->peiZhi());
        QVariantList row;
        for (int c = 0; c < tj.columnCount(); ++c) {
            const QString f = tj.column(c).name;
            row << (f == QLatin1String("QiRi")                   ? QVariant(QDate(2024, 3, 1))
                        : f == QLatin1String("ZhiRi")            ? QVariant(QDate(2024, 3, 31))
                        : f == QLatin1String("WangLaiDanWeiMin") ? QVariant(QStringLiteral("华东五金"))
                        : f == QLatin1String("ZonTiaoJian") ? QVariant(QStringLiteral("日期从2024-03-01到2024-03-31"))
                                                            : QVariant());
        }
        tj.appendRow(row);
        rpt->SetTiaoJian(tj);
        rpt->SetOtherCds();
    }
    QVERIFY(w->ShowReport());
    QVERIFY2(w->prepared().errors.isEmpty(), qPrintable(w->prepared().errors.join(u'\n')));
    QCOMPARE(w->prepared().pages.size(), 1);
    const QString pdf = m_out.filePath(mblx + QStringLiteral(".pdf"));
    QVERIFY(report::exportPdf(w->prepared(), pdf));
    // Blanks are left out on both sides: pdftotext keeps or drops those between
    // Chinese characters ("送 货 单") as the face's spacing suggests.
    const QString text = pdfText(pdf);
    const auto noBlanks = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
    for (const QString &t :
         QStringList{title, QStringLiteral("栖桐商贸有限公司"), QStringLiteral("第1页/共1页")} + texts)
        QVERIFY2(noBlanks(text).contains(noBlanks(t)), qPrintable(t + QStringLiteral(" missing in:\n") + text));
    const QString pngDir = QString::fromLocal8Bit(qgetenv("SHDGL_BUILD_DIR")) + QStringLiteral("/print_templates");
    QDir().mkpath(pngDir);
    QVERIFY(report::exportImages(w->prepared(), pngDir, mblx, QStringLiteral("png"), 110, nullptr));
}

QTEST_MAIN(tst_MoRenMuBan)
#include "tst_MoRenMuBan.moc"

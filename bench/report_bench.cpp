// Prepares a 1 000-line statement and exports it to PDF.
// Goals: preparing under 1 s, the PDF under 2 s. Then what a job for a cups-pdf
// queue adds to that PDF (its fonts without PostScript names, PdfFontFiles.h),
// median and spread of seven runs.
#include "ReportDataSource.h"
#include "PdfFontFiles.h"
#include "ReportEngine.h"
#include "ReportExport.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace report;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString bands = QStringLiteral(
        "<TfrxPageHeader Name=\"PH\" Top=\"0\" Height=\"40\"><TfrxMemoView Name=\"T\" Width=\"700\" Height=\"30\" Font.Height=\"-20\" HAlign=\"haCenter\" Text=\"送货明细对账单\"/></TfrxPageHeader>"
        "<TfrxMasterData Name=\"M\" Top=\"60\" Height=\"18.9\" DataSetName=\"明细表\">");
    const char *fields[] = {"单据编号", "业务日期", "商品名称", "数量", "单价", "金额"};
    for (int i = 0; i < 6; ++i)
        bands += QStringLiteral("<TfrxMemoView Name=\"F%1\" Left=\"%2\" Width=\"115\" Height=\"18.9\" Frame.Typ=\"15\" Font.Height=\"-12\" %3 Text=\"[明细表.&quot;%4&quot;]\"/>")
                     .arg(i).arg(i * 115).arg(i >= 3 ? QStringLiteral("HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"#,##0.00\"") : QString())
                     .arg(QString::fromUtf8(fields[i]));
    bands += QStringLiteral("</TfrxMasterData><TfrxReportSummary Name=\"S\" Top=\"100\" Height=\"20\"><TfrxMemoView Name=\"Sum\" Width=\"690\" Height=\"20\" HAlign=\"haRight\" Text=\"合计 [FormatFloat('#,##0.00', SUM(&lt;明细表.&quot;金额&quot;&gt;))]\"/></TfrxReportSummary>"
                            "<TfrxPageFooter Name=\"PF\" Top=\"140\" Height=\"20\"><TfrxMemoView Name=\"P\" Width=\"690\" Height=\"20\" HAlign=\"haRight\" Text=\"第[Page#]页 共[TotalPages#]页\"/></TfrxPageFooter>");
    ReportEngine engine;
    if (!engine.loadFromData(QStringLiteral("<TfrxReport><TfrxReportPage Name=\"P1\" PaperWidth=\"210\" PaperHeight=\"297\">%1</TfrxReportPage></TfrxReport>").arg(bands).toUtf8())) {
        std::fprintf(stderr, "template: %s\n", qPrintable(engine.lastError()));
        return 1;
    }
    MemoryDataSet ds(QStringLiteral("明细表"), {"djbh", "ywrq", "pm", "sl", "dj", "je"});
    ds.setAliases({"djbh=单据编号", "ywrq=业务日期", "pm=商品名称", "sl=数量", "dj=单价", "je=金额"});
    for (int i = 0; i < 1000; ++i)
        ds.appendRow({QStringLiteral("SH2024%1").arg(i, 5, 10, QLatin1Char('0')), QDate(2024, 1, 1).addDays(i % 365),
                      QStringLiteral("不锈钢螺丝 M%1").arg(i % 20), double(i % 50 + 1), 1.25, (i % 50 + 1) * 1.25});
    engine.addDataSet(&ds);

    QElapsedTimer t;
    t.start();
    const PreparedReport report = engine.prepare();
    const qint64 prepareMs = t.elapsed();
    QTemporaryDir dir;
    t.restart();
    QString error;
    if (!exportPdf(report, dir.filePath("statement.pdf"), &error)) {
        std::fprintf(stderr, "pdf: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 pdfMs = t.elapsed();
    std::printf("report_pages = %lld pages\n", qlonglong(report.pages.size()));
    std::printf("report_prepare_1000_lines = %lld ms\n", prepareMs);
    std::printf("report_pdf_1000_lines = %lld ms\n", pdfMs);
    std::printf("report_pdf_size = %lld bytes\n", qlonglong(QFileInfo(dir.filePath("statement.pdf")).size()));
    std::vector<double> unnamed;
    for (int i = 0; i < 7; ++i) {
        const QString copy = dir.filePath(QStringLiteral("job%1.pdf").arg(i));
        QFile::copy(dir.filePath("statement.pdf"), copy);
        t.restart();
        if (!fontsWithoutPostScriptNames(copy, &error)) {
            std::fprintf(stderr, "cups-pdf fonts: %s\n", qPrintable(error));
            return 1;
        }
        unnamed.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(unnamed.begin(), unnamed.end());
    std::printf("report_pdf_cups_pdf_fonts = %.1f ms\n", unnamed[unnamed.size() / 2]);
    std::printf("report_pdf_cups_pdf_fonts_spread = %.1f ms\n", unnamed.back() - unnamed.front());
    std::printf("report_pdf_cups_pdf_fonts_added = %lld bytes\n",
                qlonglong(QFileInfo(dir.filePath("job0.pdf")).size() - QFileInfo(dir.filePath("statement.pdf")).size()));
    return 0;
}

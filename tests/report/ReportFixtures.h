#pragma once
// Shared by the report tests: fixture paths and the data of a small delivery note.
#include "ReportDataSource.h"
#include "ReportEngine.h"

#include <QProcess>
#include <QString>
#include <QtTest>

// What a tool (pdftotext, pdffonts, pdfinfo…) prints on its standard output; empty
// when it does not end within two minutes.
inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString fixture(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("SHDGL_SOURCE_DIR")) + QStringLiteral("/tests/report/fixtures/") + name;
}

// The data sets a delivery note print hands to the engine: header, lines, blank
// rows up to `minimumLines`, system settings.
struct DeliveryNoteData {
    report::MemoryDataSet header{QStringLiteral("主表"), {QStringLiteral("djbh"), QStringLiteral("khmc"), QStringLiteral("ywrq")}};
    report::MemoryDataSet lines{QStringLiteral("从表"), {QStringLiteral("pm"), QStringLiteral("sl"), QStringLiteral("dj"), QStringLiteral("je")}};
    report::MemoryDataSet blank{QStringLiteral("空行"), {QStringLiteral("xh")}};
    report::MemoryDataSet settings{QStringLiteral("系统设置"), {QStringLiteral("gsm")}};

    DeliveryNoteData(int lineCount, int minimumLines)
    {
        header.setAliases({QStringLiteral("djbh=单据编号"), QStringLiteral("khmc=客户名称"), QStringLiteral("ywrq=业务日期")});
        header.appendRow({QStringLiteral("SH001"), QStringLiteral("华东五金"), QDate(2024, 3, 5)});
        lines.setAliases({QStringLiteral("pm=商品名称"), QStringLiteral("sl=数量"), QStringLiteral("dj=单价"), QStringLiteral("je=金额")});
        for (int i = 1; i <= lineCount; ++i)
            lines.appendRow({QStringLiteral("螺丝%1").arg(i), double(i), 12.5, 12.5 * i});
        blank.setAliases({QStringLiteral("xh=序号")});
        for (int i = lineCount + 1; i <= minimumLines; ++i)
            blank.appendRow({i});
        settings.setAliases({QStringLiteral("gsm=公司名称")});
        settings.appendRow({QStringLiteral("栖桐商贸")});
    }

    void addTo(report::ReportEngine &e) const
    {
        e.addDataSet(&header);
        e.addDataSet(&lines);
        e.addDataSet(&blank);
        e.addDataSet(&settings);
    }
};

// Texts of the items named `name` on a page, in order.
inline QStringList textsOf(const report::PreparedPage &page, const QString &name)
{
    QStringList out;
    for (const auto &it : page.items)
        if (it.name == name)
            out << it.text;
    return out;
}

inline QList<const report::PreparedItem *> itemsOf(const report::PreparedPage &page, const QString &name)
{
    QList<const report::PreparedItem *> out;
    for (const auto &it : page.items)
        if (it.name == name)
            out << &it;
    return out;
}

// Every item of a page where it stands and what it says: pages compared whole.
inline QStringList pageItems(const report::PreparedPage &page)
{
    QStringList out;
    for (const auto &it : page.items)
        out << QStringLiteral("%1@%2,%3,%4,%5:%6")
                   .arg(it.name)
                   .arg(it.rect.x())
                   .arg(it.rect.y())
                   .arg(it.rect.width())
                   .arg(it.rect.height())
                   .arg(it.text);
    return out;
}

// The pages as the engine hands them over one by one (prepare with a sink), each
// compared with the pages it keeps when asked for all at once.
inline void compareHandedWithKept(const report::ReportEngine &e)
{
    const report::PreparedReport kept = e.prepare();
    QList<QStringList> handed;
    const auto h = e.prepare({[&](report::PreparedPage &&p) {
                                  handed << pageItems(p);
                                  return true;
                              },
                              {}});
    QVERIFY(!h.stopped);
    QCOMPARE(h.pages, kept.pages.size());
    QCOMPARE(h.errors, kept.errors);
    QCOMPARE(handed.size(), kept.pages.size());
    for (int i = 0; i < handed.size(); ++i)
        QCOMPARE(handed[i], pageItems(kept.pages[i]));
}

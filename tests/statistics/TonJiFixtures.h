#pragma once
// A real account set for the statistics tests: a fresh copy of the template folder,
// the data service logged in as "默认员工", and sample books over three years and a
// leap day: partners, handlers and products in categories with subcategories (and
// some without a category), a quote and a "%" in names, audited and open notes,
// settled and unsettled, a voided note, discounts, freight, a product without a
// model and a line of zero quantity.
#include "AppInfo.h"
#include "AppState.h"
#include "Currency.h"
#include "KvClasses.h"
#include "Md5Routines.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "TestZangTao.h"
#include "ViewsAgainstBase.h"

#include <QDate>
#include <memory>

class TonJiZhangTao : public TestZangTao {
public:
    bool open(TestInstall &install, const QString &dir, QString *why)
    {
        return TestZangTao::open(install, dir, why, true);
    }

    // The sample books; false (with the failing write's text) on failure.
    bool fillSample(QString *why)
    {
        QStringList s;
        auto cat = [&](const char *table, const char *code, const char *name, const char *parent, int level) {
            s << QStringLiteral("insert into %1 (lbbh, lbmc, flbh, cc) values ('%2', '%3', %4, %5)")
                     .arg(QLatin1String(table), QLatin1String(code), QString::fromUtf8(name),
                          parent ? QuotedStr(QLatin1String(parent)) : QStringLiteral("null"))
                     .arg(level);
        };
        cat("wldwfl", "W1", "批发", nullptr, 1);
        cat("wldwfl", "W11", "华东", "W1", 2);
        cat("wldwfl", "W2", "零售", nullptr, 1);
        cat("ygfl", "Y1", "销售部", nullptr, 1);
        cat("ygfl", "Y11", "一组", "Y1", 2);
        cat("spfl", "S1", "五金", nullptr, 1);
        cat("spfl", "S11", "紧固件", "S1", 2);
        cat("spfl", "S2", "工具", nullptr, 1);
        auto code = [](const char *c) { return c ? QuotedStr(QLatin1String(c)) : QStringLiteral("null"); };
        for (const auto &[id, name, lb] : kPartners)
            s << QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('%1', %2, %3)")
                     .arg(QLatin1String(id), QuotedStr(QString::fromUtf8(name)), code(lb));
        for (const auto &[id, name, lb] : kHandlers)
            s << QStringLiteral("insert into ygzl (id, ygxm, lbbh, kdl) values ('%1', %2, %3, 0)")
                     .arg(QLatin1String(id), QuotedStr(QString::fromUtf8(name)), code(lb));
        for (const auto &[id, name, model, lb] : kProducts)
            s << QStringLiteral("insert into spzl (id, spmc, xhgg, lbbh) values ('%1', %2, %3, %4)")
                     .arg(QLatin1String(id), QuotedStr(QString::fromUtf8(name)), QuotedStr(QString::fromUtf8(model)),
                          code(lb));
        for (int i = 0; i < kNotes; ++i)
            addNote(s, i);
        // A leap day whose only line has no quantity: the day and the product have
        // no average price.
        s << QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh) values "
                            "('Z0', 'No-Z0', '华东五金', '张三', '2012-2-29', 0, 0, 0, 5, 1, 1)");
        s << QStringLiteral(
            "insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('Z0', 1, '样品', '', 3, 0, 0)");
        return write(s, why);
    }

    static constexpr int kNotes = 60;

    struct Named {
        const char *id;
        const char *name;
        const char *lb;
    };
    static constexpr Named kPartners[] = {
        {"K1", "华东五金", "W11"}, {"K2", "批发'总店", "W1"}, {"K3", "100%商行", "W2"}, {"K4", "散客", nullptr}};
    static constexpr Named kHandlers[] = {{"E1", "张三", "Y1"}, {"E2", "李四", "Y11"}, {"E3", "王五", nullptr}};
    struct Product {
        const char *id;
        const char *name;
        const char *model;
        const char *lb;
    };
    static constexpr Product kProducts[] = {{"P1", "螺丝", "M3", "S11"},
                                            {"P2", "螺丝", "M4", "S11"},
                                            {"P3", "螺母", "", "S1"},
                                            {"P4", "扳手", "10寸", "S2"},
                                            {"P5", "样品", "", "S2"}};


private:
    static QString num(Currency c) { return c.toString(4); }

    // Note i: spread over 2010-01-15 … 2013-10, every customer, handler and state.
    void addNote(QStringList &s, int i)
    {
        const QString lsh = QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0'));
        const QDate day = QDate(2010, 1, 15).addDays(i * 23);
        const Named &k = kPartners[(i * 7) % 4];
        const Named &e = kHandlers[(i * 5) % 3];
        const int lines = 1 + i % 4;
        Currency djje;
        for (int j = 0; j < lines; ++j) {
            const Product &p = kProducts[(i + j) % 4];
            const Currency sl = (Currency(1 + (i * 3 + j) % 7) + (j % 2 ? Currency::fromRaw(5000) : Currency())).value();
            const Currency dj = Currency::fromRaw(12500 * (1 + (i + 2 * j) % 9));
            const Currency je = Currency::fromRaw(sl.raw() * dj.raw() / Currency::Scale);
            djje = (djje + je).value();
            s << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dj, sl, je) values ('%1', %2, %3, %4, %5, "
                                "%6, %7)")
                     .arg(lsh)
                     .arg(j + 1)
                     .arg(QuotedStr(QString::fromUtf8(p.name)), QuotedStr(QString::fromUtf8(p.model)), num(dj), num(sl),
                          num(je));
        }
        const Currency yhje = i % 5 == 0 ? Currency::fromRaw(15000) : Currency();
        const Currency yf = i % 4 == 0 ? Currency(20) : Currency();
        const Currency yjje = i % 2 == 0 ? (djje - yhje).value() : (i % 3 == 0 ? Currency(10) : Currency());
        const int yx = i % 17 == 5 ? 0 : 1;
        const int ysh = i % 3 == 0 ? 1 : 0;
        // the header goes first: the lines refer to it
        s.insert(s.size() - lines,
                 QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh) "
                                "values ('%1', 'No-%2', %3, %4, '%5', %6, %7, %8, %9, %10, %11)")
                     .arg(lsh)
                     .arg(i)
                     .arg(QuotedStr(QString::fromUtf8(k.name)), QuotedStr(QString::fromUtf8(e.name)),
                          day.toString(Qt::ISODate), num(djje), num(yjje), num(yhje), num(yf))
                     .arg(yx)
                     .arg(ysh));
    }
};


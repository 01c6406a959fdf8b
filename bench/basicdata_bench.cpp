// Speed of the products management window on a large account set: 100 000 products
// in 500 categories (50 top-level categories with 9 below each). Measures, through the
// real window offscreen (set QT_QPA_PLATFORM=offscreen), the first load after showing
// (page 1, count and tree), page 1 000, a search by name and a switch of category;
// each the median of several runs. Prints "name = value unit" lines.
#include "AppInfo.h"
#include "AppState.h"
#include "FbConnection.h"
#include "JiBenZiLiaoChuangKou.h"
#include "Md5Routines.h"
#include "SuJuMuKuai.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Products = 100000;
constexpr int TopCategories = 50;
constexpr int SubCategories = 9;   // per top category
constexpr int Repeats = 7;

[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "basicdata_bench: %s\n", qPrintable(what));
    std::exit(1);
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s = %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

void run(QSqlQuery &q)
{
    if (!q.exec())
        die(sqlErrorText(q.lastError()));
}

QString categoryCode(int i)
{
    return QStringLiteral("2024010100%1").arg(i, 7, 10, QLatin1Char('0'));
}

// Categories and products straight through one connection, in one transaction.
void fill(const QString &dbPath)
{
    FbConnection con;
    if (!con.open(dbPath))
        die(con.errorText());
    QSqlDatabase db = con.database();
    if (!db.transaction())
        die(sqlErrorText(db.lastError()));
    QSqlQuery q(db);
    q.exec(QStringLiteral("delete from spfl"));
    q.prepare(QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values (?, ?, ?, ?)"));
    int n = 0;
    for (int t = 0; t < TopCategories; ++t) {
        const QString top = categoryCode(n++);
        q.addBindValue(top);
        q.addBindValue(QStringLiteral("大类%1").arg(t));
        q.addBindValue(QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(1);
        run(q);
        for (int s = 0; s < SubCategories; ++s) {
            q.addBindValue(categoryCode(n++));
            q.addBindValue(QStringLiteral("小类%1-%2").arg(t).arg(s));
            q.addBindValue(top);
            q.addBindValue(2);
            run(q);
        }
    }
    QSqlQuery p(db);
    p.prepare(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, lbbh, jm) values (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Products; ++i) {
        p.addBindValue(QStringLiteral("2024010112%1").arg(i, 7, 10, QLatin1Char('0')));
        p.addBindValue(QStringLiteral("商品%1").arg(i, 6, 10, QLatin1Char('0')));
        p.addBindValue(QStringLiteral("规格-%1").arg(i % 53));
        p.addBindValue(QStringLiteral("个"));
        p.addBindValue(double(i % 1000) / 10.0);
        p.addBindValue(categoryCode(i % n));
        p.addBindValue(QStringLiteral("sp%1").arg(i));
        run(p);
    }
    if (!db.commit())
        die(sqlErrorText(db.lastError()));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    return double(t.nsecsElapsed()) / 1e6;
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("cannot make a temporary folder"));
    const QString lockDir = work.path() + QStringLiteral("/fblock");
    QDir().mkpath(lockDir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));

    FillAppInfo(AppInfo, work.path() + u'/');
    QDir().mkpath(AppInfo.SetPath);
    QDir().mkpath(AppInfo.DataPath);
    ZtInfo = ZtInfoOf(QStringLiteral("bench"), QStringLiteral("bench"));
    QDir().mkpath(ZtInfo.Path);
    const QString dbPath = ZtInfo.Path + QStringLiteral("data.mdb");
    if (!QFile::copy(QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb"), dbPath))
        die(QStringLiteral("cannot copy the template account set"));
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    fill(dbPath);
    XtszInfo = DefaultXtszInfo();

    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);

    std::vector<double> first, page, search, category;
    for (int r = 0; r < Repeats; ++r) {
        TFrmSangPinZiLiaoGuanLi w;
        w.ChuShiZhi();
        first.push_back(timed([&] {
            w.show();
            while (w.Tv1->topLevelItemCount() == 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }));
        if (w.Fy.RecordCount() != Products)
            die(QStringLiteral("the window counts %1 products").arg(w.Fy.RecordCount()));
        page.push_back(timed([&] {
            w.Fy.GoTo(QStringLiteral("1000"));
            w.Refresh();
        }));
        w.Cbb1->setCurrentText(QStringLiteral("商品名称"));
        w.Edt1->setText(QStringLiteral("商品0500"));
        search.push_back(timed([&] { w.SearchNow(); }));
        if (w.Fy.RecordCount() != 100)
            die(QStringLiteral("the search found %1 products").arg(w.Fy.RecordCount()));
        QTreeWidgetItem *top = w.Tv1->topLevelItem(0)->child(r % TopCategories);
        category.push_back(timed([&] { w.Tv1->setCurrentItem(top); }));
        w.close();
    }
    print("first_page_ms", median(first), "ms");
    print("page_1000_ms", median(page), "ms");
    print("search_ms", median(search), "ms");
    print("category_switch_ms", median(category), "ms");
    Dm1 = nullptr;
    return 0;
}

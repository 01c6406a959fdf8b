// Speed of the products management window on a large account set: 100 000 products
// in 500 categories (50 top-level categories with 9 below each). Measures, through the
// real window offscreen (set QT_QPA_PLATFORM=offscreen), the first load after showing
// (page 1, count and tree), going to page 1 000 ("到指定页"), "刷新" on that page (which
// counts again), a search by name finding 100 products and one finding 1 000, and a
// switch of category, each the median of several runs. For comparison: the plain
// statements of page 1 000 and of the search as the database alone answers them, and
// the one reading of the in-memory index the window shares with the note entry's
// suggestions (once per account set). Then an import of 10 000 rows from an .xlsx
// file through the import window, with how often its progress bar moved and was
// painted. Prints "name = value unit" lines.
#include "AppInfo.h"
#include "AppState.h"
#include "BenchSupport.h"
#include "DialogSeam.h"
#include "ExcelImport.h"
#include "FbConnection.h"
#include "JiBenZiLiaoChuangKou.h"
#include "KvDbGrid.h"
#include "Md5Routines.h"
#include "SuJuMuKuai.h"
#include "ZiLiaoSouSuo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Products = 100000;
constexpr int TopCategories = 50;
constexpr int SubCategories = 9;   // per top category
constexpr int Repeats = 7;
constexpr int ImportRows = 10000;

// Answers the window's boxes as a user would: the page typed into the input box, the
// import file chosen in the open dialog; every message is kept.
class BenchDialogs : public DialogSeam {
public:
    QString typed;
    QString file;
    QStringList shown;
    void message(const QString &, const QString &text, MessageIcon) override { shown << text; }
    Answer question(const QString &, const QString &text) override
    {
        shown << text;
        return Answer::No;
    }
    bool inputText(const QString &, QString &value, QChar, int) override
    {
        value = typed;
        return true;
    }
    int execModal(QDialog *) override { return 0; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return file; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
};

// Counts the paint events of a widget: the progress bar seen to move.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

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

// The products to import, one sheet with the list's column titles.
void writeImportFile(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "商品");
    const char *titles[] = {"商品名称", "型号规格", "单位", "单价", "备注", "助记码"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    for (int r = 1; r <= ImportRows; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0,
                               QStringLiteral("导入商品%1").arg(r, 5, 10, QLatin1Char('0')).toUtf8().constData(),
                               nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, QStringLiteral("型号-%1").arg(r % 97).toUtf8().constData(),
                               nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, "箱", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 3, double(r % 1000) / 4.0, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 4, "批量导入", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 5, QStringLiteral("dr%1").arg(r).toUtf8().constData(), nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        die(QStringLiteral("cannot write the import file"));
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    useInstallationIn(work);
    const QString dbPath = benchAccountSet(QStringLiteral(SHDGL_STAGE_DIR "/defzt/data.mdb"));
    fill(dbPath);
    XtszInfo = DefaultXtszInfo();

    BenchDialogs dialogs;
    setDialogSeam(&dialogs);
    TDm1 dm;
    Dm1 = &dm;
    QString reStr;
    if (!dm.dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr))
        die(QStringLiteral("login failed: ") + reStr);

    // The index is read once per account set, by whichever window needs it first.
    const double indexLoad = timed([] {
        QStringList ids;
        int n = 0;
        TZiLiaoSouSuo::SangPin().Invalidate();
        if (!TZiLiaoSouSuo::SangPin().FindExact(0, QStringLiteral("商品"), 0, ids, n) || n != Products)
            die(QStringLiteral("the index holds %1 products").arg(n));
    });
    // What the database alone costs for the same lists.
    QList<MemTable> plain;
    const auto plainRead = [&](const QStringList &sqls) {
        return timed([&] {
            if (!dm.dmGetTables(sqls, plain, Qx::WuXu))
                die(QStringLiteral("plain statements failed"));
        });
    };
    TCols_kv listCols;
    SangPinLbzdSet(listCols);
    const QString selectList = listCols.GetSql();
    std::vector<double> plainPage, plainSearch;
    for (int r = 0; r < 3; ++r) {
        plainPage.push_back(
            plainRead({selectList + QStringLiteral(" from spzl order by SPMC DESC rows 49951 to 50000")}));
        plainSearch.push_back(plainRead(
            {QStringLiteral("select count(*) as jls from spzl where SPMC like '%商品0500%'"),
             selectList + QStringLiteral(" from spzl where SPMC like '%商品0500%' order by SPMC DESC rows 1 to 50")}));
    }
    plainRead({selectList + QStringLiteral(" from spzl order by SPMC DESC rows 49951 to 50000")});
    const MemTable plainPage1000 = plain.first();

    std::vector<double> first, page, refresh, search, broad, category;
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
        dialogs.typed = QStringLiteral("1000");
        page.push_back(timed([&] { w.GoToPage(); }));
        if (w.Fy.CurrentPage() != 1000 || w.DbGrd1->rowCount() != 50)
            die(QStringLiteral("not on page 1000"));
        for (int row = 0; row < 50; ++row)
            if (w.ClientDataSetZb().value(row, w.ClientDataSetZb().indexOf(QStringLiteral("ID")))
                != plainPage1000.value(row, plainPage1000.indexOf(QStringLiteral("ID"))))
                die(QStringLiteral("page 1000 differs from the plain statement's at row %1").arg(row));
        refresh.push_back(timed([&] { w.Refresh(); }));
        w.Cbb1->setCurrentText(QStringLiteral("商品名称"));
        w.Edt1->setText(QStringLiteral("商品0500"));
        search.push_back(timed([&] { w.SearchNow(); }));
        if (w.Fy.RecordCount() != 100)
            die(QStringLiteral("the search found %1 products").arg(w.Fy.RecordCount()));
        w.Edt1->setText(QStringLiteral("商品050"));
        broad.push_back(timed([&] { w.SearchNow(); }));
        if (w.Fy.RecordCount() != 1000 || w.DbGrd1->rowCount() != 50)
            die(QStringLiteral("the broad search found %1 products").arg(w.Fy.RecordCount()));
        QTreeWidgetItem *top = w.Tv1->topLevelItem(0)->child(r % TopCategories);
        category.push_back(timed([&] { w.Tv1->setCurrentItem(top); }));
        w.close();
    }
    print("first_page_ms", median(first), "ms");
    print("page_1000_ms", median(page), "ms");
    print("page_1000_refresh_ms", median(refresh), "ms");
    print("search_ms", median(search), "ms");
    print("search_1000_found_ms", median(broad), "ms");
    print("plain_page_1000_ms", median(plainPage), "ms");
    print("plain_search_ms", median(plainSearch), "ms");
    print("search_index_load_ms", indexLoad, "ms");
    print("category_switch_ms", median(category), "ms");

    // The import window on 10 000 rows, as "Excel导入" opens it.
    dialogs.file = work.path() + QStringLiteral("/import.xlsx");
    writeImportFile(dialogs.file);
    TCols_kv cols;
    SangPinLbzdSet(cols);
    TFrmExcelImport dlg;
    dlg.Lbzd = &cols;
    dlg.TbName = QStringLiteral("spzl");
    dlg.StName = QStringLiteral("spzl");
    dlg.ChuShiZhi();
    dlg.show();
    const double read = timed([&] { dlg.ChooseFile(); });
    int moves = 0;
    QObject::connect(dlg.PbJinDu, &QProgressBar::valueChanged, [&moves] { ++moves; });
    PaintCounter painted;
    dlg.PbJinDu->installEventFilter(&painted);
    dialogs.shown.clear();
    const double imported = timed([&] { dlg.StartImport(); });
    const QString expected = QStringLiteral("Excel文件共有：%1 条数据，其中导入失败：0 条。").arg(ImportRows);
    if (dialogs.shown != QStringList{expected})
        die(QStringLiteral("the import said: ") + dialogs.shown.join(u'|'));
    print("import_read_10000_rows_ms", read, "ms");
    print("import_10000_rows_ms", imported, "ms");
    print("import_progress_moves", moves, "steps");
    print("import_progress_paints", painted.paints, "paints");
    Dm1 = nullptr;
    setDialogSeam(nullptr);
    return 0;
}

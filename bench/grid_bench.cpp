// Fills the data grid with 100 000 delivery note headers from a byte packet and
// scrolls it from top to bottom. Prints "grid_fill = N ms" (packet to grid, shown)
// and "grid_scroll = N ms" (every page of rows painted once). Goal: fill < 300 ms.
#include "AppState.h"
#include "ColInfoGrid.h"
#include "DataPacket.h"
#include "DefaultColInfos.h"
#include "KvDbGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = 100000;

    TCols_kv cols;
    SonHuoDanZbzdSet(cols);
    MemTable t;
    for (const TColInfo_kv &c : cols.ColInfos) {
        switch (c.Sjlx) {
        case sjlxXs: t.addColumn(c.DbZdm, FieldType::Fixed, 18, 4); break;
        case sjlxRq: t.addColumn(c.DbZdm, FieldType::Date); break;
        case sjlxRqsj: t.addColumn(c.DbZdm, FieldType::DateTime); break;
        default: t.addColumn(c.DbZdm, FieldType::String, 50); break;
        }
    }
    t.reserveRows(rows);
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    QVariantList values(t.columnCount());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < t.columnCount(); ++c) {
            QVariant v;
            switch (t.column(c).type) {
            case FieldType::Fixed: v = QVariant::fromValue(Currency::fromRaw(qint64(r) * 137 + c)); break;
            case FieldType::Date: v = base.date().addDays(r % 700); break;
            case FieldType::DateTime: v = base.addSecs(r * 61); break;
            default:
                v = cols.ColInfos[c].Sjlx == sjlxLj ? QString(r % 3 ? "1" : "0")
                                                    : QStringLiteral("客户%1-%2").arg(r).arg(c);
            }
            values[c] = v;
        }
        t.appendRow(values);
    }
    const QByteArray packet = DataPacket::toBytes(t);

    TKvDbGrid grid;
    grid.resize(1000, 600);
    cols.SetSuoDinLieSu(2);
    FillDbgrdCol(cols, &grid);
    grid.setFooterVisible(true);
    grid.setFooterText("LSH", "合计");
    grid.setFooterSum("DJJE");
    grid.show();
    app.processEvents();

    QElapsedTimer timer;
    timer.start();
    MemTable loaded;
    QString error;
    if (!DataPacket::fromBytes(packet, &loaded, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 decoded = timer.elapsed();
    grid.setData(loaded);
    FormatCds(cols, &grid);
    grid.footerText(grid.positionOfField("DJJE"));
    grid.repaint();
    app.processEvents();
    const qint64 fill = timer.elapsed();

    QScrollBar *bar = grid.view()->verticalScrollBar();
    timer.restart();
    int pages = 0;
    for (int v = 0; v <= bar->maximum(); v += qMax(1, bar->pageStep())) {
        bar->setValue(v);
        grid.view()->viewport()->repaint();
        ++pages;
    }
    bar->setValue(bar->maximum());
    grid.view()->viewport()->repaint();
    const qint64 scroll = timer.elapsed();

    std::printf("grid_rows = %d rows\n", grid.rowCount());
    std::printf("grid_fill = %lld ms\n", static_cast<long long>(fill));
    std::printf("grid_fill_packet_decode = %lld ms\n", static_cast<long long>(decoded));
    std::printf("grid_scroll = %lld ms (%d pages, %.1f ms per page)\n", static_cast<long long>(scroll), pages,
                double(scroll) / qMax(1, pages));
    return grid.rowCount() == rows ? 0 : 1;
}

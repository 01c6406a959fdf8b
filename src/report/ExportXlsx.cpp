// Spreadsheet export of prepared pages (ReportExport.h) through libxlsxwriter: texts
// laid into cells by their positions on the page.
#include "ReportExport.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <cmath>
#include <xlsxwriter.h>

namespace report {

namespace {

// Positions closer than this (pixels) share a row or a column.
constexpr double Snap = 3.0;

// Sorts the positions and keeps each one that lies more than Snap beyond the last kept one; e.g.
// 10, 12, 13, 30 give 10 and 30.
QList<double> snapped(QList<double> values)
{
    std::sort(values.begin(), values.end());
    QList<double> out;
    for (double v : values)
        if (out.isEmpty() || v - out.last() > Snap)
            out << v;
    return out;
}

// Returns the last stop at or below v + Snap, or 0 when there is none; the stops must be sorted.
int indexOf(const QList<double> &stops, double v)
{
    int best = 0;
    for (int i = 0; i < stops.size(); ++i)
        if (stops[i] <= v + Snap)
            best = i;
    return best;
}

}  // namespace

bool exportXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    struct Cell {
        double x, y;
        const PreparedItem *item;
    };
    QList<Cell> cells;
    double offset = 0;
    // Pages are stacked: each page's tops are shifted down by the heights of the pages before it,
    // so all pages fill one sheet downwards.
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &it : page.items)
            if (it.kind == PreparedItem::Text && !it.text.isEmpty())
                cells << Cell{it.rect.left(), offset + it.rect.top(), &it};
        offset += page.size.height();
    }
    QList<double> xs, ys;
    for (const Cell &c : cells) {
        xs << c.x;
        ys << c.y;
    }
    const QList<double> cols = snapped(xs), rows = snapped(ys);

    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (int i = 0; i < cols.size(); ++i) {
        // A column reaches to the next stop, and the last column gets 100 px. Pixels divided by 7
        // give the width, at least 2; e.g. stops 20 and 160 make column 0 twenty units wide.
        const double widthPx = i + 1 < cols.size() ? cols[i + 1] - cols[i] : 100;
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), std::max(2.0, widthPx / 7.0), nullptr);
    }
    // Requires no leading zeros and at most 15 integer digits, so texts such as 007 or longer
    // digit runs stay strings.
    static const QRegularExpression plainNumber(QStringLiteral("^-?(0|[1-9]\\d{0,14})(\\.\\d+)?$"));
    QMap<QPair<int, int>, QString> texts;
    QMap<QPair<int, int>, const PreparedItem *> items;
    for (const Cell &c : cells) {
        const auto key = qMakePair(indexOf(rows, c.y), indexOf(cols, c.x));
        QString &t = texts[key];
        // Texts that fall into the same cell are joined with a space, and the last item stored for
        // the cell decides whether it is bold.
        t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + c.item->lines.join(QLatin1Char('\n'));
        items.insert(key, c.item);
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const lxw_row_t r = lxw_row_t(it.key().first);
        const lxw_col_t c = lxw_col_t(it.key().second);
        lxw_format *fmt = items.value(it.key())->font.bold() ? bold : nullptr;
        // The trimmed text is tested as a number, but a string cell keeps the untrimmed text.
        const QString t = it.value().trimmed();
        if (plainNumber.match(t).hasMatch())
            worksheet_write_number(ws, r, c, t.toDouble(), fmt);
        else
            worksheet_write_string(ws, r, c, it.value().toUtf8().constData(), fmt);
    }
    // workbook_close writes the file and frees the workbook; its error code becomes the message.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("无法写入 %1：%2").arg(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}

}  // namespace report

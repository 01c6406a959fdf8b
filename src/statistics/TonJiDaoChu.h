#pragma once
// Texts of printing and exporting a whole result read in batches: the refusal of a
// result the spreadsheet cannot hold, and the progress line.
#include <QString>

namespace TonJi {

// Why a result of this many rows cannot be saved as a spreadsheet (the title row
// comes on top of them); empty when it fits.
QString ExcelChaoXian(qint64 rows);
// "已导出 n / N 行（s 秒）" while the rows of a result are read for verb ("导出", "读取").
QString JinDuWenBen(const QString &verb, qint64 done, qint64 total, qint64 seconds);

}   // namespace TonJi

#pragma once
// Amount arithmetic of a document's lines: price and quantity reformatted with their
// configured decimals, the amount as quantity times price, and the totals added as
// exact fixed-point values. No widgets: the entry window hands in cell texts.
#include "Currency.h"

#include <QString>
#include <QStringList>

namespace JinE {

// The cell's number; text that is no number reads as 0.
Currency DuShu(const QString &text);
// The value with `decimals` decimals (kept within what the columns hold, 0..4).
QString GeShi(Currency value, int decimals);
// quantity × price rounded once to `decimals` (half away from zero), exact.
Currency ChenJi(Currency quantity, Currency price, int decimals);

// One line as the grid shows it after a recompute.
struct HangJinE {
    QString dj;
    QString sl;
    QString je;
};
// Price and quantity read from their cells and written back with P and Q decimals,
// the amount computed from them as written back, with A decimals. A line without a
// product name loses all three.
HangJinE JiSuanHang(const QString &dj, const QString &sl, bool hasProduct, int P, int Q, int A);

struct HeJi {
    Currency djje;   // the sum of the line amounts
    Currency ys;     // document amount minus discount
    QString djjeText;
    QString ysText;
};
// Document amount := sum of the amount cells (empty counts 0); receivable := document
// amount − discount, both as shown with A decimals. Freight and the amount received
// take no part.
HeJi JiSuanHeJi(const QStringList &amountCells, const QString &yhje, int A);

}   // namespace JinE

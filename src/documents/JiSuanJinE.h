#pragma once
// Amount arithmetic of a document's lines: price and quantity reformatted with their
// configured decimals, the amount as quantity times price, and the totals added as
// exact fixed-point values. Every figure stays within the money range
// (Currency::inMoneyRange): one that would leave it is marked, never wrapped, and
// the note is refused before anything is written. No widgets: the entry window
// hands in cell texts.
#include "Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace JinE {

// What a cell or a total shows when its figure leaves the money range.
QString ChaoChuBiaoJi();

// The cell's number; text that is no number (or one outside the range) reads as 0.
Currency DuShu(const QString &text);
// The value with `decimals` decimals (kept within what the columns hold, 0..4).
QString GeShi(Currency value, int decimals);
// quantity × price rounded once to `decimals` (half away from zero), exact; empty
// when the product leaves the money range.
CurrencyResult ChenJi(Currency quantity, Currency price, int decimals);

// One line as the grid shows it after a recompute.
struct HangJinE {
    QString dj;
    QString sl;
    QString je;
};
// Price and quantity read from their cells and written back with P and Q decimals,
// the amount computed from them as written back, with A decimals. A line without a
// product name loses all three. A price or quantity outside the money range stays as
// typed, and the amount then shows ChaoChuBiaoJi(), as it does when the product
// leaves the range.
HangJinE JiSuanHang(const QString &dj, const QString &sl, bool hasProduct, int P, int Q, int A);

struct HeJi {
    Currency djje;   // the sum of the line amounts
    Currency ys;     // document amount minus discount
    QString djjeText;
    QString ysText;
    bool ok = true;   // false: a line or a total left the money range (both texts marked)
};
// Document amount := sum of the amount cells (empty counts 0); receivable := document
// amount − discount, both as shown with A decimals. Freight and the amount received
// take no part.
HeJi JiSuanHeJi(const QStringList &amountCells, const QString &yhje, int A);

// A line of the grid as the range check reads it (after a recompute).
struct HangShuZhi {
    int hang = 0;   // the grid row number, counting empty rows
    QString dj, sl, je;
};
// The header's money fields by their captions ("运费", "本单已收", "优惠金额").
struct ZiDuanShuZhi {
    QString caption;
    QString text;
};
// Why the note's figures cannot be stored, naming the line and the column (or the
// header field, or the line at which a total leaves the range); empty when every
// figure, the document amount, the receivable and the total quantity (which the kept
// statistics add up) lie within the money range.
QString FanWeiJuJue(const QList<HangShuZhi> &lines, const QList<ZiDuanShuZhi> &header, const QString &yhje);

}   // namespace JinE

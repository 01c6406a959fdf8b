#pragma once
// The grid routines of a column set: build a grid's columns from the set, and read
// widths and order back into it.
#include "ColInfo.h"

class TKvDbGrid;
class TMyStringGrid2;

// The plain variant has no title buttons, check boxes or frozen columns. Widths over
// 400 pixels are cut back in the set as well.
void FillDbgrdCol(TCols_kv &cols, TKvDbGrid *DbGrd, bool plain = false);
// The line-entry grid: the columns the user fills in, after the row-number column.
void FillStrGrdCol(TCols_kv &cols, TMyStringGrid2 *StrGrd1);
// The display format of each decimal, date and timestamp column of the grid's data.
void FormatCds(const TCols_kv &cols, TKvDbGrid *DbGrd);
void SetColSortandWidthFromDbGrd(TCols_kv &cols, const TKvDbGrid *aDbGrd);
void SetColSortAndWidthFromStrGrd(TCols_kv &cols, const TMyStringGrid2 *aStrGrd);

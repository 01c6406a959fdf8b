#pragma once
// A column set and the grids that show it: building a grid's columns from the set and
// reading widths and order back. Kept beside the grids so that the column set itself
// (ColInfo) needs no widget.
#include "ColInfo.h"

class TKvDbGrid;
class TMyStringGrid2;

// Builds the grid's columns; the plain variant has no title buttons, check boxes or
// frozen columns. Widths above the grid's limit are cut in the set as well.
void FillDbgrdCol(TCols_kv &cols, TKvDbGrid *DbGrd, bool plain = false);
void FillStrGrdCol(TCols_kv &cols, TMyStringGrid2 *StrGrd1);
// The display formats of the set's fields on the grid's data.
void FormatCds(const TCols_kv &cols, TKvDbGrid *DbGrd);
void SetColSortandWidthFromDbGrd(TCols_kv &cols, const TKvDbGrid *aDbGrd);
void SetColSortAndWidthFromStrGrd(TCols_kv &cols, const TMyStringGrid2 *aStrGrd);

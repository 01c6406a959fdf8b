#pragma once
// Printing one stored note, the same from the entry window and the management
// window: the template chooser, the print permission, the note read through its
// header and line queries, the checks that it exists and is audited, then the kind's
// print window previews or prints it. The print windows are paired with their rows
// here, above the rows.
#include "ColInfo.h"
#include "DanJuGuanLiPeiZhi.h"

class QWidget;

// refusal: what the window says when the print permission is missing (each window
// words it its own way). cancelled: set when the user cancelled the template
// chooser (nothing failed). False when nothing was printed.
bool DaYinDanJu(const TDanJuGuanLiPeiZhi &pz, const TCols_kv &zbzd, const TCols_kv &cbzd, const QString &lsh,
                const QString &refusal, QWidget *parent, bool *cancelled = nullptr);
